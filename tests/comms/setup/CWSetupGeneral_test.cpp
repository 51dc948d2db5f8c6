// The General pages offscreen over scripted memory lines: opening, the identity checks, the line change of the
// KVR ("WRS"), the detection of the line settings of every family, and a screenshot.

#include "comms/devices/CDeviceMRXD.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/setup/SetupGeneral.h"
#include "comms/setup/ui/CSetupDlg.h"
#include "comms/setup/ui/CWSetupGeneralPages.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"
#include "comms/shell/FormatText.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <thread>

#include "setup_fakes.h"
#include "setup_ui_fakes.h"

using fx::messages::Answer;
using fx::messages::Recorder;
using fx::settings::Key;
using fx::settings::Scope;
using setuptest::Ports;
using setuptest::child;
using setuptest::message;
using setuptest::frame;
using setuptest::record;
using setuptest::screenshot;

namespace {




// A General page of the record's family on its own host.
struct Page {
    QWidget host;
    CWSetupGeneralFamily* page;
    // The page class follows from the device's type text, so a record of family 6002 gets that
    // family's page. A test passes names only when it wants a list of taken names checked or wants
    // to see what the page does to it; the page works on the caller's own vector.
    Page(CCfgDevice& device, std::vector<std::string>* names = nullptr) {
        page = dynamic_cast<CWSetupGeneralFamily*>(CreateGeneralPage(FamilyOfTypeText(device.GetType())));
        EXPECT_NE(page, nullptr);
        page->CreateGeneralPage(&host, &device, names);
    }
    // Controls are found by object name, which is a number as text. As the tests use them, 1024 is
    // the port, 1023 the speed, 1029 the parity, 1027 the stop bits, 1159 the modem box, 1025 the
    // phone number, 1011 the group, 1015 the name and 1014 the address.
    template <class W> W* get(const char* name) { return child<W>(*page, name); }
};

using Texts = setuptest::ProgramTexts;

// The KVR family's own operations come back after a test that replaced them.
struct KvrOps {
    // The operations are kept per family outside the test, and the replacements capture the test's
    // locals by reference. Doing this in a destructor puts the real ones back even when an ASSERT
    // leaves the test early.
    ~KvrOps() { SetGeneralLineOps(6000, {KvrDetectTry, KvrApplyLine}); }
};

// Looks for the exact text anywhere in the record, for tests where other messages may come before
// or after the one that matters.
bool has(const Recorder& rec, const std::string& text) {
    for (const auto& m : rec.messages)
        if (m.text == text)
            return true;
    return false;
}

} // namespace

// The machine's lines are offered by COM number and device: one that no number reaches yet comes under a free
// number, and choosing it keeps that number for it in the Ports key.
TEST(CWSetupGeneral, TheSystemsLinesAreOfferedUnderTheirComNumbers) {
    Texts texts;
    const char* const kPortsKey = "Software\\Tessaly\\Dialmark\\Ports";
    {
        // Only COM1 has a number here. The extra system line has none, so the page must find one
        // for it: 1 is taken, and the line comes up as COM2.
        Ports ports({1});
        ports.systemLines = {"/dev/ttyUSB97"}; // no machine has it, nor sysfs a word on it
        Recorder rec;
        auto device = record(6000);
        device->CommPar().Comm = 1;
        Page p(*device);
        auto* combo = p.get<QComboBox>("1024");
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(0), QStringLiteral("COM1"));
        EXPECT_EQ(combo->itemText(1), QStringLiteral("COM2   /dev/ttyUSB97"));
        EXPECT_EQ(combo->currentIndex(), 0);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the signal is sent by hand to run what a real choice would run.
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        // The path is looked up by number rather than in the combo, which shows that the choice
        // was kept and not merely displayed.
        EXPECT_EQ(fx::comm::comPortPath(2), "/dev/ttyUSB97");
    }
    {
        // A pseudo-terminal mapped by hand to COM1 shows under its path.
        Key::create(Scope::User, kPortsKey).writeString("COM1", "/dev/pts/77");
        Ports ports({1});
        Recorder rec;
        auto device = record(6000);
        device->CommPar().Comm = 1;
        Page p(*device);
        auto* combo = p.get<QComboBox>("1024");
        ASSERT_EQ(combo->count(), 1);
        EXPECT_EQ(combo->itemText(0), QStringLiteral("COM1   /dev/pts/77"));
    }
    // The key is removed through its parent, so that a COM mapping made here does not change the
    // port lists of later tests. The next line checks that it is really gone.
    if (const Key k = Key::open(Scope::User, "Software\\Tessaly\\Dialmark")) k.deleteSubKey("Ports");
    EXPECT_FALSE(Key::open(Scope::User, kPortsKey));
}

TEST(CWSetupGeneral, OpeningPortsNamesAndLockedLineSettings) {
    Texts texts;
    {
        Ports ports({1, 2, 3});
        Recorder rec;
        auto device = record(6000);
        // COM5 is not among the ports 1 to 3. The page must say so with message 402 and fall back
        // to COM2, even though COM1 is there too.
        device->CommPar().Comm = 5;
        std::vector<std::string> names{"Other", "Meter", "meter", "Meter"};
        Page p(*device, &names);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].text, FormatText(402, {std::string("COM2")}));
        EXPECT_EQ(p.get<QComboBox>("1024")->currentText(), QStringLiteral("COM2"));
        // The record's own name is "Meter". One exact match is taken out of the list, so that a
        // device does not clash with itself; "meter" in other case and the second "Meter" stay as
        // names of others.
        EXPECT_EQ(names, (std::vector<std::string>{"Other", "meter", "Meter"}));
        EXPECT_EQ(p.get<QComboBox>("1012")->currentText().toStdString(), message(6000));
    }
    {
        Ports ports({3});
        Recorder rec;
        auto device = record(6002);
        device->CommPar().Comm = 5;
        Page p(*device);
        EXPECT_EQ(p.get<QComboBox>("1024")->currentText(), QStringLiteral("COM3")); // the only port
    }
    Ports ports({1});
    const Key key = Key::create(Scope::User, kDialmarkKey);
    const char* lists[] = {"1023", "1029", "1027", "1024", "1153"};
    // The value is written before the page is made, since the page is expected to open with its
    // lists already disabled. A DWORD of 0 is what locks them.
    key.writeDword("IsParamVisible", 0);
    {
        auto device = record(6000);
        Page p(*device);
        for (const char* name : lists)
            EXPECT_FALSE(p.get<QWidget>(name)->isEnabled()) << name;
        // Two clicks set the box and clear it again. Clearing it would normally give the line
        // lists back, so this shows that the lock still holds after the box has been through both
        // states.
        p.get<QCheckBox>("1159")->click(); // the modem box disables them again
        p.get<QCheckBox>("1159")->click();
        for (const char* name : lists)
            EXPECT_FALSE(p.get<QWidget>(name)->isEnabled()) << name;
    }
    key.deleteValue("IsParamVisible");
    // The same name now holds the text "0" instead of a number. Only the DWORD locks the lists, so
    // they must stay enabled; the old value is deleted first so that nothing of the number
    // remains.
    key.writeString("IsParamVisible", "0");
    {
        auto device = record(6000);
        Page p(*device);
        for (const char* name : lists)
            EXPECT_TRUE(p.get<QWidget>(name)->isEnabled()) << name;
    }
    key.deleteValue("IsParamVisible");
}

TEST(CWSetupGeneral, FinishAndCanLeaveCheckBeforeStoring) {
    Texts texts;
    Ports ports({1, 4});
    // Each refused row has exactly one thing wrong, so the expected message belongs to one check;
    // refused 0 means the page is accepted. The addresses sit at the limits: 99 passes and 100
    // fails for 6000, while 255 passes and 256 fails for 6002.
    struct Case {
        int family;
        const char *group, *name, *address;
        int refused;
    } cases[] = {
        {6000, "", "A", "1", 5018},     {6000, "G", "", "1", 5019},     {6000, "G", "Other", "1", 5004},
        {6000, "G", "A", "100", 5212},  {6004, "G", "A", "100", 5212},  {6002, "G", "A", "256", 5212},
        {6002, "G", "A", "255", 0},     {6001, "G", "A", "200", 0},     {6000, "G", "A", "99", 0},
    };
    for (const auto& c : cases) {
        // Leaving the page and finishing the wizard must run the same checks and store the same
        // values, so each case goes through both with a fresh record.
        for (bool leave : {true, false}) {
            auto device = record(c.family);
            // Address 3 appears in none of the cases, so finding it afterwards proves that a
            // refused page stored nothing.
            device->SetAddress(3);
            std::vector<std::string> names{"Other"};
            Recorder rec;
            Page p(*device, &names);
            p.get<QComboBox>("1011")->setCurrentText(QString::fromLatin1(c.group));
            p.get<QLineEdit>("1015")->setText(QString::fromLatin1(c.name));
            p.get<QLineEdit>("1014")->setText(QString::fromLatin1(c.address));
            const int ok = leave ? p.page->CanLeave() : p.page->Finish();
            EXPECT_EQ(ok, c.refused ? 0 : 1) << c.family << c.name << c.address;
            if (c.refused) {
                // One message exactly: the checks stop at the first failure.
                ASSERT_EQ(rec.messages.size(), 1u);
                EXPECT_EQ(rec.messages[0].text, message(c.refused));
                EXPECT_EQ(device->GetAddress(), 3); // nothing stored
                EXPECT_EQ(device->GetName(), "Meter");
            } else {
                EXPECT_EQ(device->GetAddress(), std::stoi(c.address));
                EXPECT_EQ(device->GetName(), "A");
                // Both ways store the name in the record, but only Finish reports it as the final
                // name; after CanLeave it is still empty.
                EXPECT_EQ(p.page->FinalName(), leave ? "" : "A");
            }
        }
    }
    // What a good page stores: data bits 8 and the COM number; the MRXC's line is the modem's.
    auto kvr = record(6000);
    // Seven data bits are put in so that the 8 found after Finish must have been written by the
    // page.
    kvr->CommPar().DataBits = 7;
    Page k(*kvr);
    // Index 1 is the second of the ports {1, 4}. The record must get the COM number 4, not the
    // position in the list.
    k.get<QComboBox>("1024")->setCurrentIndex(1);
    ASSERT_EQ(k.page->Finish(), 1);
    EXPECT_EQ(kvr->CommPar().DataBits, 8);
    EXPECT_EQ(kvr->CommPar().Comm, 4);
    auto mrxc = record(6004);
    // The modem box is never clicked here. For the MRXC the page itself must turn the phone on,
    // store the number as typed and set the four line values to 0.
    mrxc->CommPar().PhoneActive = false;
    Page m(*mrxc);
    m.get<QLineEdit>("1025")->setText(QStringLiteral("555 1234"));
    ASSERT_EQ(m.page->CanLeave(), 1);
    const CCfgDeviceCommPar& par = mrxc->CommPar();
    EXPECT_EQ(std::vector<int>({par.Speed, par.StopBits, par.Parity, par.DataBits}), std::vector<int>({0, 0, 0, 0}));
    EXPECT_TRUE(par.PhoneActive);
    EXPECT_EQ(par.PhoneNumber, "555 1234");
}

TEST(CWSetupGeneral, KvrLineChangeSendsWrs) {
    Texts texts;
    Ports ports({1});
    // Only a WRS request gets an acknowledgement, from address 05. Every other request meets
    // silence, so the change can succeed only through WRS.
    ports.answer = [](const std::string& r, const fx::comm::LineSettings&) {
        return r.find("WRS") != std::string::npos ? frame("$05ACK") : std::string();
    };
    Recorder rec(Answer::No);
    auto device = record(6000);
    device->SetAddress(5);
    Page p(*device);
    // The three indexes stand for odd parity, one stop bit and 38400 baud. Setting them sends
    // nothing that counts yet: the single WRS expected below comes after the explicit call to
    // OnLineParameterChanged.
    p.get<QComboBox>("1029")->setCurrentIndex(1);
    p.get<QComboBox>("1027")->setCurrentIndex(0);
    p.get<QComboBox>("1023")->setCurrentIndex(3);
    p.page->OnLineParameterChanged();
    ASSERT_EQ(ports.count("WRS"), 1);
    for (const auto& r : ports.requests) {
        if (r.find("WRS") != std::string::npos) {
            // The three characters before the command are skipped. Then come 05 for the address,
            // 181 for the parity, data and stop settings with the 8 data bits in the middle, and
            // 3840 twice for 38400 baud.
            EXPECT_EQ(r.substr(3, 16), "WRS0518138403840");
        }
    }
    // After the acknowledgement the record holds the new line, and 355, the text of a failed
    // change, has not been shown.
    EXPECT_EQ(device->CommPar().Speed, 38400);
    EXPECT_EQ(device->CommPar().Parity, 1);
    EXPECT_FALSE(has(rec, message(355)));

    // With the modem box set a change sends nothing.
    ports.requests.clear();
    p.get<QCheckBox>("1159")->click();
    p.get<QComboBox>("1023")->setCurrentIndex(1);
    p.page->OnLineParameterChanged();
    EXPECT_TRUE(ports.requests.empty());
    // 2400 baud has no WRS form: the encoder gives an empty string instead of a request.
    EXPECT_EQ(EncodeWrs(5, 1, 8, 1, 2400), "");
}

TEST(CWSetupGeneral, FailedChangeAsksAndYesDetects) {
    Texts texts;
    KvrOps restore;
    Ports ports({1});
    int applied = 0, tried = 0;
    // Both replacements count their calls. The try returns 0, which means no device answered, and
    // the line change returns 355, the number of the message to show for the failure.
    SetGeneralLineOps(6000, {[&](CCfgDevice&) { return ++tried, 0; },
                             [&](CCfgDevice&, const CCfgDeviceCommPar&, int) { return ++applied, 355; }});
    // Yes to the question after a failed change starts the detection. With No, as in the test
    // before, tried would stay at 0.
    Recorder rec(Answer::Yes);
    auto device = record(6000);
    Page p(*device);
    p.get<QComboBox>("1023")->setCurrentIndex(2);
    p.page->OnLineParameterChanged();
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(has(rec, message(355)));
    // A full KVR search is twelve tries, four speeds with three parities each. None of them finds
    // a device, so the search ends with 5017.
    EXPECT_EQ(tried, 12);
    EXPECT_TRUE(has(rec, message(5017)));
}

TEST(CWSetupGeneral, KvrDetectionFindsTheLineSettings) {
    Texts texts;
    Ports ports({1});
    // The analyser at address 5 answers only at 19200 baud, odd parity.
    ports.answer = [](const std::string& r, const fx::comm::LineSettings& line) {
        if (line.baud != 19200 || line.parity != fx::comm::Parity::Odd || r.find("VER") == std::string::npos)
            return std::string();
        return frame("$05010203");
    };
    Recorder rec;
    auto device = record(6000);
    device->SetAddress(5);
    Page p(*device);
    p.page->DetectDevice();
    // The search begins at 9600 and tries three parities at each speed. 19200 with odd parity is
    // the second try of the second speed, so the device is found at 3 + 2 = 5 requests and nothing
    // is sent after that.
    EXPECT_EQ(ports.count("VER"), 5);
    EXPECT_EQ(p.get<QComboBox>("1023")->currentText(), QStringLiteral("19200"));
    // What was found must reach both the controls and the record. Message 272 is the word for odd
    // parity, and the stop bits are shown as 2.
    EXPECT_EQ(p.get<QComboBox>("1029")->currentText().toStdString(), message(272));
    EXPECT_EQ(p.get<QComboBox>("1027")->currentText(), QStringLiteral("2"));
    EXPECT_EQ(device->CommPar().Speed, 19200);
    EXPECT_EQ(device->CommPar().Parity, 1);
    // A successful search shows no message at all.
    EXPECT_TRUE(rec.messages.empty());
}

TEST(CWSetupGeneral, KvrDetectionMeetsAnotherAddress) {
    Texts texts;
    for (bool networked : {true, false}) {
        Ports ports({1});
        // The device answers as 09 although the record says 05, at 9600 with any parity. Its
        // answer to RNP decides the case: with one it counts as a member of a network, and without
        // one it is simply a device whose address was recorded wrongly.
        ports.answer = [networked](const std::string& r, const fx::comm::LineSettings& line) {
            if (line.baud != 9600)
                return std::string();
            if (r.find("VER") != std::string::npos)
                return frame("$09010203");
            if (networked && r.find("RNP") != std::string::npos)
                return frame("$090312");
            return std::string();
        };
        Recorder rec;
        auto device = record(6000);
        device->SetAddress(5);
        Page p(*device);
        p.page->DetectDevice();
        if (networked) {
            // Another device on a network: told (before the search's result, not over it), and the other
            // parities of that speed are skipped.
            EXPECT_TRUE(has(rec, FormatText(5084, {std::string("03"), std::string("12")})));
            // Of the twelve tries the two other parities at 9600 are left out, which gives 10. The
            // search goes on at the other speeds, since the device that was found is not the one
            // wanted.
            EXPECT_EQ(ports.count("VER"), 10);
            ASSERT_FALSE(rec.messages.empty());
            EXPECT_EQ(rec.messages.back().text, message(5017));
            EXPECT_EQ(device->GetAddress(), 5);
        } else {
            // The very first try is answered and the address is taken over, so no second request
            // is needed.
            EXPECT_EQ(ports.count("VER"), 1);
            EXPECT_EQ(device->GetAddress(), 9); // adopted
            EXPECT_EQ(p.get<QLineEdit>("1014")->text(), QStringLiteral("9"));
        }
    }
}

TEST(CWSetupGeneral, SilentMetersAndCancel) {
    Texts texts;
    Ports ports({1});
    struct Case {
        int family, tries;
    } cases[] = {{6002, 9}, {6001, 15}};
    for (const auto& c : cases) {
        std::vector<std::pair<int, int>> seen;
        // Each try gets the record with the settings to use already in it, so reading them here
        // shows the order of the search. The speed and parity change from try to try while two
        // stop bits and eight data bits stay fixed.
        SetGeneralLineOps(c.family, {[&](CCfgDevice& d) {
                                         seen.push_back({d.CommPar().Speed, d.CommPar().Parity});
                                         EXPECT_EQ(d.CommPar().StopBits, 2);
                                         EXPECT_EQ(d.CommPar().DataBits, 8);
                                         return 0;
                                     },
                                     {}});
        Recorder rec;
        auto device = record(c.family);
        Page p(*device);
        p.page->DetectDevice();
        EXPECT_EQ(static_cast<int>(seen.size()), c.tries) << c.family;
        EXPECT_EQ(seen.front(), std::make_pair(9600, 0));
        EXPECT_TRUE(has(rec, message(5017)));
        // The replacement refers to seen, which ends with this pass of the loop, so it must be
        // taken out before then.
        SetGeneralLineOps(c.family, {});
    }
    // Cancel in the progress window, pressed while a try is running (the tries run beside the event loop, which
    // keeps the window painting), ends the search before the next try, with 372.
    std::atomic<int> tries{0};
    // The try and the event loop run at the same time and share these two values, hence the
    // atomics.
    std::atomic<bool> cancelled{false};
    SetGeneralLineOps(6002, {[&](CCfgDevice&) {
                                 // Only the first try waits. Further tries would return at once,
                                 // so a search that overlooked the cancel would show up as a count
                                 // above 1.
                                 if (++tries == 1)
                                     while (!cancelled)
                                         std::this_thread::yield(); // a device that is slow to answer
                                 return 0;
                             },
                             {}});
    Recorder rec;
    auto device = record(6002);
    Page p(*device);
    int paintsDuringTheTry = 0;
    struct Painted : QObject {
        int* count;
        std::atomic<int>* tries;
        // Counts the paints that happen while the first try is still held up. Returning false lets
        // the event go on, so the window really is painted.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint && *tries == 1) ++*count;
            return false;
        }
    } painted;
    painted.count = &paintsDuringTheTry;
    painted.tries = &tries;
    QTimer person;
    // Stands in for the person and runs on every tick of the timer. update() only schedules a
    // paint, so the first ticks return without a count and a later one, after the paint has come,
    // goes on to cancel. Installing the same filter again does not make it count twice.
    QObject::connect(&person, &QTimer::timeout, [&] {
        CDetectProgressDlg* progress = p.page->DetectProgress();
        if (!progress || tries != 1 || cancelled) return;
        progress->installEventFilter(&painted);
        progress->update();
        if (paintsDuringTheTry == 0) return;
        screenshot(*progress, "setup_detect_progress.png");
        // The cancel must be in place before the try is let go. In the other order the search
        // could start its second try before it learned of the cancel.
        progress->reject();
        cancelled = true;
    });
    // The timer has to run before DetectDevice, which returns only when the search is over.
    person.start(5);
    p.page->DetectDevice();
    EXPECT_EQ(tries, 1);
    EXPECT_GT(paintsDuringTheTry, 0);
    EXPECT_TRUE(has(rec, message(372)));
    SetGeneralLineOps(6002, {});
}

TEST(CWSetupGeneral, CancelEndsARealMrxdTryInsideItsRequest) {
    // The real MRXD try on a silent line: ten wake-up requests, then one of 3 s, during which the person presses
    // Cancel in the progress window. The wait ends there: nothing more is sent, the clock of the line moves on
    // by less than one request's time-out, and the search says it was cancelled.
    Texts texts;
    Ports ports({1});
    std::atomic<int> requests{0};
    std::atomic<bool> pressed{false};
    // Stays at -1 until the press, so the check after the search also proves that the eleventh
    // request was reached.
    std::atomic<int64_t> pressedAt{-1};
    ports.answer = [&](const std::string&, const fx::comm::LineSettings&) -> std::string {
        // The first ten requests go unanswered at once. The eleventh is held until Cancel has been
        // pressed, and only then is the line's clock read, so the time measured below starts at
        // the press.
        if (++requests == 11) {
            while (!pressed)
                std::this_thread::yield(); // the person is about to press Cancel
            pressedAt = ports.clock.now_ms();
        }
        return {};
    };
    Recorder rec;
    auto device = record(6002);
    Page p(*device);
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        CDetectProgressDlg* progress = p.page->DetectProgress();
        // Pressing earlier would end the search during the wake-up requests, which is not the wait
        // under test.
        if (!progress || requests < 11 || pressed) return;
        progress->reject();
        pressed = true;
    });
    person.start(5);
    p.page->DetectDevice();
    EXPECT_EQ(requests, 11);
    ASSERT_GE(pressedAt, 0);
    // The clock is the scripted one of the ports, so the limit does not depend on the speed of the
    // machine. 750 ms is far below the 3000 ms that the request would otherwise wait.
    EXPECT_LT(ports.clock.now_ms() - pressedAt, 500 + 250); // the slice of the wait, then the line's close
    EXPECT_TRUE(has(rec, message(372)));
    // The family object is shared between tests. The owned link is released and the plain pointer
    // cleared with it, so that no later test meets a link to this test's ports.
    MrxdFamily().ownedLink.reset(), MrxdFamily().link = nullptr;
}

TEST(CWSetupGeneral, Screenshots) {
    Texts texts;
    Ports ports({1, 2});
    // One whole setup dialog for each family, so each picture shows the General page in its real
    // frame. The family number in the file name keeps them apart.
    for (int family : {6000, 6002, 6001, 6004}) {
        auto device = record(family);
        CSetupDlg dlg(device.get(), nullptr);
        dlg.show();
        screenshot(dlg, "setup_general_" + std::to_string(family) + ".png");
    }
}
