#include "views/graphs/trend/VentanasTendencia.h"

#include "views/graphs/trend/TWMiGraficaFP.h"
#include "views/graphs/trend/TWMiGraficaRMS.h"

TWGraficaGenerica* CrearVentanaTendencia(int tipo, QWidget* owner, DrivFlex* grafica, DrivFlex* servidor,
                                         const ColumnasTendencia& c, const TValorMultiple* capturas,
                                         DrivFlex* llamador, const fx::strings::Table& textos) {
    (void)capturas;
    switch (tipo) {
    case 1:
        return new TWMiGraficaFP(owner, grafica, servidor, c.valores, c.tiempos, c.nombres, c.definiciones,
                                 c.intervalos, c.fuentes, c.decimales, llamador, textos);
    case 5:
        return new TWMiGraficaRMS(owner, grafica, servidor, c.valores, c.tiempos, c.unidades, c.nombres,
                                  c.definiciones, c.intervalos, c.etiquetas, c.fuentes, c.decimales, llamador,
                                  textos);
    default:
        return nullptr;
    }
}
