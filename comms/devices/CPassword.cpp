/*
 * Probes the device's password protection on construction, then keeps its passwords in the secrets
 * store under the GUID text of the device record. Entries come through a replaceable prompt and go
 * into the shared CKvrFamily, where requests take their password field from; the object's own
 * copies serve for loading and saving. Passwords are written to the store only while the family's
 * mode is 2.
 */
#include "comms/devices/CPassword.h"

#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"
#include "platform/messages.h"
#include "platform/settings.h"

#include <cstring>
#include <mutex>

namespace {

std::mutex g_promptLock;
PasswordPrompt g_prompt;

void report(int text) { ReportMessage(GetResourceSource()->LoadText(text)); }

std::string entryOrDefault(const std::string& entry) { return entry.empty() ? FactoryPassword() : entry; }

} // namespace

void SetPasswordPrompt(PasswordPrompt prompt) {
    std::lock_guard<std::mutex> g(g_promptLock);
    g_prompt = std::move(prompt);
}

bool AskPassword(int kind, bool& remember, std::string& entry) {
    PasswordPrompt prompt;
    {
        std::lock_guard<std::mutex> g(g_promptLock);
        // Copied under the lock but called outside it, so an open dialogue does not block
        // SetPasswordPrompt. Without a prompt the result is the same as a cancel.
        prompt = g_prompt;
    }
    return prompt && prompt(kind, remember, entry);
}

CPassword::CPassword(CDevice& driver, CCfgDevice& device, int timeout_ms, CKvrFamily& family)
    : family_(family), driver_(&driver), device_(&device) {
    const std::string factory = FactoryPassword();
    readPassword_ = writePassword_ = MakePassword(factory);
    // Zeroed because the buffer is examined even when the probe fails: silence must not look like
    // a reply that starts with '$'.
    uint8_t reply[256] = {};
    bool answered = false;
    for (int i = 0; i < 3 && !answered; ++i) {
        CLink::ReportTry(i + 1, 3);
        answered = driver.SendCommand(factory + "RPS", reply, timeout_ms);
    }
    CLink::ReportTry(0, 0);
    if (!answered) {
        // A reply from another address means a protected device that took the request for someone else.
        const bool foreign = reply[0] == '$' && reply[1] >= '0' && reply[1] <= '9' && reply[2] >= '0' && reply[2] <= '9' &&
                             (reply[1] - '0') * 10 + (reply[2] - '0') != device.GetAddress();
        // For a device at address 7, a reply starting "$12" gives mode 2, and silence gives mode
        // 1. Stored passwords are not loaded in either case.
        mode_ = foreign ? 2 : 1;
        return;
    }
    mode_ = 2;
    Load(device.Download().GetGuidText());
    // The two flags follow the three-character head: "$0710" means read protected but not write
    // protected. The next line looks at the second flag only if the text did not end before the
    // first.
    readProtected_ = reply[3] == '1';
    writeProtected_ = reply[3] != 0 && reply[4] == '1';
    if (readProtected_ && PasswordText(readPassword_) == kRefusedMarker) mode_ = -1;
    if (!readProtected_) readPassword_ = MakePassword(factory);
    if (!writeProtected_) device.Download().SetSaveWritePassword(1);
}

CPassword::~CPassword() {
    // Saving has to come first: Save does nothing once device_ is null, and StorePasswords nothing
    // once the mode is back to 1.
    if (readPassword_[0] != 0) Save();
    driver_ = nullptr;
    device_ = nullptr;
    family_.passwordMode = 1;
}

void CPassword::Load(const std::string& guidText) {
    if (auto v = fx::settings::readSecret(kReadKey, guidText); v && v->size() <= 4) readPassword_ = MakePassword(*v);
    if (auto v = fx::settings::readSecret(kWriteKey, guidText); v && v->size() <= 4) {
        writePassword_ = MakePassword(*v);
        keepWritePassword_ = !v->empty();
    }
}

void CPassword::StorePasswords(const std::string& guidText, bool doNotKeep) {
    if (family_.passwordMode != 2) return;
    fx::settings::writeSecret(kReadKey, guidText, PasswordText(readPassword_));
    // The family's copy is the one requests carry, so that one is stored, and only if it is
    // neither empty nor the factory password.
    const std::string_view current = PasswordText(family_.writePassword);
    const bool worthKeeping = !current.empty() && current != FactoryPassword();
    if (!doNotKeep && worthKeeping) {
        fx::settings::writeSecret(kWriteKey, guidText, current);
        fx::settings::writeSecret(kWriteKey, guidText + ",0", current);
    } else {
        // Only a password the user asked to remember is kept, under either name.
        fx::settings::deleteSecret(kWriteKey, guidText + ",0");
    }
}

void CPassword::Save() {
    if (!device_) return;
    const std::string guid = device_->Download().GetGuidText();
    StorePasswords(guid, !keepWritePassword_);
    if (!keepWritePassword_) fx::settings::deleteSecret(kWriteKey, guid);
}

bool CPassword::ask(int kind, bool& remember, std::string& entry) {
    return family_.interactive && AskPassword(kind, remember, entry);
}

bool CPassword::AskWritePassword() {
    bool remember = keepWritePassword_;
    std::string entry;
    if (!ask(0, remember, entry)) return false;
    device_->Download().SetSaveWritePassword(1);
    keepWritePassword_ = remember;
    const std::string password = entryOrDefault(entry);
    // KvrSendCommand builds its repeat from this copy. A cancelled dialogue has returned before
    // this point with both passwords unchanged.
    family_.writePassword = MakePassword(password);
    fx::messages::Busy busy;
    writePassword_ = MakePassword(password);
    return true;
}

bool CPassword::CheckReadPassword(int timeout_ms) {
    if (!readProtected_) return true;
    uint8_t reply[256];
    for (int i = 0; i < 2; ++i) {
        CLink::ReportTry(i + 1, 2);
        const bool probed = driver_->SendCommand("SET", reply, timeout_ms);
        CLink::ReportTry(0, 0);
        if (probed) return true;
    }
    if (!family_.interactive) {
        report(5044); // into the message log: nobody is there to answer
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        bool remember = false;
        std::string entry;
        if (!ask(1, remember, entry)) return false;
        const std::string password = entryOrDefault(entry);
        // The family's password must be set before the "SET" request that tries it. readPassword_
        // follows only on acceptance, so a refused entry is never saved as the read password.
        family_.readPassword = MakePassword(password);
        fx::messages::Busy busy;
        if (driver_->SendCommand("SET", reply, 2500)) {
            readPassword_ = MakePassword(password);
            Save();
            return true;
        }
        if (i < 2) report(5044); // the third refusal is told by 5055
    }
    report(5055);
    readPassword_ = writePassword_ = MakePassword(kRefusedMarker);
    family_.readPassword = family_.writePassword = MakePassword(kRefusedMarker);
    // Makes a later Save store the marker as write password too instead of deleting the entry. On
    // the next connection a read-protected device whose stored read password is the marker gets
    // mode -1.
    keepWritePassword_ = true;
    return false;
}
