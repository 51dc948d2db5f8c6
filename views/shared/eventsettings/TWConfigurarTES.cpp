/*
 * Sets up the TES form of the shared event settings dialog: the constructor hands the base its
 * options before calling Iniciar, and CargarTextos sets the window title after the base's texts.
 */
#include "views/shared/eventsettings/TWConfigurarTES.h"

namespace ev = fx::views::eventos;

TWConfigurarTES::TWConfigurarTES(QWidget* propietario, TValorMultiple* propiedades,
                                 const fx::strings::Table& textos)
    : TWConfigurarEventos(propietario, propiedades, ev::Tipo::TES, textos, {false, false, true, 51},
                          {0, 0, 0}) {
    setObjectName(QStringLiteral("WConfigurarTES"));
    Iniciar();
}

void TWConfigurarTES::CargarTextos() {
    TWConfigurarEventos::CargarTextos();
    setWindowTitle(texto(62022));
}
