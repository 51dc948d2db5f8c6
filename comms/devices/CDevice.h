#pragma once
// The driver base of every device family: thirteen operations whose defaults answer "not supported", and the
// checks every ASCII reply goes through. Link, password and run state are per family (CKvrFamily and the other
// families' own), so that a second driver object on the same connection (a live-value worker, a setup page)
// shares them.

#include "platform/datetime.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

class CCfgDevice;

// The record of the open connection, shared by all families (not owned); drivers built on a record set it and
// Disconnect clears it.
extern std::atomic<CCfgDevice*> g_pCurrentDevice;

class CDevice {
public:
    virtual ~CDevice();
    virtual int IsAvailable();
    // `newest` receives the device time of the newest record.
    virtual bool DownloadFile(const std::string& localPath, const std::string& deviceFile, std::string& newest,
                              bool showProgress);
    virtual bool DownloadFileFrom(const std::string& localPath, const std::string& deviceFile, const std::string& from,
                                  std::string& newest, bool showProgress);
    // The flag is the link's show-dialog flag, and 0 in unattended calls, which never prompt.
    virtual int Connect(int flag);
    virtual bool Disconnect(bool closeLink);
    // The command without "$", address, password, checksum or LF; `reply` holds at least 256 bytes.
    virtual bool SendCommand(std::string_view command, uint8_t* reply, int timeout_ms);
    virtual bool SendCommandOnce(std::string_view command, uint8_t* reply, int timeout_ms);
    virtual bool SetDateTime(const fx::datetime::OleDate& time, bool loadWritePassword);
    virtual bool GetDateTime(std::string& text);
    virtual bool CheckChecksum(const uint8_t* reply, int n);
    virtual bool CheckAck(const uint8_t* reply, int n);
    virtual bool CheckReply(const uint8_t* reply, int n);
};

// The reply frame checks, for drivers that check against an address of their own choosing.
// The byte sum of the first n - 3 bytes against the two upper-case hexadecimal digits before the LF.
bool CheckFrameChecksum(const uint8_t* reply, int n);
// "$", the two address digits (any address when anyAddress), not "PASSW", LF last, and the checksum.
bool CheckFrame(const uint8_t* reply, int n, int address, bool anyAddress);
