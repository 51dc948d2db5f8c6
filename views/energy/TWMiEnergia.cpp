/*
 * The MDI window that draws up to kMaxSeries energy counters in a chart and lets the user move
 * through periods and zoom between levels, from years to hours. Readings go from the window's own
 * list into ModeloEnergia, which groups them; CalcularPeriodo copies its results, labels and
 * titles to the chart, and notifications from the chart come back through GestionarMensaje.
 * nivel_, periodo_ and ultimoPeriodo_ hold the position and must agree with the model before the
 * buttons and hints are updated. The chart library is loaded first and freed last, and closing
 * tells the driver object before anything is released.
 */
#include "views/energy/TWMiEnergia.h"

#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/driver/TextosComunes.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/chart/propiedades.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "platform/ui/icons.h"
#include "views/energy/AjustesEnergia.h"
#include "views/energy/ModeloEnergia.h"
#include "views/energy/Textos.h"
#include "views/energy/UnidadesEnergia.h"
#include "views/shared/ReglasGrafica.h"
#include "views/shared/forms/ImagenVentana.h"
#include "views/shared/forms/ImpresionPDF.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace {

// Chart properties of the energy window beyond the chart layer's named ones.
constexpr int kEtiquetasPuntos = 2130;
// These four are written together by imprimir1Click to mark the selected point on the printed
// page.
constexpr int kPuntoMarca = 3291;
constexpr int kValorMarca = 3292;
constexpr int kTipoMarca = 3246;
constexpr int kMarcaEje = 3236;
constexpr int kEjeImpresion = 3002;
constexpr int kMetodoEje = 3045;
// The notification that GestionarMensaje answers by zooming in.
constexpr int kNotificaDobleClic = 3955;

// AplicarColoresPuntos gives this colour to points without data and tests for it when it colours
// the next point.
constexpr int32_t kBlanco = 0xFFFFFF;

QString q(const std::string& s) { return QString::fromStdString(s); }

std::string t(int id) { return fx::energia::textos().text(id); }

// The owner may be the MDI area itself or a window that contains one; null means there is no area
// to join.
QMdiArea* areaMdi(QWidget* owner) {
    if (owner == nullptr) return nullptr;
    if (auto* a = qobject_cast<QMdiArea*>(owner)) return a;
    return owner->findChild<QMdiArea*>();
}

// The texts of a text value (type 0x2000) at position i of a list.
std::string texto(TValorMultiple* lista, int i) {
    // DamePuntero answers for the position set here, so the list's current position is changed for
    // the caller too.
    lista->Posicionar(i);
    int tam = 0;
    int num = 0;
    const auto* p = static_cast<const char*>(lista->DamePuntero(&tam, &num));
    if (p == nullptr || tam != 1 || num <= 0) return {};
    // The stored length may include the terminator or padding; strnlen cuts at the first nul and
    // never reads past `num` bytes.
    return std::string(p, strnlen(p, static_cast<size_t>(num)));
}

// The counters' readings, read where they lie in the window's own list; their stamps are read in the driver's
// list while the model is built. Either is copied only where the list's bytes do not line up.
struct Copia {
    std::vector<fx::energia::SerieEnergia> series;
    std::vector<std::span<const TTiempo>> tiempos;
};

// Builds one series and one stamp span per array of `valores`, whose count sets the number of
// series. The other lists may be null or shorter; the fields they would fill keep their defaults.
Copia copiarSeries(TValorMultiple* decimales, TValorMultiple* nombres, TValorMultiple* unidades,
                   TValorMultiple* tiempos, TValorMultiple* valores) {
    Copia c;
    if (valores == nullptr) return c;
    const int n = std::min(valores->ObtNumArrays(), fx::energia::kMaxSeries);
    for (int i = 0; i < n; ++i) {
        fx::energia::SerieEnergia s;
        valores->Posicionar(i);
        int tam = 0;
        int num = 0;
        if (const void* p = valores->DamePuntero(&tam, &num); p != nullptr && tam == 8 && num > 0) {
            // Reading a double through a misaligned pointer is undefined, so the series views the
            // list's memory just when the address fits and otherwise keeps its own copy in
            // `lecturas`.
            if (reinterpret_cast<uintptr_t>(p) % alignof(double) == 0) {
                s.vista = {static_cast<const double*>(p), static_cast<size_t>(num)};
            } else {
                s.lecturas.resize(static_cast<size_t>(num));
                std::memcpy(s.lecturas.data(), p, static_cast<size_t>(num) * 8);
            }
        }
        std::span<const TTiempo> sellos;
        if (tiempos != nullptr && i < tiempos->ObtNumArrays()) {
            tiempos->Posicionar(i);
            if (const void* p = tiempos->DamePuntero(&tam, &num);
                p != nullptr && tam == static_cast<int>(sizeof(TTiempo)) && num > 0) {
                if (reinterpret_cast<uintptr_t>(p) % alignof(TTiempo) == 0) {
                    // This span points into the caller's list, which must stay untouched until the
                    // model has been built.
                    sellos = {static_cast<const TTiempo*>(p), static_cast<size_t>(num)};
                } else {
                    s.tiempos.resize(static_cast<size_t>(num));
                    std::memcpy(static_cast<void*>(s.tiempos.data()), p, static_cast<size_t>(num) * sizeof(TTiempo));
                    sellos = s.tiempos; // the buffer moves with the series
                }
            }
        }
        if (unidades != nullptr && i < unidades->ObtNumArrays()) s.unidad = texto(unidades, i);
        if (nombres != nullptr && i < nombres->ObtNumArrays()) s.nombre = texto(nombres, i);
        if (decimales != nullptr && i < decimales->ObtNumArrays()) {
            decimales->Posicionar(i);
            if (decimales->DameNumero() > 0) s.decimales = static_cast<int32_t>(decimales->DameDouble(0));
        }
        c.series.push_back(std::move(s));
        // Added even when empty, so that c.tiempos[i] and c.series[i] keep describing the same
        // counter.
        c.tiempos.push_back(sellos);
    }
    return c;
}

} // namespace

// Loads the chart library, builds the form, takes or copies the readings, builds the model and
// then creates and fills the chart. With `tomarValores` the readings are swapped out of the
// caller's list, which avoids copying them; otherwise the list is copied and left as it was.
TWMiEnergia::TWMiEnergia(QWidget* owner, TValorMultiple* decimales, TValorMultiple* nombres,
                         TValorMultiple* unidades, TValorMultiple* tiempos, TValorMultiple* valores,
                         DrivFlex* objeto, bool tomarValores)
    : QMdiSubWindow(nullptr), objeto_(objeto), lecturas_(std::make_unique<TValorMultiple>()) {
    setObjectName(QStringLiteral("WMiEnergia"));
    setProperty("Tag", kTagVista);
    setAttribute(Qt::WA_DeleteOnClose);
    const fx::strings::Table& tx = fx::energia::textos();

    libGrafica_ = fx::loader::Library::load(fx::chart::kLibreria);
    // The code below uses the library at once, so it relies on lanzarDe not returning; the same
    // holds for the other calls to it.
    if (!libGrafica_) fx::driver::lanzarDe(tx, 11, 45000, 20000);
    enlazarEntradas(&libGrafica_);
    // Testing the entry points together here lets the methods call them without a null test of
    // their own.
    const bool completo = PEcreate && PEvset && PEvget && PEnget && PEnset && PEreinitialize && PEresetimage &&
                          PEresetimageEx && PEdestroy && PEcreateserialdate && PEszset && PEszget && PEprintgraph &&
                          PEgetmeta && PEvgetcellEx && PEvsetcell && PEvgetcell;
    if (!completo) fx::driver::lanzarDe(tx, 1000, 45001, 20000);

    // The form: tool bar over the chart, pop-up menu.
    cuerpo_ = new QWidget(this);
    cuerpo_->setObjectName(QStringLiteral("cuerpo"));
    // The body's resize events are how the chart follows the window's size; see eventFilter.
    cuerpo_->installEventFilter(this);
    setWidget(cuerpo_);
    Botones = new QToolBar(cuerpo_);
    Botones->setObjectName(QStringLiteral("Botones"));
    Botones->setIconSize(QSize(25, 25));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Creates an action in a tool bar or menu and connects it. The object name is the key by which
    // accion() finds it later, so renaming one here means changing the calls that use the name.
    auto nuevo = [this](QWidget* donde, const char* nombre, const char* icono, void (TWMiEnergia::*slot)()) {
        auto* a = new QAction(icono ? fx::ui::icon(icono) : QIcon(), QString::fromLatin1(nombre), donde);
        a->setObjectName(QLatin1String(nombre));
        connect(a, &QAction::triggered, this, slot);
        donde->addAction(a);
        return a;
    };
    using W = TWMiEnergia;
    nuevo(Botones, "ExportBMP", "image-x-generic", &W::Exportar1Click);
    nuevo(Botones, "Portapapeles", "edit-copy", &W::Portapapeles1Click);
    Botones->addSeparator();
    nuevo(Botones, "Configure", "configure", &W::configurar1Click);
    Botones->addSeparator();
    nuevo(Botones, "PreviousRudo", "go-first", &W::PreviousRudoClick);
    nuevo(Botones, "Previous", "go-previous", &W::PreviousClick);
    nuevo(Botones, "Next", "go-next", &W::NextClick);
    nuevo(Botones, "NextRudo", "go-last", &W::NextRudoClick);
    Botones->addSeparator();
    // The coarser period zooms out, the finer in: the pictures of the menu's entries that do the same.
    nuevo(Botones, "Group", "zoom-out", &W::GroupClick);
    nuevo(Botones, "Ungroup", "zoom-in", &W::UngroupClick);
    nuevo(PopupMenu1, "zoomin1", "zoom-in", &W::zoomin1Click);
    nuevo(PopupMenu1, "zoomout1", "zoom-out", &W::zoomout1Click);
    nuevo(PopupMenu1, "configurar1", "configure", &W::configurar1Click);
    PopupMenu1->addSeparator();
    QAction* ver = nuevo(PopupMenu1, "VerBarra", nullptr, &W::VerBarraClick);
    ver->setCheckable(true);
    ver->setChecked(true);
    ver->setText(QStringLiteral("&Ver Barra"));
    PopupMenu1->addSeparator();
    nuevo(PopupMenu1, "Portapapeles1", "edit-copy", &W::Portapapeles1Click);
    nuevo(PopupMenu1, "Exportar1", "image-x-generic", &W::Exportar1Click);
    PopupMenu1->addSeparator();
    nuevo(PopupMenu1, "imprimir1", "document-print", &W::imprimir1Click);
    struct Texto {
        const char* nombre;
        int id;
        bool hint;
    };
    for (const Texto& x : {Texto{"ExportBMP", 62015, true}, Texto{"Portapapeles", 62016, true},
                           Texto{"Configure", 62017, true}, Texto{"Exportar1", 30003, false},
                           Texto{"Portapapeles1", 30004, false}, Texto{"configurar1", 30002, false},
                           Texto{"imprimir1", 30001, false}}) {
        // Tool bar actions get the text as their tool tip too; menu entries need just the text.
        if (x.hint)
            sugerencia(x.nombre, t(x.id));
        else
            accion(x.nombre)->setText(q(t(x.id)));
    }

    // The data, in base units.
    int32_t unidadWh = 0;
    int32_t unidadVarh = 0;
    fx::energia::LeerUnidadesRegistro(&unidadWh, &unidadVarh);
    // The model reads the readings where they lie in the window's own list, for the window's life.
    if (valores != nullptr && tomarValores)
        lecturas_->Intercambiar(*valores);
    else if (valores != nullptr)
        *lecturas_ = *valores;
    // Has to come after lecturas_ is filled, since the series may point straight into that list's
    // memory.
    Copia copia = copiarSeries(decimales, nombres, unidades, tiempos, lecturas_.get());
    modelo_ = std::make_unique<fx::energia::ModeloEnergia>(std::move(copia.series), copia.tiempos, unidadWh,
                                                           unidadVarh);

    resize(620, 300);
    // A starting size only: ColocarGrafico sets the final geometry at the end, below the tool bar.
    const PERect r{0, 0, cuerpo_->width(), cuerpo_->height()};
    hGrafica_ = PEcreate(fx::chart::kTipoGrafico, 0, &r, cuerpo_, 1);
    // PEcreate gives a number, not a widget. The widget is the child whose PEhandle property holds
    // that number; if none does, grafico_ stays null, and the methods that use it test for that.
    for (QWidget* w : cuerpo_->findChildren<QWidget*>())
        if (hGrafica_ != 0 && w->property("PEhandle").toInt() == hGrafica_) grafico_ = w;
    if (grafico_ != nullptr) {
        // The widget is known here just as a QWidget, so its signal has to be connected by name at
        // run time.
        connect(grafico_, SIGNAL(notificacion(int)), this, SLOT(mensajeGrafica(int)));
        // The pop-up menu is opened from the chart's own right-button notification instead.
        grafico_->setContextMenuPolicy(Qt::NoContextMenu);
    }

    ConfigurarGrafico();
    ConfigurarEjes();
    AplicarColores();
    AplicarTiposLinea();
    AplicarTiposPunto();
    AplicarColoresFondo();
    EntrarTitulos();
    VistaInicial();
    // Must follow AplicarColores, whose series colours it reads back from the chart, and
    // VistaInicial, which computes the values it searches for gaps.
    AplicarColoresPuntos();
    PEreinitialize(hGrafica_);
    PEresetimage(hGrafica_, 0, 0);
    ColocarGrafico();

    // With an MDI area the window becomes one of its subwindows; with another owner it becomes a
    // separate window of that owner; with none it keeps no parent.
    if (QMdiArea* area = areaMdi(owner))
        area->addSubWindow(this);
    else if (owner != nullptr)
        setParent(owner, Qt::Window);
}

// After a normal close the resources are already gone and this second call finds nothing to
// release. It matters when the window is destroyed without a close event.
TWMiEnergia::~TWMiEnergia() { LiberarRecursos(); }

// Hands out the driver object with a reference added for the caller, who has to give it back with
// DecRef. After the window has closed the answer is null.
void* TWMiEnergia::DameGrafica() {
    if (objeto_ == nullptr) return nullptr;
    objeto_->IncRef();
    return objeto_;
}

// Searches the tool bar and the menu alike, as both sit below this window. It gives null for an
// unknown name; habilitar and sugerencia accept that, but EntrarTextosZoom uses the result
// directly.
QAction* TWMiEnergia::accion(const char* nombre) const { return findChild<QAction*>(QLatin1String(nombre)); }

void TWMiEnergia::habilitar(const char* nombre, bool si) {
    if (QAction* a = accion(nombre)) a->setEnabled(si);
}

void TWMiEnergia::sugerencia(const char* nombre, const std::string& texto_) {
    if (QAction* a = accion(nombre)) {
        a->setText(q(texto_));
        a->setToolTip(q(texto_));
    }
}

void TWMiEnergia::ConfigurarGrafico() {
    const int s = modelo_->NumSeries();
    const int32_t h = hGrafica_;
    PEnset(h, fx::chart::kSeries, s);
    // The largest count the model can need is set first; CalcularPeriodo replaces it with the
    // points of the period on show.
    PEnset(h, fx::chart::kPuntos, modelo_->MaxMuestras());
    for (const auto& [p, v] : {std::pair{2155, 1}, {3269, 0}, {2335, 0}, {3242, 50}, {3244, 50}, {3243, 50},
                               {3405, 6}, {3404, 6}})
        PEnset(h, p, v);
    const int32_t tamanyos[3] = {2, 3, 4};
    PEvset(h, 3403, tamanyos, 3);
    PEnset(h, 2435, 2);
    // The legend shrinks as series are added: 1.3 for one series, 0.86 for twelve, and never below
    // 0.6, a floor that is reached from 19 series on.
    const float leyenda = std::max(0.6f, 1.3f - 0.04f * static_cast<float>(s - 1));
    PEvset(h, fx::chart::kTamanyoLeyenda, &leyenda, 1);
    for (const auto& [p, v] : {std::pair{2240, 0}, {2165, 0}, {2180, 0}, {2632, 0}, {3057, 0}}) PEnset(h, p, v);
    PEvset(h, kEtiquetasPuntos, "", 0);
    for (const auto& [p, v] : {std::pair{3642, 2}, {3210, 1}, {2605, 1}, {3231, 1}, {3232, 1}, {3205, 0},
                               {2170, 0}, {2600, 0}, {3233, 0}, {3234, 0}, {2622, 1}, {2620, 0},
                               {fx::chart::kModoCursor, 2}, {3290, 1}, {3223, 1}, {3227, 1}, {3226, 1},
                               {3017, 1}, {3100, 3}, {3032, 2}, {3046, 4}})
        PEnset(h, p, v);
    // The chart gets the same no-data value that the model writes into its results, so the two
    // must change together.
    const double sinDato = fx::energia::kSinDatoEnergia;
    PEvset(h, fx::chart::kSinDatoY, &sinDato, 1);
    PEvset(h, fx::chart::kSinDatoX, &sinDato, 1);
}

void TWMiEnergia::ConfigurarEjes() {
    const float proporcion = 1.0f;
    PEvset(hGrafica_, fx::chart::kProporcionEjes, &proporcion, 1);
    // Every series on the one axis (this chart layer draws only as many series per axis as 3001 says).
    const int32_t porEje = modelo_->NumSeries();
    PEvset(hGrafica_, fx::chart::kSeriesPorEje, &porEje, 1);
    PEnset(hGrafica_, fx::chart::kEjeActual, 0);
    PEnset(hGrafica_, kMetodoEje, 1);
    PEnset(hGrafica_, fx::chart::kEstiloEje, 1);
    // Starts with the unit of the first series; CursorMovido changes it to that of the series
    // under the cursor.
    PEszset(hGrafica_, fx::chart::kEtiquetaY, modelo_->UnidadMostrada(0).c_str());
}

void TWMiEnergia::AplicarColores() {
    const fx::energia::AjustesGrafico a = fx::energia::LeerAjustes();
    std::vector<int32_t> c;
    // The settings and the default table are indexed by series number, so both need at least
    // NumSeries entries.
    for (int s = 0; s < modelo_->NumSeries(); ++s)
        c.push_back(fx::energia::ColorSerie(a.colores[s], fx::energia::kColoresDefecto[s]));
    PEvset(hGrafica_, fx::chart::kColoresSeries, c.data(), static_cast<int32_t>(c.size()));
}

void TWMiEnergia::AplicarTiposLinea() {
    const fx::energia::AjustesGrafico a = fx::energia::LeerAjustes();
    std::vector<int32_t> l;
    for (int s = 0; s < modelo_->NumSeries(); ++s)
        l.push_back(fx::energia::TipoLineaGrafico(a.tipos[s], fx::energia::kTiposDefecto[s]));
    PEvset(hGrafica_, fx::chart::kTiposLinea, l.data(), static_cast<int32_t>(l.size()));
}

// Takes the first NumSeries entries of a fixed table, which must therefore be at least as long as
// the largest number of series.
void TWMiEnergia::AplicarTiposPunto() {
    const std::vector<int32_t> p(fx::energia::kTiposPunto.begin(),
                                 fx::energia::kTiposPunto.begin() + modelo_->NumSeries());
    PEvset(hGrafica_, fx::chart::kTiposPunto, p.data(), static_cast<int32_t>(p.size()));
}

void TWMiEnergia::AplicarColoresFondo() {
    const fx::energia::AjustesGrafico a = fx::energia::LeerAjustes();
    PEnset(hGrafica_, fx::chart::kColorEscritorio,
           fx::energia::ColorSuperficie(a.escritorio, fx::energia::kEscritorioDefecto));
    PEnset(hGrafica_, fx::chart::kColorFondo, fx::energia::ColorSuperficie(a.fondo, fx::energia::kFondoDefecto));
    PEnset(hGrafica_, fx::chart::kColorTexto, fx::energia::ColorSuperficie(a.texto, fx::energia::kTextoDefecto));
}

// A single series gives its own name to the window and the chart, so it needs no series labels;
// several share a common title. The window title is converted to UTF-8, while the chart receives
// the original bytes.
void TWMiEnergia::EntrarTitulos() {
    const int s = modelo_->NumSeries();
    const std::string titulo = s == 1 ? modelo_->Serie(0).nombre : t(50001);
    setWindowTitle(q(fx::strings::cp1252ToUtf8(titulo)));
    PEszset(hGrafica_, fx::chart::kTitulo, titulo.c_str());
    if (s > 1) {
        std::string etiquetas;
        // The labels go as one string with a tab after each name, as in "A\tB\t" for two series,
        // and the count tells the chart how many there are.
        for (int i = 0; i < s; ++i) etiquetas += modelo_->Serie(i).nombre + '\t';
        PEvset(hGrafica_, fx::chart::kEtiquetasSeries, etiquetas.c_str(), s);
    }
    PEszset(hGrafica_, fx::chart::kSubtitulo, "");
    PEszset(hGrafica_, fx::chart::kEtiquetaX, "");
}

int TWMiEnergia::SerieSeleccionada() const {
    // The inner max keeps the clamp's upper bound from falling below 0 when there are no series.
    return std::clamp(PEnget(hGrafica_, fx::chart::kSerieCursor), 0, std::max(0, modelo_->NumSeries() - 1));
}

// Just the lower bound is held here; DameTablaCursor brings a point past the end of the period
// back to the last one.
int TWMiEnergia::PuntoSeleccionado() const { return std::max(0, PEnget(hGrafica_, fx::chart::kPuntoCursor)); }

// Computes one period in the model and sends it to the chart. It does not touch periodo_, the
// point colours or the buttons: the callers do that, and the colours have to come afterwards
// because the number of points may have changed.
void TWMiEnergia::CalcularPeriodo(int nivel, int periodo) {
    modelo_->CalcularPeriodo(nivel, periodo);
    // Taken from the model after the calculation, not from the argument, so that nivel_ is the
    // level actually shown.
    nivel_ = modelo_->Nivel();
    const int m = modelo_->Puntos();
    // The point count goes first because the data that follow are laid out as series times points.
    PEnset(hGrafica_, fx::chart::kPuntos, m);
    PEvset(hGrafica_, fx::chart::kDatosY, modelo_->Resultados().data(), static_cast<int32_t>(modelo_->Resultados().size()));
    PEvset(hGrafica_, kEtiquetasPuntos, modelo_->Etiquetas().c_str(), m);
    PEszset(hGrafica_, fx::chart::kSubtitulo, modelo_->Subtitulo(SerieSeleccionada()).c_str());
    PEszset(hGrafica_, fx::chart::kEtiquetaX, modelo_->TituloEjeX().c_str());
    Refrescar();
}

void TWMiEnergia::Refrescar() {
    PEreinitialize(hGrafica_);
    PEresetimage(hGrafica_, 0, 0);
    if (grafico_ != nullptr) {
        grafico_->update();
        // The chart takes the focus back so that its key notifications keep coming after a click
        // on the tool bar.
        grafico_->setFocus();
    }
}

// Chooses the first level and period and sets the zoom buttons, the step and the cursor table to
// match. While ocupado_ is set, MostrarPeriodo does nothing, so the period is not drawn twice.
void TWMiEnergia::VistaInicial() {
    ocupado_ = true;
    const int nivel = modelo_->DameAgrupacionInicial();
    for (const char* n : {"zoomin1", "Ungroup", "zoomout1", "Group"}) habilitar(n, true);
    if (nivel == fx::energia::kNivelAnyos) {
        habilitar("zoomout1", false);
        habilitar("Group", false);
    }
    // Hours are the finest level, and without data there is nothing to zoom into.
    if (nivel == fx::energia::kNivelHoras || !modelo_->HayDatos()) {
        habilitar("zoomin1", false);
        habilitar("Ungroup", false);
    }
    nivel_ = nivel;
    paso_ = fx::energia::LeerPasoEnergias();
    // Needs nivel_ and the enabled states set above, since both decide the texts.
    EntrarTextosZoom();
    const int desplazamiento = modelo_->DamePeriodoInicial();
    CalcularPeriodo(nivel, desplazamiento);
    ultimoPeriodo_ = modelo_->NumPeriodos() - 1;
    periodo_ = modelo_->Periodo();
    ActualizarNavegacion();
    EscribirTablaCursor(SerieSeleccionada(), PuntoSeleccionado());
    ocupado_ = false;
}

// Goes one level finer, into the point under the cursor. The model says which level and period
// that is; when it cannot go further nothing changes.
void TWMiEnergia::Desagrupar() {
    if (!modelo_->PuedeAcercar()) return;
    const fx::messages::Busy espera;
    const fx::energia::ModeloEnergia::Salto s = modelo_->Acercar(PuntoSeleccionado());
    const bool masFino = s.nivel < fx::energia::kNivelHoras;
    habilitar("zoomin1", masFino);
    habilitar("Ungroup", masFino);
    ocupado_ = true;
    CalcularPeriodo(s.nivel, s.periodo);
    // Follows the calculation because it reads the number of periods of the new level.
    EntrarPeriodo(s.periodo);
    // The old cursor index counted points of the coarser level, so the cursor starts again at the
    // first point.
    PEnset(hGrafica_, fx::chart::kPuntoCursor, 0);
    AplicarColoresPuntos();
    ActualizarNavegacion();
    ColocarGrafico();
    Refrescar();
    ocupado_ = false;
}

// Takes over the model's period count and keeps the index within it. With fewer than two periods
// it disables the four buttons but leaves periodo_ and ultimoPeriodo_ as they were, which is how
// the year index survives the single-period level.
void TWMiEnergia::EntrarPeriodo(int periodo) {
    const bool varios = modelo_->NumPeriodos() >= 2;
    for (const char* n : {"PreviousRudo", "Previous", "Next", "NextRudo"}) habilitar(n, varios);
    if (varios) {
        ultimoPeriodo_ = modelo_->NumPeriodos() - 1;
        periodo_ = std::clamp(periodo, 0, ultimoPeriodo_);
    }
    EscribirTablaCursor(0, 0);
}

void TWMiEnergia::zoomin1Click() {
    // A zoom in may make zooming out possible, so those two actions are set afterwards, and the
    // texts last because they depend on the enabled states.
    Desagrupar();
    habilitar("zoomout1", modelo_->PuedeAlejar());
    habilitar("Group", modelo_->PuedeAlejar());
    EntrarTextosZoom();
}

void TWMiEnergia::UngroupClick() { zoomin1Click(); }

// Goes one level coarser and puts the cursor on the point that the model gives back. The period
// index is saved before the calls that may change it and restored after the calculation.
void TWMiEnergia::zoomout1Click() {
    if (!modelo_->PuedeAlejar()) return;
    const fx::messages::Busy espera;
    ocupado_ = true;
    const fx::energia::ModeloEnergia::Salto s = modelo_->Alejar();
    const bool alejable = s.nivel > fx::energia::kNivelAnyos;
    habilitar("zoomout1", alejable);
    habilitar("Group", alejable);
    habilitar("zoomin1", true);
    habilitar("Ungroup", true);
    // Level 0 shows one period: the year index stays for the next zoom in.
    const int periodo = s.nivel == fx::energia::kNivelAnyos ? periodo_ : s.periodo;
    // nivel_ is still the level being left here; CalcularPeriodo changes it on the next line.
    if (nivel_ >= fx::energia::kNivelDias) EntrarPeriodo(s.periodo);
    CalcularPeriodo(s.nivel, s.periodo);
    periodo_ = periodo;
    EntrarPeriodo(periodo_);
    PEnset(hGrafica_, fx::chart::kPuntoCursor, s.punto);
    // EntrarPeriodo has just written the table for the first series and point, so it is written
    // again for the real cursor.
    EscribirTablaCursor(SerieSeleccionada(), s.punto);
    AplicarColoresPuntos();
    ActualizarNavegacion();
    EntrarTextosZoom();
    ColocarGrafico();
    Refrescar();
    ocupado_ = false;
}

void TWMiEnergia::GroupClick() { zoomout1Click(); }

void TWMiEnergia::PreviousClick() {
    // At the first period the index stays at 0 and the same period is shown again.
    if (periodo_ > 0) --periodo_;
    MostrarPeriodo();
    ActualizarNavegacion();
}

void TWMiEnergia::NextClick() {
    if (periodo_ < ultimoPeriodo_) ++periodo_;
    MostrarPeriodo();
    ActualizarNavegacion();
}

void TWMiEnergia::PreviousRudoClick() {
    // Jumps by paso_ but stops at the first period: from period 3 with a step of 7 it goes to 0.
    // NextRudoClick does the same towards ultimoPeriodo_.
    periodo_ = std::max(0, periodo_ - paso_);
    MostrarPeriodo();
    ActualizarNavegacion();
}

void TWMiEnergia::NextRudoClick() {
    periodo_ = std::min(ultimoPeriodo_, periodo_ + paso_);
    MostrarPeriodo();
    ActualizarNavegacion();
}

// Redraws the period in periodo_. With a single period there is nothing to recalculate, so just
// the colours are renewed and the chart refreshed.
void TWMiEnergia::MostrarPeriodo() {
    if (ocupado_) return;
    const fx::messages::Busy espera;
    if (modelo_->NumPeriodos() >= 2) {
        CalcularPeriodo(nivel_, periodo_);
        EscribirTablaCursor(SerieSeleccionada(), PuntoSeleccionado());
    }
    // CalcularPeriodo has already refreshed the chart, but with the old point colours; hence the
    // second refresh below.
    AplicarColoresPuntos();
    Refrescar();
}

void TWMiEnergia::ActualizarNavegacion() {
    const fx::graphs::Navegacion n =
        fx::graphs::HabilitarIntervalos(modelo_->NumPeriodos(), periodo_, ultimoPeriodo_);
    habilitar("Previous", n.previous);
    habilitar("PreviousRudo", n.previousRudo);
    habilitar("Next", n.next);
    habilitar("NextRudo", n.nextRudo);
    const std::string total = std::to_string(ultimoPeriodo_ + 1);
    // The hints count from 1 while periodo_ counts from 0, so periodo_ itself is the number of the
    // previous period and periodo_ + 2 that of the next. At periodo_ 4 of ten periods they read
    // "(4/10)" and "(6/10)".
    sugerencia("Previous", n.previous ? t(62018) + " (" + std::to_string(periodo_) + "/" + total + ")" : t(62018));
    sugerencia("Next", n.next ? t(62019) + " (" + std::to_string(periodo_ + 2) + "/" + total + ")" : t(62019));
    sugerencia("PreviousRudo", t(62025) + " (-" + std::to_string(paso_) + ")");
    sugerencia("NextRudo", t(62026) + " (+" + std::to_string(paso_) + ")");
}

void TWMiEnergia::EntrarTextosZoom() {
    // Indexed by the current level and naming the one a zoom leads to. The zeros stand where that
    // zoom does not exist, and the range tests below keep them from being looked up.
    static constexpr int kAlejar[] = {0, 50069, 50058, 50060};
    static constexpr int kAcercar[] = {50058, 50060, 50061, 0};
    if (accion("Group")->isEnabled()) {
        if (nivel_ >= 1 && nivel_ <= 3) {
            sugerencia("Group", t(50063) + " " + t(kAlejar[nivel_]));
            accion("zoomout1")->setText(q(t(50070) + " " + t(kAlejar[nivel_])));
        }
    } else {
        accion("zoomout1")->setText(q(t(50070)));
        sugerencia("Group", "");
    }
    if (accion("Ungroup")->isEnabled()) {
        if (nivel_ >= 0 && nivel_ <= 2) {
            sugerencia("Ungroup", t(50063) + " " + t(kAcercar[nivel_]));
            accion("zoomin1")->setText(q(t(50070) + " " + t(kAcercar[nivel_])));
        }
    } else {
        accion("zoomin1")->setText(q(t(50070)));
        sugerencia("Ungroup", "");
    }
}

// Builds the cursor table with "|" between cells and a tab after each row: an optional row naming
// the series, one for the cursor, first and last labels, and one for the value, maximum and
// minimum. `filas` receives 2 or 3 and must match the rows written, because the chart is given
// that count.
std::string TWMiEnergia::DameTablaCursor(int serie, int punto, int* filas) {
    const int s = std::clamp(serie, 0, std::max(0, modelo_->NumSeries() - 1));
    const auto r = static_cast<uint32_t>(modelo_->DecimalesMostrados(s));
    std::string tabla;
    int n = 2;
    // The naming row makes sense just when there are several series and the cursor is on.
    if (modelo_->NumSeries() > 1 && PEnget(hGrafica_, fx::chart::kModoCursor) != 0) {
        tabla += " | " + t(62009) + modelo_->Serie(s).nombre + " | \t";
        n = 3;
    }
    const int m = modelo_->Puntos();
    int p = std::max(0, punto);
    // A shorter period can leave the cursor beyond its end. Going from 31 points to 28 with the
    // cursor at 30 moves it to 27, and the chart's own cursor is corrected too.
    if (p >= m) {
        p = std::max(0, m - 1);
        PEnset(hGrafica_, fx::chart::kPuntoCursor, p);
    }
    std::string sufijo;
    if (nivel_ == fx::energia::kNivelHoras) sufijo = " (" + t(30524) + ")";
    if (nivel_ == fx::energia::kNivelDias) sufijo = " (" + t(30525) + ")";
    tabla += t(62001) + " : " + modelo_->Etiqueta(p) + sufijo + "|" + t(62002) + " : " + modelo_->Etiqueta(0) +
             sufijo + "|" + t(62003) + " : " + modelo_->Etiqueta(m - 1) + sufijo + "\t";
    const std::string unidad = " (" + modelo_->UnidadMostrada(s) + ")";
    // The results lie series by series: with 24 points, point 5 of series 1 is at index 1 * 24 + 5
    // = 29.
    const double valor = m > 0 ? modelo_->Resultados()[static_cast<size_t>(s) * m + p] : fx::energia::kSinDatoEnergia;
    tabla += t(62001) + " : " + fx::energia::DameTextoValor(valor, r) + unidad + "|" + t(62004) + " : " +
             fx::energia::DameTextoValor(modelo_->Maximos()[s], r) + unidad + "|" + t(62005) + " : " +
             fx::energia::DameTextoValor(modelo_->Minimos()[s], r) + unidad + "\t";
    if (filas != nullptr) *filas = n;
    return tabla;
}

void TWMiEnergia::EscribirTablaCursor(int serie, int punto) {
    int filas = 0;
    const std::string tabla = DameTablaCursor(serie, punto, &filas);
    PEvset(hGrafica_, fx::chart::kAnotacionCursor, tabla.c_str(), filas);
}

// Follows the cursor to another point or series by renewing the table, the total in the subtitle
// and the unit on the axis.
void TWMiEnergia::CursorMovido() {
    const int s = SerieSeleccionada();
    EscribirTablaCursor(s, PuntoSeleccionado());
    char buffer[900] = {};
    PEszget(hGrafica_, fx::chart::kSubtitulo, buffer, sizeof buffer);
    std::string subtitulo(buffer);
    // Drops the old total from the first "(" on and keeps the text before it; a subtitle without
    // one is kept whole. The new series' total is then appended.
    subtitulo = subtitulo.substr(0, subtitulo.find('('));
    PEszset(hGrafica_, fx::chart::kSubtitulo, (subtitulo + modelo_->TextoTotal(s)).c_str());
    PEszset(hGrafica_, fx::chart::kEtiquetaY, modelo_->UnidadMostrada(s).c_str());
    Refrescar();
}

// Turns the chart's notification codes into actions. The notification flag is cleared while the
// button is held and set again on release, so a press must be followed by its release message.
void TWMiEnergia::GestionarMensaje(int codigo) {
    switch (codigo) {
    case fx::chart::kNotificaCursor: CursorMovido(); break;
    case kNotificaDobleClic:
        zoomin1Click();
        EntrarTextosZoom();
        break;
    case fx::chart::kNotificaPulsado: PEnset(hGrafica_, fx::chart::kNotificacionFlag, 0); break;
    case fx::chart::kNotificaSoltado: PEnset(hGrafica_, fx::chart::kNotificacionFlag, 1); break;
    case fx::chart::kNotificaBotonDerecho: MostrarMenu(); break;
    case fx::chart::kNotificaTecla:
        if (PEnget(hGrafica_, fx::chart::kTecla) == 112) MostrarAyuda(kTemaAyuda);
        break;
    default: break;
    }
}

void TWMiEnergia::mensajeGrafica(int codigo) { GestionarMensaje(codigo); }

void TWMiEnergia::MostrarMenu() { PopupMenu1->popup(QCursor::pos()); }

void TWMiEnergia::MostrarAyuda(int) {}

// Colours the points one by one from the series colours held by the chart, so a colour changed
// there is respected. A point without data turns white, and so does the first one after a gap: 5,
// none, 7, 8 gives colour, white, white, colour.
void TWMiEnergia::AplicarColoresPuntos() {
    const int s = modelo_->NumSeries();
    const int m = modelo_->Puntos();
    const size_t n = static_cast<size_t>(s) * m;
    // The buffer grows but never shrinks; the chart is given `n`, not the buffer's size.
    if (coloresPuntos_.size() < n) coloresPuntos_.resize(n);
    std::vector<int32_t> series(static_cast<size_t>(s));
    PEvget(hGrafica_, fx::chart::kColoresSeries, series.data(), s);
    const std::vector<double>& v = modelo_->Resultados();
    for (int i = 0; i < s; ++i)
        for (int k = 0; k < m; ++k) {
            const size_t j = static_cast<size_t>(i) * m + k;
            const bool sinDato = v[j] == fx::energia::kSinDatoEnergia;
            const bool trasBlanco =
                k > 0 && v[j - 1] == fx::energia::kSinDatoEnergia && coloresPuntos_[j - 1] == kBlanco;
            coloresPuntos_[j] = sinDato || trasBlanco ? kBlanco : series[i];
        }
    PEvset(hGrafica_, fx::chart::kColoresPunto, coloresPuntos_.data(), static_cast<int32_t>(n));
}

// With `colores`, which needs one entry per series, it paints all points of a series in its
// colour, gaps included. With null the point colours stay as they are and just the table and the
// chart are renewed.
void TWMiEnergia::Redibujar(const int32_t* colores) {
    const int s = modelo_->NumSeries();
    const int m = modelo_->Puntos();
    if (colores != nullptr) {
        const size_t n = static_cast<size_t>(s) * m;
        if (coloresPuntos_.size() < n) coloresPuntos_.resize(n);
        for (int i = 0; i < s; ++i) std::fill_n(coloresPuntos_.begin() + static_cast<ptrdiff_t>(i) * m, m, colores[i]);
        PEvset(hGrafica_, fx::chart::kColoresPunto, coloresPuntos_.data(), static_cast<int32_t>(n));
    }
    EscribirTablaCursor(SerieSeleccionada(), PuntoSeleccionado());
    Refrescar();
}

// Returns false, leaving the chart alone, when the model reports no energy series. Otherwise the
// same period is calculated again, since values, labels and totals depend on the unit.
bool TWMiEnergia::CambiarUnidad(int opcion) {
    const fx::energia::ModeloEnergia::CambioUnidad c = modelo_->CambiarUnidad(opcion, SerieSeleccionada());
    if (!c.hayEnergia) return false;
    if (c.tituloY) PEszset(hGrafica_, fx::chart::kEtiquetaY, c.tituloY->c_str());
    CalcularPeriodo(nivel_, periodo_);
    EscribirTablaCursor(SerieSeleccionada(), PuntoSeleccionado());
    return true;
}

// Text that does not give a step is ignored and the old step stays. A valid one is used at once,
// shown in the hints of the two jump buttons and then saved, so VistaInicial finds it in the next
// window.
void TWMiEnergia::SetPaso(const std::string& texto_) {
    const std::optional<int> p = fx::graphs::PasoDeTexto(texto_);
    if (!p) return;
    paso_ = *p;
    MostrarPeriodo();
    ActualizarNavegacion();
    fx::energia::GuardarPasoEnergias(paso_);
}

void TWMiEnergia::ColocarGrafico() {
    if (grafico_ == nullptr) return;
    // isVisibleTo tells whether the bar would show once the body does. isVisible would be false
    // while the window is still hidden, and the constructor already calls this method then.
    const int y = Botones->isVisibleTo(cuerpo_) ? Botones->sizeHint().height() : 0;
    Botones->setGeometry(0, 0, cuerpo_->width(), Botones->sizeHint().height());
    cuerpo_->update();
    // The chart gets the height left under the bar, 267 for a body of 300 and a bar of 33, and
    // never a negative one.
    grafico_->setGeometry(0, y, cuerpo_->width(), std::max(0, cuerpo_->height() - y));
    grafico_->setFocus();
}

void TWMiEnergia::VerBarraClick() {
    QAction* ver = accion("VerBarra");
    Botones->setVisible(ver->isChecked());
    ColocarGrafico();
}

int TWMiEnergia::FormCanResize(int ancho) { return fx::graphs::AlturaMinima(ancho); }

void TWMiEnergia::resizeEvent(QResizeEvent* evento) {
    QMdiSubWindow::resizeEvent(evento);
    const int minimo = FormCanResize(width());
    // This resize brings another resize event, but the width is unchanged and the height now
    // equals the minimum, so it stops there.
    if (height() < minimo) resize(width(), minimo);
}

bool TWMiEnergia::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == cuerpo_ && evento->type() == QEvent::Resize) ColocarGrafico();
    // The event is observed, not consumed, so the body still handles its own resize.
    return QMdiSubWindow::eventFilter(objeto, evento);
}

bool TWMiEnergia::GuardarImagen(int destino, const std::string& fichero) {
    if (grafico_ == nullptr) return false;
    return GuardarImagenVentana(*grafico_, destino, QString::fromStdString(fichero));
}

std::string TWMiEnergia::ElegirFicheroBMP() {
    return ElegirFicheroGuardar(this, QStringLiteral("BMP (*.BMP *.bmp)")).toStdString();
}

void TWMiEnergia::Exportar1Click() {
    const std::string nombre = ElegirFicheroBMP();
    // An empty name means that no file was chosen.
    if (nombre.empty() || grafico_ == nullptr) return;
    repaint();
    GuardarComoBMP(*grafico_, QString::fromStdString(nombre), t(40006), t(400));
}

void TWMiEnergia::Portapapeles1Click() { GuardarImagen(1, ""); }

bool TWMiEnergia::ElegirImpresora(QPrinter& impresora) { return ::ElegirImpresora(this, impresora); }

// Prints the chart on one landscape page with the selected point marked. The chart is changed for
// the printer and put back afterwards, whether or not printing could start; a cancelled printer
// dialog returns before anything has been changed.
void TWMiEnergia::imprimir1Click() {
    QPrinter impresora(QPrinter::HighResolution);
    PrepararImpresoraPDF(impresora, windowTitle());
    impresora.setPageOrientation(QPageLayout::Landscape);
    if (!ElegirImpresora(impresora)) return;
    // Keeps the user from moving the cursor while the chart carries the print settings; it is
    // enabled again at the end.
    if (grafico_ != nullptr) grafico_->setEnabled(false);
    const int32_t marca = PEnget(hGrafica_, fx::chart::kModoCursor) == 0 ? 0 : 25;
    const int serie = SerieSeleccionada();
    const int punto = PuntoSeleccionado();
    // The axis of the selected series, from the series-per-axis counts.
    int32_t cuentas[16] = {};
    // Held between 0 and 16 so that a failed or larger answer cannot take the loop outside
    // `cuentas`.
    const int numCuentas = std::min(16, std::max(0, PEvget(hGrafica_, fx::chart::kSeriesPorEje, cuentas, 16)));
    int eje = 0;
    int resto = serie;
    // Takes each axis's count off the series number until the rest fits: with counts 3 and 4,
    // series 5 leaves 2 and falls on axis 1. The loop stops at the last axis, so a number too
    // large ends there.
    for (int k = 0; k < numCuentas - 1 && cuentas[k] > 0 && resto >= cuentas[k]; ++k) {
        resto -= cuentas[k];
        ++eje;
    }
    PEresetimage(hGrafica_, 0, 0);

    PEnset(hGrafica_, kEjeImpresion, eje);
    double valor = 0;
    PEvgetcellEx(hGrafica_, fx::chart::kDatosY, serie, punto, &valor);
    // Point indexes start at 0 but the mark's position on the axis starts at 1.
    const double x = punto + 1;
    PEvset(hGrafica_, kPuntoMarca, &x, 1);
    PEvset(hGrafica_, kValorMarca, &valor, 1);
    PEnset(hGrafica_, kTipoMarca, marca);
    const int32_t cero = 0;
    PEvset(hGrafica_, kMarcaEje, &cero, 1);
    Refrescar();

    QPainter pintor;
    if (EmpezarImpresion(pintor, impresora, t(30739), t(300))) {
        const QRect pagina = impresora.pageLayout().paintRectPixels(impresora.resolution());
        const int w = pagina.width();
        const int h = pagina.height();
        // Leaves a margin of 8 percent on each side: a page 1000 wide gives an area that starts at
        // 80 and is 840 wide.
        const QRect area(w * 8 / 100, h * 8 / 100, w - w * 16 / 100, h - h * 16 / 100);
        // A picture plays back scaled from its own resolution to the printer's: it is drawn at the area's size
        // in its own pixels, so that the whole chart fills the area.
        const double escala = static_cast<double>(QPicture().logicalDpiX()) / impresora.logicalDpiX();
        PEresetimageEx(hGrafica_, static_cast<int>(area.width() * escala), static_cast<int>(area.height() * escala),
                       area.x(), area.y());
        if (const auto* imagen = static_cast<const QPicture*>(PEgetmeta(hGrafica_))) {
            pintor.translate(area.topLeft());
            pintor.drawPicture(0, 0, *imagen);
        }
        NumerarPagina(pintor, PiePagina(impresora), 1, 1);
        pintor.end();
    }
    // Brings the image back from the printed size to the window's; the calls after it take the
    // mark off.
    PEresetimage(hGrafica_, 0, 0);

    PEvset(hGrafica_, kPuntoMarca, &x, 1);
    PEvset(hGrafica_, kValorMarca, &valor, 1);
    PEnset(hGrafica_, kTipoMarca, 0);
    PEvset(hGrafica_, kMarcaEje, &cero, 1);
    if (grafico_ != nullptr) grafico_->setEnabled(true);
    Refrescar();
}

void TWMiEnergia::configurar1Click() {
    // Loaded on the first use and kept until LiberarRecursos, because the viewers made by it run
    // code from this library.
    if (!libViewers_) {
        libViewers_ = fx::loader::Library::load("Lensdock.qlx");
        if (!libViewers_) fx::driver::lanzarDe(fx::energia::textos(), 11, 45002, 20001);
    }
    auto* fabrica = libViewers_.entry<std::remove_pointer_t<FabricaVisor>>(kSimboloFabrica);
    if (fabrica == nullptr) fx::driver::lanzarDe(fx::energia::textos(), 11, 45002, 20001);
    DrivFlex* viewer = fabrica(nullptr, parentWidget(), 5, objeto_);
    if (viewer == nullptr) return;
    // The window keeps this reference and gives it up in LiberarRecursos.
    viewers_.push_back(viewer);
    Comando titulo(402);
    const std::string texto_ = t(40004);
    // The length counts the terminating nul, so a title of 12 bytes is passed as 13.
    const TValor v(texto_.c_str(), 1, static_cast<int>(texto_.size()) + 1, TIPO_TEXTO);
    titulo.EntrarParam(&v);
    TValorMultiple r;
    viewer->ProgCom(&titulo, &r, 0, nullptr);
    // The viewer is made to be shown: without Activar it would never appear.
    viewer->Activar();
}

// Runs the closing steps once, even if another close event arrives. The object is told while the
// chart still exists, so it can still read from it, and objeto_ is cleared straight after because
// the object may not outlive that call.
void TWMiEnergia::closeEvent(QCloseEvent* evento) {
    if (!cerrado_) {
        cerrado_ = true;
        if (objeto_ != nullptr) {
            Comando aviso(1234);
            TValorMultiple r;
            objeto_->ProgCom(&aviso, &r, 0, nullptr);
            objeto_ = nullptr;
        }
        LiberarRecursos();
    }
    QMdiSubWindow::closeEvent(evento);
}

// Releases viewers, chart and libraries, in that order, and may be called again: by then the
// viewer list is empty and the handle is 0.
void TWMiEnergia::LiberarRecursos() {
    // A viewer whose window is still open keeps its own reference and goes when that window closes.
    while (!viewers_.empty()) {
        DrivFlex* v = viewers_.back();
        viewers_.pop_back();
        // DecRef answers true when this was the last reference, and then the viewer has to be
        // deleted here.
        if (v->DecRef()) delete v;
    }
    // The chart must go before its library is freed, as PEdestroy is code in that library. Setting
    // the handle to 0 afterwards keeps a second call from using the stale entry point.
    if (hGrafica_ != 0 && PEdestroy != nullptr) PEdestroy(hGrafica_);
    hGrafica_ = 0;
    grafico_ = nullptr;
    libGrafica_.free();
    libViewers_.free();
}
