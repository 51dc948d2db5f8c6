/*
 * Gives chart windows their shared frame: tool bar, pop-up menu, stored preferences and the link
 * to the chart library. The constructor makes the named actions, sets their texts, greys the zoom
 * ones, then loads the library and binds its entry points; making the chart and setting hGrafica
 * is left to the subclass. Zoom, export and configuration clicks end in the abstract operations,
 * while interval navigation moves intervalo, refreshes the buttons and asks for a redraw. The
 * Aplicar methods send colours, line and point types to the chart, or skip that while none exists.
 * LiberarRecursos destroys the chart before it frees the libraries.
 */
#include "views/graphs/TWGraficaGenerica.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/TTiempo.h"
#include "platform/chart/propiedades.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/ui/icons.h"
#include "views/shared/ReglasGrafica.h"
#include "views/shared/forms/MarcoVista.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <type_traits>

namespace {

const char* const kProducto = "Software\\Tessaly\\Fluxara";
const char* const kPropiedadTag = "Tag";

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Stored names count from 1 while the arrays count from 0, so callers pass i + 1: index 2 of the
// colours is "Color3".
std::string nombreValor(const char* base, int n) {
    return std::string(base) + std::to_string(n);
}

// The product key, with every default written when this call made it; not open when it cannot be made.
fx::settings::Key claveProducto() {
    fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kProducto);
    // Defaults go in only when the key is new; on later calls the values already stored by the
    // user must survive.
    if (k.isOpen() && k.createdNow()) {
        k.writeDword("PASOS", fx::graphs::kPasoDefecto);
        for (int i = 0; i < 12; ++i) {
            k.writeDword(nombreValor("Color", i + 1), fx::graphs::kColoresDefecto[i]);
            k.writeDword(nombreValor("Tipo", i + 1), fx::graphs::kTiposDefecto[i]);
        }
        k.writeDword("Desk Color", fx::graphs::kEscritorioDefecto);
        k.writeDword("Back Color", fx::graphs::kFondoDefecto);
        k.writeDword("Text Color", fx::graphs::kTextoDefecto);
    }
    return k;
}

// A value over its default; one outside [minimo, maximo] reads as the default.
int32_t leer(const fx::settings::Key& k, const std::string& nombre, int32_t defecto, int32_t minimo,
             int32_t maximo) {
    // A closed key simply gives the default, so callers can pass on whatever claveProducto
    // returned without testing it.
    if (!k.isOpen()) return defecto;
    const int32_t v = k.dword(nombre, defecto);
    // An outside value is replaced, not clamped: with a range of 0 to 15, a stored 16 gives the
    // default and not 15.
    return v < minimo || v > maximo ? defecto : v;
}

} // namespace

TWGraficaGenerica::TWGraficaGenerica(QWidget* owner, DrivFlex* grafica_, const fx::strings::Table& textos_)
    : QWidget(nullptr), textos(textos_), grafica(grafica_) {
    setObjectName(QStringLiteral("WGraficaGenerica"));
    resize(650, 380);
    setProperty(kPropiedadTag, kTagVista);

    Botones = fx::views::nuevaBarra(this);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));

    // The name given here is the key by which accion and sugerencia find the action later, so a
    // rename has to be carried through to those lookups too.
    auto nuevo = [this](QWidget* donde, const char* nombre, const char* icono, void (TWGraficaGenerica::*slot)()) {
        return fx::views::nuevaAccion(this, donde, nombre, icono, slot);
    };
    using G = TWGraficaGenerica;
    fx::views::inicioBarraVista(this, Botones);
    nuevo(Botones, "ZoomOut", "zoom-original", &G::ZoomOutClick);
    nuevo(Botones, "ZoomOutParcial", "zoom-out", &G::ZoomOutParcialClick);
    Botones->addSeparator();
    nuevo(Botones, "MegaConfig", "view-filter", &G::MegaConfigClick);
    nuevo(Botones, "Lista", "view-list-details", &G::ListaPopUpClick);
    nuevo(Botones, "Exportar", "document-export", &G::ExportarTXTClick);
    // With this policy Qt emits a signal instead of handling the right click itself, which lets
    // the bar open the same pop-up as the window.
    Botones->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Botones, &QWidget::customContextMenuRequested, this, [this] { MostrarMenu(); });

    nuevo(PopupMenu1, "zoomout1", "zoom-original", &G::zoomout1Click);
    nuevo(PopupMenu1, "zoomoutparcial1", "zoom-out", &G::zoomoutparcial1Click);
    nuevo(PopupMenu1, "configurar1", "configure", &G::configurar1Click);
    nuevo(PopupMenu1, "megaconfigurar1", "view-filter", &G::megaconfigurar1Click);
    nuevo(PopupMenu1, "ListaPopUp", "view-list-details", &G::ListaPopUpClick);
    nuevo(PopupMenu1, "ExportarTXT", "document-export", &G::ExportarTXTClick);
    fx::views::finMenuVista(this, PopupMenu1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this] { MostrarMenu(); });

    Salvar = fx::views::dialogoBMP(this);

    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    capa->addWidget(Botones);
    capa->addStretch();

    // The next steps look actions up by name and ActualizarZoom uses them without a null test, so
    // they have to follow the creation of the bar and the menu. Both flags false leave the four
    // zoom actions greyed.
    zooms.Vaciar();
    InicializarTextos();
    ActualizarZoom(false, false);

    // A missing library or entry point is the subclass's to report, before it makes the chart.
    libGrafica = fx::loader::Library::load(fx::chart::kLibreria);
    // The bound pointers lead into libGrafica and are usable only while that library stays loaded.
    enlazarEntradas(&libGrafica);

    fx::views::colocarVista(this, owner, kTagVista, QSize(650, 380));
}

TWGraficaGenerica::~TWGraficaGenerica() {
    zooms.Vaciar();
    // A subclass may have released everything already; this second run then finds hGrafica at 0
    // and does not destroy the chart again.
    LiberarRecursos();
}

void* TWGraficaGenerica::DameGrafica() {
    if (grafica == nullptr) return nullptr;
    grafica->IncRef();
    // The pointer leaves as void*, so the receiver must cast it back to exactly DrivFlex* before
    // using or releasing it.
    return grafica;
}

// Just remembers the colour and sends nothing to the chart. A later AplicarColoresFondo replaces
// it with the stored background.
void TWGraficaGenerica::SetColorFondo(int32_t color) {
    colorFondo = color;
}

QAction* TWGraficaGenerica::accion(const char* nombre) const {
    return fx::views::accionDe(this, nombre);
}

void TWGraficaGenerica::sugerencia(const char* nombre, const std::string& texto) {
    fx::views::sugerenciaDe(this, nombre, texto);
}

// Each table row pairs a tool bar button with the menu item for the same operation, each followed
// by its text number. VerToolBar has no button, hence the null and 0 in its row.
bool TWGraficaGenerica::InicializarTextos() {
    // Besides the buttons and items of every view window.
    static constexpr fx::views::TextoAccion kTextos[] = {
        {"MegaConfig", 62022, "megaconfigurar1", 30007},
        {"Lista", 62029, "ListaPopUp", 30009},
        {"Exportar", 62032, "ExportarTXT", 30011},
        {"ZoomOut", 62021, "zoomout1", 30000},
        {"ZoomOutParcial", 62028, "zoomoutparcial1", 30008},
        {nullptr, 0, "VerToolBar", 30010},
    };
    fx::views::ponerTextos(this, textos, kTextos);
    // The step is read before the hints are written because they quote it.
    LeerPaso();
    ActualizarHintsPaso();
    return true;
}

// Grabs the chart's widget as it stands on the screen, so the picture has the widget's present
// size. Without a chart nothing is written and the answer is false.
bool TWGraficaGenerica::GuardarImagen(int destino, const std::string& fichero) {
    QWidget* w = ventanaGrafica();
    if (w == nullptr) return false;
    // Three 8-bit channels and no alpha: this conversion is what makes the saved BMP a 24-bit one.
    const QImage imagen = w->grab().toImage().convertToFormat(QImage::Format_RGB888);
    if (destino == 0) return imagen.save(q(fichero), "BMP");
    if (destino == 1) {
        QApplication::clipboard()->setImage(imagen);
        return true;
    }
    return false;
}

void TWGraficaGenerica::LiberarRecursos() {
    // Popping from the back destroys the objects in the reverse order of their insertion.
    while (!objetos.empty())
        objetos.pop_back();
    // PEdestroy is code inside libGrafica, so the chart must go before that library is freed
    // further down.
    if (hGrafica != 0 && PEdestroy != nullptr) PEdestroy(hGrafica);
    hGrafica = 0;
    // The entry points that this class tests for null before a call are cleared here, so a late
    // call finds null and does not jump into a freed library.
    PEdestroy = nullptr;
    PEnget = nullptr;
    PEnset = nullptr;
    PEvget = nullptr;
    PEvset = nullptr;
    PEreinitialize = nullptr;
    PEresetimage = nullptr;
    PEresetimageEx = nullptr;
    PEcreateserialdate = nullptr;
    PEdecipherserialdate = nullptr;
    libGrafica.free();
    libViewers.free();
    libTablas.free();
    libGraficas.free();
    libExportar.free();
}

bool TWGraficaGenerica::BorrarRegistroArmonicos() {
    const fx::settings::Key k = claveProducto();
    if (!k.isOpen()) return false;
    return k.deleteSubKey("THD") && k.deleteSubKey("ARMONICOS");
}

// A text that gives no step, or one over the limit, leaves the step, the hints and the stored
// value as they were.
void TWGraficaGenerica::SetPaso(const std::string& texto) {
    const std::optional<int> p = fx::graphs::PasoDeTexto(texto);
    if (!p || *p > 1000) return;
    paso = *p;
    ActualizarHintsPaso();
    GuardarPaso();
}

int32_t TWGraficaGenerica::LeerPaso() {
    // The default is set first so that paso is usable even when the key cannot be opened. The
    // result tells whether the settings were reached, not whether a step was stored there.
    paso = fx::graphs::kPasoDefecto;
    const fx::settings::Key k = claveProducto();
    if (!k.isOpen()) return 0;
    paso = leer(k, "PASOS", fx::graphs::kPasoDefecto, 0, 999);
    return 1;
}

// Answers 1 only when the key opened and the write succeeded.
int32_t TWGraficaGenerica::GuardarPaso() {
    const fx::settings::Key k = claveProducto();
    return k.isOpen() && k.writeDword("PASOS", paso) ? 1 : 0;
}

// To be called after paso changes, since the hints hold a copy of it: a step of 10 shows as
// "(-10)" and "(+10)".
void TWGraficaGenerica::ActualizarHintsPaso() {
    sugerencia("PreviousRudo", textos.text(62025) + " (-" + std::to_string(paso) + ")");
    sugerencia("NextRudo", textos.text(62026) + " (+" + std::to_string(paso) + ")");
}

// The caller provides room for 12 entries. Each is checked on its own, so one bad stored value
// falls back to its default without touching the other eleven.
void TWGraficaGenerica::LeerColores(int32_t indices[12]) {
    const fx::settings::Key k = claveProducto();
    for (int i = 0; i < 12; ++i)
        indices[i] = leer(k, nombreValor("Color", i + 1), fx::graphs::kColoresDefecto[i], 0, 15);
}

// Works as LeerColores does, with 0 to 6 as the accepted range.
void TWGraficaGenerica::LeerTiposLinea(int32_t tipos[12]) {
    const fx::settings::Key k = claveProducto();
    for (int i = 0; i < 12; ++i)
        tipos[i] = leer(k, nombreValor("Tipo", i + 1), fx::graphs::kTiposDefecto[i], 0, 6);
}

void TWGraficaGenerica::AplicarColoresFondo() {
    const fx::settings::Key k = claveProducto();
    // The lower limit of 0 makes a negative stored colour read as the default.
    const int32_t escritorio = leer(k, "Desk Color", fx::graphs::kEscritorioDefecto, 0, INT32_MAX);
    const int32_t fondo = leer(k, "Back Color", fx::graphs::kFondoDefecto, 0, INT32_MAX);
    const int32_t texto = leer(k, "Text Color", fx::graphs::kTextoDefecto, 0, INT32_MAX);
    // Kept before the early return: colorFondo is window state that later drawing uses, and it has
    // to be right even if no chart exists yet.
    colorFondo = fx::graphs::ColorEscritorio(fondo);
    if (PEnset == nullptr || hGrafica == 0) return;
    PEnset(hGrafica, fx::chart::kColorEscritorio, fx::graphs::ColorEscritorio(escritorio));
    PEnset(hGrafica, fx::chart::kColorFondo, colorFondo);
    PEnset(hGrafica, fx::chart::kColorTexto, fx::graphs::ColorEscritorio(texto));
}

void TWGraficaGenerica::AplicarColores() {
    int32_t indices[12];
    LeerColores(indices);
    // More series than the table holds take it again from the start.
    std::vector<int32_t> colores(static_cast<size_t>(std::max(0, numSeries)));
    // With 14 series, s 12 and 13 take entries 0 and 1 again. The result of ColorSerie is
    // dereferenced without a test, which relies on LeerColores keeping the index within 0 to 15.
    for (size_t s = 0; s < colores.size(); ++s)
        colores[s] = *fx::graphs::ColorSerie(indices[s % 12]);
    if (PEvset != nullptr && hGrafica != 0)
        PEvset(hGrafica, fx::chart::kColoresSeries, colores.data(), static_cast<int32_t>(colores.size()));
}

void TWGraficaGenerica::AplicarTiposLinea() {
    int32_t tipos[12];
    LeerTiposLinea(tipos);
    std::vector<int32_t> lineas(static_cast<size_t>(std::max(0, numSeries)));
    // TipoLinea is dereferenced untested as well, relying on the 0 to 6 range that LeerTiposLinea
    // enforces. A negative numSeries has become an empty vector, so the loop does not run.
    for (size_t s = 0; s < lineas.size(); ++s)
        lineas[s] = *fx::graphs::TipoLinea(tipos[s % 12]);
    if (PEvset != nullptr && hGrafica != 0)
        PEvset(hGrafica, fx::chart::kTiposLinea, lineas.data(), static_cast<int32_t>(lineas.size()));
}

// Point types come from a fixed table and not from the settings; the thirteenth series starts it
// over.
void TWGraficaGenerica::AplicarTiposPunto() {
    std::vector<int32_t> puntos(static_cast<size_t>(std::max(0, numSeries)));
    for (size_t s = 0; s < puntos.size(); ++s)
        puntos[s] = fx::graphs::kTiposPunto[s % 12];
    if (PEvset != nullptr && hGrafica != 0)
        PEvset(hGrafica, fx::chart::kTiposPunto, puntos.data(), static_cast<int32_t>(puntos.size()));
}

void TWGraficaGenerica::MostrarMenu() {
    PopupMenu1->popup(QCursor::pos());
}

// Turns a time into the chart's serial day and, on request, widens a running range. A caller may
// pass the same object as min and minOut, and as max and maxOut, so that successive calls gather
// the extremes of a whole series.
double TWGraficaGenerica::DameFechaSerial(const TTiempo& t, const TTiempo* min, const TTiempo* max,
                                          TTiempo* minOut, TTiempo* maxOut) {
    double fecha = 0.0;
    // The order is month, day, year, hour, minute, second, with the year counted from 1900: 2024
    // goes in as 124.
    const int32_t campos[6] = {t.Mes, t.Dia, t.Anyo - 1900, t.Hora, t.Minuto, t.Segundo};
    if (PEcreateserialdate != nullptr) PEcreateserialdate(&fecha, campos, 2);
    // The fields carry whole seconds, so milliseconds are added as a fraction of a day: 500 ms is
    // 500 / 86400000. A value of -1 stands for no milliseconds.
    if (t.Milisegundo != -1) fecha += t.Milisegundo / 86400000.0;
    // Both outputs must be given for either to be updated; a null min or max leaves its own output
    // untouched.
    if (minOut != nullptr && maxOut != nullptr) {
        if (min != nullptr && t < *min) *minOut = t;
        if (max != nullptr && t > *max) *maxOut = t;
    }
    return fecha;
}

QWidget* TWGraficaGenerica::ventanaGrafica() const {
    // A widget without the PEhandle property reads as 0 and would match a handle of 0, so the
    // search must not start before a chart exists.
    if (hGrafica == 0) return nullptr;
    for (QWidget* w : findChildren<QWidget*>())
        if (w->property("PEhandle").toInt() == hGrafica) return w;
    return nullptr;
}

// The widget is known here only as a QWidget, so signal and slot are matched by their text at run
// time. A changed signature still compiles and shows up only as a missing connection.
void TWGraficaGenerica::conectarGrafica() {
    if (QWidget* w = ventanaGrafica()) connect(w, SIGNAL(notificacion(int)), this, SLOT(mensajeGrafica(int)));
}

void TWGraficaGenerica::MostrarVentana() {
    // Inside an MDI area the parent is the sub-window that frames this view. It has to be shown as
    // well, since a child stays invisible while its parent is hidden.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!parentWidget() || sub) setAttribute(Qt::WA_DeleteOnClose);
    show();
    if (sub) sub->show();
}

void TWGraficaGenerica::AjustarGrafica() {
    QWidget* w = ventanaGrafica();
    if (w == nullptr) return;
    // isVisibleTo also answers correctly before the window itself is shown. With a bar 30 high in
    // a window of 380, the chart starts at 30 and gets 350; a hidden bar leaves it the full
    // height.
    const int arriba = Botones->isVisibleTo(this) ? Botones->sizeHint().height() : 0;
    w->setGeometry(0, arriba, width(), std::max(0, height() - arriba));
    w->setFocus();
}

void TWGraficaGenerica::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    const int minimo = FormCanResize(width());
    // The inner resize brings a new event that places the chart, so this one returns at once. The
    // chain ends because the minimum depends on the width, which is not changed here.
    if (height() < minimo) {
        resize(width(), minimo);
        return;
    }
    AjustarGrafica();
}

int TWGraficaGenerica::FormCanResize(int ancho) {
    return fx::graphs::AlturaMinima(ancho);
}

// Translates a level or button code into the new grouping level, greys or enables Group and
// Ungroup and sets their hints. The level is only returned: the caller has to store it.
int TWGraficaGenerica::CambiarAgrupacion(int accion_, int nivel) {
    const fx::graphs::Agrupacion a = fx::graphs::CambiarAgrupacion(accion_, nivel);
    accion("Group")->setEnabled(a.group);
    accion("Ungroup")->setEnabled(a.ungroup);
    auto hint = [this](const int ids[2]) {
        // A hint has up to two texts: a first id of 0 gives an empty hint, and a second id of 0
        // gives the first text alone.
        if (ids[0] == 0) return std::string();
        return ids[1] == 0 ? textos.text(ids[0]) : textos.text(ids[0]) + " " + textos.text(ids[1]);
    };
    sugerencia("Group", hint(a.hintGroup));
    sugerencia("Ungroup", hint(a.hintUngroup));
    // The graph object receives the level shifted by 100, so level 2 is sent as 102.
    if (a.enviar && grafica != nullptr) grafica->SetProperty(0, 3, a.nivel + 100);
    return a.nivel;
}

void TWGraficaGenerica::SinAgrupar() {
    // An empty hint would leave the greyed buttons saying nothing.
    for (const char* n : {"Group", "Ungroup"}) {
        accion(n)->setEnabled(false);
        sugerencia(n, textos.text(50062));
    }
}

bool TWGraficaGenerica::MismaUnidad(const std::string& a, const std::string& b) {
    return fx::graphs::MismaUnidad(a, b);
}

// Reads numIntervalos, intervalo and ultimoIntervalo, so these must be up to date before the call.
bool TWGraficaGenerica::HabilitarIntervalos() {
    const fx::graphs::Navegacion n =
        fx::graphs::HabilitarIntervalos(numIntervalos, intervalo, ultimoIntervalo);
    accion("Previous")->setEnabled(n.previous);
    accion("Next")->setEnabled(n.next);
    accion("PreviousRudo")->setEnabled(n.previousRudo);
    accion("NextRudo")->setEnabled(n.nextRudo);
    return true;
}

void TWGraficaGenerica::ActualizarZoom(bool hayZoom, bool hayUltimo) {
    accion("zoomout1")->setEnabled(hayZoom);
    accion("ZoomOut")->setEnabled(hayZoom);
    accion("zoomoutparcial1")->setEnabled(hayUltimo);
    accion("ZoomOutParcial")->setEnabled(hayUltimo);
    // Either flag being false empties the history. With both true, the zoom now on the chart is
    // appended, so one call per new zoom keeps one entry per zoom.
    if (!hayZoom || !hayUltimo) {
        zooms.Vaciar();
        return;
    }
    if (PEnget == nullptr || PEvget == nullptr || hGrafica == 0 || PEnget(hGrafica, fx::chart::kHayZoom) == 0)
        return;
    CZoom z;
    PEvget(hGrafica, fx::chart::kZoomMinX, &z.MinX, 1);
    PEvget(hGrafica, fx::chart::kZoomMaxX, &z.MaxX, 1);
    PEvget(hGrafica, fx::chart::kZoomMinY, &z.MinY, 1);
    PEvget(hGrafica, fx::chart::kZoomMaxY, &z.MaxY, 1);
    zooms.AnadirZoom(z);
}

// Button and menu item have a slot each, and both slots of a pair lead to the same operation, so a
// change made there reaches both.
void TWGraficaGenerica::ExportBMPClick() {
    ExportarBMP();
}
void TWGraficaGenerica::Exportar1Click() {
    ExportarBMP();
}
void TWGraficaGenerica::PortapapelesClick() {
    CopiarPortapapeles();
}
void TWGraficaGenerica::Portapapeles1Click() {
    CopiarPortapapeles();
}
void TWGraficaGenerica::ConfigureClick() {
    Configurar();
}
void TWGraficaGenerica::configurar1Click() {
    Configurar();
}
void TWGraficaGenerica::ZoomOutClick() {
    DeshacerZoom();
}
void TWGraficaGenerica::zoomout1Click() {
    DeshacerZoom();
}
void TWGraficaGenerica::ZoomOutParcialClick() {
    UltimoZoom();
}
void TWGraficaGenerica::zoomoutparcial1Click() {
    UltimoZoom();
}
void TWGraficaGenerica::MegaConfigClick() {
    Propiedades();
}
void TWGraficaGenerica::megaconfigurar1Click() {
    Propiedades();
}
void TWGraficaGenerica::ListaPopUpClick() {
    MostrarLista();
}
void TWGraficaGenerica::ExportarTXTClick() {
    ExportarTexto();
}
void TWGraficaGenerica::imprimir1Click() {
    Imprimir();
}
void TWGraficaGenerica::GroupClick() {
    // What is passed is a button code and not a level; the subclass gets the level from
    // CambiarAgrupacion.
    Agrupar(fx::graphs::kAgruparBoton);
}
void TWGraficaGenerica::UngroupClick() {
    Agrupar(fx::graphs::kDesagruparBoton);
}

// Moves by one without clamping, so it counts on the button being enabled only where a
// neighbouring interval exists.
void TWGraficaGenerica::PreviousClick() {
    --intervalo;
    HabilitarIntervalos();
    Redibujar();
}

void TWGraficaGenerica::NextClick() {
    ++intervalo;
    HabilitarIntervalos();
    Redibujar();
}

void TWGraficaGenerica::PreviousRudoClick() {
    // Clamped to the first interval: from interval 4 with a step of 10, the result is 0 and not
    // -6.
    intervalo = std::max(intervalo - paso, primerIntervalo);
    HabilitarIntervalos();
    Redibujar();
}

void TWGraficaGenerica::NextRudoClick() {
    // Clamped to the last interval: from 18 with a step of 10 and a last interval of 24, the
    // result is 24.
    intervalo = std::min(intervalo + paso, ultimoIntervalo);
    HabilitarIntervalos();
    Redibujar();
}

void TWGraficaGenerica::VerToolBarClick() {
    QAction* ver = accion("VerToolBar");
    Botones->setVisible(ver->isChecked());
    // Showing or hiding the bar moves the chart's top edge, so the chart is placed again.
    AjustarGrafica();
}

// Carries the widget's signal to the virtual handler, so the subclass needs no slot of its own.
void TWGraficaGenerica::mensajeGrafica(int codigo) {
    GestionarMensaje(codigo);
}
