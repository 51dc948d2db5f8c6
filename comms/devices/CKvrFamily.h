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

    CLink* link = nullptr; // the family link of the open connection
    std::unique_ptr<CLink> ownedLink; // the link Connect made, when it made one (`link` then points to it)
    std::unique_ptr<CKvrPasswordKeeper> password;
    // Makes the password object when the routine needs one and there is none: KvrMakePassword unless replaced.
    std::function<std::unique_ptr<CKvrPasswordKeeper>(CKvrFamily&, CDevice&)> makePassword;
    int passwordMode = 1; // 1 no password field, 2 every request carries it, -1 refused
    Password readPassword{};
    Password writePassword{};
    std::atomic<bool> run{true};    // the live-value loop runs while set; SwitchPolling clears it, the worker sets it back
    bool interactive = true;        // the open connection may show dialogs (false in unattended calls)
};

// The password object of the current device record (CPassword with 7500 ms); null without a current record.
std::unique_ptr<CKvrPasswordKeeper> KvrMakePassword(CKvrFamily& family, CDevice& driver);

// Closes and forgets the family link (and deletes it when the family made it).
void KvrCloseLink(CKvrFamily& family);

// Whether a reply field is a number: capital hexadecimal digits only; or decimal digits after optional blanks
// and a sign. A line whose checksum holds may still carry other characters (the 8-bit sum lets about one
// corruption in 256 through): such a field is no value.
bool IsHexField(std::string_view field);
bool IsDecimalField(std::string_view field);

// The 30 fields of an "RAL" reply from offset 3 (8 hexadecimal digits each, the first `firstDigits` wide) and
// the two scale flags at 243 and 245 as entries 36 and 37, scaled as the live windows show them (KVR and MRXC
// alike). False for a reply shorter than 250 bytes or a field that is not hexadecimal (`values` untouched).
bool ParseRalReply(const uint8_t* reply, int n, int firstDigits, std::array<double, 38>& values);

// Waits `ms` on the link's clock (a link on a test clock moves that clock).
void KvrPause(CLink& link, int ms);

// The one state of the family.
CKvrFamily& KvrFamily();

// Commands that carry the write password in mode 2 (by their first three letters).
bool KvrUsesWritePassword(std::string_view command);

// "$" + address + [password] + command + checksum + LF. In mode 2 the password of the prefix table; "BOO" goes to
// address 00 without a field. `usedWrite` tells which password went out. Empty when the password to carry is not
// exactly four characters.
// Which password field a request carries in mode 2: by the prefix table, or fixed by a routine of its own (the
// setup image announcements "RZC..." carry the read password, "ASG" the write password).
enum class KvrField { ByPrefix, Read, Write };
std::string BuildKvrRequest(const CKvrFamily& family, int address, std::string_view command, bool* usedWrite = nullptr,
                            KvrField field = KvrField::ByPrefix);

// The KVR check: the base check, but a record with address 0 accepts a reply from any address.
bool KvrCheckReply(const uint8_t* reply, int n, int address);

// The request routine of the family on `family.link`; `check` is the driver's CheckReply (a virtual call).
// once: SendCommandOnce (no re-send, no "RNP" rule, no message 5044). `echoOnly`, when given, tells whether the
// request came back alone (a line that hears itself, and no reply after it).
bool KvrSendCommand(CKvrFamily& family, CDevice& check, std::string_view command, uint8_t* reply, int timeout_ms,
                    bool once, KvrField field = KvrField::ByPrefix, bool* echoOnly = nullptr);
// "$" + address + write password + command, 7000 ms: the password and PIN changes.
bool KvrSendWriteCommand(CKvrFamily& family, CDevice& check, std::string_view command, uint8_t* reply);
