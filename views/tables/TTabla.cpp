/*
 * Splits the chosen series into tables and opens a window for each. A builder passes the gathered
 * series to the shared grouping code, whose callback makes a per-table object for each group of
 * columns. That object finds the data kind, keeps the columns the kind needs, has the registered
 * constructor build the window, and reads title, subtitle and step back from it. Later notices,
 * such as print and close, come in through GestionarEncuesta, where the object may be deleted.
 */
#include "views/tables/TTabla.h"

#include "framework/driver/Fabricas.h"
#include "framework/driver/TextosComunes.h"
#include "framework/monitors/ServidorMonitores.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "framework/driver/Lensdock.h"
#include "platform/loader.h"
#include "platform/messages.h"
#include "views/tables/RegistroTablas.h"
#include "views/tables/TWTablaGenerica.h"
#include "views/tables/TextosGridmill.h"
#include "views/shared/EntregaVistas.h"
#include "views/shared/ReunionSeries.h"
#include "views/shared/SeleccionSeries.h"
#include "views/shared/forms/DestinoVistas.h"
#include "views/shared/forms/TTWLevels.h"
#include "views/shared/forms/TextosFiltros.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <type_traits>

namespace {

using fx::tables::textosGridmill;

constexpr int kServicioImprimir = 800;
constexpr int kLargoDescripcion = 78;

using fx::views::formaPrincipal;


// Tables compare units by their texts alone.
bool mismaUnidad(std::string_view a, std::string_view b) { return a == b; }

// Kinds whose tables are grouped by periods.
bool agrupable(int tipo) {
    switch (tipo) {
    case 0: case 1: case 4: case 5: case 10: case 11: case 14: case 19: return true;
    default: return false;
    }
}

} // namespace

TTabla::TTabla(ServidorMonitores* servidor, DrivFlex* lista) : servidor_(servidor), lista_(lista) {
    Servidor = servidor;
}

void TTabla::registrarImprimir() { EntrarServicio(kServicioImprimir, "Imprimir", "Nos Imprime la Tabla", 1, 1); }

void TTabla::SeleccionarVariables(TValorMultiple* resultado) {
    fx::views::SeleccionarVariables(resultado, servidor_, lista_, formaPrincipal(), textosGridmill(),
                                    {fx::tables::kTextoSinLensdock, fx::tables::kFuncionSeleccionar,
                                     fx::tables::kTextoSinElementos, fx::tables::kTextoAviso, fx::tables::kTextoSelector});
}

// The new objects are only listed in creadas_, not owned by it.
void TTabla::CrearTablas(fx::views::SeriesReunidas& reunidas) {
    // A per-table object per table.
    fx::views::DestinoVistas destino(
        textosGridmill(), {fx::tables::kTextoEjes, fx::tables::kTextoAviso, fx::tables::kTextosNiveles},
        [this](fx::views::ColumnasSeries& grupo) { creadas_.push_back(new TTabla(servidor_, grupo, lista_)); });
    fx::views::CrearGraficas(reunidas, destino, &mismaUnidad);
}

TTabla::TTabla(ServidorMonitores* servidor, fx::views::ColumnasSeries& columnas, DrivFlex* lista)
    : servidor_(servidor), lista_(lista) {
    Servidor = servidor;
    TipoObjeto = 5;
    registrarImprimir();
    // Calls the base directly: this class's own SetAlias and SetDescripcion also pass the change
    // to the window, which does not exist yet.
    DrivFlexBasico::SetAlias("");
    std::string descripcion = TomarString(&textosGridmill(), fx::tables::kTextoDescripcion);
    if (descripcion.size() > kLargoDescripcion)
        descripcion.resize(kLargoDescripcion);
    DrivFlexBasico::SetDescripcion(descripcion.c_str());
    descripcionGuardada_ = descripcion;
    GenerarListaComandos();
    GenerarTablas(nullptr);
    // Must run before the columns are cut down and the constructor looked up, as both depend on
    // tipo_; the page adjustment below needs agrupacion_ from it.
    DetectarTipo(columnas);
    if (agrupacion_ < 0)
        AjustarPaginaGeneral();
    LeerColores();
    SalvarVariables();

    columnas.conservar(fx::tables::columnasDeTipo(tipo_));
    fx::tables::CrearTabla crear = fx::tables::tablaDeTipo(tipo_);
    // Without a constructor for the kind or for kind 0, the object stays without a window and
    // ventana_ remains null.
    if (!crear)
        return;
    ventana_ = crear(formaPrincipal(), this, servidor_, columnas, lista_);
    // The window has taken what it keeps by now, so the rest is emptied even when the constructor
    // answered null.
    columnas.vaciar();
    if (ventana_)
        LeerDeVentana();
}

// Defined here because the header only declares Tabla, and unique_ptr needs the complete type to
// delete it.
TTabla::~TTabla() = default;

void TTabla::DetectarTipo(fx::views::ColumnasSeries& columnas) {
    using namespace fx::views;
    TValorMultiple& def = columnas[kDefiniciones];
    const int n = def.ObtNumArrays();
    agrupacion_ = -1;
    for (int i = 0; i < n; ++i) {
        // Each pass overwrites the one before, so the last series decides kind and grouping. A
        // negative kind counts as 0, the generic one; without series the kind keeps its initial 0
        // and the grouping is -1.
        tipo_ = std::max(0, TipoDato(def, i));
        if (agrupable(tipo_)) {
            agrupacion_ = 4;
            // The level is the fourth word of the first source entry; with no entry or fewer than
            // four words it stays 4.
            if (columnas[kFuentes].ObtNumArrays() > 0) {
                columnas[kFuentes].Posicionar(0);
                const std::vector<int32_t> w = fx::wordsOf(&columnas[kFuentes]);
                if (w.size() >= 4)
                    agrupacion_ = w[3];
            }
        } else {
            agrupacion_ = -1;
        }
    }
    // Kinds 10, 11 and 19 always count as three series, however many definitions came in.
    numSeries_ = tipo_ == 10 || tipo_ == 11 || tipo_ == 19 ? 3 : n;
}

void TTabla::LeerDeVentana() {
    // An index outside 0 to 16 leaves the window's own colour in place.
    for (int k = 0; k < 3; ++k)
        if (colores_[k] >= 0 && colores_[k] <= 16)
            aplicarColor(ventana_, k, colores_[k]);
    // Current and saved copies start out equal, here as for subtitle and step.
    titulo_ = tituloGuardado_ = ventana_->windowTitle().toStdString();
    // The subtitle comes from the window, so the base setter stores it without sending it back.
    if (auto* s = ventana_->findChild<QLabel*>(QStringLiteral("Subtitulo")))
        DrivFlexBasico::SetAlias(s->text().toStdString().c_str());
    subtituloGuardado_ = Alias();
    paso_ = pasoGuardado_ = std::to_string(ventana_->DamePaso());
    // The description goes the other way, from this object to the window.
    ventana_->SetDescripcion(Descripcion());
}

int TTabla::GenerarListaComandos() {
    fx::views::RegistrarAvisoCierre(*this);
    return 0;
}

// Printing answers false when there is no window. On release the server destroys the object if
// there is one; otherwise it deletes itself.
int TTabla::GestionarEncuesta(int codigo, Comando*, TValorMultiple*) {
    // Deleted before the notice returns: nothing after `soltar` may touch this object.
    return fx::views::EncuestaVista(
        *this, codigo, [this] { return ventana_ != nullptr && (ventana_->Imprimir(), true); },
        [this] { ventana_ = nullptr; }, [this] { servidor_ ? servidor_->Destruyeme(this, true) : delete this; });
}

// The shared dialogs placed here (the levels dialog) take their texts from Gridmill's table.
const fx::strings::Table& fx::views::textosLibreria() { return textosGridmill(); }
