/*
 * Looks up program texts by id in two compiled-in tables whose language can be switched at run
 * time. A CResourceSource holds just a prefix; the chosen language lives in the tables, which all
 * instances share. LoadLanguage therefore changes the texts for every user of these tables, while
 * TextInLanguage works on a table of its own.
 */
#include "comms/shell/CResourceSource.h"

#include "platform/files.h"
#include "platform/strings.h"

#include <cstdio>

namespace {

// Each included list is a series of X(id, text) entries that expand to table initialisers; X is
// undefined again after the last list.
#define X(id, text) {id, text},
const fx::strings::Entry kProduct[] = {
#include "comms/shell/lang_texts.inc"
#include "comms/shell/lang_live.inc"
};
const fx::strings::Entry kCommon[] = {
#include "comms/shell/lang_common.inc"
};
#undef X

constexpr char kBuiltIn[] = "0901"; // English, compiled in
constexpr size_t kTextBuffer = 1024;

bool equalNoCaseAscii(std::string_view a, std::string_view b) { return fx::strings::equalNoCase(a, b); }

// Takes the module of that suffix; true when it exists (or the language is the built-in one).
bool take(const fx::strings::Table& table, const std::string& suffix) {
    // An empty path means there is no such module. The table is then reset, so it does not stay in
    // the language chosen before.
    const bool present = !fx::files::programFile(table.library() + "." + suffix).empty();
    if (present)
        table.setLanguage(suffix);
    else
        table.setLanguage("");
    return present || suffix == kBuiltIn;
}

} // namespace

const fx::strings::Table& DmarkTexts() {
    static const fx::strings::Table t("Dmark", kProduct);
    return t;
}

const fx::strings::Table& CommonTexts() {
    static const fx::strings::Table t("CommonLng", kCommon);
    return t;
}

std::string TextInLanguage(int id, std::string_view suffix) {
    const fx::strings::Table table(DmarkTexts().library(), kProduct);
    table.setLanguage(suffix);
    return table.text(id);
}

std::string LanguageSuffix(int languageId) {
    char buf[8];
    // 1033 is 0x0409: the low 10 bits give 09 and the next six give 01, hence "0901", the built-in
    // suffix. The longest result is five characters, which fits the buffer.
    std::snprintf(buf, sizeof buf, "%02X%02X", static_cast<unsigned>(languageId & 0x3FF),
                  static_cast<unsigned>((languageId >> 10) & 0x3F));
    return buf;
}

CResourceSource::CResourceSource(const char* prefix) {
    if (prefix)
        prefix_ = prefix;
}

CResourceSource::~CResourceSource() = default;

void CResourceSource::SetPrefix(std::string_view prefix) { prefix_ = prefix; }

bool CResourceSource::LoadLanguage(int languageId) {
    const std::string suffix = LanguageSuffix(languageId);
    // Evaluated on its own line so that a missing common module does not keep the product table
    // from being switched by the && below.
    const bool common = take(CommonTexts(), suffix);
    // The only product whose texts this program carries is Dialmark's.
    const bool product = equalNoCaseAscii(prefix_, DmarkTexts().library()) && take(DmarkTexts(), suffix);
    return common && product;
}

std::string CResourceSource::LoadText(int id) const {
    const auto& product = DmarkTexts();
    // The product table wins when both have the id; with another prefix only the common table is
    // asked.
    if (equalNoCaseAscii(prefix_, product.library()) && product.has(id))
        return product.load(id, kTextBuffer);
    if (CommonTexts().has(id))
        return CommonTexts().load(id, kTextBuffer);
    return {};
}

std::string CResourceSource::LoadBytes(int id) const { return fx::strings::utf8ToCp1252(LoadText(id)); }

CResourceSource* GetResourceSource() {
    // One instance for the whole program, built on first use; callers must not delete the pointer.
    static CResourceSource source("Dmark");
    return &source;
}
