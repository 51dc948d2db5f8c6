/*
 * Puts the modal steps of an export behind one replaceable object. elector() answers the installed
 * chooser or, while there is none, a static Dialogos that shows real dialogs. Some steps build
 * their dialog here over the main window, while niveles and ajustes run one that the caller has
 * built. A cancelled step comes back as nullopt or false.
 */
#include "views/export/Elector.h"

#include "views/export/TextosOutmill.h"
#include "views/shared/forms/TExpMenu.h"
#include "views/shared/forms/TTWLevels.h"
#include "views/shared/forms/TWFlicker.h"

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
        // Acceptance with no file selected counts as cancelled, which keeps front() off an empty
        // list.
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
        return d.selectedFiles().front().toStdString();
    }
    std::optional<Formato> formato() override {
        TExpMenu menu(static_cast<QWidget*>(formaPrincipal()), textosOutmill());
        // The result of exec is not used: DameFormato's answer decides whether there is a format.
        menu.exec();
        Formato f;
        // DameFormato delivers these two through a byte and an int32_t, so they are converted into
        // the fields of Formato afterwards.
        uint8_t unaColumna = 0;
        int32_t orden = 0;
        if (!menu.DameFormato(&f.separador, &f.separadorDecimal, &f.separadorFecha, &f.separadorHora,
                              &unaColumna, &orden))
            return std::nullopt;
        f.unaColumna = unaColumna != 0;
        f.orden = orden;
        return f;
    }
    bool niveles(TTWLevels& dialogo, TValorMultiple*) override { return dialogo.exec() == QDialog::Accepted; }
    bool flicker(int& maximo, int& ventana, int& ignorar) override {
        TWFlicker d(static_cast<QWidget*>(formaPrincipal()), maximo, ventana, ignorar, textosOutmill());
        if (d.exec() != QDialog::Accepted) return false;
        // Copied back only after OK; the cancelled path has returned before this point.
        maximo = d.DameMaximo();
        ventana = d.DameVentana();
        ignorar = d.DameDescartar();
        return true;
    }
};

Elector* instalado = nullptr;

} // namespace

Elector::~Elector() = default;

bool Elector::ajustes(QDialog& dialogo) {
    return dialogo.exec() == QDialog::Accepted;
}

// Takes the first top-level QMainWindow. The void* is made from a QWidget*, so callers must cast
// it back to exactly that type.
void* formaPrincipal() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w)) return w;
    return nullptr;
}

Elector& elector() {
    static Dialogos dialogos;
    return instalado ? *instalado : dialogos;
}

// Passing the returned pointer back in, null included, restores the earlier state. As `e` is not
// owned, it must outlive its installation.
Elector* instalarElector(Elector* e) {
    Elector* anterior = instalado;
    instalado = e;
    return anterior;
}

std::string carpetaDocumentos() {
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A location that is empty or names a folder not on disk gives way to the home folder.
    return (d.isEmpty() || !QDir(d).exists() ? QDir::homePath() : d).toStdString();
}

} // namespace fx::exportar
