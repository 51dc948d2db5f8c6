#pragma once
// The driver of the MRXD meters over Modbus RTU: connection with the firmware version, the device clock, the two
// record files "STD-PROG.STD" and "STD-PROG.EVE" by the block read of function 0x23 (whole, or the STD records
// newer than a device time), the STD conversion after a download, and the live-value loop of the monitoring
// window. Link, run flag and firmware version are the family's (CMrxdFamily), shared by every MRXD driver object
// of the open connection.

#include "comms/devices/CDevice.h"
#include "comms/devices/LiveRecord.h"
#include "comms/devices/ModbusRtu.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CCfgDevice;
class CLink;
class CReadSetupMRXD;

inline constexpr int kMrxdCommandCount = 40;
// The meter's command table, indexed by request number.
extern const ModbusCommand g_MRXDCommands[kMrxdCommandCount];

struct CMrxdFamily {
    CLink* link = nullptr;            // the family link of the open connection
    std::unique_ptr<CLink> ownedLink; // the link Connect made, when it made one (`link` then points to it)
    std::atomic<bool> run{true};      // the live loop runs while set; SwitchPolling clears it, the worker sets it back
    std::atomic<int> version{0};      // firmware version x 100 (108 for "1.08"); 0 when it was not read
};
CMrxdFamily& MrxdFamily();

// Request `index` of the table on the family link for the current device record; `reply` holds at least the
// entry's reply length + 2 bytes. False without sending for an index past the table, no record or no link.
bool MrxdSendRequest(int index, const uint8_t* data, uint8_t* reply, int timeout_ms);

// How a download ended. Partial (a block failed three times) and cancelled (the link's stop token) are said
// to the user and store no device time, so the next download fetches the rest. A whole walk keeps and converts
// the oldest records that arrived; a walk back from a time keeps nothing (its newest records would hide the
// older ones it missed).
enum class MrxdTransfer { Done, Partial, Cancelled, Failed };

// The record numbers of a memory of n records whose next write position is p, oldest first: 0 to n - 1 while
// the memory has not wrapped (p == n), else p to n - 1 and then 0 to p - 1. The i-th oldest (0 <= i < n).
int MrxdRecordAt(int n, int p, int i);

// The progress and cancel of one download. This one has no window: the shell's transfer percentage, the event
// loop kept alive (never re-entered), and the link's stop token as the cancel. The download dialog installs a
// monitor with a progress window (SetGraphicMonitorFactory).
class CModBusMon {
public:
    explicit CModBusMon(CLink* link);
    virtual ~CModBusMon();
    virtual void Start() {}
    virtual bool IsCancelled();
    virtual int Progress(const std::string& fileName, int64_t total, int64_t done);

protected:
    CLink* link_;
};
using CNotGraphicModbusMonitor = CModBusMon;

class CDeviceMRXD : public CDevice {
public:
    explicit CDeviceMRXD(CCfgDevice& device);
    // On a link that is already open (the worker thread, setup pages): deleted without closing it.
    CDeviceMRXD(CCfgDevice& device, CLink& link);
    ~CDeviceMRXD() override;

    // 1 connected, else the link's result after message 5043. The firmware version is read but not required.
    int Connect(int flag) override;
    bool Disconnect(bool closeLink) override;
    bool SendCommand(std::string_view, uint8_t*, int) override { return false; }
    bool SendCommandOnce(std::string_view, uint8_t*, int) override { return false; }

    // Day, month, year, hour, minute, second as 16-bit values; 0xFFFF each for an invalid date.
    bool SetDateTime(const fx::datetime::OleDate& time, bool loadWritePassword) override;
    // "%d/%m/%y %H:%M:%S" of the meter's clock; false (text untouched) for a field out of range.
    bool GetDateTime(std::string& text) override;

    // "STD-PROG.STD" or "STD-PROG.EVE" exactly. The STD file is converted into STD files: grouped into the
    // save folder's monthly or weekly files when `newest` begins with the byte 1 or no progress is shown, else
    // into `localPath`. True when something usable arrived (see LastTransfer): for the events, only every event
    // (a cut walk leaves `localPath` as it was); `newest` gets the newest record's time only for a complete
    // download whose conversion succeeded.
    bool DownloadFile(const std::string& localPath, const std::string& deviceFile, std::string& newest,
                      bool showProgress) override;
    // The STD records later than `from` ("dd/mm/yy hh:mm:ss"), always grouped; events are fetched whole.
    bool DownloadFileFrom(const std::string& localPath, const std::string& deviceFile, const std::string& from,
                          std::string& newest, bool showProgress) override;
    MrxdTransfer LastTransfer() const { return last_; }

    // One live cycle: 0 good, 1 a request unanswered, 2 a CRC failure, 3 the clock not read.
    int ReadInstantValues(LiveRecord& record);
    int ReadDemandValues(LiveRecord& record);
    int ReadClockText(LiveRecord& record);
    // Cycles every 250 ms while the family's run flag is set and the link's stop token is not.
    void PollValues(LiveRecord& record);
    // The worker: waits until the record is ready, polls on a second driver, sets the run flag back on exit.
    static std::thread StartMonitoringThread(CCfgDevice& device, LiveRecord& record);
    static bool SwitchPolling();

    struct Memory {
        int stdRecords = 0, stdPosition = 0, events = 0, eventPosition = 0;
    };
    // Request 10: records and next write position of both files; false when unanswered or out of range.
    bool ReadMemoryState(Memory& m);
    // The header length and record length of the meter's STD file, from one header request (no CRC check).
    bool ReadStdHeaderInfo(int& headerLength, int& recordLength);
    // Block request of `count` records of `size` bytes from `first`: the data bytes, or 0 on any failure.
    int ReadBlock(uint8_t* buffer, int count, int first, int size, bool stdFile);

    // The device word: years after `base` in bits 31-26, month, day, hour, minute, second; hour 24 and minute
    // or second 60 are accepted. False leaves `date` untouched.
    static bool DecodeDateTime(uint32_t word, int base, fx::datetime::OleDate& date);
    // Day, month, year, hour, minute, second as two digits at 0, 3, 6, 9, 12, 15. False leaves `date` untouched.
    static bool ParseDeviceTime(const std::string& text, fx::datetime::OleDate& date);

    // The setup file into the meter, register image by register image, then the variable list and the apply
    // request. Nothing is sent when the file does not load or lists more than 126 codes.
    bool WriteSetup(const std::string& setupPath);
    // The meter's setup into the file (message 5007 when the meter stops answering).
    bool ReadSetup(const std::string& setupPath);
    // One write of the codes before the first -1 to register 10600 (at most 126).
    bool WriteVariableList(const CReadSetupMRXD& setup);
    // The codes of the STD header (at most 512) into the list, -1 after them.
    bool ReadVariableList(CReadSetupMRXD& setup);

    // The window monitor of downloads with progress shown (installed by the widgets library).
    static void SetGraphicMonitorFactory(std::function<std::unique_ptr<CModBusMon>(CLink*)> factory);

    // A record size of 0 or above this is refused: one block reply must fit 1024 bytes.
    static constexpr int kMaxRecordSize = 1018;

protected:
    CMrxdFamily& family_;

private:
    // The two-step header exchange of a 0x23 transfer: the header bytes, or false.
    bool readHeader(uint32_t address, std::vector<uint8_t>& header);
    MrxdTransfer transferEvents(const std::string& localPath, int n, int p);
    MrxdTransfer fetchEvents(std::FILE* file, size_t headerBytes, int n, int p);
    // The whole file oldest first, or (with `from`) the records later than `from`, walking back from the newest.
    MrxdTransfer transferStd(const std::string& localPath, int n, int p, const fx::datetime::OleDate* from);
    // ReadBlock with up to three attempts.
    int readBlockTried(uint8_t* buffer, int count, int first, int size, bool stdFile);
    bool download(const std::string& localPath, const std::string& deviceFile, const std::string* from,
                  std::string& newest, bool showProgress, bool group);
    bool running() const;
    void pause(int ms);

    std::unique_ptr<CModBusMon> monitor_;
    MrxdTransfer last_ = MrxdTransfer::Failed;
};
