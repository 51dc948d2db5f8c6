/*
 * Holds the texts of the event and Plt exports and gives them out in two encodings. textosLinepump
 * answers the table itself, in UTF-8 for the screen, while textoFichero looks an identifier up in
 * it and converts the result for the files.
 */
#include "views/flat/TextosLinepump.h"

#include "platform/strings.h"

namespace {

// A percent sign is not always a place to fill in: 41334, 41335 and 41337 have %d or %s, but the
// "%Vn" of 42306 and 42307 is part of the wording, so those must not be used as printf formats.
// 42313 packs pairs of description and pattern, parted by bars.
const fx::strings::Entry kTextos[] = {
    {0, "Linepump"},
    {400, "Warning"},
    {1310, "&OK"},
    {1320, "&Cancel"},
    {1384, "Date"},
    {1386, "Time"},
    {1392, "Select data"},
    {22022, "Information"},
    {30004, "INVALID PARAMETERS: Incorrect parameters "},
    {30600, "ERROR OF FILES: I can not write at disk"},
    {40300, "Text Exporter Builder"},
    {41315, "Exporting events"},
    {41316, "Choose parameters to export events"},
    {41317, "Compact using hysteresis (ms)"},
    {41318, "Three-Phase events"},
    {41320, "PXO Customer"},
    {41321, "Data header"},
    {41322, "Device number"},
    {41323, "Interval"},
    {41324, "Begin day"},
    {41325, "Begin time"},
    {41326, "Voltage"},
    {41327, "Customer code"},
    {41328, "Current"},
    {41329, "Correction factor"},
    {41330, "Nominal voltage"},
    {41331, "Ok"},
    {41332, "Cancel"},
    {41333, "Fast export done. TXT files have been generated correctly"},
    {41334, "Fast export done. TXT files written: %d.\nThese chosen files could not be exported: %s"},
    {41335, "The column '%s' names values beyond those the file gives for it"},
    {41336, "The PXO layout needs the record period of the file, which gives none"},
    {41337, "The files are in %s"},
    {42305, "What data do you want to export?"},
    {42306, "Maximum (%Vn)"},
    {42307, "Minimum (%Vn)"},
    {42308, "Type of event"},
    {42309, "Phase"},
    {42311, "Average (% Vn)"},
    {42312, "Previous (% Vn)"},
    {42313, "Text (*.txt)|*.txt|All (*.*)|*.*"},
    {45002, "Without configuration: I don't localize Lensdock.dll"},
    {60027, "Duration"},
    {60031, "Header"},
    {60032, "Property"},
    {60033, "Value"},
    {60043, "Configure Plt"},
    {60044, "Maximum Plt"},
    {60045, "Plt window"},
    {60046, "Discard bad Plt"},
    {60047, "There are empty fields"},
    {60048, "Maximum Plt must be a number"},
};

} // namespace

const fx::strings::Table& fx::flat::textosLinepump() {
    static const fx::strings::Table t("Linepump.qlx", kTextos);
    return t;
}

// The result is no longer UTF-8, so it must not go to code that expects UTF-8, such as
// QString::fromStdString; accented letters would be lost there.
std::string fx::flat::textoFichero(int id) { return fx::strings::utf8ToCp1252(textosLinepump().text(id)); }
