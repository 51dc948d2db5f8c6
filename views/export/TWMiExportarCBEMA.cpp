/*
 * Counts events as inside or outside a tolerance curve and writes the two counts for each
 * interval. The base class collects the events and the view's state; the constructor then asks for
 * file and format, and for settings when no view supplied a state. Classification fills conteo_
 * before the writing step reads it, and a cancelled dialog ends the export before either.
 */
#include "views/export/TWMiExportarCBEMA.h"

#include "platform/messages.h"
#include "platform/strings.h"
#include "views/export/DialogosEventos.h"
#include "views/export/EscritorTexto.h"
#include "views/export/TextosOutmill.h"

#include <QWidget>

#include <algorithm>

namespace fx::exportar {

TWMiExportarCBEMA::TWMiExportarCBEMA(const ContextoExportacion& contexto, fx::views::ColumnasSeries& c)
    : TWExportarEventos(contexto, c, "PROPIEDADESECBEMA", true) {
    if (!PedirFichero(fx::strings::cp1252ToUtf8(NombreTitulo)) || !PedirFormato()) return;
    if (!HayEstado) {
        TWConfigurarExportarCBEMA dialogo(static_cast<QWidget*>(formaPrincipal()), &Configuracion,
                                          textosOutmill());
        if (!elector().ajustes(dialogo)) return;
    }
    ClasificarEventos();
    EscribirFichero();
}

void TWMiExportarCBEMA::ClasificarEventos() {
    fx::messages::Busy espera;
    const int32_t curva = Registro()[kCurva];
    // At least one row is reserved even with no intervals. The two cells match the two columns
    // written later.
    conteo_.Iniciar(std::max(NumIntervalos, 1), 2);
    ContarEventos([&](const CEvento& e, int intervalo) {
        const int celda = fx::tables::ClasificarCurva(curva, e.ValorExtremo, e.Duracion);
        // A negative cell means the event falls under neither result, and it is not counted.
        if (celda >= 0) conteo_.Anadir(intervalo, celda, e.Fase, e.Duracion);
    });
}

void TWMiExportarCBEMA::EscribirFichero() {
    fx::messages::Busy espera;
    const int32_t curva = Registro()[kCurva];
    const std::string nombre = textoFichero(curva == 1 ? 62168 : curva == 2 ? 62169 : 62167);
    EscritorTexto f;
    f << textoFichero(kTextoFecha) << (UnaColumna ? ' ' : Separador) << textoFichero(kTextoHora) << Separador
      << celda(nombre + " - " + textoFichero(62170), Separador) << Separador
      << celda(nombre + " - " + textoFichero(62171), Separador);
    f.finLinea();
    auto linea = [&](int j) {
        f << DameTituloIntervalo(j) << Separador << TextoCelda(conteo_, j, 0) << Separador
          << TextoCelda(conteo_, j, 1);
    };
    // With a view's state only its current interval is written; otherwise there is one line per
    // interval. Without rows the file holds just the header.
    if (NumFilas > 0 && HayEstado) {
        linea(IntervaloActual);
    } else if (NumFilas > 0) {
        for (int j = 0; j < NumIntervalos; ++j) {
            linea(j);
            f.finLinea();
        }
    }
    Guardar(f);
}

} // namespace fx::exportar
