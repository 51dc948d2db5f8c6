/*
 * Holds the texts of the shared property pages as six constant tables of id and English text, and
 * hands each one out as a span over the array itself, without a copy. The arrays have static
 * storage, so a span stays valid for as long as the program runs. No id stands in two of the
 * tables, so they can be joined in any combination without clashing with one another.
 */
#include "views/shared/TextosPropiedades.h"

namespace fx::views {
namespace {

const fx::strings::Entry kPaginasVista[] = {
    {50002, "Outputs"},
    {50008, "General"},
    {50009, "Subtitle"},
    {50010, "Title"},
};

// The ids jump from 50026 to 50051 because 50027 to 50050 belong to the colour names and line
// types below; a text added here must not take one of those.
const fx::strings::Entry kPaginasGrafica[] = {
    {50003, "Type"},
    {50004, "Line"},
    {50005, "Line with points"},
    {50006, "Points"},
    {50007, "Bars"},
    {50020, "Cursor"},
    {50021, "Data cross"},
    {50022, "Vertical line"},
    {50023, "Data square"},
    {50024, "No cursor"},
    {50025, "Line color"},
    {50026, "Type line"},
    {50051, "Colors"},
    {50052, "Line Types"},
    {50053, "Area"},
    {50054, "See legend annotations"},
};

const fx::strings::Entry kColores[] = {
    {50027, "Black"},
    {50028, "Red"},
    {50029, "Green"},
    {50030, "Blue"},
    {50031, "Dark Gray"},
    {50032, "Gray"},
    {50033, "Light Gray"},
    {50034, "White"},
    {50035, "Yellow"},
    {50036, "Purple"},
    {50037, "Light Blue"},
    {50038, "Dark Purple"},
    {50039, "Dark Green"},
    {50040, "Dark Light Blue"},
    {50041, "Dark Yellow"},
    {50042, "Dark Red"},
    {50043, "Dark Blue"},
};

const fx::strings::Entry kTiposLinea[] = {
    {50044, "Thin"},
    {50045, "Medium"},
    {50046, "Solid"},
    {50047, "Dashed"},
    {50048, "Dotted"},
    {50049, "Dash-Dot"},
    {50050, "Dash-Dot-Dot"},
};

const fx::strings::Entry kColoresVentana[] = {
    {50055, "Desk color"},
    {50056, "Background color"},
    {50057, "Text color"},
};

const fx::strings::Entry kFuentes[] = {
    {50065, "Main font"},
    {50066, "Subtitle font"},
    {50067, "Label font"},
};

} // namespace

std::span<const fx::strings::Entry> textosPaginasVista() { return kPaginasVista; }
std::span<const fx::strings::Entry> textosPaginasGrafica() { return kPaginasGrafica; }
std::span<const fx::strings::Entry> textosColores() { return kColores; }
std::span<const fx::strings::Entry> textosTiposLinea() { return kTiposLinea; }
std::span<const fx::strings::Entry> textosColoresVentana() { return kColoresVentana; }
std::span<const fx::strings::Entry> textosFuentes() { return kFuentes; }

} // namespace fx::views
