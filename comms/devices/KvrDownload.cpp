/*
 * Lists a meter's files, fetches one and merges it into the device's data files, keeping a device
 * time per file type in the user settings so that the next download can start there.
 * DownloadAndMerge runs the steps in a fixed order: name check, local path, transfer, merge,
 * deletion, and the stored time last. An early exit therefore leaves the old time in place, and
 * the same records are asked for again. The DeviceTime functions and DownloadPath also serve other
 * device families.
 */
#include "comms/devices/KvrDownload.h"

#include "comms/convert/CGenerateFile.h"
#include "comms/devices/CDeviceKVR.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/DialmarkAccess.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/settings.h"

#include <cctype>
#include <cstring>

namespace {

// Counts up to the first zero byte, so a reply buffer has to be zeroed before the command that
// fills it.
int replyLength(const uint8_t* reply) { return static_cast<int>(strnlen(reinterpret_cast<const char*>(reply), 256)); }

std::string upperExtension(std::string_view file) {
    const size_t dot = file.find('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(file.substr(dot + 1, 3));
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return std::string(s);
}

} // namespace

bool IsDeviceFileName(std::string_view name) {
    const auto plain = [](char c, bool stem) {
        return std::isalnum(static_cast<unsigned char>(c)) || (stem && (c == '_' || c == '-'));
    };
    const size_t dot = name.find('.');
    // The size test fixes the extension at three characters, and since neither part admits a dot,
    // slash or blank, the name stays a single path component.
    if (dot == std::string_view::npos || dot == 0 || dot > 8 || name.size() != dot + 4) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (i != dot && !plain(name[i], i < dot)) return false;
    return true;
}

std::string FixDirectoryDate(std::string_view raw) {
    std::string d(raw.substr(0, 15));
    d.resize(15, ' ');
    // "  5/03/24  7:05" becomes " 05/03/24 07:05": position 0 is left alone, and the separator at
    // 9 is filled here and blanked again below. Input shorter than 15 characters is padded first,
    // so its missing end turns into zeros.
    for (size_t i = 1; i < 15; ++i)
        if (d[i] == ' ') d[i] = '0';
    d[9] = ' ';
    return d;
}

std::vector<KvrFileRow> ReadKvrDirectory(CDevice& driver, int* failedCause) {
    std::vector<KvrFileRow> rows;
    uint8_t reply[256] = {};
    const bool answered = driver.SendCommand("DIN", reply, 7000);
    // Bytes in the buffer after a failed command mean the device did answer, which tells a refusal
    // from silence.
    if (failedCause) *failedCause = answered ? 0 : replyLength(reply) > 0 ? 5151 : 5150;
    if (!answered || replyLength(reply) < 3 + 5 + 3 || reply[3] == 'M') return rows;
    const int count = AsciiToInt(std::string_view(reinterpret_cast<const char*>(reply) + 3, 5));
    for (int entry = count; entry >= 1; --entry) {
        char command[16];
        std::snprintf(command, sizeof command, "DIR%05d", entry);
        // Without this, the end of a longer earlier reply could be counted into this one's length.
        std::memset(reply, 0, sizeof reply);
        if (!driver.SendCommand(command, reply, 7000)) continue;
        const int n = replyLength(reply);
        // The fields end at byte 38: name at 3, size at 15, date at 23. An entry that fails is
        // skipped and the listing goes on, so the result may hold fewer rows than the count.
        if (reply[3] == 'M' || reply[3] == 'F' || n < 38 + 3) continue;
        const char* r = reinterpret_cast<const char*>(reply);
        KvrFileRow row{trimmed(std::string_view(r + 3, 12)), AsciiToInt(std::string_view(r + 15, 8)),
                       FixDirectoryDate(std::string_view(r + 23, 15))};
        if (IsDeviceFileName(row.name)) rows.push_back(std::move(row));
    }
    return rows;
}

std::string DeviceTimeSubkey(std::string_view deviceFile) {
    const std::string ext = upperExtension(deviceFile);
    for (const char* known : {"STD", "EVE", "EVQ", "H24", "STP", "WAT"})
        if (ext == known) return ext + "File";
    return {};
}

std::optional<std::string> LoadDeviceTimeIn(const std::string& sub, const std::string& guidText) {
    if (sub.empty()) return std::nullopt;
    const auto key = fx::settings::Key::open(fx::settings::Scope::User, std::string(kDialmarkKey) + "\\DeviceTime\\" + sub);
    if (!key) return std::nullopt;
    auto v = key.readString(guidText);
    // A stored time is 17 characters, "dd/mm/yy hh:mm:ss". Another length counts as nothing
    // remembered, which makes DownloadAndMerge fetch the whole file.
    if (v && v->size() != 17) return std::nullopt;
    return v;
}

bool StoreDeviceTimeIn(const std::string& sub, const std::string& guidText, const std::string& time) {
    if (sub.empty()) return false;
    const auto key = fx::settings::Key::create(fx::settings::Scope::User, std::string(kDialmarkKey) + "\\DeviceTime\\" + sub);
    return key.writeString(guidText, time);
}

std::optional<std::string> LoadDeviceTime(const std::string& guidText, std::string_view deviceFile) {
    return LoadDeviceTimeIn(DeviceTimeSubkey(deviceFile), guidText);
}

bool StoreDeviceTime(const std::string& guidText, std::string_view deviceFile, const std::string& time) {
    return StoreDeviceTimeIn(DeviceTimeSubkey(deviceFile), guidText, time);
}

std::string IncrementDateTimeText(std::string_view text) {
    const auto civil = DeviceTextToCivil(text, 88);
    if (!civil) return {};
    const int64_t days = fx::datetime::daysFromCivil(civil->year, civil->month, civil->day);
    int64_t seconds = civil->hour * 3600 + civil->minute * 60 + civil->second + 1;
    // At 28/02/23 23:59:59 the sum is 86400 seconds: one day is carried, the remainder is 0, and
    // the result is 01/03/23 00:00:00.
    fx::datetime::Civil next = fx::datetime::civilFromDays(days + seconds / 86400);
    seconds %= 86400;
    next.hour = static_cast<int>(seconds / 3600);
    next.minute = static_cast<int>(seconds / 60 % 60);
    next.second = static_cast<int>(seconds % 60);
    return CivilToDeviceText(next);
}

std::string RememberedText(std::string_view deviceFile, const std::string& newest) {
    if (newest.rfind("00", 0) == 0 || DeviceTimeSubkey(deviceFile).empty()) return {};
    // Quality event files are asked from their newest record again; the others from the second after it.
    return DeviceTimeSubkey(deviceFile) == "EVQFile" ? newest : IncrementDateTimeText(newest);
}

std::string DownloadPath(const CCfgDevice& device, std::string_view deviceFile) {
    std::string folder = device.Download().GetSavePath();
    // An empty result stands for failure, so callers test it before using the path.
    if (folder.empty() || !CreateDirectoryPath(folder)) return {};
    if (folder.back() != '/') folder += '/';
    return folder + std::string(deviceFile);
}

KvrDownload DownloadAndMerge(CDeviceKVR& driver, const CCfgDevice& device, const std::string& deviceFile) {
    if (!IsDeviceFileName(deviceFile)) return KvrDownload::Failed;
    const std::string local = DownloadPath(device, deviceFile);
    if (local.empty()) return KvrDownload::Failed;
    const std::string guid = device.Download().GetGuidText();
    std::string newest;
    bool ok;
    // File types without a DeviceTime subkey get no value here either and are downloaded whole.
    if (const auto remembered = LoadDeviceTime(guid, deviceFile)) {
        uint8_t reply[256] = {};
        if (!driver.SendCommand("DIF" + deviceFile, reply, 7000) || replyLength(reply) < 49) {
            if (!CLink::ThreadStopRequested()) // the person's Cancel of the wait is no failure
                ReportMessage(DownloadFailureText(deviceFile, replyLength(reply) > 0 ? 5151 : 5150));
            return KvrDownload::Failed;
        }
        const char* r = reinterpret_cast<const char*>(reply);
        // Takes the date from bytes 32-39 and the time from 41-48, hence the minimum of 49 above.
        // Joined to the remembered time it gives a 34-character range, start then end.
        const std::string upTo = std::string(r + 32, 8) + " " + std::string(r + 41, 8);
        ok = driver.DownloadFileFrom(local, deviceFile, *remembered + upTo, newest, true);
    } else {
        ok = driver.DownloadFile(local, deviceFile, newest, true);
    }
    if (!ok) return KvrDownload::Failed;
    const bool cancelled = driver.LastTransfer() == TransferResult::Cancelled;
    const auto kind = GenerateKindOf(deviceFile);
    if (!kind) return KvrDownload::NotConverted;
    // From here a cancelled transfer is treated like a full one: what arrived is merged and the
    // local file deleted.
    auto writer = MakeDataFileWriter(*kind, local, device);
    const bool merged = writer->Generate();
    writer->Close();
    // The writer is closed and destroyed before the file it was given is deleted.
    writer.reset();
    if (!merged) return KvrDownload::MergeFailed; // the download stays for another try
    DeleteFileUnlessKept(local);
    if (cancelled) return KvrDownload::Cancelled;
    // After a cancelled transfer this is not reached: a newer time stored then could make the next
    // download skip records that did not arrive.
    if (const std::string stored = RememberedText(deviceFile, newest); !stored.empty())
        StoreDeviceTime(guid, deviceFile, stored);
    return KvrDownload::Done;
}
