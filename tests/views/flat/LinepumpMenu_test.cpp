// File > Export File of the main window over a recording of the sample generator, its "General Data" table
// written by the real Linepump.qlx and read back as bytes: every number is in the unit that its own heading or
// the unit columns state, whatever units the user chose for the magnitudes.
#include "tests/shipped/sesion.h"
#include "tests/support/fxtest.h"
#include "tools/pilot/Piloto.h"
#include "tools/stdgen/stdgen.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using fxshipped::Sesion;

namespace {

// A unit text the program writes: its magnitude and its power of ten.
struct Unidad {
    std::string magnitud;
    int potencia = 0;
};

std::optional<Unidad> unidad(const std::string& texto) {
    static const std::vector<std::pair<std::string, int>> prefijos = {{"u", -6}, {"m", -3}, {"", 0}, {"k", 3}, {"M", 6}};
    for (const char* m : {"varh", "var", "VAh", "VA", "Wh", "W", "V", "A"})
        for (const auto& [p, e] : prefijos)
            if (texto == p + m) return Unidad{m, e};
    return std::nullopt;
}

// The lines of a file split at ';', without their CR LF.
std::vector<std::vector<std::string>> filas(const fs::path& f) {
    const std::string t = fxtest::readText(f);
    std::vector<std::vector<std::string>> r;
    std::istringstream in(t);
    for (std::string l; std::getline(in, l);) {
        EXPECT_TRUE(!l.empty() && l.back() == '\r') << "line " << r.size() << " ends in CR LF";
        if (!l.empty() && l.back() == '\r') l.pop_back();
        std::vector<std::string> c;
        std::istringstream s(l);
        for (std::string x; std::getline(s, x, ';');) c.push_back(x);
        if (!l.empty() && l.back() == ';') c.emplace_back();
        r.push_back(std::move(c));
    }
    return r;
}

// A number as written with '.', whatever the process's locale.
double numero(const std::string& t) {
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    EXPECT_TRUE(r.ec == std::errc() && r.ptr == t.data() + t.size()) << t;
    return v;
}

// The heading's unit, when it ends in one of the program's unit texts in parentheses.
std::optional<Unidad> unidadDe(const std::string& titulo) {
    if (titulo.empty() || titulo.back() != ')') return std::nullopt;
    const size_t a = titulo.rfind(" (");
    if (a == std::string::npos) return std::nullopt;
    return unidad(titulo.substr(a + 2, titulo.size() - a - 3));
}

class LinepumpMenu : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string falta =
                fxshipped::prepararPrograma({"fluxara", "Rekord.qlx", "Lensdock.qlx", "Linepump.qlx", "Graf.feg"});
            !falta.empty())
            GTEST_SKIP() << falta << " is not built";
        const auto formato = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\EXPORTAR");
        formato.writeDword("SEPARACION", 1); // ';'
        formato.writeDword("DECIMAL", 1);    // '.'
        formato.writeDword("UNACOLUMNA", 0);
        fx::stdgen::Options o;
        o.periodo = 600;
        o.registros = 6;
        o.armonicos = 0;
        fx::stdgen::Resumen r;
        std::string error;
        grabacion = (carpeta / "LINEA.STD").string();
        ASSERT_TRUE(fx::stdgen::generar(o, grabacion, r, error)) << error;
    }
    void TearDown() override {
        for (const char* v : {"NOVERWIZZARD", "UNIDADW", "UNIDADVA", "UNIDADWH", "UNIDADVAR", "UNIDADVARH"})
            fxshipped::clave().deleteValue(v);
        fxshipped::clave().deleteSubKey("EXPORTAR");
        fxshipped::clave().deleteSubKey("FLICKER");
    }
    // The "General Data" table of the recording, from the menu, into `salida`.
    void exportar(Sesion& s, const fs::path& salida) {
        s.conductor.esperar(fx::pilot::pulsar("SelViewer", "Button1"));
        s.conductor.esperar(fx::pilot::pulsar("MenuSelec", "Accept", [](QWidget* d) {
            auto* l = d->findChild<QListWidget*>(QStringLiteral("ListBox1"));
            ASSERT_NE(l, nullptr);
            ASSERT_EQ(l->item(0)->text(), QStringLiteral("General Data"));
            l->setCurrentRow(0);
        }));
        s.conductor.esperar(fx::pilot::pulsar("WFlicker", "BAceptar"));
        s.conductor.esperar(fx::pilot::guardarEn(salida));
        s.conductor.esperar(fx::pilot::pulsar("ExpMenu", "Button1"));
        ASSERT_TRUE(fx::pilot::elegirMenu(s.principal, "Ficheros1", QStringLiteral("Export File")));
        fx::pilot::procesar();
        EXPECT_TRUE(s.conductor.pendientes().empty()) << ::testing::PrintToString(s.conductor.pendientes());
        s.conductor.olvidar();
        for (const std::string& f : s.conductor.faltas()) ADD_FAILURE() << f;
        s.conductor.faltas().clear();
    }
    fxtest::TempDir carpeta;
    std::string grabacion;
};

} // namespace

// The recording exported with the file's own units, then with active power in kW, reactive power in kvar,
// apparent power in MVA and active energy in MWh: the columns stand where they stood, each power and energy
// heading names its unit, the unit columns name what the power columns hold, and each number times its unit
// is the same quantity in both files.
TEST_F(LinepumpMenu, EveryNumberIsInTheUnitItsHeadingStates) {
    Sesion s({grabacion}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    exportar(s, carpeta / "propias.txt");
    fxshipped::clave().writeDword("UNIDADW", 4);
    fxshipped::clave().writeDword("UNIDADVAR", 4);
    fxshipped::clave().writeDword("UNIDADVA", 5);
    fxshipped::clave().writeDword("UNIDADWH", 5);
    exportar(s, carpeta / "elegidas.txt");
    s.principal.CerrarVistas();
    fx::pilot::procesar();

    const auto a = filas(carpeta / "propias.txt");
    const auto b = filas(carpeta / "elegidas.txt");
    ASSERT_EQ(a.size(), 1u + 6);
    ASSERT_EQ(b.size(), a.size());
    const std::vector<std::string>& ta = a[0];
    const std::vector<std::string>& tb = b[0];
    ASSERT_EQ(tb.size(), ta.size());
    // The layout a program reads by position: date, time, period, the four unit columns, then the variables.
    ASSERT_GT(tb.size(), 40u);
    EXPECT_EQ(std::vector<std::string>(tb.begin(), tb.begin() + 7),
              (std::vector<std::string>{"Date", "Time", "Period", "Unit V", "Unit A", "Unit W", "Unit An"}));
    for (size_t i = 1; i < b.size(); ++i) {
        ASSERT_EQ(a[i].size(), ta.size()) << "line " << i;
        ASSERT_EQ(b[i].size(), tb.size()) << "line " << i;
        EXPECT_EQ(std::vector<std::string>(b[i].begin() + 3, b[i].begin() + 7),
                  (std::vector<std::string>{"V", "A", "kW", "A"}));
        EXPECT_EQ(std::vector<std::string>(a[i].begin() + 3, a[i].begin() + 7),
                  (std::vector<std::string>{"V", "A", "W", "A"}));
    }
    // The magnitude of the unit columns: what each of them states for the columns of its magnitude.
    const std::map<std::string, std::string> columnaDe = {{"V", "V"}, {"A", "A"}, {"W", "kW"}};
    std::map<std::string, int> vistas;
    for (size_t j = 7; j < tb.size(); ++j) {
        SCOPED_TRACE(tb[j]);
        const bool potencia = (tb[j].rfind("Power", 0) == 0 && tb[j].rfind("Power factor", 0) != 0) ||
                              tb[j].rfind("Aparent power", 0) == 0 || tb[j].rfind("Maximum aparent power", 0) == 0 ||
                              tb[j].rfind("Energy", 0) == 0;
        const std::optional<Unidad> ua = unidadDe(ta[j]);
        const std::optional<Unidad> ub = unidadDe(tb[j]);
        if (potencia) {
            ASSERT_TRUE(ua && ub) << "a power or energy column without its unit: " << ta[j] << " / " << tb[j];
        }
        if (!ua || !ub) {
            EXPECT_EQ(ta[j], tb[j]);
            continue;
        }
        ASSERT_EQ(ua->magnitud, ub->magnitud);
        ++vistas[ub->magnitud];
        // A heading that agrees with the unit column of its magnitude.
        if (auto c = columnaDe.find(ub->magnitud); c != columnaDe.end()) {
            EXPECT_EQ(tb[j].substr(tb[j].rfind(" (") + 2), c->second + ")");
        }
        for (size_t i = 1; i < b.size(); ++i) {
            const std::string& x = a[i][j];
            const std::string& y = b[i][j];
            if (x == "?" || y == "?") {
                EXPECT_EQ(x, y) << "line " << i;
                continue;
            }
            auto decimales = [](const std::string& t) {
                const size_t p = t.find('.');
                return p == std::string::npos ? 0 : static_cast<int>(t.size() - p - 1);
            };
            const double va = numero(x) * std::pow(10.0, ua->potencia);
            const double vb = numero(y) * std::pow(10.0, ub->potencia);
            const double tolerancia = 0.5 * std::pow(10.0, ua->potencia - decimales(x)) +
                                      0.5 * std::pow(10.0, ub->potencia - decimales(y)) + 1e-9 * std::fabs(va);
            EXPECT_NEAR(vb, va, tolerancia) << "line " << i << ": " << x << " " << ta[j] << " against " << y << " "
                                            << tb[j];
        }
    }
    // Every magnitude the choices scale shows up, scaled.
    for (const char* m : {"W", "var", "VA", "Wh", "V", "A"}) EXPECT_GT(vistas[m], 0) << m;

    // The recording's own physics in the chosen units: each phase's apparent power is its voltage times its
    // current, and the active energy counter grows by the three-phase power over each ten minutes.
    auto columna = [&tb](const std::string& titulo) {
        for (size_t j = 0; j < tb.size(); ++j)
            if (tb[j] == titulo) return j;
        ADD_FAILURE() << "no column " << titulo;
        return size_t(0);
    };
    auto en = [&b](size_t j, size_t i, int potencia) { return numero(b[i][j]) * std::pow(10.0, potencia); };
    for (int f = 1; f <= 3; ++f) {
        const std::string n = std::to_string(f);
        const size_t ps = columna("Aparent power/Phase " + n + " ~ (MVA)");
        const size_t pv = columna("Voltage/Phase " + n + " (V)");
        const size_t pi = columna("Current/L" + n + " (A)");
        for (size_t i = 1; i < b.size(); ++i)
            EXPECT_NEAR(en(ps, i, 6), en(pv, i, 0) * en(pi, i, 0), 0.001 * en(ps, i, 6) + 1) << "phase " << f;
    }
    const size_t pp = columna("Power/Triphasic + ~ (kW)");
    const size_t pe = columna("Energy/Active energy + (MWh)");
    for (size_t i = 2; i < b.size(); ++i)
        EXPECT_NEAR(en(pe, i, 6) - en(pe, i - 1, 6), en(pp, i, 3) * 600 / 3600, 2.0) << "line " << i;
}
