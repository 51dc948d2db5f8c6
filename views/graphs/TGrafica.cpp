/*
 * Builds the graph objects and ties each one to its chart window. A builder turns the gathered
 * series into per-graph objects; the constructor of each prepares its property pages and settings,
 * has the window made for its kind, and then binds the chart library to read the title, subtitle,
 * axis style and step back from it. From then on the window's messages come in through
 * GestionarEncuesta, which also ends the object's life.
 */
#include "views/graphs/TGrafica.h"

#include "framework/driver/TextosComunes.h"
#include "framework/monitors/ServidorMonitores.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "framework/driver/Lensdock.h"
#include "platform/chart/pegrp.h"
#include "platform/chart/propiedades.h"
#include "platform/loader.h"
#include "platform/messages.h"
#include "views/shared/ReglasGrafica.h"
#include "views/graphs/RegistroVentanas.h"
#include "views/graphs/TWGraficaGenerica.h"
#include "views/graphs/TextosPlotmill.h"
#include "views/shared/EntregaVistas.h"
#include "views/shared/ReunionSeries.h"
#include "views/shared/SeleccionSeries.h"
#include "views/shared/forms/DestinoVistas.h"
#include "views/shared/forms/TTWLevels.h"
#include "views/shared/forms/ListaFuentes.h"
#include "views/shared/forms/TextosFiltros.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>

#include <type_traits>

namespace {

using fx::graphs::textosPlotmill;

constexpr int kServicioImprimir = 800;
// Leaves out the terminating zero, hence the + 1 on the buffer that takes both title and subtitle.
constexpr int kTamanyoTitulo = 548;

using fx::views::formaPrincipal;

bool mismaUnidad(std::string_view a, std::string_view b) { return fx::graphs::MismaUnidad(a, b); }

} // namespace

TGrafica::TGrafica(ServidorMonitores* servidor, DrivFlex* lista) : servidor_(servidor), lista_(lista) {
    Servidor = servidor;
}

void TGrafica::registrarImprimir() { EntrarServicio(kServicioImprimir, "Imprimir", "Nos Imprime la grafica", 1, 1); }

void TGrafica::SeleccionarVariables(TValorMultiple* resultado) {
    fx::views::SeleccionarVariables(resultado, servidor_, lista_, formaPrincipal(), textosPlotmill(),
                                    {fx::graphs::kTextoSinLensdock, fx::graphs::kFuncionSeleccionar,
                                     fx::graphs::kTextoSinElementos, fx::graphs::kTextoAviso, fx::graphs::kTextoSelector});
}

void TGrafica::CrearGraficas(fx::views::SeriesReunidas& reunidas) {
    // A per-graph object per chart; a kind no window family shows gets none.
    fx::views::DestinoVistas destino(
        textosPlotmill(), {fx::graphs::kTextoEjes, fx::graphs::kTextoAviso, fx::graphs::kTextosNiveles},
        [this](fx::views::ColumnasSeries& grupo) {
            // The kind comes from ajustesDeTipo over the same columns that the constructor will
            // use, so this test and the constructor's own lookup agree.
            if (fx::graphs::ventanaDeTipo(fx::graphs::ajustesDeTipo(grupo).tipo))
                creadas_.push_back(new TGrafica(servidor_, grupo, lista_));
        });
    fx::views::CrearGraficas(reunidas, destino, &mismaUnidad);
}

TGrafica::TGrafica(ServidorMonitores* servidor, fx::views::ColumnasSeries& columnas, DrivFlex* lista)
    : servidor_(servidor), lista_(lista) {
    Servidor = servidor;
    TipoObjeto = 5;
    registrarImprimir();
    DrivFlexBasico::SetAlias("");
    const std::string descripcion = TomarString(&textosPlotmill(), fx::graphs::kTextoDescripcion);
    DrivFlexBasico::SetDescripcion(descripcion.c_str());
    descripcionGuardada_ = descripcion;
    GenerarListaComandos();
    // Must come before AjustarPaginas, which changes and deletes these pages by index.
    GenerarTablas(nullptr);

    ajustes_ = fx::graphs::ajustesDeTipo(columnas);
    anotaciones_ = ajustes_.anotaciones;
    agrupacion_ = ajustes_.agrupacion;
    cursor_ = ajustes_.cursor;
    // Needs ajustes_ and the pages. LeerPropiedades then sizes the colour and line type lists from
    // the series count, and SalvarVariables takes the first snapshot for Cancel.
    AjustarPaginas();
    LeerPropiedades();
    SalvarVariables();

    columnas.conservar(fx::graphs::columnasDeTipo(ajustes_.tipo));
    fx::graphs::CrearVentana crear = fx::graphs::ventanaDeTipo(ajustes_.tipo);
    if (!crear)
        return;
    ventana_ = crear(formaPrincipal(), this, servidor_, columnas, lista_, textosPlotmill());
    columnas.vaciar();
    if (!ventana_)
        return;
    // Held across the binding, so that closing the window on a failure cannot release this object.
    IncRef();
    try {
        EnlazarGrafica();
    } catch (...) {
        // Closing may already delete the widget; the QPointer then turns null and the delete below
        // does nothing. Inside an MDI area the surrounding subwindow is closed instead, and takes
        // the chart window with it.
        QPointer<QWidget> v(ventana_);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(v->parentWidget()))
            v = sub;
        v->close();
        delete v.data();
        ventana_ = nullptr;
        DecRef();
        throw;
    }
    DecRef();
}

TGrafica::~TGrafica() = default;

int TGrafica::GenerarListaComandos() {
    fx::views::RegistrarAvisoCierre(*this);
    return 0;
}

// Hands the shared handler three actions: print, forget the window, and destroy the object.
// Printing reports true whenever there is a window, because the comma operator discards what
// Imprimir gives. Without a monitor server the object deletes itself directly.
int TGrafica::GestionarEncuesta(int codigo, Comando*, TValorMultiple*) {
    // The monitor server deletes the last reference's object later, from its timer.
    return fx::views::EncuestaVista(
        *this, codigo, [this] { return ventana_ != nullptr && (ventana_->Imprimir(), true); },
        [this] { ventana_ = nullptr; }, [this] { servidor_ ? servidor_->Destruyeme(this, false) : delete this; });
}

void TGrafica::EnlazarGrafica() {
    enlazarEntradas(ventana_->DameLibreriaGrafica());
    const int32_t h = ventana_->DameHandleGrafica();
    // The calls below and the property setters go through these pointers. The exception lands in
    // the constructor's catch, which closes the window.
    if (!PEnset || !PEnget || !PEszset || !PEszget || !PEreinitialize || !PEresetimage || !PEvset || !PEvget)
        fx::driver::lanzarDe(textosPlotmill(), 11, fx::graphs::kTextoSinLensdock, fx::graphs::kFuncionConstructor);

    char texto[kTamanyoTitulo + 1] = {};
    PEszget(h, fx::chart::kTitulo, texto, kTamanyoTitulo);
    // SalvarVariables ran before the window existed, so the saved copies are filled here too;
    // otherwise Cancel would blank the title.
    titulo_ = tituloGuardado_ = texto;
    hayTitulo_ = hayTituloGuardado_ = true;
    // Keeps the title from passing for the subtitle if the next call writes nothing.
    texto[0] = 0;
    PEszget(h, fx::chart::kSubtitulo, texto, kTamanyoTitulo);
    DrivFlexBasico::SetAlias(texto);
    subtituloGuardado_ = Alias();

    // The inverse of kMetodos in TGraficaPropiedades.cpp: style 17 gives type 1 and style 1 gives
    // type 3. An unlisted style leaves tipo_ at its initial 0.
    switch (PEnget(h, fx::chart::kEstiloEje)) {
    case 0: tipo_ = 0; break;
    case 17: tipo_ = 1; break;
    case 2: tipo_ = 2; break;
    case 1: tipo_ = 3; break;
    case 3: tipo_ = 4; break;
    default: break;
    }
    tipoGuardado_ = tipo_;
    paso_ = pasoGuardado_ = std::to_string(ventana_->DamePaso());

    const auto& lista = fx::views::ListaFuentes();
    // Main, subtitle and label font, in the order of fuentes_. An index outside the list, such as
    // -1, leaves the chart's own font.
    const int propiedades[3] = {2445, 2485, 2525};
    for (int k = 0; k < 3; ++k)
        if (fuentes_[k] >= 0 && fuentes_[k] < static_cast<int>(lista.size()))
            PEszset(h, propiedades[k], lista[fuentes_[k]].c_str());

    PEreinitialize(h);
    PEresetimage(h, 0, 0);
}

// The shared dialogs placed here (the levels dialog) take their texts from Plotmill's table.
const fx::strings::Table& fx::views::textosLibreria() { return textosPlotmill(); }
