/*
 * Builds the string table of the J4M driver by joining its own entries with the shared unit texts
 * and the standard page texts. Its own entries are messages, operation names and a few variable
 * names. The table is made on the first call to textos, and later calls return the same object.
 */
#include "drivers/analyser/j4m/textos.h"

#include "drivers/analyser/common/analyserfile.h"
#include "drivers/analyser/common/unidades.h"
#include "drivers/analyser/j4m/estandar.h"
#include "platform/strings.h"

#include <vector>

namespace fx::meanfile {

namespace {
const fx::strings::Entry kTextos[] = {
    {0, "Meanfile"},
    {20000, "CargarFichero(AnsiString)"},
    {20001, "AnadirNuevoRegistro"},
    {20002, "LeerFichero(AnsiString,int)"},
    {20003, "CazarValor(TRegJ4m*,int,TValor*)"},
    {20004, "MemorizarValor(TRegJ4m*,int,TValor*)"},
    {20005, "CalcularSizeNumeroTipo(int,int*,int*,int*)"},
    {50000, "Permission refussed to open the file"},
    {50001, "Invalid access code at opening"},
    {50002, "Too much open files"},
    {50003, "File not found"},
    {50004, "There is no memory to save the file"},
    {50005, "Invalid offset for J4M file"},
    {50006, "Imposible close the file"},
    {50007, "Permission refussed at reading"},
    {50008, "Erroneous file number at reading"},
    {50009, "It has been detected one or more corrupt records"},
    {50010, "This file is empty"},
    {50011, "Records left out"},
    {50013, "The file ends inside a record: its last %1 bytes were left out."},
    {31058, "Reactive energy L-"},
    {31062, "Neutral"},
    {50301, "Negatives"},
};
} // namespace

const fx::strings::Table& textos() {
    // Declared before the table so that it is destroyed after it: the table is given a pointer
    // into this vector, which must stay unchanged as long as the table is in use.
    static const std::vector<fx::strings::Entry> entradas =
        fx::analyser::juntarTextos(kTextos, {fx::analyser::textosUnidades(), fx::j4m::textosEstandar()});
    static const fx::strings::Table t("Meanfile.qlx", entradas.data(), entradas.size());
    return t;
}

} // namespace fx::meanfile
