/*
 * Holds a whole recording in two flat arrays and gives the chart one slice of it at a time, cut by
 * an inclusive pair of sample indexes. PrepararDatos builds the full record table,
 * FiltrarRegistros picks the shown table from it, and intervalo indexes the shown one. Times and
 * levels are kept by file index, so a lookup goes from shown record to full table position to
 * origen_. After CargarRegistro changes the slice, TrasCargar has to recolour the points, since
 * their number may differ. A recording with fewer than two records skips the slices and loads the
 * whole arrays.
 */
#include "views/graphs/trend/TWMiGraficaPER.h"

#include "platform/chart/propiedades.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "views/shared/ReglasGrafica.h"
#include "views/graphs/trend/TWPerturbaciones.h"
#include "views/shared/forms/TMenuRang.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

using fx::trend::kCentinela;
using fx::trend::kNoFijado;

TWMiGraficaPER::TWMiGraficaPER(QWidget* owner, DrivFlex* grafica_, DrivFlex* servidor_,
                               const TValorMultiple* valores, const TValorMultiple* tiempos_,
                               const TValorMultiple* unidades, const TValorMultiple* nombres,
                               const TValorMultiple* definiciones, const TValorMultiple* intervalos,
                               const TValorMultiple* capturas, const TValorMultiple* niveles,
                               const TValorMultiple* fuentes, const TValorMultiple* decimales, DrivFlex* llamador_,
                               const fx::strings::Table& textos_)
    : TWTendencia(owner, grafica_, servidor_,
                  {valores, tiempos_, unidades, nombres, definiciones, intervalos, niveles, fuentes, decimales},
                  llamador_, textos_) {
    setObjectName(QStringLiteral("WMiGraficaPER"));
    resize(538, 371);
    // Stored before Construir because PrepararDatos reads the record times from this copy.
    if (capturas != nullptr) cCapturas = *capturas;
    TextosPropiedades(30006, 62024);
    Construir();
}

// puntos becomes the length of the longest series; ConstruirArrays pads the shorter ones up to it.
void TWMiGraficaPER::PrepararDatos() {
    puntos = 0;
    xs_.clear();
    for (size_t k = 0; k < series.size(); ++k) {
        puntos = std::max(puntos, static_cast<int>(series[k].valores.size()));
        xs_.push_back(DoblesColumna(cTiempos, static_cast<int>(k)));
    }
    // Record bounds come from the file: a pair that is not a range of the samples is left out, and a
    // recording without any is one record over all its samples.
    const fx::trend::TablaRegistros t = fx::trend::ValidarRegistros(DoblesColumna(cIntervalos, 0), puntos);
    // pares and origen run in parallel. If the file has records 0, 1 and 2 and record 1 is
    // rejected, origen_ is {0, 2}, and the second usable record takes its time and levels from
    // file entry 2.
    completa_ = t.pares;
    origen_ = t.origen;
    const std::vector<TTiempo> todas = TiemposColumna(cCapturas, 0);
    fechas_.clear();
    // A record without a stored time gets a default one, so fechas_ stays as long as completa_ and
    // one index serves both.
    for (int o : origen_)
        fechas_.push_back(o < static_cast<int>(todas.size()) ? todas[o] : TTiempo());
    if (completa_.empty() && puntos > 0) {
        // Both bounds are inclusive: 500 samples give the pair (0, 499).
        completa_.emplace_back(0, puntos - 1);
        origen_.push_back(0);
        fechas_.push_back(todas.empty() ? TTiempo() : todas[0]);
    }
    // Built after the fallback above, so that the single whole-recording record can be looked up
    // as well.
    posiciones_ = std::make_unique<fx::trend::PosicionesRegistro>(completa_);
    vn_ = DoblesColumna(cEtiquetas, 0);
    disparos_ = DoblesColumna(cEtiquetas, 1);
    MostrarTodos();
}

// The two shown lists share an index and must be replaced together.
void TWMiGraficaPER::MostrarTodos() {
    mostrados_ = completa_;
    fechasMostradas_ = fechas_;
}

void TWMiGraficaPER::PrepararPaginas() {
    SinAgrupacion(static_cast<int>(mostrados_.size()));
}

// Lays the series end to end, puntos slots each: with puntos at 100, sample 5 of series 2 is at
// index 205. Slots without a sample keep kSinDato and do not count towards the extremes. minimo
// and maximo are only widened here, so a rebuild needs them reset first.
void TWMiGraficaPER::ConstruirArrays() {
    const size_t s = series.size(), p = static_cast<size_t>(puntos);
    x.assign(s * p, kSinDato);
    y.assign(s * p, kSinDato);
    for (size_t k = 0; k < s; ++k)
        for (size_t j = 0; j < p; ++j) {
            if (j < series[k].valores.size()) {
                const double v = series[k].valores[j];
                y[k * p + j] = v;
                if (v != kSinDato) {
                    minimo[k] = std::min(minimo[k], v);
                    maximo[k] = std::max(maximo[k], v);
                }
            }
            if (j < xs_[k].size()) x[k * p + j] = xs_[k][j];
        }
    xMin_ = p > 0 && !x.empty() ? x[0] : 0;
    xMax_ = p > 0 && !x.empty() ? x[p - 1] : 0;
}

void TWMiGraficaPER::AjustarConfiguracion() {
    nset(3069, 1);
}

void TWMiGraficaPER::PonerTitulos() {
    PonerTitulosPorNombre();
}

void TWMiGraficaPER::PonerSubtitulo() {
    szset(fx::chart::kSubtitulo, "");
}

void TWMiGraficaPER::EtiquetaX() {
    szset(fx::chart::kEtiquetaX, textos.text(62007));
}

// Translates the shown index into a position in completa_. With five records of which 1 and 3 are
// shown, intervalo 1 gives 3. The result still has to pass through origen_ to reach the file's
// levels.
int TWMiGraficaPER::PosicionActual() const {
    if (intervalo < 0 || intervalo >= static_cast<int>(mostrados_.size()) || !posiciones_) return -1;
    return posiciones_->Posicion(mostrados_[intervalo]);
}

// Takes a position in completa_, not a shown index. With origen_ {0, 2}, position 1 reads vn_[2];
// a position or level that does not exist gives 0.
double TWMiGraficaPER::Vn(int posicion) const {
    const int o = posicion >= 0 && posicion < static_cast<int>(origen_.size()) ? origen_[posicion] : -1;
    return o >= 0 && o < static_cast<int>(vn_.size()) ? vn_[o] : 0.0;
}

// Copies samples f to l of each series into tightly packed arrays and makes the axis range and
// extremes those of this record alone. For f = 100 and l = 149, n is 50, so series 1 starts at 50
// in the packed arrays but at puntos + 100 in the source. The chart's point count must match n for
// that spacing to hold. An index out of range leaves the chart as it was.
void TWMiGraficaPER::CargarRegistro(int r) {
    if (r < 0 || r >= static_cast<int>(mostrados_.size())) return;
    const auto [f, l] = mostrados_[r];
    const int n = l - f + 1;
    std::vector<double> bx, by;
    xMin_ = kNoFijado;
    xMax_ = -kNoFijado;
    minimo.assign(series.size(), kNoFijado);
    maximo.assign(series.size(), -kNoFijado);
    for (size_t k = 0; k < series.size(); ++k)
        for (int j = f; j <= l; ++j) {
            const size_t i = k * static_cast<size_t>(puntos) + static_cast<size_t>(j);
            const double vx = x[i];
            double v = y[i];
            // Values such as 0.000004 are drawn as exactly zero. Only the copy changes; the filter
            // tests still read the original in y.
            if (std::fabs(v) < 0.00001) v = 0.0;
            bx.push_back(vx);
            by.push_back(v);
            if (v != kSinDato) {
                minimo[k] = std::min(minimo[k], v);
                maximo[k] = std::max(maximo[k], v);
            }
            xMin_ = std::min(xMin_, vx);
            xMax_ = std::max(xMax_, vx);
        }
    nset(fx::chart::kPuntos, n);
    vset(fx::chart::kDatosX, bx.data(), static_cast<int>(bx.size()));
    vset(fx::chart::kDatosY, by.data(), static_cast<int>(by.size()));
}

void TWMiGraficaPER::MostrarFechaRegistro(int r) {
    if (r < 0 || r >= static_cast<int>(fechasMostradas_.size())) return;
    const std::string t = "|" + fechasMostradas_[r].ObtTexto(' ', '.', 0, 0, -1) + "|\t";
    vset(2630, t.c_str(), 1);
}

void TWMiGraficaPER::PrimeraCarga() {
    // The file's record count decides: one bad record of many is still drawn alone.
    if (completa_.size() < 2) {
        vset(fx::chart::kDatosX, x.data(), static_cast<int>(x.size()));
        vset(fx::chart::kDatosY, y.data(), static_cast<int>(y.size()));
    } else {
        CargarRegistro(0);
    }
    primerIntervalo = 0;
    // ultimoIntervalo is the last valid index, not a count.
    ultimoIntervalo = static_cast<int>(mostrados_.size()) - 1;
    EscribirInformacion();
    MostrarFechaRegistro(0);
}

// Needs at least four entries in the source record; the fifth, if present, is the record to open.
// It is clamped to the table, so 12 with five records opens index 4.
void TWMiGraficaPER::RestaurarVista() {
    const std::vector<int32_t> f = EnterosColumna(cFuentes, 0);
    if (f.size() > 3) {
        const int r = f.size() > 4 ? f[4] : 0;
        intervalo = std::clamp(r, 0, std::max(0, static_cast<int>(completa_.size()) - 1));
        Redibujar();
        HabilitarIntervalos();
    }
}

void TWMiGraficaPER::TextosPosicion(fx::trend::Informacion& info, int, int p) {
    double vx = kSinDato;
    // The x value is read from series 0 of the slice in the chart, so p counts from the start of
    // the shown record and not of the recording.
    PEvgetcellEx(hGrafica, fx::chart::kDatosX, 0, p, &vx);
    info.cursor = FormatearValor(vx, 1);
    info.primero = FormatearValor(xMin_, 1);
    info.ultimo = FormatearValor(xMax_, 1);
}

void TWMiGraficaPER::LineaFinal(fx::trend::BloqueTexto& b, int a) {
    const int pos = PosicionActual();
    const int o = pos >= 0 && pos < static_cast<int>(origen_.size()) ? origen_[pos] : -1;
    const int decimales = a >= 0 && a < static_cast<int>(series.size()) ? series[a].decimales : 0;
    // A trigger level set in disparo_ takes precedence for all records. Until then each record
    // shows its own level from the file, or kSinDato if it has none.
    const double disparo =
        disparo_ != kNoFijado ? disparo_ : (o >= 0 && o < static_cast<int>(disparos_.size()) ? disparos_[o] : kSinDato);
    b.texto += textos.text(62006) + ": " + std::to_string(o + 1) + "/" +
               std::to_string(ultimoIntervalo - primerIntervalo + 1) + "|" + "Vn: " + FormatearValor(Vn(pos), decimales) +
               " (" + (series.empty() ? std::string() : series[0].unidad) + ")|" + textos.text(62008) +
               FormatearValor(disparo, 1) + "\t";
    ++b.lineas;
}

// Colours the points in two passes: first by series, then with the disturbance filter on top. It
// takes the point count from the chart, so the data must be loaded before this runs.
void TWMiGraficaPER::TrasCargar() {
    const int s = nget(fx::chart::kSeries), p = nget(fx::chart::kPuntos);
    if (s < 1 || p < 1) return;
    // The capacity only grows. After a record of 3 series by 200 points it stays at 600; a
    // following one of 100 points still reads 600 entries and then cuts them to 300.
    capacidadColores = std::max(capacidadColores, s * p);
    std::vector<int32_t> colores(static_cast<size_t>(capacidadColores), 0);
    PEvget(hGrafica, fx::chart::kColoresPunto, colores.data(), capacidadColores);
    colores.resize(static_cast<size_t>(s) * static_cast<size_t>(p));
    const std::vector<int32_t> serie = coloresSeries();
    fx::trend::ColorearPuntos(colores, yEnGrafica(), serie, p, fondo());
    fx::trend::FiltroPerturbacion f;
    bool hay = false;
    for (int k = 0; k < cAjustes.ObtNumArrays(); ++k) {
        const std::vector<double> r = DoblesColumna(cAjustes, k);
        // If several settings records are accepted, the last one is left in f.
        if (r.size() > 2 && fx::trend::FiltroPerturbacion::DeRegistro(r, f)) hay = true;
    }
    if (hay && intervalo >= 0 && intervalo < static_cast<int>(mostrados_.size())) {
        const auto [primero, ultimo] = mostrados_[intervalo];
        // Two spacings meet here: colores has p points per series, the slice on screen, while y
        // has puntos per series and is addressed with primero and ultimo.
        fx::trend::AplicarFiltro(colores, p, y, puntos, static_cast<int>(series.size()), primero, ultimo,
                                 Vn(PosicionActual()), serie, f);
    }
    vset(fx::chart::kColoresPunto, colores.data(), static_cast<int>(colores.size()));
}

void TWMiGraficaPER::CargarGrafica(int32_t* colores) {
    ColoresDePuntos(colores);
    if (completa_.size() < 2) {
        nset(fx::chart::kPuntos, puntos);
        vset(fx::chart::kDatosX, x.data(), static_cast<int>(x.size()));
        vset(fx::chart::kDatosY, y.data(), static_cast<int>(y.size()));
        // The reset has to precede ConstruirArrays, which can widen the extremes but not narrow
        // them.
        resetExtremos();
        ConstruirArrays();
        EscribirInformacion();
        TrasCargar();
        PEreinitialize(hGrafica);
        PEresetimage(hGrafica, 0, 0);
        return;
    }
    CargarRegistro(intervalo);
    MostrarFechaRegistro(intervalo);
    EscribirInformacion();
    // The zoom window belongs to the axes of the record shown before, so it is dropped once
    // another slice is loaded.
    if (nget(fx::chart::kHayZoom) != 0) nset(fx::chart::kHayZoom, 0);
    ActualizarZoom(false, false);
    TrasCargar();
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    EscribirInformacion();
}

// redibujando is raised only while a record is being swapped in. A recording with one record keeps
// its data and zoom and just gets new colours and a repaint.
void TWMiGraficaPER::Redibujar() {
    const fx::messages::Busy ocupado;
    if (completa_.size() > 1) {
        redibujando = true;
        CargarRegistro(intervalo);
        MostrarFechaRegistro(intervalo);
        if (nget(fx::chart::kHayZoom) != 0) nset(fx::chart::kHayZoom, 0);
        ActualizarZoom(false, false);
        EscribirInformacion();
        redibujando = false;
    }
    TrasCargar();
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    if (QWidget* w = ventanaGrafica()) {
        w->update();
        w->setFocus();
    }
}

// Tests completa_ and not the shown list, so applying a second filter starts from all records
// instead of narrowing the first result. If no record is bad, a warning appears and all are shown.
void TWMiGraficaPER::FiltrarRegistros(const fx::trend::FiltroPerturbacion& f) {
    if (f.soloMalos) {
        std::vector<std::pair<int, int>> malos;
        std::vector<TTiempo> fechas;
        for (size_t j = 0; j < completa_.size(); ++j) {
            const auto [primero, ultimo] = completa_[j];
            if (!fx::trend::RegistroCorrecto(y, puntos, static_cast<int>(series.size()), primero, ultimo,
                                             Vn(static_cast<int>(j)), f)) {
                malos.push_back(completa_[j]);
                fechas.push_back(fechas_[j]);
            }
        }
        if (!malos.empty()) {
            mostrados_ = malos;
            fechasMostradas_ = fechas;
        } else {
            fx::messages::show(textos.text(33025), textos.text(400), fx::messages::Kind::Warning);
            MostrarTodos();
        }
        // The shown list may now be shorter: index 6 with three bad records becomes 2. An empty
        // table gives -1, which PosicionActual and CargarRegistro reject.
        intervalo = std::min(intervalo, static_cast<int>(mostrados_.size()) - 1);
    } else {
        MostrarTodos();
    }
    // The counters follow the shown list and are set before HabilitarIntervalos runs.
    numIntervalos = static_cast<int>(mostrados_.size());
    primerIntervalo = 0;
    ultimoIntervalo = numIntervalos - 1;
    HabilitarIntervalos();
}

// The settings are stored before the redraw because TrasCargar reads the filter back from
// cAjustes, while FiltrarRegistros gets it directly.
void TWMiGraficaPER::AplicarDialogo(const fx::trend::FiltroPerturbacion& f) {
    ReemplazarRegistros(cAjustes, {2.0}, {f.Registro()});
    FiltrarRegistros(f);
    Redibujar();
}

void TWMiGraficaPER::Propiedades() {
    // Finds the lowest trigger level of the recording: 110, 90 and 120 give 90. The local variable
    // hides the per-series extremes of the same name.
    double minimo = kNoFijado;
    for (double d : disparos_)
        minimo = std::min(minimo, d);
    if (disparo_ == kNoFijado) disparo_ = minimo;
    // The dialog works on pointers to the members, so the values in them are still there the next
    // time it opens.
    TWPerturbaciones dialogo(this, &disparo_, minimo, &porcentaje_, &soloMalos_, &rampa_, &baja_, textos);
    dialogo.exec();
    if (!dialogo.Aceptado()) return;
    fx::trend::FiltroPerturbacion f;
    f.rampa = rampa_ == 1;
    f.disparo = disparo_;
    f.colorRampa = dialogo.ColorTrigger();
    f.frecuencia = dialogo.Frecuencia();
    f.baja = baja_ == 1;
    f.porcentaje = porcentaje_;
    f.colorBaja = dialogo.ColorPorcentaje();
    f.ciclos = dialogo.Ciclos() == 1;
    f.soloMalos = soloMalos_ == 1;
    AplicarDialogo(f);
}

// Prints through the chart on screen: each record is loaded into it in turn, which is why the
// window is disabled meanwhile. The range is cut to the shown records; 2 to 9 with six shown
// prints indexes 2 to 5 as pages 1 to 4 of 4.
void TWMiGraficaPER::ImprimirRegistros(QPrinter& impresora, int desde, int hasta) {
    if (QWidget* w = ventanaGrafica()) w->setEnabled(false);
    const int actual = intervalo;
    QPainter pintor;
    const int primera = std::max(0, desde), ultima = std::min(hasta, static_cast<int>(mostrados_.size()) - 1);
    if (EmpezarPagina(pintor, impresora)) {
        for (int r = primera; r <= ultima; ++r) {
            if (r > desde) impresora.newPage();
            // Set before the loading calls because TrasCargar and LineaFinal find the record
            // through intervalo.
            intervalo = r;
            CargarRegistro(r);
            MostrarFechaRegistro(r);
            EscribirInformacion();
            TrasCargar();
            MarcaImpresion(true);
            PintarPagina(pintor, impresora, r - primera + 1, ultima - primera + 1);
        }
        pintor.end();
    }
    // Runs even if printing could not start, and reloads the record that was on screen.
    intervalo = actual;
    MarcaImpresion(false);
    CargarGrafica(nullptr);
    if (QWidget* w = ventanaGrafica()) {
        w->setEnabled(true);
        w->setFocus();
    }
}

// The range dialog lists the shown records, so desde and hasta are indexes into the filtered list.
void TWMiGraficaPER::Imprimir() {
    if (mostrados_.size() < 2) {
        TWTendencia::Imprimir();
        return;
    }
    QPrinter impresora(QPrinter::HighResolution);
    if (!ElegirImpresora(impresora)) return;
    int desde = 0, hasta = 0;
    auto* rango = new TMenuRang(this, fechasMostradas_.data(), static_cast<int>(fechasMostradas_.size()), &desde,
                                &hasta, textos);
    if (rango->exec() != QDialog::Accepted) return;
    ImprimirRegistros(impresora, desde, hasta);
}

// Keeps the first three source values, with 0 for any that is absent, then 4 and the file index of
// the current record. RestaurarVista reads that fifth value. The file index does not depend on the
// filter, unlike intervalo.
std::vector<int32_t> TWMiGraficaPER::RegistroLista(const std::vector<int32_t>& f) const {
    return {f.size() > 0 ? f[0] : 0, f.size() > 1 ? f[1] : 0, f.size() > 2 ? f[2] : 0, 4,
            std::max(0, PosicionActual() >= 0 && PosicionActual() < static_cast<int>(origen_.size())
                            ? origen_[PosicionActual()]
                            : 0)};
}
