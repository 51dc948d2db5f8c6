/*
 * Feeds the harmonic tests with wave forms held in memory and with reference numbers worked out by
 * a Python script. casosOraculo runs the script into a temporary file and reads it line by line,
 * the first word of a line telling where its numbers go. Data lines belong to the latest "case"
 * line, so that line must come first, and an "array" line must come before its "points". A test
 * can then build the analysis on the source of a case and compare it with the tables, masks and
 * waves beside it.
 */
#include "tests/drivers/std/harmonics/ondas.h"

#include "framework/values/TSYExcepcion.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <sstream>

namespace harmtest {

// The call is counted before the checks, so a failed read counts too. An unknown array or a record
// out of range gives 0; otherwise the shorter of record and destination is copied, and what lies
// beyond in the destination stays as it was.
size_t FuenteMemoria::LeerArray(int a, int r, std::span<double> destino) const {
    ++lecturas;
    auto it = arrays.find(a);
    if (it == arrays.end() || r < 0 || static_cast<size_t>(r) >= it->second.size())
        return 0;
    const std::vector<double>& p = it->second[static_cast<size_t>(r)];
    const size_t n = std::min(p.size(), destino.size());
    std::copy(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(n), destino.begin());
    return n;
}

namespace {

double numero(const std::string& s) {
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The text must be a number to its last character; otherwise the test is marked failed and
    // reading goes on with what was parsed, 0 if nothing.
    EXPECT_TRUE(ec == std::errc() && p == s.data() + s.size()) << "not a number: " << s;
    return v;
}

template <class T> std::vector<T> resto(std::istringstream& in) {
    std::vector<T> v;
    std::string t;
    while (in >> t)
        v.push_back(static_cast<T>(numero(t)));
    return v;
}

} // namespace

std::vector<Caso> casosOraculo() {
    fxtest::TempDir dir;
    const std::string salida = (dir / "oracle.txt").string();
    const std::string orden = std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR +
                              "/tests/drivers/std/harmonics/oracle.py harmonics " + salida;
    std::vector<Caso> casos;
    if (fxtest::run(orden) != 0) {
        // An empty list alone would let a loop over the cases pass unseen, so the failure is
        // recorded first.
        ADD_FAILURE() << "the oracle failed: " << orden;
        return casos;
    }
    std::istringstream texto(fxtest::readText(salida));
    std::string linea;
    while (std::getline(texto, linea)) {
        std::istringstream in(linea);
        std::string clave;
        in >> clave;
        if (clave == "case") {
            casos.emplace_back();
            in >> casos.back().nombre >> casos.back().fuente.puntos >> casos.back().fuente.registros;
            continue;
        }
        if (casos.empty() || clave == "end")
            continue;
        Caso& c = casos.back();
        if (clave == "ratios") {
            auto r = resto<double>(in);
            for (size_t i = 0; i < 6 && i < r.size(); ++i)
                c.fuente.ratios[i] = r[i];
        } else if (clave == "array") {
            int a;
            in >> a;
            // Makes as many empty records as the case announced, so that a points line can index
            // record r.
            c.fuente.arrays[a].assign(static_cast<size_t>(c.fuente.registros), {});
        } else if (clave == "points") {
            int a, r;
            in >> a >> r;
            c.fuente.arrays[a][static_cast<size_t>(r)] = resto<double>(in);
        } else if (clave == "count") {
            in >> c.entradas;
        } else if (clave == "table") {
            std::string nombre;
            int s;
            in >> nombre >> s;
            c.tablas[nombre][s] = resto<double>(in);
        } else if (clave == "mask") {
            std::string nombre;
            int s;
            in >> nombre >> s;
            c.mascaras[nombre][s] = resto<int>(in);
        } else if (clave == "wave") {
            int s, r;
            in >> s >> r;
            c.ondas[s][r] = resto<double>(in);
        }
    }
    return casos;
}

void esperarCorrupto(const fx::stdfile::FuenteOndas& fuente) {
    try {
        TArmonicos a(fuente);
        ADD_FAILURE() << "no exception";
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, 13);
        EXPECT_EQ(e.NombreDll, "Rekord");
        EXPECT_EQ(e.DescripcionError, "It has been detected one or more corrupt records");
        EXPECT_EQ(e.NombreFuncion, "Harmonic calculations");
    }
}

std::vector<double> seno(int puntos, double a, double phi, double ciclos) {
    std::vector<double> v(static_cast<size_t>(puntos));
    for (int i = 0; i < puntos; ++i)
        v[static_cast<size_t>(i)] = a * std::sin(2 * M_PI * ciclos * i / puntos + phi * M_PI / 180);
    return v;
}

} // namespace harmtest
