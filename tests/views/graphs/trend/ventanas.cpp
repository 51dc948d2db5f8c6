/*
 * Feeds the trend window tests and reads back what they produce. carpetaPrograma goes first: it
 * links the built chart library into a folder and makes that the program folder, and Grafica later
 * loads the library by its bare file name. A test fills Columnas, hands them to a window, and ties
 * the window to a GraficaFalsa, which logs each level sent and calls back when the level changes.
 * Grafica then reads the chart's properties by number, looking up the library's entry points by
 * name.
 */
#include "ventanas.h"

#include "framework/values/Comando.h"
#include "platform/chart/pegrp.h"
#include "platform/files.h"
#include "tests/support/fxtest.h"
#include "views/graphs/TWGraficaGenerica.h"
#include "views/graphs/TextosPlotmill.h"
#include "views/graphs/trend/TextosTendencia.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <type_traits>

namespace trendtest {

// Plotmill's own table, with what the trend family registers in it.
const fx::strings::Table& textos() { return fx::graphs::textosPlotmill(); }

void carpetaPrograma(const std::string& carpeta) {
    std::filesystem::create_directories(carpeta);
    const auto enlace = std::filesystem::path(carpeta) / "Fluxchart.so";
    // Test processes running side by side share the folder: the one that loses the race to make the link
    // finds it made.
    std::error_code ec;
    std::filesystem::create_symlink(std::filesystem::path(FXTEST_BIN_DIR) / "Fluxchart.so", enlace, ec);
    // An existing link also sets ec, so a repeated run in the same folder passes; what throws is a
    // failure that leaves no link there.
    if (ec && !std::filesystem::is_symlink(enlace))
        throw std::filesystem::filesystem_error("the chart library's link", enlace, ec);
    fx::files::setProgramFolder(carpeta);
}

int paginasPdf(const std::string& fichero) { return fxtest::pdfInfo(fichero).pages; }

std::string textoPagina(const std::string& fichero, int pagina) {
    std::string texto;
    const std::string n = std::to_string(pagina);
    // Giving n as both first and last page limits the output to that page, and the closing dash
    // sends the text to standard output, where run collects it.
    if (fxtest::run("pdftotext -f " + n + " -l " + n + " " + fichero + " -", &texto) != 0) return {};
    return texto;
}

bool captura(QWidget* ventana, const std::string& nombre) {
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    ventana->show();
    // A window that isn't exposed in time fails here, before any picture is taken; the events
    // handled next let pending painting finish before the grab. The suffix of nombre selects the
    // image format.
    if (!QTest::qWaitForWindowExposed(ventana)) return false;
    QApplication::processEvents();
    return ventana->grab().toImage().save(QString::fromStdString((dir / nombre).string()));
}

TTiempo T(int a, int m, int d, int h, int mi, int s, int ms) {
    return TTiempo(a, m, d, h, mi, s, ms);
}

// The start is taken by value, so stepping it leaves the caller's time alone: n = 3 and paso = 600
// give desde, desde + 600 s and desde + 1200 s.
std::vector<TTiempo> serieTiempos(TTiempo desde, int n, int paso) {
    std::vector<TTiempo> v;
    for (int k = 0; k < n; ++k) {
        v.push_back(desde);
        desde.SumarSegundos(paso);
    }
    return v;
}

void Columnas::serie(const std::vector<double>& v, const std::vector<TTiempo>& t, const std::string& unidad,
                     const std::string& nombre, int periodo, int dec, int32_t driver, int selector) {
    valores.EntrarValor(v.data(), 8, static_cast<int>(v.size()), 0x7000);
    tiempos.EntrarValor(t.data(), 14, static_cast<int>(t.size()), 1);
    // The count includes the terminating zero, so an empty text still enters one byte.
    unidades.EntrarValor(unidad.c_str(), 1, static_cast<int>(unidad.size()) + 1, 0x2000);
    nombres.EntrarValor(nombre.c_str(), 1, static_cast<int>(nombre.size()) + 1, 0x2000);
    int32_t def[13] = {};
    def[1] = 5;
    def[2] = periodo;
    def[11] = selector;
    definiciones.EntrarValor(def, 4, 13, 0);
    decimales.EntrarValor(&dec, 4, 1, 0);
    const int32_t f[3] = {1, 2, driver};
    fuentes.EntrarValor(f, 4, 3, 0);
}

void Columnas::intervalo(const std::vector<TTiempo>& pares) {
    intervalos.EntrarValor(pares.data(), 14, static_cast<int>(pares.size()), 1);
}

void Columnas::marcas(const std::vector<uint8_t>& m) {
    etiquetas.EntrarValor(m.data(), 1, static_cast<int>(m.size()), 0xF000);
}

// Drops the source entry made by serie before entering its own, so call it after serie.
void Columnas::fuente(const std::vector<int32_t>& f) {
    fuentes.DeleteAll();
    fuentes.EntrarValor(f.data(), 4, static_cast<int>(f.size()), 0);
}

int GraficaFalsa::SetProperty(int pagina, int propiedad, int valor) {
    if (pagina != 0 || propiedad != 3) return 0;
    enviados.push_back(valor);
    // Values from 100 up carry the level plus 100: 102 sets level 2. The log above keeps the raw
    // value, so a test can tell 102 from 2.
    const int n = valor >= 100 ? valor - 100 : valor;
    const bool cambia = n != nivel;
    nivel = n;
    // The level is stored before the call back, so a window that asks for it meanwhile gets the
    // new one, and one that sends the same level again causes no further call.
    if (cambia && ventana != nullptr) ventana->Agrupar(n);
    return 1;
}

int GraficaFalsa::GetProperty(int pagina, int propiedad, int* valor) {
    if (pagina != 0 || propiedad != 3 || valor == nullptr) return 0;
    *valor = nivel;
    return 1;
}

int GraficaFalsa::ProgCom(Comando* comando, TValorMultiple*, int, ObjGen*) {
    if (comando != nullptr && comando->Codigo == 1234) ++cierres;
    return 1;
}

Grafica::Grafica(int32_t handle) : h_(handle), lib_(fx::loader::Library::load("Fluxchart.so")) {}

namespace {
// F comes from the declared prototype, so the signature follows the header, but the name is a
// plain string that the compiler can't match against it.
template <class F>
F* punto(const fx::loader::Library& l, const char* n) {
    return l.entry<F>(n);
}
} // namespace

int Grafica::n(int p) const {
    return punto<std::remove_pointer_t<decltype(&PEnget)>>(lib_, "PEnget")(h_, p);
}

// Without a count, a first call with a null buffer asks for the size and a second fills the
// vector. The same entry serves doubles, integers and floats and isn't told which, so the reader
// must match the property's element type.
std::vector<double> Grafica::d(int p, int cuenta) const {
    auto* get = punto<std::remove_pointer_t<decltype(&PEvget)>>(lib_, "PEvget");
    const int total = cuenta >= 0 ? cuenta : get(h_, p, nullptr, 0);
    std::vector<double> v(static_cast<size_t>(std::max(0, total)));
    get(h_, p, v.data(), static_cast<int>(v.size()));
    return v;
}

std::vector<int32_t> Grafica::i(int p, int cuenta) const {
    auto* get = punto<std::remove_pointer_t<decltype(&PEvget)>>(lib_, "PEvget");
    const int total = cuenta >= 0 ? cuenta : get(h_, p, nullptr, 0);
    std::vector<int32_t> v(static_cast<size_t>(std::max(0, total)));
    get(h_, p, v.data(), static_cast<int>(v.size()));
    return v;
}

std::vector<float> Grafica::f(int p) const {
    auto* get = punto<std::remove_pointer_t<decltype(&PEvget)>>(lib_, "PEvget");
    std::vector<float> v(static_cast<size_t>(std::max(0, get(h_, p, nullptr, 0))));
    get(h_, p, v.data(), static_cast<int>(v.size()));
    return v;
}

std::string Grafica::s(int p) const {
    char b[4096] = {};
    punto<std::remove_pointer_t<decltype(&PEszget)>>(lib_, "PEszget")(h_, p, b, sizeof b);
    return b;
}

// At least one zero byte is allocated, and the result is cut at the first zero, which drops any
// padding.
std::string Grafica::texto(int p) const {
    auto* get = punto<std::remove_pointer_t<decltype(&PEvget)>>(lib_, "PEvget");
    std::string b(static_cast<size_t>(std::max(1, get(h_, p, nullptr, 0))), '\0');
    get(h_, p, b.data(), static_cast<int>(b.size()));
    return std::string(b.c_str());
}

void Grafica::set(int p, int32_t v) const {
    punto<std::remove_pointer_t<decltype(&PEnset)>>(lib_, "PEnset")(h_, p, v);
}

void Grafica::setD(int p, double v) const {
    punto<std::remove_pointer_t<decltype(&PEvset)>>(lib_, "PEvset")(h_, p, &v, 1);
}

} // namespace trendtest

// The filter dialogs read Plotmill's table, as in the plug-in.
#include "views/shared/forms/TextosFiltros.h"

const fx::strings::Table& fx::views::textosLibreria() { return fx::graphs::textosPlotmill(); }
