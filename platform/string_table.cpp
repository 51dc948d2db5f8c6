/*
 * Resolves numbered texts for one library: an entry from the language file wins over the built-in
 * one, and an unknown id gives an empty string. The language is settled on the first lookup, from
 * the user's settings or else the locale environment, and the matching file is read once into
 * memory. Calling setLanguage replaces both at any time. One mutex per table guards the language,
 * the ready flag and the overrides, while the library name and built-in texts stay fixed after
 * construction.
 */
#include "platform/strings.h"

#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "platform/utf8.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace fx::strings {

const char* const kLocaleKey = "Software\\Tessaly\\Locales";

namespace {

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 0x20);
    return out;
}


// "de_DE.UTF-8" -> "de"; "C" and "POSIX" name no language.
std::string languageOfLocale(std::string_view locale) {
    // Without a separator `end` is npos and the whole name is taken; "de@euro" gives "de".
    auto end = locale.find_first_of("_.@");
    std::string code = lowerAscii(locale.substr(0, end));
    if (code == "c" || code == "posix")
        return {};
    return code;
}


// A single pass, so an escaped backslash followed by n stays a backslash and an n. Unknown escapes
// and a lone backslash at the end are kept as written.
std::string unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[i + 1];
            if (n == 'n' || n == 't' || n == '\\') {
                out += n == 'n' ? '\n' : n == 't' ? '\t' : '\\';
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}


bool validUtf8(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size())
        if (utf8::decode(s, pos) == utf8::kInvalid)
            return false;
    return true;
}


std::string trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos)
        return {};
    auto e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e - b + 1));
}


} // namespace

// The library's own setting goes before the one for the whole program, and both go before the
// environment. Empty values count as unset.
std::string languageFor(std::string_view library) {
    if (auto key = settings::Key::open(settings::Scope::User, kLocaleKey)) {
        if (auto v = key.readString(files::baseName(library)); v && !v->empty())
            return lowerAscii(*v);
        if (auto v = key.readString(files::programPath()); v && !v->empty())
            return lowerAscii(*v);
    }
    // The first non-empty variable decides even if it names no language: LC_ALL=C with
    // LANG=de_DE.UTF-8 gives an empty result, not "de".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v)
            return languageOfLocale(v);
    return {};
}

struct Table::Impl {
    std::string library;
    std::unordered_map<int32_t, const char*> builtIn;
    mutable std::mutex mutex;
    mutable bool ready = false;
    mutable std::string language;
    mutable std::unordered_map<int32_t, std::string> overrides;

    // The caller must hold `mutex`.
    void loadLanguage(std::string code) const {
        language = std::move(code);
        overrides.clear();
        // Set before the early returns, so a missing file is not looked for again on every lookup.
        ready = true;
        if (language.empty())
            return;
        const std::string path = files::programFile(library + "." + language);
        if (path.empty())
            return;
        auto reader = files::LineReader::open(path);
        if (!reader)
            return;
        std::string line;
        bool first = true;
        while (reader->next(line)) {
            std::string_view l(line);
            if (first && l.substr(0, 3) == "\xEF\xBB\xBF")
                l.remove_prefix(3);
            first = false;
            if (l.empty() || l[0] == '#')
                continue;
            auto eq = l.find('=');
            if (eq == std::string_view::npos)
                continue;
            auto id = numbers::parseInt32(trim(l.substr(0, eq)));
            if (!id)
                continue;
            // Only the id is trimmed and only the first '=' splits: "12 = a=b" gives id 12 and the
            // text " a=b". A repeated id keeps its last text.
            std::string_view text = l.substr(eq + 1);
            // A module saved in the old 8-bit encoding still reads right.
            overrides[*id] = unescape(validUtf8(text) ? std::string(text) : cp1252ToUtf8(text));
        }
    }

    // The pointer lasts only until the next loadLanguage, so use it under the lock.
    const std::string* override(int32_t id) const {
        auto it = overrides.find(id);
        return it == overrides.end() ? nullptr : &it->second;
    }
};

// Built-in texts are kept as pointers and must outlive the table. A repeated id keeps its first
// text, and a null text becomes "".
Table::Table(std::string_view library, const Entry* entries, size_t count) : impl_(std::make_unique<Impl>()) {
    impl_->library = std::string(files::baseName(library));
    impl_->builtIn.reserve(count);
    for (size_t i = 0; i < count; ++i)
        impl_->builtIn.emplace(entries[i].id, entries[i].text ? entries[i].text : "");
}

Table::~Table() = default;

bool Table::has(int32_t id) const {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->ready)
        impl_->loadLanguage(languageFor(impl_->library));
    return impl_->override(id) || impl_->builtIn.count(id);
}

std::string Table::text(int32_t id) const {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->ready)
        impl_->loadLanguage(languageFor(impl_->library));
    if (const std::string* o = impl_->override(id))
        return *o;
    auto it = impl_->builtIn.find(id);
    return it == impl_->builtIn.end() ? std::string() : std::string(it->second);
}

std::string Table::load(int32_t id, size_t bufferBytes) const { return fitBuffer(text(id), bufferBytes); }

const std::string& Table::library() const { return impl_->library; }

std::string Table::language() const {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->ready)
        impl_->loadLanguage(languageFor(impl_->library));
    return impl_->language;
}

// Marks the table ready, so a language set before the first lookup suppresses the automatic
// choice. An empty code leaves just the built-in texts.
void Table::setLanguage(std::string_view code) const {
    std::lock_guard lock(impl_->mutex);
    impl_->loadLanguage(lowerAscii(code));
}

} // namespace fx::strings
