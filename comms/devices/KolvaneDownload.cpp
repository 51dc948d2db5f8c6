#include "comms/devices/KolvaneDownload.h"

#include "comms/convert/CGenerateFile.h"
#include "comms/convert/KolvaneConverters.h"
#include "comms/devices/CDeviceKolvane.h"
#include "comms/devices/KvrDownload.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/files.h"

namespace {

std::string text(int id) { return GetResourceSource()->LoadText(id); }

// Why a conversion wrote nothing, naming the file: what could not be written, else the output that could not be
// opened or made, else the download that held no record to read.
void reportFailure(const std::string& writeError, const std::string& output, const std::string& source) {
    if (!writeError.empty())
        ReportMessage(text(kMsgCannotWrite) + " " + writeError);
    else if (!output.empty())
        ReportMessage(text(kMsgCannotOpen) + " " + output);
    else
        ReportMessage(text(fx::files::fileSize(source) > 0 ? kMsgCannotRead : kMsgNoRecords) + " " + source);
}

} // namespace

bool ConvertKolvaneFile(const std::string& path, const CCfgDevice& device, const std::string& deviceFile, bool automatic) {
    if (deviceFile == "ZFL_CORP.KLE" || deviceFile == "ZFL_CORH.KLE") {
        CCargaToDBF curves(path, device, automatic, deviceFile == "ZFL_CORP.KLE", 1);
        if (curves.Convert()) return true;
        reportFailure(curves.WriteError(), curves.StdPath(), path);
        return false;
    }
    if (deviceFile == "ZFIL_TAR.KLE") {
        if (!automatic) return false;
        CTarToDBF tariffs(path, device);
        if (tariffs.Convert()) return true;
        reportFailure(tariffs.WriteError(), {}, path);
        return false;
    }
    if (deviceFile != "ZFIL_EVE.KLE") return false;
    CKLEEVETOEVE events(path, device, automatic);
    if (!events.Convert()) {
        // An event file of another kind where the output goes is left as it is.
        if (events.WriteError().empty() && !events.OutputPath().empty())
            ReportMessage(text(kMsgEveVersion) + " " + events.OutputPath());
        else
            reportFailure(events.WriteError(), {}, path);
        return false;
    }
    if (!automatic) return true;
    // The events join the device's monthly event file, where repeats are dropped; the merge says why it fails.
    CGenerateEve merge(events.OutputPath(), device);
    const bool merged = merge.Generate();
    merge.Close();
    if (merged) DeleteFileUnlessKept(events.OutputPath());
    return merged;
}

KolvaneDownload DownloadKolvaneFile(CDeviceKolvane& driver, const CCfgDevice& device, const std::string& deviceFile,
                                    const std::string& chosenPath, bool convert) {
    const bool automatic = chosenPath.empty();
    const std::string path = automatic ? DownloadPath(device, deviceFile) : chosenPath;
    if (path.empty()) {
        ReportMessage(GetResourceSource()->LoadText(kMsgCannotOpen) + " " + device.Download().GetSavePath());
        return KolvaneDownload::Failed;
    }
    std::string newest;
    if (!driver.DownloadFile(path, deviceFile, newest, true)) return KolvaneDownload::Failed;
    const bool cancelled = driver.LastTransfer() == TransferResult::Cancelled;
    if (!convert || (!automatic && deviceFile == "ZFIL_TAR.KLE")) return cancelled ? KolvaneDownload::Cancelled : KolvaneDownload::Done;
    if (!ConvertKolvaneFile(path, device, deviceFile, automatic)) return KolvaneDownload::NotConverted;
    if (automatic) DeleteFileUnlessKept(path);
    return cancelled ? KolvaneDownload::Cancelled : KolvaneDownload::Done;
}
