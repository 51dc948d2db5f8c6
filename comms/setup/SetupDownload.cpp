/*
 * Moves a device's download settings between its record and an editable form, and works out the
 * folder the downloads go to. The form is filled from the record, edited, then stored through
 * checks that run before the record is touched, so a refusal leaves it as it was. Storing also
 * writes the normalised path back into the form and tries to create the folder. The failed-call
 * count and remembered passwords live in the user settings, keyed by the device's GUID text.
 */
#include "comms/setup/SetupDownload.h"

#include "comms/devices/CKvrFamily.h"
#include "comms/devices/CPassword.h"
#include "comms/setup/CRetries.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/settings.h"
#include "platform/strings.h"

#include <QDir>
#include <QStandardPaths>

#include <charconv>

int SetupFamily(const CCfgDevice& device) { return FamilyOfTypeText(device.GetType()); }

DownloadForm DownloadFormFromRecord(const CCfgDevice& device) {
    const CCfgDeviceDownload& d = device.Download();
    DownloadForm f;
    f.type = d.GetDownLoadType();
    switch (f.type) {
    case 0:
        // The record counts weekdays from 1 and the form from 0, so a stored 1 becomes index 0;
        // storing adds the 1 back.
        f.weeklyIndex = d.GetDownLoadValue() - 1;
        break;
    case 1:
        f.monthlyIndex = d.GetDownLoadValue();
        break;
    case 3:
        f.hoursText = std::to_string(d.GetDownLoadValue());
        break;
    default:
        break;
    }
    f.interval1 = d.GetInterval1();
    f.interval2 = d.GetInterval2();
    f.savePath = d.GetSavePath();
    f.activate = d.GetAutomaticDownLoad() != 0;
    f.groupWeekly = d.GetGroupWeekly() != 0;
    f.synchronise = d.GetSincronize() != 0;
    f.identifier = d.GetIdentifier().substr(0, 3);
    f.retries = d.GetRetries();
    f.files = d.GetFilesToDownload();
    return f;
}

std::string SafePathComponent(std::string_view name) {
    std::string out;
    for (char ch : name) {
        // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed and
        // would all be refused as control characters.
        const uint8_t c = static_cast<uint8_t>(ch);
        const bool refused = c < 0x20 || c == '/' || c == '\\' || c == '!' || c == '#' || c == '*' || c == '<' ||
                             c == '>' || c == '?' || c == '|' || c == 0xA1 || c == 0xBF;
        out += refused ? '_' : ch;
    }
    // As folder names, "." and ".." would stay in the parent or climb out of it, and an empty name
    // would drop a level of the path.
    if (out.empty() || out == "." || out == "..")
        out = "_";
    return out;
}

std::string DefaultSavePath(const CCfgDevice& device) {
    QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    std::string path = fx::strings::utf8ToCp1252(base.toStdString());
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path + "/" + SafePathComponent(device.GetGroup()) + "/" + SafePathComponent(device.GetName());
}

// The position counts in the typed text, even past the third kept character: "a-b1c" gives "ab1"
// and position 1.
std::string FilterIdentifier(std::string_view typed, size_t* firstBad) {
    if (firstBad)
        *firstBad = std::string_view::npos;
    std::string out;
    for (size_t i = 0; i < typed.size(); ++i) {
        const char c = typed[i];
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (ok)
            out += c;
        else if (firstBad && *firstBad == std::string_view::npos)
            *firstBad = i;
    }
    return out.substr(0, 3);
}

DownloadStore StoreDownloadForm(DownloadForm& form, int family, CCfgDevice& device) {
    DownloadStore result;
    if (!IsValidFileName(form.savePath, true)) {
        result.refusedText = 5101;
        return result;
    }
    // An unknown schedule type is not refused; it is stored with the value -1.
    int value = -1;
    switch (form.type) {
    case 0:
        value = form.weeklyIndex + 1;
        break;
    case 1:
        value = form.monthlyIndex;
        break;
    case 2:
        value = 0;
        break;
    case 3: {
        // A schedule of 0 hours would call the device at every pass of the scheduler.
        int hours = 0;
        const char* end = form.hoursText.data() + form.hoursText.size();
        auto [p, ec] = std::from_chars(form.hoursText.data(), end, hours);
        // The whole text must be the number: "12h" stops before the end, while empty or
        // overflowing text sets an error code.
        if (ec != std::errc() || p != end || hours < 1) {
            result.refusedText = 5210;
            return result;
        }
        value = hours;
        break;
    }
    default:
        break;
    }

    // Built from scratch, so a setting not copied below falls back to the class's default; a new
    // field must be added here too.
    CCfgDeviceDownload fresh;
    fresh.SetAutomaticDownLoad(form.activate);
    // These two families have a fixed value, whatever the form says.
    if (family == 6004)
        fresh.SetSincronize(0);
    else if (family == 6001)
        fresh.SetSincronize(1);
    else
        fresh.SetSincronize(form.synchronise);

    std::string path = form.savePath;
    if (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    else if (path.empty())
        path = DefaultSavePath(device);
    form.savePath = path;
    fresh.SetSavePath(path);
    if (!path.empty()) {
        std::string folder = fx::strings::cp1252ToUtf8(path);
        // Only the folder to create gets forward slashes; the record keeps the path as typed.
        // Replacing bytes is sound in UTF-8, where no multi-byte character contains a backslash
        // byte.
        for (char& c : folder)
            if (c == '\\')
                c = '/';
        result.folder = folder;
        result.folderFailed = !CreateDirectoryPath(folder);
    }

    fresh.SetDownLoadType(form.type);
    fresh.SetDownLoadValue(value);
    fresh.SetIntervals(form.interval1, form.interval2);
    fresh.SetGroupWeekly(family == 6001 ? 0 : form.groupWeekly);
    fresh.SetIdentifier(FilterIdentifier(form.identifier));
    fresh.SetRetries(form.retries);
    if (family == 6000) {
        fresh.SetSaveWritePassword(device.Download().GetSaveWritePassword());
        // Keeps the six lowest bits: 70 would be stored as 6.
        fresh.SetFilesToDownload(form.files & 63);
    } else if (family == 6001) {
        fresh.SetFilesToDownload(form.files & 15);
    }
    device.SetDownloadParams(fresh);
    return result;
}

void ResetFailedCalls(const CCfgDevice& device) {
    if (const auto key = fx::settings::Key::open(fx::settings::Scope::User, CRetries::kRetriesKey))
        key.deleteValue(device.Download().GetGuidText());
}

bool HasPasswordMark(const CCfgDevice& device) {
    const std::string guid = device.Download().GetGuidText();
    const std::string factory = FactoryPassword();
    // A password that was never stored gives no mark, and only the first four characters are
    // compared.
    const auto differs = [&](const std::optional<std::string>& v) { return v && v->substr(0, 4) != factory; };
    return differs(fx::settings::readSecret(CPassword::kReadKey, guid)) ||
           differs(fx::settings::readSecret(CPassword::kWriteKey, guid + ",0"));
}
