#pragma once
// The Tervana recorder's campaign texts: the local copy of its ten slots ("campaigns.ini", raw records), the
// classification lists a text is composed from ("campaign.ini", Windows-1252 text) and the composition of one
// 32-character text from its fields and back, and where both files live. No widgets.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace fieldkit {

inline constexpr int kCampaignSlots = 10;
using CampaignTexts = std::array<std::string, kCampaignSlots>;

// The lines of either file: a line ends at a CR (the LF after it is skipped) or at the end; an empty line ends
// the reading.
std::vector<std::string> CampaignFileLines(std::string_view bytes);

// Ten records "[Cn]", CR LF, the text cut to 32 bytes or filled with zero bytes, CR LF: 400 bytes.
std::string CampaignsFile(const CampaignTexts& texts);
// Each slot's text up to its first zero byte; false when a text line comes before any slot.
bool ParseCampaignsFile(std::string_view bytes, CampaignTexts& texts);

// The four lists of "campaign.ini": each entry's value (the text after the first "="), as bytes.
struct Classification {
    std::vector<std::string> empresa, punto, zona, pinza;
};
// The file written when there is none: 22 lines, 360 bytes, Windows-1252.
const std::string& DefaultClassification();
// False when an entry comes before any section; the lists then hold what was read before it.
bool ParseClassification(std::string_view bytes, Classification& lists);
// The one-character code of an [EMPRESA], [PUNTO] or [ZONA] value: the character after its first colon (the
// first character when there is none); empty for an empty value.
std::string CodeAfterColon(std::string_view value);
// The code of a [PINZA] value: the text before its first colon (the whole value when there is none).
std::string CodeBeforeColon(std::string_view value);

// The fields of one campaign text, as the campaign dialog shows them.
struct CampaignFields {
    int empresa = -1, punto = -1, zona = -1, pinza = -1; // list indexes; -1: none
    std::string periodo = "111", identificacion = "22222", sucursal = "333", cuenta = "44444444", se = "5555";
};
// The entries and digit fields a 32-character text names; false, with `fields` set to the defaults (the first
// entry of each list and "111", "22222", "333", "44444444", "5555"), when it names an entry no list has.
bool ParseCampaignText(std::string_view text, const Classification& lists, CampaignFields& fields);
// The first digit field whose width is wrong (0 periodo ... 4 se); -1 when all five are right.
int WrongDigitField(const CampaignFields& fields);
// The codes and digit fields joined (29 characters with the default lists); empty when a digit field has a wrong
// width or a list has no selected entry.
std::string ComposeCampaign(const CampaignFields& fields, const Classification& lists);
// A composed text as it is stored and sent: cut at or filled with blanks to 32 characters.
std::string CampaignRecord(std::string_view composed);

// The folder name of a recorder's campaign copy: its serial number with every character other than a letter,
// a digit, '-' or '_' written as "%XX"; empty for an empty serial number.
std::string RecorderFolderName(std::string_view serial);
// Where a recorder's copy of its ten texts lives: "campaigns.ini" in the folder of its serial number below the
// data folder's "Tervana"; empty when the serial number is unknown or there is no data folder.
std::string CampaignCachePath(std::string_view serial);
// The classification lists' file, "campaign.ini" in the data folder; empty when there is no data folder.
std::string ClassificationPath();

} // namespace fieldkit
