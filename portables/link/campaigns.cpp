/*
 * Converts campaigns between the file that holds their slots, the 32-byte text of one campaign,
 * and its separate fields. ParseClassification reads the lists whose entries carry short codes;
 * ParseCampaignText turns the codes in a text into indexes into those lists, and ComposeCampaign
 * turns indexes back into codes, so both need the same lists. CampaignRecord pads a composed text
 * to the length the parser demands. The last functions derive where the files are kept.
 */
#include "portables/link/campaigns.h"

#include "platform/files.h"

#include <cstdio>

namespace fieldkit {
namespace {

constexpr size_t kText = 32;

int firstWithCode(const std::vector<std::string>& list, std::string_view code, std::string (*codeOf)(std::string_view)) {
    for (size_t i = 0; i < list.size(); ++i)
        if (codeOf(list[i]) == code) return static_cast<int>(i);
    return -1;
}

std::string codeOf(const std::vector<std::string>& list, int index, std::string (*code)(std::string_view)) {
    if (index < 0 || index >= static_cast<int>(list.size())) return {};
    return code(list[static_cast<size_t>(index)]);
}

} // namespace

std::vector<std::string> CampaignFileLines(std::string_view bytes) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = at;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        // An empty line ends the reading, even when more text follows it.
        if (end == at) break;
        lines.emplace_back(bytes.substr(at, end - at));
        at = end;
        if (at < bytes.size() && bytes[at] == '\r') ++at;
        if (at < bytes.size() && bytes[at] == '\n') ++at;
    }
    return lines;
}

std::string CampaignsFile(const CampaignTexts& texts) {
    std::string out;
    for (int n = 0; n < kCampaignSlots; ++n) {
        std::string text = texts[static_cast<size_t>(n)].substr(0, kText);
        // Padding with NUL bytes keeps the line of an unused slot from being empty, which would
        // make CampaignFileLines stop there and lose the later slots.
        text.resize(kText, '\0');
        out += "[C" + std::to_string(n) + "]\r\n" + text + "\r\n";
    }
    return out;
}

bool ParseCampaignsFile(std::string_view bytes, CampaignTexts& texts) {
    int slot = -1;
    for (const std::string& line : CampaignFileLines(bytes)) {
        if (line.size() == 4 && line[0] == '[' && line[1] == 'C' && line[2] >= '0' && line[2] <= '9' && line[3] == ']') {
            slot = line[2] - '0';
            continue;
        }
        // Text before the first header fails while texts is still untouched; slots the file does
        // not name keep what they had.
        if (slot < 0) return false;
        texts[static_cast<size_t>(slot)] = line.substr(0, line.find('\0'));
    }
    return true;
}

const std::string& DefaultClassification() {
    static const std::string text =
        "[EMPRESA]\r\nEmpresa1=Atl\xE1ntica:A\r\nEmpresa2=Norte:N\r\nEmpresa3=Sur:S\r\n"
        "[PUNTO]\r\nPunto1=Estaci\xF3n Trans.:E\r\nPunto2=Subestaci\xF3n:S\r\nPunto3=Baja Potencia:B\r\n"
        "Punto4=Gran Potencia:G\r\n"
        "[ZONA]\r\nZona1=Urbana:U\r\nZona2=Rural:R\r\n"
        "[PINZA]\r\nPinza1=001:5\r\nPinza2=002:30\r\nPinza3=003:50\r\nPinza4=004:100\r\nPinza5=005:200\r\n"
        "Pinza6=006:250\r\nPinza7=007:500\r\nPinza8=008:1000\r\nPinza9=009:2000";
    return text;
}

bool ParseClassification(std::string_view bytes, Classification& lists) {
    lists = {};
    std::vector<std::string>* section = nullptr;
    for (const std::string& line : CampaignFileLines(bytes)) {
        if (line == "[EMPRESA]") section = &lists.empresa;
        else if (line == "[PUNTO]") section = &lists.punto;
        else if (line == "[ZONA]") section = &lists.zona;
        else if (line == "[PINZA]") section = &lists.pinza;
        else if (!section) return false;
        else {
            const size_t eq = line.find('=');
            // The key is dropped, so entries count by their order: "Zona2=Rural:R" is stored as
            // "Rural:R".
            section->push_back(eq == std::string::npos ? line : line.substr(eq + 1));
        }
    }
    return true;
}

// "Rural:R" gives "R"; without a colon the first character is the code, and a colon at the end
// gives none.
std::string CodeAfterColon(std::string_view value) {
    const size_t colon = value.find(':');
    const size_t at = colon == std::string_view::npos ? 0 : colon + 1;
    return at < value.size() ? std::string(1, value[at]) : std::string();
}

// "002:30" gives "002"; without a colon the whole value is the code.
std::string CodeBeforeColon(std::string_view value) { return std::string(value.substr(0, value.find(':'))); }

bool ParseCampaignText(std::string_view text, const Classification& lists, CampaignFields& fields) {
    CampaignFields read;
    // The text is cut at fixed places: codes at 0, 1, 25 and 26 to 28, the other fields from 2 to
    // 24; bytes 29 to 31 are not looked at. The first code not found in its list skips the
    // remaining lookups.
    bool found = text.size() == kText;
    if (found) found = (read.empresa = firstWithCode(lists.empresa, text.substr(0, 1), CodeAfterColon)) >= 0;
    if (found) found = (read.punto = firstWithCode(lists.punto, text.substr(1, 1), CodeAfterColon)) >= 0;
    if (found) found = (read.zona = firstWithCode(lists.zona, text.substr(25, 1), CodeAfterColon)) >= 0;
    if (found) found = (read.pinza = firstWithCode(lists.pinza, text.substr(26, 3), CodeBeforeColon)) >= 0;
    if (!found) {
        // On failure the text fields are reset and the first entry of each list is chosen, or -1
        // where the list is empty.
        fields = CampaignFields{};
        fields.empresa = lists.empresa.empty() ? -1 : 0;
        fields.punto = lists.punto.empty() ? -1 : 0;
        fields.zona = lists.zona.empty() ? -1 : 0;
        fields.pinza = lists.pinza.empty() ? -1 : 0;
        return false;
    }
    read.periodo = text.substr(2, 3);
    read.identificacion = text.substr(5, 5);
    read.sucursal = text.substr(10, 3);
    read.cuenta = text.substr(13, 8);
    read.se = text.substr(21, 4);
    fields = read;
    return true;
}

// Compares lengths and not characters; the answer is the place of the first wrong field, from 0
// for periodo to 4 for se.
int WrongDigitField(const CampaignFields& f) {
    const std::string* digits[] = {&f.periodo, &f.identificacion, &f.sucursal, &f.cuenta, &f.se};
    const size_t widths[] = {3, 5, 3, 8, 4};
    for (int i = 0; i < 5; ++i)
        if (digits[i]->size() != widths[i]) return i;
    return -1;
}

std::string ComposeCampaign(const CampaignFields& f, const Classification& lists) {
    if (WrongDigitField(f) >= 0) return {};
    const std::string codes[] = {codeOf(lists.empresa, f.empresa, CodeAfterColon),
                                 codeOf(lists.punto, f.punto, CodeAfterColon),
                                 codeOf(lists.zona, f.zona, CodeAfterColon),
                                 codeOf(lists.pinza, f.pinza, CodeBeforeColon)};
    // An index outside its list or an entry without a code leaves nothing to compose.
    for (const std::string& code : codes)
        if (code.empty()) return {};
    // The order is the one ParseCampaignText reads: 2 + 3 + 5 + 3 + 8 + 4 + 1 + 3 = 29 characters
    // with a three-character pinza code, which CampaignRecord fills up to 32.
    return codes[0] + codes[1] + f.periodo + f.identificacion + f.sucursal + f.cuenta + f.se + codes[2] + codes[3];
}

std::string CampaignRecord(std::string_view composed) {
    std::string text(composed.substr(0, kText));
    text.resize(kText, ' ');
    return text;
}

// Bytes other than ASCII letters, digits, '-' and '_' become '%' and two hex digits, so '/' gives
// %2F. As '%' itself becomes %25, two different serials do not give the same name.
std::string RecorderFolderName(std::string_view serial) {
    std::string out;
    for (char c : serial) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '-' || b == '_') {
            out += c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", b);
            out += hex;
        }
    }
    return out;
}

std::string CampaignCachePath(std::string_view serial) {
    const std::string folder = RecorderFolderName(serial);
    const std::string data = fx::files::dataFolder();
    if (folder.empty() || data.empty()) return {};
    return data + "/Tervana/" + folder + "/campaigns.ini";
}

std::string ClassificationPath() { return fx::files::dataFile("campaign.ini"); }

} // namespace fieldkit
