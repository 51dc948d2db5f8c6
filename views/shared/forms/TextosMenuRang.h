#pragma once
// The texts of the print-range dialog (TMenuRang), for the table of each library that opens it. No Qt, so
// that the libraries' logic builds its table with them.

#include "platform/strings.h"

#include <span>

namespace fx::views {

inline constexpr int kTxtRangoEntradaInvalida = 60001;
inline constexpr int kTxtRangoFueraDeRango = 60002;
inline constexpr int kTxtRangoMargenes = 60003;

inline constexpr fx::strings::Entry kTextosMenuRang[] = {
    {1600, "Begining Date"},
    {1601, "Ending Date"},
    {1602, "Begining Time"},
    {1603, "Ending Time"},
    {1310, "&OK"},
    {1320, "&Cancel"},
    {62002, "From"},
    {62003, "To"},
    {62006, "Reg"},
    {300, "Error"},
    {kTxtRangoEntradaInvalida, "Invalid entrance"},
    {kTxtRangoFueraDeRango, "Value out of range"},
    {kTxtRangoMargenes, "Margins are bad defined ot the interval have not samples"},
};

inline std::span<const fx::strings::Entry> textosMenuRang() {
    return kTextosMenuRang;
}

} // namespace fx::views
