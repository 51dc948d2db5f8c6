#pragma once
// The driver of the KVR network analysers: connection with the password state and hardware identity, the
// clock, record files whole or from a time by Zmodem, the main setup image, the energy counters and the
// live-value loop of the monitoring window. Link and passwords are the family's (CKvrFamily), shared by every
// KVR or KVR-Rudo driver object of the open connection.

#include "comms/devices/CDevice.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/devices/LiveRecord.h"
#include "comms/devices/XCKVRHardware.h"

#include <memory>
#include <string>
#include <thread>

class CCfgDevice;
class CLink;

// How the last download ended. A cancelled transfer keeps what arrived (the caller merges it) but stores no
// device time: the next download must fetch the rest.
enum class TransferResult { Done, Cancelled, Failed };

// A failed download as the user reads it: the file, the device of the connection and `cause`, the text of what
// the last exchange ended on (5150 no answer, 5151 refused, 5152 broke off, 5160 the carrier lost).
std::string DownloadFailureText(const std::string& deviceFile, int cause);

class CDeviceKVR : public CDevice {
public:
    CDeviceKVR();
    explicit CDeviceKVR(CCfgDevice& device);
    // On a link that is already open (the worker thread, setup pages): the password state is left alone.
    CDeviceKVR(CCfgDevice& device, CLink& link);
    ~CDeviceKVR() override;

    // 1 connected, the link's own failure code (after message 5043), 0 read password refused, -1 password state
    // refused. The flag is the link's show-dialog flag; 0 (unattended) never prompts.
    int Connect(int flag) override;
    // The setup pages' Connect: only a link result of -1 fails, no hardware vector is read.
    int OpenLink(int timeout_ms);
    bool Disconnect(bool closeLink) override;

    bool SendCommand(std::string_view command, uint8_t* reply, int timeout_ms) override;
    bool SendCommandOnce(std::string_view command, uint8_t* reply, int timeout_ms) override;
    bool SendWriteCommand(std::string_view command, uint8_t* reply);
    bool CheckReply(const uint8_t* reply, int n) override;

    // "WCL" with "%d/%m/%Y %H:%M:%S" (never a locale's time format: the device parses fixed fields).
    bool SetDateTime(const fx::datetime::OleDate& time, bool loadWritePassword) override;
    // The "RCL" reply from offset 3: date-time, checksum and LF.
    bool GetDateTime(std::string& text) override;

    // true also for a cancelled transfer (then `newest` is empty and LastTransfer() says Cancelled).
    bool DownloadFile(const std::string& localPath, const std::string& deviceFile, std::string& newest,
                      bool showProgress) override;
    bool DownloadFileFrom(const std::string& localPath, const std::string& deviceFile, const std::string& from,
                          std::string& newest, bool showProgress) override;
    TransferResult LastTransfer() const { return last_; }

    // "STD-PROG.SET" from the device into `localPath`.
    bool ReceiveSetupFile(const std::string& localPath);
    // Uploads `localPath` as the device's "STD-PROG.SET" and has the device apply it; the firmware version
    // chooses the messages of an "AST" error.
    bool SendSetupFile(const std::string& localPath, int firmwareVersion);

    // Active, inductive and capacitive energies, two values each. `exponent` is the KVR-Rudo's "RCH" exponent
    // + 3 (0 for the KVR).
    virtual bool ReadEnergy(double values[6], int& exponent);
    // One cycle into the record: 0 good, 1 no reply to "RAL", 2 a bad reply or energies, 3 no valid clock.
    virtual int ReadLiveValues(LiveRecord& record);
    // Cycles while the family's run flag is set, checking it between requests.
    virtual void PollValues(LiveRecord& record);

    // The worker: waits until the record is ready, polls on a second driver, sets the run flag back on exit.
    // This one runs the KVR loop ("RAL", the energies in mode 1, "RCL"), whichever driver made the connection:
    // the plain KVR windows call it qualified, the KVR-Rudo driver's own runs its loop.
    virtual std::thread StartMonitoringThread(LiveRecord& record);
    // Asks the loop to stop (it never re-arms it: the worker does on its way out).
    static bool SwitchPolling();

    XCKVRHardware* Hardware() const { return hardware_.get(); }

    // The message of an "AST" error byte by firmware version; 0 when no bit is set.
    static int SetupErrorMessage(int errorByte, int firmwareVersion);
    // The clock of an "RCL" reply (fields at 3, 6, 9, 12, 15, 18); false when a field is out of range.
    static bool ParseClock(const uint8_t* reply, int n, fx::datetime::OleDate& date);

protected:
    CKvrFamily& family_;
    std::unique_ptr<XCKVRHardware> hardware_;
    TransferResult last_ = TransferResult::Failed;
    // Whether the loop may go on: the run flag and the link's stop token.
    bool running() const;
    // A cycle's first request: 0 answered, 1 no reply, 2 a reply not valid (the request heard back alone too).
    int askLive(std::string_view command, uint8_t* reply);
    // Fills 0-29, 36, 37 from an "RAL" reply and scales them; false for a reply too short.
    bool parseRal(const uint8_t* reply, int n, LiveRecord& record) const;
    // The energy, clock and mode-specific part of a cycle, after "RAL".
    virtual int readCycleRest(LiveRecord& record);
    int readClock(LiveRecord& record);
    // The loop of PollValues: a cycle, the link state, the report, the pause.
    void pollLoop(LiveRecord& record, int pause_ms);
    virtual void onGoodCycle(LiveRecord&) {}
    int connect(int flag, bool setupPage, int timeout_ms);
    // "SZC" + the device's name and the graphic Zmodem reception, the exchange repeated once (box 5007).
    bool receiveImage(const std::string& localPath, const std::string& deviceName);
    // "RZC" + the device's name, the read password checked again on a refusal.
    bool announceUpload(const std::string& deviceName);
    // The apply command after 500 ms, again after each write password entered: 1 acknowledged, 0 another reply
    // (left in `reply`, 256 bytes), -1 silence or no password.
    int applyUpload(std::string_view command, uint8_t* reply);
    // Whether a refused read password at connect closes the link too.
    virtual bool closeLinkOnRefusal() const { return true; }

private:
    void forgetLink();
    // "DIF", then "SZC" (no start time) or "SZP", then the Zmodem reception; a failure leaves its cause in
    // failedCause_ (5150 no answer, 5151 refused or another file described, 5152 the transfer broke off, 5160
    // the modem lost the carrier).
    TransferResult fetch(const std::string& localPath, const std::string& deviceFile, std::string_view from,
                         std::string& newest, bool showProgress);
    int failedCause_ = 5150;
    // A modem link whose carrier was lost: every failure on it is said as that (5160).
    bool lineLost() const;
    int transfer(const std::string& localPath, bool showProgress);
};
