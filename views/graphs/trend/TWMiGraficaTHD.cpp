/*
 * Draws distortion series and compares them with the limits held in cNormas. Every load or redraw
 * ends in TrasCargar, which calls ResaltarNorma to recolour the points and to draw or remove the
 * limit lines. The properties dialog writes its choice into cNormas through GuardarNorma and then
 * redraws, so the records are the only link between the dialog and the chart. Without a complete
 * voltage and current record the limit lines and the marking are skipped.
 */
#include "views/graphs/trend/TWMiGraficaTHD.h"

#include "platform/chart/propiedades.h"
#include "platform/strings.h"

#include <QAction>

#include <algorithm>

TWMiGraficaTHD::TWMiGraficaTHD(QWidget* owner, DrivFlex* grafica_, DrivFlex* servidor_,
                               const TValorMultiple* valores, const TValorMultiple* tiempos_,
                               const TValorMultiple* unidades, const TValorMultiple* nombres,
                               const TValorMultiple* definiciones, const TValorMultiple* intervalos,
                               const TValorMultiple* etiquetas, const TValorMultiple* fuentes,
                               const TValorMultiple* decimales, DrivFlex* llamador_,
                               const fx::strings::Table& textos_)
    : TWTendencia(owner, grafica_, servidor_,
                  {valores, tiempos_, unidades, nombres, definiciones, intervalos, etiquetas, fuentes, decimales},
                  llamador_, textos_) {
    setObjectName(QStringLiteral("WMiGraficaTHD"));
    resize(536, 367);
    NormasDLG.SetFicheroNormas("FILTROS.NRM");
    NormasDLG.hayResaltarMalos = true;
    TextosPropiedades(30005, 62023);
    Construir();
}

TWMiGraficaTHD::~TWMiGraficaTHD() {
    cNormas.DeleteAll();
}

// The slot differs from the position when LeerColumnas skipped empty columns: with data only in
// columns 3 and 4, DameVariable(0) gives 3.
int TWMiGraficaTHD::DameVariable(int n) const {
    return n >= 0 && n < static_cast<int>(series.size()) ? series[static_cast<size_t>(n)].slot : -1;
}

void TWMiGraficaTHD::AjustarConfiguracion() {
    const double cero = 0.0;
    // ConstruirEjes has already set numEjes. Each axis must be made current before its lower bound
    // can be fixed at zero.
    for (int k = 0; k < numEjes; ++k) {
        nset(fx::chart::kEjeActual, k);
        nset(3050, 1);
        vset(fx::chart::kMinimoY, &cero, 1);
    }
}

void TWMiGraficaTHD::PonerTitulos() {
    const std::string nombre = TextoColumna(cNombres, 0);
    const size_t p = nombre.find(" (");
    // Only the part of the first name from " (" onwards is added to the title; a name without it
    // adds nothing.
    const std::string titulo = textos.text(50011) + (p == std::string::npos ? std::string() : nombre.substr(p));
    setWindowTitle(QString::fromStdString(titulo));
    szset(fx::chart::kTitulo, titulo);
    if (series.size() > 1) {
        std::vector<std::string> etiquetas;
        for (const Serie& s : series) {
            const size_t q = s.nombre.find(" (");
            // Keeps the name with its trailing space: "V1 (x)" becomes "V1 ". A name without " ("
            // gives an empty label, so the labels still match the series by position.
            etiquetas.push_back(q == std::string::npos ? std::string() : s.nombre.substr(0, q + 1));
        }
        textos2125(etiquetas);
    }
}

bool TWMiGraficaTHD::SeleccionEnTexto() const {
    // Stricter than the base rule, which in this window would also name the selection for a single
    // series.
    return series.size() > 1 && nget(fx::chart::kModoCursor) != 0;
}

void TWMiGraficaTHD::CargarGrafica(int32_t* colores) {
    ColoresDePuntos(colores);
    TWTendencia::CargarGrafica(nullptr);
}

void TWMiGraficaTHD::TrasCargar() {
    ResaltarNorma();
}

void TWMiGraficaTHD::ResaltarNorma() {
    const int s = nget(fx::chart::kSeries), p = nget(fx::chart::kPuntos);
    AjustarEstilo();
    EtiquetaX();
    if (s < 1 || p < 1) return;
    // The size never shrinks, so the buffer also covers the largest load so far; the surplus is
    // cut off after reading.
    capacidadColores = std::max(capacidadColores, s * p);
    std::vector<int32_t> colores(static_cast<size_t>(capacidadColores), 0);
    PEvget(hGrafica, fx::chart::kColoresPunto, colores.data(), capacidadColores);
    colores.resize(static_cast<size_t>(s) * static_cast<size_t>(p));
    const std::vector<int32_t> serie = coloresSeries();
    fx::trend::ColorearPuntos(colores, yEnGrafica(), serie, p, fondo());

    // The last voltage and the last current record.
    std::vector<double> tension, corriente;
    for (int k = 0; k < cNormas.ObtNumArrays(); ++k) {
        cNormas.Posicionar(k);
        int tam = -1, num = -1;
        cNormas.DameTamanyo(&tam, &num);
        // Only records of doubles with at least a kind, a switch and a colour are considered. A
        // later record of the same kind replaces an earlier one.
        if (tam != 8 || num < 3) continue;
        std::vector<double> r;
        for (int j = 0; j < num; ++j)
            r.push_back(cNormas.DameDouble(j));
        if (r[0] == 0.0) tension = r;
        if (r[0] == 1.0) corriente = r;
    }
    // Position 4 holds the THD limit, so shorter records cannot be used.
    if (tension.size() >= 5 && corriente.size() >= 5) {
        // Two lines at the THD limits, white on a black background.
        const int32_t color = fondo() == 0 ? 0xFFFFFF : 0;
        // Both limits must be set. If either is -1 the count becomes 0 and neither line remains.
        const bool lineas = tension[4] != -1 && corriente[4] != -1;
        const int n = lineas ? 2 : 0;
        const double valores[2] = {tension[4], corriente[4]};
        const int32_t lado[2] = {0, 1}, colorLinea[2] = {color, color}, tipo[2] = {2, 2};
        vset(3213, valores, n);
        vset(3003, lado, n);
        vset(3217, colorLinea, n);
        vset(3216, tipo, n);
        // The highlight switch of the voltage record decides for both kinds; Propiedades writes
        // the same switch into the two records.
        if (lineas && tension[1] == 1.0) {
            std::vector<int> ranuras;
            for (const Serie& e : series)
                ranuras.push_back(e.slot);
            // y holds all samples but the chart only those of the page, so the marking needs the
            // first sample of the page. The value -1 stands for an unpaged view.
            const int primero =
                numIntervalos > 1 && intervalo < static_cast<int>(paginas.size()) ? paginas[intervalo].primero : -1;
            fx::trend::MarcarValoresMalos(colores, ranuras, serie, y, puntos, primero,
                                          {tension[4], static_cast<int32_t>(tension[2])},
                                          {corriente[4], static_cast<int32_t>(corriente[2])});
        }
    }
    // Sent once at the end, so the base colours and the marks over them arrive together.
    vset(fx::chart::kColoresPunto, colores.data(), static_cast<int>(colores.size()));
}

void TWMiGraficaTHD::GuardarNorma(const std::vector<double>& tension, const std::vector<double>& corriente) {
    ReemplazarRegistros(cNormas, {0.0, 1.0}, {tension, corriente});
}

void TWMiGraficaTHD::Propiedades() {
    if (!NormasDLG.Execute(this)) return;
    // Builds one record in the order ResaltarNorma reads: kind, switch, colour, count, THD limit,
    // then the n harmonic limits. The member pointer lets the same code serve voltage and current.
    auto registro = [this](double tipo, double thd, int n, double (TGestionNormasDlg::*filtro)(int) const) {
        std::vector<double> r = {tipo, NormasDLG.GetResaltarMalos() ? 1.0 : 0.0,
                                 static_cast<double>(NormasDLG.GetColorMalos()), static_cast<double>(n), thd};
        for (int i = 0; i < n; ++i)
            r.push_back((NormasDLG.*filtro)(i));
        return r;
    };
    GuardarNorma(registro(0.0, NormasDLG.GetTHDVn(), NormasDLG.GetNFiltrosVn(), &TGestionNormasDlg::GetFiltroVn),
                 registro(1.0, NormasDLG.GetTHDIn(), NormasDLG.GetNFiltrosIn(), &TGestionNormasDlg::GetFiltroIn));
    // Redibujar ends in TrasCargar, which applies the records just stored.
    Redibujar();
}
