// The MRXC parameter page offscreen over an MRXC setup: its rows, the read-only name, the file type and the
// variable tabs, the trigger limits, the time trigger words and sending with an end before the start.

#include "comms/setup/CParamLBObj.h"
#include "comms/devices/CReadSetupMRXC.h"
#include "comms/setup/MrxcParamRows.h"
#include "comms/setup/ui/CWSetupMRXC.h"
#include "comms/devices/CDevice.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <QTableWidget>

#include "setup_fakes.h"
#include "setup_ui_fakes.h"

using fx::messages::Recorder;
using setuptest::child;
using setuptest::message;

namespace {

// An editor that answers each edit from a script.
struct ScriptedEditor {
    std::optional<double> next;
    ScriptedEditor() {
        SetParamEditors([this](ParamEditor, const CParamLBObjNumeric&, double) { return next; },
                        [](const CParamLBObjText&) { return std::optional<std::string>("changed"); });
    }
    ~ScriptedEditor() { SetParamEditors({}, {}); }
};

uint32_t packed(int year, int month, int day, int hour, int minute) {
    return (static_cast<uint32_t>(year - 1992) << 26) | (static_cast<uint32_t>(month) << 22) |
           (static_cast<uint32_t>(day) << 17) | (static_cast<uint32_t>(hour) << 12) | (static_cast<uint32_t>(minute) << 6);
}

int rowOf(const CWSetupMRXC& page, int code) {
    for (size_t i = 0; i < page.Rows().size(); ++i)
        if (page.Rows()[i]->GetCode() == code)
            return static_cast<int>(i);
    return -1;
}

} // namespace

TEST(CWSetupMRXC, RowsNameFileTypeAndTriggerLimits) {
    setuptest::ProgramTexts texts;
    ScriptedEditor editor;
    Recorder rec;
    CReadSetupMRXC setup;
    setup.SetName("FEEDER");
    setup.SetParam(0, 0);
    setup.SetParam(2, 6);
    QWidget host;
    auto* page = new CWSetupMRXC;
    page->CreatePage(&host, nullptr);
    std::vector<bool> tabs;
    page->EnableVariableTabs = [&](bool on) { tabs.push_back(on); };
    page->SetSetup(&setup);
    auto* list = child<QTableWidget>(*page, "1005");
    ASSERT_EQ(list->rowCount(), 8);
    EXPECT_EQ(list->item(0, 1)->text(), QStringLiteral("900")); // "Period" 0 takes the default
    // ... and the page says so once, with what the setup held.
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text.rfind(message(5104), 0), 0u) << rec.messages[0].text;
    EXPECT_NE(rec.messages[0].text.find(list->item(0, 0)->text().toStdString() + ": 0 -> 900"), std::string::npos)
        << rec.messages[0].text;
    rec.messages.clear();
    EXPECT_EQ(list->item(1, 1)->text(), QStringLiteral("FEEDER"));

    // The name row cannot be edited, and the setup keeps its name.
    page->OnDblClkList(1);
    EXPECT_EQ(list->item(1, 1)->text(), QStringLiteral("FEEDER"));

    // The file type shows or removes the host's variable tabs.
    editor.next = 1;
    page->OnDblClkList(rowOf(*page, 1002));
    editor.next = 0;
    page->OnDblClkList(rowOf(*page, 1002));
    EXPECT_EQ(tabs, (std::vector<bool>{false, true, false}));

    // Trigger 6 holds its values to -100..100.
    editor.next = 150;
    page->OnDblClkList(rowOf(*page, 327));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, message(5002));
    EXPECT_EQ(page->Rows()[static_cast<size_t>(rowOf(*page, 327))]->GetValue(), 100);
    setup.SetParam(2, 0); // trigger 0 takes any value
    editor.next = 150;
    page->OnDblClkList(rowOf(*page, 327));
    EXPECT_EQ(rec.messages.size(), 1u);

    CReadSetupMRXC out;
    out.SetName("OTHER");
    ASSERT_TRUE(page->GetSetup(out, nullptr));
    EXPECT_EQ(out.GetName(), "OTHER");
    EXPECT_EQ(out.GetParam(0), 900);
    EXPECT_EQ(out.GetParam(3), 150);
}

TEST(CWSetupMRXC, TimeTriggerWords) {
    setuptest::ProgramTexts texts;
    Recorder rec;
    const uint32_t end = packed(2024, 3, 5, 17, 30);
    struct Case {
        uint32_t start, end;
        uint32_t writtenStart, writtenEnd;
    } cases[] = {
        {0, end, 0, end & 0x1FFFFu},
        {end, 0, end & 0x1FFFFu, 0},
        {packed(2024, 3, 1, 8, 0), end, packed(2024, 3, 1, 8, 0), end},
        {(8u << 12), (9u << 12), 8u << 12, 9u << 12},
    };
    for (const auto& c : cases) {
        CReadSetupMRXC setup;
        setup.SetParam(6, c.start);
        setup.SetParam(7, c.end);
        CReadSetupMRXC out;
        EXPECT_EQ(WriteMrxcRows(MakeMrxcRows(setup), out, false), 0);
        EXPECT_EQ(static_cast<uint32_t>(out.GetParam(6)), c.writtenStart) << c.start << " " << c.end;
        EXPECT_EQ(static_cast<uint32_t>(out.GetParam(7)), c.writtenEnd) << c.start << " " << c.end;
    }
    // Sent as received: a dated start (01/02/26 10:30:00) and a time-of-day end compare by their times of day.
    const uint32_t dated = packed(2026, 2, 1, 10, 30);
    const struct {
        uint32_t start, end;
        int refusal;
    } sent[] = {
        {dated, 12u << 12, 0},
        {dated, (10u << 12) | (30u << 6), 0},
        {dated, 9u << 12, 5049},
        {end, packed(2024, 3, 1, 8, 0), 5049},
    };
    for (const auto& c : sent) {
        CReadSetupMRXC setup;
        setup.SetParam(6, c.start);
        setup.SetParam(7, c.end);
        CReadSetupMRXC out;
        EXPECT_EQ(WriteMrxcRows(MakeMrxcRows(setup), out, true), c.refusal) << c.start << " " << c.end;
        if (c.refusal == 0) {
            EXPECT_EQ(static_cast<uint32_t>(out.GetParam(6)), c.start & 0x1FFFFu);
            EXPECT_EQ(static_cast<uint32_t>(out.GetParam(7)), c.end);
        }
    }
    // Sending an end before the start is refused.
    CReadSetupMRXC setup;
    setup.SetParam(6, end);
    setup.SetParam(7, packed(2024, 3, 1, 8, 0));
    QWidget host;
    auto* page = new CWSetupMRXC;
    page->CreatePage(&host, nullptr);
    page->SetSetup(&setup);
    rec.messages.clear(); // the period's default, said on loading
    CDevice driver;
    CReadSetupMRXC out;
    EXPECT_FALSE(page->GetSetup(out, &driver));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, message(5049));
    EXPECT_TRUE(page->GetSetup(out, nullptr)); // saving to a file checks nothing
    host.resize(640, 420);
    page->resize(640, 420);
    host.show();
    setuptest::screenshot(*page, "setup_mrxc_parameters.png");
}

TEST(MrxcTriggerLimits, Table) {
    struct Case {
        int trigger;
        double value, bounded;
        int text;
    } cases[] = {{6, 150, 100, 5002}, {6, -150, -100, 5003}, {7, 300, 400, 5003}, {7, 999, 999, 0},
                 {0, 1e9, 1e9, 0},    {12, 1e9, 1e9, 0},    {1, 1e6, 999999, 5002}};
    for (const auto& c : cases) {
        CParamLBObjNumeric r = setuptest::paramRow(327, c.value, 0, 0, false);
        EXPECT_EQ(CheckMrxcTriggerValue(r, c.trigger), c.text) << c.trigger << " " << c.value;
        EXPECT_EQ(r.GetValue(), c.bounded);
    }
}
