#pragma once
// The registry of the suite, kept in INI files. HKCU (Scope::User) is $FLUXARA_CONFIG_HOME/user.ini (default
// $XDG_CONFIG_HOME/Tessaly); HKLM (Scope::Machine) is $FLUXARA_SYSTEM_CONFIG (default: machine.ini in the program
// folder), which the suite only reads and never creates.
//
// Registry semantics: key paths use '\\' between levels ("Software\\Tessaly\\Fluxara\\SELECTION"); key and
// value names compare without regard to case (Windows-1252 letters) and keep the case they were created with;
// value names may hold any character, '/' and '\\' included. Values are DWORD (int32, signed round trip) or
// string (bytes, Windows-1252 by the suite's convention); reading one type from a value of the other gives
// nothing. Every change is written at once, atomically, and only when it changes something. Reads come from a
// parsed copy that is refreshed only when the file changed on disk.

#include "platform/export.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fx::settings {

enum class Scope { User, Machine };
enum class Type { Missing, Dword, String };

// The file behind a scope.
FX_EXPORT std::string scopeFile(Scope scope);

class FX_EXPORT Key {
public:
    Key() = default; // not open

    // Opens `path`, creating every missing level (User only; for Machine this only opens an existing key).
    // createdNow() tells whether this call made the key itself.
    static Key create(Scope scope, std::string_view path);
    // Opens an existing key; not open when it is missing.
    static Key open(Scope scope, std::string_view path);

    bool isOpen() const { return open_; }
    explicit operator bool() const { return open_; }
    bool createdNow() const { return created_; }
    Scope scope() const { return scope_; }
    const std::string& path() const { return path_; }

    // Sub-keys by a relative path.
    Key create(std::string_view subPath) const;
    Key open(std::string_view subPath) const;

    Type type(std::string_view name) const;
    std::optional<int32_t> readDword(std::string_view name) const;
    std::optional<std::string> readString(std::string_view name) const;

    // Read over a default: a missing value (or one of the other type) gives `def`, which is then written, so the
    // value exists afterwards; a present value is never rewritten.
    int32_t dword(std::string_view name, int32_t def) const;
    std::string string(std::string_view name, std::string_view def) const;

    // false when the key is not open, is read-only (Machine) or the file cannot be written. Writing the value a
    // value already has touches nothing.
    bool writeDword(std::string_view name, int32_t value) const;
    bool writeString(std::string_view name, std::string_view value) const;

    // Several string values set and others deleted in one write of the file; false as for writeString.
    bool writeStrings(const std::vector<std::pair<std::string, std::string>>& values,
                      const std::vector<std::string>& deleted = {}) const;

    // true when the value (or sub-key, with all below it) is gone afterwards, also when it never existed.
    bool deleteValue(std::string_view name) const;
    bool deleteSubKey(std::string_view subPath) const;

    // Names in the order they were created, with their stored case.
    std::vector<std::string> subKeys() const;
    std::vector<std::string> valueNames() const;

    // Whether the key still exists (another part may have deleted it).
    bool exists() const;

private:
    Key(Scope scope, std::string path, bool created);
    Scope scope_ = Scope::User;
    std::string path_;
    bool open_ = false;
    bool created_ = false;
};

// Device passwords, write passwords and PINs: kept out of the INI files, in secrets.ini beside user.ini, a file
// of mode 0600 (re-applied on every write). Same naming rules as Key; `keyPath` names the owner of the secret.
FX_EXPORT std::optional<std::string> readSecret(std::string_view keyPath, std::string_view name);
FX_EXPORT bool writeSecret(std::string_view keyPath, std::string_view name, std::string_view value);
FX_EXPORT bool deleteSecret(std::string_view keyPath, std::string_view name);

// Counters of this process, for tests and benchmarks: files parsed from disk and files written.
struct Stats {
    uint64_t loads = 0;
    uint64_t writes = 0;
};
FX_EXPORT Stats stats();

} // namespace fx::settings
