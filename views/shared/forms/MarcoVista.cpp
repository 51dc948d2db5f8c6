/*
 * Builds the parts that view windows share and ties them together by object name. nuevaAccion
 * gives each action its name, and accionDe finds it again under the window, which is how
 * sugerenciaDe and ponerTextos reach it to set its texts. The actions therefore have to exist
 * before ponerTextos runs. colocarVista then gives the window its place, inside an MDI area or
 * over its owner.
 */
#include "views/shared/forms/MarcoVista.h"

#include "platform/strings.h"
#include "platform/ui/icons.h"

#include <QDir>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>

namespace fx::views {

// `donde` becomes the action's parent, so the action is destroyed with that bar or menu; accionDe
// finds it only while `donde` sits below the window.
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

QAction* accionDe(const QWidget* ventana, const char* nombre) {
    return ventana->findChild<QAction*>(QLatin1String(nombre));
}

void sugerenciaDe(QWidget* ventana, const char* nombre, const std::string& texto) {
    if (QAction* a = accionDe(ventana, nombre)) {
        a->setText(QString::fromStdString(texto));
        a->setToolTip(QString::fromStdString(texto));
    }
}

void ponerTextos(QWidget* ventana, const fx::strings::Table& textos, std::span<const TextoAccion> lista) {
    static constexpr TextoAccion kComunes[] = {
        {"ExportBMP", 62015, "Exportar1", 30003},
        {"Portapapeles", 62016, "Portapapeles1", 30004},
        {"Configure", 62017, "configurar1", 30002},
        {"Previous", 62018, nullptr, 0},
        {"Next", 62019, nullptr, 0},
        {nullptr, 0, "imprimir1", 30001},
    };
    // The shared entries come last, so they win over an entry of `lista` for the same action. An
    // action the window does not have is skipped.
    for (std::span<const TextoAccion> parte : {lista, std::span<const TextoAccion>(kComunes)})
        for (const TextoAccion& t : parte) {
            if (t.boton != nullptr) sugerenciaDe(ventana, t.boton, textos.text(t.hint));
            if (t.item == nullptr) continue;
            if (QAction* a = accionDe(ventana, t.item)) a->setText(QString::fromStdString(textos.text(t.caption)));
        }
}

QFileDialog* dialogoBMP(QWidget* ventana) {
    auto* d = new QFileDialog(ventana);
    d->setObjectName(QStringLiteral("Salvar"));
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setDefaultSuffix(QStringLiteral("BMP"));
    d->setNameFilter(QStringLiteral("BMP (*.BMP *.bmp)"));
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents path can be set without the folder being there; home is used then too.
    d->setDirectory(documentos.isEmpty() || !QDir(documentos).exists() ? QDir::homePath() : documentos);
    d->setOption(QFileDialog::DontUseNativeDialog);
    return d;
}

void colocarVista(QWidget* ventana, QWidget* owner, int tag, QSize tamanyo) {
    if (owner == nullptr) return;
    QMdiArea* area = qobject_cast<QMdiArea*>(owner);
    // findChild looks only below `owner`, hence the cast first for an owner that is the area
    // itself.
    if (area == nullptr) area = owner->findChild<QMdiArea*>();
    if (area != nullptr) {
        QMdiSubWindow* sub = area->addSubWindow(ventana);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setProperty("Tag", tag);
        sub->resize(tamanyo);
    } else {
        // setParent hides the window, so it has to be shown after this.
        ventana->setParent(owner, Qt::Window);
    }
}

} // namespace fx::views
