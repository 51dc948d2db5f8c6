/*
 * Turns the loaded Pst values into Plt values and shows them through the inherited trend chart.
 * The base sequence calls PrepararDatos, which sets the Pst aside in pst_ and overwrites the
 * values of each series with its Plt. After that the base class arrays and pages work as for other
 * trends. TrasCargar runs after each load and restores what the load does not carry: the point
 * colours and the limit line. New settings start again from pst_, so that copy must stay
 * unchanged.
 */
#include "views/graphs/trend/TWMiGraficaPLT.h"

#include "platform/chart/propiedades.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "views/shared/forms/TWFlicker.h"

#include <algorithm>

TWMiGraficaPLT::TWMiGraficaPLT(QWidget* owner, DrivFlex* grafica_, DrivFlex* servidor_,
                               const TValorMultiple* valores, const TValorMultiple* tiempos_,
                               const TValorMultiple* unidades, const TValorMultiple* nombres,
                               const TValorMultiple* definiciones, const TValorMultiple* intervalos,
                               const TValorMultiple* etiquetas, const TValorMultiple* fuentes,
                               const TValorMultiple* decimales, DrivFlex* llamador_,
                               const fx::strings::Table& textos_)
    : TWTendencia(owner, grafica_, servidor_,
                  {valores, tiempos_, unidades, nombres, definiciones, intervalos, etiquetas, fuentes, decimales},
                  llamador_, textos_) {
    setObjectName(QStringLiteral("WMiGraficaPLT"));
    resize(538, 371);
    // Construir calls virtual hooks, so it has to run here and not in the base constructor, where
    // the overrides of this class would not be reached yet.
    Construir();
}

void TWMiGraficaPLT::PrepararDatos() {
    FusionarSeries();
    // Replaces the period plus 2 seconds set by LeerColumnas: a period of 600 gives 600 here, not
    // 602.
    huecoSegundos = static_cast<int>(periodo);
    const std::vector<int32_t> f = EnterosColumna(cFuentes, 0);
    if (f.size() < 6) {
        LeerConfiguracionPlt();
    } else {
        // Fields 5 to 7 are the ones RegistroLista appends. A record of exactly six fields gives
        // window 0 and discard 0, not the defaults of the key.
        maximo_ = f[5];
        ventana_ = f.size() > 6 ? f[6] : 0;
        descartar_ = f.size() > 7 ? f[7] : 0;
    }
    // Has to happen before CalcularValoresPlt, which overwrites s.valores.
    pst_.clear();
    for (Serie& s : series)
        pst_.push_back(s.valores);
    CalcularValoresPlt();
}

void TWMiGraficaPLT::LeerConfiguracionPlt() {
    // The defaults are set first, so they stay when the key does not open or lacks a value. A
    // limit of -1 means no line.
    maximo_ = -1;
    ventana_ = 7200;
    descartar_ = 0;
    const fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\FLICKER");
    if (!k.isOpen()) return;
    maximo_ = k.dword("MAXIMO", maximo_);
    ventana_ = k.dword("VENTANA", ventana_);
    descartar_ = k.dword("IGNORAR", descartar_);
}

void TWMiGraficaPLT::CalcularValoresPlt() {
    const int periodoRegistro = static_cast<int>(periodo);
    for (size_t k = 0; k < series.size() && k < pst_.size(); ++k) {
        Serie& s = series[k];
        const int selector = s.definicion.size() > 11 ? s.definicion[11] : 0;
        // Starts from pst_ and not from s.valores, or a second call would compute a Plt of the
        // Plt.
        fx::trend::SerieTemporal t{pst_[k], s.tiempos, s.marcas};
        s.valores = fx::trend::CalcularValoresPlt(t, ventana_, periodoRegistro, descartar_, selector);
    }
}

void TWMiGraficaPLT::AjustarConfiguracion() {
    // Runs after the common lists of AplicarConfiguracion, so these values win: 3642, for example,
    // goes from 3 to 0.
    const std::pair<int, int32_t> cambios[] = {{3069, 1}, {3642, 0}, {2605, 0}, {3231, 0},
                                               {3232, 0}, {3223, 0}, {3226, 0}};
    for (const auto& [p, v] : cambios)
        nset(p, v);
    // Read once here and written back by TrasInformacion each time the cursor text is rebuilt.
    PEvget(hGrafica, fx::chart::kMinimoY, &guardado3055_, 1);
    PEvget(hGrafica, fx::chart::kMaximoY, &guardado3060_, 1);
}

void TWMiGraficaPLT::PonerTitulos() {
    PonerTitulosPorNombre();
}

void TWMiGraficaPLT::TextosPosicion(fx::trend::Informacion& info, int a, int p) {
    TWTendencia::TextosPosicion(info, a, p);
    // On one page every sample time of the cursor series counts, with or without a Plt.
    const std::vector<TTiempo>& t = series[static_cast<size_t>(a)].tiempos;
    if (numIntervalos < 2 && !t.empty()) {
        info.primero = t.front().ObtTexto(' ', '.', 0, 0, -1);
        info.ultimo = t.back().ObtTexto(' ', '.', 0, 0, -1);
    }
}

void TWMiGraficaPLT::TrasInformacion() {
    for (int j = 0; j < static_cast<int>(series.size()); ++j) {
        nset(fx::chart::kEjeActual, j);
        vset(fx::chart::kMinimoY, &guardado3055_, 1);
        vset(fx::chart::kMaximoY, &guardado3060_, 1);
    }
}

void TWMiGraficaPLT::TrasCargar() {
    const int a = nget(fx::chart::kSeries), b = nget(fx::chart::kPuntos);
    AjustarEstilo();
    EtiquetaX();
    if (a > 0 && b > 0) {
        // The read buffer only grows. After 2 x 500 points, a page of 2 x 100 is still read with
        // 1000 entries and then cut to 200.
        capacidadColores = std::max(capacidadColores, a * b);
        std::vector<int32_t> colores(static_cast<size_t>(capacidadColores), 0);
        PEvget(hGrafica, fx::chart::kColoresPunto, colores.data(), capacidadColores);
        colores.resize(static_cast<size_t>(a) * static_cast<size_t>(b));
        const std::vector<int32_t> serie = coloresSeries();
        const std::vector<double> pantalla = yEnGrafica();
        for (size_t k = 0; k < colores.size(); ++k) {
            // Colours lie series after series: with 100 points each, entry 250 belongs to series
            // 2.
            const size_t s = k / static_cast<size_t>(b);
            if (k < pantalla.size() && pantalla[k] == kSinDato)
                colores[k] = fondo();
            else if (s < serie.size())
                colores[k] = serie[s];
        }
        vset(fx::chart::kColoresPunto, colores.data(), static_cast<int>(colores.size()));
    }
    // The limit line; a count of 0 removes one drawn earlier.
    const double valor = maximo_ * 0.001;
    const int32_t lado = 0, color = fondo() == 0 ? 0xFFFFFF : 0, tipo = 2;
    const int n = maximo_ != -1 ? 1 : 0;
    vset(3213, &valor, n);
    vset(3003, &lado, n);
    vset(3217, &color, n);
    vset(3216, &tipo, n);
}

void TWMiGraficaPLT::CargarGrafica(int32_t* colores) {
    // The base version ignores its argument, so the colours are sent first. A null pointer leaves
    // those of the chart as they are.
    ColoresDePuntos(colores);
    TWTendencia::CargarGrafica(nullptr);
}

void TWMiGraficaPLT::CambiarConfiguracion(int maximo, int ventana, int descartar) {
    maximo_ = maximo;
    ventana_ = ventana;
    descartar_ = descartar;
    // The order matters: ConstruirArrays copies the new Plt into y, and CargarGrafica sends y to
    // the chart and recomputes the extremes.
    CalcularValoresPlt();
    ConstruirArrays();
    CargarGrafica(nullptr);
}

void TWMiGraficaPLT::Propiedades() {
    auto* dialogo = new TWFlicker(this, maximo_, ventana_, descartar_, textos);
    if (dialogo->exec() == QDialog::Accepted)
        CambiarConfiguracion(dialogo->DameMaximo(), dialogo->DameVentana(), dialogo->DameDescartar());
    delete dialogo;
}

std::vector<int32_t> TWMiGraficaPLT::RegistroLista(const std::vector<int32_t>& f) const {
    std::vector<int32_t> r = TWTendencia::RegistroLista(f);
    // These land at positions 5, 6 and 7, right after the five fields of the base record, where
    // PrepararDatos looks for them.
    r.insert(r.end(), {maximo_, ventana_, descartar_});
    return r;
}
