#pragma once
// What the MRXC download dialog does, without its widgets: the meter's files, each record file with its
// companion (MXX beside MRX and MXT, MXE and MXP beside each other), converted and merged into the device's data
// files, and the newest record's time remembered per file kind once the merge has succeeded.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CCfgDevice;
class CDevice;
class CDeviceMRXC;

struct MrxcFileRow {
    std::string name;  // "BASENAME.EXT"
    std::string first; // the first record's time, 17 characters
    int32_t size = 0;
};

// "RNF", then "DIF" for the main record file, MXE, MXX and MXP; a file of size 0 is left out, and so is any
// name that is not a plain meter file name.
std::vector<MrxcFileRow> ListMrxcFiles(CDevice& driver);
// [A-Za-z0-9_-]{8} "." [A-Za-z]{3}: the only names that become part of a local path.
bool IsMrxcFileName(std::string_view name);
// The extension after the first '.' of the file's name (a path's folders are passed over), in capitals.
std::string MrxcExtension(std::string_view name);
// MXE <-> MXP, MRX and MXT -> MXX; empty for others.
std::string MrxcCompanion(std::string_view extension);
// MXE and MXP -> ".EVE", MRX, MXT and MXX -> ".STD"; others unchanged.
std::string MrxcConvertedName(std::string_view name);
// The path with the text from its last '.' (in the file name) replaced by "." + extension.
std::string ReplaceExtension(const std::string& path, std::string_view extension);
// A chosen save path whose file name has no extension gets the suggested name's.
std::string CompleteSaveName(const std::string& chosen, std::string_view suggested);
// "MRXFile" ... "MXPFile"; empty for other extensions.
std::string MrxcDeviceTimeSubkey(std::string_view extension);

enum class MrxcDownload {
    Done,        // downloaded, converted, merged (the time remembered when into the device folder)
    Cancelled,   // cut by the user: a register file's part is merged beside a whole demand file, a cut event pair
                 // or demand file is not; no time remembered
    Failed,      // the file or its companion did not come (5007 with its name has been reported): nothing merged
    MergeFailed, // the conversion or the merge stopped: the downloaded files are kept, no time remembered
    Kept,        // an MXX file alone: nothing converts it, so it stays as downloaded, no time remembered
};

enum class MrxcMode { Store, ConvertOnly };

// Into the device's save folder, from the remembered time when there is one.
MrxcDownload DownloadToDeviceFolder(CDeviceMRXC& driver, const CCfgDevice& device, const std::string& deviceFile);
// The whole file and its companion into `local` (and the companion's name beside it), then Store (convert and
// merge) or ConvertOnly (the converted file stays beside `local`); the raw files are deleted after a success
// unless NoDeleteFiles is set. An MXX file alone is deleted again by Store and kept by ConvertOnly.
MrxcDownload DownloadWhole(CDeviceMRXC& driver, const CCfgDevice& device, const std::string& local,
                           const std::string& deviceFile, std::string& newest, MrxcMode mode);
// The same for a range "from" + "to" (34 characters); an MXX companion is fetched whole, an event companion from
// "from" up to its own newest record.
MrxcDownload DownloadPartial(CDeviceMRXC& driver, const CCfgDevice& device, const std::string& local,
                             const std::string& deviceFile, const std::string& range, std::string& newest, MrxcMode mode);
// Converts by the local file's extension and merges the result into the device's files (the converted file
// deleted unless kept); true also for an extension without a converter. False keeps everything.
bool ConvertAndStore(const CCfgDevice& device, const std::string& local);
// Converts only; the ".STD" or ".EVE" file stays beside `local`.
bool ConvertOnly(const std::string& local);
