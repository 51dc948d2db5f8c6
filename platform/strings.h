#pragma once
// String tables and text encodings.
//
// Each library declares its own table of identifier -> text (UTF-8), compiled in:
//     static const fx::strings::Entry kTexts[] = {{0, "Rekord"}, {50000, "..."}};
//     const fx::strings::Table& texts() { static const fx::strings::Table t("Rekord.qlx", kTexts); return t; }
// A language module for the library is a text file beside it in the program folder, "<library>.<lang>"
// (Rekord.qlx.es, the name matched without regard to case), whose lines "id=text" replace those ids; '\n', '\t'
// and '\\' are escapes, lines starting with '#' and lines without a number before '=' are ignored.
//
// Texts in files, settings and device frames are Windows-1252 bytes; they become UTF-8 only at the screen,
// through the converter here (its own table: 0x80-0x9F are not Latin-1).

#include "platform/export.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fx::strings {

struct Entry {
    int32_t id;
    const char* text; // UTF-8
};

// The key under HKCU whose string values choose a language per module: the value named by a library's file name
// ("Rekord.qlx") first, then the one named by the running program's full path; a code such as "es", or empty for
// the user's language (LC_ALL / LC_MESSAGES / LANG).
FX_EXPORT extern const char* const kLocaleKey; // "Software\\Tessaly\\Locales"

// The language code a library's table takes (small letters; empty when none applies).
FX_EXPORT std::string languageFor(std::string_view library);

class FX_EXPORT Table {
public:
    // `library` is the library's file name; the language and its override file are taken on first use.
    Table(std::string_view library, const Entry* entries, size_t count);
    template <size_t N>
    Table(std::string_view library, const Entry (&entries)[N]) : Table(library, entries, N) {}
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    bool has(int32_t id) const;
    // The text of an id; empty when the table has none.
    std::string text(int32_t id) const;
    // The text as read into a buffer of `bufferBytes` bytes: at most bufferBytes - 1 characters, never cut inside
    // a UTF-8 sequence; empty for a buffer of 0 or 1 bytes.
    std::string load(int32_t id, size_t bufferBytes) const;

    const std::string& library() const;
    std::string language() const;
    // Takes another language now (empty: the compiled-in texts alone); for tests and the language choice.
    void setLanguage(std::string_view code) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// UTF-8 text cut to at most `maxChars` characters (an invalid byte counts as one character).
FX_EXPORT std::string_view utf8Prefix(std::string_view utf8, size_t maxChars);
FX_EXPORT size_t utf8Length(std::string_view utf8);
// What a copy into an n-byte buffer keeps: at most n - 1 characters.
FX_EXPORT std::string fitBuffer(std::string_view utf8, size_t bufferBytes);

// Text as a log line or a plain label may hold it: every control byte (C0, DEL, the C1 controls and a byte that
// starts no well-formed UTF-8 sequence, a lone 0x9B among them) written as \xNN, so that nothing forges a line
// or reaches the terminal of whoever reads the log.
FX_EXPORT std::string escapeControls(std::string_view utf8);

// Windows-1252 <-> Unicode. The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to
// the C1 controls of the same number, so every byte round-trips.
FX_EXPORT char32_t cp1252ToUnicode(uint8_t byte);
FX_EXPORT std::optional<uint8_t> unicodeToCp1252(char32_t c);
FX_EXPORT std::string cp1252ToUtf8(std::string_view bytes);
// Characters outside Windows-1252 (and invalid UTF-8 bytes) become `replacement`.
FX_EXPORT std::string utf8ToCp1252(std::string_view utf8, char replacement = '?');

// Case of Windows-1252 bytes (ASCII, the Latin-1 letters and Š Œ Ž Ÿ).
FX_EXPORT uint8_t upperCp1252(uint8_t byte);
FX_EXPORT uint8_t lowerCp1252(uint8_t byte);
FX_EXPORT std::string upperCp1252(std::string_view bytes);
FX_EXPORT std::string lowerCp1252(std::string_view bytes);
FX_EXPORT bool equalNoCase(std::string_view a, std::string_view b);

} // namespace fx::strings
