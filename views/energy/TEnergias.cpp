/*
 * Charts energy readings. One constructor runs the selection dialog, sends each chosen counter's
 * driver five commands, and gathers the answers in five parallel lists where index i means the
 * same series. It then creates further TEnergias objects through the other constructor, each with
 * one chart window and at most kMaxSeries series. Such a window object publishes its options as
 * four property pages and keeps two copies of them, actual_ for the present state and guardado_
 * for the last save. Setters change actual_ and push the value to the chart, while commands 0 and
 * 1 save and restore.
 */
#include "views/energy/TEnergias.h"

#include "framework/driver/TextosComunes.h"
#include "framework/monitors/ServidorMonitores.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/chart/propiedades.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/strings.h"
#include "views/energy/AjustesEnergia.h"
#include "views/energy/Contadores.h"
#include "views/energy/TWEnergias.h"
#include "views/energy/TWMiEnergia.h"
#include "views/energy/Textos.h"
#include "views/energy/UnidadesEnergia.h"
#include "views/shared/ReglasGrafica.h"
#include "views/shared/TablaComandosRS.h"
#include "views/shared/forms/ListaFuentes.h"

#include <QApplication>
#include <QMdiArea>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

constexpr int kLeyenda = 2624;
// The three fonts share one index here, in kNombresFuentes and in actual_.fuentes: 0 main, 1
// subtitle, 2 labels. aplicarFuente takes the chart property, the settings name and the chosen
// option from that index, so the arrays must keep the same order.
constexpr int kFuentes[3] = {2445, 2485, 2525};
const char* const kNombresFuentes[3] = {"Main Font", "Subtitle Font", "Label Font"};

std::string t(int id, size_t buffer = 0) {
    return buffer == 0 ? fx::energia::textos().text(id) : fx::energia::textos().load(id, buffer);
}

// Turns the chart type option into the chart's method number, with 0 for an option out of range.
// EnlazarGrafico searches a second table with the same numbers to go back, so option 1 gives 17
// and reading 17 gives option 1; change both tables together.
int metodoDeTipo(int tipo) {
    static constexpr int k[] = {0, 17, 2, 1, 3};
    return tipo >= 0 && tipo < 5 ? k[tipo] : 0;
}

// A mode out of range gives 2, the same chart value as mode 0, so a bad mode acts like the default
// that ModModoCursor uses.
int cursorDeModo(int modo) {
    static constexpr int k[] = {2, 1, 3, 0};
    return modo >= 0 && modo < 4 ? k[modo] : 2;
}

// An option value outside its list takes the default.
int dentro(int v, int n, int defecto) { return v >= 0 && v < n ? v : defecto; }

// The options of a property from consecutive string ids (ids < 0 skip).
std::vector<Option> opciones(std::initializer_list<int> ids) {
    std::vector<Option> o;
    int k = 0;
    for (const int id : ids) {
        Option op{};
        const std::string s = t(id, 37);
        // Option{} starts zeroed and the copy stops one character short of the array, so a long
        // text is cut but still ends in a null.
        std::strncpy(op.Texto, s.c_str(), sizeof op.Texto - 1);
        // The value is the position in the list, and that number is what the setters receive and
        // store. In the cursor list {50021, 50022, 50023, 50024}, text 50023 gets value 2, which
        // cursorDeModo turns into 3. Reordering ids therefore changes the meaning of stored
        // options.
        op.Valor = k++;
        o.push_back(op);
    }
    return o;
}

std::vector<Option> coloresSuperficie() {
    return opciones({50027, 50028, 50029, 50030, 50031, 50032, 50033, 50034, 50035, 50036, 50037, 50038, 50039,
                     50040, 50041, 50042, 50043});
}
// This list has 16 entries against 17 for the surfaces, because 50031 is absent. The same number
// thus names different colors from position 4 on: 4 is 50031 for a surface but 50032 for a series.
// Don't pass an option of one list to the conversion function of the other.
std::vector<Option> coloresSerie() {
    return opciones({50027, 50028, 50029, 50030, 50032, 50033, 50034, 50035, 50036, 50037, 50038, 50039, 50040,
                     50041, 50042, 50043});
}
std::vector<Option> tiposLinea() { return opciones({50044, 50045, 50046, 50047, 50048, 50049, 50050}); }

// The option count comes from the vector, so an empty list registers a property with no options,
// as the General page does for its text fields.
void entrar(Tabla& tabla, int i, const std::string& nombre, const std::vector<Option>& o) {
    tabla.EntrarPropiedad(i, 1, 1, 0, nombre.c_str(), 0, 0, 0, static_cast<int>(o.size()), o.data());
}

std::vector<std::string> fuentesSistema() { return fx::views::ListaFuentes(); }

// Source of the font names, read once by each TablaCEnergias as it is built. Replacing it later
// leaves the tables that already exist with their old list.
std::vector<std::string> (*g_fuentes)() = fuentesSistema;

// The main window, whose MDI area takes the study windows.
QWidget* ventanaPrincipal() {
    // The search takes the first top-level widget with an MDI area anywhere below it. Without one
    // the result is null, and the study window is then created with a null parent.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->findChild<QMdiArea*>() != nullptr) return w;
    return nullptr;
}

} // namespace

// The Outputs page, which also keeps the font list its font options name.
class TablaCEnergias : public Tabla {
public:
    TablaCEnergias() : fuentes(g_fuentes()) {
        // The property numbers 0 to 9 entered below are the ones that SetProperty and GetProperty
        // switch on for page 1. A property added or moved here needs the same change in both.
        EntrarPagina(t(50002).c_str(), 10, 5);
        entrar(*this, 0, t(50003), opciones({50004, 50005, 50006, 50007, 50053}));
        entrar(*this, 1, t(50019), opciones({50544, 50543, 50542, 50541, 50540}));
        entrar(*this, 2, t(50020), opciones({50021, 50022, 50023, 50024}));
        entrar(*this, 3, t(50054), opciones({1400, 1401}));
        entrar(*this, 4, t(50055), coloresSuperficie());
        entrar(*this, 5, t(50056), coloresSuperficie());
        entrar(*this, 6, t(50057), coloresSuperficie());
        // The three font properties share this list. Each option's value is the font's index in
        // fuentes, which nombreFuente uses to get the name back. The option text may be cut to
        // fit, but fuentes keeps the full name, and that is the one sent to the chart.
        std::vector<Option> f;
        for (size_t i = 0; i < fuentes.size(); ++i) {
            Option o{};
            std::strncpy(o.Texto, fuentes[i].c_str(), sizeof o.Texto - 1);
            o.Valor = static_cast<int32_t>(i);
            f.push_back(o);
        }
        entrar(*this, 7, t(50065), f);
        entrar(*this, 8, t(50066), f);
        entrar(*this, 9, t(50067), f);
    }
    std::vector<std::string> fuentes;
};

// Passing null puts the system font list back.
void FijarListaFuentesEnergia(std::vector<std::string> (*lista)()) {
    g_fuentes = lista != nullptr ? lista : fuentesSistema;
}

// Builds the object that selects and reads; it opens no chart window of its own but fills hijos_
// with the objects that do. If the dialog leaves resultado empty, or no counter was found, it
// stops before reading and hijos_ stays empty.
TEnergias::TEnergias(ServidorMonitores* monitores, DrivFlex* lista)
    : valores_(std::make_unique<TValorMultiple>()), tiempos_(std::make_unique<TValorMultiple>()),
      unidades_(std::make_unique<TValorMultiple>()), nombres_(std::make_unique<TValorMultiple>()),
      decimales_(std::make_unique<TValorMultiple>()) {
    TipoObjeto = 5;
    TValorMultiple resultado;
    SeleccionarEnergias(lista, &resultado);
    // Declared after the dialog has closed, so it spans the reading of the drivers and the
    // creation of the windows and ends with the constructor.
    const fx::messages::Busy espera;
    EntrarServicio(800, "Imprimir", "Nos Imprime la grafica", 1, 1);
    resultado.Posicionar(0);
    if (resultado.ObtNumArrays() < 1 || resultado.DameNumero() < 1) return;
    LeerDatos(lista, &resultado);
    CrearGraficas(monitores);
}

// When there is no list, or no open file has a counter, it shows a warning and leaves resultado
// untouched. The constructor takes that empty result as nothing chosen, so no separate error code
// is needed.
void TEnergias::SeleccionarEnergias(DrivFlex* lista, TValorMultiple* resultado) {
    if (lista == nullptr || !HayEnergias(lista)) {
        fx::messages::show(t(40001), t(400), fx::messages::Kind::Warning);
        return;
    }
    TWEnergias dialogo(nullptr, resultado, lista);
    dialogo.exec();
}

// Stops at the first file with a counter. The list must not be null; SeleccionarEnergias tests
// that before it calls.
bool TEnergias::HayEnergias(DrivFlex* lista) {
    for (int p = 0; p < lista->GetPagesNumber(); ++p) {
        if (lista->GetPageCat(p) != 4) continue;
        for (int n = 0; n < lista->GetPropertyNumber(p); ++n)
            if (EsFicheroConEnergias(lista, n)) return true;
    }
    return false;
}

// Looks for a counter in the driver's pages of category 3 and stops at the first. A position that
// yields no driver counts as a file without energies.
bool TEnergias::EsFicheroConEnergias(DrivFlex* lista, int posicion) {
    const fx::energia::ReferenciaDriver driver{fx::energia::DriverEn(lista, posicion)};
    if (driver.d == nullptr) return false;
    for (int p = 0; p < driver.d->GetPagesNumber(); ++p) {
        if (driver.d->GetPageCat(p) != 3) continue;
        for (int v = 0; v < driver.d->GetPropertyNumber(p); ++v)
            if (fx::energia::EsContador(driver.d, p, v)) return true;
    }
    return false;
}

void TEnergias::LeerDatos(DrivFlex* lista, TValorMultiple* seleccion) {
    seleccion->Posicionar(0);
    int tam = 0;
    int num = 0;
    const void* datos = seleccion->DamePuntero(&tam, &num);
    // The selection is copied as 32-bit integers, so an array with another element size is refused
    // rather than misread.
    if (datos == nullptr || tam != 4) return;
    std::vector<int32_t> triples(static_cast<size_t>(num));
    std::memcpy(triples.data(), datos, triples.size() * 4);
    // Each choice takes three numbers: driver position, page and property. The test on k + 2 drops
    // an incomplete group at the end: with 7 numbers the loop runs for k = 0 and k = 3 and ignores
    // the seventh.
    for (size_t k = 0; k + 2 < triples.size(); k += 3) {
        const fx::energia::ReferenciaDriver driver{fx::energia::DriverEn(lista, triples[k])};
        if (driver.d == nullptr) continue; // the file was closed meanwhile
        const int32_t pagina = triples[k + 1];
        const int32_t propiedad = triples[k + 2];
        // One entry per series in every list, also when a driver answers nothing to a command.
        const int codigos[5] = {10001, 10002, 10003, 10004, 10021};
        // Command c fills list c, so codigos and listas must stay in the same order. 10003, for
        // example, fills the units and 10021 the decimals.
        TValorMultiple* listas[5] = {valores_.get(), tiempos_.get(), unidades_.get(), nombres_.get(),
                                     decimales_.get()};
        for (int c = 0; c < 5; ++c) {
            const int antes = listas[c]->ObtNumArrays();
            TValorMultiple r;
            fx::energia::Enviar(driver.d, codigos[c], {pagina, propiedad}, &r);
            r.Posicionar(0);
            // A reply with a single plain array is handed over whole. A reply with several arrays,
            // or with a nested multiple value, goes to the branch below, which enters just the
            // array at position 0, so a command adds one entry and not several.
            if (r.ObtNumArrays() == 1 && r.DameNumero() > 0 && !dynamic_cast<TValorMultiple*>(r.ObtArray())) {
                listas[c]->Tomar(r); // a year of readings is not copied once more
            } else if (r.ObtNumArrays() > 0 && r.DameNumero() > 0) {
                int ta = 0;
                int nu = 0;
                const void* p = r.DamePuntero(&ta, &nu);
                listas[c]->EntrarValor(p, ta, nu, r.DameTipo());
            }
            // Comparing with the earlier count catches an empty reply as well as an entry that was
            // not added. The empty placeholder keeps the lists aligned; without it, a driver with
            // no unit would shift the units of the series after it.
            if (listas[c]->ObtNumArrays() == antes) listas[c]->EntrarValor(nullptr, 0, 0, TIPO_VACIO);
        }
    }
}

// The names list gives the number of series, which works because LeerDatos adds an entry to each
// of the five lists for every series it reads. With no series, no window is created.
void TEnergias::CrearGraficas(ServidorMonitores* monitores) {
    const int n = nombres_->ObtNumArrays();
    if (n > 0 && n <= fx::energia::kMaxSeries) {
        // One window: it is handed the lists themselves, and takes the readings over without a copy.
        hijos_.push_back(
            new TEnergias(monitores, valores_.get(), tiempos_.get(), unidades_.get(), nombres_.get(), decimales_.get()));
        return;
    }
    // Too many series for one window are split into consecutive groups. Were kMaxSeries 8, twenty
    // series would give groups starting at 0, 8 and 16, the last with four. Here the arrays are
    // entered into new lists, since the five originals serve more than one window.
    for (int inicio = 0; inicio < n; inicio += fx::energia::kMaxSeries) {
        TValorMultiple grupo[5];
        TValorMultiple* listas[5] = {valores_.get(), tiempos_.get(), unidades_.get(), nombres_.get(),
                                     decimales_.get()};
        for (int i = inicio; i < std::min(n, inicio + fx::energia::kMaxSeries); ++i)
            for (int c = 0; c < 5; ++c) {
                listas[c]->Posicionar(i);
                int tam = 0;
                int num = 0;
                const void* p = listas[c]->DamePuntero(&tam, &num);
                // Placeholders from LeerDatos pass through here too, so the groups stay aligned.
                // The lower limit of 0 keeps a negative size or count from being passed on.
                grupo[c].EntrarValor(p, std::max(tam, 0), std::max(num, 0), listas[c]->DameTipo());
            }
        hijos_.push_back(new TEnergias(monitores, &grupo[0], &grupo[1], &grupo[2], &grupo[3], &grupo[4]));
    }
}

// Builds an object with a chart window, and the order matters. The pages must exist before the
// series are entered in them, the font table before the settings are read, the option vectors must
// have their size before they are filled, and the window must exist before EnlazarGrafico reads
// the chart.
TEnergias::TEnergias(ServidorMonitores* monitores, TValorMultiple* valores, TValorMultiple* tiempos,
                     TValorMultiple* unidades, TValorMultiple* nombres, TValorMultiple* decimales)
    : monitores_(monitores) {
    TipoObjeto = 5;
    EntrarServicio(800, "Imprimir", "Nos Imprime la grafica", 1, 1);
    actual_.descripcion = std::string(fx::strings::utf8Prefix(t(50000), 77));
    DrivFlexBasico::SetDescripcion(actual_.descripcion.c_str());
    GenerarListaComandos();
    GenerarTablas(nullptr);
    // A null list gives zero series. The cap also limits the per-series settings and defaults that
    // are indexed with numSeries_ further on.
    numSeries_ = std::min(valores != nullptr ? valores->ObtNumArrays() : 0, fx::energia::kMaxSeries);
    for (int i = 0; i < numSeries_; ++i) {
        const std::string color = t(50025) + " " + std::to_string(i + 1);
        const std::string linea = t(50026) + " " + std::to_string(i + 1);
        // Pages 2 and 3 were added empty by GenerarTablas, because the number of series was not
        // known there. Property i is series i, while its label counts from 1.
        entrar(*Paginas[2], i, color, coloresSerie());
        entrar(*Paginas[3], i, linea, tiposLinea());
    }
    fx::energia::LeerUnidadesRegistro(&unidadWh_, &unidadVarh_);
    std::string unidad;
    if (unidades != nullptr && unidades->ObtNumArrays() > 0) {
        unidades->Posicionar(0);
        int tam = 0;
        int num = 0;
        // The first series sets the unit for the whole window. The text is accepted only as single
        // bytes, and strnlen limits it to the array's count in case it has no final null.
        // Otherwise unidad stays empty and DameUnidadEnergia decides from that.
        if (const auto* p = static_cast<const char*>(unidades->DamePuntero(&tam, &num)); p != nullptr && tam == 1)
            unidad.assign(p, strnlen(p, static_cast<size_t>(std::max(num, 0))));
    }
    actual_.unidad = fx::energia::DameUnidadEnergia(unidad, unidadWh_, unidadVarh_);
    // "Data cross", whose chart value (2) the window writes.
    actual_.cursor = 0;
    actual_.colores.assign(static_cast<size_t>(numSeries_), 0);
    actual_.tipos.assign(static_cast<size_t>(numSeries_), 0);
    LeerPropiedadesRegistro();
    // This first save comes before the window exists, so it lacks what only the chart knows.
    // EnlazarGrafico adds the title, subtitle, type and step to both copies.
    SalvarVariables();
    // The lists are this object's to hand on: the window takes the readings without a copy.
    ventana_ = new TWMiEnergia(ventanaPrincipal(), decimales, nombres, unidades, tiempos, valores, this, true);
    ventana_->show();
    EnlazarGrafico();
}

TEnergias::~TEnergias() {
    delete TablaComandos;
    // Cleared so that the base class destructor, which runs after this one, finds no pointer to
    // the deleted table.
    TablaComandos = nullptr;
    delete tablaSalidas_;
}

int TEnergias::GenerarListaComandos() {
    EntrarServicio(1234, "Aviso de que la pantalla del viewer se cierra",
                   "Nos transmite por encuesta el telegrama delimitando la respuesta con un caracter final", 4, 1);
    return 0;
}

// The order of the AddTabla calls fixes the page numbers used in the property interface: 0
// general, 1 outputs, 2 series colors, 3 line types.
int TEnergias::GenerarTablas(TTablaLogica*) {
    TablaComandos = new TablaComandosRS(fx::energia::textos());
    Tabla general;
    general.EntrarPagina(t(50008).c_str(), 4, 5);
    entrar(general, 0, t(50000), {});
    entrar(general, 1, t(50009), {});
    entrar(general, 2, t(50010), {});
    entrar(general, 3, t(62027), {});
    AddTabla(&general);
    // Kept in a member because nombreFuente and the font setters need its font list for as long as
    // the object lives. The destructor deletes it.
    tablaSalidas_ = new TablaCEnergias();
    AddTabla(tablaSalidas_);
    Tabla colores;
    colores.EntrarPagina(t(50051).c_str(), 0, 5);
    AddTabla(&colores);
    Tabla lineas;
    lineas.EntrarPagina(t(50052).c_str(), 0, 5);
    AddTabla(&lineas);
    return 0;
}

const std::vector<std::string>& TEnergias::Fuentes() const {
    // Static, so that the returned reference stays valid when there is no outputs table.
    static const std::vector<std::string> ninguna;
    return tablaSalidas_ != nullptr ? tablaSalidas_->fuentes : ninguna;
}

// An option outside the list, such as -1, gives an empty name instead of reading past the vector.
std::string TEnergias::nombreFuente(int opcion) const {
    const std::vector<std::string>& f = Fuentes();
    return opcion >= 0 && opcion < static_cast<int>(f.size()) ? f[static_cast<size_t>(opcion)] : std::string();
}

void TEnergias::LeerPropiedadesRegistro() {
    const fx::energia::AjustesGrafico a = fx::energia::LeerAjustes();
    for (int i = 0; i < numSeries_; ++i) {
        actual_.colores[static_cast<size_t>(i)] = a.colores[static_cast<size_t>(i)];
        actual_.tipos[static_cast<size_t>(i)] = a.tipos[static_cast<size_t>(i)];
    }
    actual_.escritorio = a.escritorio;
    actual_.fondo = a.fondo;
    actual_.texto = a.texto;
    const int n = static_cast<int>(Fuentes().size());
    // Font options are positions in the present font list, and one that doesn't fit discards all
    // three. With 10 fonts and stored values 2, 12 and 4, the 12 fails and each of the three takes
    // the default. An empty list always ends here, as no position fits it.
    const bool elegir = std::any_of(a.fuentes.begin(), a.fuentes.end(), [n](int f) { return f < 0 || f >= n; });
    const int porDefecto = elegir ? fx::views::FuenteDefecto(Fuentes()) : 0;
    for (int k = 0; k < 3; ++k) actual_.fuentes[static_cast<size_t>(k)] = elegir ? porDefecto : a.fuentes[static_cast<size_t>(k)];
}

// Forgets the remembered subtitle as well, so the next subtitle edit records a new starting point.
void TEnergias::SalvarVariables() {
    guardado_ = actual_;
    subtituloAntes_.reset();
}

void TEnergias::RecuperarVariables() {
    // The subtitle to restore is the one the chart showed just before the first SetAlias edit
    // since the save. With no such edit the chart's current subtitle is taken, so one that was
    // changed in the chart itself survives the restore.
    guardado_.subtitulo = subtituloAntes_ ? *subtituloAntes_ : DameSubtitulo();
    subtituloAntes_.reset();
    const Ajustes& g = guardado_;
    Ajustes& a = actual_;
    // Must be worked out before the copy, which makes both sides equal. The description is left
    // out because it doesn't appear in AplicarPropiedades, so a change in it alone needs no chart
    // rebuild.
    bool cambio = a.tipo != g.tipo || a.unidad != g.unidad || a.cursor != g.cursor || a.leyenda != g.leyenda ||
                  a.escritorio != g.escritorio || a.fondo != g.fondo || a.texto != g.texto || a.fuentes != g.fuentes ||
                  a.colores != g.colores || a.tipos != g.tipos || a.subtitulo != g.subtitulo ||
                  a.titulo != g.titulo || a.paso != g.paso;
    const std::string descripcion = g.descripcion;
    a = g;
    DrivFlexBasico::SetDescripcion(descripcion.c_str());
    DrivFlexBasico::SetAlias(a.subtitulo.c_str());
    if (cambio) AplicarPropiedades();
}

// Code 0 saves and 1 restores; another code does nothing and reports 0 in hecho. GetProperty
// reaches this with a negative page and the code in the property argument, so GetProperty(-1, 1,
// ...) restores.
void TEnergias::SetComandos(int codigo, int* hecho) {
    int h = 1;
    if (codigo == 0)
        SalvarVariables();
    else if (codigo == 1)
        RecuperarVariables();
    else
        h = 0;
    if (hecho != nullptr) *hecho = h;
}

int TEnergias::GestionarEncuesta(int codigo, Comando*, TValorMultiple*) {
    if (codigo == 800) {
        if (ventana_) ventana_->imprimir1Click();
        return 1;
    }
    if (codigo == 1234) {
        // The window is closing, so the pointer is dropped first; the chart methods test ventana_
        // and skip their work from then on. The object goes on to its own destruction only if
        // DecRef returns true.
        ventana_ = nullptr;
        if (!DecRef()) return 0;
        if (monitores_ != nullptr) {
            monitores_->Destruyeme(this, false);
        } else {
            // No server to hand it to: it goes once the window's close handler has returned.
            fx::Timer::singleShot(0, [h = handle()] { delete ObjGen::fromHandle(h); });
        }
    }
    return 0;
}

// The chart's entry points, from the window's library.
void TEnergias::EnlazarGrafico() {
    const TWMiEnergia* w = ventana_.data();
    if (w != nullptr && w->DameHandleGrafica() != 0) enlazarEntradas(&w->DameLibreriaGrafica());
    // These six entry points are required, and the code below calls them without a test. PEvset
    // and PEvget are not in the check, which is why their callers test them for null.
    if (PEnset == nullptr || PEnget == nullptr || PEszset == nullptr || PEszget == nullptr ||
        PEreinitialize == nullptr || PEresetimage == nullptr)
        TSYExcepcion::LanzarExcepcion(t(30500).c_str(), 11, t(45002).c_str(), t(20003).c_str());
    const int32_t h = grafico();
    char b[900] = {};
    // The chart's own title and subtitle are the starting values. They go into guardado_ too,
    // since the save in the constructor came earlier; otherwise a restore would blank them.
    PEszget(h, fx::chart::kTitulo, b, sizeof b);
    actual_.titulo = std::string(fx::strings::utf8Prefix(b, 46));
    guardado_.titulo = actual_.titulo;
    PEszget(h, fx::chart::kSubtitulo, b, sizeof b);
    actual_.subtitulo = std::string(fx::strings::utf8Prefix(b, 99));
    DrivFlexBasico::SetAlias(actual_.subtitulo.c_str());
    guardado_.subtitulo = actual_.subtitulo;
    static constexpr int kMetodos[] = {0, 17, 2, 1, 3};
    // Goes from the chart's method number back to the option. A number that is not in the table
    // leaves the type as it was.
    const int metodo = PEnget(h, fx::chart::kEstiloEje);
    for (int k = 0; k < 5; ++k)
        if (kMetodos[k] == metodo) actual_.tipo = k;
    guardado_.tipo = actual_.tipo;
    actual_.paso = std::to_string(ventana_->DamePaso());
    guardado_.paso = actual_.paso;
    for (int k = 0; k < 3; ++k) PEszset(h, kFuentes[k], nombreFuente(actual_.fuentes[static_cast<size_t>(k)]).c_str());
}

TWMiEnergia* TEnergias::Ventana() const { return ventana_.data(); }

int32_t TEnergias::grafico() const { return ventana_ ? ventana_->DameHandleGrafica() : 0; }

// Applies properties already written to the chart: it reinitializes, resets the image and then
// asks the window to repaint. Callers set their values first and call this once at the end.
void TEnergias::reconstruir() {
    if (!ventana_ || PEreinitialize == nullptr) return;
    PEreinitialize(grafico());
    PEresetimage(grafico(), 0, 0);
    ventana_->update();
}

// Pass the series colors when they have just changed, and null when they have not.
void TEnergias::redibujar(const int32_t* colores) {
    if (ventana_) ventana_->Redibujar(colores);
}

void TEnergias::aplicarLeyenda() {
    if (!ventana_ || PEvset == nullptr) return;
    // Option 1 sends one -1 per series. Option 0 sends a count of zero, which empties the list;
    // ninguno just supplies a valid address for that call.
    if (actual_.leyenda == 1) {
        const std::vector<int32_t> menos(static_cast<size_t>(numSeries_), -1);
        PEvset(grafico(), kLeyenda, menos.data(), numSeries_);
    } else {
        const int32_t ninguno = 0;
        PEvset(grafico(), kLeyenda, &ninguno, 0);
    }
}

// The option is stored in the settings even without a window. Rebuilding is left to the caller, so
// AplicarPropiedades can set three fonts and rebuild once.
void TEnergias::aplicarFuente(int cual) {
    if (ventana_ && PEszset != nullptr)
        PEszset(grafico(), kFuentes[cual], nombreFuente(actual_.fuentes[static_cast<size_t>(cual)]).c_str());
    fx::energia::EscribirValor(kNombresFuentes[cual], actual_.fuentes[static_cast<size_t>(cual)]);
}

// Pushes actual_ to the chart after a restore. The setters had already stored their edits in the
// settings, so the series colors, line types and fonts are written there again to put the restored
// options back. Without a window it returns early and writes nothing.
void TEnergias::AplicarPropiedades() {
    if (!ventana_ || PEnset == nullptr) return;
    const int32_t h = grafico();
    PEnset(h, fx::chart::kEstiloEje, metodoDeTipo(actual_.tipo));
    ventana_->CambiarUnidad(actual_.unidad);
    PEnset(h, fx::chart::kModoCursor, cursorDeModo(actual_.cursor));
    std::vector<int32_t> buffer(static_cast<size_t>(numSeries_));
    if (PEvget != nullptr) PEvget(h, fx::chart::kColoresSeries, buffer.data(), numSeries_);
    for (int i = 0; i < numSeries_; ++i) {
        buffer[static_cast<size_t>(i)] =
            fx::energia::ColorSerie(actual_.colores[static_cast<size_t>(i)], fx::energia::kColoresDefecto[static_cast<size_t>(i)]);
        fx::energia::EscribirValor(("Color" + std::to_string(i + 1)).c_str(), actual_.colores[static_cast<size_t>(i)]);
    }
    if (PEvset != nullptr) PEvset(h, fx::chart::kColoresSeries, buffer.data(), numSeries_);
    redibujar(buffer.data());
    aplicarLeyenda();
    PEnset(h, fx::chart::kColorEscritorio, fx::energia::ColorSuperficie(actual_.escritorio, fx::energia::kEscritorioDefecto));
    PEnset(h, fx::chart::kColorFondo, fx::energia::ColorSuperficie(actual_.fondo, fx::energia::kFondoDefecto));
    PEnset(h, fx::chart::kColorTexto, fx::energia::ColorSuperficie(actual_.texto, fx::energia::kTextoDefecto));
    for (int k = 0; k < 3; ++k) aplicarFuente(k);
    for (int i = 0; i < numSeries_; ++i) {
        // The buffer that held the colors is reused for the line types. Each element is
        // overwritten, so no color is left in it when it is sent.
        buffer[static_cast<size_t>(i)] =
            fx::energia::TipoLineaGrafico(actual_.tipos[static_cast<size_t>(i)], fx::energia::kTiposDefecto[static_cast<size_t>(i)]);
        fx::energia::EscribirValor(("Tipo" + std::to_string(i + 1)).c_str(), actual_.tipos[static_cast<size_t>(i)]);
    }
    if (PEvset != nullptr) PEvset(h, fx::chart::kTiposLinea, buffer.data(), numSeries_);
    ventana_->SetPaso(actual_.paso);
    // A title can be absent, not just empty; the chart gets an empty text for it.
    PEszset(h, fx::chart::kTitulo, actual_.titulo.value_or("").c_str());
    PEszset(h, fx::chart::kSubtitulo, actual_.subtitulo.c_str());
    reconstruir();
}

// General page.

void TEnergias::SetDescripcion(const char* texto) {
    actual_.descripcion = texto != nullptr ? std::string(fx::strings::utf8Prefix(texto, 255)) : std::string();
    DrivFlexBasico::SetDescripcion(actual_.descripcion.c_str());
}

void TEnergias::SetAlias(const char* texto) {
    if (texto == nullptr) {
        if (!subtituloAntes_) subtituloAntes_ = DameSubtitulo();
        actual_.subtitulo.clear();
        DrivFlexBasico::SetAlias("");
        return;
    }
    const std::string s(fx::strings::utf8Prefix(texto, 99));
    if (s == actual_.subtitulo) return;
    // Recorded at the first edit only: going from "A" to "B" and then "C" keeps "A", which
    // RecuperarVariables brings back. It must come before the assignment below, because
    // DameSubtitulo overwrites actual_.subtitulo with the chart's text.
    if (!subtituloAntes_) subtituloAntes_ = DameSubtitulo();
    actual_.subtitulo = s;
    DrivFlexBasico::SetAlias(s.c_str());
    if (ventana_ && PEszset != nullptr) {
        PEszset(grafico(), fx::chart::kSubtitulo, s.c_str());
        reconstruir();
    }
}

std::string TEnergias::DameDescripcion() const { return actual_.descripcion; }

// While the window is open the chart's text counts, so this getter also refreshes actual_ and the
// alias. That is why it isn't const.
std::string TEnergias::DameSubtitulo() {
    if (ventana_ && PEszget != nullptr) {
        char b[900] = {};
        PEszget(grafico(), fx::chart::kSubtitulo, b, sizeof b);
        actual_.subtitulo = std::string(fx::strings::utf8Prefix(b, 99));
        DrivFlexBasico::SetAlias(actual_.subtitulo.c_str());
    }
    return actual_.subtitulo;
}

std::string TEnergias::DameTitulo() {
    // An absent title gives an empty text without asking the chart, until ModTitulo sets a new
    // one.
    if (!actual_.titulo) return {};
    if (ventana_ && PEszget != nullptr) {
        char b[900] = {};
        PEszget(grafico(), fx::chart::kTitulo, b, sizeof b);
        actual_.titulo = std::string(fx::strings::utf8Prefix(b, 46));
    }
    return *actual_.titulo;
}

void TEnergias::ModTitulo(const char* texto) {
    if (texto == nullptr) {
        actual_.titulo.reset();
        return;
    }
    const std::string s(fx::strings::utf8Prefix(texto, 46));
    // An absent title never equals a text, not even an empty one, so setting "" after null still
    // reaches the chart.
    if (actual_.titulo == s) return;
    actual_.titulo = s;
    if (ventana_ && PEszset != nullptr) {
        PEszset(grafico(), fx::chart::kTitulo, s.c_str());
        reconstruir();
    }
}

std::string TEnergias::DamePasoGrande() const { return ventana_ ? std::to_string(ventana_->DamePaso()) : actual_.paso; }

void TEnergias::ModPasoGrande(const char* texto) {
    const std::string s(fx::strings::utf8Prefix(texto != nullptr ? texto : "", 15));
    // The comparison is between texts and not numbers, so "5" and "05" count as different and the
    // second is sent to the window.
    if (s == actual_.paso) return;
    actual_.paso = s;
    if (ventana_) ventana_->SetPaso(s);
}

// Outputs page.

void TEnergias::ModTipo(int v) {
    v = dentro(v, 5, 0);
    if (v == actual_.tipo) return;
    actual_.tipo = v;
    if (!ventana_ || PEnset == nullptr) return;
    // The style belongs to the current axis, so each axis is made current in turn. Counting down
    // leaves axis 0 current at the end: three axes are visited as 2, 1, 0.
    for (int eje = ventana_->DameNumEjes() - 1; eje >= 0; --eje) {
        PEnset(grafico(), fx::chart::kEjeActual, eje);
        PEnset(grafico(), fx::chart::kEstiloEje, metodoDeTipo(v));
    }
    reconstruir();
}

void TEnergias::ModUnidad(int v) {
    // A unit out of range becomes option 2, not 0 as in the other lists with fixed defaults here.
    // The chart is rebuilt only when the window reports that the unit changed.
    v = dentro(v, 5, 2);
    if (v == actual_.unidad) return;
    actual_.unidad = v;
    if (ventana_ && ventana_->CambiarUnidad(v)) reconstruir();
}

void TEnergias::ModModoCursor(int v) {
    v = dentro(v, 4, 0);
    if (v == actual_.cursor) return;
    actual_.cursor = v;
    if (!ventana_ || PEnset == nullptr) return;
    PEnset(grafico(), fx::chart::kModoCursor, cursorDeModo(v));
    redibujar(nullptr);
}

void TEnergias::ModLeyenda(int v) {
    v = dentro(v, 2, 0);
    if (v == actual_.leyenda) return;
    actual_.leyenda = v;
    // Needs no window test here, because aplicarLeyenda and redibujar each make their own.
    aplicarLeyenda();
    redibujar(nullptr);
}

void TEnergias::ModColorEscritorio(int v) {
    v = dentro(v, fx::energia::kNumColoresSuperficie, fx::energia::kEscritorioDefecto);
    if (v == actual_.escritorio) return;
    actual_.escritorio = v;
    // Stored at once, with or without a window, so a chart opened later starts with this color.
    // The background and text colors work the same way.
    fx::energia::EscribirValor("Desk Color", v);
    if (ventana_ && PEnset != nullptr) PEnset(grafico(), fx::chart::kColorEscritorio, fx::energia::ColorSuperficie(v, 7));
    redibujar(nullptr);
}

void TEnergias::ModColorFondo(int v) {
    v = dentro(v, fx::energia::kNumColoresSuperficie, fx::energia::kFondoDefecto);
    if (v == actual_.fondo) return;
    actual_.fondo = v;
    fx::energia::EscribirValor("Back Color", v);
    if (ventana_ && PEnset != nullptr) PEnset(grafico(), fx::chart::kColorFondo, fx::energia::ColorSuperficie(v, 7));
    redibujar(nullptr);
}

void TEnergias::ModColorTexto(int v) {
    v = dentro(v, fx::energia::kNumColoresSuperficie, fx::energia::kTextoDefecto);
    if (v == actual_.texto) return;
    actual_.texto = v;
    fx::energia::EscribirValor("Text Color", v);
    if (ventana_ && PEnset != nullptr) PEnset(grafico(), fx::chart::kColorTexto, fx::energia::ColorSuperficie(v, 0));
    redibujar(nullptr);
}

void TEnergias::ModFuentePrincipal(int v) {
    // The limit and the default both depend on the font list of this object, so an option out of
    // range becomes the position that FuenteDefecto picks in that same list.
    v = dentro(v, static_cast<int>(Fuentes().size()), fx::views::FuenteDefecto(Fuentes()));
    if (v == actual_.fuentes[0]) return;
    actual_.fuentes[0] = v;
    aplicarFuente(0);
    reconstruir();
}

void TEnergias::ModFuenteSubtitulo(int v) {
    v = dentro(v, static_cast<int>(Fuentes().size()), fx::views::FuenteDefecto(Fuentes()));
    if (v == actual_.fuentes[1]) return;
    actual_.fuentes[1] = v;
    aplicarFuente(1);
    reconstruir();
}

void TEnergias::ModFuenteEtiquetas(int v) {
    v = dentro(v, static_cast<int>(Fuentes().size()), fx::views::FuenteDefecto(Fuentes()));
    if (v == actual_.fuentes[2]) return;
    actual_.fuentes[2] = v;
    aplicarFuente(2);
    reconstruir();
}

int TEnergias::DameColor(int serie) const {
    // -1 marks a series this window doesn't have; valid options start at 0.
    return serie >= 0 && serie < numSeries_ ? actual_.colores[static_cast<size_t>(serie)] : -1;
}

int TEnergias::DameTipoLinea(int serie) const {
    return serie >= 0 && serie < numSeries_ ? actual_.tipos[static_cast<size_t>(serie)] : -1;
}

void TEnergias::ModColor(int serie, int v) {
    if (serie < 0 || serie >= numSeries_) return;
    const auto i = static_cast<size_t>(serie);
    v = dentro(v, fx::energia::kNumColoresSerie, fx::energia::kColoresDefecto[i]);
    if (v == actual_.colores[i]) return;
    actual_.colores[i] = v;
    // Settings names count from 1, so series 0 is stored as "Color1", the same name that
    // AplicarPropiedades writes.
    fx::energia::EscribirValor(("Color" + std::to_string(serie + 1)).c_str(), v);
    if (!ventana_ || PEvget == nullptr || PEvset == nullptr) return;
    std::vector<int32_t> buffer(static_cast<size_t>(numSeries_));
    // The chart takes the colors as one array. Reading it first and replacing one element keeps
    // the other series as they are; a fresh buffer would set them to 0.
    PEvget(grafico(), fx::chart::kColoresSeries, buffer.data(), numSeries_);
    buffer[i] = fx::energia::ColorSerie(v, fx::energia::kColoresDefecto[i]);
    PEvset(grafico(), fx::chart::kColoresSeries, buffer.data(), numSeries_);
    redibujar(buffer.data());
}

void TEnergias::ModTipoLinea(int serie, int v) {
    if (serie < 0 || serie >= numSeries_) return;
    const auto i = static_cast<size_t>(serie);
    v = dentro(v, fx::energia::kNumTiposLinea, fx::energia::kTiposDefecto[i]);
    if (v == actual_.tipos[i]) return;
    actual_.tipos[i] = v;
    fx::energia::EscribirValor(("Tipo" + std::to_string(serie + 1)).c_str(), v);
    if (!ventana_ || PEvget == nullptr || PEvset == nullptr) return;
    std::vector<int32_t> buffer(static_cast<size_t>(numSeries_));
    PEvget(grafico(), fx::chart::kTiposLinea, buffer.data(), numSeries_);
    buffer[i] = fx::energia::TipoLineaGrafico(v, fx::energia::kTiposDefecto[i]);
    PEvset(grafico(), fx::chart::kTiposLinea, buffer.data(), numSeries_);
    // Null because the series colors have not changed, unlike in ModColor.
    redibujar(nullptr);
}

// The property interface.

int TEnergias::SetProperty(int pagina, int propiedad, const char* texto) {
    if (pagina != 0 || propiedad < 0 || propiedad > 3) return 0;
    switch (propiedad) {
    case 0: SetDescripcion(texto); break;
    case 1: SetAlias(texto); break;
    case 2: ModTitulo(texto); break;
    default: ModPasoGrande(texto); break;
    }
    return 1;
}

int TEnergias::GetProperty(int pagina, int propiedad, std::string* texto) {
    if (texto == nullptr) return 0;
    texto->clear();
    if (pagina < 0) {
        int hecho = 0;
        SetComandos(propiedad, &hecho);
        return 1;
    }
    if (pagina != 0 || propiedad < 0 || propiedad > 3) return 0;
    switch (propiedad) {
    case 0: *texto = DameDescripcion(); break;
    case 1: *texto = DameSubtitulo(); break;
    case 2: *texto = DameTitulo(); break;
    default: *texto = DamePasoGrande(); break;
    }
    return 1;
}

// Integer options are on pages 1 to 3. On pages 2 and 3 the property number is the series, so the
// valid range depends on numSeries_. An option value out of range is still accepted with 1, as the
// setters replace it with a default.
int TEnergias::SetProperty(int pagina, int propiedad, int valor) {
    if (pagina == 1 && propiedad >= 0 && propiedad <= 9) {
        switch (propiedad) {
        case 0: ModTipo(valor); break;
        case 1: ModUnidad(valor); break;
        case 2: ModModoCursor(valor); break;
        case 3: ModLeyenda(valor); break;
        case 4: ModColorEscritorio(valor); break;
        case 5: ModColorFondo(valor); break;
        case 6: ModColorTexto(valor); break;
        case 7: ModFuentePrincipal(valor); break;
        case 8: ModFuenteSubtitulo(valor); break;
        default: ModFuenteEtiquetas(valor); break;
        }
        return 1;
    }
    if (pagina == 2 && propiedad >= 0 && propiedad < numSeries_) {
        ModColor(propiedad, valor);
        return 1;
    }
    if (pagina == 3 && propiedad >= 0 && propiedad < numSeries_) {
        ModTipoLinea(propiedad, valor);
        return 1;
    }
    return 0;
}

// Only a null pointer returns 0. An unknown page or property returns 1 and leaves -1 in valor, so
// callers must look at the value; the text version returns 0 there instead.
int TEnergias::GetProperty(int pagina, int propiedad, int* valor) {
    if (valor == nullptr) return 0;
    *valor = -1;
    if (pagina < 0) {
        int hecho = 0;
        SetComandos(propiedad, &hecho);
        return 1;
    }
    if (pagina == 1 && propiedad >= 0 && propiedad <= 9) {
        // The order must match the switch in SetProperty and the entries in TablaCEnergias, since
        // propiedad is used directly as the index.
        const int v[10] = {DameTipo(),           DameUnidad(),          DameModoCursor(),     DameLeyenda(),
                           DameColorEscritorio(), DameColorFondo(),      DameColorTexto(),     DameFuentePrincipal(),
                           DameFuenteSubtitulo(), DameFuenteEtiquetas()};
        *valor = v[propiedad];
        return 1;
    }
    if (pagina == 2 && propiedad >= 0 && propiedad < numSeries_) *valor = DameColor(propiedad);
    if (pagina == 3 && propiedad >= 0 && propiedad < numSeries_) *valor = DameTipoLinea(propiedad);
    return 1;
}
