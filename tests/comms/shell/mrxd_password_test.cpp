// The MRXD password change against libmodbus's RTU server (the meter simulator) on an in-memory line.

#include "comms/devices/CDeviceMRXD.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CResourceSource.h"
#include "comms/devices/ui/DialmarkAccessDialogs.h"
#include "platform/clock.h"
#include "platform/comm/memory_port.h"
#include "platform/comm/port.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "tests/support/fxtest.h"
#include "tools/devsim/mrxdsim.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using fx::comm::Bytes;

// A connected device on a simulated line: what the device writes reaches the line's responder,
// which records the frame and feeds the simulator's answer back. Time is the manual clock's, which
// the line shares, so the clock is declared before the line.
struct Meter {
    fx::clock::Manual clock;
    fx::messages::Recorder messages{fx::messages::Answer::Ok};
    std::shared_ptr<fx::comm::MemoryLine> line = std::make_shared<fx::comm::MemoryLine>(&clock);
    devsim::MrxdSim sim{7};
    CCfgDevice device{2};
    std::unique_ptr<CDeviceMRXD> mrxd;
    std::vector<Bytes> requests;
    Meter() {
        // Any port number opens the in-memory line. The opener holds this object's address, so it
        // has to be in place before Connect and removed before the object goes.
        fx::comm::setPortOpener([this](int, std::string*) { return line->open(); });
        line->respond([this](fx::comm::MemoryLine& l, const Bytes& w) {
            requests.push_back(w);
            l.feed(sim.answer(w));
        });
        // The same station number as the simulator's, and the first byte of the frames expected
        // below; the three change together.
        device.SetAddress(7);
        mrxd = std::make_unique<CDeviceMRXD>(device);
        EXPECT_EQ(mrxd->Connect(0), 1);
        // Drops whatever connecting sent, so that requests[0] is the first frame the dialog
        // causes.
        requests.clear();
    }
    ~Meter() {
        mrxd->Disconnect(true);
        fx::comm::setPortOpener({});
    }
};

// Fields are found by object name, a number written as text: 1216 is the old password, 1213 the
// new one, 1214 its repeat. The name must exist in the dialog, since the pointer is used
// unchecked.
void fill(QDialog& dlg, const char* name, const char* text) {
    dlg.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(QString::fromLatin1(text));
}

// Needs a frame of at least two bytes.
Bytes head(const Bytes& frame) { return Bytes(frame.begin(), frame.end() - 2); } // without the CRC

} // namespace

TEST(CPwdMRXDChangeDlg, ReadsTheCurrentPasswordThenWritesTheNewOneAndApplies) {
    struct Case {
        const char *old, *fresh, *repeat;
        bool protect;
        uint16_t stored, expected, flags;
    };
    // An empty field is the factory default 5926; the second data word is the protect flag, then 0.
    const Case cases[] = {{"1234", "4321", "4321", true, 1234, 4321, 0x0100},
                          {"", "", "", false, 5926, 5926, 0x0000},
                          {"0042", "0007", "0007", true, 42, 7, 0x0100}};
    // Each case has its own meter, so registers and recorded requests don't carry over.
    for (const Case& c : cases) {
        Meter m;
        m.sim.setRegister(10050, c.stored);
        CPwdMRXDChangeDlg dlg(*m.mrxd);
        // Here "1234" is the check box's object name, not the password of the first case.
        EXPECT_TRUE(dlg.findChild<QCheckBox*>(QStringLiteral("1234"))->isChecked()) << "checked at start";
        dlg.findChild<QCheckBox*>(QStringLiteral("1234"))->setChecked(c.protect);
        fill(dlg, "1216", c.old);
        fill(dlg, "1213", c.fresh);
        fill(dlg, "1214", c.repeat);
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << c.old;
        // Stops the test here on a different count, as the lines below index all three frames.
        ASSERT_EQ(m.requests.size(), 3u);
        // Input registers 10050-10051 (0x2742), then both written with four data bytes, then the apply coil.
        EXPECT_EQ(head(m.requests[0]), (Bytes{0x07, 0x04, 0x27, 0x42, 0x00, 0x02}));
        // For 4321, which is 0x10E1, the data bytes are 10 E1 and then 01 00 with protection on.
        // "0042" and "0007" are read as decimal, giving 42 and 7 in spite of the leading zeros.
        EXPECT_EQ(head(m.requests[1]), (Bytes{0x07, 0x10, 0x27, 0x42, 0x00, 0x02, 0x04, uint8_t(c.expected >> 8),
                                               uint8_t(c.expected & 0xFF), uint8_t(c.flags >> 8), 0x00}));
        // Byte 1 is the Modbus function code, 0x05 for writing a single coil; the coil's address
        // isn't checked here.
        EXPECT_EQ(m.requests[2][1], 0x05);
        // libmodbus's server took the write: its CRC and layout are the meter's.
        EXPECT_EQ(m.sim.reg(10050), c.expected);
        EXPECT_EQ(m.sim.reg(10051), c.flags);
        EXPECT_TRUE(m.messages.messages.empty());
    }
}

TEST(CPwdMRXDChangeDlg, RefusalsKeepTheDialogOpenAndTheMeterUnchanged) {
    struct Case {
        const char *what, *old, *fresh, *repeat;
        int message; // 0: none
        size_t requests;
    };
    // A wrong old password shows only after the read, hence one request; the other two are refused
    // before anything is sent. "222" is repeated correctly, so its length is the sole reason for
    // refusal.
    const Case cases[] = {{"wrong old password", "1111", "2222", "2222", 5044, 1},
                          {"new and repeat differ", "1234", "2222", "2223", 5046, 0},
                          {"three digits", "1234", "222", "222", 5099, 0}};
    for (const Case& c : cases) {
        Meter m;
        m.sim.setRegister(10050, 1234);
        CPwdMRXDChangeDlg dlg(*m.mrxd);
        fill(dlg, "1216", c.old);
        fill(dlg, "1213", c.fresh);
        fill(dlg, "1214", c.repeat);
        dlg.accept();
        EXPECT_EQ(dlg.result(), 0) << c.what;
        EXPECT_EQ(m.requests.size(), c.requests) << c.what;
        ASSERT_EQ(m.messages.messages.size(), 1u) << c.what;
        const std::string text = GetResourceSource()->LoadText(c.message);
        // Without this, a missing resource text could match an empty message.
        EXPECT_FALSE(text.empty()) << c.message;
        EXPECT_EQ(m.messages.messages[0].text, text) << c.what;
        EXPECT_EQ(m.sim.reg(10050), 1234) << c.what;
    }
}

TEST(CPwdMRXDChangeDlg, ASilentMeterLeavesTheDialogOpenWithoutAMessage) {
    Meter m;
    // Set after the constructor, because connecting needs a meter that answers.
    m.sim.silent = [](const Bytes&) { return true; };
    CPwdMRXDChangeDlg dlg(*m.mrxd);
    const int64_t start = m.clock.now_ms();
    // The empty fields count as the default password, so the dialog's own checks pass and the read
    // goes out.
    dlg.accept();
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_FALSE(m.requests.empty());
    EXPECT_TRUE(m.messages.messages.empty());
    // Simulated time: the test itself doesn't wait four seconds.
    EXPECT_EQ(m.clock.now_ms() - start, 4000) << "the request waited its 4000 ms on the clock";
}

TEST(CPwdMRXDChangeDlg, TheFieldsTakeDigitsOnlyAndF1OpensItsTopic) {
    Meter m;
    CPwdMRXDChangeDlg dlg(*m.mrxd);
    dlg.show();
    auto* field = dlg.findChild<QLineEdit*>(QStringLiteral("1213"));
    // Letters and the point are dropped one by one while the digits around them stay, which leaves
    // 1234.
    QTest::keyClicks(field, "ab1c2.34");
    EXPECT_EQ(field->text(), QStringLiteral("1234"));
    fx::help::Recorder help;
    QTest::keyClick(&dlg, Qt::Key_F1);
    // Exactly one topic, so a key press handled twice would fail too.
    EXPECT_EQ(help.topics, std::vector<int>{91});
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    dlg.grab().save(QString::fromStdString((dir / "CPwdMRXDChangeDlg.png").string()));
}
