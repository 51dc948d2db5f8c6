/*
 * Shows a recording one interval at a time in a list, for several table kinds that differ in their
 * data and in the share of sources they hand over. A concrete class first builds its data object
 * from the column lists; the shared constructor then takes the sources, opens on interval 0 or on
 * the one named in a restore record, and shows the window. After that `datos` turns `intervalo`
 * into `filas`, and the list reads these back through DameElemento. CargarTabla and Redibujar both
 * load through RecargarRegistro, but Redibujar also renews the subtitle and the column layout.
 */
#include "views/tables/TWTablaIntervalos.h"

#include "views/tables/DatosOndas.h"

#include "framework/driver/DrivFlex.h"
#include "views/shared/PropiedadesEventos.h"
#include "views/shared/ReunionSeries.h"
#include "views/tables/RegistroTablas.h"
#include "views/tables/TextosGridmill.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>

#include <algorithm>

namespace {

using fx::tables::FamiliaArmonicos;
using fx::tables::FamiliaOndas;

std::unique_ptr<fx::tables::DatosIntervalos> armonicos(FamiliaArmonicos f, fx::views::ColumnasSeries& c) {
    using namespace fx::views;
    // One window class serves both 24-hour kinds, so the type of the first definition decides
    // here: 17 switches the family to Tensiones24, anything else stays Armonicos24.
    if (f == FamiliaArmonicos::Armonicos24 && TipoDato(c[kDefiniciones], 0) == 17)
        f = FamiliaArmonicos::Tensiones24;
    const bool h24 = f == FamiliaArmonicos::Armonicos24 || f == FamiliaArmonicos::Tensiones24;
    // The 24-hour families keep default decimals for the fundamental; LeerDecimalesFundamental is
    // asked only for the others.
    const fx::tables::DecimalesFundamental d = h24 ? fx::tables::DecimalesFundamental{} : fx::tables::LeerDecimalesFundamental(f);
    return std::make_unique<fx::tables::DatosArmonicos>(
        fx::tables::DatosArmonicos::DeListas(f, c[kValores], c[kTiempos], c[kUnidades], c[kNombres], c[kIntervalos],
                                             c[kEtiquetas], c[kDecimales], c[kTiemposPagina], d));
}

std::unique_ptr<fx::tables::DatosIntervalos> ondas(FamiliaOndas f, fx::views::ColumnasSeries& c) {
    using namespace fx::views;
    return std::make_unique<fx::tables::DatosOndas>(fx::tables::DatosOndas::DeListas(
        f, c[kValores], c[kTiempos], c[kUnidades], c[kNombres], c[kIntervalos], c[kDecimales], c[kTiemposPagina]));
}

} // namespace

// `datos_` is built by the concrete class before this body runs, so it is ready when TomarFuentes
// takes the sources column. `fraccion` is kept at 1 or more because the hand-overs divide by it.
TWTablaIntervalos::TWTablaIntervalos(QWidget* owner, DrivFlex* tabla_, ServidorMonitores* monitores_,
                                     fx::views::ColumnasSeries& c, DrivFlex* listaDrivers_, const char* forma,
                                     int fraccion_, std::unique_ptr<fx::tables::DatosIntervalos> datos_)
    : TWTablaMarco(owner, tabla_, monitores_, listaDrivers_), fraccion(std::max(1, fraccion_)),
      datos(std::move(datos_)) {
    setObjectName(QLatin1String(forma));
    resize(538, 371);
    // Agrupar does nothing in these tables, so both grouping actions stay disabled.
    accion("Group")->setEnabled(false);
    accion("Ungroup")->setEnabled(false);
    TomarFuentes(c[fx::views::kFuentes]);

    const int n = datos->NumIntervalos();
    numIntervalos = n;
    intervalo = 0;
    primerIntervalo = 0;
    // Without intervals the last index stays 0 instead of becoming -1; with 5 intervals it is 4.
    ultimoIntervalo = std::max(n - 1, 0);
    Subtitulo->setText(QString::fromStdString(datos->Subtitulo(intervalo)));
    ActualizarPistas(datos->NumIntervalos());
    LeerPropiedades();
    setWindowTitle(QString::fromStdString(datos->TituloVentana(textos)));

    std::vector<int32_t> primera;
    if (fuentes.ObtNumArrays() > 0) {
        fuentes.Posicionar(0);
        primera = fx::wordsOf(&fuentes);
    }
    namespace r = fx::views::eventos::registro;
    // A first source shorter than a state record, or no source at all, means a fresh opening on
    // interval 0. The subtitle set above already fits that interval, so loading the rows is
    // enough.
    if (primera.size() < static_cast<size_t>(r::kPalabrasEstado)) {
        RecargarRegistro(1);
    } else {
        // A restore record's page is the interval; its grouping is not used here.
        intervalo = primera.size() > static_cast<size_t>(r::kIntervalo) ? std::clamp(primera[r::kIntervalo], 0, std::max(n - 1, 0)) : 0;
        // The interval may have changed, so the full redraw is needed to bring the subtitle into
        // line with it. The clamp above turns a stored 9 into 4 when there are 5 intervals, and
        // gives 0 when there are none.
        Redibujar(1);
    }
    ActualizarNavegacion();
    // The hints add a position only to enabled actions, so they are written again after the
    // navigation update.
    ActualizarPistas(datos->NumIntervalos());
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
    Mostrar();
}

// CerrarMarco works once; the repeated call in the base destructor returns at once.
TWTablaIntervalos::~TWTablaIntervalos() { CerrarMarco(); }

std::string TWTablaIntervalos::DameSubtitulo() const { return Subtitulo->text().toStdString(); }

// A nonzero `reconstruir` also renews the headings and `anchos`; zero replaces the rows alone. The
// first load must pass nonzero, or there would be no widths to lay out.
void TWTablaIntervalos::RecargarRegistro(int reconstruir) {
    if (reconstruir) {
        PonerColumnas(datos->Cabecera(textos));
        anchos = datos->Anchos();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // `filas` must be replaced before PonerFilas, which makes the list ask for its rows again
    // through DameElemento.
    filas = datos->Filas(intervalo, textos);
    PonerFilas(static_cast<int>(filas.size()));
    QApplication::restoreOverrideCursor();
}

void TWTablaIntervalos::CargarTabla(int32_t reconstruir) {
    RecargarRegistro(reconstruir);
    ActualizarPistas(datos->NumIntervalos());
}

void TWTablaIntervalos::Redibujar(int32_t reconstruir) {
    // Qt stacks override cursors, so the pair inside RecargarRegistro leaves this one in force
    // until the layout is done.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RecargarRegistro(reconstruir);
    Subtitulo->setText(QString::fromStdString(datos->Subtitulo(intervalo)));
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
    ActualizarPistas(datos->NumIntervalos());
    QApplication::restoreOverrideCursor();
}

bool TWTablaIntervalos::DameElemento(int fila, Fila& f) {
    // Refuses rows while an update is under way and any index outside `filas`: with 3 rows, 0 to 2
    // are answered.
    if (actualizando || fila < 0 || fila >= static_cast<int>(filas.size()))
        return false;
    f.texto = filas[fila].texto;
    f.imagen = kImagenFila;
    f.celdas = filas[fila].celdas;
    return true;
}

void TWTablaIntervalos::MostrarGrafica() {
    // The division drops the remainder: 12 sources with a `fraccion` of 6 hand over 2, while 5
    // give 0 and Entregar shows its warning instead.
    Entregar("Plotmill.qlx", libGraficas, fuentes.ObtNumArrays() / fraccion, 4, intervalo);
}

void TWTablaIntervalos::ExportarTabla() {
    Entregar("Outmill.qlx", libExportar, fuentes.ObtNumArrays() / fraccion, 4, intervalo);
}

// The widths are shared out again at the new size; before the first load and after closing,
// `anchos` is empty and zero columns are passed.
void TWTablaIntervalos::resizeEvent(QResizeEvent* evento) {
    TWTablaGenerica::resizeEvent(evento);
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
}

void TWTablaIntervalos::closeEvent(QCloseEvent* evento) {
    // With `filas` empty, DameElemento answers false to any request that still arrives during
    // closing.
    anchos.clear();
    filas.clear();
    TWTablaMarco::closeEvent(evento);
}

// Harmonics and 24-hour harmonics hand over one variable in six, the waves one in two, disturbances all.
TWMiTablaARM::TWMiTablaARM(QWidget* o, DrivFlex* t, ServidorMonitores* m, fx::views::ColumnasSeries& c, DrivFlex* l)
    : TWTablaIntervalos(o, t, m, c, l, "WMiTablaARM", 6, armonicos(FamiliaArmonicos::Armonicos, c)) {}

TWMiTablaARMAN::TWMiTablaARMAN(QWidget* o, DrivFlex* t, ServidorMonitores* m, fx::views::ColumnasSeries& c,
                               DrivFlex* l)
    : TWTablaIntervalos(o, t, m, c, l, "WMiTablaARMAN", 6, armonicos(FamiliaArmonicos::ArmonicosCorriente, c)) {}

TWMiTablaIARM::TWMiTablaIARM(QWidget* o, DrivFlex* t, ServidorMonitores* m, fx::views::ColumnasSeries& c,
                             DrivFlex* l)
    : TWTablaIntervalos(o, t, m, c, l, "WMiTablaIARM", 6, armonicos(FamiliaArmonicos::Interarmonicos, c)) {}

// The divisor is 1 here, so 12 sources are all handed over, where the divisor 6 of the other
// harmonic classes would give 2.
TWMiTablaARMH24::TWMiTablaARMH24(QWidget* o, DrivFlex* t, ServidorMonitores* m, fx::views::ColumnasSeries& c,
                                 DrivFlex* l)
    : TWTablaIntervalos(o, t, m, c, l, "WMiTablaARMH24", 1, armonicos(FamiliaArmonicos::Armonicos24, c)) {}

TWMiTablaFO::TWMiTablaFO(QWidget* o, DrivFlex* t, ServidorMonitores* m, fx::views::ColumnasSeries& c, DrivFlex* l)
    : TWTablaIntervalos(o, t, m, c, l, "WMiTablaFO", 2, ondas(FamiliaOndas::Ondas, c)) {}

TWMiTablaFOAN::TWMiTablaFOAN(QWidget* o, DrivFlex* t, ServidorMonitores* m, fx::views::ColumnasSeries& c,
                             DrivFlex* l)
    : TWTablaIntervalos(o, t, m, c, l, "WMiTablaFOAN", 2, ondas(FamiliaOndas::OndasCorriente, c)) {}

TWMiTablaPER::TWMiTablaPER(QWidget* o, DrivFlex* t, ServidorMonitores* m, fx::views::ColumnasSeries& c, DrivFlex* l)
    : TWTablaIntervalos(o, t, m, c, l, "WMiTablaPER", 1, ondas(FamiliaOndas::Perturbaciones, c)) {}

const fx::tables::RegistroTabla kRegistroARM{3, &fx::tables::CrearVentana<TWMiTablaARM>};
const fx::tables::RegistroTabla kRegistroARMAN{16, &fx::tables::CrearVentana<TWMiTablaARMAN>};
const fx::tables::RegistroTabla kRegistroIARM{21, &fx::tables::CrearVentana<TWMiTablaIARM>};
const fx::tables::RegistroTabla kRegistroARMH24{13, &fx::tables::CrearVentana<TWMiTablaARMH24>};
// Kind 17 opens the same class as kind 13; `armonicos` tells them apart by the type in the
// definitions.
const fx::tables::RegistroTabla kRegistroARMH24V{17, &fx::tables::CrearVentana<TWMiTablaARMH24>};
const fx::tables::RegistroTabla kRegistroFO{2, &fx::tables::CrearVentana<TWMiTablaFO>};
const fx::tables::RegistroTabla kRegistroFOAN{15, &fx::tables::CrearVentana<TWMiTablaFOAN>};
const fx::tables::RegistroTabla kRegistroPER{6, &fx::tables::CrearVentana<TWMiTablaPER>};
