#include "views/export/Elector.h"

#include "views/shared/forms/TTWLevels.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMainWindow>
#include <QStandardPaths>

namespace fx::exportar {
namespace {

class Dialogos : public Elector {
public:
    std::optional<std::string> fichero(const PeticionFichero& p) override {
        QFileDialog d(static_cast<QWidget*>(formaPrincipal()), QString::fromStdString(p.titulo),
                      QString::fromStdString(p.carpeta));
        d.setObjectName(QStringLiteral("DialogoGuardar"));
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setNameFilter(QString::fromStdString(p.filtro));
        d.setDefaultSuffix(QString::fromStdString(p.sufijo));
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
        return d.selectedFiles().front().toStdString();
    }
    // The format dialog of the suite takes this place once it is linked here; until then the format is the
    // suite's default one.
    std::optional<Formato> formato() override { return Formato{}; }
    bool niveles(TTWLevels& dialogo, TValorMultiple*) override { return dialogo.exec() == QDialog::Accepted; }
};

Elector* instalado = nullptr;

} // namespace

Elector::~Elector() = default;

void* formaPrincipal() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w)) return w;
    return nullptr;
}

Elector& elector() {
    static Dialogos dialogos;
    return instalado ? *instalado : dialogos;
}

Elector* instalarElector(Elector* e) {
    Elector* anterior = instalado;
    instalado = e;
    return anterior;
}

std::string carpetaDocumentos() {
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return (d.isEmpty() || !QDir(d).exists() ? QDir::homePath() : d).toStdString();
}

} // namespace fx::exportar
