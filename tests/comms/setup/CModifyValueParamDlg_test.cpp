// The parameter editors offscreen: what each shows, what typing leaves, what OK accepts or refuses, and
// screenshots of the five.

#include "comms/setup/CParamLBObj.h"
#include "comms/setup/ui/CModifyValueParamDlg.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>

#include "setup_fakes.h"
#include "setup_ui_fakes.h"

using fx::messages::Recorder;
using setuptest::child;
using setuptest::message;
using setuptest::screenshot;

namespace {

// Bounds are on by default, so just the rows without limits have to say so.
CParamLBObjNumeric row(int code, double value, double min, double max, bool limits = true) {
    return setuptest::paramRow(code, value, min, max, limits);
}

} // namespace

TEST(CModifyValueParamDlg, NumberEditors) {
    setuptest::ProgramTexts texts;
    // Collects the messages the dialogs raise, so a refusal can be counted and its text compared.
    Recorder rec;
    // Code 304 is edited as its complement to 100: the stored 30 is shown as 70, and the 20 typed
    // below comes back from Result() as 80.
    const CParamLBObjNumeric loss = row(304, 30, 10, 90);
    CModifyNumberValueParamDlg whole(loss, loss.EditorStart());
    auto* edit = child<QLineEdit>(whole, "1070");
    EXPECT_EQ(edit->text(), QStringLiteral("70"));
    EXPECT_FALSE(edit->isHidden());
    EXPECT_TRUE(child<QLineEdit>(whole, "1068")->isHidden());
    EXPECT_FALSE(child<QLabel>(whole, "1188")->text().isEmpty());
    edit->clear();
    QTest::keyClicks(edit, "12a");
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    // 95 is refused, and so would be its complement 5, as both lie outside 10 to 90. The dialog's
    // result stays 0 and one message is recorded; the same dialog then accepts a corrected value.
    edit->setText(QStringLiteral("95"));
    whole.accept();
    EXPECT_EQ(whole.result(), 0);
    ASSERT_EQ(rec.messages.size(), 1u);
    edit->setText(QStringLiteral("20"));
    whole.accept();
    EXPECT_EQ(whole.result(), QDialog::Accepted);
    EXPECT_EQ(whole.Result(), 80);
    screenshot(whole, "setup_editor_number.png");

    // Code 302 is held in tenths, its bounds too: 500 is shown as 50, and 49.9 comes back as 499.
    const CParamLBObjNumeric hz = row(302, 500, 450, 650);
    CModifyDoubleValueParamDlg real(hz, hz.EditorStart());
    auto* number = child<QLineEdit>(real, "1070");
    EXPECT_EQ(number->text(), QStringLiteral("50"));
    number->clear();
    // Typing drops the minus sign and turns the comma into a point.
    QTest::keyClicks(number, "-49,9");
    EXPECT_EQ(number->text(), QStringLiteral("49.9"));
    real.accept();
    EXPECT_EQ(real.result(), QDialog::Accepted);
    EXPECT_EQ(real.Result(), 499);
    screenshot(real, "setup_editor_real.png");
}

TEST(CModifyValueParamDlg, TextDateAndOptions) {
    setuptest::ProgramTexts texts;
    Recorder rec;
    // The size 9 given to the row lets the editor take 8 characters, one fewer.
    CParamLBObjText name("Name", 1, "FEEDER", "", 9);
    CModifyTextValueParamDlg textDlg(name);
    auto* edit = child<QLineEdit>(textDlg, "1068");
    EXPECT_EQ(edit->text(), QStringLiteral("FEEDER"));
    EXPECT_EQ(edit->maxLength(), 8);
    edit->setText(QStringLiteral("LINE 2"));
    textDlg.accept();
    EXPECT_EQ(textDlg.ResultText(), "LINE 2");
    screenshot(textDlg, "setup_editor_text.png");

    // A stored 0 means no date, so the editor opens with that box ticked and both pickers
    // disabled.
    const CParamLBObjNumeric none = row(308, 0, 0, 0, false);
    CModifyDataValueParamDlg dateDlg(none);
    auto* date = child<QDateEdit>(dateDlg, "1143");
    auto* time = child<QTimeEdit>(dateDlg, "1144");
    auto* noDate = child<QCheckBox>(dateDlg, "1145");
    auto* timeOnly = child<QCheckBox>(dateDlg, "1146");
    EXPECT_FALSE(date->isEnabled());
    EXPECT_FALSE(time->isEnabled());
    EXPECT_TRUE(noDate->isChecked());
    EXPECT_EQ(date->minimumDate(), QDate(1992, 1, 1));
    // The order matters: unticking the box enables both pickers, and the time-only box then takes
    // the date picker away again.
    noDate->click();
    EXPECT_TRUE(time->isEnabled());
    EXPECT_TRUE(date->isEnabled());
    timeOnly->click();
    EXPECT_FALSE(date->isEnabled());
    time->setTime(QTime(13, 45, 30));
    dateDlg.accept();
    EXPECT_EQ(dateDlg.result(), QDialog::Accepted);
    const uint32_t packed = static_cast<uint32_t>(dateDlg.Result());
    // Day, month and year sit from bit 17 up and must be zero for a time-only value. What remains
    // is 53248 + 2880 + 30 = 56158 for 13:45:30.
    EXPECT_EQ(packed >> 17, 0u);
    EXPECT_EQ(packed, (13u << 12) | (45u << 6) | 30u);
    screenshot(dateDlg, "setup_editor_date.png");

    // The value 40 names no entry of the list, and the editor starts at entry 0. The list ends at
    // the first empty text, so 6 of the 8 texts are offered and "hidden" is not.
    const CParamLBObjNumeric window = row(3010, 40, 0, 30);
    CModifyComboValueParamDlg combo(window, {"a", "b", "c", "d", "e", "f", "", "hidden"}, window.EditorStart());
    auto* list = child<QComboBox>(combo, "1006");
    EXPECT_EQ(list->count(), 6);
    EXPECT_EQ(list->currentIndex(), 0);
    list->setCurrentIndex(5);
    combo.accept();
    EXPECT_EQ(combo.Result(), 5);
    screenshot(combo, "setup_editor_options.png");

    // Here the value 9 leaves the list without a selection. OK is then refused with text 5003
    // instead of returning an index of -1.
    const CParamLBObjNumeric outside = row(323, 9, 0, 1);
    CModifyComboValueParamDlg empty(outside, {"x", "y"}, outside.EditorStart());
    EXPECT_EQ(child<QComboBox>(empty, "1006")->currentIndex(), -1);
    // Drops what the earlier editors may have recorded, since the count below is for this one
    // refusal.
    rec.messages.clear();
    empty.accept();
    EXPECT_EQ(empty.result(), 0);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, message(5003));
}
