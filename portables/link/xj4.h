#pragma once
// The XJ4 analyser's directory: entries as the device lists them, the 12-character names it asks for, and the
// requests that read the whole list. No widgets.

#include <functional>
#include <string>
#include <vector>

namespace fieldkit {

class TDev;

struct DirectoryEntry {
    std::string name; // name without its padding, then the dot and the extension
    std::string size; // [bytes] the digits, blanks removed
    std::string date; // the 14-character date text, padding blanks after a non-digit as "0"
};

// The entry in the reply data of "DIR%05d" (from offset 3 of the reply); false when the data is too short to
// hold one.
bool ParseDirectoryEntry(const char* data, int count, DirectoryEntry& entry);

// The device's name for a listed file: blanks before the dot, so that the part before it is 8 characters.
std::string DeviceFileName(const std::string& listed);

// The save dialog's filter index (1-7) for an extension, compared exactly; 0 for any other.
int FilterIndexFor(const std::string& extension);

// The name proposed for saving a listed file: its last part after any '/' or '\\', without control bytes and
// leading dots, so that a device cannot choose the folder (empty when nothing plain is left).
std::string SaveName(const std::string& listed);

// Entries in a row that do not come before the device counts as gone.
inline constexpr int kDirectoryMisses = 3;

// Reads the directory: "DIN" (20000 ms), then "DIR%05d" from the count down to 1 (1000 ms each), leaving out an
// entry answered "ERR" and one that does not come, and stopping after kDirectoryMisses entries in a row that do
// not come at all or once `cancelled` says so
// (asked before each entry; the device's pump breaks the wait itself). False, with the list empty, when the count
// does not come or is not a number.
bool ReadDirectory(TDev& device, std::vector<DirectoryEntry>& entries, const std::function<bool()>& cancelled = {});

} // namespace fieldkit
