// The Kolvane download dialog through the real driver against the simulator on a pseudo-terminal (sz sends the
// files): an event file that crosses a month into an existing data file, downloaded three times in a row.

#include "comms/devices/CDeviceKolvane.h"
#include "comms/devices/ui/CDownFileKolvaneDlg.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/comm/modbus_crc.h"
#include "platform/comm/port.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tools/recordings/stdfile.h"
#include "tests/platform/comm/pty_peer.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A stored event record of 2008: code, seconds in bits 2-7 of byte 5, minute hour day month year, "Z", CRC.
fxtest::Bytes event(int code, int month, int day, int hour, int minute) {
    // Starts zero-filled, so bytes the function does not set stay 0.
    fxtest::Bytes r(16, 0);
    r[0] = uint8_t(code);
    // Bits 2-7 are zero here, so the second is 0, as in the times that when() builds.
    r[5] = 3;
    const uint8_t at[5] = {uint8_t(minute), uint8_t(hour), uint8_t(day), uint8_t(month), 8};
    std::copy(at, at + 5, r.begin() + 6);
    r[13] = 'Z';
    // The CRC covers bytes 0 to 13, the 'Z' included, so it has to come after the other fields are
    // set. It is stored low byte first.
    const uint16_t c = fx::comm::modbusCrc(r.data(), 14);
    r[14] = uint8_t(c & 0xFF);
    r[15] = uint8_t(c >> 8);
    return r;
}

uint32_t when(int month, int day, int hour, int minute) { return fxfix::timeWord(2008, month, day, hour, minute, 0, 1992); }

// Reads a converted file back as (time, code) pairs. Entries start at offset 34 and take 6 bytes:
// a big-endian time word, the code, and a byte that is ignored. A trailing partial entry is
// dropped, and a file under 40 bytes gives an empty list.
std::vector<std::pair<uint32_t, int>> eventsIn(const fs::path& file) {
    const fxtest::Bytes b = fxtest::readFile(file);
    std::vector<std::pair<uint32_t, int>> out;
    for (size_t p = 34; p + 6 <= b.size(); p += 6)
        out.emplace_back(uint32_t(b[p]) << 24 | uint32_t(b[p + 1]) << 16 | uint32_t(b[p + 2]) << 8 | b[p + 3], b[p + 4]);
    return out;
}

// Writes a user setting, which outlasts the temporary folder; the test therefore puts it back to
// false at its end.
void keepDownloads(bool keep) {
    fx::settings::Key::create(fx::settings::Scope::User, kDialmarkKey).writeDword("NoDeleteFiles", keep ? 1 : 0);
}

} // namespace

TEST(KolvaneDownloadSimulator, EventsCrossingAMonthArriveOnceOverThreeDownloads) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    // The meter's event file only grows; the dialog always fetches it whole.
    const std::vector<fxtest::Bytes> meter = {event(4, 3, 30, 10, 0), event(7, 3, 31, 23, 0), event(9, 4, 1, 0, 15),
                                              event(4, 4, 2, 8, 0), event(12, 4, 3, 9, 0)};
    // The first download already holds two March events and one April event. The second and third
    // repeat those and add one April event each, so a merge that did not recognise repeats would
    // show them twice.
    const size_t heldAt[] = {3, 4, 5};
    // The converted code is the meter's code plus 51: 4 becomes 55, 7 becomes 58, 9 becomes 60 and
    // 12 becomes 63.
    const std::vector<std::pair<uint32_t, int>> march = {{when(3, 30, 10, 0), 55}, {when(3, 31, 23, 0), 58}};
    const std::vector<std::pair<uint32_t, int>> april = {{when(4, 1, 0, 15), 60}, {when(4, 2, 8, 0), 55},
                                                         {when(4, 3, 9, 0), 63}};
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        keepDownloads(keep);
        fxtest::TempDir dir;
        fs::create_directories(dir / "device");
        fxtest::PtyPeer sim({DEVSIM_PATH, "kolvane"}, dir / "device", dir / "devsim.log");
        // The opener is a copyable callable and a unique_ptr can't be copied, hence the shared
        // holder. The port is moved out by the first open, so this serves a single Connect.
        auto port = std::make_shared<std::unique_ptr<fx::comm::Port>>(sim.takePort());
        fx::comm::setPortOpener([port](int, std::string*) { return std::move(*port); });
        CCfgDevice device{0};
        device.SetAddress(7);
        device.Download().SetSavePath((dir / "j.smith" / "Field data").string());
        device.Download().SetIdentifier("7");
        device.Download().SetGroupWeekly(0);
        CDeviceKolvane driver(device);
        ASSERT_EQ(driver.Connect(1), 1) << fxtest::readText(dir / "devsim.log");
        for (const size_t n : heldAt) {
            fxtest::Bytes file;
            // The first n records back to back, 16 * n bytes: 48, then 64, then 80.
            for (size_t i = 0; i < n; ++i) file.insert(file.end(), meter[i].begin(), meter[i].end());
            fxtest::writeFile(dir / "device" / "ZFIL_EVE.KLE", file);
            CDownFileKolvaneDlg dlg(driver, device);
            // The list is found by its object name, so renaming the widget in the dialog breaks
            // this lookup.
            auto* list = dlg.findChild<QTreeWidget*>("1128");
            // Sets the selection of each row both ways, so the result doesn't depend on what the
            // dialog had selected.
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                list->topLevelItem(i)->setSelected(list->topLevelItem(i)->text(0) == "ZFIL_EVE.KLE");
            fx::messages::Recorder r(fx::messages::Answer::Yes);
            dlg.Download();
            ASSERT_EQ(r.messages.size(), 1u) << r.messages.back().text; // the question alone
            // What was converted for the merge is this download's events alone.
            if (keep) {
                // 34 bytes ahead of the entries plus 6 for each event: 52, 58 and 64 bytes over
                // the three downloads. A file that accumulated earlier downloads would be larger.
                EXPECT_EQ(fs::file_size(dir / "j.smith" / "Field data" / "ZFIL_EVE.EVE"), 34u + 6u * n);
            }
        }
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir / "j.smith" / "Field data")) names.push_back(e.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted before the comparison.
        std::sort(names.begin(), names.end());
        // 007 matches the device number 7 set above, followed by the month and the two-digit year:
        // 0308 for March 2008, 0408 for April.
        std::vector<std::string> expected = {"M0070308.EVE", "M0070408.EVE"};
        if (keep) expected.insert(expected.end(), {"ZFIL_EVE.EVE", "ZFIL_EVE.KLE"});
        EXPECT_EQ(names, expected);
        EXPECT_EQ(eventsIn(dir / "j.smith" / "Field data" / "M0070308.EVE"), march);
        EXPECT_EQ(eventsIn(dir / "j.smith" / "Field data" / "M0070408.EVE"), april);
        // Disconnects while the simulator still runs; sim and dir are destroyed at the end of this
        // pass.
        driver.Disconnect(true);
        fx::comm::setPortOpener({});
    }
    keepDownloads(false);
}
