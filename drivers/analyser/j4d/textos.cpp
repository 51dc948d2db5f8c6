/*
 * Holds the driver's texts by number and joins them with the shared unit texts into one table,
 * built at the first call of textos().
 */
#include "drivers/analyser/j4d/textos.h"

#include "drivers/analyser/common/analyserfile.h"
#include "drivers/analyser/common/unidades.h"
#include "platform/strings.h"

#include <vector>

namespace fx::dipfile {

namespace {
// The generator adds a variable's index to 31000 or 31001, so the four channel names must stay
// consecutive and in this order.
const fx::strings::Entry kTextos[] = {
    {0, "Dipfile"},
    {20000, "CargarFichero(AnsiString)"},
    {20001, "AnadirNuevoRegistro"},
    {20002, "LeerFichero(AnsiString,int)"},
    {30000, "Disturbances"},
    {31000, "Single phase"},
    {31001, "Three-phasic L1"},
    {31002, "Three-phasic L2"},
    {31003, "Three-phasic L3"},
    {50000, "There is no permission to open the file"},
    {50001, "Code of invalid access at opening"},
    {50002, "Too much open files"},
    {50003, "File not found"},
    {50004, "There is no memory to save the file"},
    {50005, "Invalid offset for J4D file"},
    {50006, "Imposible close the file"},
    {50007, "Permission refussed at reading"},
    {50008, "Erroneous file number at reading"},
    {50009, "It has been detected one or more corrupt records"},
    {50011, "Records left out"},
    {50012, "%1 bytes at the end of the file were left out: a record cut short, or records out of step."},
};
} // namespace

const fx::strings::Table& textos() {
    // Declared before the table, which is given a pointer to these entries: it is built first and
    // destroyed last.
    static const std::vector<fx::strings::Entry> entradas =
        fx::analyser::juntarTextos(kTextos, {fx::analyser::textosUnidades()});
    static const fx::strings::Table t("Dipfile.qlx", entradas.data(), entradas.size());
    return t;
}

} // namespace fx::dipfile
