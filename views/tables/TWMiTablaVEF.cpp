/*
 * Shows a set of series sharing one time axis, one page per record, where a page is a range of
 * samples. The constructor copies the columns, fits values and page ranges to the axis, and opens
 * the page asked for in the caller's record. RangoPagina turns the current page into a start and
 * an end time; CargarTabla counts the samples between them and DameElemento finds the sample of
 * each row through the same cursor and range. Both therefore have to see the same intervalo, and a
 * page change must go through Redibujar.
 */
#include "views/tables/TWMiTablaVEF.h"

#include "framework/driver/DrivFlex.h"
#include "views/shared/PropiedadesEventos.h"
#include "views/shared/ReunionSeries.h"
#include "views/shared/RutinasVista.h"
#include "views/tables/RegistroTablas.h"
#include "views/tables/TextosGridmill.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Gives 0 for a missing, non-finite or out-of-range value, which is why a series without a
// definition counts below as period 0.
int32_t entero(const std::vector<double>& v, size_t i) {
    if (i >= v.size() || !std::isfinite(v[i]) || std::fabs(v[i]) > 2e9) return 0;
    return static_cast<int32_t>(v[i]);
}

} // namespace

TWMiTablaVEF::TWMiTablaVEF(QWidget* owner, DrivFlex* tabla_, ServidorMonitores* monitores_,
                           fx::views::ColumnasSeries& c, DrivFlex* listaDrivers_)
    : TWTablaMarco(owner, tabla_, monitores_, listaDrivers_) {
    using namespace fx::views;
    setObjectName(QStringLiteral("WMiTablaVEF"));
    resize(538, 371);
    accion("MegaConfig")->setVisible(false);
    accion("megaconfigurar1")->setVisible(false);
    accion("Group")->setEnabled(false);
    accion("Ungroup")->setEnabled(false);

    // The first series' times serve as the axis for all of them.
    tiempos = TiemposEntrada(c[kTiempos], 0);
    std::vector<std::string> nombres, unidades;
    periodoMinimo = INT32_MAX;
    for (int i = 0; i < c[kValores].ObtNumArrays(); ++i) {
        Serie s;
        s.valores = DoblesEntrada(c[kValores], i);
        // Each series is cut or padded to the length of the axis, so DameElemento can index any of
        // them with a sample number of the axis without a check.
        s.valores.resize(tiempos.size(), kSinDato);
        const std::vector<double> d = DoblesEntrada(c[kDecimales], i);
        s.decimales = d.empty() ? 0 : entero(d, 0);
        series.push_back(std::move(s));
        nombres.push_back(TextoEntrada(c[kNombres], i));
        unidades.push_back(TextoEntrada(c[kUnidades], i));
        const std::vector<double> def = DoblesEntrada(c[kDefiniciones], i);
        // Keeps the smallest period of the series; with no series it stays at INT32_MAX.
        periodoMinimo = std::min(periodoMinimo, entero(def, 2));
        if (i == 0) diaAnterior = entero(def, 10) != 0;
    }
    numSeries = static_cast<int>(series.size());
    numPuntos = static_cast<int>(tiempos.size());
    std::vector<std::string> titulos{textos.text(fx::tables::kTextoFechaMuestra)};
    for (const std::string& t : fx::tables::TitulosColumnas(nombres, unidades))
        titulos.push_back(t);
    PonerColumnas(titulos);
    // Equal whole shares of 100: three series get 33 each. The test avoids a division by zero when
    // there are none.
    anchos.assign(series.size(), series.empty() ? 0 : 100 / static_cast<int>(series.size()));

    // Sample ranges beyond the samples are brought into them.
    const std::vector<double> intervalos = DoblesEntrada(c[kIntervalos], 0);
    const int ultimo = numPuntos - 1;
    // The values come in pairs of first and last sample, and an odd one at the end is ignored.
    // With 100 samples the pair 90, 150 becomes 90, 99; a value that is not finite becomes 0.
    // Without samples no page is made, so RangoPagina never indexes an empty axis.
    for (size_t k = 0; numPuntos > 0 && 2 * k + 1 < intervalos.size(); ++k) {
        auto acotar = [&](double d) { return std::isfinite(d) ? static_cast<int>(std::clamp(d, 0.0, double(ultimo))) : 0; };
        paginas.emplace_back(acotar(intervalos[2 * k]), acotar(intervalos[2 * k + 1]));
    }
    registros = TiemposEntrada(c[kTiemposPagina], 0);
    numIntervalos = static_cast<int>(paginas.size());
    primerIntervalo = 0;
    ultimoIntervalo = numIntervalos - 1;
    TomarFuentes(c[kFuentes]);

    PonerSubtitulo();
    ActualizarPistas(ultimoIntervalo + 1);
    LeerPropiedades();
    setWindowTitle(QString::fromStdString(fx::tables::TituloVentana(nombres, textos.text(fx::tables::kTextoLista))));
    std::vector<int32_t> primera;
    if (fuentes.ObtNumArrays() > 0) {
        fuentes.Posicionar(0);
        primera = fx::wordsOf(&fuentes);
    }
    namespace r = fx::views::eventos::registro;
    if (primera.size() >= static_cast<size_t>(r::kPalabrasEstado)) {
        // A four-word record has no page: the first.
        const int pedida = primera.size() > static_cast<size_t>(r::kIntervalo) ? primera[r::kIntervalo] : 0;
        // A page out of range goes to the nearest one: page 12 of 5 opens index 4. With no pages
        // the result is 0.
        intervalo = std::clamp(pedida, 0, std::max(numIntervalos - 1, 0));
        Redibujar(1);
    } else {
        CargarTabla(0);
    }
    ActualizarNavegacion();
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
    Mostrar();
}

TWMiTablaVEF::~TWMiTablaVEF() { CerrarMarco(); }

std::string TWMiTablaVEF::DameSubtitulo() const { return Subtitulo->text().toStdString(); }

void TWMiTablaVEF::PonerSubtitulo() {
    // Without records there is no stamp to show.
    std::string s;
    // There may be fewer stamps than pages, so the index is checked against both.
    if (intervalo >= 0 && intervalo < numIntervalos && static_cast<size_t>(intervalo) < registros.size())
        s = registros[static_cast<size_t>(intervalo)].ObtTexto(' ', '.', 0, 0, -1);
    Subtitulo->setText(QString::fromStdString(s));
}

// Answers false when there are no pages, leaving both times untouched. The page number is clamped,
// and the sample numbers were already brought within the axis by the constructor.
bool TWMiTablaVEF::RangoPagina(TTiempo& desde, TTiempo& hasta) const {
    if (paginas.empty()) return false;
    const auto& p = paginas[static_cast<size_t>(std::clamp(intervalo, 0, numIntervalos - 1))];
    desde = tiempos[static_cast<size_t>(p.first)];
    hasta = tiempos[static_cast<size_t>(p.second)];
    return true;
}

void TWMiTablaVEF::CargarTabla(int32_t) {
    // The cursor is emptied before the count, as what it holds may belong to the page shown
    // before.
    cursor.Vaciar();
    TTiempo desde, hasta;
    PonerFilas(RangoPagina(desde, hasta) ? fx::tables::CursorFilas::Contar(tiempos.data(), numPuntos, desde, hasta) : 0);
}

bool TWMiTablaVEF::DameElemento(int fila, Fila& f) {
    TTiempo desde, hasta;
    if (actualizando || !RangoPagina(desde, hasta)) return false;
    // Takes the row within the page and gives the sample on the axis, negative when there is none.
    // The range must be the one CargarTabla counted with, or the rows would not match the count.
    const int s = cursor.Punto(tiempos.data(), numPuntos, desde, hasta, fila);
    if (s < 0) return false;
    f.texto = TextoIntervalo(tiempos[static_cast<size_t>(s)], -1, false, periodoMinimo, diaAnterior);
    f.imagen = kImagenFila;
    f.celdas.clear();
    for (const Serie& x : series)
        f.celdas.push_back(FormatearValor(x.valores[static_cast<size_t>(s)], x.decimales));
    return true;
}

void TWMiTablaVEF::Redibujar(int32_t) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CargarTabla(0);
    PonerSubtitulo();
    // Must follow PonerSubtitulo: an empty subtitle is hidden and the list moves up into its
    // place.
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
    ActualizarPistas(ultimoIntervalo + 1);
    QApplication::restoreOverrideCursor();
}

// Hands over the sources along with the current page, so the graph can open at the same record.
void TWMiTablaVEF::MostrarGrafica() { Entregar("Plotmill.qlx", libGraficas, fuentes.ObtNumArrays(), 0, intervalo); }

void TWMiTablaVEF::ExportarTabla() { Entregar("Outmill.qlx", libExportar, fuentes.ObtNumArrays(), 0, intervalo); }

void TWMiTablaVEF::resizeEvent(QResizeEvent* evento) {
    // The generic step places the widgets only; the column shares need the new width of the list,
    // so they come after it.
    TWTablaGenerica::resizeEvent(evento);
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
}

void TWMiTablaVEF::closeEvent(QCloseEvent* evento) {
    // Also called from the destructor, so closing and then destroying the window runs it twice.
    CerrarMarco();
    TWTablaMarco::closeEvent(evento);
}

const fx::tables::RegistroTabla kRegistroVEF{20, &fx::tables::CrearVentana<TWMiTablaVEF>};
