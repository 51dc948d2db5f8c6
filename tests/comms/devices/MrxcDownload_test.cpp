// The MRXC download logic on a scripted line whose transfers deliver hand-built meter files: the file list, a
// download into the device folder with its companion, conversion and merge, the remembered time, and what is
// kept when something fails.

#include "comms/devices/mrxc/CDeviceMRXC.h"
#include "comms/devices/mrxc/MrxcDownload.h"
#include "comms/devices/KvrDownload.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/comms/convert/mrxc_files.h"
#include "tests/support/fxtest.h"

#include "kvr_bench.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>

using namespace kvrtest;
using namespace mrxcfix;

namespace {

// Runs the file list and the two download entry points against queued replies, while a link of its
// own writes meter files to disk where a real transfer would. MRX is fetched with MXX, and MXE and
// MXP with each other; the raw files are converted to STD or EVE and, for the device folder,
// merged into the month's file. The tests then compare the requests, the names left in the folder
// and the time stored for the device. That time decides whether the next download asks for the
// whole file or for a span, so several tests run two downloads on one bench.
std::string dif(const std::string& name, const std::string& newest, int size = 1234) {
    char s[8];
    // Six digits and the terminator fit the eight bytes. The size follows the newest time
    // directly, as the reply has no separators.
    std::snprintf(s, sizeof s, "%06d", size);
    return frame("$07" + name + "01/03/08 00:00:00" + newest + s);
}

// Transfers write the bytes scripted for the local file's extension.
class FileLink : public ScriptedLink {
public:
    using ScriptedLink::ScriptedLink;
    // Path and flag are recorded before the result is looked at, so received also counts cancelled
    // transfers. With no result scripted, a transfer succeeds.
    int ReceiveFile(const std::string& path, bool graphic) override {
        received.push_back(path);
        graphics.push_back(graphic);
        const int r = results.empty() ? 0 : results.front();
        if (!results.empty()) results.pop_front();
        // A cancelled transfer writes its file too, and writes it whole. Other results leave no
        // file behind. An extension without scripted bytes yields an empty file, since the map
        // creates the missing entry.
        if (r == 0 || r == -901) fxtest::writeFile(path, files[MrxcExtension(std::filesystem::path(path).filename().string())]);
        return r;
    }
    std::map<std::string, Bytes> files;
};

// The order of members matters: save is derived from top, and mrxc is declared after the link it
// works on, so it is destroyed first.
struct DownloadBench : Bench {
    fxtest::TempDir top;
    std::filesystem::path save = top / "j.smith" / "Field data"; // a dot and a space, as users' folders have
    FileLink files{link};
    std::unique_ptr<CDeviceMRXC> mrxc;
    std::string guid;
    DownloadBench() {
        device.Download().SetGuid(NewGuid());
        // The folder must exist before the first check, because saved() iterates over it and would
        // throw if it were missing.
        std::filesystem::create_directories(save);
        device.Download().SetSavePath(save.string());
        device.Download().SetIdentifier("7");
        device.Download().SetGroupWeekly(0);
        guid = device.Download().GetGuidText();
        mrxc = std::make_unique<CDeviceMRXC>(device, files);
        // The register file has records at 10:00 and 10:15. The events are an hour apart, MXE at
        // 10:00 and MXP at 11:00, so a merged event file shows by its size whether both came
        // through.
        files.files["MRX"] = join({mrxRecord(at(5, 10, 0), 0, 1, 100), mrxRecord(at(5, 10, 15), 0, 1, 200)});
        files.files["MXX"] = mxxRecord(at(5, 9, 50), 11, 0x04);
        files.files["MXE"] = mxeRecord(at(5, 10, 0), 0);
        files.files["MXP"] = mxpRecord(at(5, 11, 0), 2, 0);
    }
    // The family object outlives the bench, so its link pointer must not stay behind.
    ~DownloadBench() { MrxcFamily().link = nullptr; }
    std::vector<std::string> saved() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(save)) names.push_back(e.path().filename().string());
        // A directory is listed in no fixed order; sorting lets the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST(MrxcDownload, TheFileList) {
    {
        DownloadBench b;
        // The first reply names the meter's register file, and its stem is used to ask for the
        // other three. The MXE entry has size 0 and is left out of the rows, though it was asked
        // for.
        b.replies = {frame("$07FEED0007.MXT"), dif("FEED0007.MXT", "05/03/08 14:27:41"), dif("FEED0007.MXE", "05/03/08 14:27:41", 0),
                     dif("FEED0007.MXX", "05/03/08 14:27:41"), dif("FEED0007.MXP", "05/03/08 14:27:41", 99)};
        const auto rows = ListMrxcFiles(*b.mrxc);
        const std::vector<std::string> asked = {frame("$07RNF"), frame("$07DIFFEED0007.MXT"), frame("$07DIFFEED0007.MXE"),
                                                frame("$07DIFFEED0007.MXX"), frame("$07DIFFEED0007.MXP")};
        EXPECT_EQ(b.requests, asked);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0].name, "FEED0007.MXT");
        EXPECT_EQ(rows[0].first, "01/03/08 00:00:00");
        EXPECT_EQ(rows[0].size, 1234);
        EXPECT_EQ(rows[2].name, "FEED0007.MXP");
        EXPECT_EQ(rows[2].size, 99);
    }
    // Silence and a name with separators both end the list after one request. The second name has
    // the usual 12 characters, so it is its slashes that rule it out.
    for (const std::string& rnf : {std::string(), frame("$07../etc/p.MRX")}) {
        DownloadBench b;
        b.replies = {rnf};
        EXPECT_TRUE(ListMrxcFiles(*b.mrxc).empty());
        EXPECT_EQ(b.requests.size(), 1u);
    }
}

TEST(MrxcDownload, NamesAndExtensions) {
    EXPECT_EQ(MrxcConvertedName("FEED0007.MXP"), "FEED0007.EVE");
    // The extension is matched without regard to case, and the new one is in capitals.
    EXPECT_EQ(MrxcConvertedName("FEED0007.mxx"), "FEED0007.STD");
    EXPECT_EQ(MrxcConvertedName("FEED0007.TXT"), "FEED0007.TXT");
    // Only a dot in the last path component starts an extension; the one in "my.data" is left
    // alone, also when the file itself has none.
    EXPECT_EQ(ReplaceExtension("/home/u/my.data/feeder.STD", "MRX"), "/home/u/my.data/feeder.MRX");
    EXPECT_EQ(ReplaceExtension("/home/u/my.data/feeder", "MRX"), "/home/u/my.data/feeder.MRX");
    // The meter file's extension is added only where the chosen name has none; an extension the
    // user typed is kept.
    EXPECT_EQ(CompleteSaveName("/home/u/feeder", "FEED0007.EVE"), "/home/u/feeder.EVE");
    EXPECT_EQ(CompleteSaveName("/home/u/feeder.bin", "FEED0007.EVE"), "/home/u/feeder.bin");
    // Here the stem must have exactly eight characters: "FEED007" is one short. The next name has
    // the right length but contains a slash.
    EXPECT_FALSE(IsMrxcFileName("FEED007.MRX"));
    EXPECT_FALSE(IsMrxcFileName("FEED/007.MRX"));
    EXPECT_TRUE(IsMrxcFileName("FE_D-007.mrx"));
}

TEST(MrxcDownload, IntoTheDeviceFolderWithItsCompanion) {
    DownloadBench b;
    const std::string ack = frame("$07ACK");
    // With no time remembered, each file takes one "DIF" answer and one acknowledgement, the
    // companion after the main file.
    b.replies = {dif("FEED0007.MRX", "05/03/08 14:27:41"), ack, dif("FEED0007.MXX", "05/03/08 14:20:00"), ack};
    EXPECT_EQ(DownloadToDeviceFolder(*b.mrxc, b.device, "FEED0007.MRX"), MrxcDownload::Done);
    EXPECT_EQ(b.requests[1], frame("$07SZCFEED0007.MRX"));
    EXPECT_EQ(b.requests[3], frame("$07SZCFEED0007.MXX"));
    // Merged into the month's STD file; the MRX, MXX and converted files are gone.
    EXPECT_EQ(b.saved(), (std::vector<std::string>{"M007.INF", "M0070308.STD"}));
    // Stored as the meter gave it, without the extra second that KVR files of type STD get. It is
    // the main file's newest time, not the companion's 14:20:00.
    EXPECT_EQ(LoadDeviceTimeIn("MRXFile", b.guid), std::optional<std::string>("05/03/08 14:27:41"));

    // The next download asks from the remembered time up to the meter's newest.
    b.requests.clear();
    b.replies = {dif("FEED0007.MRX", "06/03/08 09:00:00"), dif("FEED0007.MRX", "06/03/08 09:00:00"), ack,
                 dif("FEED0007.MXX", "06/03/08 09:00:00"), ack};
    EXPECT_EQ(DownloadToDeviceFolder(*b.mrxc, b.device, "FEED0007.MRX"), MrxcDownload::Done);
    EXPECT_EQ(b.requests[2], frame("$07SZPFEED0007.MRX05/03/08 14:27:4106/03/08 09:00:00"));
    EXPECT_EQ(LoadDeviceTimeIn("MRXFile", b.guid), std::optional<std::string>("06/03/08 09:00:00"));

    // A newest time of "00..." is not remembered.
    b.replies = {dif("FEED0007.MXE", "00/00/00 00:00:00"), ack, dif("FEED0007.MXP", "00/00/00 00:00:00"), ack};
    EXPECT_EQ(DownloadToDeviceFolder(*b.mrxc, b.device, "FEED0007.MXE"), MrxcDownload::Done);
    // The download still counts as Done and its events are merged; only the time is left out, so
    // the next one asks for the whole file again.
    EXPECT_EQ(LoadDeviceTimeIn("MXEFile", b.guid), std::nullopt);
    EXPECT_EQ(b.saved(), (std::vector<std::string>{"M007.INF", "M0070308.EVE", "M0070308.STD"}));
}

TEST(MrxcDownload, WhatIsKeptWhenItCannotBeMerged) {
    const std::string ack = frame("$07ACK");
    {
        // A damaged register file: the conversion fails, the downloads stay, no time.
        DownloadBench b;
        // Catches the messages of the failed conversion.
        fx::messages::Recorder messages;
        // One flipped bit in the register data is enough to make the conversion fail.
        b.files.files["MRX"][60] ^= 1;
        b.replies = {dif("FEED0007.MRX", "05/03/08 14:27:41"), ack, dif("FEED0007.MXX", "05/03/08 14:20:00"), ack};
        EXPECT_EQ(DownloadToDeviceFolder(*b.mrxc, b.device, "FEED0007.MRX"), MrxcDownload::MergeFailed);
        // The STD file left by the failed conversion stays as well, but there is no M0070308.STD:
        // nothing reached the merged data.
        EXPECT_EQ(b.saved(), (std::vector<std::string>{"FEED0007.MRX", "FEED0007.MXX", "FEED0007.STD"}));
        EXPECT_EQ(LoadDeviceTimeIn("MRXFile", b.guid), std::nullopt);
    }
    {
        // With NoDeleteFiles the downloaded and converted files stay beside the merged one.
        DownloadBench b;
        const auto key = fx::settings::Key::create(fx::settings::Scope::User, kDialmarkKey);
        key.writeDword("NoDeleteFiles", 1);
        b.replies = {dif("FEED0007.MRX", "05/03/08 14:27:41"), ack, dif("FEED0007.MXX", "05/03/08 14:20:00"), ack};
        EXPECT_EQ(DownloadToDeviceFolder(*b.mrxc, b.device, "FEED0007.MRX"), MrxcDownload::Done);
        // The setting lives outside the bench, so it is put back at once; left at 1, it would keep
        // files in the scenarios that follow.
        key.writeDword("NoDeleteFiles", 0);
        EXPECT_EQ(b.saved(), (std::vector<std::string>{"FEED0007.MRX", "FEED0007.MXX", "FEED0007.STD", "M007.INF",
                                                       "M0070308.STD"}));
    }
    {
        // An MXX file alone, whole into the device folder: nothing converts it, so it is deleted again; a partial
        // one stays.
        DownloadBench b;
        b.replies = {dif("FEED0007.MXX", "05/03/08 14:27:41"), ack};
        EXPECT_EQ(DownloadToDeviceFolder(*b.mrxc, b.device, "FEED0007.MXX"), MrxcDownload::Done);
        EXPECT_EQ(b.requests[1], frame("$07SZCFEED0007.MXX"));
        EXPECT_TRUE(b.saved().empty());
        // This stored time is what turns the next download into a partial one, which ends as Kept
        // and leaves its file in the folder.
        EXPECT_EQ(LoadDeviceTimeIn("MXXFile", b.guid), std::optional<std::string>("05/03/08 14:27:41"));
        b.replies = {dif("FEED0007.MXX", "06/03/08 09:00:00"), dif("FEED0007.MXX", "06/03/08 09:00:00"), ack};
        EXPECT_EQ(DownloadToDeviceFolder(*b.mrxc, b.device, "FEED0007.MXX"), MrxcDownload::Kept);
        EXPECT_EQ(b.saved(), std::vector<std::string>{"FEED0007.MXX"});
    }
    {
        // A cancelled transfer: what came is merged, no time.
        DownloadBench b;
        // The first result belongs to the MRX transfer, the second to its companion.
        b.files.results = {-901, 0};
        b.replies = {dif("FEED0007.MRX", "05/03/08 14:27:41"), ack, dif("FEED0007.MXX", "05/03/08 14:20:00"), ack};
        EXPECT_EQ(DownloadToDeviceFolder(*b.mrxc, b.device, "FEED0007.MRX"), MrxcDownload::Cancelled);
        EXPECT_EQ(LoadDeviceTimeIn("MRXFile", b.guid), std::nullopt);
    }
    {
        // Converted only, under a chosen name: the raw files go, the converted file stays.
        DownloadBench b;
        fxtest::TempDir chosen;
        b.replies = {dif("FEED0007.MXP", "05/03/08 14:27:41"), ack, dif("FEED0007.MXE", "05/03/08 14:20:00"), ack};
        std::string newest;
        // The local path carries the raw file's extension; the companion and the converted file
        // are named from the same stem, giving events.MXE and events.EVE.
        const std::string local = ReplaceExtension((chosen / "events.EVE").string(), "MXP");
        EXPECT_EQ(DownloadWhole(*b.mrxc, b.device, local, "FEED0007.MXP", newest, MrxcMode::ConvertOnly),
                  MrxcDownload::Done);
        EXPECT_EQ(b.requests[3], frame("$07SZCFEED0007.MXE"));
        EXPECT_TRUE(std::filesystem::exists(chosen / "events.EVE"));
        EXPECT_FALSE(std::filesystem::exists(chosen / "events.MXP"));
        EXPECT_FALSE(std::filesystem::exists(chosen / "events.MXE"));
        // 34 bytes ahead of the events and 6 for each: 46 with the event from MXP and the one from
        // MXE.
        EXPECT_EQ(fxtest::readFile(chosen / "events.EVE").size(), 34u + 2 * 6u);
        // A demand file has no converter of its own: it stays as it came instead of going with nothing made.
        b.replies = {dif("FEED0007.MXX", "05/03/08 14:27:41"), ack};
        const std::string demand = (chosen / "demand.MXX").string();
        EXPECT_EQ(DownloadWhole(*b.mrxc, b.device, demand, "FEED0007.MXX", newest, MrxcMode::ConvertOnly),
                  MrxcDownload::Kept);
        EXPECT_EQ(fxtest::readFile(demand), b.files.files["MXX"]);
    }
}

// An event pair cut by the user, in either file, merges nothing: a part merged now would hold the other file's
// later events back for good. A cut demand file likewise keeps its records out.
TEST(MrxcDownload, APairCutByTheUserMergesNothing) {
    const std::string ack = frame("$07ACK");
    // The number of transfers shows where the download stops: a cut MXE file ends it before its
    // companion is asked for, while a cut companion is the second transfer.
    const struct {
        const char* file;
        std::deque<int> results;
        size_t transfers;
    } cases[] = {{"FEED0007.MXE", {-901}, 1}, {"FEED0007.MXE", {0, -901}, 2}, {"FEED0007.MRX", {0, -901}, 2}};
    for (const auto& c : cases) {
        // MXE appears twice, so the number of results is added to tell the cases apart.
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.results.size()));
        DownloadBench b;
        b.files.results = c.results;
        const std::string companion = ReplaceExtension(c.file, MrxcCompanion(MrxcExtension(c.file)));
        b.replies = {dif(c.file, "05/03/08 14:27:41"), ack, dif(companion, "05/03/08 14:20:00"), ack};
        EXPECT_EQ(DownloadToDeviceFolder(*b.mrxc, b.device, c.file), MrxcDownload::Cancelled);
        EXPECT_EQ(b.files.received.size(), c.transfers);
        // The scripted link writes files even for a cancelled transfer, so an empty folder means
        // they were deleted again.
        EXPECT_EQ(b.saved(), std::vector<std::string>{});
        // With no time stored, the next download fetches both files from the start and loses
        // nothing.
        EXPECT_EQ(LoadDeviceTimeIn(MrxcDeviceTimeSubkey(MrxcExtension(c.file)), b.guid), std::nullopt);
    }
}

TEST(MrxcDownload, TheEventCompanionComesUpToItsOwnNewestRecord) {
    DownloadBench b;
    const std::string ack = frame("$07ACK");
    // Only the MXE time is stored. It serves as the start for both files, as the two span requests
    // below show.
    StoreDeviceTimeIn("MXEFile", b.guid, "05/03/08 09:00:00");
    b.replies = {dif("FEED0007.MXE", "05/03/08 10:00:00"), dif("FEED0007.MXE", "05/03/08 10:00:00"), ack,
                 dif("FEED0007.MXP", "05/03/08 11:00:00"), dif("FEED0007.MXP", "05/03/08 11:00:00"), ack};
    EXPECT_EQ(DownloadToDeviceFolder(*b.mrxc, b.device, "FEED0007.MXE"), MrxcDownload::Done);
    EXPECT_EQ(b.requests[2], frame("$07SZPFEED0007.MXE05/03/08 09:00:0005/03/08 10:00:00"));
    // Starts at MXE's remembered 09:00 but ends at MXP's own newest, 11:00. Ending at MXE's 10:00
    // would drop the event at 11:00.
    EXPECT_EQ(b.requests[5], frame("$07SZPFEED0007.MXP05/03/08 09:00:0005/03/08 11:00:00"));
    // Both events, the MXP one an hour after MXE's newest.
    EXPECT_EQ(fxtest::readFile(b.save / "M0070308.EVE").size(), 34u + 2 * 6u);
    // The main file's newest time is remembered, although the companion reached an hour further.
    EXPECT_EQ(LoadDeviceTimeIn("MXEFile", b.guid), std::optional<std::string>("05/03/08 10:00:00"));
}

TEST(MrxcDownload, AFailedDifIsReportedWithTheFilesName) {
    DownloadBench b;
    // A remembered time is set first, so the test can also show that a failure leaves it
    // untouched.
    StoreDeviceTimeIn("MRXFile", b.guid, "05/03/08 09:00:00");
    for (const std::string& reply : {std::string(), frame("$07ERR")}) {
        // A new recorder in each round keeps the count at one message per failure. A silent meter
        // and a refusal give the same text.
        fx::messages::Recorder messages;
        b.replies = {reply};
        EXPECT_EQ(DownloadToDeviceFolder(*b.mrxc, b.device, "FEED0007.MRX"), MrxcDownload::Failed);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, GetResourceSource()->LoadText(5007) + " FEED0007.MRX");
        EXPECT_TRUE(b.saved().empty());
        EXPECT_EQ(LoadDeviceTimeIn("MRXFile", b.guid), std::optional<std::string>("05/03/08 09:00:00"));
    }
}
