/*
 * Tests codes against lists of ranges and scales single values or whole series by powers of ten,
 * with porPotencia10 as the one rule for both.
 */
#include "drivers/std/series/stdescala.h"

#include "drivers/common/sinvalor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fx::stdfile {

namespace {

// 10^e, from a table for the exponents files use (series apply them per element).
double potencia10(int e) {
    static const auto tabla = [] {
        std::array<double, 41> t{};
        for (int i = 0; i <= 40; ++i)
            t[static_cast<size_t>(i)] = std::pow(10.0, i - 20);
        return t;
    }();
    // Exponents -20 to 20 use slots 0 to 40, so e = 3 reads slot 23.
    return e >= -20 && e <= 20 ? tabla[static_cast<size_t>(e + 20)] : std::pow(10.0, e);
}

} // namespace

bool enTramos(int c, std::initializer_list<std::pair<int, int>> tramos) {
    return std::any_of(tramos.begin(), tramos.end(), [c](const auto& t) { return entre(c, t.first, t.second); });
}

double porPotencia10(double v, int e) {
    return e >= 0 ? v * potencia10(e) : v / potencia10(-e);
}

void multiplicar(std::span<double> serie, int e) {
    if (e == 0)
        return;
    // The no-value mark must stay unscaled, or later checks would take it for a measurement.
    for (double& v : serie)
        if (!fx::filebase::esSinValor(v))
            v = porPotencia10(v, e);
}

} // namespace fx::stdfile
