// The password object of a KVR connection over a scripted line.

#include "comms/devices/CPassword.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"
#include "kvr_bench.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kvrtest;

namespace {

std::string secret(const char* key, const std::string& name) {
    return fx::settings::readSecret(key, name).value_or("<none>");
}

// Secrets outlive a CPassword object, so a test starts by deleting what an earlier one may have
// left. The write password is stored twice, under the guid and under the guid with ",0", and both
// have to go.
void forget(const std::string& guid) {
    fx::settings::deleteSecret(CPassword::kReadKey, guid);
    fx::settings::deleteSecret(CPassword::kWriteKey, guid);
    fx::settings::deleteSecret(CPassword::kWriteKey, guid + ",0");
}

// The dialog: answers from a script ("" is an empty entry, "<cancel>" cancels), counts the asks.
struct Prompt {
    std::deque<std::string> answers;
    std::vector<int> kinds;
    bool remember = false;
    Prompt() {
        // The callback captures this, so it must not outlast the object; the destructor replaces
        // it with an empty function. The kind is noted before the decision, so cancelled asks
        // count too.
        SetPasswordPrompt([this](int kind, bool& rem, std::string& entry) {
            kinds.push_back(kind);
            // An exhausted script cancels as well, so a loop that asks once too often ends instead
            // of running on. "<cancel>" is not removed from the script and therefore cancels all
            // later asks too.
            if (answers.empty() || answers.front() == "<cancel>") return false;
            entry = answers.front();
            answers.pop_front();
            // The remember flag is handed over with an accepted entry; a cancelled ask leaves both
            // outputs as they were.
            rem = remember;
            return true;
        });
    }
    ~Prompt() { SetPasswordPrompt({}); }
};

} // namespace

TEST(CPassword, StartUpByTheRpsReply) {
    TestKvr kvr;
    struct Row {
        const char* what;
        // The texts the line returns, one for each try; an empty one stands for no answer.
        std::vector<std::string> replies;
        int mode;
        bool readProtected, writeProtected;
        int saveWrite; // "SaveWritePassword" afterwards
    };
    // After the address 07 the reply carries two flags, first read and then write protection: 11
    // sets both, 01 the write flag alone. A reply from address 12 must not set either flag
    // although its digits say 11, yet unlike silence it still ends in mode 2.
    const std::vector<Row> rows = {
        {"unprotected device", {frame("$0700")}, 2, false, false, 1},
        {"read and write protected", {frame("$0711")}, 2, true, true, 0},
        {"answers on the third try", {"", "", frame("$0701")}, 2, false, true, 0},
        {"silent", {"", "", ""}, 1, false, false, 0},
        {"another address answers", {frame("$1211"), frame("$1211"), frame("$1211")}, 2, false, false, 0},
    };
    for (const auto& r : rows) {
        Bench b;
        // A password remembered by an earlier row would otherwise be loaded into this one.
        forget(b.device.Download().GetGuidText());
        b.replies.assign(r.replies.begin(), r.replies.end());
        CPassword p(kvr, b.device, 7500);
        EXPECT_EQ(p.Mode(), r.mode) << r.what;
        EXPECT_EQ(p.ReadProtected(), r.readProtected) << r.what;
        EXPECT_EQ(p.WriteProtected(), r.writeProtected) << r.what;
        // The first request goes out with the factory default 5926. The last two digits are a
        // checksum: the characters of "$075926RPS" add up to 0x256, and the low byte gives 56.
        EXPECT_EQ(b.requests.front(), "$075926RPS56\n") << r.what;
        EXPECT_EQ(b.device.Download().GetSaveWritePassword(), r.saveWrite) << r.what;
        KvrFamily().passwordMode = 1; // the destructor stores nothing outside mode 2
    }
}

TEST(CPassword, RememberedPasswordsAndTheLock) {
    TestKvr kvr;
    Bench b;
    const std::string guid = b.device.Download().GetGuidText();
    forget(guid);
    // A remembered password that differs from the default 5926, so the result shows which of the
    // two was taken.
    fx::settings::writeSecret(CPassword::kReadKey, guid, "7777");
    {
        // Not read-protected: the factory default, whatever is remembered.
        b.replies = {frame("$0700")};
        CPassword p(kvr, b.device, 7500);
        EXPECT_EQ(PasswordText(p.GetReadPassword()), "5926");
    }
    {
        // Read-protected: the remembered one.
        b.replies = {frame("$0710")};
        CPassword p(kvr, b.device, 7500);
        // Still 7777, so the first object did not overwrite the remembered password with the
        // default it was using when it went away.
        EXPECT_EQ(PasswordText(p.GetReadPassword()), "7777");
    }
    // The four asterisks are the lock mark that CheckReadPassword leaves as password after the
    // third wrong entry. Found in the store of a read-protected device, they put the new object
    // into mode -1.
    fx::settings::writeSecret(CPassword::kReadKey, guid, "****");
    b.replies = {frame("$0710")};
    CPassword locked(kvr, b.device, 7500);
    EXPECT_EQ(locked.Mode(), -1);
}

TEST(CPassword, StorageKeepsWritePasswordsOnlyWhenAskedAndNeverInTheIniFiles) {
    TestKvr kvr;
    Bench b;
    Prompt prompt;
    // The stored entries are keyed by the guid of the device, so the second object further down
    // finds them through the same bench.
    const std::string guid = b.device.Download().GetGuidText();
    forget(guid);
    KvrFamily().passwordMode = 2;
    b.replies = {frame("$0711")};
    auto p = std::make_unique<CPassword>(kvr, b.device, 7500);
    // The mode belongs to the KVR family and not to the object, so it is set again once the
    // constructor has run its start-up.
    KvrFamily().passwordMode = 2;
    // Asked and remembered.
    prompt.answers = {"4567"};
    prompt.remember = true;
    ASSERT_TRUE(p->AskWritePassword());
    // Kind 0 is the ask for the write password; the read password check asks with kind 1.
    EXPECT_EQ(prompt.kinds, std::vector<int>{0});
    EXPECT_EQ(PasswordText(KvrFamily().writePassword), "4567");
    p->SetReadPassword("1357");
    p->Save();
    EXPECT_EQ(secret(CPassword::kReadKey, guid), "1357");
    EXPECT_EQ(secret(CPassword::kWriteKey, guid), "4567");
    EXPECT_EQ(secret(CPassword::kWriteKey, guid + ",0"), "4567");
    // Not remembered: both write values go.
    p->SetKeepWritePassword(false);
    p->Save();
    EXPECT_EQ(secret(CPassword::kWriteKey, guid), "<none>");
    EXPECT_EQ(secret(CPassword::kWriteKey, guid + ",0"), "<none>");
    // The factory default is never stored.
    p->SetKeepWritePassword(true);
    // Both entries were deleted just before, so finding none afterwards shows that this Save wrote
    // nothing, although keeping is switched on again.
    KvrFamily().writePassword = MakePassword("5926");
    p->Save();
    EXPECT_EQ(secret(CPassword::kWriteKey, guid), "<none>");
    // An empty entry is the factory default.
    prompt.answers = {""};
    ASSERT_TRUE(p->AskWritePassword());
    EXPECT_EQ(PasswordText(KvrFamily().writePassword), "5926");
    // Load after Save round-trips.
    KvrFamily().writePassword = MakePassword("2468");
    p->Save();
    // The first object has to be gone before the second one loads, because its destructor stores
    // too.
    p.reset();
    KvrFamily().passwordMode = 2;
    b.replies = {frame("$0711")};
    CPassword again(kvr, b.device, 7500);
    // The read password set before the first Save has survived all the changes to the write
    // password.
    EXPECT_EQ(PasswordText(again.GetReadPassword()), "1357");
    EXPECT_EQ(PasswordText(again.GetWritePassword()), "2468");
    EXPECT_TRUE(again.KeepWritePassword());
    // None of it is in the INI files.
    const std::filesystem::path ini = fx::settings::scopeFile(fx::settings::Scope::User);
    // Without a user INI file there is nothing to search, which is a pass. 4567 is searched for as
    // well, although its stored entries were deleted.
    if (std::filesystem::exists(ini)) {
        const std::string text = fxtest::readText(ini);
        for (const char* pw : {"1357", "2468", "4567"}) EXPECT_EQ(text.find(pw), std::string::npos) << pw;
    }
}

TEST(CPassword, CheckReadPasswordAsksThreeTimesThenLocks) {
    TestKvr kvr;
    // This frame is the meter's refusal of a password; an ACK accepts it.
    const std::string passw = frame("$07PASSW");
    {
        Bench b;
        forget(b.device.Download().GetGuidText());
        b.replies = {frame("$0710")};
        CPassword p(kvr, b.device, 7500);
        KvrFamily().passwordMode = 2;
        b.replies = {frame("$07ACK")};
        // The password at hand is accepted at the first try, so this block needs no prompt script.
        EXPECT_TRUE(p.CheckReadPassword(7500));
    }
    {
        Bench b;
        Prompt prompt;
        forget(b.device.Download().GetGuidText());
        b.replies = {frame("$0710")};
        CPassword p(kvr, b.device, 7500);
        KvrFamily().passwordMode = 2;
        // Five refusals: two requests go out before the first ask, then one for each of the three
        // entries.
        b.replies = {passw, passw, passw, passw, passw};
        prompt.answers = {"", "1111", "2222"};
        // Drops the start-up request, so that index 0 below is the first request of the check
        // itself.
        b.requests.clear();
        EXPECT_FALSE(p.CheckReadPassword(7500));
        EXPECT_EQ(prompt.kinds, (std::vector<int>{1, 1, 1}));
        ASSERT_EQ(b.requests.size(), 5u);
        EXPECT_EQ(b.requests[2], frame("$075926SET")); // the empty entry went out as the default
        EXPECT_EQ(b.requests[3], frame("$071111SET"));
        // The first two wrong entries are reported with 5044, the third with 5055, after which
        // both the read and the write password carry the lock mark.
        ASSERT_EQ(b.messages.messages.size(), 3u);
        EXPECT_EQ(b.messages.messages[0].text, GetResourceSource()->LoadText(5044));
        EXPECT_EQ(b.messages.messages[1].text, GetResourceSource()->LoadText(5044));
        EXPECT_EQ(b.messages.messages[2].text, GetResourceSource()->LoadText(5055));
        EXPECT_EQ(PasswordText(p.GetReadPassword()), "****");
        EXPECT_EQ(PasswordText(KvrFamily().writePassword), "****");
    }
    {
        // Unattended: nothing is shown, the check fails, the log says why.
        Bench b;
        Prompt prompt;
        forget(b.device.Download().GetGuidText());
        b.replies = {frame("$0710")};
        CPassword p(kvr, b.device, 7500);
        KvrFamily().passwordMode = 2;
        KvrFamily().interactive = false;
        // An old log could already contain the message, and the search below would then pass
        // without the check having written it.
        std::filesystem::remove(fx::files::dataFile("Message.log"));
        CHistoricFile log;
        ASSERT_TRUE(log.Open());
        // The global points to a local object, so it is reset before the log is closed and goes
        // out of scope.
        g_pHistoricFile = &log;
        b.replies = {passw, passw};
        EXPECT_FALSE(p.CheckReadPassword(7500));
        g_pHistoricFile = nullptr;
        log.Close();
        EXPECT_TRUE(prompt.kinds.empty());
        EXPECT_TRUE(b.messages.messages.empty());
        const std::string text = fxtest::readText(fx::files::dataFile("Message.log"));
        EXPECT_NE(text.find(GetResourceSource()->LoadText(5044)), std::string::npos);
        // The log may name the failure but must not contain the password that was tried.
        EXPECT_EQ(text.find("5926"), std::string::npos);
    }
}
