#pragma once
// What the MRXD download dialog does, without its widgets: the meter's two files with their sizes, and a
// download into the device's folder that resumes from the remembered device time and remembers the newest one
// only once everything arrived and was converted.

#include <cstdint>
#include <string>
#include <vector>

class CCfgDevice;
class CDeviceMRXD;

struct MrxdFileRow {
    std::string name;
    int64_t size = 0; // [bytes]
};

// "STD-PROG.STD" (records x record length + header length; no row when the header cannot be read) and
// "STD-PROG.EVE" (6 x events + 34); nothing when the memory state cannot be read.
std::vector<MrxdFileRow> ReadMrxdFiles(CDeviceMRXD& driver);

enum class MrxdDownload {
    Done,        // downloaded, converted, the time remembered (STD)
    Incomplete,  // partial or cancelled: what arrived is converted, no time remembered
    Failed,      // nothing usable (the driver has said why)
    MergeFailed, // the event file could not be merged: it stays as downloaded
};

// The device's folder + the file; from the remembered time when there is one (STD only). The event file goes
// to the EVE writer; the downloaded file is then removed unless "NoDeleteFiles" keeps it.
MrxdDownload DownloadMrxdToDeviceFolder(CDeviceMRXD& driver, const CCfgDevice& device, const std::string& file);

// Request 32: clears the meter's recordings.
bool ClearMrxdRecordings();
