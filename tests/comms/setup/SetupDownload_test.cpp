// The download page's rules: schedule encoding, destination folder, identifier, family keys, the failed-call
// reset and the password mark.

#include "comms/devices/CKvrFamily.h"
#include "comms/devices/CPassword.h"
#include "comms/setup/CRetries.h"
#include "comms/setup/SetupDownload.h"
#include "comms/shell/CCfgDevice.h"
#include "platform/settings.h"
#include "platform/strings.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include "setup_fakes.h"

#include <cstdlib>
#include <filesystem>

using fx::settings::Key;
using fx::settings::Scope;

namespace {

// HOME and the XDG folders inside a temporary folder, so that the documents folder is <tmp>/Documents.
struct Home {
    fxtest::TempDir dir;
    // Members are initialised before the constructor body runs, so this reads HOME before it is
    // changed.
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    Home() {
        setenv("HOME", dir.path().c_str(), 1);
        // The desktop's user folder settings are read from this place and could name another
        // documents folder, so it has to move together with HOME.
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    }
    ~Home() {
        setenv("HOME", oldHome.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
    std::string documents() const { return (dir / "Documents").string(); }
};

} // namespace

TEST(SetupDownload, ScheduleEncoding) {
    fxtest::TempDir out;
    struct Case {
        int type, weekly, monthly;
        const char* hours;
        // `refused` is the number of the message text, or 0 if the form is stored. `value` is the
        // encoded schedule: type 0 stores the weekly index plus one (6 gives 7), type 1 the
        // monthly index as it is (30 gives 30), type 2 stores 0 and type 3 the hours ("12" gives
        // 12). Empty or zero hours are refused.
        int refused, value;
    } cases[] = {
        {0, 0, 0, "0", 0, 1},    {0, 6, 0, "0", 0, 7},   {1, 0, 0, "0", 0, 0},    {1, 0, 30, "0", 0, 30},
        {2, 3, 4, "9", 0, 0},    {3, 0, 0, "12", 0, 12}, {3, 0, 0, "", 5210, 0}, {3, 0, 0, "0", 5210, 0},
    };
    for (const auto& c : cases) {
        CCfgDevice device(2);
        // 77 is none of the expected values, so a refused form that still wrote something would
        // show.
        device.Download().SetDownLoadValue(77);
        DownloadForm f = DownloadFormFromRecord(device);
        f.type = c.type, f.weeklyIndex = c.weekly, f.monthlyIndex = c.monthly, f.hoursText = c.hours;
        // A usable folder is given in each case, so that only the schedule can cause a refusal.
        f.savePath = out.path().string();
        f.interval1 = 22, f.interval2 = 6;
        const DownloadStore r = StoreDownloadForm(f, 6002, device);
        EXPECT_EQ(r.refusedText, c.refused) << c.type << " " << c.hours;
        if (c.refused) {
            EXPECT_EQ(device.Download().GetDownLoadValue(), 77);
            continue;
        }
        EXPECT_EQ(device.Download().GetDownLoadType(), c.type);
        EXPECT_EQ(device.Download().GetDownLoadValue(), c.value);
        EXPECT_EQ(device.Download().GetInterval1(), 22);
        EXPECT_EQ(device.Download().GetInterval2(), 6);
        // Reading it back shows the same choice.
        const DownloadForm back = DownloadFormFromRecord(device);
        EXPECT_EQ(back.type, c.type);
        // Only the index that belongs to the stored type is compared, since the value holds one
        // choice at a time. The weekly 3 and monthly 4 typed with type 2 are not kept.
        const int shown = c.type == 0 ? back.weeklyIndex : c.type == 1 ? back.monthlyIndex : 0;
        EXPECT_EQ(shown, c.type == 0 ? c.weekly : c.type == 1 ? c.monthly : 0);
        // For the other types the hours read back as "0" whatever was typed: type 2 with "9" gives
        // "0".
        EXPECT_EQ(back.hoursText, c.type == 3 ? std::string(c.hours) : "0");
    }
}

TEST(SetupDownload, SavePathChecksTrimsAndCreates) {
    fxtest::TempDir out;
    const std::string base = out.path().string();
    // Each path breaks one rule: a forbidden character, the byte 0xA1 or 0xBF, or the reserved
    // name CON, here as a folder in the middle. The "x" after the hex escapes also ends them; a
    // hex digit in that place would be read as part of the escape.
    const std::pair<std::string, int> refused[] = {
        {base + "/a#b", 5101}, {base + "/a?", 5101}, {base + "/a|b", 5101}, {base + "/\xA1x", 5101},
        {base + "/\xBFx", 5101}, {base + "/CON/x", 5101}};
    for (const auto& [path, text] : refused) {
        CCfgDevice device(2);
        device.Download().SetSavePath("kept");
        DownloadForm f = DownloadFormFromRecord(device);
        f.savePath = path;
        EXPECT_EQ(StoreDownloadForm(f, 6002, device).refusedText, text) << path;
        // A refusal leaves the record's old path alone.
        EXPECT_EQ(device.Download().GetSavePath(), "kept");
    }

    CCfgDevice device(2);
    DownloadForm f = DownloadFormFromRecord(device);
    // The trailing slash is dropped from the stored path, and the folder, which does not exist
    // yet, is made while storing.
    f.savePath = base + "/x/";
    const DownloadStore r = StoreDownloadForm(f, 6002, device);
    EXPECT_EQ(r.refusedText, 0);
    EXPECT_FALSE(r.folderFailed);
    EXPECT_EQ(device.Download().GetSavePath(), base + "/x");
    EXPECT_TRUE(std::filesystem::is_directory(base + "/x"));

    // A folder that cannot be made is told, and the path is kept.
    fxtest::writeText(out / "file", "x");
    // "file" is an ordinary file, so no folder can be made below it. The form is still accepted:
    // refusedText stays 0 and only folderFailed reports the trouble.
    f.savePath = base + "/file/sub";
    const DownloadStore failed = StoreDownloadForm(f, 6002, device);
    EXPECT_EQ(failed.refusedText, 0);
    EXPECT_TRUE(failed.folderFailed);
    EXPECT_EQ(device.Download().GetSavePath(), base + "/file/sub");
}

TEST(SetupDownload, DefaultPathStaysInsideTheDocumentsFolder) {
    Home home;
    // Apart from the first, these pairs would climb out of the folder or change its depth if group
    // and name were joined as typed, through "..", ".", a separator or an empty part.
    const std::pair<std::string, std::string> cases[] = {
        {"Plant", "Line 1"}, {"../x", "a/b"}, {"..", "."}, {"", "x\\y"}};
    for (const auto& [group, name] : cases) {
        CCfgDevice device(0);
        device.SetGroup(group);
        device.SetName(name);
        DownloadForm f = DownloadFormFromRecord(device);
        ASSERT_EQ(StoreDownloadForm(f, 6000, device).refusedText, 0);
        const std::filesystem::path path = device.Download().GetSavePath();
        // weakly_canonical resolves any ".." before the comparison, so a path that climbs out
        // shows as such instead of merely looking nested.
        const auto rel = std::filesystem::relative(std::filesystem::weakly_canonical(path), home.documents());
        // Exactly two parts must remain below the documents folder, one for the group and one for
        // the name. "a/b" taken as typed would make three.
        EXPECT_EQ(std::distance(rel.begin(), rel.end()), 2) << path;
        EXPECT_NE(rel.begin()->string(), "..") << path;
        EXPECT_TRUE(std::filesystem::is_directory(path)) << path;
    }
    CCfgDevice device(0);
    device.SetGroup("Plant");
    device.SetName("Line 1");
    EXPECT_EQ(DefaultSavePath(device), home.documents() + "/Plant/Line 1");
}

TEST(SetupDownload, IdentifierFilter) {
    // Letters and digits pass, other characters such as "#", "." and "/" are dropped, and the
    // result is cut to three characters, so "abcd" becomes "abc".
    const std::pair<const char*, const char*> cases[] = {{"a#", "a"}, {"a1B", "a1B"}, {"#?", ""}, {"ab/", "ab"},
                                                         {"a.b", "ab"}, {"abcd", "abc"}};
    for (const auto& [typed, kept] : cases)
        EXPECT_EQ(FilterIdentifier(typed), kept) << typed;
    // Receives the position of the first character that was dropped, 1 for "a#", or npos if the
    // text was fine. The starting 0 is neither, so both calls must write it.
    size_t bad = 0;
    FilterIdentifier("a#", &bad);
    EXPECT_EQ(bad, 1u);
    FilterIdentifier("ab", &bad);
    EXPECT_EQ(bad, std::string::npos);
    // Every family stores it filtered, MRXC too.
    fxtest::TempDir out;
    for (int family : {6004, 6002, 6001, 6000}) {
        CCfgDevice device(setuptest::familyIndex(family));
        DownloadForm f = DownloadFormFromRecord(device);
        f.identifier = "a#";
        f.savePath = out.path().string();
        StoreDownloadForm(f, family, device);
        EXPECT_EQ(device.Download().GetIdentifier(), "a") << family;
    }
}

TEST(SetupDownload, FamilyKeys) {
    fxtest::TempDir out;
    struct Case {
        int family;
        // What must be stored when the form asks for no synchronising, weekly grouping and the
        // files below. 6001 ignores the first two and stores 1 and 0. 6004 and 6002 store 31 files
        // whatever the form says, and only 6000 keeps the write password setting.
        int sincronize, groupWeekly, files, saveWrite;
    } cases[] = {{6004, 0, 1, 31, 0}, {6002, 0, 1, 31, 0}, {6001, 1, 0, 5, 0}, {6000, 0, 1, 0x2A, 1}};
    for (const auto& c : cases) {
        CCfgDevice device(setuptest::familyIndex(c.family));
        // 7 differs from each expected file set, so a family that left the old value in place
        // would fail.
        device.Download().SetFilesToDownload(7);
        device.Download().SetSaveWritePassword(1);
        DownloadForm f = DownloadFormFromRecord(device);
        f.synchronise = false;
        f.groupWeekly = true;
        f.files = c.family == 6001 ? 5 : 0x2A;
        f.savePath = out.path().string();
        ASSERT_EQ(StoreDownloadForm(f, c.family, device).refusedText, 0);
        const CCfgDeviceDownload& d = device.Download();
        EXPECT_EQ(d.GetSincronize(), c.sincronize) << c.family;
        EXPECT_EQ(d.GetGroupWeekly(), c.groupWeekly) << c.family;
        EXPECT_EQ(d.GetFilesToDownload(), c.files) << c.family;
        EXPECT_EQ(d.GetSaveWritePassword(), c.saveWrite) << c.family;
    }
}

TEST(SetupDownload, RetriesChangeDeletesTheStoredCount) {
    CCfgDevice device(0);
    const std::string guid = device.Download().GetGuidText();
    Key::create(Scope::User, CRetries::kRetriesKey).writeDword(guid, 2);
    // A second entry under the same key shows that only this device's count is deleted, not the
    // whole key.
    Key::create(Scope::User, CRetries::kRetriesKey).writeDword("{other}", 3);
    ResetFailedCalls(device);
    EXPECT_FALSE(Key::open(Scope::User, CRetries::kRetriesKey).readDword(guid));
    EXPECT_EQ(Key::open(Scope::User, CRetries::kRetriesKey).readDword("{other}"), 3);
    ResetFailedCalls(device); // nothing stored: nothing happens
}

TEST(SetupDownload, PasswordMark) {
    const std::string factory = FactoryPassword();
    struct Case {
        // An empty optional means that nothing is stored in that place. The mark appears for a
        // read password, or a write password under the GUID with ",0", that differs from the
        // factory one; a stored factory password counts as none.
        std::optional<std::string> read, write, writeComma;
        bool mark;
    } cases[] = {
        {{}, {}, {}, false},
        {factory, {}, factory, false},
        {"1234", {}, {}, true},
        {{}, {}, "9999", true},
        {factory, factory, factory, false},
        {{}, "9999", {}, false}, // only the write password under "<GUID>,0" counts
    };
    for (const auto& c : cases) {
        CCfgDevice device(0);
        const std::string guid = device.Download().GetGuidText();
        if (c.read) fx::settings::writeSecret(CPassword::kReadKey, guid, *c.read);
        if (c.write) fx::settings::writeSecret(CPassword::kWriteKey, guid, *c.write);
        if (c.writeComma) fx::settings::writeSecret(CPassword::kWriteKey, guid + ",0", *c.writeComma);
        EXPECT_EQ(HasPasswordMark(device), c.mark) << c.read.value_or("-") << " " << c.writeComma.value_or("-");
    }
}
