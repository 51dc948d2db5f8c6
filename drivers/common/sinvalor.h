#pragma once
// The value the suite's file drivers store and return for a series element that has none.

namespace fx::filebase {

inline constexpr double kSinValor = -9999.9;

// Whether v is that value, within what a round trip through its decimal text may change.
constexpr bool esSinValor(double v) {
    const double d = v - kSinValor;
    return d > -1e-9 && d < 1e-9;
}

} // namespace fx::filebase
