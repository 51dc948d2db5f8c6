/*
 * Turns the samples of the caller's series into a list of events and shows one event per page,
 * with one row per sample and three value columns. The constructor joins the series, builds the
 * events from the definition's levels, settles the settings and then loads the page asked for.
 * AplicarPropiedades regroups the list under the settings in force and goes back to event 0.
 * CargarTabla prepares the rows of the current event and DameElemento hands them out as the list
 * paints. A change of intervalo must be followed by Redibujar, because DameElemento refuses rows
 * prepared for another event.
 */
#include "views/tables/TWMiTablaTES.h"

#include "framework/driver/DrivFlex.h"
#include "framework/monitors/ServidorMonitores.h"
#include "platform/settings.h"
#include "views/shared/EntregaVistas.h"
#include "views/shared/EventosRegistros.h"
#include "views/shared/PropiedadesEventos.h"
#include "views/shared/ReunionSeries.h"
#include "views/shared/RutinasVista.h"
#include "views/shared/ConteoEventos.h"
#include "views/tables/RegistroTablas.h"
#include "views/tables/TextosGridmill.h"
#include "views/shared/eventsettings/TWConfigurarTablaTES.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

namespace ev = fx::graphs::eventos;
namespace pe = fx::views::eventos;

// A missing, non-finite or huge value gives 0; the 2e9 limit lies under the int32 maximum of
// 2147483647, so the cast cannot overflow. The fraction is dropped: 2.9 gives 2.
int32_t entero(const std::vector<double>& v, size_t i) {
    if (i >= v.size() || !std::isfinite(v[i]) || std::fabs(v[i]) > 2e9) return 0;
    return static_cast<int32_t>(v[i]);
}

bool dialogoPorDefecto(QWidget* owner, TValorMultiple* ajustes, const fx::strings::Table& textos) {
    TWConfigurarTablaTES d(owner, ajustes, textos);
    return d.exec() == QDialog::Accepted;
}

} // namespace

std::function<bool(QWidget*, TValorMultiple*, const fx::strings::Table&)> TWMiTablaTES::dialogoAjustes =
    dialogoPorDefecto;

TWMiTablaTES::TWMiTablaTES(QWidget* owner, DrivFlex* tabla_, ServidorMonitores* monitores_,
                           fx::views::ColumnasSeries& c, DrivFlex* listaDrivers_)
    : TWTablaMarco(owner, tabla_, monitores_, listaDrivers_) {
    using namespace fx::views;
    setObjectName(QStringLiteral("WMiTablaTES"));
    resize(538, 371);
    accion("Group")->setEnabled(false);
    accion("Ungroup")->setEnabled(false);
    MostrarPropiedades();

    // Each series' records take six label arrays, in order.
    std::vector<ev::SerieTES> series;
    for (int i = 0; i < c[kValores].ObtNumArrays(); ++i) {
        ev::SerieTES s;
        s.tiempos = TiemposEntrada(c[kTiempos], i);
        s.valores = DoblesEntrada(c[kValores], i);
        s.intervalos = DoblesEntrada(c[kIntervalos], i);
        s.tiemposRegistro = TiemposEntrada(c[kTiemposPagina], i);
        // With six arrays per series, series 1 takes arrays 6 to 11.
        for (int k = 0; k < ev::kPropiedadesTES; ++k)
            s.propiedades[static_cast<size_t>(k)] = DoblesEntrada(c[kEtiquetas], ev::kPropiedadesTES * i + k);
        series.push_back(std::move(s));
    }
    datos = ev::ConcatenarSeries(series);
    // The columns are the three phases, however many series came in, since those are now joined
    // into one.
    numSeries = 3;
    numPuntos = static_cast<int>(datos.tiempos.size());
    unidad = TextoEntrada(c[kUnidades], 0);
    const std::string nombre = fx::tables::NombreEventos(TextosEntradas(c[kNombres]));
    const std::vector<double> d = DoblesEntrada(c[kDecimales], 0);
    decimales = entero(d, 0);
    const std::vector<int32_t> definicion = eventos::DefinicionEventos(c[kDefiniciones]);
    TomarFuentes(c[kFuentes]);

    const ev::NivelesTES n = ev::LeerNiveles(definicion);
    // The events are detected once, from the levels of the caller's definition; a later change of
    // settings regroups this list and does not detect again.
    ev::CrearEventos(datos, n.sobretension, n.hueco, n.interrupcion, lista);
    LeerPropiedades();
    setWindowTitle(QString::fromStdString(nombre));

    std::vector<int32_t> primera;
    if (fuentes.ObtNumArrays() > 0) {
        fuentes.Posicionar(0);
        primera = fx::wordsOf(&fuentes);
    }
    // AplicarPropiedades needs the record that LeerConfiguracion leaves, and it puts intervalo
    // back to 0, so the page the caller asked for can be set only after both.
    LeerConfiguracion(primera, definicion);
    AplicarPropiedades();
    // A four-word record has no page: the first.
    if (primera.size() > static_cast<size_t>(pe::registro::kIntervalo))
        intervalo = ev::EventoInicial(primera[pe::registro::kIntervalo], numIntervalos);

    std::vector<std::string> titulos{textos.text(fx::tables::kTextoFechaMuestra)};
    for (int f = 0; f < 3; ++f)
        titulos.push_back(textos.text(60028 + f) + " (" + unidad + ")");
    PonerColumnas(titulos);
    ActualizarNavegacion();
    // AplicarPropiedades loaded the rows of event 0; this loads those of the page chosen since,
    // and its subtitle.
    Redibujar(0);
    Mostrar();
}

TWMiTablaTES::~TWMiTablaTES() { CerrarMarco(); }

// The record in the settings list comes first, then the copy in memory, else null, which the
// callers check for. The pointer goes into one of those two, so it must not be kept across
// LeerConfiguracion, which rebuilds both.
const int32_t* TWMiTablaTES::Ajustes() const {
    const int32_t* a = pe::registroDe(const_cast<TValorMultiple*>(&ajustes), kPalabrasAjustes);
    return a ? a : enMemoria.size() == kPalabrasAjustes ? enMemoria.data() : nullptr;
}

std::vector<int32_t> TWMiTablaTES::DameAjustes() const {
    const int32_t* a = Ajustes();
    return a ? std::vector<int32_t>(a, a + kPalabrasAjustes) : std::vector<int32_t>{};
}

void TWMiTablaTES::LeerConfiguracion(const std::vector<int32_t>& primera, const std::vector<int32_t>& def) {
    // Defaults for the 25 words. Words 8, 7 and 6 of the definition go to places 1, 5 and 9; the
    // last three are the compaction flag (1), the hysteresis (20) and the three-phase flag (0),
    // the same values AplicarPropiedades uses when there is no record.
    std::vector<int32_t> r = {0, def[8], 0, 1, 0, def[7], 3, 2, 0, def[6], 4, 3, 1,
                              0, 0,      1, 0, 1, 1, 0,      2, 0, 1, 20, 0};
    // Words 5 to 10 sit where RegistroEntrega writes them for the graphs, so the two lists must
    // keep the same order. A record of ten words or fewer leaves the defaults.
    if (primera.size() > 10) {
        const int palabras[] = {pe::kUmbralS, pe::kUmbralH, pe::kUmbralI, 22, 23, 24};
        for (int k = 0; k < 6; ++k)
            r[static_cast<size_t>(palabras[k])] = primera[static_cast<size_t>(5 + k)];
    }
    const auto producto = fx::settings::Key::create(fx::settings::Scope::User, pe::kClaveProducto);
    const auto propia = producto ? producto.create(pe::disposicion(pe::Tipo::TES).subclave) : fx::settings::Key();
    ajustes.DeleteAll();
    // Without the key there is no record: the window runs on the values in memory.
    enMemoria = r;
    if (!propia) return;
    // Values missing are written with their defaults; the shared three only when the caller gave none.
    const bool propiosDelLlamador = primera.size() > 3;
    for (const pe::Valor& v : pe::valores(pe::Tipo::TES)) {
        const bool compartido = v.clave == pe::Clave::Producto;
        if (compartido && propiosDelLlamador) continue;
        pe::LeerOEscribir(compartido ? producto : propia, v.nombre, r[static_cast<size_t>(v.indice)]);
    }
    ajustes.EntrarValor(r.data(), 4, kPalabrasAjustes, 0);
}

void TWMiTablaTES::AplicarPropiedades() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int32_t* a = Ajustes();
    const int32_t compactar = a ? a[22] : 1, histeresis = a ? a[23] : 20, trifasicos = a ? a[24] : 0;
    // The hysteresis goes in first so that it is already in force when the list is compacted.
    lista.SetHisteresis(histeresis);
    if (compactar != 0) lista.Compactar();
    else lista.Descompactar();
    if (trifasicos != 0) lista.CalcularTrifasicos();
    lista.Trifasico = trifasicos != 0;
    // An event number means another event once the list is regrouped, so the prepared rows are
    // dropped and the page returns to the first. With no events ultimoIntervalo is -1 and
    // CargarTabla sets zero rows.
    intervalo = 0;
    tablas = {};
    eventoTablas = -1;
    numIntervalos = static_cast<int>(lista.DameNumeroEventos());
    primerIntervalo = 0;
    ultimoIntervalo = numIntervalos - 1;
    CargarTabla(0);
    QApplication::restoreOverrideCursor();
}

std::string TWMiTablaTES::DameSubtitulo() const { return Subtitulo->text().toStdString(); }

void TWMiTablaTES::ActualizarSubtitulo() {
    CEvento e;
    // Without an event the text is left empty, and DistribuirColumnas then hides the label and
    // gives its height to the list.
    if (intervalo < 0 || intervalo >= numIntervalos || !lista.DameEvento(intervalo, e, false)) {
        Subtitulo->setText({});
        return;
    }
    const int tipo = e.Tipo == 'S' ? 1710 : e.Tipo == 'H' ? 1709 : e.Tipo == 'I' ? 1711 : 1712;
    // Phases 1 to 3 take texts 60028 to 60030, so phase 2 reads 60029; the clamp keeps an odd
    // phase number within those three.
    const std::string fase = lista.Trifasico ? "III" : textos.text(60028 + std::clamp<int>(e.Fase, 1, 3) - 1);
    // One decimal and '.', whatever the locale, as the cells.
    auto porcentaje = [](double v) { return FormatearValor(v, 1) + "%"; };
    // The duration is shown as whole milliseconds without sign, so -35.7 reads 35; a value that is
    // not finite or is too large reads 0.
    const double ms = std::isfinite(e.Duracion) && std::fabs(e.Duracion) < 2e9 ? e.Duracion : 0;
    const std::string s = textos.text(tipo) + " (" + fase + "), " + e.Inicio.ObtTexto(' ', '.', 0, 0, -1) + " (" +
                          std::to_string(static_cast<int64_t>(std::fabs(ms))) + " ms), " +
                          porcentaje(e.ValorExtremo) + " (Vm " + porcentaje(e.ValorMedio) + ", Va " +
                          porcentaje(e.ValorPrevio) + ")";
    Subtitulo->setText(QString::fromStdString(s));
}

void TWMiTablaTES::CargarTabla(int32_t) {
    if (intervalo < 0 || intervalo >= numIntervalos) {
        PonerFilas(0);
        return;
    }
    // Rows are prepared once per event; redrawing the same page uses them again.
    if (eventoTablas != intervalo) {
        tablas = ev::PrepararEvento(datos, lista, intervalo);
        eventoTablas = intervalo;
    }
    // Both ends are inclusive: first row 120 and last row 179 make 60 rows.
    PonerFilas(tablas.filas.size() == 2 ? std::max(0, static_cast<int>(tablas.filas[1] - tablas.filas[0] + 1)) : 0);
}

bool TWMiTablaTES::DameElemento(int fila, Fila& f) {
    if (actualizando || intervalo < 0 || intervalo != eventoTablas || tablas.filas.size() != 2) return false;
    // List row 0 is row filas[0] of the prepared tables, so with filas[0] = 120 list row 5 reads
    // row 125. Rows past filas[1] or past the data are refused.
    const int64_t a = static_cast<int64_t>(tablas.filas[0]) + fila;
    const int64_t R = tablas.Filas();
    if (fila < 0 || a < 0 || a >= R || a > static_cast<int64_t>(tablas.filas[1]))
        return false;
    f.texto = TextoIntervalo(tablas.tiempos[static_cast<size_t>(a)], -1, false, 0, false);
    f.imagen = kImagenFila;
    f.celdas.clear();
    for (int64_t c = 0; c < 3; ++c)
        f.celdas.push_back(FormatearValor(tablas.Valor(c, a), decimales));
    return true;
}

void TWMiTablaTES::Redibujar(int32_t) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CargarTabla(0);
    ActualizarSubtitulo();
    // Runs after the subtitle is set, because the layout depends on whether that text is empty.
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
    ActualizarPistas(ultimoIntervalo + 1);
    QApplication::restoreOverrideCursor();
}

void TWMiTablaTES::Propiedades() {
    // The dialog edits the settings list in place, so accepting it is enough for
    // AplicarPropiedades to find the new values.
    if (!dialogoAjustes || !dialogoAjustes(this, &ajustes, textos)) return;
    AplicarPropiedades();
    ActualizarNavegacion();
    Redibujar(0);
}

std::vector<int32_t> TWMiTablaTES::RegistroEntrega(int i, bool grafica) const {
    // Posicionar moves the position inside the list of sources, hence the cast in a const method.
    auto& f = const_cast<TValorMultiple&>(fuentes);
    if (i < 0 || i >= f.ObtNumArrays()) return {};
    f.Posicionar(i);
    std::vector<int32_t> w = fx::wordsOf(&f);
    // Three words of the source are kept, padded with zeros if it is shorter; then come a 0 and
    // the event, which makes five. The six settings bring it to eleven, at places 5 to 10, as
    // LeerConfiguracion reads them.
    w.resize(3, 0);
    w.insert(w.end(), {0, intervalo});
    if (grafica) {
        std::vector<int32_t> a = DameAjustes();
        if (a.empty()) a.assign(kPalabrasAjustes, 0);
        w.insert(w.end(), {a[pe::kUmbralS], a[pe::kUmbralH], a[pe::kUmbralI], a[22], a[23], a[24]});
    }
    return w;
}

void TWMiTablaTES::MostrarGrafica() { EntregarRegistros("Plotmill.qlx", libGraficas, [this](int i) { return RegistroEntrega(i, true); }); }

void TWMiTablaTES::ExportarTabla() { EntregarRegistros("Outmill.qlx", libExportar, [this](int i) { return RegistroEntrega(i, false); }); }

void TWMiTablaTES::resizeEvent(QResizeEvent* evento) {
    // The generic handler lays out the widgets without touching the column widths; the shares are
    // applied to the new width afterwards.
    TWTablaGenerica::resizeEvent(evento);
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
}

void TWMiTablaTES::closeEvent(QCloseEvent* evento) {
    // The destructor calls CerrarMarco too, so it has to bear a second call when a closed window
    // is destroyed.
    CerrarMarco();
    TWTablaMarco::closeEvent(evento);
}

const fx::tables::RegistroTabla kRegistroTES{18, &fx::tables::CrearVentana<TWMiTablaTES>};
