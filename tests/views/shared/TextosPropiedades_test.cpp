// The property-page texts that the chart, table, energy and event settings windows share reach each plug-in's
// own string table whole, and none overrides a text a plug-in keeps under the same id.
#include "platform/strings.h"
#include "views/energy/Textos.h"
#include "views/graphs/TextosPlotmill.h"
#include "views/shared/eventsettings/TextosEventos.h"
#include "views/tables/TextosGridmill.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// No id is in two of these six maps, although their number ranges interleave: 50008 is a view
// page, 50007 and 50020 are graph pages. A case can therefore list several maps without two of
// them asking for different texts under one id.
const std::map<int, std::string> kPaginasVista = {
    {50002, "Outputs"}, {50008, "General"}, {50009, "Subtitle"}, {50010, "Title"}};
const std::map<int, std::string> kPaginasGrafica = {
    {50003, "Type"},        {50004, "Line"},          {50005, "Line with points"}, {50006, "Points"},
    {50007, "Bars"},        {50020, "Cursor"},        {50021, "Data cross"},       {50022, "Vertical line"},
    {50023, "Data square"}, {50024, "No cursor"},     {50025, "Line color"},       {50026, "Type line"},
    {50051, "Colors"},      {50052, "Line Types"},    {50053, "Area"},             {50054, "See legend annotations"},
};
const std::map<int, std::string> kColores = {
    {50027, "Black"},      {50028, "Red"},         {50029, "Green"},           {50030, "Blue"},
    {50031, "Dark Gray"},  {50032, "Gray"},        {50033, "Light Gray"},      {50034, "White"},
    {50035, "Yellow"},     {50036, "Purple"},      {50037, "Light Blue"},      {50038, "Dark Purple"},
    {50039, "Dark Green"}, {50040, "Dark Light Blue"}, {50041, "Dark Yellow"}, {50042, "Dark Red"},
    {50043, "Dark Blue"},
};
const std::map<int, std::string> kTiposLinea = {
    {50044, "Thin"},   {50045, "Medium"},   {50046, "Solid"},        {50047, "Dashed"},
    {50048, "Dotted"}, {50049, "Dash-Dot"}, {50050, "Dash-Dot-Dot"},
};
const std::map<int, std::string> kColoresVentana = {
    {50055, "Desk color"}, {50056, "Background color"}, {50057, "Text color"}};
const std::map<int, std::string> kFuentes = {{50065, "Main font"}, {50066, "Subtitle font"}, {50067, "Label font"}};

// Builds a table from the event settings texts alone. The parts are a static declared before the
// table, so the pointer handed over outlives the call and the parts are destroyed after the table.
const fx::strings::Table& textosEventos() {
    static const auto partes = fx::views::eventos::textosAjustesEventos();
    static const fx::strings::Table t("Plotmill.qlx", partes.data(), partes.size());
    return t;
}

// The table is held as a function, so it is first fetched inside the loop and not while the list
// of cases is built. The maps are held by pointer and live at namespace scope.
struct Caso {
    const char* plugin;
    std::function<const fx::strings::Table&()> tabla;
    std::vector<const std::map<int, std::string>*> partes;
    std::map<int, std::string> propios; // texts of the plug-in's own under ids of a shared part
};

TEST(TextosPropiedades, EveryPluginTableHoldsItsSharedPartsWhole) {
    // Gridmill does not list kFuentes: it keeps texts of its own under 50066 and 50067, where that
    // map has "Subtitle font" and "Label font", so the map could not hold for it.
    const std::vector<Caso> casos = {
        {"Plotmill", &fx::graphs::textosPlotmill,
         {&kPaginasVista, &kPaginasGrafica, &kColores, &kTiposLinea, &kColoresVentana, &kFuentes}, {}},
        {"Gridmill", &fx::tables::textosGridmill, {&kPaginasVista, &kColores, &kColoresVentana},
         {{50066, "CURRENT HARMONICS"}, {50067, "CURRENT WAVE FORMS"}}},
        {"Joulebook", &fx::energia::textos,
         {&kPaginasVista, &kPaginasGrafica, &kColores, &kTiposLinea, &kColoresVentana, &kFuentes}, {}},
        {"event settings", &textosEventos, {&kColores, &kTiposLinea}, {}},
    };
    for (const Caso& c : casos) {
        const fx::strings::Table& t = c.tabla();
        for (const auto* parte : c.partes)
            for (const auto& [id, texto] : *parte)
                EXPECT_EQ(t.text(id), texto) << c.plugin << " " << id;
        // Catches a shared part that has come to replace a plug-in's own text: 50066 in Gridmill
        // must still read "CURRENT HARMONICS".
        for (const auto& [id, texto] : c.propios)
            EXPECT_EQ(t.text(id), texto) << c.plugin << " " << id;
    }
}

} // namespace
