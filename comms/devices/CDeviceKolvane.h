#pragma once
// The driver of the Kolvane energy meters: Modbus RTU requests from the family's 51-entry command table, the
// four record files uploaded by the meter over Zmodem after a coil command (whole, or from a device time), and
// the live-value loop of the Kolvane monitoring windows. The meter's clock is not set or read here (the base's
// answers stand); it is shown only in the live window. Link and run flag are the family's, shared by every
// Kolvane driver object of the open connection.

#include "comms/devices/CDevice.h"
#include "comms/devices/CDeviceKVR.h" // TransferResult
#include "comms/devices/LiveRecord.h"
#include "comms/devices/ModbusRtu.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class CCfgDevice;
class CLink;

inline constexpr int kKolvaneCommandCount = 51;
extern const ModbusCommand g_KolvaneCommands[kKolvaneCommandCount];

struct CKolvaneFamily {
    CLink* link = nullptr;            // the family link of the open connection
    std::unique_ptr<CLink> ownedLink; // the link Connect made, when it made one
    std::atomic<bool> run{true};      // the live loop runs while set; SwitchPolling clears it, the worker sets it back
};
CKolvaneFamily& KolvaneFamily();

class CDeviceKolvane : public CDevice {
public:
    // Forgets the family link (without closing one it was given).
    explicit CDeviceKolvane(CCfgDevice& device);
    // On a link that is already open (the worker thread, setup pages).
    CDeviceKolvane(CCfgDevice& device, CLink& link);
    ~CDeviceKolvane() override;

    // 1 connected (after 2000 ms), else the link's result after message 5043.
    int Connect(int flag) override;
    // The detect button's open: flag 0, message 5043 only for -1, the 2000 ms after every attempt.
    int OpenLink();
    bool Disconnect(bool closeLink) override;

    // deviceFile: "ZFIL_TAR.KLE", "ZFL_CORP.KLE", "ZFL_CORH.KLE" or "ZFIL_EVE.KLE". `newest` is only emptied on a
    // failure or a cancel (the converters know the records' times). true also for a cancelled transfer; then
    // LastTransfer() says Cancelled and no device time may be stored.
    bool DownloadFile(const std::string& localPath, const std::string& deviceFile, std::string& newest,
                      bool showProgress) override;
    // from: "dd/mm/yy hh:mm:ss".
    bool DownloadFileFrom(const std::string& localPath, const std::string& deviceFile, const std::string& from,
                          std::string& newest, bool showProgress) override;
    TransferResult LastTransfer() const { return last_; }

    // The request of table entry `index` to the current device on the family link; `reply` holds 256 bytes.
    // Entries that expect no reply succeed once written. `outcome`, when given, tells how it ended.
    static bool SendRequest(int index, const uint8_t* data, uint8_t* reply, int timeout_ms,
                            ModbusReply* outcome = nullptr);
    // The table entry that starts the upload of a device file (0-3), or -1.
    static int FileEntry(const std::string& deviceFile);

    // One part of a live cycle each: 0 good, 1 a request failed, 3 the clock was not read.
    int ReadInstantValues(LiveRecord& record);
    int ReadPage1(LiveRecord& record);
    int ReadTariffPage(LiveRecord& record, int page); // page 0-2: live pages 2-4
    bool ReadClockText(LiveRecord& record);
    bool ReadPageSelector(LiveRecord& record);
    // Cycles by the page in entry 40 while the family's run flag is set and the link's stop is not asked.
    void PollValues(LiveRecord& record);

    // The worker: waits until the record is ready, polls on a second driver, sets the run flag back on exit.
    static std::thread StartMonitoringThread(CCfgDevice& device, LiveRecord& record);
    // Asks the loop to stop (the worker re-arms the flag on its way out).
    static bool SwitchPolling();

private:
    int open(int flag);
    bool running() const;
    bool request(int index, const uint8_t* data, uint8_t* reply, int timeout_ms, ModbusReply* outcome = nullptr);
    void pause(int ms);
    void presenceTest();
    bool awaitUploadLine();
    // The failure says `cause` (5150, 5151, 5152) and names the device when it is known; after the Cancel of the
    // wait it runs in, nothing is said.
    bool fail(const std::string& deviceFile, std::string& newest, int cause = 0);
    CKolvaneFamily& family_;
    TransferResult last_ = TransferResult::Failed;
    bool polling_ = false;
    // The meter refused the line-to-line voltages (an older meter has no such registers): not asked again.
    bool lineVoltagesRefused_ = false;
};
