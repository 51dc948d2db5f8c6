/*
 * Counts events into a grid and shows the counts, either by magnitude band and duration interval
 * or, when curva is set, by their place relative to a curve. The constructor builds the event
 * list, the page boundaries and the settings, then settles the grouping and draws. ContarEventos
 * is the centre: it prepares the list as ajustes asks, rebuilds the headings if told to, and fills
 * conteo for the current page, from which DameElemento formats the cells. Propiedades changes
 * ajustes and counts anew; the hand-over passes the same settings on in each source's record.
 */
#include "views/tables/TWMiTablaED.h"

#include "framework/driver/DrivFlex.h"
#include "framework/monitors/ServidorMonitores.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "views/shared/EntregaVistas.h"
#include "views/shared/PropiedadesEventos.h"
#include "views/shared/ReunionSeries.h"
#include "views/tables/RegistroTablas.h"
#include "views/tables/TextosGridmill.h"
#include "views/shared/eventsettings/TWConfigurarTablaCBEMA.h"
#include "views/shared/eventsettings/TWConfigurarTablaED.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

namespace pe = fx::views::eventos;

} // namespace

TWMiTablaED::TWMiTablaED(QWidget* owner, DrivFlex* tabla_, ServidorMonitores* monitores_,
                         fx::views::ColumnasSeries& c, DrivFlex* listaDrivers_)
    : TWMiTablaED(owner, tabla_, monitores_, c, listaDrivers_, false) {}

TWMiTablaED::TWMiTablaED(QWidget* owner, DrivFlex* tabla_, ServidorMonitores* monitores_,
                         fx::views::ColumnasSeries& c, DrivFlex* listaDrivers_, bool curva_)
    : TWTablaMarco(owner, tabla_, monitores_, listaDrivers_), curva(curva_) {
    using namespace fx::views;
    setObjectName(QLatin1String(curva ? "WMiTablaCBEMA" : "WMiTablaED"));
    resize(538, 371);
    MostrarPropiedades();

    registros = fx::views::eventos::RegistrosDeColumnas(c);
    const size_t n = registros.valores.size();
    numPuntos = static_cast<int>(n);
    numSeries = c[kValores].ObtNumArrays();
    definicion = fx::views::eventos::DefinicionEventos(c[kDefiniciones]);
    nombre = fx::tables::NombreEventos(fx::views::TextosEntradas(c[kNombres]));

    // paginas gets the event times but no series: it supplies the page limits and the captions,
    // while the cells come from conteo.
    std::vector<TTiempo> fronteras = fx::views::TiemposEntradas(c[kIntervalos]);
    paginas = std::make_unique<fx::tables::DatosTabla>(fx::tables::ReglaColumnas::Generica, registros.tiempos,
                                                       std::vector<fx::tables::SerieTabla>{}, std::move(fronteras));
    nivel = ActualizarAgrupacion(5, nivel);
    TomarFuentes(c[kFuentes]);
    std::vector<int32_t> primera;
    if (fuentes.ObtNumArrays() > 0) {
        fuentes.Posicionar(0);
        primera = fx::wordsOf(&fuentes);
    }

    // Entries 8, 7 and 6 of the definition are the levels S, H and I, the same order
    // LeerConfiguracion uses.
    pe::CrearEventos(lista, registros, definicion[8], definicion[7], definicion[6]);
    ubicador = std::make_unique<fx::tables::UbicadorRegistros>(registros.tiempos, registros.fases);
    LeerConfiguracion(primera);
    LeerPropiedades();
    setWindowTitle(QString::fromStdString(nombre + " " + textos.text(fx::tables::kTextoLista)));

    // While listo is false ContarEventos does not count, so the grouping step causes no count of
    // its own; Redibujar(1) then counts with the final page.
    listo = false;
    if (primera.size() >= static_cast<size_t>(pe::registro::kPalabrasEstado)) {
        AgruparComoLlamador(primera, *paginas, nivel);
    } else {
        AgruparComoObjeto(nivel);
    }
    listo = true;
    Redibujar(1);
    ActualizarNavegacion();
    Mostrar();
}

TWMiTablaED::~TWMiTablaED() { CerrarVentana(); }

// Values in a caller's record win over the settings, and those over the defaults. A record may
// stop after the state, after the levels or after the curve, so its length is tested before the
// words of each part are read.
void TWMiTablaED::LeerConfiguracion(const std::vector<int32_t>& primera) {
    namespace r = pe::registro;
    const bool llamador = primera.size() >= static_cast<size_t>(r::kPalabrasEstado);
    const bool conNiveles = llamador && primera.size() >= static_cast<size_t>(r::kPalabras);
    const bool conCurva = llamador && primera.size() >= static_cast<size_t>(r::kPalabrasCurva);
    fx::tables::AjustesEventos a;
    a.nivelS = conNiveles ? primera[r::kNivelS] : definicion[8];
    a.nivelH = conNiveles ? primera[r::kNivelH] : definicion[7];
    a.nivelI = conNiveles ? primera[r::kNivelI] : definicion[6];
    if (conNiveles) {
        a.compactar = primera[r::kCompactar];
        a.histeresis = primera[r::kHisteresis];
        // 32 means three-phase and 8 not; RegistroEntrega turns this back into 1 or 0.
        a.fases = primera[r::kTrifasicos] != 0 ? 32 : 8;
    }
    a.curva = conCurva ? primera[r::kCurva] : 1;
    const fx::settings::Key producto = fx::settings::Key::create(fx::settings::Scope::User, pe::kClaveProducto);
    // Phases, summing and curve are kept apart for the two windows, while compaction and
    // hysteresis sit in the product key they share.
    const fx::settings::Key propia = producto ? producto.create(curva ? "PROPIEDADESTCBEMA" : "PROPIEDADESTD")
                                              : fx::settings::Key();
    // Without a settings record the in-memory defaults serve.
    const auto valor = pe::LeerOEscribir;
    // A caller's record keeps these two from being looked up even if it is too short to hold them;
    // the defaults then stay.
    if (!llamador) {
        valor(producto, "COMPACTAR", a.compactar);
        valor(producto, "HISTERESIS", a.histeresis);
    }
    if (!conNiveles) valor(propia, "FASES", a.fases);
    valor(propia, "SUMARDURACIONES", a.sumar);
    if (curva && !conCurva) valor(propia, "CURVA", a.curva);
    ajustes = a;
    // Propiedades reads this record back by position: 3 phases, 4 compaction, 5 hysteresis, 6
    // summing, 7 curve. A change of order has to be made there too.
    std::vector<int32_t> palabras{a.nivelS, a.nivelH, a.nivelI, a.fases, a.compactar, a.histeresis, a.sumar};
    if (curva) palabras.push_back(a.curva);
    registroAjustes.DeleteAll();
    registroAjustes.EntrarValor(palabras.data(), 4, static_cast<int>(palabras.size()), 0);
}

// A curve gives one row and two counted columns; otherwise there is a row per band and a column
// per interval. titulos has one entry more than anchos, for the column of row titles.
void TWMiTablaED::CrearColumnas() {
    std::vector<std::string> titulos;
    anchos.clear();
    titulosFilas.clear();
    if (curva) {
        titulos = {textos.text(62162), textos.text(62166), textos.text(62167)};
        anchos = {50, 50};
        titulosFilas = {fx::tables::TituloCurva(ajustes.curva, textos)};
    } else {
        // A failed read leaves no row of that file in the table, which is said: it would read as no events.
        std::string error, errorBandas;
        if (!fx::views::fxr::LeerIntervalos(intervalosFXR, &error)) intervalosFXR.clear();
        if (!fx::views::fxr::LeerUmbrales(bandas, &errorBandas)) bandas.clear();
        if (!errorBandas.empty()) error += (error.empty() ? "" : "\n") + errorBandas;
        // The same failure is not announced again when the columns are rebuilt. A successful read
        // empties avisoFXR, so a failure after it is announced anew.
        if (!error.empty() && error != avisoFXR)
            fx::messages::show(error, textos.text(fx::tables::kTextoAviso), fx::messages::Kind::Warning);
        avisoFXR = error;
        titulos = {textos.text(34009)};
        for (const auto& i : intervalosFXR) {
            // Comparing addresses marks the last interval, so the loop must go by reference.
            titulos.push_back(fx::tables::TituloIntervalo(i, textos, &i == &intervalosFXR.back()));
            anchos.push_back(i.porcentaje);
        }
        for (const auto& b : bandas)
            titulosFilas.push_back(fx::tables::TituloBanda(b, textos));
    }
    PonerColumnas(titulos);
}

// The order matters: hysteresis is set before compacting, three-phase events are computed from the
// list after that, and the headings come before conteo is sized, because CrearColumnas fills
// titulosFilas and intervalosFXR. With reconstruir false the earlier headings and three-phase
// events are used again.
void TWMiTablaED::ContarEventos(bool reconstruir) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lista.SetHisteresis(ajustes.histeresis);
    if (ajustes.compactar != 0) lista.Compactar();
    else lista.Descompactar();
    // The three-phase view is kept when paging too: the cells go on showing three-phase events.
    if (ajustes.fases == 32) {
        if (reconstruir) lista.CalcularTrifasicos();
        lista.Trifasico = true;
    } else {
        lista.Trifasico = false;
    }
    if (reconstruir) CrearColumnas();
    const int columnas = curva ? 2 : static_cast<int>(intervalosFXR.size());
    conteo.Iniciar(static_cast<int>(titulosFilas.size()), columnas);
    if (listo) {
        const bool unaPagina = paginas->NumPaginas() <= 1;
        const fx::views::Limite l = paginas->LimitesPagina(intervalo);
        const int curvaActual = ajustes.curva;
        fx::tables::ContarPagina(lista, *ubicador, unaPagina ? -1 : l.primero, l.ultimo, conteo,
                                 [&](const CEvento& e) -> std::array<int, 2> {
                                     // The pair is row and column; a curve has a single row, so
                                     // its row is 0.
                                     if (curva) return {0, fx::tables::ClasificarCurva(curvaActual, e.ValorExtremo, e.Duracion)};
                                     return fx::tables::ClasificarED(bandas, intervalosFXR, e.ValorExtremo, e.Duracion);
                                 });
        PonerFilas(conteo.filas);
    }
    QApplication::restoreOverrideCursor();
}

// Rows are bounded by titulosFilas and cells by conteo, so both must come from the same
// ContarEventos run.
bool TWMiTablaED::DameElemento(int fila, Fila& f) {
    if (fila < 0 || fila >= static_cast<int>(titulosFilas.size())) return false;
    f.texto = titulosFilas[static_cast<size_t>(fila)];
    f.imagen = -1;
    f.celdas.clear();
    for (int k = 0; k < conteo.columnas; ++k)
        f.celdas.push_back(fx::tables::TextoCelda(conteo, fila, k, ajustes.fases, ajustes.sumar != 0, textos));
    return true;
}

void TWMiTablaED::CargarTabla(int32_t reconstruir) { ContarEventos(reconstruir != 0); }

std::string TWMiTablaED::LineaAjustes() const { return fx::tables::TextoPropiedades(ajustes, textos); }

std::string TWMiTablaED::DameSubtitulo() const { return Subtitulo->text().toStdString(); }

void TWMiTablaED::Redibujar(int32_t reconstruir) {
    ContarEventos(reconstruir != 0);
    Subtitulo->setText(QString::fromStdString(paginas->Subtitulo(intervalo, textos)));
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
}

void TWMiTablaED::Agrupar(int argumento) {
    AgruparPaginas(*paginas, argumento, nivel, [this] { return paginas->Subtitulo(intervalo, textos); }, anchos);
}

// The dialog works on registroAjustes, and ajustes takes the values over once it is accepted. The
// levels in words 0 to 2 are not read back. The full redraw is needed because a change of phases
// calls for the three-phase events to be computed.
void TWMiTablaED::Propiedades() {
    std::unique_ptr<QDialog> d;
    if (curva) d = std::make_unique<TWConfigurarTablaCBEMA>(this, &registroAjustes, textos);
    else d = std::make_unique<TWConfigurarTablaED>(this, &registroAjustes, definicion[6], definicion[7], definicion[8], textos);
    if (d->exec() != QDialog::Accepted) return;
    if (const int32_t* r = pe::registroDe(&registroAjustes, curva ? 8 : 7)) {
        ajustes.fases = r[3];
        ajustes.compactar = r[4];
        ajustes.histeresis = r[5];
        ajustes.sumar = r[6];
        if (curva) ajustes.curva = r[7];
    }
    Redibujar(1);
}

std::vector<int32_t> TWMiTablaED::RegistroEntrega(int i) const {
    TValorMultiple& f = const_cast<TValorMultiple&>(fuentes);
    if (i < 0 || i >= f.ObtNumArrays()) return {};
    f.Posicionar(i);
    std::vector<int32_t> w = fx::wordsOf(&f);
    // Keeps the first three words, padded with zeros if fewer, and drops state left by an earlier
    // hand-over. Eight words follow, so the record has 11 words, or 12 with a curve; grouping is
    // word 3 and page word 4.
    w.resize(3, 0);
    w.insert(w.end(), {nivel, intervalo, ajustes.nivelS, ajustes.nivelH, ajustes.nivelI, ajustes.compactar,
                       ajustes.histeresis, ajustes.fases == 32 ? 1 : 0});
    if (curva) w.push_back(ajustes.curva);
    return w;
}

void TWMiTablaED::MostrarGrafica() { EntregarRegistros("Plotmill.qlx", libGraficas, [this](int i) { return RegistroEntrega(i); }); }

void TWMiTablaED::ExportarTabla() { EntregarRegistros("Outmill.qlx", libExportar, [this](int i) { return RegistroEntrega(i); }); }

void TWMiTablaED::resizeEvent(QResizeEvent* evento) {
    TWTablaGenerica::resizeEvent(evento);
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
}

// Runs from closeEvent and again from the destructor, so it must bear being repeated.
void TWMiTablaED::CerrarVentana() {
    CerrarMarco();
    lista.Vaciar();
    conteo.Iniciar(0, 0);
    anchos.clear();
}

void TWMiTablaED::closeEvent(QCloseEvent* evento) {
    CerrarVentana();
    TWTablaMarco::closeEvent(evento);
}

// Passing true makes the base constructor choose the curve's form name, settings key and columns.
// It also draws the window there, before this class is constructed.
TWMiTablaCBEMA::TWMiTablaCBEMA(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores,
                               fx::views::ColumnasSeries& columnas, DrivFlex* lista)
    : TWMiTablaED(owner, tabla, monitores, columnas, lista, true) {}

const fx::tables::RegistroTabla kRegistroED{11, &fx::tables::CrearVentana<TWMiTablaED>};
const fx::tables::RegistroTabla kRegistroCBEMA{19, &fx::tables::CrearVentana<TWMiTablaCBEMA>};
