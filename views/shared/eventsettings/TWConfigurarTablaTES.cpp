/*
 * Edits three words of a longer record through the base's compaction and hysteresis controls and
 * one check box of its own. CargarAjustes fills the controls from words 22 to 24, HayCambios
 * compares them with the same words, and Guardar puts them back and writes them out, leaving the
 * other words as they were.
 */
#include "views/shared/eventsettings/TWConfigurarTablaTES.h"

#include "views/shared/eventsettings/TUpDown.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TWConfigurarTablaTES::TWConfigurarTablaTES(QWidget* propietario, TValorMultiple* ajustes,
                                           const fx::strings::Table& textos)
    : TWAjustesTabla(propietario, ajustes, kPalabras, textos) {
    setObjectName(QStringLiteral("WConfigurarTablaTES"));
    trifasicos_ = new QCheckBox(this);
    trifasicos_->setObjectName(QStringLiteral("CBTrifasicos"));
    rejilla_->addWidget(trifasicos_, filaLibre_++, 0, 1, 4);
    auto* rotulo = new QLabel(this);
    rotulo->setObjectName(QStringLiteral("LHisteresis"));
    QHBoxLayout* fila = filaCompactar();
    fila->addWidget(rotulo);
    rejilla_->addLayout(fila, filaLibre_++, 0, 1, 4);
    // PonerTextos and CargarAjustes use the label and trifasicos_, so both exist before Iniciar
    // runs.
    Iniciar();
}

void TWConfigurarTablaTES::PonerTextos() {
    setWindowTitle(texto(62022));
    compactar_->setText(texto(62115));
    // Found by the name given in the constructor, so the two names must stay equal.
    findChild<QLabel*>(QStringLiteral("LHisteresis"))->setText(texto(60035));
    trifasicos_->setText(texto(62161));
}

void TWConfigurarTablaTES::CargarAjustes(const int32_t* r) {
    compactar_->setChecked(r[22] != 0);
    histeresisUD_->SetPosition(r[23]);
    histeresis_->setText(QString::number(r[23]));
    trifasicos_->setChecked(r[24] != 0);
}

bool TWConfigurarTablaTES::HayCambios(const int32_t* r) const {
    return difiere(compactar_, r[22]) || fx::views::enteroInicial(histeresis_->text()) != r[23] ||
           difiere(trifasicos_, r[24]);
}

TWAjustesTabla::Guardado TWConfigurarTablaTES::Guardar(int32_t* r) {
    r[22] = compactar_->isChecked() ? 1 : 0;
    r[23] = fx::views::enteroInicial(histeresis_->text());
    r[24] = trifasicos_->isChecked() ? 1 : 0;
    // The TES window's own key is made as the window expects it, though nothing is written there.
    const bool propia = escribir("PROPIEDADESTES", {});
    // Both writes run before their results are joined, so a failed one does not keep the other
    // from being tried.
    const bool producto =
        escribir("", {{"COMPACTAR", r[22]}, {"HISTERESIS", r[23]}, {"VERTRIFASICOS", r[24]}});
    return producto && propia ? Guardado::Bien : Guardado::SinRegistro;
}
