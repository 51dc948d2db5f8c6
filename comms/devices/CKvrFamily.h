#pragma once
// The state the KVR and KVR-Rudo drivers share for the open connection (in place of the family's globals), and
// the family's request routine: framing, the password field, the reply checks and the write-password dialogue.

#include "comms/devices/CDevice.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CLink;

// What the request routine needs of the connection's password object (CPassword builds on it).
class CKvrPasswordKeeper {
public:
    virtual ~CKvrPasswordKeeper();
    // Stores the remembered passwords (the secrets file).
    virtual void Save() = 0;
    // Asks the user for the write password; on OK the family's current write password is the entry.
    virtual bool AskWritePassword() = 0;
    virtual void SetReadPassword(std::string_view password) = 0;
    virtual void SetWritePassword(std::string_view password) = 0;
    // Whether the write password is remembered by the next Save.
    virtual void SetKeepWritePassword(bool keep) = 0;
};

using Password = std::array<char, 5>; // four characters and a NUL

// The devices' factory-default password: the secret "FactoryPassword" of Dialmark's key when set, else the
// devices' own default. Never logged.
std::string FactoryPassword();
// "****" marks a read password refused three times; "----" replaces both after the fourth refused write.
inline constexpr std::string_view kRefusedMarker = "****";
inline constexpr std::string_view kPlaceholder = "----";

Password MakePassword(std::string_view text);
std::string_view PasswordText(const Password& p);

struct CKvrFamily {
    CKvrFamily();

    CLink* link = nullptr; // the family link of the open connection (owned by the driver's Connect)
    std::unique_ptr<CKvrPasswordKeeper> password;
    // Makes the password object when the routine needs one and there is none (CPassword with 7500 ms).
    std::function<std::unique_ptr<CKvrPasswordKeeper>(CKvrFamily&)> makePassword;
    int passwordMode = 1; // 1 no password field, 2 every request carries it, -1 refused
    Password readPassword{};
    Password writePassword{};
    std::atomic<bool> run{false};   // the live-value loop runs while set
    bool interactive = true;        // the open connection may show dialogs (false in unattended calls)
};

// The one state of the family.
CKvrFamily& KvrFamily();

// Commands that carry the write password in mode 2 (by their first three letters).
bool KvrUsesWritePassword(std::string_view command);

// "$" + address + [password] + command + checksum + LF. In mode 2 the password of the prefix table; "BOO" goes to
// address 00 without a field. `usedWrite` tells which password went out. Empty when the password to carry is not
// exactly four characters.
std::string BuildKvrRequest(const CKvrFamily& family, int address, std::string_view command, bool* usedWrite = nullptr);

// The KVR check: the base check, but a record with address 0 accepts a reply from any address.
bool KvrCheckReply(const uint8_t* reply, int n, int address);

// The request routine of the family on `family.link`; `check` is the driver's CheckReply (a virtual call).
// once: SendCommandOnce (no re-send, no "RNP" rule, no message 5044).
bool KvrSendCommand(CKvrFamily& family, CDevice& check, std::string_view command, uint8_t* reply, int timeout_ms,
                    bool once);
// "$" + address + write password + command, 7000 ms: the password and PIN changes.
bool KvrSendWriteCommand(CKvrFamily& family, CDevice& check, std::string_view command, uint8_t* reply);
