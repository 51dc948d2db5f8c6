#include "views/shared/forms/MarcoVista.h"

#include "platform/ui/icons.h"

#include <QDir>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>

namespace fx::views {

QAction* nuevaAccion(QWidget* donde, const char* nombre, const char* icono) {
    auto* a = new QAction(icono ? fx::ui::icon(icono) : QIcon(), QString::fromLatin1(nombre), donde);
    a->setObjectName(QLatin1String(nombre));
    donde->addAction(a);
    return a;
}

QToolBar* nuevaBarra(QWidget* ventana) {
    auto* b = new QToolBar(ventana);
    b->setObjectName(QStringLiteral("Botones"));
    b->setIconSize(QSize(25, 25));
    return b;
}

QFileDialog* dialogoBMP(QWidget* ventana) {
    auto* d = new QFileDialog(ventana);
    d->setObjectName(QStringLiteral("Salvar"));
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setDefaultSuffix(QStringLiteral("BMP"));
    d->setNameFilter(QStringLiteral("BMP (*.BMP *.bmp)"));
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    d->setDirectory(documentos.isEmpty() || !QDir(documentos).exists() ? QDir::homePath() : documentos);
    d->setOption(QFileDialog::DontUseNativeDialog);
    return d;
}

void colocarVista(QWidget* ventana, QWidget* owner, int tag, QSize tamanyo) {
    if (owner == nullptr) return;
    QMdiArea* area = qobject_cast<QMdiArea*>(owner);
    if (area == nullptr) area = owner->findChild<QMdiArea*>();
    if (area != nullptr) {
        QMdiSubWindow* sub = area->addSubWindow(ventana);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setProperty("Tag", tag);
        sub->resize(tamanyo);
    } else {
        ventana->setParent(owner, Qt::Window);
    }
}

} // namespace fx::views
