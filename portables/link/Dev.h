#pragma once
// The portable device classes: each owns one link and turns its instrument's commands into telegrams. TDev is
// the neutral base; TDevXJ4 the XJ4 analyser.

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

protected:
    std::unique_ptr<TCommunication> link_;
};

class TDevXJ4 : public TDev {
public:
    ~TDevXJ4() override;
    bool Connect(const TCommPar& settings) override;
    bool Disconnect() override;
    bool DownloadFile(const std::string& localPath, const std::string& deviceName, TransferView* view) override;
    bool SendCommand(const std::string& command, char* reply, int timeout_ms) override;
};

} // namespace fieldkit
