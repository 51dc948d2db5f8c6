/*
 * Supplies the one string table that the J4I code loads its texts from by number. The driver's own
 * entries are joined with the shared unit texts and the standard J4M texts the first time textos()
 * is called, and each later call returns the same table.
 */
#include "drivers/analyser/j4i/textos.h"

#include "drivers/analyser/common/analyserfile.h"
#include "drivers/analyser/common/unidades.h"
#include "drivers/analyser/j4m/estandar.h"
#include "platform/strings.h"

#include <vector>

namespace fx::harmonix {

namespace {
// Callers use these ids as plain numbers, so changing one means changing the callers too. The
// entries are not in id order, and ids such as 1384 and 50219, which the report code also asks
// for, are not in this array. The texts are UTF-8.
const fx::strings::Entry kTextos[] = {
    {0, "Harmonix"},
    {20000, "CargarFichero(AnsiString)"},
    {20001, "AnadirNuevoRegistro"},
    {20002, "LeerFichero(AnsiString,int)"},
    {20003, "CazarValor(TRegJ4i*,int,TValor*)"},
    {20004, "MemorizarValor(TRegJ4i*,int,TValor*)"},
    {20005, "CalcularSizeNumeroTipo(int,int*,int*,int*,int)"},
    {50000, "Permission refussed to open the file"},
    {50001, "Invalid access code at opening"},
    {50002, "Too much open files"},
    {50003, "File not found"},
    {50004, "There is no memory to save the file"},
    {50005, "Invalid offset for J4I file"},
    {50006, "Imposible close the file"},
    {50007, "Permission refussed at reading"},
    {50008, "Invalid file number at reading"},
    {50009, "It has been detected one or more corrupt records"},
    {50010, "This file is empty"},
    {50011, "Records left out"},
    {50012, "%1 bytes of the file were left out: a record cut short or failing its check."},
    {30013, "Harmonics"},
    {31058, "Reactive energy L -"},
    {31062, "Wave form"},
    {31063, "Harmonics graphic"},
    {31064, "Harmonic distorsion"},
    {31065, "RMS"},
    {31066, "Neutral"},
    {32000, "Voltage L1,L2,L3"},
    {32001, "Current L1,L2,L3"},
    {50550, "%"},
    {50562, "Vn L1"},
    {50563, "Vn L2"},
    {50564, "Vn L3"},
    {50565, "In L1"},
    {50566, "In L2"},
    {50567, "In L3"},
    {50568, "%Vn L1"},
    {50569, "%Vn L2"},
    {50570, "%Vn L3"},
    {50571, "%In L1"},
    {50572, "%In L2"},
    {50573, "%In L3"},
    {50578, "%V THD"},
    {50579, "%V d"},
    {50580, "%I THD"},
    {50581, "%I d"},
    {50302, "Phase harmonics"},
    {50400, "Phase voltage"},
    {50401, "Phase current"},
    {50402, "Vrms"},
    {50403, "THD"},
    {50404, "Irms"},
    {50405, "Fundamental"},
    {50406, "Disphase"},
    {50407, "Harmonic"},
    {50408, "Amplitude"},
    {50409, "Disphase (º)"},
    {50410, "RMS"},
    {50411, "d"},
    {50412, "THD (%):"},
    {50413, "d (%):"},
};
} // namespace

const fx::strings::Table& textos() {
    static const std::vector<fx::strings::Entry> entradas =
        fx::analyser::juntarTextos(kTextos, {fx::analyser::textosUnidades(), fx::j4m::textosEstandar()});
    // The table is given a bare pointer and a count, so the joined vector is static as well. Being
    // declared first, it is also destroyed after the table.
    static const fx::strings::Table t("Harmonix.qlx", entradas.data(), entradas.size());
    return t;
}

} // namespace fx::harmonix
