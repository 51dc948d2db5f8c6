/*
 * Counts events in a grid of duration intervals and threshold bands and writes one line per time
 * group. After the file, format and settings dialogs, ContarTabla loads both lists and fills
 * conteo_, and EscribirFichero lays it out. The two share a flattened row index, group times
 * number of bands plus band, so the band list must not change between them.
 */
#include "views/export/TWMiExportarED.h"

#include "platform/messages.h"
#include "platform/strings.h"
#include "views/export/DialogosEventos.h"
#include "views/export/EscritorTexto.h"
#include "views/export/TextosOutmill.h"
#include "views/shared/RutinasVista.h"

#include <QWidget>

namespace fx::exportar {

namespace {
// Band titles may contain either '.' or ','; both become the file's decimal separator, so "1.5"
// reads "1,5" when that is a comma.
std::string conSeparador(std::string s, char decimal) {
    for (char& c : s)
        if (c == '.' || c == ',') c = decimal;
    return s;
}
} // namespace

TWMiExportarED::TWMiExportarED(const ContextoExportacion& contexto, fx::views::ColumnasSeries& c)
    : TWExportarEventos(contexto, c, "PROPIEDADESTD", false) {
    if (!PedirFichero(fx::strings::cp1252ToUtf8(NombreTitulo)) || !PedirFormato()) return;
    if (!HayEstado) {
        const int32_t* r = Registro();
        TWConfigurarExportarED dialogo(static_cast<QWidget*>(formaPrincipal()), &Configuracion, r[0], r[1], r[2],
                                       textosOutmill());
        if (!elector().ajustes(dialogo)) return;
    }
    ContarTabla();
    EscribirFichero();
}

void TWMiExportarED::ContarTabla() {
    fx::messages::Busy espera;
    // A file that cannot be read takes no part in counting, which is said: it would read as no events.
    std::string error, errorBandas;
    if (!fx::views::fxr::LeerIntervalos(intervalos_, &error)) intervalos_.clear();
    if (!fx::views::fxr::LeerUmbrales(bandas_, &errorBandas)) bandas_.clear();
    // Both lists are tried before reporting, so two failures appear in one message on separate
    // lines.
    if (!errorBandas.empty()) error += (error.empty() ? "" : "\n") + errorBandas;
    if (!error.empty()) fx::messages::show(error, textosOutmill().text(kTextoAviso), fx::messages::Kind::Warning);
    const int B = static_cast<int>(bandas_.size());
    // Each group takes B consecutive rows, one per band: with 4 bands, group 2 and band 3 land in
    // row 2 * 4 + 3 = 11. Duration intervals are the cells of a row.
    conteo_.Iniciar(NumIntervalos * B, static_cast<int>(intervalos_.size()));
    ContarEventos([&](const CEvento& e, int grupo) {
        const auto [banda, intervalo] = fx::tables::ClasificarED(bandas_, intervalos_, e.ValorExtremo, e.Duracion);
        // An event is counted only when it fits both a band and a duration interval.
        if (banda >= 0 && intervalo >= 0) conteo_.Anadir(grupo * B + banda, intervalo, e.Fase, e.Duracion);
    });
}

void TWMiExportarED::EscribirFichero() {
    if (NumFilas == 0) return;
    fx::messages::Busy espera;
    EscritorTexto f;
    f << textoFichero(kTextoFecha) << (UnaColumna ? ' ' : Separador) << textoFichero(kTextoHora);
    // Intervals form the outer loop and bands the inner one; the lambda linea below must keep this
    // order or the counts would stand under the wrong titles. Comparing addresses tells
    // TituloIntervalo which interval is the last.
    for (const auto& i : intervalos_)
        for (const auto& b : bandas_)
            f << Separador
              << celda(fx::strings::utf8ToCp1252(
                           fx::tables::TituloIntervalo(i, textosOutmill(), &i == &intervalos_.back())) +
                           " - " +
                           conSeparador(fx::strings::utf8ToCp1252(fx::tables::TituloBanda(b, textosOutmill())),
                                        SeparadorDecimal),
                       Separador);
    f.finLinea();
    const int B = static_cast<int>(bandas_.size());
    auto linea = [&](int g) {
        f << DameTituloIntervalo(g);
        for (size_t i = 0; i < intervalos_.size(); ++i)
            for (int b = 0; b < B; ++b)
                f << Separador << TextoCelda(conteo_, g * B + b, static_cast<int>(i));
    };
    // A view's export gives just the group it shows; without a state each group gets a line of its
    // own.
    if (HayEstado) {
        linea(IntervaloActual);
    } else {
        for (int g = 0; g < NumIntervalos; ++g) {
            linea(g);
            f.finLinea();
        }
    }
    Guardar(f);
}

} // namespace fx::exportar
