#pragma once
// What the Kolvane download dialog does with one meter file, without its widgets: the download, and its
// conversion by the file's name into the device's monthly files (or, for a file the user chose, beside it).

#include <string>

class CCfgDevice;
class CDeviceKolvane;

enum class KolvaneDownload {
    Done,          // downloaded and converted
    Cancelled,     // stopped by the user; what arrived is converted
    Failed,        // nothing usable arrived (the driver has said why)
    NotConverted,  // the conversion found nothing to write or could not write (it has said why): the download is kept
};

// Into the device's save folder (chosenPath empty): downloaded whole, converted into the monthly STD and DBF
// files or, for events, merged into the monthly EVE file; the download is then deleted unless the program keeps
// downloads. To a file the user chose: downloaded there and converted beside it (the tariff file is not); the
// chosen file is always kept.
KolvaneDownload DownloadKolvaneFile(CDeviceKolvane& driver, const CCfgDevice& device, const std::string& deviceFile,
                                    const std::string& chosenPath, bool convert = true);

// Converts a downloaded file by its device name; automatic: into the device's monthly files. A conversion that
// fails reports why through the message sink, naming the file: what could not be written and the system's reason,
// the output that could not be opened, a foreign event file where the output goes, or a download without a
// readable record.
bool ConvertKolvaneFile(const std::string& path, const CCfgDevice& device, const std::string& deviceFile, bool automatic);
