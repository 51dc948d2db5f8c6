/*
 * Builds the modal editors for parameter list rows on one shared dialog. The base constructor
 * creates the input controls hidden, and a derived constructor fills and shows its own. OK runs
 * the derived check(), which reads the control, has the row's rules judge the entry and keeps the
 * result in value_ or text_. A refusal shows a message and leaves the dialog open.
 * InstallParamEditors registers two callbacks that run these dialogs and return the result, or
 * nothing after Cancel.
 */
#include "comms/setup/ui/CModifyValueParamDlg.h"

#include "comms/setup/CParamLBObj.h"
#include "comms/setup/ui/SetupWidgets.h"
#include "comms/shell/CImageButton.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkDialogs.h"
#include "comms/shell/FormatText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <QTimeZone>
#include <QVBoxLayout>

#include <cmath>

namespace {

using dmui::text;
using setupui::named;

// Keeps what the filter leaves of each change, with the caret moved back as the filter says.
void filterTyping(QLineEdit* edit, TypedText (*filter)(const std::string&)) {
    // textEdited fires for the user's typing but not for setText, so the correction below does not
    // call this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, filter](const QString& typed) {
        const TypedText kept = filter(typed.toStdString());
        if (kept.text == typed.toStdString())
            return;
        // The caret is read before setText, which moves it to the end. With the caret at 3 and
        // caretBack 1, it lands at 2.
        const int caret = edit->cursorPosition();
        edit->setText(QString::fromStdString(kept.text));
        edit->setCursorPosition(std::max(0, caret - kept.caretBack));
    });
}

} // namespace

CModifyValueParamDlg::CModifyValueParamDlg(const std::string& name, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CModifyValueParamDlg"));
    setWindowTitle(text(260));
    group_ = named<QGroupBox>(this, 1069);
    group_->setTitle(setupui::shownText(name));
    textEdit_ = named<QLineEdit>(group_, 1068);
    numberEdit_ = named<QLineEdit>(group_, 1070);
    options_ = named<QComboBox>(group_, 1006);
    date_ = named<QDateEdit>(group_, 1143);
    // The date control holds its value inside these bounds, whatever is set or typed.
    date_->setDateRange(QDate(1992, 1, 1), QDate(2038, 12, 31));
    date_->setCalendarPopup(true);
    time_ = named<QTimeEdit>(group_, 1144);
    time_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    time_->setAlignment(Qt::AlignRight);
    noDate_ = named<QCheckBox>(group_, 1145);
    timeOnly_ = named<QCheckBox>(group_, 1146);
    auto* row = new QHBoxLayout(group_);
    for (QWidget* w : std::initializer_list<QWidget*>{textEdit_, numberEdit_, options_, date_, time_})
        row->addWidget(w);
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(noDate_);
    boxes->addWidget(timeOnly_);
    row->addLayout(boxes);
    // Child widgets would otherwise appear together with the dialog. A derived constructor must
    // therefore show() what it uses.
    for (QWidget* w : std::initializer_list<QWidget*>{textEdit_, numberEdit_, options_, date_, time_, noDate_, timeOnly_})
        w->hide();
    range_ = dmui::label(this, "1188", {});
    auto* ok = dmui::button(this, "1", 208, 158);
    auto* cancel = dmui::button(this, "2", 209, 150);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CModifyValueParamDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(group_);
    outer->addWidget(range_);
    outer->addLayout(buttons);
}

// A failed check() returns to the open dialog, so the user can correct the entry.
void CModifyValueParamDlg::accept() {
    if (check())
        QDialog::accept();
}

// Text 5215 has two places for the bounds. The other refusals are plain texts looked up by their
// id, and the range in the verdict is not used for them.
void CModifyValueParamDlg::refuse(const EditorVerdict& v) {
    if (v.refusal == 5215)
        setupui::box(FormatText(5215, {FormatFixed0(v.range.lower), FormatFixed0(v.range.upper)}));
    else
        setupui::box(GetResourceSource()->LoadText(v.refusal));
}

CModifyTextValueParamDlg::CModifyTextValueParamDlg(const CParamLBObjText& row, QWidget* parent)
    : CModifyValueParamDlg(row.GetName(), parent), code_(row.GetCode()) {
    text_ = row.GetText(1);
    // The limit depends on the row's code. QLineEdit cuts text set by the program to it as well,
    // not just typed text.
    textEdit_->setMaxLength(TextEditorLimit(code_));
    textEdit_->setText(setupui::shownText(text_));
    textEdit_->show();
    textEdit_->setFocus();
}

// The entry is judged as device bytes, the form in which it is returned. text_ changes on
// acceptance alone; until then it holds the row's own text.
bool CModifyTextValueParamDlg::check() {
    const std::string typed = setupui::bytes(textEdit_->text());
    int refusal = 0;
    if (!AcceptText(code_, typed, refusal)) {
        setupui::box(GetResourceSource()->LoadText(refusal));
        return false;
    }
    text_ = typed;
    return true;
}

// The range is worked out once into entry_, so the line shown to the user and the later check use
// the same bounds. The row is kept by reference and must outlive the dialog.
CModifyNumberValueParamDlg::CModifyNumberValueParamDlg(const CParamLBObjNumeric& row, double shown, QWidget* parent)
    : CModifyValueParamDlg(row.GetName(), parent), row_(row), shown_(shown), entry_(WholeNumberRange(row)) {
    numberEdit_->setText(QString::fromStdString(FormatG(shown, 10)));
    numberEdit_->show();
    numberEdit_->setFocus();
    filterTyping(numberEdit_, &FilterWholeNumberTyping);
    range_->setText(QString::fromStdString(RangeLine(row, entry_)));
}

bool CModifyNumberValueParamDlg::check() {
    const EditorVerdict v = AcceptWholeNumber(row_, numberEdit_->text().toStdString(), shown_, entry_);
    if (!v.accepted) {
        refuse(v);
        return false;
    }
    value_ = v.result;
    return true;
}

CModifyDoubleValueParamDlg::CModifyDoubleValueParamDlg(const CParamLBObjNumeric& row, double stored, QWidget* parent)
    : CModifyValueParamDlg(row.GetName(), parent), row_(row) {
    // The edit shows the stored value divided by the row's scale: 1500 stored with a scale of 1000
    // appears as 1.5.
    numberEdit_->setText(QString::fromStdString(FormatG(stored / RealNumberScale(row), 10)));
    numberEdit_->show();
    numberEdit_->setFocus();
    filterTyping(numberEdit_, &FilterRealNumberTyping);
    range_->setText(QString::fromStdString(RangeLine(row, RealNumberRange(row))));
}

bool CModifyDoubleValueParamDlg::check() {
    const EditorVerdict v = AcceptRealNumber(row_, numberEdit_->text().toStdString());
    if (!v.accepted) {
        refuse(v);
        return false;
    }
    value_ = v.result;
    return true;
}

CModifyDataValueParamDlg::CModifyDataValueParamDlg(const CParamLBObjNumeric& row, QWidget* parent)
    : CModifyValueParamDlg(row.GetName(), parent), row_(row) {
    noDate_->setText(text(405));
    timeOnly_->setText(text(506));
    // Going through 64 bits keeps the low 32 bits of a negative value, so -1 becomes 0xFFFFFFFF.
    const uint32_t packed = static_cast<uint32_t>(static_cast<int64_t>(row.GetValue()));
    const QDateTime now = QDateTime::currentDateTimeUtc(); // the system clock, as the device keeps it
    // The packed layout from the top is year (6 bits), month (4), day (5), hour (5), minute (6)
    // and second (6).
    const int month = static_cast<int>((packed >> 22) & 0xF), day = static_cast<int>((packed >> 17) & 0x1F);
    const QTime time(static_cast<int>((packed >> 12) & 0x1F), static_cast<int>((packed >> 6) & 0x3F),
                     static_cast<int>(packed & 0x3F));
    // Zero stands for "no date". Both pickers still get the present moment, so clearing the box
    // starts from a sensible value.
    if (packed == 0) {
        date_->setDate(now.date());
        time_->setTime(now.time());
        date_->setEnabled(false);
        time_->setEnabled(false);
        noDate_->setChecked(true);
    } else if (month || day) {
        // The year field counts from 1992: 0 gives 92 and so 1992, 8 gives 100 % 100 = 0 and so
        // 2000, 13 gives 5 and so 2005.
        const int yy = static_cast<int>(((packed >> 26) + 92) % 100);
        date_->setDate(QDate(yy > 87 ? 1900 + yy : 2000 + yy, month, day));
        time_->setTime(time);
    } else {
        // No month and no day, yet not zero: the value is a time alone, and its year bits are
        // ignored.
        date_->setDate(now.date());
        date_->setEnabled(false);
        timeOnly_->setChecked(true);
        time_->setTime(time);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{date_, time_, noDate_, timeOnly_})
        w->show();
    // clicked comes from the user and not from setChecked, which is why the constructor sets the
    // enabled states itself.
    connect(noDate_, &QCheckBox::clicked, this, &CModifyDataValueParamDlg::OnNoDate);
    connect(timeOnly_, &QCheckBox::clicked, this, &CModifyDataValueParamDlg::OnTimeOnly);
}

void CModifyDataValueParamDlg::OnNoDate() {
    const bool none = noDate_->isChecked();
    time_->setEnabled(!none);
    if (none) {
        date_->setEnabled(false);
        timeOnly_->setChecked(false);
    } else {
        // "Time only" may have been ticked while "no date" was on, so its present state decides
        // whether the date opens again.
        date_->setEnabled(!timeOnly_->isChecked());
    }
}

void CModifyDataValueParamDlg::OnTimeOnly() {
    // While "no date" is ticked the date stays disabled; OnNoDate takes this box into account when
    // that one is cleared.
    if (!noDate_->isChecked())
        date_->setEnabled(!timeOnly_->isChecked());
}

bool CModifyDataValueParamDlg::check() {
    uint32_t packed = 0;
    if (!noDate_->isChecked()) {
        const QDate d = date_->date();
        const QTime t = time_->time();
        // The first group supplies the date and the second the time of day, with the unused fields
        // zero. A ticked "no date" skips this and passes 0 on.
        packed = PackDateTime({d.year(), d.month(), d.day(), 0, 0, 0}, {0, 0, 0, t.hour(), t.minute(), t.second()},
                              timeOnly_->isChecked());
    }
    const EditorVerdict v = AcceptDate(row_, packed);
    if (!v.accepted) {
        refuse(v);
        return false;
    }
    value_ = v.result;
    return true;
}

CModifyComboValueParamDlg::CModifyComboValueParamDlg(const CParamLBObjNumeric& row,
                                                     const std::vector<std::string>& options, double selected,
                                                     QWidget* parent)
    : CModifyValueParamDlg(row.GetName(), parent), row_(row) {
    for (const auto& o : options) {
        // The list ends at the first empty option, so list positions and option numbers stay
        // equal.
        if (o.empty())
            break;
        options_->addItem(QString::fromStdString(o));
    }
    // The fraction is dropped, so 2.7 selects entry 2. The comparison is done in floating point
    // before the cast, and a value outside the list, or NaN, selects nothing.
    const double k = std::trunc(selected);
    options_->setCurrentIndex(k >= 0 && k < options_->count() ? static_cast<int>(k) : -1);
    options_->show();
    options_->setFocus();
}

bool CModifyComboValueParamDlg::check() {
    // With nothing selected the index is -1, and AcceptOption is given that as it is.
    const EditorVerdict v = AcceptOption(row_, options_->currentIndex());
    if (!v.accepted) {
        refuse(v);
        return false;
    }
    value_ = v.result;
    return true;
}

void InstallParamEditors() {
    SetParamEditors(
        [](ParamEditor kind, const CParamLBObjNumeric& row, double start) -> std::optional<double> {
            // The parent is the window in use at the moment of editing. It is null when no window
            // of the program is active.
            QWidget* parent = QApplication::activeWindow();
            std::unique_ptr<CModifyValueParamDlg> dlg;
            switch (kind) {
            case ParamEditor::Number: dlg = std::make_unique<CModifyNumberValueParamDlg>(row, start, parent); break;
            case ParamEditor::Double: dlg = std::make_unique<CModifyDoubleValueParamDlg>(row, start, parent); break;
            // The date editor takes no start value; it unpacks the row's own value.
            case ParamEditor::Date: dlg = std::make_unique<CModifyDataValueParamDlg>(row, parent); break;
            case ParamEditor::Combo:
                dlg = std::make_unique<CModifyComboValueParamDlg>(row, row.Options(), start, parent);
                break;
            // A kind without a dialog gives the same answer as Cancel, so the caller sees no new
            // value.
            default: return std::nullopt;
            }
            if (dlg->exec() != QDialog::Accepted)
                return std::nullopt;
            return dlg->Result();
        },
        [](const CParamLBObjText& row) -> std::optional<std::string> {
            CModifyTextValueParamDlg dlg(row, QApplication::activeWindow());
            if (dlg.exec() != QDialog::Accepted)
                return std::nullopt;
            return dlg.ResultText();
        });
}
