/*
 * Builds the shared events dialog with this plug-in's texts and marks it as export; the base
 * constructor has already run by then.
 */
#include "views/export/TWConfigurarExportarEH.h"

#include "views/export/TextosOutmill.h"

TWConfigurarExportarEH::TWConfigurarExportarEH(QWidget* propietario, TValorMultiple* ajustes, int32_t sobretension,
                                               int32_t hueco, int32_t interrupcion)
    : TWConfigurarTablaEH(propietario, ajustes, sobretension, hueco, interrupcion, fx::exportar::textosOutmill()) {
    setObjectName(QStringLiteral("WConfigurarExportarEH"));
    deExportacion_ = true;
}
