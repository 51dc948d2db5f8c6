#pragma once
// The rules of the download page of the device setup dialog: what it shows of a device's download settings,
// how it encodes the schedule back, the destination folder (checked, normalised, defaulted into the user's
// documents folder and created), the identifier filter, and the reset of the failed-call count. Also the
// password mark of the setup dialog. Texts are Windows-1252 bytes, as the records keep them.

#include <string>
#include <string_view>

class CCfgDevice;

struct DownloadForm {
    int type = 0;         // 0 weekly, 1 monthly, 2 daily, 3 every N hours; another value checks no radio
    int weeklyIndex = 0;  // 0 Monday ... 6 Sunday
    int monthlyIndex = 0; // 0 the last day of the month, 1-30 that day
    std::string hoursText = "0";
    int interval1 = 0, interval2 = 0; // hours 0-23
    int retries = 0;                  // 0-6, 6 without limit
    bool activate = true;
    bool groupWeekly = true;
    bool synchronise = true;
    std::string identifier; // at most 3 characters
    std::string savePath;
    int files = 0; // FilesToDownload of the KVR and Kolvane pages
};

// The family text id of a record (6000 KVR, 6001 Kolvane, 6002 MRXD, 6004 MRXC; 0 for any other).
int SetupFamily(const CCfgDevice& device);

DownloadForm DownloadFormFromRecord(const CCfgDevice& device);

// What the page stores; on a refusal the text id of the message (5101 a path refused by the file-name check,
// 5210 an every-N-hours schedule without a number of hours of 1 or more) and the record untouched.
struct DownloadStore {
    int refusedText = 0;
    bool folderFailed = false; // the folder could not be created (the path is stored all the same)
    std::string folder;        // the folder as created (UTF-8)
};
DownloadStore StoreDownloadForm(DownloadForm& form, int family, CCfgDevice& device);

// The user's documents folder (XDG documents, else home), the record's "Group" and its "Name", each name made one
// harmless folder name.
std::string DefaultSavePath(const CCfgDevice& device);
std::string SafePathComponent(std::string_view name);

// The identifier with every character that is not an ASCII letter or digit taken out, cut to 3; `firstBad` gets
// the position of the first removed character (npos when none).
std::string FilterIdentifier(std::string_view typed, size_t* firstBad = nullptr);

// The list of retries changed: the failed-call count of the device starts again from 0 ("Retries\<GUID>").
void ResetFailedCalls(const CCfgDevice& device);

// Whether the device has a remembered read password, or write password ("<GUID>,0"), other than the devices'
// factory default.
bool HasPasswordMark(const CCfgDevice& device);
