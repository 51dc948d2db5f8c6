/*
 * Shows the events of a recording as rows of start, duration and value. The constructor builds the
 * event list once and fills the settings record; each reload then applies those settings to the
 * list and keeps in filas the indices of the events to show on the current page. Row texts are
 * made on demand from filas, so they are valid only for the view the last reload left in the list.
 * The same settings go into the hand-over records for the graphs, the export and the view opened
 * by a double click.
 */
#include "views/tables/TWMiTablaEH.h"

#include "framework/driver/DrivFlex.h"
#include "framework/monitors/ServidorMonitores.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "views/shared/EntregaVistas.h"
#include "views/shared/PropiedadesEventos.h"
#include "views/shared/ReunionSeries.h"
#include "views/shared/ConteoEventos.h"
#include "views/tables/RegistroTablas.h"
#include "views/tables/TextosGridmill.h"
#include "views/shared/eventsettings/TWConfigurarTablaEH.h"

#include <QApplication>
#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace {

namespace hi = fx::views::historial;
namespace pe = fx::views::eventos;

// Command that DobleClick sends to the driver of the first source; the answer is read as two
// words, and -1 in either means there is nothing to open.
constexpr int kTransformar = 10022;

// The levels arrive as interruption, sag, overvoltage, but the dialog's constructor takes them in
// the reverse order.
bool dialogoPorDefecto(QWidget* owner, TValorMultiple* ajustes, int32_t i, int32_t h, int32_t s,
                       const fx::strings::Table& textos) {
    TWConfigurarTablaEH d(owner, ajustes, s, h, i, textos);
    return d.exec() == QDialog::Accepted;
}

} // namespace

// Held in a replaceable function; Propiedades treats an empty one like a cancelled dialog.
std::function<bool(QWidget*, TValorMultiple*, int32_t, int32_t, int32_t, const fx::strings::Table&)>
    TWMiTablaEH::dialogoAjustes = dialogoPorDefecto;

TWMiTablaEH::TWMiTablaEH(QWidget* owner, DrivFlex* tabla_, ServidorMonitores* monitores_,
                         fx::views::ColumnasSeries& c, DrivFlex* listaDrivers_)
    : TWTablaMarco(owner, tabla_, monitores_, listaDrivers_) {
    using namespace fx::views;
    setObjectName(QStringLiteral("WMiTablaEH"));
    resize(538, 371);
    MostrarPropiedades();

    const eventos::RegistrosEventos registros = eventos::RegistrosDeColumnas(c);
    numSeries = 3;
    numPuntos = static_cast<int>(registros.valores.size());
    definicion = eventos::DefinicionEventos(c[kDefiniciones]);
    nombre = fx::tables::NombreEventos(TextosEntradas(c[kNombres]));
    paginas = std::make_unique<fx::tables::DatosTabla>(fx::tables::ReglaColumnas::Generica, registros.tiempos,
                                                       std::vector<fx::tables::SerieTabla>{}, TiemposEntradas(c[kIntervalos]));
    nivel = ActualizarAgrupacion(5, nivel);
    TomarFuentes(c[kFuentes]);
    std::vector<int32_t> primera;
    // With no source, primera stays empty, and the window then takes the path of one opened
    // without a caller's state.
    if (fuentes.ObtNumArrays() > 0) {
        fuentes.Posicionar(0);
        primera = fx::wordsOf(&fuentes);
    }
    // CrearEventos takes overvoltage, sag, interruption (words 8, 7, 6), while Propiedades passes
    // words 6, 7, 8 to the dialog. Swapping either order would exchange the levels.
    pe::CrearEventos(lista, registros, definicion[8], definicion[7], definicion[6]);
    // Without the registry the record holds the defaults: the rows, the dialog and the hand-overs use them.
    const std::vector<int32_t> w = hi::Palabras(hi::LeerConfiguracion(primera, definicion));
    // The settings are stored as a single array of kPalabrasAjustes four-byte words. This must
    // come before the first RecargarPagina, which reads them back through DameAjustes.
    ajustes.EntrarValor(w.data(), 4, hi::kPalabrasAjustes, 0);
    LeerPropiedades();
    setWindowTitle(QString::fromStdString(nombre + " " + textos.text(fx::tables::kTextoLista)));

    // A first source with at least kPalabrasEstado words also carries the caller's paging state,
    // which is restored instead of starting afresh.
    const bool llamador = primera.size() >= static_cast<size_t>(pe::registro::kPalabrasEstado);
    // While listo is false a reload applies the settings and creates the columns but sets no rows,
    // because the page to show is not chosen yet.
    listo = false;
    RecargarPagina(true);
    if (llamador) {
        AgruparComoLlamador(primera, *paginas, nivel);
        listo = true;
        Redibujar(0);
    } else {
        // Here listo is set before grouping: no Redibujar follows in this branch, so the rows can
        // only come from a reload made during the grouping.
        listo = true;
        AgruparComoObjeto(nivel);
    }
    ActualizarNavegacion();
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
    Mostrar();
}

// A window that is closed and then destroyed runs this cleanup twice, here and in closeEvent, so
// both calls must bear repetition.
TWMiTablaEH::~TWMiTablaEH() {
    CerrarMarco();
    lista.Vaciar();
}

// The const_cast only serves registroDe, which takes a non-const list; if it finds no record,
// default settings are returned.
hi::AjustesEH TWMiTablaEH::DameAjustes() const {
    const int32_t* r = pe::registroDe(const_cast<TValorMultiple*>(&ajustes), hi::kPalabrasAjustes);
    return r ? hi::DePalabras(r) : hi::AjustesEH{};
}

void TWMiTablaEH::CrearColumnas() {
    const hi::AjustesEH a = DameAjustes();
    std::vector<std::string> t{textos.text(60026), textos.text(60027)};
    if (hi::Trifasico(a)) t.push_back(textos.text(50103));
    // The title of phase f is text 60027 + f, so f = 2 gives 60029. DameElemento must push its
    // cells in this same order.
    for (int f : hi::FasesMostradas(a))
        t.push_back(textos.text(60027 + f));
    // There is one width fewer than titles. With three phases and no three-phase column, t has 5
    // titles, c is 3 and four widths of 25 result; with two phases the integer division gives
    // three widths of 33.
    const int c = static_cast<int>(t.size()) - 2;
    anchos.assign(static_cast<size_t>(c + 1), 100 / (c + 1));
    PonerColumnas(t);
}

// Qt stacks override cursors, so an early return added between the two cursor calls would leave
// the wait cursor on.
void TWMiTablaEH::RecargarPagina(bool reconstruir) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const hi::AjustesEH a = DameAjustes();
    // Must precede EventosVisibles, because filas holds indices into the view that these settings
    // produce.
    hi::AplicarAjustes(lista, a);
    if (reconstruir) CrearColumnas();
    if (listo) {
        const fx::views::Limite l = paginas->LimitesPagina(intervalo);
        const std::vector<TTiempo>& t = paginas->Sellos();
        // One page holds every event, whatever the order of the records.
        const bool acotar = paginas->NumPaginas() > 1 && l.primero >= 0;
        // The bounds are the stamps of the page's first and last records. Without bounds, empty
        // times fill the two arguments.
        filas = hi::EventosVisibles(lista, a, acotar, acotar ? t[static_cast<size_t>(l.primero)] : TTiempo(),
                                    acotar ? t[static_cast<size_t>(l.ultimo)] : TTiempo());
        PonerFilas(static_cast<int>(filas.size()));
    }
    QApplication::restoreOverrideCursor();
}

// Answers false while the table is being updated or when the row has no event, leaving the caller
// without a row to draw.
bool TWMiTablaEH::DameElemento(int fila, Fila& f) {
    if (actualizando || fila < 0 || fila >= static_cast<int>(filas.size())) return false;
    CEvento e;
    if (!lista.DameEvento(filas[static_cast<size_t>(fila)], e, false)) return false;
    const hi::AjustesEH a = DameAjustes();
    f.texto = TextoIntervalo(e.Inicio, -1, false, 0, false);
    switch (hi::CategoriaEvento(a, e, lista.Trifasico)) {
    case hi::Categoria::Sobretension: f.imagen = 12; break;
    case hi::Categoria::Hueco: f.imagen = 13; break;
    case hi::Categoria::Interrupcion: f.imagen = 14; break;
    case hi::Categoria::Otro: f.imagen = kImagenFila; break;
    }
    f.celdas = {hi::TextoDuracion(e, textos)};
    const std::string v = hi::TextoValores(e);
    if (lista.Trifasico) {
        f.celdas.push_back(v);
    } else {
        // The value goes in the column of the event's phase and the other phases stay blank: with
        // three phases and columna 1 the cells are duration, empty, value, empty. A columna
        // outside the range leaves them all blank.
        const int columna = hi::ColumnaFase(a, e.Fase);
        for (int k = 0; k < static_cast<int>(hi::FasesMostradas(a).size()); ++k)
            f.celdas.push_back(k == columna ? v : std::string());
    }
    return true;
}

void TWMiTablaEH::CargarTabla(int32_t reconstruir) { RecargarPagina(reconstruir != 0); }

std::string TWMiTablaEH::LineaAjustes() const {
    const hi::AjustesEH a = DameAjustes();
    return hi::TextoCompactacion(a, textos) + "\n" + hi::TextoDatos(a, textos);
}

std::string TWMiTablaEH::DameSubtitulo() const { return Subtitulo->text().toStdString(); }

void TWMiTablaEH::PonerSubtitulo() { Subtitulo->setText(QString::fromStdString(paginas->Subtitulo(intervalo, textos))); }

void TWMiTablaEH::Redibujar(int32_t reconstruir) {
    RecargarPagina(reconstruir != 0);
    PonerSubtitulo();
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
}

void TWMiTablaEH::Agrupar(int argumento) {
    AgruparPaginas(*paginas, argumento, nivel, [this] { return paginas->Subtitulo(intervalo, textos); }, anchos);
}

// The dialog edits the settings record in place. After acceptance the columns are rebuilt too,
// since the phases shown or the three-phase view may have changed.
void TWMiTablaEH::Propiedades() {
    if (!dialogoAjustes || !dialogoAjustes(this, &ajustes, definicion[6], definicion[7], definicion[8], textos))
        return;
    RecargarPagina(true);
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
}

// Posicionar moves the cursor of fuentes even though the method is const, so a caller must
// position the list again before reading it. An index out of range gives an empty record.
std::vector<int32_t> TWMiTablaEH::RegistroEntrega(int i, bool grafica) const {
    auto& f = const_cast<TValorMultiple&>(fuentes);
    if (i < 0 || i >= f.ObtNumArrays()) return {};
    f.Posicionar(i);
    const std::vector<int32_t> w = fx::wordsOf(&f);
    return grafica ? hi::RegistroGrafica(w, nivel, intervalo, DameAjustes())
                   : hi::RegistroExportacion(w, nivel, intervalo, DameAjustes());
}

void TWMiTablaEH::MostrarGrafica() {
    EntregarRegistros("Plotmill.qlx", libGraficas, [this](int i) { return RegistroEntrega(i, true); });
}

void TWMiTablaEH::ExportarTabla() {
    EntregarRegistros("Outmill.qlx", libExportar, [this](int i) { return RegistroEntrega(i, false); });
}

void TWMiTablaEH::SeleccionarFilas(const std::vector<int>& seleccion) {
    Lista->clearSelection();
    for (int r : seleccion)
        Lista->selectionModel()->select(Lista->model()->index(r, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Acts only on a single selected row that still has an event; each failed step returns before any
// view is opened.
void TWMiTablaEH::DobleClick() {
    const QModelIndexList elegidas = Lista->selectionModel()->selectedRows();
    if (elegidas.size() != 1 || fuentes.ObtNumArrays() < 1) return;
    const int fila = elegidas.front().row();
    if (fila < 0 || fila >= static_cast<int>(filas.size())) return;
    fuentes.Posicionar(0);
    const std::vector<int32_t> primera = fx::wordsOf(&fuentes);
    DrivFlex* driver = fx::entryDriver(primera);
    if (driver == nullptr) return;
    Comando orden(kTransformar);
    // The command takes 37 and 2 as two separate integer parameters, in that order.
    for (const int32_t v : {37, 2}) {
        const TValor t(&v, 4, 1, 0);
        orden.EntrarParam(&t);
    }
    TValorMultiple r;
    driver->ProgCom(&orden, &r, 0, nullptr);
    if (r.ObtNumArrays() < 1) return;
    r.Posicionar(0);
    const std::vector<int32_t> pp = fx::wordsOf(r.ObtArray());
    if (pp.size() < 2 || pp[0] == -1 || pp[1] == -1) return;
    // The event the row shows, in the view the TES table gets too: its page there.
    const int evento = filas[static_cast<size_t>(fila)];
    const hi::AjustesEH a = DameAjustes();
    TValorMultiple l;
    // One record per source, each with the same answer pair, event and settings; only the source's
    // third word differs, with 0 if it is absent.
    for (int i = 0; i < fuentes.ObtNumArrays(); ++i) {
        fuentes.Posicionar(i);
        const std::vector<int32_t> w = fx::wordsOf(&fuentes);
        const std::vector<int32_t> e = hi::RegistroEvento(pp[0], pp[1], w.size() > 2 ? w[2] : 0, evento, a);
        l.EntrarValor(e.data(), 4, static_cast<int>(e.size()), 0);
    }
    fx::views::EntregarSeleccion(libTablas, "Gridmill.qlx", monitores, listaDrivers, l);
}

void TWMiTablaEH::resizeEvent(QResizeEvent* evento) {
    TWTablaGenerica::resizeEvent(evento);
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
}

// The frame is closed and the events dropped before the base class handles the event.
void TWMiTablaEH::closeEvent(QCloseEvent* evento) {
    CerrarMarco();
    lista.Vaciar();
    TWTablaMarco::closeEvent(evento);
}

const fx::tables::RegistroTabla kRegistroEH{10, &fx::tables::CrearVentana<TWMiTablaEH>};
