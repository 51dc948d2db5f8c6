/*
 * Frames checksummed requests for the current device record, sends them on the shared family link
 * and judges what comes back. The single CKvrFamily object holds the link, the password mode and
 * both passwords, so what BuildKvrRequest produces depends on what the connection stored there
 * earlier. KvrSendCommand repeats a request after the user enters a new write password, while
 * KvrSendWriteCommand makes one attempt without a dialogue. Both need the link set first and
 * return false without it.
 */
#include "comms/devices/CKvrFamily.h"

#include "comms/devices/CPassword.h"

#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/clock.h"
#include "platform/settings.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <cstring>

CKvrPasswordKeeper::~CKvrPasswordKeeper() = default;

std::string FactoryPassword() {
    if (auto v = fx::settings::readSecret("Software\\Tessaly\\Dialmark", "FactoryPassword"); v && v->size() == 4) return *v;
    return "5926";
}

Password MakePassword(std::string_view text) {
    Password p{};
    // Copies at most four characters, and the rest stays NUL from the initialisation: "123456" is
    // kept as "1234", while "12" gives a text of length two.
    for (size_t i = 0; i < 4 && i < text.size(); ++i) p[i] = text[i];
    return p;
}

std::string_view PasswordText(const Password& p) { return std::string_view(p.data(), strnlen(p.data(), 4)); }

// writePassword copies readPassword, which works because readPassword is declared before it and so
// initialised first. Keep that order in the struct.
CKvrFamily::CKvrFamily()
    : makePassword(KvrMakePassword), readPassword(MakePassword(FactoryPassword())), writePassword(readPassword) {}

// The live connection lets its password object go once the device is known; a later refused write (a file
// deleted from the download list) must still be able to ask the user.
std::unique_ptr<CKvrPasswordKeeper> KvrMakePassword(CKvrFamily& family, CDevice& driver) {
    CCfgDevice* device = g_pCurrentDevice.load();
    if (!device) return nullptr;
    // Building the CPassword already talks to the device: it sends its probe through `driver` up
    // to three times, with 7500 ms allowed for each.
    return std::make_unique<CPassword>(driver, *device, 7500, family);
}

CKvrFamily& KvrFamily() {
    static CKvrFamily family;
    return family;
}

void KvrCloseLink(CKvrFamily& family) {
    // The cast gives null for a null link or another kind of link, and then nothing is
    // disconnected. The plain pointer is cleared before the owned link is deleted, so it does not
    // dangle.
    if (auto* c = dynamic_cast<CCommunication*>(family.link)) c->Disconnect();
    family.link = nullptr;
    family.ownedLink.reset();
}

void KvrPause(CLink& link, int ms) {
    // The deadline is fixed once and the remainder worked out after each wake: input after 120 ms
    // of a 500 ms pause leads to another wait of 380 ms. A thread stop request ends the pause
    // early.
    const int64_t due = fx::clock::now_ms() + ms;
    for (int64_t left = ms; left > 0 && !CLink::ThreadStopRequested(); left = due - fx::clock::now_ms()) {
        // Input that arrives meanwhile is not ours to read: keep waiting out the time.
        link.WaitForInput(static_cast<int>(left));
        if (due - fx::clock::now_ms() != left) continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (due - fx::clock::now_ms() == left) break; // a clock that only a test moves, and nothing moved it
    }
}

bool IsHexField(std::string_view field) {
    if (field.empty()) return false;
    for (char c : field)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

bool IsDecimalField(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) ++i;
    // Catches an empty field as well as blanks or a sign with no digit after them, such as " -".
    if (i == field.size()) return false;
    for (; i < field.size(); ++i)
        if (field[i] < '0' || field[i] > '9') return false;
    return true;
}

bool ParseRalReply(const uint8_t* reply, int n, int firstDigits, std::array<double, 38>& values) {
    if (n < 250) return false;
    const char* r = reinterpret_cast<const char*>(reply);
    // The first field is read from its first `firstDigits` only; what follows them is not the value's.
    if (!IsHexField(std::string_view(r + 3, size_t(firstDigits))) || !IsHexField(std::string_view(r + 11, 236)))
        return false;
    // Decoding goes into a local array, copied out only at the end. Field i starts at 3 + 8 * i,
    // so field 29 ends at 242, just before the flags; entries 30 to 35 stay 0.
    std::array<double, 38> v{};
    for (int i = 0; i < 30; ++i) v[i] = HexToInt(std::string_view(r + 3 + 8 * i, i == 0 ? firstDigits : 8));
    v[36] = HexToInt(std::string_view(r + 243, 2));
    v[37] = HexToInt(std::string_view(r + 245, 2));
    v[28] /= 10;
    // Raw values above 100 stand for negative ones: 150 becomes (150 - 200) / 100 = -0.5, while
    // 100 becomes 1.
    for (int i = 24; i <= 27; ++i) v[i] = (v[i] > 100 ? v[i] - 200 : v[i]) / 100;
    if (v[36] == 0)
        for (int i = 8; i <= 11; ++i) v[i] /= 1000;
    if (v[37] == 0) {
        for (int i = 12; i <= 23; ++i) v[i] /= 1000;
        v[29] /= 1000;
    }
    values = v;
    return true;
}

bool KvrUsesWritePassword(std::string_view command) {
    static const char* prefixes[] = {"WCL", "WRS", "WTD", "WPS", "AST", "ASA", "DEL", "RZC", "WPI", "WPU", "CLE", "WFI", "INI"};
    const std::string_view head = command.substr(0, 3);
    for (const char* p : prefixes)
        if (head == p) return true;
    return false;
}

std::string BuildKvrRequest(const CKvrFamily& family, int address, std::string_view command, bool* usedWrite,
                            KvrField field) {
    const bool boot = command.substr(0, 3) == "BOO";
    char head[8];
    std::snprintf(head, sizeof head, "$%.2d", boot ? 0 : address % 100);
    std::string request = head;
    bool write = false;
    if (family.passwordMode == 2 && !boot) {
        write = field == KvrField::ByPrefix ? KvrUsesWritePassword(command) : field == KvrField::Write;
        const std::string_view password = PasswordText(write ? family.writePassword : family.readPassword);
        if (password.size() != 4) return {}; // the field is exactly four characters: never a shorter one
        request += password;
    }
    // Stays false outside mode 2 and for "BOO", even when the command is in the prefix table.
    // KvrSendCommand relies on this to ask for a write password only when one was sent.
    if (usedWrite) *usedWrite = write;
    request += command;
    AppendChecksum(request);
    return request;
}

bool KvrCheckReply(const uint8_t* reply, int n, int address) { return CheckFrame(reply, n, address, address == 0); }

namespace {

int currentAddress() {
    const CCfgDevice* d = g_pCurrentDevice.load();
    return d ? d->GetAddress() : 0;
}

void report(int text) { ReportMessage(GetResourceSource()->LoadText(text)); }

// One request and its reply line under the link's transaction; a line that is the request itself (a line that
// hears its own transmission) is skipped and the reply read again within the same time.
bool exchange(CLink& link, const std::string& request, uint8_t* reply, int& n, int timeout_ms, bool& echoOnly) {
    // Cleared before sending, so that after a failure a caller looking at the buffer does not take
    // the start of an older reply for a new one.
    n = 0;
    reply[0] = 0;
    echoOnly = false;
    auto lock = link.Transaction();
    if (!link.Send(reinterpret_cast<const uint8_t*>(request.data()), request.size())) return false;
    // One deadline covers the echo and the reply: with 2000 ms allowed and an echo after 300 ms,
    // 1700 ms remain for the real answer.
    const int64_t due = fx::clock::now_ms() + timeout_ms;
    for (;;) {
        const int left = static_cast<int>(std::max<int64_t>(0, due - fx::clock::now_ms()));
        if (!link.ReadLine(reply, n, left, 255) || n == 0) return false;
        // Reset only once another line has arrived. If the read above fails after an echo, the
        // flag is still true and tells the caller that nothing but the request came back.
        echoOnly = false;
        if (static_cast<size_t>(n) == request.size() && std::memcmp(reply, request.data(), request.size()) == 0) {
            echoOnly = true;
            if (left == 0) return false;
            continue;
        }
        return !(n >= 6 && std::memcmp(reply + 3, "ERR", 3) == 0);
    }
}

// A first byte of 0 means no password. KvrSendCommand sets it when the user cancels the dialogue,
// so the next request goes out with the factory password again.
void fillPasswords(CKvrFamily& f) {
    const Password factory = MakePassword(FactoryPassword());
    if (f.readPassword[0] == 0) f.readPassword = factory;
    if (f.writePassword[0] == 0) f.writePassword = factory;
}

} // namespace

bool KvrSendCommand(CKvrFamily& family, CDevice& check, std::string_view command, uint8_t* reply, int timeout_ms,
                    bool once, KvrField field, bool* echoOnly) {
    if (echoOnly) *echoOnly = false;
    if (!family.link || !reply) return false;
    int refusals = 0, asks = 0;
    for (;;) {
        fillPasswords(family);
        bool usedWrite = false;
        const std::string request = BuildKvrRequest(family, currentAddress(), command, &usedWrite, field);
        if (request.empty()) return false;
        int n = 0;
        bool echo = false;
        const bool answered = exchange(*family.link, request, reply, n, timeout_ms, echo);
        if (echoOnly) *echoOnly = echo;
        if (!answered) return false;
        if (check.CheckReply(reply, n)) {
            if (family.password) family.password->Save();
            return true;
        }
        const bool passw = n >= 8 && std::memcmp(reply + 3, "PASSW", 5) == 0;
        if (!passw) return !once && command.substr(0, 3) == "RNP";
        // The first refusal leads straight to the dialogue; the message appears from the second
        // one on, when an entered password has been refused too.
        if (refusals++ > 0 && usedWrite && !once) report(5044);
        // A refused read password is not asked for here; CPassword::CheckReadPassword has its own
        // dialogue for that.
        if (!usedWrite) return false;
        // The write password was refused: ask for it, unless nobody is there to answer.
        if (!family.interactive) {
            if (refusals == 1) report(5044);
            return false;
        }
        if (!family.password && family.makePassword) family.password = family.makePassword(family, check);
        if (!family.password) return false;
        if (!family.password->AskWritePassword()) {
            family.writePassword[0] = 0;
            family.password->Save();
            return false;
        }
        family.password->SetReadPassword(PasswordText(family.readPassword));
        if (once) return false;
        if (++asks == 4) {
            report(5055);
            // The placeholder has four characters, so BuildKvrRequest accepts it and fillPasswords
            // does not put the factory password back.
            family.readPassword = MakePassword(kPlaceholder);
            family.writePassword = MakePassword(kPlaceholder);
            family.password->SetReadPassword(kPlaceholder);
            family.password->SetWritePassword(kPlaceholder);
            family.password->Save();
            return false;
        }
    }
}

bool KvrSendWriteCommand(CKvrFamily& family, CDevice& check, std::string_view command, uint8_t* reply) {
    if (!family.link || !reply) return false;
    char head[8];
    // Built by hand because the write password goes in whatever passwordMode says, whereas
    // BuildKvrRequest adds a field only in mode 2.
    std::snprintf(head, sizeof head, "$%.2d", currentAddress() % 100);
    std::string request = head;
    if (family.writePassword[0] == 0) family.writePassword = MakePassword(FactoryPassword());
    if (PasswordText(family.writePassword).size() != 4) return false;
    request += PasswordText(family.writePassword);
    request += command;
    AppendChecksum(request);
    int n = 0;
    bool echo = false;
    return exchange(*family.link, request, reply, n, 7000, echo) && check.CheckReply(reply, n);
}
