#pragma once
// The password state of one connection to a KVR analyser: whether the device protects reading and writing,
// the passwords that worked (remembered per device in the secrets file, never in the INI files or logs), and
// the questions to the user when the device refuses them. Unattended connections never ask: a check that would
// ask fails and says so in the message log.

#include "comms/devices/CKvrFamily.h"

#include <functional>
#include <string>

class CCfgDevice;

// What the password dialog answers: kind 1 read password, 2 other, 0 write password; `remember` is preset and
// returned. false for Cancel. The widgets library installs CPasswordGetDlg here; without one every ask cancels.
using PasswordPrompt = std::function<bool(int kind, bool& remember, std::string& entry)>;
void SetPasswordPrompt(PasswordPrompt prompt);
// Runs the installed prompt (false without one).
bool AskPassword(int kind, bool& remember, std::string& entry);

class CPassword : public CKvrPasswordKeeper {
public:
    // Asks the device ("RPS" with the factory default, three tries) and loads what is remembered. Callers pass
    // 7500 ms. The family's interactive flag decides whether questions may be asked.
    CPassword(CDevice& driver, CCfgDevice& device, int timeout_ms, CKvrFamily& family = KvrFamily());
    ~CPassword() override;

    Password GetReadPassword() const { return readPassword_; }
    Password GetWritePassword() const { return writePassword_; }
    void SetReadPassword(std::string_view password) override { readPassword_ = MakePassword(password); }
    void SetWritePassword(std::string_view password) override { writePassword_ = MakePassword(password); }

    void Save() override;
    bool AskWritePassword() override;
    bool CheckReadPassword(int timeout_ms);
    void Load(const std::string& guidText);
    void StorePasswords(const std::string& guidText, bool doNotKeep);

    int Mode() const { return mode_; } // 1 unprotected, 2 protected, -1 locked ("****" remembered)
    bool ReadProtected() const { return readProtected_; }
    bool WriteProtected() const { return writeProtected_; }
    bool KeepWritePassword() const { return keepWritePassword_; }
    void SetKeepWritePassword(bool keep) override { keepWritePassword_ = keep; }

    // Where the remembered passwords live (secrets of these keys, by device GUID text).
    static constexpr const char* kReadKey = "Software\\Tessaly\\Dialmark\\ReadPassw";
    static constexpr const char* kWriteKey = "Software\\Tessaly\\Dialmark\\WritePassw";

private:
    bool ask(int kind, bool& remember, std::string& entry);
    CKvrFamily& family_;
    CDevice* driver_;
    CCfgDevice* device_;
    bool keepWritePassword_ = false;
    Password readPassword_{};
    Password writePassword_{};
    int mode_ = 1;
    bool readProtected_ = false;
    bool writeProtected_ = false;
};
