/*
 * Adapts the event tables' settings dialogs to the exports. Each constructor lets the table's
 * dialog build itself over the given record and then changes what differs: the object name and,
 * where needed, the subkey, the export flag and the captions.
 */
#include "views/export/DialogosEventos.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

TWConfigurarExportarTES::TWConfigurarExportarTES(QWidget* propietario, TValorMultiple* configuracion,
                                                 const fx::strings::Table& textos)
    : TWConfigurarTablaTES(propietario, configuracion, textos) {
    setObjectName(QStringLiteral("WConfigurarExportarTES"));
}

TWConfigurarExportarCBEMA::TWConfigurarExportarCBEMA(QWidget* propietario, TValorMultiple* configuracion,
                                                     const fx::strings::Table& textos)
    : TWConfigurarTablaCBEMA(propietario, configuracion, textos) {
    setObjectName(QStringLiteral("WConfigurarExportarCBEMA"));
    subclave_ = "PROPIEDADESECBEMA";
    deExportacion_ = true;
    // The table's constructor set its own captions.
    PonerTextos();
    // Comes after the captions, because their widths enter into sizeHint.
    setFixedSize(sizeHint());
}

// The base version runs first, so that its captions are overwritten and not the reverse. While the
// base constructor runs, a virtual call does not reach this override, so the derived constructor
// has to call it itself.
void TWConfigurarExportarCBEMA::PonerTextos() {
    TWConfigurarTablaCBEMA::PonerTextos();
    setWindowTitle(texto(62172));
    // Looked up by object name: the base dialog must keep a group box called GBCurvas.
    findChild<QGroupBox*>(QStringLiteral("GBCurvas"))->setTitle(texto(62166));
    constexpr int kCurvas[3] = {62167, 62168, 62169};
    for (int i = 0; i < 3; ++i)
        curvas_[size_t(i)]->setText(texto(kCurvas[i]));
}

TWConfigurarExportarED::TWConfigurarExportarED(QWidget* propietario, TValorMultiple* configuracion, int32_t nivelS,
                                               int32_t nivelH, int32_t nivelI, const fx::strings::Table& textos)
    : TWConfigurarTablaED(propietario, configuracion, nivelS, nivelH, nivelI, textos) {
    setObjectName(QStringLiteral("WConfigurarExportarED"));
    deExportacion_ = true;
    BandasDesdeInferior();
}
