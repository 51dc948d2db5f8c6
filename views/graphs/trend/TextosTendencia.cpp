/*
 * Holds the numbered English texts of the trend and waveform windows as one constant table, with
 * the entry count beside it.
 */
#include "views/graphs/trend/TextosTendencia.h"

namespace fx::trend {

// Entries stand in ascending order of number and no number appears twice; a text added here needs
// a number of its own.
const fx::strings::Entry kTextos[] = {
    {0, "Plotmill"},
    {300, "Error"},
    {400, "Warning"},
    {20000, "TWMiGraphic (constructer)"},
    {20001, "configurar1Click(TObject*)"},
    {30005, "&Harmonics filter"},
    {30006, "&Disturbances filter"},
    {40004, "Graph Configurator"},
    {40006, "File already exists\nDo tou want to replace it?"},
    {45000, "Imposible making a graphic: It fails Fluxchart.so"},
    {45001, "I can not create a graphic"},
    {45002, "Imposible configure: It fails Lensdock.qlx"},
    {50001, "MULTIGRAPHIC"},
    {50011, "TOTAL HARMONIC DISTORSION"},
    {50012, "GRAPHIC RMS"},
    {50058, "Months"},
    {50059, "Weeks"},
    {50060, "Days"},
    {50061, "Hours"},
    {50062, "No group"},
    {50064, "Default"},
    {50068, "Divide by"},
    {62000, "Date of sample"},
    {62001, "Act"},
    {62002, "From"},
    {62003, "To"},
    {62004, "Maximum"},
    {62005, "Minimum"},
    {62006, "Reg"},
    {62007, "miliseconds"},
    {62008, "Trigger: "},
    {62009, "Selected Variable: "},
    {62020, "Group by"},
    {62023, "Harmonics filter"},
    {62024, "Disturbances filter"},
};
// Counted here because the header declares the array without a size, so sizeof works only where
// the initialiser is visible.
const std::size_t kNumeroTextos = sizeof(kTextos) / sizeof(kTextos[0]);

} // namespace fx::trend
