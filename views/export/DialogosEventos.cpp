#include "views/export/DialogosEventos.h"

TWConfigurarExportarTES::TWConfigurarExportarTES(QWidget* propietario, TValorMultiple* configuracion,
                                                 const fx::strings::Table& textos)
    : TWConfigurarTablaTES(propietario, configuracion, textos) {
    setObjectName(QStringLiteral("WConfigurarExportarTES"));
}
