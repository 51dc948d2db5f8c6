/*
 * Keeps the driver's own texts by number and serves them as one string table. The first call of
 * textos() builds the list from kTextos and a Table over it, and later calls return that same
 * object. The parser and the table generator load their captions and messages from it by number.
 */
#include "drivers/analyser/ggm/textos.h"

#include "drivers/analyser/common/analyserfile.h"
#include "platform/strings.h"

#include <vector>

namespace fx::meterlog {

namespace {
// Some numbers are worked out by the callers, so they cannot be moved freely. The generator titles
// field v + 1 with text 32000 + v, which makes 32009 the title of field 10; 32000 to 32021 must
// stay unbroken and in field order. 50012 and 50013 must match the constants in textos.h, and
// their %1 marks the place of the count.
const fx::strings::Entry kTextos[] = {
    {0, "Meterlog"},
    {20000, "CargarFichero(AnsiString)"},
    {20001, "AnadirNuevoRegistro"},
    {20002, "LeerFichero(AnsiString,int)"},
    {20003, "CazarValor(TRegGGM*,int,TValor*)"},
    {20004, "MemorizarValor(TRegGGM*,int,TValor*)"},
    {20005, "CalcularSizeNumeroTipo(int,int*,int*,int*)"},
    {30000, "General"},
    {30500, "Sort by date"},
    {30501, "Sort by policy"},
    {30502, "Sort by user name"},
    {32000, "Date"},
    {32001, "Policy"},
    {32002, "User name"},
    {32003, "Comment"},
    {32004, "Installation type"},
    {32005, "Rel. transf. voltage"},
    {32006, "Secondary voltage"},
    {32007, "Rel. transf. current"},
    {32008, "Clamps/Transformers"},
    {32009, "Testing type"},
    {32010, "Meter: Energy"},
    {32011, "Rel. meter"},
    {32012, "Turns"},
    {32013, "First energy"},
    {32014, "Final energy"},
    {32015, "Energy in the meter"},
    {32016, "Energy in the XJ4"},
    {32017, "Error of meter"},
    {32018, "Time (s)"},
    {32019, "Warnings"},
    {32020, "Device version"},
    {32021, "Serial number"},
    {32500, "Active"},
    {32501, "Reactive"},
    {33000, "Date : "},
    {33001, "Policy : "},
    {33002, "User name : "},
    {33003, "Comment : "},
    {33005, "Rel. transf. voltage : "},
    {33007, "Rel. transf. current : "},
    {33009, "Testing type : "},
    {33012, "Turns : "},
    {33013, "First energy : "},
    {33014, "Final energy : "},
    {33015, "Energy in the meter : "},
    {33016, "Energy in the XJ4 : "},
    {33017, "Error of meter : "},
    {33018, "Time (s) : "},
    {33020, "Device version : "},
    {33021, "Serial number : "},
    {50000, "Permission refussed at open the file"},
    {50001, "Invalid access code at opening"},
    {50002, "Too much open files"},
    {50003, "File not found"},
    {50004, "There is no memory to save the file"},
    {50005, "Invalid offset for GGM file"},
    {50006, "Imposible close the file"},
    {50007, "Permission refussed at reading"},
    {50008, "Erroneous file number at reading"},
    {50009, "It has been detected one or more corrupt records"},
    {50010, "This file is empty"},
    {50011, "Records left out"},
    {50012, "%1 lines were left out: their fields are not where a meter test's fields stand."},
    {50013, "The file ends inside a line: its last %1 bytes were left out."},
};
} // namespace

const fx::strings::Table& textos() {
    // Static like the table, which is given this list's address and size. Being built first, it is
    // also destroyed last, so the table never outlives its entries.
    static const std::vector<fx::strings::Entry> entradas = fx::analyser::juntarTextos(kTextos);
    static const fx::strings::Table t("Meterlog.qlx", entradas.data(), entradas.size());
    return t;
}

} // namespace fx::meterlog
