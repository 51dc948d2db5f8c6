#pragma once
// One automatic call of a due device: connect without dialogs, set the device clock when asked, fetch the
// family's files one after the other into temporary files of the save folder, hand each to its data-file
// writer, remember per file kind the device time just after the newest record fetched (so that the next call
// asks only for newer records) and delete the temporary files. Everything goes to the message log.
//
// Device times live under "DeviceTime\<NAME>File\<GUID text>" of the program key, as "dd/mm/yy hh:mm:ss".

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class CAutoConnect;
class CCfgDevice;
class CDevice;
class CGenerateFile;

// The stored times of a kind: false without a PCTime; kind -1 asks only for the PCTime; otherwise true when
// the device time of the kind exists too. Unknown kinds read nothing and answer false.
bool ReadCallTimes(const std::string& guidText, std::string& deviceTime, std::string& pcTime, int kind);
// Stores a newest-record time for a kind (one second later for the kinds whose records carry whole seconds).
void SaveDeviceTime(const std::string& guidText, std::string time, int kind);
// One second later, in place; a text that is no valid "dd/mm/yy hh:mm:ss" (years below 88 are 20yy) stays.
void IncrementDateTimeText(std::string& text);

class CAutoCall {
public:
    // The driver for a device of a family (text id 6000 KVR, 6001 Kolvane, 6002 MRXD, 6004 MRXC); none when the
    // family has none. Its link is to watch `stop`, the call's stop token (the watchdog and the exit set it).
    using DriverFactory =
        std::function<std::unique_ptr<CDevice>(CCfgDevice& device, int family, const std::atomic<bool>& stop)>;

    // The data-file writer of a downloaded file: kind 1 STD, 2 EVE, 3 EVQ, 4 H24, 5 STP, 6 WAT.
    using WriterFactory = std::function<std::unique_ptr<CGenerateFile>(int kind, const std::string& tempPath,
                                                                       const CCfgDevice& device)>;

    // Without a writer factory the suite's writers (CGenerateStd and the others).
    CAutoCall(CAutoConnect& scheduler, DriverFactory factory, WriterFactory writers = {});

    // The call; answers the driver to disconnect, or none when the device type has no automatic call. The
    // outcome is the scheduler's failure flag.
    std::unique_ptr<CDevice> RunCall(CCfgDevice& device);

    bool SyncDeviceClock(CDevice& driver);
    bool RunDownloads(CDevice& driver, CCfgDevice& device, int family, const std::string& folder);
    std::string GetKVRFileBase(CDevice& driver, CCfgDevice& device);

private:
    bool Stopped() const;
    // The KVR form of a step: kind 1 to 6.
    bool KvrStep(CDevice& driver, CCfgDevice& device, const std::string& folder, int kind);
    bool MrxdStep(CDevice& driver, CCfgDevice& device, const std::string& folder, int kind);
    // A converted file into the data files by the writer of its kind; a failure fails the call.
    bool Merge(int kind, const std::string& path, const CCfgDevice& device);
    // The MRXC fetch of a kind (17 to 21); `newest` and `partial` tell what to store once the chain has merged
    // the records.
    bool MrxcStep(CDevice& driver, CCfgDevice& device, const std::string& folder, int kind, std::string& newest,
                  bool& partial);
    // Registers (MXX, MRX) or tariffs (MXX, MXT) into the STD files; false at the first failure.
    bool MrxcRecordChain(CDevice& driver, CCfgDevice& device, const std::string& folder, bool tariff);
    // Events (MXE, MXP) into the EVE files.
    bool MrxcEventChain(CDevice& driver, CCfgDevice& device, const std::string& folder);
    // The Kolvane fetch and conversion of a kind (33 to 36).
    bool KolvaneStep(CDevice& driver, CCfgDevice& device, const std::string& folder, int kind);

    CAutoConnect& scheduler_;
    DriverFactory factory_;
    WriterFactory writers_;
};
