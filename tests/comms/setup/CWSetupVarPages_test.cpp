// The variable pages offscreen: each grid class and layout on its page (screenshots), clicks and heading clicks
// through the view, one repaint batch per action, and the maximum message once per load.
#include "comms/setup/CParamLBObj.h"
#include "comms/setup/CReadSetupKVR.h"
#include "comms/devices/CReadSetupMRXC.h"
#include "comms/devices/CReadSetupMRXD.h"
#include "comms/devices/CVarMRXD.h"
#include "comms/setup/ui/CWSetupVarPages.h"
#include "comms/setup/ui/MrxVarTabs.h"
#include "comms/setup/ui/MyCugView.h"
#include "comms/shell/CResourceSource.h"
#include "comms/devices/mrxc/ui/CSetupMRXCDlg.h"
#include "comms/devices/ui/CSetupMRXDDlg.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QHeaderView>
#include <QTest>

#include "setup_ui_fakes.h"

using fx::messages::Recorder;

namespace {

// Fills a KVR setup with a version and a list of variable codes. The version becomes six digits,
// so 16 is "000016", which fits v with its closing zero. The codes start at entry 2 and entry 0
// holds the number of the last one used: three codes fill entries 2 to 4, and entry 0 is 3 + 1 =
// 4.
void kvrSetup(CReadSetupKVR& s, int version, std::initializer_list<int> codes) {
    char v[8];
    std::snprintf(v, sizeof v, "%06d", version);
    s.SetHeader("KVR", "FW", v, 0);
    s.SetVariable(0, double(codes.size() + 1));
    int i = 2;
    for (int c : codes)
        s.SetVariable(i++, c);
    // The rest of the list is set to -1, the mark for no code. This also clears the codes of an
    // earlier call when the same setup is filled again for another version.
    for (; i <= KvrVarRegisters::kLastEntry; ++i)
        s.SetVariable(i, -1);
}

// Row and column are those of the view's model, from 0. The point is in viewport coordinates, so
// the click must be sent to the viewport and not to the view.
QPoint centre(MyCugView& v, int row, int column) { return v.visualRect(v.model()->index(row, column)).center(); }

} // namespace

TEST(CWSetupVarPages, MrxPagesShowTheirGridsAndClicksReachTheGrid) {
    setuptest::ProgramTexts texts;
    Recorder rec(fx::messages::Answer::Ok);
    CReadSetupMRXD mrxd;
    // One list is given to both pages and each shows the codes it has cells for. The -1 ends the
    // list.
    mrxd.SetVariable(0, 0);
    mrxd.SetVariable(1, 134);
    mrxd.SetVariable(2, 200);
    mrxd.SetVariable(3, -1);
    CWSetupMRXDVarRegisters regs;
    CWSetupMRXDVarHarmonic harm;
    regs.resize(700, 520);
    harm.resize(700, 520);
    ASSERT_TRUE(regs.SetSetup(&mrxd));
    ASSERT_TRUE(harm.SetSetup(&mrxd));
    regs.show();
    harm.show();
    // Three codes are listed but the two pages together count four selected. The tabs test further
    // down gets the same four from a list that also names 135 after 134.
    EXPECT_EQ(regs.CountSelected() + harm.CountSelected(), 4);
    setuptest::screenshot(regs, "setup_vars_mrxd_registers.png");
    setuptest::screenshot(harm, "setup_vars_mrxd_harmonics.png");
    MyCugView& v = regs.view();
    // The counter runs on from the view's opening, so only the difference to this value tells how
    // many repaints an action made.
    const int before = v.batches();
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, centre(v, 0, 1));
    // The grid takes the column first and the row second, while centre takes the row first. This
    // is the same cell as the one clicked.
    EXPECT_TRUE(regs.page().grid().isCheckedCell(1, 0));
    EXPECT_EQ(v.batches(), before + 1);
    // Five pixels into section 5 and five from the top of the header, the click lands on the group
    // caption above the column's own.
    QTest::mouseClick(v.horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(v.horizontalHeader()->sectionViewportPosition(5) + 5, 5)); // group caption 398
    EXPECT_EQ(v.batches(), before + 2);
    // Columns 4 and 5 belong to the same group, so a click over column 5 must check both. All of
    // that still counts as one repaint batch.
    EXPECT_TRUE(regs.page().grid().isCheckedCell(5, 0));
    EXPECT_TRUE(regs.page().grid().isCheckedCell(4, 0));
    EXPECT_TRUE(rec.messages.empty());

    CReadSetupMRXC mrxc;
    mrxc.SetVariable(0, 0);
    mrxc.SetVariable(1, -1);
    CWSetupMRXCVarRegisters cregs;
    CWSetupMRXCVarTarif tarif;
    cregs.resize(700, 520);
    tarif.resize(700, 320);
    ASSERT_TRUE(cregs.SetSetup(&mrxc));
    ASSERT_TRUE(tarif.SetSetup(&mrxc));
    cregs.show();
    tarif.show();
    setuptest::screenshot(cregs, "setup_vars_mrxc_registers.png");
    setuptest::screenshot(tarif, "setup_vars_mrxc_tariffs.png");
    EXPECT_EQ(tarif.HelpContext(), 28);
}

TEST(CWSetupVarPages, KvrPagesInBothLayoutsAndOneMaximumMessagePerLoad) {
    setuptest::ProgramTexts texts;
    Recorder rec(fx::messages::Answer::Ok);
    // The KVR type is held in a context shared by the pages and by later tests, so it is set
    // before any page is made and put back to 2 at the end.
    KvrSetupContext().g_kvrType = 0;
    // The layout changes between these two versions: the register grid has 12 columns for 15 and 3
    // for 16.
    for (const int version : {15, 16}) {
        CReadSetupKVR s;
        kvrSetup(s, version, {0, 1, 510});
        CWSetupKVRVarRegisters regs;
        regs.Create(nullptr, nullptr, {});
        regs.resize(760, 560);
        ASSERT_TRUE(regs.SetSetup(&s));
        regs.show();
        EXPECT_EQ(regs.page().grid().layout().columns, version == 16 ? 3 : 12);
        setuptest::screenshot(regs, "setup_vars_kvr_registers_v" + std::to_string(version) + ".png");
    }
    CReadSetupKVR s;
    kvrSetup(s, 16, {510, 520});
    CWSetupKVRVarHarmonic current;
    CWSetupKVRVarHarmonicV voltage;
    current.resize(600, 520);
    voltage.resize(600, 520);
    ASSERT_TRUE(current.SetSetup(&s));
    ASSERT_TRUE(voltage.SetSetup(&s));
    current.show();
    voltage.show();
    setuptest::screenshot(current, "setup_vars_kvr_harmonics.png");
    setuptest::screenshot(voltage, "setup_vars_kvr_harmonics_v.png");
    CReadSetupKVR f;
    kvrSetup(f, 22, {905, 906, 907});
    // Parameter 46 gives the number of flicker rows, so the grid below must have 10. The page also
    // needs the flicker option, bit 19 of the hardware word.
    f.SetParam(46, 10);
    CWSetupKVRVarMultiFlicker flicker;
    KvrHardwareInfo hw;
    hw.word = 1u << 19;
    CCfgDevice* none = nullptr;
    flicker.Create(nullptr, none, hw);
    flicker.page().SetHardware(hw);
    flicker.resize(600, 420);
    ASSERT_TRUE(flicker.SetSetup(&f));
    flicker.show();
    EXPECT_EQ(flicker.page().grid().rowCount(), 10);
    setuptest::screenshot(flicker, "setup_vars_kvr_flicker.png");
    // None of the short lists above may bring up a message, so the one counted for the long list
    // can only come from that list.
    EXPECT_TRUE(rec.messages.empty());

    // A version-3 list of 200 codes against a maximum of 99: one message.
    CReadSetupKVR big;
    char v[8] = "000003";
    big.SetHeader("KVR", "FW", v, 0);
    // The codes 0 to 199 go into entries 2 to 201, after which n is 202. Entry 0 then gets n - 1 =
    // 201, the last entry used, by the same rule as in kvrSetup.
    int n = 2;
    for (int code = 0; code < 1250 && n < 2 + 200; ++code)
        big.SetVariable(n++, code);
    big.SetVariable(0, n - 1);
    for (int i = n; i <= KvrVarRegisters::kLastEntry; ++i)
        big.SetVariable(i, -1);
    CWSetupKVRVarRegisters regs;
    ASSERT_TRUE(regs.SetSetup(&big));
    // The page keeps 99 of the 200 codes. The other 101 are dropped with a single message that
    // names the maximum, not with one message for each code.
    EXPECT_EQ(regs.page().grid().GetCheckedCount(), 99);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_NE(rec.messages[0].text.find("99"), std::string::npos);
    KvrSetupContext().g_kvrType = 2;
}

TEST(CWSetupVarPages, TabsOfTheMrxDialogsCarryTheLists) {
    setuptest::ProgramTexts texts;
    Recorder rec(fx::messages::Answer::Ok);
    QWidget host;
    CReadSetupMRXD mrxd;
    const double listed[] = {0, 134, 135, 200};
    for (int i = 0; i < 4; ++i)
        mrxd.SetVariable(i, listed[i]);
    mrxd.SetVariable(4, -1);
    // Page 1 holds the registers and page 2 the harmonics. Number 0 is no variable page, so the
    // maker returns null for it.
    std::unique_ptr<CMrxdSetupPage> regs(MakeMrxdVariablePage(1, &host)), harm(MakeMrxdVariablePage(2, &host));
    ASSERT_TRUE(regs && harm);
    EXPECT_EQ(MakeMrxdVariablePage(0, &host), nullptr);
    regs->FillFrom(mrxd);
    harm->FillFrom(mrxd);
    EXPECT_EQ(regs->SelectedCount() + harm->SelectedCount(), 4);
    CReadSetupMRXD out;
    // Both pages write into the same record one after the other. The second must add its codes to
    // those of the first and not replace them: the four codes come back, with 135 and 200 in their
    // old places.
    regs->CopyTo(out, nullptr);
    harm->CopyTo(out, nullptr);
    EXPECT_EQ(out.VariableCount(), 4);
    EXPECT_EQ(out.GetVariable(2), 135);
    EXPECT_EQ(out.GetVariable(3), 200);

    CReadSetupMRXC mrxc;
    // Code 3 followed by the end mark: a list with one variable, which belongs to the registers.
    mrxc.SetVariable(0, 3);
    mrxc.SetVariable(1, -1);
    auto cregs = MakeMrxcVariablePage(CSetupMRXCDlg::kRegisters, &host);
    auto tarif = MakeMrxcVariablePage(CSetupMRXCDlg::kTariffs, &host);
    ASSERT_TRUE(cregs && tarif);
    EXPECT_EQ(MakeMrxcVariablePage(CSetupMRXCDlg::kParameters, &host), nullptr);
    cregs->FromRecord(mrxc);
    tarif->FromRecord(mrxc);
    EXPECT_EQ(cregs->SelectedCount(), 1);
    CReadSetupMRXC back;
    EXPECT_TRUE(cregs->ToRecord(back, false));
    // The tariff page writes last, into a record that already holds code 3. The code must survive
    // in entry 0, with the -1 closing the list right after it.
    EXPECT_TRUE(tarif->ToRecord(back, false));
    EXPECT_EQ(back.GetVariable(0), 3);
    EXPECT_EQ(back.GetVariable(1), -1);
}

namespace {

// What a page's grid shows as headings: the border's caption, group captions, column captions, row names.
std::vector<QString> headings(CWSetupVarGrid& page) {
    // Group captions are taken from the grid's layout and passed through MyCugCaption, because the
    // model's headers give only the columns and rows. The border's caption comes from the page's
    // group box.
    MyCugView& v = page.view();
    std::vector<QString> out{page.findChild<QGroupBox*>()->title()};
    for (const MyCug::Group& g : v.grid().layout().groups)
        out.push_back(MyCugCaption(g.caption));
    for (int c = 0; c < v.model()->columnCount(); ++c)
        out.push_back(v.model()->headerData(c, Qt::Horizontal).toString());
    for (int r = 0; r < v.model()->rowCount(); ++r)
        out.push_back(v.model()->headerData(r, Qt::Vertical).toString());
    return out;
}

QString rowName(CWSetupVarGrid& page, int row) {
    return page.view().model()->headerData(row, Qt::Vertical).toString();
}

} // namespace

TEST(CWSetupVarPages, EveryHeadingHasItsWordsInBothLanguages) {
    setuptest::ProgramTexts texts;
    Recorder rec(fx::messages::Answer::Ok);
    KvrSetupContext().g_kvrType = 1;
    // The words expected in each language, one for each kind of heading that is checked by name.
    // The table is in UTF-8, so the accented words need QString::fromUtf8 where they are compared
    // by hand.
    struct Language {
        int id;
        const char *current, *maximum, *thd, *harmonic2, *energy, *plus, *minus;
    };
    const Language languages[] = {
        {1033, "Current", "Maximum", "Voltage THD", "Harmonic 2", "Active energy", "plus", "minus"},
        {3082, "Corriente", "M\u00e1ximo", "THD de tensi\u00f3n", "Arm\u00f3nico 2", "Energ\u00eda activa",
         "m\u00e1s", "menos"},
    };
    for (const Language& lang : languages) {
        SCOPED_TRACE(lang.id);
        // The language is loaded before any page is made, so that the captions are taken from it.
        // The source is declared before the pages and therefore outlives them.
        CResourceSource source("Dmark");
        ASSERT_TRUE(source.LoadLanguage(lang.id));
        // The pages are kept together with a name until all are made, so that one loop can go over
        // every heading and a failure tells which page it was on.
        std::vector<std::pair<std::string, std::unique_ptr<CWSetupVarGrid>>> pages;
        for (const int firmware : {100, 103}) {
            CReadSetupMRXD mrxd;
            mrxd.SetSetupVersionFromFirmware(firmware);
            // An empty list is enough, since the headings depend on the version and not on what is
            // selected.
            mrxd.SetVariable(0, -1);
            auto regs = std::make_unique<CWSetupMRXDVarRegisters>();
            auto harm = std::make_unique<CWSetupMRXDVarHarmonic>();
            ASSERT_TRUE(regs->SetSetup(&mrxd));
            ASSERT_TRUE(harm->SetSetup(&mrxd));
            EXPECT_EQ(rowName(*regs, 13), lang.thd);
            // Here harmonic 2 is in row 1, while on the KVR voltage page below it is in row 2. The
            // row offset differs from page to page.
            EXPECT_EQ(rowName(*harm, 1), lang.harmonic2);
            EXPECT_EQ(MyCugCaption(regs->view().grid().layout().groups[1].caption), lang.maximum);
            pages.emplace_back("mrxd registers " + std::to_string(firmware), std::move(regs));
            pages.emplace_back("mrxd harmonics", std::move(harm));
        }
        CReadSetupMRXC mrxc;
        mrxc.SetVariable(0, -1);
        auto cregs = std::make_unique<CWSetupMRXCVarRegisters>();
        auto tarif = std::make_unique<CWSetupMRXCVarTarif>();
        ASSERT_TRUE(cregs->SetSetup(&mrxc));
        ASSERT_TRUE(tarif->SetSetup(&mrxc));
        EXPECT_EQ(rowName(*cregs, 2), lang.current);
        EXPECT_EQ(rowName(*tarif, 0), lang.energy);
        // The tariff window's "%s plus" under a tariff: the rows name the energy.
        EXPECT_EQ(tarif->view().model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8(lang.plus));
        // Column 0 is a plus column and column 5 a minus one, so both forms of the caption are
        // checked.
        EXPECT_EQ(tarif->view().model()->headerData(5, Qt::Horizontal).toString(), QString::fromUtf8(lang.minus));
        pages.emplace_back("mrxc registers", std::move(cregs));
        pages.emplace_back("mrxc tariffs", std::move(tarif));
        KvrHardwareInfo hw;
        hw.word = 0x01080000; // model class 0, flicker option
        // Several setup versions are used, since the version decides the layout of the register
        // grid. The row for the current stays in place 1 in all of them.
        for (const int version : {2, 4, 5, 8, 13, 14, 16, 22}) {
            CReadSetupKVR s;
            kvrSetup(s, version, {});
            auto regs = std::make_unique<CWSetupKVRVarRegisters>();
            regs->Create(nullptr, nullptr, hw);
            regs->page().SetHardware(hw); // no device record: the identity is given to the page
            ASSERT_TRUE(regs->SetSetup(&s));
            EXPECT_EQ(rowName(*regs, 1), lang.current);
            pages.emplace_back("kvr registers " + std::to_string(version), std::move(regs));
        }
        CReadSetupKVR s;
        kvrSetup(s, 15, {});
        auto voltage = std::make_unique<CWSetupKVRVarHarmonicV>();
        voltage->Create(nullptr, nullptr, hw);
        voltage->page().SetHardware(hw);
        ASSERT_TRUE(voltage->SetSetup(&s));
        EXPECT_EQ(rowName(*voltage, 2), lang.harmonic2);
        pages.emplace_back("kvr voltage harmonics", std::move(voltage));
        kvrSetup(s, 22, {});
        // With twenty flicker rows the last one is row 19, named "Pst 20". The name is the same in
        // both languages, so it is not in the table.
        s.SetParam(46, 20);
        auto current = std::make_unique<CWSetupKVRVarHarmonic>();
        auto flicker = std::make_unique<CWSetupKVRVarMultiFlicker>();
        current->Create(nullptr, nullptr, hw);
        flicker->Create(nullptr, nullptr, hw);
        current->page().SetHardware(hw);
        flicker->page().SetHardware(hw);
        ASSERT_TRUE(current->SetSetup(&s));
        ASSERT_TRUE(flicker->SetSetup(&s));
        EXPECT_EQ(rowName(*flicker, 19), "Pst 20");
        pages.emplace_back("kvr current harmonics", std::move(current));
        pages.emplace_back("kvr flicker", std::move(flicker));
        for (auto& [name, page] : pages) {
            ASSERT_GT(page->view().model()->rowCount(), 0) << name;
            // A heading must have words. An empty text, a leftover % of a format that was not
            // filled in, or a leading space or digit shows a caption that was missing or put
            // together wrongly. The test for empty comes first, because front() needs at least one
            // character.
            for (const QString& t : headings(*page))
                EXPECT_TRUE(!t.isEmpty() && !t.contains('%') && !t.front().isSpace() && !t.front().isDigit())
                    << name << ": \"" << t.toStdString() << "\"";
        }
        // The first page in the list is the MRXD registers for firmware 100. It is shown only in
        // Spanish, as the other tests already take the pictures in the default language.
        if (lang.id == 3082) {
            pages[0].second->resize(700, 520);
            pages[0].second->show();
            setuptest::screenshot(*pages[0].second, "setup_vars_mrxd_registers_es.png");
        }
        // Back to English before the source goes away, so that later tests find the texts they
        // expect.
        source.LoadLanguage(1033);
    }
    EXPECT_TRUE(rec.messages.empty());
    KvrSetupContext().g_kvrType = 2;
}
