/*
 * Lists the meter's two recording files with computed sizes, downloads one into the device's data
 * and clears the recordings. Events are merged here after the transfer, while for the other file
 * the driver does the grouping itself. The local copy is deleted at the end unless an earlier step
 * failed.
 */
#include "comms/devices/MrxdDownload.h"

#include "comms/convert/CGenerateFile.h"
#include "comms/devices/CDeviceMRXD.h"
#include "comms/devices/KvrDownload.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/DialmarkUtils.h"

std::vector<MrxdFileRow> ReadMrxdFiles(CDeviceMRXD& driver) {
    std::vector<MrxdFileRow> rows;
    CDeviceMRXD::Memory m;
    if (!driver.ReadMemoryState(m)) return rows;
    int header = 0, record = 0;
    // 1000 records of 32 bytes after a 100-byte header give 32100. If the header cannot be read,
    // just the event file is listed.
    if (driver.ReadStdHeaderInfo(header, record)) rows.push_back({"STD-PROG.STD", int64_t(m.stdRecords) * record + header});
    rows.push_back({"STD-PROG.EVE", 6 * int64_t(m.events) + 34});
    return rows;
}

MrxdDownload DownloadMrxdToDeviceFolder(CDeviceMRXD& driver, const CCfgDevice& device, const std::string& file) {
    const std::string local = DownloadPath(device, file);
    if (local.empty()) return MrxdDownload::Failed;
    const std::string guid = device.Download().GetGuidText();
    std::string newest;
    bool ok;
    // Event files are fetched whole even if a time is stored.
    if (const auto stored = LoadDeviceTime(guid, file); stored && DeviceTimeSubkey(file) == "STDFile") {
        ok = driver.DownloadFileFrom(local, file, *stored, newest, true);
    } else {
        newest.assign(1, '\1'); // into the device's folder: grouped into its monthly or weekly files
        ok = driver.DownloadFile(local, file, newest, true);
    }
    if (!ok) return MrxdDownload::Failed;
    const bool complete = driver.LastTransfer() == MrxdTransfer::Done;
    if (DeviceTimeSubkey(file) == "EVEFile") {
        CGenerateEve eve(local, device);
        const bool merged = eve.Generate();
        eve.Close();
        if (!merged) return MrxdDownload::MergeFailed;
    } else if (complete && !newest.empty() && newest.rfind("00", 0) != 0) {
        // The newest time is stored as it stands, not a second later, and after an incomplete
        // transfer the old one remains.
        StoreDeviceTime(guid, file, newest);
    }
    DeleteFileUnlessKept(local);
    return complete ? MrxdDownload::Done : MrxdDownload::Incomplete;
}

bool ClearMrxdRecordings() {
    uint8_t reply[16] = {};
    // The reply bytes are dropped; just the request's success is passed on.
    return MrxdSendRequest(32, nullptr, reply, 4000);
}
