/*
 * Runs the life of a chart window: it checks the chart library, makes the chart, answers its
 * notifications, prints, saves, zooms and closes. A derived window calls CrearGrafica, fills the
 * chart and ends with TerminarConstruccion; after that GestionarMensaje steers most of the work,
 * guided by the flags in politica. References taken on drivers and configuration viewers are noted
 * in member lists and given back by FormClose. Both the close event and the destructor reach
 * FormClose, and only its first call has an effect.
 */
#include "views/graphs/harmonics/TWMarcoGrafica.h"

#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "platform/chart/propiedades.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "views/shared/forms/ImpresionPDF.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <type_traits>

namespace fx::graphs {

const std::vector<fx::strings::Entry>& textosVentanas() {
    // Built at the first call, so the registry objects of other files can use it while they are
    // themselves being initialised, whatever order the files are started in.
    static const std::vector<fx::strings::Entry> t = {
        {0, "Plotmill"},
        {300, "Error"},
        {400, "Warning"},
        {20000, "TWMiGraphic (constructer)"},
        {30739, "Cannot write the file"},
        {20001, "configurar1Click(TObject*)"},
        {30005, "&Harmonics filter"},
        {33025, "There aren't any bad register"},
        {40004, "Graph Configurator"},
        {40006, "File already exists\nDo tou want to replace it?"},
        {45000, "Imposible making a graphic: It fails Pegrap32.dll"},
        {45001, "I can not create a graphic"},
        {45002, "Imposible configure: It fails Lensdock.dll"},
        {50013, "HARMONICS"},
        {50072, "CURRENT HARMONICS"},
        {50074, "INTERHARMONICS"},
        {62000, "Date of sample"},
        {62001, "Act"},
        {62002, "From"},
        {62003, "To"},
        {62004, "Maximum"},
        {62005, "Minimum"},
        {62009, "Selected Variable: "},
        {62018, "Previous interval"},
        {62019, "Next interval"},
        {62023, "Harmonics filter"},
    };
    return t;
}

// Copies array i out of the list. Posicionar moves the list's current array, but the result does
// not depend on where the list is moved later. A null list, an index out of range or an empty
// array gives an empty vector.
std::vector<double> doblesDe(TValorMultiple* lista, int i) {
    std::vector<double> v;
    if (lista == nullptr || i < 0 || i >= lista->ObtNumArrays()) return v;
    lista->Posicionar(i);
    int tamanyo = 0, numero = 0;
    const void* p = lista->DamePuntero(&tamanyo, &numero);
    if (p == nullptr || numero <= 0) return v;
    v.resize(static_cast<size_t>(numero));
    // Only 8-byte elements of this type are copied as they lie in memory; the others are converted
    // one by one.
    if (tamanyo == 8 && lista->DameTipo() == 0x7000) {
        std::memcpy(v.data(), p, v.size() * sizeof(double));
    } else {
        for (int j = 0; j < numero; ++j)
            v[static_cast<size_t>(j)] = lista->DameDouble(j);
    }
    return v;
}

std::vector<TTiempo> tiemposDe(TValorMultiple* lista, int i) {
    std::vector<TTiempo> t;
    if (lista == nullptr || i < 0 || i >= lista->ObtNumArrays()) return t;
    lista->Posicionar(i);
    int tamanyo = 0, numero = 0;
    const void* p = lista->DamePuntero(&tamanyo, &numero);
    // The bytes are taken over unconverted, so an element size other than that of TTiempo gives an
    // empty result instead of wrong times.
    if (p == nullptr || tamanyo != static_cast<int>(sizeof(TTiempo)) || numero <= 0) return t;
    t.resize(static_cast<size_t>(numero));
    std::memcpy(static_cast<void*>(t.data()), p, sizeof(TTiempo) * t.size());
    return t;
}

} // namespace fx::graphs

namespace {

constexpr int kCerrarVista = 1234;
constexpr int kCambiarTitulo = 402;
constexpr int kVisorConfiguracion = 5;

} // namespace

TWMarcoGrafica::TWMarcoGrafica(QWidget* owner, DrivFlex* grafica_, DrivFlex* servidor_, DrivFlex* llamador_,
                               const fx::strings::Table& textos_, const fx::graphs::PoliticaMarco& politica_)
    : TWGraficaGenerica(owner, grafica_, textos_), politica(politica_), servidor(servidor_),
      llamador(llamador_) {
    // A window that cannot be made leaves no empty MDI frame behind.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!libGrafica.isLoaded()) {
        // This window is a child of the frame and still under construction. Deleting the frame at
        // once would delete the child too, so it is left to the event loop, after the exception
        // has left the constructor.
        if (sub != nullptr) sub->deleteLater();
        Fallo(11, 45000, 20000);
    }
    // The methods below call these entry points without testing them, so one that is missing has
    // to stop the window here.
    const bool completo = PEcreate && PEszset && PEszget && PEprintgraph && PEgetmeta && PEvgetcellEx &&
                          PEvsetcell && PEvgetcell && PEdestroy && PEnget && PEnset && PEvget && PEvset &&
                          PEreinitialize && PEresetimage && PEresetimageEx;
    if (!completo) {
        if (sub != nullptr) sub->deleteLater();
        Fallo(1000, 45001, 20000);
    }
}

// Covers a window destroyed without a close event; after closeEvent the call returns at once.
TWMarcoGrafica::~TWMarcoGrafica() {
    FormClose();
}

void TWMarcoGrafica::Fallo(int codigo, int mensaje, int funcion) {
    // The texts are held in locals because the pointers passed on below must stay valid during the
    // call.
    const std::string libreria = textos.text(0), texto = textos.text(mensaje), nombre = textos.text(funcion);
    TSYExcepcion::LanzarExcepcion(libreria.c_str(), codigo, texto.c_str(), nombre.c_str());
}

void TWMarcoGrafica::CrearGrafica() {
    const PERect r{0, 0, width(), height()};
    hGrafica = PEcreate(fx::chart::kTipoGrafico, 0, &r, this, 1);
    conectarGrafica();
}

// Must come last in a derived constructor: it builds the image from the properties set until then
// and shows the window. The focus goes to the chart so that it receives the keys.
void TWMarcoGrafica::TerminarConstruccion() {
    HabilitarIntervalos();
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    AjustarGrafica();
    MostrarVentana();
    if (QWidget* w = ventanaGrafica()) w->setFocus();
}

void TWMarcoGrafica::Repintar() {
    if (QWidget* w = ventanaGrafica()) w->update();
}

void TWMarcoGrafica::PintarPagina(QPainter& pintor, int ancho, int alto) {
    // Leaves a margin of 8% on each side: a page 1000 wide gets an image 840 wide starting at 80.
    const int ox = ancho * 8 / 100, oy = alto * 8 / 100;
    // This resizes the chart's image for the page, so the caller has to reset it for the screen
    // afterwards, as ImprimirMarcado does.
    PEresetimageEx(hGrafica, ancho - ancho * 16 / 100, alto - alto * 16 / 100, ox, oy);
    if (auto* imagen = static_cast<const QPicture*>(PEgetmeta(hGrafica))) {
        pintor.save();
        pintor.translate(ox, oy);
        pintor.drawPicture(0, 0, *imagen);
        pintor.restore();
    }
}

// Held in a static function object so that another function can take its place and settle the
// printer without this dialog. It returns true to go on printing.
std::function<bool(QPrinter&, QWidget*)> TWMarcoGrafica::dialogoImpresion = [](QPrinter& impresora, QWidget* padre) {
    QPrintDialog dialogo(&impresora, padre);
    dialogo.setObjectName(QStringLiteral("PrintDialog1"));
    return dialogo.exec() == QDialog::Accepted;
};

bool TWMarcoGrafica::PedirImpresora(QPrinter& impresora) {
    PrepararImpresoraPDF(impresora, windowTitle());
    // Set before the dialog opens, so that landscape is only the starting choice and the user can
    // still change it there.
    impresora.setPageOrientation(QPageLayout::Landscape);
    if (dialogoImpresion(impresora, this)) return true;
    if (QWidget* w = ventanaGrafica()) w->setFocus();
    return false;
}

bool TWMarcoGrafica::EmpezarPagina(QPainter& pintor, QPrinter& impresora) {
    return EmpezarImpresion(pintor, impresora, textos.text(30739), textos.text(300));
}

void TWMarcoGrafica::ImprimirMarcado(QPrinter& impresora, const Marcar& marcar) {
    namespace c = fx::chart;
    QWidget* w = ventanaGrafica();
    if (w == nullptr) return;
    QPainter pintor;
    // The painter is started before the chart is touched, so a printer that fails to start leaves
    // the chart as it was.
    if (!EmpezarPagina(pintor, impresora)) return;
    // Keeps mouse and keys away from the chart while it carries the marks meant for paper.
    w->setEnabled(false);
    const int32_t marca = PEnget(hGrafica, c::kModoCursor) == 0 ? 0 : c::kAnotacionMarca;
    const int serie = PEnget(hGrafica, c::kSerieCursor), punto = PEnget(hGrafica, c::kPuntoCursor);
    PEresetimage(hGrafica, 0, 0);
    double x = 0, y = 0;
    // Both coordinates must be readable; otherwise marcar gets two null pointers and has to cope
    // with them.
    const bool hay = PEvgetcellEx(hGrafica, c::kDatosX, serie, punto, &x) &&
                     PEvgetcellEx(hGrafica, c::kDatosY, serie, punto, &y);
    marcar(hay ? &x : nullptr, hay ? &y : nullptr, marca, true);
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    PintarPagina(pintor, impresora.width(), impresora.height());
    NumerarPagina(pintor, PiePagina(impresora), 1, 1);
    pintor.end();
    PEresetimage(hGrafica, 0, 0);
    // The second call, with false, is the callback's turn to restore the screen state. The chart
    // is then rebuilt, so marcar must undo whatever it did in the first call.
    marcar(hay ? &x : nullptr, hay ? &y : nullptr, 0, false);
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    w->setEnabled(true);
    Repintar();
    w->setFocus();
}

void TWMarcoGrafica::GestionarMensaje(int codigo) {
    namespace c = fx::chart;
    // The range test relies on the notification codes lying between kNotificaCursor and
    // kNotificaTecla. Without a chart there is nothing to answer.
    if (codigo < c::kNotificaCursor || codigo > c::kNotificaTecla || hGrafica == 0) return;
    switch (codigo) {
    case c::kNotificaCursor:
        // Cursor notices that arrive during a redraw are dropped.
        if (!redibujando) ActualizarTextoPunto();
        break;
    case c::kNotificaDobleClic:
        if (politica.graficaEvento) GraficaDelEvento();
        break;
    case c::kNotificaPulsado:
        // The flag is cleared while the button is down and set again on release, so these two
        // cases must stay paired.
        PEnset(hGrafica, c::kNotificacionFlag, 0);
        break;
    case c::kNotificaSoltado:
        PEnset(hGrafica, c::kNotificacionFlag, 1);
        break;
    case c::kNotificaImagen:
        if (politica.curvaTolerancia) RedibujarCurva();
        break;
    case c::kNotificaZoom:
        ActualizarZoom(true, true);
        break;
    case c::kNotificaBotonDerecho:
        MostrarMenu();
        break;
    case c::kNotificaTecla: {
        int32_t tecla = 0;
        PEvget(hGrafica, c::kTecla, &tecla, 1);
        ultimaTecla = tecla;
        // 112 is the key code of F1. Letter keys are compared by their capital, so 'Z' needs no
        // test for the shift key.
        if (tecla == 112)
            fx::help::show(politica.temaAyuda);
        else if (tecla == 'Z')
            DeshacerZoom();
        break;
    }
    default:
        break;
    }
}

void TWMarcoGrafica::ActualizarTextoPunto() {
    const int serie = PEnget(hGrafica, fx::chart::kSerieCursor);
    const int punto = PEnget(hGrafica, fx::chart::kPuntoCursor);
    std::string texto;
    // The interval is passed on only if the policy wants it in the text and there is more than
    // one; otherwise it is 0.
    const int filas = DameTextoPunto(texto, serie, punto,
                                     politica.intervaloEnTexto && numIntervalos > 1 ? intervalo : 0);
    // No rows means clearing the cursor text; without this the chart would get leftover text with
    // a count of 0.
    if (filas <= 0) texto.clear();
    PEvset(hGrafica, fx::chart::kAnotacionCursor, texto.c_str(), std::max(0, filas));
    Repintar();
}

// Leaves zooming altogether and forgets the stored steps, whereas UltimoZoom goes back just one.
void TWMarcoGrafica::DeshacerZoom() {
    if (hGrafica == 0) return;
    PEnset(hGrafica, fx::chart::kHayZoom, 0);
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    ActualizarZoom(false, false);
    zooms.Vaciar();
    if (politica.curvaTolerancia) RedibujarCurva();
    if (QWidget* w = ventanaGrafica()) w->setFocus();
}

void TWMarcoGrafica::UltimoZoom() {
    if (hGrafica == 0 || zooms.Numero() == 0 || PEnget(hGrafica, fx::chart::kHayZoom) == 0) return;
    // With a single step stored, going back means the whole graph, so zooming is switched off.
    // With more, the limits taken from the stack are set on the chart, and the rebuild below shows
    // them.
    if (zooms.Numero() == 1) {
        PEnset(hGrafica, fx::chart::kHayZoom, 0);
        ActualizarZoom(false, false);
    } else {
        CZoom z;
        zooms.SacarZoom(&z);
        PEvset(hGrafica, fx::chart::kZoomMinY, &z.MinY, 1);
        PEvset(hGrafica, fx::chart::kZoomMaxY, &z.MaxY, 1);
        PEvset(hGrafica, fx::chart::kZoomMinX, &z.MinX, 1);
        PEvset(hGrafica, fx::chart::kZoomMaxX, &z.MaxX, 1);
    }
    if (politica.curvaTolerancia) RedibujarCurva();
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    Repintar();
    if (QWidget* w = ventanaGrafica()) w->setFocus();
}

std::string TWMarcoGrafica::NombreBMP(const std::string& nombre) {
    // Only the last part of the path is searched for a dot, so one in a folder name does not
    // count: "a.b/graf" becomes "a.b/graf.BMP", while "graf.png" stays as it is.
    const std::string fichero = std::filesystem::path(nombre).filename().string();
    return fichero.find('.') == std::string::npos ? nombre + ".BMP" : nombre;
}

bool TWMarcoGrafica::GuardarBMP(const std::string& nombre) {
    const std::string fichero = NombreBMP(nombre);
    update();
    bool guardar = true;
    std::error_code e;
    // With the error code this does not throw; a path that cannot be checked counts as not
    // existing, and saving is tried without asking.
    if (std::filesystem::exists(fichero, e))
        guardar = fx::messages::askYesNo(textos.text(40006), textos.text(400), fx::messages::Kind::Warning);
    const bool hecho = guardar && GuardarImagen(0, fichero);
    if (QWidget* w = ventanaGrafica()) w->setFocus();
    return hecho;
}

void TWMarcoGrafica::ExportarBMP() {
    // The form asks about replacing a file itself.
    Salvar->setOption(QFileDialog::DontConfirmOverwrite);
    if (Salvar->exec() == QDialog::Accepted && !Salvar->selectedFiles().isEmpty())
        GuardarBMP(Salvar->selectedFiles().front().toStdString());
    else if (QWidget* w = ventanaGrafica())
        w->setFocus();
}

void TWMarcoGrafica::CopiarPortapapeles() {
    GuardarImagen(1, std::string());
}

void TWMarcoGrafica::Configurar() {
    // The library is loaded at the first use and kept for later calls.
    if (!libViewers.isLoaded()) libViewers = fx::loader::Library::load("Lensdock.qlx");
    auto* fabrica = libViewers.isLoaded() ? libViewers.entry<std::remove_pointer_t<FabricaVisor>>(kSimboloFabrica)
                                          : nullptr;
    DrivFlex* visor = fabrica != nullptr ? fabrica(nullptr, parentWidget(), kVisorConfiguracion, grafica) : nullptr;
    // Fallo throws, so visor is not null from here on.
    if (visor == nullptr) Fallo(11, 45002, 20001);
    // Each call adds a viewer whose reference is held until FormClose; configurador points to the
    // newest.
    configuradores_.push_back(visor);
    configurador = visor;
    const std::string titulo = textos.text(40004);
    Comando c(kCambiarTitulo);
    // The length counts the closing zero as well.
    const TValor t(titulo.c_str(), 1, static_cast<int>(titulo.size()) + 1, 0x2000);
    c.EntrarParam(&t);
    TValorMultiple r;
    visor->ProgCom(&c, &r, 0, nullptr);
}

// An index out of range gives an empty list, so check the length before reading a word. The call
// also moves the current position of Seleccion.
std::vector<int32_t> TWMarcoGrafica::PalabrasSeleccion(int i) {
    if (i < 0 || i >= Seleccion.ObtNumArrays()) return {};
    Seleccion.Posicionar(i);
    return fx::wordsOf(Seleccion.ObtArray());
}

void TWMarcoGrafica::Entregar(fx::loader::Library& lib, const char* fichero,
                              const std::vector<std::vector<int32_t>>& registros) {
    // lib belongs to the caller and stays loaded for the next delivery. A library or entry point
    // that cannot be found ends the delivery silently.
    if (!lib.isLoaded()) lib = fx::loader::Library::load(fichero);
    if (!lib.isLoaded()) return;
    auto* fabrica = lib.entry<std::remove_pointer_t<FabricaSeleccion>>(kSimboloFabricaSeleccion);
    if (fabrica == nullptr) return;
    TValorMultiple lista;
    for (const std::vector<int32_t>& r : registros)
        fx::enterWords(&lista, r);
    DrivFlex* objeto = fabrica(nullptr, servidor, llamador, &lista);
    // The window gives up its reference at once. The object is deleted here only if nobody else
    // took one; otherwise it lives on without this window.
    if (objeto != nullptr && objeto->DecRef()) delete objeto;
}

namespace {

std::string textoDe(TValorMultiple& lista, int i) {
    if (i < 0 || i >= lista.ObtNumArrays()) return {};
    lista.Posicionar(i);
    int tamanyo = 0, numero = 0;
    const auto* p = static_cast<const char*>(lista.DamePuntero(&tamanyo, &numero));
    if (p == nullptr || tamanyo <= 0 || numero <= 0) return {};
    // Size times count covers both one long element and an array of single characters. The text
    // then ends at the first zero byte, if there is one, so padding after it is dropped.
    std::string s(p, static_cast<size_t>(tamanyo) * static_cast<size_t>(numero));
    const size_t cero = s.find('\0');
    if (cero != std::string::npos) s.resize(cero);
    return s;
}

} // namespace

std::string TWMarcoGrafica::DameNombre(int i) {
    return textoDe(Nombres, i);
}

std::string TWMarcoGrafica::DameUnidad(int i) {
    return textoDe(Unidades, i);
}

void TWMarcoGrafica::TomarDrivers() {
    for (int i = 0; i < Seleccion.ObtNumArrays(); ++i) {
        DrivFlex* d = fx::entryDriver(PalabrasSeleccion(i));
        // A driver named by several entries is taken only once, so that SoltarDrivers gives back
        // exactly one reference for each handle.
        if (d == nullptr || std::find(drivers_.begin(), drivers_.end(), d->handle()) != drivers_.end()) continue;
        d->IncRef();
        drivers_.push_back(d->handle());
    }
}

void TWMarcoGrafica::SoltarDrivers() {
    for (const int32_t h : drivers_)
        if (DrivFlex* d = DrivFlex::fromHandle(h); d != nullptr && d->DecRef()) delete d;
    drivers_.clear();
}

int TWMarcoGrafica::DameGrupo(int n, const int32_t* tamanyos, int numero) {
    if (n < 0) return -1;
    for (int g = 0; g < numero; ++g) {
        // Sizes are taken off n until it turns negative: with sizes 2 and 3, n = 3 becomes 1 and
        // then -2, so the group is 1. An n past all the groups gives the last one.
        n -= tamanyos[g];
        if (n < 0) return g;
    }
    return numero - 1;
}

void TWMarcoGrafica::FormClose() {
    if (cerrado_) return;
    // Set before anything is released, so that a second call arriving during the steps below
    // returns at once.
    cerrado_ = true;
    BorrarRegistroArmonicos();
    if (grafica != nullptr) {
        Comando c(kCerrarVista);
        TValorMultiple r;
        try {
            grafica->ProgCom(&c, &r, 0, nullptr);
        } catch (const TSYExcepcion&) {
            // A graph object that does not know the command keeps its reference; the window still closes.
        }
        grafica = nullptr; // the monitor server deletes it from now on
    }
    LiberarTrabajo();
    SoltarDrivers();
    Nombres.DeleteAll();
    Unidades.DeleteAll();
    Seleccion.DeleteAll();
    while (!configuradores_.empty()) {
        DrivFlex* v = configuradores_.back();
        // Taken off the list before its reference is dropped, so the list never holds a deleted
        // viewer.
        configuradores_.pop_back();
        if (v->DecRef()) delete v;
    }
    // It pointed to one of the viewers just given back.
    configurador = nullptr;
    LiberarRecursos();
}

void TWMarcoGrafica::closeEvent(QCloseEvent* evento) {
    FormClose();
    QWidget::closeEvent(evento);
}
