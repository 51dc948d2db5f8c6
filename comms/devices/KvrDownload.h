#pragma once
// What the KVR download dialog does, without its widgets: the device's directory, the remembered device time
// per file type, and a download merged into the device's data files.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CCfgDevice;
class CDevice;
class CDeviceKVR;

struct KvrFileRow {
    std::string name;
    int32_t size = 0;
    std::string date; // 15 characters, as adjusted by FixDirectoryDate
};

// "DIN", then "DIR" for the entries n, n - 1, ..., 1. Entries whose name is not a plain device file name
// (FILENAME.EXT) are left out: the name becomes a local path. `failedCause`, when given, is 0 once "DIN" was
// answered (an empty device too), else 5150 (no answer) or 5151 (refused).
std::vector<KvrFileRow> ReadKvrDirectory(CDevice& driver, int* failedCause = nullptr);
// Blanks at positions 1-14 become '0', position 9 a blank.
std::string FixDirectoryDate(std::string_view raw);
// [A-Za-z0-9_-]{1,8} "." [A-Za-z0-9]{3}
bool IsDeviceFileName(std::string_view name);

// The subkey of `DeviceTime` for a device file ("STDFile" ... "WATFile"); empty for other extensions.
std::string DeviceTimeSubkey(std::string_view deviceFile);
std::optional<std::string> LoadDeviceTime(const std::string& guidText, std::string_view deviceFile);
bool StoreDeviceTime(const std::string& guidText, std::string_view deviceFile, const std::string& time);
// The same under a subkey of `DeviceTime` named by the caller (other families' file kinds).
std::optional<std::string> LoadDeviceTimeIn(const std::string& subkey, const std::string& guidText);
bool StoreDeviceTimeIn(const std::string& subkey, const std::string& guidText, const std::string& time);
// "dd/mm/yy hh:mm:ss" one second later; empty when the text is no valid time.
std::string IncrementDateTimeText(std::string_view text);

// What is remembered after a download whose newest record is `newest`: empty when nothing ("00..." or no
// file type with a time).
std::string RememberedText(std::string_view deviceFile, const std::string& newest);

// The save folder (created) joined with the file name; empty when the folder cannot be made.
std::string DownloadPath(const CCfgDevice& device, std::string_view deviceFile);

enum class KvrDownload {
    Done,          // downloaded, merged, the time remembered
    Cancelled,     // what arrived is merged, no time remembered
    Failed,        // nothing usable arrived (the driver has said why)
    NotConverted,  // an extension without a writer: the file stays as downloaded
    MergeFailed,   // the writer stopped: the download is kept, no time remembered
};

// A download of one device file into the save folder (from the remembered time when there is one), its merge,
// and the newest record's time remembered only once the merge has succeeded.
KvrDownload DownloadAndMerge(CDeviceKVR& driver, const CCfgDevice& device, const std::string& deviceFile);
