#pragma once
// The driver of the MRXC meter: ASCII telegrams without a password field, record files whole or from a time by
// Zmodem, the meter setup (period, name, trigger, time window, file type, recorded variables) and the live-value
// loop of its two monitoring windows (instantaneous values; energies and maximum demand by tariff). Link and run
// flag are the family's (MrxcFamily), shared by every MRXC driver object of the open connection.

#include "comms/devices/CDevice.h"
#include "comms/devices/CDeviceKVR.h"
#include "comms/devices/LiveRecord.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class CCfgDevice;
class CLink;
class CReadSetupMRXC;

struct CMrxcFamily {
    CLink* link = nullptr;            // the family link of the open connection
    std::unique_ptr<CLink> ownedLink; // the link Connect made, when it made one (`link` then points to it)
    std::atomic<bool> run{true};      // the live-value loop runs while set; SwitchPolling clears it, the worker sets it back
};

CMrxcFamily& MrxcFamily();

class CDeviceMRXC : public CDevice {
public:
    // Live-record entries of the MRXC windows.
    static constexpr int kPage = 40;        // 1.0: the rate page (energies and maximum demand)
    static constexpr int kEnergies = 41;    // "RWHX3" 41-46, "RLHX3" 47-52, "RCHX3" 53-58
    static constexpr int kDemand = 59;      // 59-61 values, 62-64 and 65-67 the digits after them
    static constexpr int kDemandTime = 68;  // text sinks 68-70 (time) and 71-73 (date) per group
    static constexpr int kDemandDone = 74;  // 0.0 while the maximum demand is being read

    explicit CDeviceMRXC(CCfgDevice& device);
    // On a link that is already open (the worker thread, the setup dialog).
    CDeviceMRXC(CCfgDevice& device, CLink& link);
    ~CDeviceMRXC() override;

    // 1 connected (whether the meter answered "VER" or not), else the link's failure code after message 5043.
    int Connect(int flag) override;
    bool Disconnect(bool closeLink) override;
    // "$" + address + command + checksum + LF; false for a refused send, silence, or a reply failing CheckReply.
    bool SendCommand(std::string_view command, uint8_t* reply, int timeout_ms) override;
    // The "RCL" reply from offset 3: date-time, checksum and LF.
    bool GetDateTime(std::string& text) override;

    // With showProgress the device file is the caller's whole name; without it the caller gives the extension
    // and the base name comes from "RNF". True also for a cancelled transfer (then `newest` is empty and
    // LastTransfer() says Cancelled).
    bool DownloadFile(const std::string& localPath, const std::string& deviceFile, std::string& newest,
                      bool showProgress) override;
    bool DownloadFileFrom(const std::string& localPath, const std::string& deviceFile, const std::string& from,
                          std::string& newest, bool showProgress) override;
    TransferResult LastTransfer() const { return last_; }
    // "RNF": the meter's base name and dot ("ABCDEFGH."); false when silent or not a plain 8-character name.
    bool ReadBaseName(std::string& base);

    // The meter setup into the setup file (block "MRXCSetup"); nothing is written on a failure.
    bool ReadSetup(const std::string& path);
    // The setup file to the meter; false on the first refused step.
    bool WriteSetup(const std::string& path, int unused = 0);
    bool ReadVariableList(CReadSetupMRXC& setup);
    bool WriteVariableList(CReadSetupMRXC& setup);

    // One cycle into the record: 0 good, 1 send failure or silence, 2 a bad reply (or maximum demand not read),
    // 3 no valid clock.
    int ReadInstantValues(LiveRecord& record);
    int ReadRateValues(LiveRecord& record);
    bool ReadMaxDemand(LiveRecord& record);
    // Cycles while the family's run flag is set: the rate cycle when entry 40 is 1.0, else the instantaneous one.
    void PollValues(LiveRecord& record);
    // The worker: waits until the record is ready, polls on a second driver, sets the run flag back on exit.
    std::thread StartMonitoringThread(LiveRecord& record);
    static bool SwitchPolling();

private:
    // 0 a checked reply of n bytes, 1 send refused or silence, 2 a reply that fails CheckReply.
    int exchange(std::string_view command, uint8_t* reply, int& n, int timeout_ms);
    // The next reply line of the same exchange ("BUSY" answers), checked as above.
    int readReply(uint8_t* reply, int& n, int timeout_ms);
    // Reads on while the body is "BUSY", for at most two minutes in all.
    bool untilNotBusy(uint8_t* reply, int n);
    TransferResult fetch(const std::string& localPath, const std::string& name, std::string_view from,
                         std::string& newest, bool showProgress);
    bool running() const;
    bool readClock(LiveRecord& record);

    CMrxcFamily& family_;
    TransferResult last_ = TransferResult::Failed;
    int cause_ = 5150; // the text of what the last failed transfer ended on (DownloadFailureText)
};
