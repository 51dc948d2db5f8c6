#include "comms/devices/mrxc/MrxcDownload.h"

#include "comms/convert/CGenerateFile.h"
#include "comms/convert/CMRXC2KVR.h"
#include "comms/devices/KvrDownload.h"
#include "comms/devices/mrxc/CDeviceMRXC.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkAccess.h"
#include "comms/shell/DialmarkUtils.h"

#include <cctype>
#include <cstring>

namespace {

constexpr int kDialog_ms = 4000;

int replyLength(const uint8_t* reply) { return static_cast<int>(strnlen(reinterpret_cast<const char*>(reply), 256)); }

std::string_view field(const uint8_t* reply, int offset, int n) {
    return std::string_view(reinterpret_cast<const char*>(reply) + offset, static_cast<size_t>(n));
}

// The meter's newest record of a file from its "DIF" reply, in the form a range takes (17 characters);
// empty when the meter does not say.
std::string newestOf(CDevice& driver, const std::string& deviceFile) {
    uint8_t reply[256] = {};
    if (!driver.SendCommand("DIF" + deviceFile, reply, kDialog_ms) || replyLength(reply) < 49) return {};
    std::string upTo(field(reply, 32, 17));
    upTo[8] = ' ';
    return upTo;
}

void reportFailed(const std::string& deviceFile) {
    ReportMessage(GetResourceSource()->LoadText(5007) + " " + deviceFile);
}

// What converting gave: true when there was nothing to convert or the converter finished.
bool convert(const std::string& local, std::string& output) {
    auto converter = MakeMrxcConverter(local);
    if (!converter) return true;
    if (!converter->Open()) return false;
    const bool ok = converter->ConvertStd() && converter->ConvertEve();
    converter->CloseFiles();
    output = converter->OutputPath();
    return ok;
}

// Whether the meter keeps no such file at all: its "DIF" answers the name with a size of 0.
bool meterHasNone(CDevice& driver, const std::string& deviceFile) {
    uint8_t reply[256] = {};
    return driver.SendCommand("DIF" + deviceFile, reply, kDialog_ms) && replyLength(reply) >= 55 &&
           field(reply, 3, 12) == deviceFile && AsciiToInt(field(reply, 49, 6)) == 0;
}

void dropDownloads(const std::string& local, const std::string& companionLocal) {
    if (!companionLocal.empty()) DeleteFileUnlessKept(companionLocal);
    DeleteFileUnlessKept(local);
}

// The shared tail of both downloads: convert (and merge), then the raw files go.
MrxcDownload finish(const CCfgDevice& device, const std::string& local, const std::string& companionLocal,
                    bool cancelled, MrxcMode mode) {
    const bool ok = mode == MrxcMode::Store ? ConvertAndStore(device, local) : ConvertOnly(local);
    if (!ok) return MrxcDownload::MergeFailed; // the downloads stay for another try
    dropDownloads(local, companionLocal);
    return cancelled ? MrxcDownload::Cancelled : MrxcDownload::Done;
}

// The companion, fetched by `fetch` into `companionLocal`, then the tail. The converters read the pair as one:
// events of a cut pair merged now would be older than the data file's newest and so passed over by the next
// download, and records without their demand file would keep a zero demand block. So only a whole companion
// (or none, where the meter keeps no demand file) lets the pair be merged, and a cut event file is never merged.
template <typename Fetch>
MrxcDownload withCompanion(CDeviceMRXC& driver, const CCfgDevice& device, const std::string& local,
                           const std::string& deviceFile, MrxcMode mode, Fetch fetch) {
    const std::string ext = MrxcExtension(deviceFile);
    const std::string companion = MrxcCompanion(ext);
    const bool events = companion != "MXX";
    bool cancelled = driver.LastTransfer() == TransferResult::Cancelled;
    if (cancelled && events) {
        dropDownloads(local, {});
        return MrxcDownload::Cancelled;
    }
    const std::string companionLocal = ReplaceExtension(local, companion);
    const std::string companionFile = ReplaceExtension(deviceFile, companion);
    if (!fetch(companionLocal, companionFile)) {
        if (events || !meterHasNone(driver, companionFile)) {
            dropDownloads(local, companionLocal);
            return MrxcDownload::Failed;
        }
    } else if (driver.LastTransfer() == TransferResult::Cancelled) {
        dropDownloads(local, companionLocal);
        return MrxcDownload::Cancelled;
    }
    return finish(device, local, companionLocal, cancelled, mode);
}

} // namespace

bool IsMrxcFileName(std::string_view name) {
    if (name.size() != 12 || name[8] != '.') return false;
    for (size_t i = 0; i < 12; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (i < 8 ? !(std::isalnum(c) || c == '_' || c == '-') : i > 8 && !std::isalpha(c)) return false;
    }
    return true;
}

std::string MrxcExtension(std::string_view name) {
    // Folders may hold dots ("~/j.smith/Field data"): only the file's own name counts.
    if (const size_t slash = name.find_last_of('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(name.substr(dot + 1));
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

std::string MrxcCompanion(std::string_view ext) {
    if (ext == "MXE") return "MXP";
    if (ext == "MXP") return "MXE";
    if (ext == "MRX" || ext == "MXT") return "MXX";
    return {};
}

std::string ReplaceExtension(const std::string& path, std::string_view extension) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    const size_t end = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : path.size();
    return path.substr(0, end) + "." + std::string(extension);
}

std::string MrxcConvertedName(std::string_view name) {
    const std::string ext = MrxcExtension(name);
    if (ext == "MXE" || ext == "MXP") return ReplaceExtension(std::string(name), "EVE");
    if (ext == "MRX" || ext == "MXT" || ext == "MXX") return ReplaceExtension(std::string(name), "STD");
    return std::string(name);
}

std::string CompleteSaveName(const std::string& chosen, std::string_view suggested) {
    const size_t slash = chosen.find_last_of('/');
    const std::string file = chosen.substr(slash == std::string::npos ? 0 : slash + 1);
    if (chosen.empty() || file.find('.') != std::string::npos) return chosen;
    const size_t dot = suggested.find_last_of('.');
    return dot == std::string_view::npos ? chosen : chosen + std::string(suggested.substr(dot));
}

std::string MrxcDeviceTimeSubkey(std::string_view ext) {
    for (const char* known : {"MRX", "MXT", "MXX", "MXE", "MXP"})
        if (ext == known) return std::string(ext) + "File";
    return {};
}

std::vector<MrxcFileRow> ListMrxcFiles(CDevice& driver) {
    std::vector<MrxcFileRow> rows;
    uint8_t reply[256] = {};
    if (!driver.SendCommand("RNF", reply, kDialog_ms) || replyLength(reply) < 3 + 12 + 3) return rows;
    const std::string base(field(reply, 3, 8)), main(field(reply, 11, 4));
    if (!IsMrxcFileName(base + main)) return rows;
    for (const std::string& ext : {main, std::string(".MXE"), std::string(".MXX"), std::string(".MXP")}) {
        std::memset(reply, 0, sizeof reply);
        if (!driver.SendCommand("DIF" + base + ext, reply, kDialog_ms) || replyLength(reply) < 55 + 3) continue;
        MrxcFileRow row{std::string(field(reply, 3, 12)), std::string(field(reply, 15, 17)),
                        AsciiToInt(field(reply, 49, 6))};
        if (row.size != 0 && IsMrxcFileName(row.name)) rows.push_back(std::move(row));
    }
    return rows;
}

bool ConvertAndStore(const CCfgDevice& device, const std::string& local) {
    std::string output;
    if (!convert(local, output)) return false;
    if (output.empty()) return true; // nothing converts this kind
    const auto kind = GenerateKindOf(output);
    if (!kind) return false; // keeps the downloads rather than merging them by a wrong writer
    auto writer = MakeDataFileWriter(*kind, output, device);
    const bool merged = writer->Generate();
    writer->Close();
    if (merged) DeleteFileUnlessKept(output);
    return merged;
}

bool ConvertOnly(const std::string& local) {
    std::string output;
    return convert(local, output);
}

MrxcDownload DownloadWhole(CDeviceMRXC& driver, const CCfgDevice& device, const std::string& local,
                           const std::string& deviceFile, std::string& newest, MrxcMode mode) {
    const std::string ext = MrxcExtension(deviceFile);
    if (!driver.DownloadFile(local, deviceFile, newest, true)) return MrxcDownload::Failed;
    if (ext == "MXX") {
        // Nothing converts a demand file alone: in the device folder it goes again; a chosen file stays.
        if (mode == MrxcMode::ConvertOnly) return MrxcDownload::Kept;
        DeleteFileUnlessKept(local);
        return driver.LastTransfer() == TransferResult::Cancelled ? MrxcDownload::Cancelled : MrxcDownload::Done;
    }
    if (MrxcCompanion(ext).empty())
        return finish(device, local, {}, driver.LastTransfer() == TransferResult::Cancelled, mode);
    return withCompanion(driver, device, local, deviceFile, mode,
                         [&](const std::string& companionLocal, const std::string& companionFile) {
                             std::string scratch;
                             return driver.DownloadFile(companionLocal, companionFile, scratch, true);
                         });
}

MrxcDownload DownloadPartial(CDeviceMRXC& driver, const CCfgDevice& device, const std::string& local,
                             const std::string& deviceFile, const std::string& range, std::string& newest,
                             MrxcMode mode) {
    const std::string ext = MrxcExtension(deviceFile);
    if (!driver.DownloadFileFrom(local, deviceFile, range, newest, true)) return MrxcDownload::Failed;
    if (ext == "MXX") return MrxcDownload::Kept;
    if (MrxcCompanion(ext).empty())
        return finish(device, local, {}, driver.LastTransfer() == TransferResult::Cancelled, mode);
    return withCompanion(driver, device, local, deviceFile, mode,
                         [&](const std::string& companionLocal, const std::string& companionFile) {
                             std::string scratch;
                             if (MrxcCompanion(ext) == "MXX")
                                 return driver.DownloadFile(companionLocal, companionFile, scratch, true);
                             // Up to the companion's own newest record: the main file's may be older, and the
                             // time stored after this download would then pass over the companion's newer
                             // events for good.
                             const std::string upTo = newestOf(driver, companionFile);
                             if (upTo.empty()) {
                                 reportFailed(companionFile);
                                 return false;
                             }
                             return driver.DownloadFileFrom(companionLocal, companionFile, range.substr(0, 17) + upTo,
                                                            scratch, true);
                         });
}

MrxcDownload DownloadToDeviceFolder(CDeviceMRXC& driver, const CCfgDevice& device, const std::string& deviceFile) {
    if (!IsMrxcFileName(deviceFile)) {
        reportFailed(deviceFile);
        return MrxcDownload::Failed;
    }
    const std::string local = DownloadPath(device, deviceFile);
    if (local.empty()) {
        ReportMessage(GetResourceSource()->LoadText(kMsgCannotOpen) + " " + device.Download().GetSavePath());
        return MrxcDownload::Failed;
    }
    const std::string guid = device.Download().GetGuidText();
    const std::string subkey = MrxcDeviceTimeSubkey(MrxcExtension(deviceFile));
    std::string newest;
    MrxcDownload result;
    if (const auto stored = LoadDeviceTimeIn(subkey, guid)) {
        const std::string upTo = newestOf(driver, deviceFile);
        if (upTo.empty()) {
            reportFailed(deviceFile);
            return MrxcDownload::Failed;
        }
        result = DownloadPartial(driver, device, local, deviceFile, *stored + upTo, newest, MrxcMode::Store);
    } else {
        result = DownloadWhole(driver, device, local, deviceFile, newest, MrxcMode::Store);
    }
    if (result == MrxcDownload::Done && newest.rfind("00", 0) != 0) StoreDeviceTimeIn(subkey, guid, newest);
    return result;
}
