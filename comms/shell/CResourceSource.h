#pragma once
// Dialmark's language texts: two tables, the common one ("CommonLng") and the product's ("Dmark", the prefix),
// with the English texts compiled in; another language is a module file beside the program named by the
// language's suffix ("Dmark.0A03" for Spanish, 3082). A text comes from the product table, else the common one,
// else it is empty. A missing module leaves that table's English texts.
//
// Texts come out as UTF-8 for the screen; LoadBytes gives the Windows-1252 bytes that files store.

#include <memory>
#include <string>
#include <string_view>

namespace fx::strings {
class Table;
}

class CResourceSource {
public:
    explicit CResourceSource(const char* prefix = nullptr);
    virtual ~CResourceSource();
    CResourceSource(const CResourceSource&) = delete;
    CResourceSource& operator=(const CResourceSource&) = delete;

    void SetPrefix(std::string_view prefix);
    // True only when the modules of both tables are there (English is built in).
    bool LoadLanguage(int languageId);
    // At most 1023 characters; returned by value, so one text never overwrites another.
    std::string LoadText(int id) const;
    std::string LoadBytes(int id) const;

private:
    std::string prefix_;
};

// The program's texts.
CResourceSource* GetResourceSource();

// "%02X%02X" of the primary language (low 10 bits) and the sub-language (next 6 bits): 3082 -> "0A03".
std::string LanguageSuffix(int languageId);

// A product text in a language given by its suffix ("" for the built-in English), whatever the current one.
std::string TextInLanguage(int id, std::string_view suffix);

// The compiled-in tables, for the tests and the language choice.
const fx::strings::Table& DmarkTexts();
const fx::strings::Table& CommonTexts();
