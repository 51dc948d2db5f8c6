/*
 * Shows series as a table with a date column first and one row per time. The constructor swaps the
 * caller's lists into the window, builds datos from them, sets the columns, and then restores the
 * caller's page and grouping or starts from the object's own. After that nivel and intervalo pick
 * the page: Redibujar asks datos for the row count and the caption, and DameElemento fetches the
 * cells row by row. The flag listo holds back filling until the grouping is settled. The
 * subclasses differ in nothing but the policy they pass.
 */
#include "views/tables/TWMiTabla.h"

#include "framework/driver/DrivFlex.h"
#include "framework/monitors/ServidorMonitores.h"
#include "views/shared/ReglasGrafica.h"
#include "views/shared/FusionSeries.h"
#include "views/shared/PropiedadesEventos.h"
#include "views/shared/ReunionSeries.h"
#include "views/shared/RutinasVista.h"
#include "views/tables/RegistroTablas.h"
#include "views/tables/TextosGridmill.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

// A missing entry, a non-finite number or one beyond 2e9 in size gives 0. That limit keeps the
// cast inside the int range, which ends at 2147483647. The call moves the list's position.
int entero(TValorMultiple& l, int i, int k) {
    if (i < 0 || i >= l.ObtNumArrays())
        return 0;
    l.Posicionar(i);
    if (k >= l.DameNumero())
        return 0;
    const double d = l.DameDouble(k);
    if (!std::isfinite(d) || std::fabs(d) > 2e9)
        return 0;
    return static_cast<int>(d);
}

} // namespace

TWMiTabla::TWMiTabla(QWidget* owner, DrivFlex* tabla_, ServidorMonitores* monitores_, fx::views::ColumnasSeries& c,
                     DrivFlex* listaDrivers_, const PoliticaTabla& politica_)
    : TWTablaMarco(owner, tabla_, monitores_, listaDrivers_), politica(politica_) {
    setObjectName(QLatin1String(politica.forma));
    resize(538, 371);
    listo = true;

    using namespace fx::views;
    // The lists are swapped, not copied, so the caller's columns no longer hold the data
    // afterwards.
    valores.Intercambiar(c[kValores]);
    numSeries = valores.ObtNumArrays();
    tiempos.Intercambiar(c[kTiempos]);
    intervalos.Intercambiar(c[kIntervalos]);
    numPuntos = FusionarVariables(&tiempos, &valores, &intervalos);
    unidades.Intercambiar(c[kUnidades]);
    nombres.Intercambiar(c[kNombres]);
    definiciones.Intercambiar(c[kDefiniciones]);
    decimales.Intercambiar(c[kDecimales]);
    int segundosMenor = 0;
    bool diaAnterior = false;
    if (politica.etiquetaPeriodo) {
        for (int i = 0; i < numSeries; ++i) {
            const int s = entero(definiciones, i, 2);
            // The first series sets the start value, since the initial 0 would otherwise win: 60,
            // 10 and 300 give 10. A series without this entry counts as 0.
            if (i == 0 || s < segundosMenor)
                segundosMenor = s;
        }
        diaAnterior = entero(definiciones, 0, 10) != 0;
    }
    datos = std::make_unique<fx::tables::DatosTabla>(fx::tables::DatosTabla::DeListas(
        politica.regla, tiempos, valores, unidades, nombres, decimales, intervalos, numPuntos, segundosMenor,
        diaAnterior));
    // From here on numPuntos is the number of table rows, no longer the merged points passed to
    // DeListas.
    numPuntos = datos->NumFilas();
    CrearColumnas();

    nivel = ActualizarAgrupacion(5, nivel);
    numIntervalos = datos->NumPaginas();

    TomarFuentes(c[kFuentes]);

    PonerSubtitulo();
    primerIntervalo = 0;
    ultimoIntervalo = numIntervalos - 1;
    LeerPropiedades();
    setWindowTitle(QString::fromStdString(TextoTitulo()));

    std::vector<int32_t> primera;
    if (fuentes.ObtNumArrays() > 0) {
        fuentes.Posicionar(0);
        primera = fx::wordsOf(&fuentes);
    }
    namespace r = fx::views::eventos::registro;
    // A first source with at least kPalabrasEstado words carries a page and grouping to restore;
    // with a shorter one, or no source, the object's own grouping is used.
    if (primera.size() < static_cast<size_t>(r::kPalabrasEstado)) {
        listo = false;
        AgruparComoObjeto(nivel);
        listo = true;
        RellenarLista();
    } else {
        // While listo is false CargarTabla does nothing, so the grouping step cannot fill the
        // list. It must be true again before Redibujar, which fills through CargarTabla.
        listo = false;
        AgruparComoLlamador(primera, *datos, nivel);
        listo = true;
        Redibujar(1);
    }
    ActualizarNavegacion();
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
    Mostrar();
}

TWMiTabla::~TWMiTabla() { CerrarVentana(); }

void TWMiTabla::CrearColumnas() {
    std::vector<std::string> titulos{textos.text(fx::tables::kTextoFechaMuestra)};
    for (const std::string& t : datos->TitulosColumnas())
        titulos.push_back(t);
    PonerColumnas(titulos);
    anchos = datos->Anchos();
}

std::string TWMiTabla::TextoTitulo() const {
    return datos->TituloVentana(politica.palabra ? textos.text(politica.palabra) : std::string(),
                                textos.text(fx::tables::kTextoLista));
}

std::string TWMiTabla::DameSubtitulo() const { return Subtitulo->text().toStdString(); }

void TWMiTabla::PonerSubtitulo() { Subtitulo->setText(QString::fromStdString(datos->Subtitulo(intervalo, textos, politica.etiquetaPeriodo))); }

// Sets just the number of rows; their texts come later from DameElemento.
void TWMiTabla::RellenarLista() { PonerFilas(datos->ContarFilas(intervalo)); }

void TWMiTabla::CargarTabla(int32_t) {
    if (listo)
        RellenarLista();
}

bool TWMiTabla::DameElemento(int fila, Fila& f) {
    if (actualizando)
        return false;
    f.imagen = kImagenFila;
    return datos->Fila(fila, f.texto, f.celdas, textos);
}

void TWMiTabla::Redibujar(int32_t) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CargarTabla(0);
    PonerSubtitulo();
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
    QApplication::restoreOverrideCursor();
}

// The caption is passed as a function, so it uses the intervalo in force when it is called, not
// the one at entry.
void TWMiTabla::Agrupar(int argumento) {
    AgruparPaginas(
        *datos, argumento, nivel, [this] { return datos->Subtitulo(intervalo, textos, politica.etiquetaPeriodo); },
        anchos);
}

// The division rounds down: with a fraction of 6, 12 sources hand over 2 series, while a fraction
// of 1 hands over as many as there are sources.
void TWMiTabla::MostrarGrafica() {
    Entregar("Plotmill.qlx", libGraficas, fuentes.ObtNumArrays() / politica.fraccion, nivel, intervalo);
}

void TWMiTabla::ExportarTabla() {
    Entregar("Outmill.qlx", libExportar, fuentes.ObtNumArrays() / politica.fraccion, nivel, intervalo);
}

void TWMiTabla::resizeEvent(QResizeEvent* evento) {
    TWTablaGenerica::resizeEvent(evento);
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
}

// Runs from closeEvent and again from the destructor, so its steps must bear being repeated on
// emptied lists. With anchos empty, a later resize spreads no columns.
void TWMiTabla::CerrarVentana() {
    CerrarMarco();
    anchos.clear();
    for (TValorMultiple* l : {&valores, &tiempos, &unidades, &nombres, &definiciones, &intervalos, &decimales})
        l->DeleteAll();
}

void TWMiTabla::closeEvent(QCloseEvent* evento) {
    CerrarVentana();
    TWTablaMarco::closeEvent(evento);
}

namespace {

constexpr PoliticaTabla kPoliticaRMS{"WMiTablaRMS", fx::tables::ReglaColumnas::Medida, fx::tables::kTextoPalabraRMS,
                                     6, false};
constexpr PoliticaTabla kPoliticaTHD{"WMiTablaTHD", fx::tables::ReglaColumnas::Medida, fx::tables::kTextoPalabraTHD,
                                     6, false};
constexpr PoliticaTabla kPoliticaFP{"WMiTablaFP", fx::tables::ReglaColumnas::FactorPotencia, 0, 1, false};

} // namespace

// The base constructor draws and shows the window before this class is constructed, so an override
// added here would take no part in that first drawing.
TWMiTablaRMS::TWMiTablaRMS(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores,
                           fx::views::ColumnasSeries& columnas, DrivFlex* lista)
    : TWMiTabla(owner, tabla, monitores, columnas, lista, kPoliticaRMS) {}

TWMiTablaTHD::TWMiTablaTHD(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores,
                           fx::views::ColumnasSeries& columnas, DrivFlex* lista)
    : TWMiTabla(owner, tabla, monitores, columnas, lista, kPoliticaTHD) {}

TWMiTablaFP::TWMiTablaFP(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores,
                         fx::views::ColumnasSeries& columnas, DrivFlex* lista)
    : TWMiTabla(owner, tabla, monitores, columnas, lista, kPoliticaFP) {}

// Kind 0, and every kind no family shows yet, is the generic window's.
const fx::tables::RegistroTabla kRegistroGenerica{0, &fx::tables::CrearVentana<TWMiTabla>};
// A kind registered here gets its own policy instead of the generic one.
const fx::tables::RegistroTabla kRegistroFP{1, &fx::tables::CrearVentana<TWMiTablaFP>};
const fx::tables::RegistroTabla kRegistroTHD{4, &fx::tables::CrearVentana<TWMiTablaTHD>};
const fx::tables::RegistroTabla kRegistroRMS{5, &fx::tables::CrearVentana<TWMiTablaRMS>};
