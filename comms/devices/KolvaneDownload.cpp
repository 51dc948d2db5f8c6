#include "comms/devices/KolvaneDownload.h"

#include "comms/convert/CGenerateFile.h"
#include "comms/convert/KolvaneConverters.h"
#include "comms/devices/CDeviceKolvane.h"
#include "comms/devices/KvrDownload.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/DialmarkUtils.h"

bool ConvertKolvaneFile(const std::string& path, const CCfgDevice& device, const std::string& deviceFile, bool automatic) {
    if (deviceFile == "ZFL_CORP.KLE" || deviceFile == "ZFL_CORH.KLE")
        return CCargaToDBF(path, device, automatic, deviceFile == "ZFL_CORP.KLE", 1).Convert();
    if (deviceFile == "ZFIL_TAR.KLE") return automatic && CTarToDBF(path, device).Convert();
    if (deviceFile != "ZFIL_EVE.KLE") return false;
    CKLEEVETOEVE events(path, device, automatic);
    if (!events.Convert()) return false;
    if (!automatic) return true;
    // The events join the device's monthly event file, where repeats are dropped.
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
