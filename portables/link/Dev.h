#pragma once
// The portable device classes: each owns one link and turns its instrument's commands into telegrams. TDev is
// the neutral base; TDevXJ4 the XJ4 analyser (the clamp recorder's TDevPLK is in clamp.h).

#include <functional>
#include <memory>
#include <string>

namespace fieldkit {

class TCommPar;
class TCommunication;
class TransferView;

class TDev {
public:
    virtual ~TDev();
    virtual bool Connect(const TCommPar& settings);
    virtual bool Disconnect();
    virtual bool DownloadFile(const std::string& localPath, const std::string& deviceName, TransferView* view);
    // `reply` holds 256 bytes; true when a proper reply is in it.
    virtual bool SendCommand(const std::string& command, char* reply, int timeout_ms);
    virtual bool Monitor(char* data);
    int SaveSettings(const TCommPar& settings);
    TCommunication* Link() { return link_.get(); }
    // What the last request came to: the cause a window names when it failed.
    enum class Outcome { Answered, NoAnswer, Refused, Busy };
    Outcome LastOutcome() const { return outcome_; }
    // Called between the slices of every wait of this device's link (see TCommunication::SetPump).
    void SetPump(std::function<bool()> pump);
    const std::function<bool()>& Pump() const { return pump_; }

protected:
    // What every device class does the same way: the link made on the first connection and dropped on
    // disconnection; a request tried up to 4 times; "SZC" and the receive of the file it announces.
    bool ConnectLink(const TCommPar& settings);
    bool DisconnectLink();
    // A reply `accept` refuses (given the reply data and their length) counts as no reply. `errFails`: a proper
    // "ERR" answers false at once, and so does "BSY" (a busy device took nothing).
    bool Request(const std::string& command, char* reply, int timeout_ms, bool errFails,
                 const std::function<bool(const char*, int)>& accept = {});
    bool RequestFile(const std::string& localPath, const std::string& deviceName, TransferView* view,
                     int timeout_ms);
    // `request` and the receive of the file it announces. `framed`: the reply must be a proper telegram.
    bool RequestTransfer(const std::string& request, const std::string& localPath, TransferView* view,
                         int timeout_ms, bool framed);
    std::unique_ptr<TCommunication> link_;
    std::function<bool()> pump_;
    Outcome outcome_ = Outcome::NoAnswer;
};

class TDevXJ4 : public TDev {
public:
    ~TDevXJ4() override;
    bool Connect(const TCommPar& settings) override;
    bool Disconnect() override;
    bool DownloadFile(const std::string& localPath, const std::string& deviceName, TransferView* view) override;
    bool SendCommand(const std::string& command, char* reply, int timeout_ms) override;
};

// Reply data: from offset 3 of a reply (terminated as ReadLine leaves it) up to its checksum.
int ReplyDataLength(const char* reply);

} // namespace fieldkit
