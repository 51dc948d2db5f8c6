#pragma once
// The texts of the property pages that the chart, table, energy and event settings windows share: colour names,
// line types, window colours and fonts. Each plug-in joins the parts its pages show into its own string table.

#include "platform/strings.h"

#include <span>

namespace fx::views {

// 50002, 50008-50010: the Outputs and General pages, the subtitle and the title.
std::span<const fx::strings::Entry> textosPaginasVista();
// 50003-50007, 50020-50026, 50051-50054: the chart's type, cursor, line colour and type, the Colors and Line
// Types pages, the area and the legend annotations.
std::span<const fx::strings::Entry> textosPaginasGrafica();
// 50027-50043: the 17 colour names.
std::span<const fx::strings::Entry> textosColores();
// 50044-50050: the line widths and styles.
std::span<const fx::strings::Entry> textosTiposLinea();
// 50055-50057: the desk, background and text colour entries.
std::span<const fx::strings::Entry> textosColoresVentana();
// 50065-50067: the main, subtitle and label fonts.
std::span<const fx::strings::Entry> textosFuentes();

} // namespace fx::views
