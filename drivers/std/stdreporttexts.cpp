/*
 * Supplies the English texts of the STD reports: table names, headings, rows, harmonics labels and
 * export columns. TextoInforme is the way in for a single text: it looks in this table first and
 * turns to the catalogue's table for identifiers not listed here, so a report can mix its own
 * labels with page and variable names through one call.
 */
#include "drivers/std/stdreporttexts.h"

#include "drivers/std/stdtextos.h"
#include "platform/strings.h"

namespace fx::stdfile {

namespace {
// Entries are grouped by where they appear, not by number. Adding an identifier here also takes it
// over from the catalogue for callers of TextoInforme. Some texts end in a space, as "Power- "
// does, and that space is part of what is returned.
const fx::strings::Entry kTextos[] = {
    {1384, "Date"},
    {1385, "Period"},
    // Table names.
    {50508, "Energy"},
    {51100, "Quality values"},
    {51110, "Flicker table"},
    {17006, "Harmonics table phase"},
    {51116, "Maximum demand"},
    {17024, "Neutral current harmonics table"},
    {17031, "All registers"},
    {17032, "Registers without events"},
    // Headings.
    {50100, "Phase 1"},
    {50101, "Phase 2"},
    {50102, "Phase 3"},
    {50103, "Phase III"},
    {50216, "Active"},
    {50217, "Reactive L"},
    {50218, "Reactive C"},
    {50582, "Instantaneous"},
    {17020, "Kd (%)"},
    {17021, "Ka (%)"},
    {17033, "Absolute minimum"},
    {17034, "Low percentage"},
    {17035, "Hight percentage"},
    {17036, "Absolute maximum"},
    // Rows.
    {50500, "Comp. Voltage"},
    {50200, "Voltage"},
    {50212, "Current"},
    {50510, "Apparent Power"},
    {50215, "Power"},
    {50504, "Power- "},
    {50207, "Reactive P. L "},
    {50505, "Reactive P. L- "},
    {50208, "Reactive P. C "},
    {50506, "Reactive P. C- "},
    {50209, "Power factor"},
    {50507, "Power Factor-"},
    {50225, "Bad 10 cycles (EVQ condition)"},
    {50226, "Bad 10 cycles (Bad voltage)"},
    {50223, "150 cycles (EVQ condition)"},
    {50224, "150 cycles (Bad voltage)"},
    {50211, "Frequency"},
    {50509, "Energy-"},
    {51112, "Energy+ rate 2"},
    {51113, "Energy- rate 2"},
    {51114, "Energy+ rate 3"},
    {51115, "Energy- rate 3"},
    {51104, "Semicycles uC"},
    {51105, "Periodes uC"},
    {51106, "Cycles POFF"},
    {51107, "Periodes POFF"},
    {51108, "Quality %"},
    {51111, "Seconds V OK"},
    {17018, "DC-1"},
    {17019, "DC-2"},
    // The harmonics tables.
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
    {50412, "THD (%):"},
    {50413, "d (%):"},
    {50414, "THD (%Vn)"},
    {50415, "d (%Vn)"},
    {50416, "THD (%In)"},
    {50417, "d (%In)"},
    // Export packs and their columns.
    {50219, "General Data"},
    {50511, "Unit V"},
    {50512, "Unit A"},
    {50513, "Unit W"},
    {50589, "Unit An"},
    {17007, "Harmonics phase"},
    {17008, "Harmonics Vn phase"},
    {17009, "Harmonics In phase"},
    {17010, "Disphase Vn phase"},
    {17011, "Disphase In phase"},
    {17012, "THD Vn phase"},
    {17013, "THD In phase"},
    {17014, "RMS Vn phase"},
    {17015, "RMS In phase"},
    {17016, "Fundamental Vn phase"},
    {17017, "Fundamental In phase"},
    {17022, "d Vn phase"},
    {17023, "d In phase"},
    {17025, "Neutral current harmonics"},
    {17026, "Neutral current disphase"},
    {17027, "Neutral current THD"},
    {17028, "Neutral current d"},
    {17029, "Neutral current fundamental"},
    {17030, "Neutral current RMS"},
    {17037, "Fundamental disphase Vn phase"},
    {17038, "Fundamental disphase In phase"},
    {17039, "Interharmonics Vn phase"},
    {17040, "Interharmonics In phase"},
    {17041, "Interharmonics phase"},
};
} // namespace

// The table is built on the first call, and C++ guarantees this happens once even if threads
// arrive together. The reference stays good for later calls, so callers can hold it.
const fx::strings::Table& textosInformes() {
    static const fx::strings::Table t("Rekord.qlx", kTextos);
    return t;
}

// The table is picked before loading, so `load` is called once, on the table chosen. The own table
// wins when both know an identifier: 17006 is answered from here, although the catalogue's header
// block numbering (16800 + 206) can reach the same number.
std::string TextoInforme(int id, size_t buffer) {
    const fx::strings::Table& propios = textosInformes();
    return (propios.has(id) ? propios : fx::rekord::textosCatalogo()).load(id, buffer);
}

} // namespace fx::stdfile
