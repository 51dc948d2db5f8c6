/*
 * Exports voltage events with their samples, going from input columns to a text file inside the
 * constructor. CargarDatos joins the columns into datos_, from which the event list is created,
 * and LeerPropiedades gathers the settings in Configuracion. AplicarConfiguracion then reshapes
 * the list and builds tablas_, the only source of the sample rows in EscribirFichero. That order
 * matters: the tables describe the list as it stood when they were built, so each change of
 * settings needs AplicarConfiguracion again before writing.
 */
#include "views/export/TWMiExportarTES.h"

#include "framework/driver/DrivFlex.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "views/export/DialogosEventos.h"
#include "views/export/EscritorTexto.h"
#include "views/export/LecturaColumnas.h"
#include "views/export/TextosOutmill.h"
#include "views/export/VistaEventos.h"
#include "views/shared/PropiedadesEventos.h"
#include "views/shared/ReunionSeries.h"
#include "views/shared/RutinasVista.h"
#include "views/shared/ConteoEventos.h"

#include <QWidget>

#include <cmath>

namespace fx::exportar {

using namespace fx::views;
namespace ev = fx::graphs::eventos;
namespace pe = fx::views::eventos;

TWMiExportarTES::TWMiExportarTES(const ContextoExportacion& contexto, ColumnasSeries& c)
    : TWExportarGenerica(contexto) {
    NumColumnas = 3;
    IntervaloActual = -1;
    CargarDatos(c);
    Fuentes = c[kFuentes];
    RetenerDrivers(Fuentes);
    const std::vector<int32_t> estado = PrimeraFuente(Fuentes);
    HayEstado = estado.size() > 3;
    // Needs the nine definition words that CargarDatos guarantees; LeerPropiedades reads words 6
    // to 8 as well.
    const ev::NivelesTES niveles = ev::LeerNiveles(definicion_);
    ev::CrearEventos(datos_, niveles.sobretension, niveles.hueco, niveles.interrupcion, Eventos);
    LeerPropiedades(estado);
    NumIntervalos = static_cast<int>(Eventos.DameNumeroEventos());

    // Checked before any question is asked, so incomplete data brings up the warning and no file
    // dialog.
    if (!Comprobar()) return;
    if (!PedirFichero(fx::strings::cp1252ToUtf8(NombreTitulo)) || !PedirFormato()) return;
    if (HayEstado) {
        AplicarConfiguracion();
        // Follows AplicarConfiguracion because that call resets IntervaloActual to 0 and replaces
        // NumIntervalos, the count the starting event is chosen from.
        IntervaloActual = ev::EventoInicial(estado.size() > 4 ? estado[4] : 0, NumIntervalos);
        EscribirFichero();
    } else {
        // The dialog works on Configuracion itself, so an accepted choice is already in place for
        // AplicarConfiguracion.
        TWConfigurarExportarTES dialogo(static_cast<QWidget*>(formaPrincipal()), &Configuracion, textosOutmill());
        if (!elector().ajustes(dialogo)) return;
        AplicarConfiguracion();
        EscribirFichero();
    }
}

TWMiExportarTES::~TWMiExportarTES() {
    Eventos.Vaciar();
}

void TWMiExportarTES::CargarDatos(ColumnasSeries& c) {
    const int columnas = c[kValores].ObtNumArrays();
    for (int i = 0; i < columnas; ++i) {
        ev::SerieTES s;
        s.tiempos = TiemposEntrada(c[kTiempos], i);
        s.valores = Numeros(c[kValores], i);
        s.intervalos = Numeros(c[kIntervalos], i);
        s.tiemposRegistro = TiemposEntrada(c[kTiemposPagina], i);
        // The properties of all series lie one after another in a single column: property k of
        // series 2 is entry 2 * kPropiedadesTES + k.
        for (int k = 0; k < ev::kPropiedadesTES; ++k)
            s.propiedades[size_t(k)] = Numeros(c[kEtiquetas], ev::kPropiedadesTES * i + k);
        series_.push_back(std::move(s));
    }
    datos_ = ev::ConcatenarSeries(series_);
    NumFilas = static_cast<int>(datos_.tiempos.size());
    // NaN and infinity become 0, as converting them to an integer is undefined.
    for (double d : Numeros(c[kDefiniciones], 0))
        definicion_.push_back(std::isfinite(d) ? static_cast<int32_t>(d) : 0);
    // Pads a short definition with zeros up to index 8, the highest one read; a longer definition
    // keeps its extra words.
    definicion_.resize(std::max<size_t>(definicion_.size(), 9), 0);
    unidad_ = TextoEntrada(c[kUnidades], 0);
    decimales_ = Entero(c[kDecimales], 0, 0, 0);
    std::vector<std::string> nombres;
    for (int i = 0; i < c[kNombres].ObtNumArrays(); ++i)
        nombres.push_back(TextoEntrada(c[kNombres], i));
    NombreTitulo = fx::tables::NombreEventos(nombres);
}

bool TWMiExportarTES::Comprobar() {
    for (size_t i = 0; i < series_.size(); ++i) {
        const ev::SerieTES& s = series_[i];
        // The intervals are pairs of sample indexes, both inclusive, and must fit the shorter of
        // the two arrays. With 10 samples, 0 to 9 passes and 0 to 10 fails; 5 to 4 passes as an
        // empty interval, which is why b may be a - 1. The first series that fails stops the
        // export.
        const double n = static_cast<double>(std::min(s.tiempos.size(), s.valores.size()));
        bool bien = true;
        for (size_t k = 0; bien && k + 1 < s.intervalos.size(); k += 2) {
            const double a = s.intervalos[k], b = s.intervalos[k + 1];
            bien = std::isfinite(a) && std::isfinite(b) && a >= 0 && b < n && b >= a - 1;
        }
        if (bien) continue;
        const auto& t = textosOutmill();
        std::string texto = t.text(kTextoIncompleto);
        if (const auto p = texto.find("%1"); p != std::string::npos)
            texto.replace(p, 2, fx::strings::cp1252ToUtf8(NombreTitulo));
        fx::messages::show(texto, t.text(kTextoAviso), fx::messages::Kind::Warning);
        return false;
    }
    return true;
}

void TWMiExportarTES::LeerPropiedades(const std::vector<int32_t>& estado) {
    const int32_t s = definicion_[8], h = definicion_[7], i = definicion_[6];
    // Starts from the defaults, with the recording's levels at positions 1, 5 and 9. The last
    // three words are compacting on, a hysteresis of 20 ms and three-phase events off.
    std::vector<int32_t> r = {0, s, 0, 1, 0, h, 3, 2, 0, i, 4, 3, 1, 0, 0, 1, 0, 1, 1, 0, 2, 0, 1, 20, 0};
    if (estado.size() > 10) {
        r[pe::kUmbralS] = estado[pe::registro::kNivelS];
        r[pe::kUmbralH] = estado[pe::registro::kNivelH];
        r[pe::kUmbralI] = estado[pe::registro::kNivelI];
        r[kCompactar] = estado[pe::registro::kCompactar];
        r[kHisteresis] = estado[pe::registro::kHisteresis];
        r[kTrifasicos] = estado[pe::registro::kTrifasicos];
    }
    // Without the keys the export goes on with the defaults.
    namespace st = fx::settings;
    const st::Key producto = st::Key::create(st::Scope::User, pe::kClaveProducto);
    const st::Key propia = producto ? producto.create(pe::disposicion(pe::Tipo::TES).subclave) : st::Key();
    // Values that do not belong to the caller come from the view's own key, even when a state was
    // given. Those that do are read from the product key only if there is no state, so stored
    // settings cannot replace what the window shows. Each read passes the current word as its
    // fallback.
    if (propia)
        for (const pe::Valor& v : pe::valores(pe::Tipo::TES)) {
            if (!v.delLlamador)
                r[size_t(v.indice)] = propia.dword(v.nombre, r[size_t(v.indice)]);
            else if (estado.size() <= 3)
                r[size_t(v.indice)] = producto.dword(v.nombre, r[size_t(v.indice)]);
        }
    // Emptied first so that the new record becomes value 0, where it is looked for.
    Configuracion.DeleteAll();
    fx::enterWords(&Configuracion, r);
}

void TWMiExportarTES::AplicarConfiguracion() {
    fx::messages::Busy espera;
    const int32_t* r = pe::registroDe(&Configuracion, kPalabras);
    // The list has to take its final form before PrepararEventos, since compacting can change how
    // many events there are; NumIntervalos is then taken from the tables.
    AplicarVista(Eventos, r[kHisteresis], r[kCompactar] != 0, r[kTrifasicos] != 0);
    IntervaloActual = 0;
    tablas_ = ev::PrepararEventos(datos_, Eventos);
    hayTablas_ = true;
    NumIntervalos = tablas_.numIntervalos;
}

std::string TWMiExportarTES::DameCabeceraEvento(int evento) const {
    const CEvento e = Eventos.DameEvento(evento, false);
    int tipo = 1712;
    switch (e.Tipo) {
    case 'H': tipo = 1709; break;
    case 'I': tipo = 1711; break;
    case 'S': tipo = 1710; break;
    default: break;
    }
    // A three-phase list gives III whatever the event's phase. Otherwise phases count from 1, so
    // phase 2 reads text 60029, and a number outside 1 to 3 gives a question mark.
    const std::string fase = Eventos.Trifasico ? std::string("III")
                             : e.Fase >= 1 && e.Fase <= 3 ? textoFichero(kTextoFaseEvento + e.Fase - 1)
                                                          : std::string("?");
    auto porcentaje = [](double v) { return FormatearValor(v, 1) + '%'; };
    return textoFichero(tipo) + " (" + fase + "), " + e.Inicio.ObtTexto(' ', '.', 0, 0, -1) + " (" +
           std::to_string(static_cast<int64_t>(e.Duracion)) + " ms), " + porcentaje(e.ValorExtremo) + " (Vm " +
           porcentaje(e.ValorMedio) + ", Va " + porcentaje(e.ValorPrevio) + ")";
}

void TWMiExportarTES::EscribirFichero() {
    if (!hayTablas_) return;
    fx::messages::Busy espera;
    EscritorTexto f;
    const int64_t T = tablas_.Filas();
    const int desde = HayEstado ? IntervaloActual : 0;
    // With a state just one event is written: number 4 of 10 gives the range 4 up to 5. The
    // minimum leaves the range empty when there are no events.
    const int hasta = HayEstado ? std::min(IntervaloActual + 1, NumIntervalos) : NumIntervalos;
    for (int e = desde; e < hasta; ++e) {
        // The event's title is one field: it holds ", " and blanks.
        f << celda(DameCabeceraEvento(e), Separador);
        f.finLinea();
        f << textoFichero(kTextoFecha) << (UnaColumna ? ' ' : Separador) << textoFichero(kTextoHora);
        for (int p = 0; p < 3; ++p)
            f << Separador << celda(textoFichero(kTextoFaseEvento + p) + " (" + unidad_ + ")", Separador);
        f.finLinea();
        // filas holds a first and a last row for each event, so event 2 has entries 4 and 5. The
        // last row is included, and the test against T keeps the loop inside the tables.
        const auto primera = static_cast<int64_t>(tablas_.filas[2 * size_t(e)]);
        const auto ultima = static_cast<int64_t>(tablas_.filas[2 * size_t(e) + 1]);
        for (int64_t r = primera; r <= ultima && r < T; ++r) {
            f << DameTextoTiempo(tablas_.tiempos[size_t(r)], -1, false, 0, false);
            for (int64_t p = 0; p < 3; ++p)
                f << Separador << TextoValor(tablas_.Valor(p, r), decimales_, SeparadorDecimal);
            f.finLinea();
        }
    }
    Guardar(f);
}

} // namespace fx::exportar
