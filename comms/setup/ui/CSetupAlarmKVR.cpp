/*
 * Edits an analyser's alarm image: one tab page for each alarm, a dialog for the phone numbers,
 * and the CS code and phone on the main dialog. CSetupAlarmKVR owns the image in memory;
 * LoadFromFile replaces it and fills the pages, and SaveToFile collects the pages into it and
 * writes it out. Receive and send pass through an exchange file and keep a copy for the device,
 * which is loaded when the dialog opens. Import and export use the same two methods without a
 * driver. The image's layout decides the number of phones and the digit limits, so it must be
 * known before fields are filled.
 */
#include "comms/setup/ui/CSetupAlarmKVR.h"

#include "comms/devices/CDeviceKVRRudo.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/devices/XCKVRHardware.h"
#include "comms/setup/KvrImageHeader.h"
#include "comms/setup/ui/AnalyserRestart.h"
#include "comms/setup/ui/SetupWidgets.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CImageButton.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkDialogs.h"
#include "comms/shell/DialmarkPictures.h"
#include "comms/shell/DialmarkUtils.h"
#include "comms/shell/FormatText.h"
#include "platform/files.h"
#include "platform/messages.h"

#include <QBitmap>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cstring>
#include <filesystem>

namespace {

using dmui::text;
using setupui::named;

std::string loadText(int id) { return GetResourceSource()->LoadText(id); }

QLabel* labelled(QWidget* parent, int id, int textId) {
    auto* l = named<QLabel>(parent, id);
    l->setText(text(textId));
    return l;
}

QLineEdit* numberEdit(QWidget* parent, int id) {
    auto* e = named<QLineEdit>(parent, id);
    e->setMaxLength(16);
    return e;
}

// Text that is not a number counts as 0, so callers that care must check first, as SaveToImage
// does. The C locale fixes the decimal point whatever the user's settings are.
double numberOf(const QLineEdit* e) {
    bool ok = false;
    const double v = QLocale::c().toDouble(e->text(), &ok);
    return ok ? v : 0;
}

// Fifteen significant digits are what a double holds reliably, so 0.1 is shown as 0.1 and not with
// trailing noise.
QString numberText(double v) { return QLocale::c().toString(v, 'g', 15); }

AlarmTimeParts partsOf(const QDate& d, const QTime& t) {
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

AlarmTimeParts now() { return partsOf(QDate::currentDate(), QTime::currentTime()); }

std::string replyOf(const uint8_t* reply) {
    // The search for the terminator stops at 256, the size of the reply buffers in SaveToFile, so
    // a full buffer without a zero is not overrun.
    return std::string(reinterpret_cast<const char*>(reply), strnlen(reinterpret_cast<const char*>(reply), 256));
}

std::string chooseAlarmFile(QWidget* parent, bool save) { return ChooseImageFile(parent, save, "alm", 645, save ? 647 : 646); }

void runPhonePage(CSetupAlarmKVR& dialog) {
    CSetupAlarmKVRPhone page(dialog.Image(), dialog.Layout(), &dialog);
    page.exec();
}

} // namespace

// Reads a whole number within low..high. A negative high means no upper bound. On refusal it shows
// a message, selects the field for retyping and leaves `value` untouched. With 0..99, "99" passes
// while "100" and an empty field are refused.
bool ExchangeDigits(QLineEdit& edit, int64_t low, int64_t high, int64_t& value) {
    const std::string t = edit.text().toStdString();
    // Signs, spaces and points are refused here, before the conversion gets to see them.
    const bool digits = !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
    const int64_t v = digits ? AsciiToInt64(t) : -1;
    if (!digits || v < low || (high >= 0 && v > high)) {
        setupui::box(high >= 0 ? FormatText(5215, {std::to_string(low), std::to_string(high)}) : loadText(5214));
        edit.setFocus();
        edit.selectAll();
        return false;
    }
    value = v;
    return true;
}

// The pattern also admits an empty field, so emptiness has to be caught on reading, which
// ExchangeDigits does.
void LimitDigits(QLineEdit& edit, int n) {
    edit.setMaxLength(n);
    edit.setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(n)), &edit));
}

// Returns an empty string on Cancel. For "alm" the suggested name ends in STD-PROG.ALM, and the
// filter lists *.alm and *.ALM because some file systems tell them apart.
std::string ChooseImageFile(QWidget* parent, bool save, const char* extension, int filterText, int titleText) {
    const QString ext = QString::fromLatin1(extension);
    QFileDialog dialog(parent, text(titleText),
                       QString::fromStdString(fx::files::documentsFolder() + "/STD-PROG.") + ext.toUpper(),
                       text(filterText) + QStringLiteral(" (*.%1 *.%2)").arg(ext, ext.toUpper()));
    // Added when the user types a name without an extension.
    dialog.setDefaultSuffix(ext);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

// Needs both results, since a file can still fail on closing after its write went well.
bool ImageWritten(bool written, bool closed, const std::string& path) {
    // A failed write keeps the previous file.
    if (written && closed)
        return true;
    setupui::box("The file " + path + " could not be written.");
    return false;
}

bool HaveDeviceCopy(const std::string& path) {
    std::error_code error;
    // The error_code form does not throw on a file system error; such a path counts as having no
    // copy.
    return std::filesystem::exists(path, error);
}

// Gives back the driver itself when it already has the right type. Otherwise a new one is made on
// the family's link and owned by `made`, so the pointer is valid no longer than that. Null means
// there is no link.
CDeviceKVRRudo* RudoDriverOn(CDevice& given, CCfgDevice& device, std::unique_ptr<CDeviceKVRRudo>& made) {
    if (auto* rudo = dynamic_cast<CDeviceKVRRudo*>(&given))
        return rudo;
    if (!KvrFamily().link)
        return nullptr;
    made = std::make_unique<CDeviceKVRRudo>(device, *KvrFamily().link);
    return made.get();
}

// ---- the alarm page -------------------------------------------------------------------------------------------

CSetupAlarmKVRWnd::CSetupAlarmKVRWnd(int n, QWidget* dialog) : QWidget(dialog), n_(n) {
    setObjectName(QStringLiteral("CSetupAlarmKVRWnd%1").arg(n));
}

// SetExtended must come before this call, because LoadTexts fills the variable list according to
// that flag.
void CSetupAlarmKVRWnd::Create(QWidget* parent, CCfgDevice* device, CReadAlarmKVR* image) {
    setParent(parent);
    device_ = device;
    image_ = image;
    enabled_ = named<QCheckBox>(this, 1428);
    variable_ = named<QComboBox>(this, 1425);
    mode_ = named<QComboBox>(this, 1426);
    onDelay_ = numberEdit(this, 1445);
    offDelay_ = numberEdit(this, 1447);
    // Delays take digits alone, and 16 of them fit easily into the 64-bit value that State()
    // reads.
    for (QLineEdit* e : {onDelay_, offDelay_})
        LimitDigits(*e, 16);
    onUnit_ = named<QLabel>(this, 1487);
    offUnit_ = named<QLabel>(this, 1486);
    upper_ = named<QCheckBox>(this, 1433);
    upperValue_ = numberEdit(this, 1429);
    upperHyst_ = numberEdit(this, 1436);
    lower_ = named<QCheckBox>(this, 1444);
    lowerValue_ = numberEdit(this, 1431);
    lowerHyst_ = numberEdit(this, 1438);
    units_[0] = named<QLabel>(this, 1463);
    units_[1] = named<QLabel>(this, 1467);
    units_[2] = named<QLabel>(this, 1464);
    units_[3] = named<QLabel>(this, 1466);
    timeOnly_ = named<QCheckBox>(this, 1442);
    noWindow_ = named<QCheckBox>(this, 1443);
    onDate_ = named<QDateEdit>(this, 1434);
    onTime_ = named<QTimeEdit>(this, 1450);
    offDate_ = named<QDateEdit>(this, 1451);
    offTime_ = named<QTimeEdit>(this, 1453);
    for (QDateEdit* d : {onDate_, offDate_}) {
        d->setCalendarPopup(true);
        d->setDate(QDate::currentDate());
    }
    for (QTimeEdit* t : {onTime_, offTime_}) {
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        t->setTime(QTime::currentTime());
    }
    message_ = named<QPlainTextEdit>(this, 1441);
    const int phoneIds[8] = {1435, 1454, 1455, 1457, 1458, 1459, 1460, 1461};
    for (int k = 0; k < 8; ++k)
        phones_[k] = named<QCheckBox>(this, phoneIds[k]);
    for (int k = 0; k < 4; ++k)
        phoneLabels_[k] = named<QLabel>(this, 1496 + k);

    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(enabled_, row++, 0, 1, 4);
    grid->addWidget(labelled(this, 1424, 606), row, 0);
    grid->addWidget(variable_, row++, 1, 1, 3);
    grid->addWidget(labelled(this, 1427, 607), row, 0);
    grid->addWidget(mode_, row++, 1, 1, 3);
    grid->addWidget(labelled(this, 1446, 618), row, 0);
    grid->addWidget(onDelay_, row, 1);
    grid->addWidget(onUnit_, row, 2);
    grid->addWidget(labelled(this, 1448, 619), row + 1, 0);
    grid->addWidget(offDelay_, row + 1, 1);
    grid->addWidget(offUnit_, row + 1, 2);
    row += 2;
    grid->addWidget(upper_, row, 0);
    grid->addWidget(lower_, row++, 2);
    const std::pair<int, int> limitLabels[4] = {{1430, 612}, {1437, 614}, {1432, 613}, {1439, 615}};
    QLineEdit* limitEdits[4] = {upperValue_, upperHyst_, lowerValue_, lowerHyst_};
    for (int i = 0; i < 4; ++i) {
        auto* box = new QHBoxLayout;
        box->addWidget(labelled(this, limitLabels[i].first, limitLabels[i].second));
        box->addWidget(limitEdits[i], 1);
        box->addWidget(units_[i]);
        // Items 0 and 1 (upper value and hysteresis) go one above the other on the left, items 2
        // and 3 (lower) on the right. Item 3, for example, lands at row + 1, column 2.
        grid->addLayout(box, row + i % 2, i < 2 ? 0 : 2, 1, 2);
    }
    row += 2;
    grid->addWidget(timeOnly_, row, 0, 1, 2);
    grid->addWidget(noWindow_, row++, 2, 1, 2);
    grid->addWidget(labelled(this, 1449, 620), row, 0);
    grid->addWidget(onDate_, row, 1);
    grid->addWidget(onTime_, row++, 2);
    grid->addWidget(labelled(this, 1452, 621), row, 0);
    grid->addWidget(offDate_, row, 1);
    grid->addWidget(offTime_, row++, 2);
    grid->addWidget(labelled(this, 1440, 625), row, 0);
    grid->addWidget(message_, row++, 1, 1, 3);
    auto* phones = new QHBoxLayout;
    phones->addWidget(labelled(this, 1465, 622));
    // Phones 5-8 carry their number on labels of their own (hidden with the boxes), on the same side as 1-4.
    for (int k = 0; k < 8; ++k) {
        if (k < 4)
            phones_[k]->setText(QString::number(k + 1));
        phones->addWidget(phones_[k]);
        if (k >= 4) {
            phones->addWidget(phoneLabels_[k - 4]);
            phoneLabels_[k - 4]->setBuddy(phones_[k]);
        }
    }
    phones->addStretch();
    grid->addLayout(phones, row++, 0, 1, 4);
    message_->setFixedHeight(message_->fontMetrics().height() * 3);

    LoadTexts();
    // clicked, activated and textEdited report the user's actions and not changes by the program.
    // LoadFromImage can therefore set the controls one by one without these handlers seeing a
    // half-filled page.
    for (QCheckBox* b : {enabled_, upper_, lower_})
        connect(b, &QCheckBox::clicked, this, &CSetupAlarmKVRWnd::OnStateChanged);
    connect(mode_, &QComboBox::activated, this, &CSetupAlarmKVRWnd::OnStateChanged);
    connect(variable_, &QComboBox::activated, this, &CSetupAlarmKVRWnd::OnVariableChanged);
    connect(timeOnly_, &QCheckBox::clicked, this, &CSetupAlarmKVRWnd::OnTimeOnly);
    connect(noWindow_, &QCheckBox::clicked, this, &CSetupAlarmKVRWnd::OnNoTimeWindow);
    for (QLineEdit* e : {upperValue_, lowerValue_, upperHyst_, lowerHyst_})
        connect(e, &QLineEdit::textEdited, this, &CSetupAlarmKVRWnd::OnUpdateNumber);
    // Unlike the signals above, textChanged also fires for text set by the program, so a loaded
    // message passes through this limit too.
    connect(message_, &QPlainTextEdit::textChanged, this, [this] {
        // At most the image's 26 characters.
        const QString t = message_->toPlainText();
        // The length is counted in device bytes, not in the characters of the edit.
        if (setupui::bytes(t).size() > size_t(CReadAlarmKVR::kMessageSize)) {
            // Without the blocker, setPlainText would enter this handler again.
            const QSignalBlocker quiet(message_);
            message_->setPlainText(setupui::shownText(setupui::bytes(t).substr(0, CReadAlarmKVR::kMessageSize)));
            // Setting the text puts the caret at the start, which would make further typing go in
            // front.
            message_->moveCursor(QTextCursor::End);
        }
    });
}

void CSetupAlarmKVRWnd::LoadTexts() {
    enabled_->setText(text(608));
    upper_->setText(text(616));
    lower_->setText(text(617));
    timeOnly_->setText(text(626));
    noWindow_->setText(text(627));
    for (int id : {609, 610, 611})
        mode_->addItem(text(id));
    // No mode or variable is selected until an image is loaded, although adding the first item to
    // an empty combo box selects it.
    mode_->setCurrentIndex(-1);
    // The code travels with the item as its data, so reading and selecting do not depend on the
    // order of the list.
    for (int code : AlarmVariableList(extended_))
        variable_->addItem(text(AlarmCodeText(code)), code);
    variable_->setCurrentIndex(-1);
    for (int k = 0; k < 4; ++k)
        phoneLabels_[k]->setText(QString::number(k + 5));
    AlarmPageState off;
    UpdateControls(off);
}

int CSetupAlarmKVRWnd::selectedCode() const {
    return variable_->currentIndex() >= 0 ? variable_->currentData().toInt() : -1;
}

// Gathers the controls as they stand, without judging them: unreadable limits and empty delays
// become 0. UpdateControls relies on this while the user is still typing; SaveToImage does its
// checks before it calls here.
AlarmPageState CSetupAlarmKVRWnd::State() const {
    AlarmPageState s;
    s.enabled = enabled_->isChecked();
    s.upper = upper_->isChecked();
    s.lower = lower_->isChecked();
    s.code = selectedCode();
    s.modePos = mode_->currentIndex();
    s.upperValue = numberOf(upperValue_);
    s.upperHysteresis = numberOf(upperHyst_);
    s.lowerValue = numberOf(lowerValue_);
    s.lowerHysteresis = numberOf(lowerHyst_);
    s.onDelay = onDelay_->text().isEmpty() ? 0 : AsciiToInt64(onDelay_->text().toStdString());
    s.offDelay = offDelay_->text().isEmpty() ? 0 : AsciiToInt64(offDelay_->text().toStdString());
    s.message = setupui::bytes(message_->toPlainText());
    // Phone k + 1 is bit k: with phones 1 and 4 ticked the mask is 1 + 8 = 9.
    for (int k = 0; k < 8; ++k)
        if (phones_[k]->isChecked())
            s.phones = uint8_t(s.phones | 1u << k);
    s.noTimeWindow = noWindow_->isChecked();
    s.timeOnly = timeOnly_->isChecked();
    s.on = partsOf(onDate_->date(), onTime_->time());
    s.off = partsOf(offDate_->date(), offTime_->time());
    return s;
}

// AlarmControlsFor holds the rules for what may be edited; this method just applies them. Call it
// after a change that affects the state.
void CSetupAlarmKVRWnd::UpdateControls(const AlarmPageState& s) {
    const AlarmControls c = AlarmControlsFor(s);
    variable_->setEnabled(c.variable);
    mode_->setEnabled(c.mode);
    message_->setEnabled(c.message);
    for (QCheckBox* p : phones_)
        p->setEnabled(c.phones);
    for (QLabel* l : phoneLabels_)
        l->setEnabled(c.phones);
    timeOnly_->setEnabled(c.timeBoxes);
    noWindow_->setEnabled(c.timeBoxes);
    upper_->setEnabled(c.upperBox);
    lower_->setEnabled(c.lowerBox);
    upperValue_->setEnabled(c.upperEdits);
    upperHyst_->setEnabled(c.upperEdits);
    lowerValue_->setEnabled(c.lowerEdits);
    lowerHyst_->setEnabled(c.lowerEdits);
    onDelay_->setEnabled(c.onDelay);
    offDelay_->setEnabled(c.offDelay);
    // A digital alarm has no off delay, so the field is set to 0 here. The state passed in keeps
    // the former value; the next State() reads the 0.
    if (s.enabled && IsDigitalAlarmCode(s.code))
        offDelay_->setText(QStringLiteral("0"));
    onDate_->setEnabled(c.datePickers);
    offDate_->setEnabled(c.datePickers);
    onTime_->setEnabled(c.timePickers);
    offTime_->setEnabled(c.timePickers);
}

void CSetupAlarmKVRWnd::OnStateChanged() { UpdateControls(State()); }

void CSetupAlarmKVRWnd::showUnits(int code) {
    const AlarmCodeInfo* info = AlarmCode(code);
    // An unknown code, or none, shows two blanks in place of a unit.
    const QString unit = QString::fromLatin1(info ? info->unit : "  ");
    for (QLabel* u : units_)
        u->setText(unit);
    // Delays are labelled in milliseconds for digital codes and in seconds for the others. The
    // number itself is not converted when the variable changes.
    const QString delay = IsDigitalAlarmCode(code) ? QStringLiteral("ms") : QStringLiteral("s");
    onUnit_->setText(delay);
    offUnit_->setText(delay);
}

void CSetupAlarmKVRWnd::OnVariableChanged() {
    showUnits(selectedCode());
    UpdateControls(State());
    // Typed decimals a whole-number code does not take go at once.
    OnUpdateNumber();
}

// While "no window" is ticked, "time only" cannot be cleared: the click is undone and nothing else
// changes.
void CSetupAlarmKVRWnd::OnTimeOnly() {
    if (!timeOnly_->isChecked() && noWindow_->isChecked()) {
        timeOnly_->setChecked(true);
        return;
    }
    UpdateControls(State());
}

// Clearing this box clears "time only" as well; ticking it leaves the other box as it was.
void CSetupAlarmKVRWnd::OnNoTimeWindow() {
    if (!noWindow_->isChecked())
        timeOnly_->setChecked(false);
    UpdateControls(State());
}

void CSetupAlarmKVRWnd::OnUpdateNumber() {
    // Codes 427 to 446 take whole numbers. With no variable selected the code is -1, so decimals
    // are allowed.
    const bool decimals = !(selectedCode() >= 427 && selectedCode() <= 446);
    // All four edits are filtered, not just the one typed in, because a new variable can make
    // decimals in the others unacceptable.
    for (QLineEdit* e : {upperValue_, lowerValue_, upperHyst_, lowerHyst_}) {
        int removed = 0;
        const std::string before = e->text().toStdString();
        const std::string after = FilterAlarmNumber(before, decimals, &removed);
        if (after == before)
            continue;
        // The caret moves back by the number of characters removed: from 4 with one removed to 3.
        // An edit that needs no correction was skipped above and keeps its caret.
        const int caret = e->cursorPosition();
        e->setText(QString::fromStdString(after));
        e->setCursorPosition(std::max(0, caret - removed));
    }
}

void CSetupAlarmKVRWnd::LoadFromImage(const CReadAlarmKVR& image) {
    const AlarmPageState s = LoadAlarm(image, n_, now());
    onDelay_->setText(QString::number(s.onDelay));
    offDelay_->setText(QString::number(s.offDelay));
    upperValue_->setText(numberText(s.upperValue));
    upperHyst_->setText(numberText(s.upperHysteresis));
    lowerValue_->setText(numberText(s.lowerValue));
    lowerHyst_->setText(numberText(s.lowerHysteresis));
    message_->setPlainText(setupui::shownText(s.message));
    // A code that is not in this page's list gives -1 from findData, which leaves the variable
    // unselected.
    variable_->setCurrentIndex(s.code >= 0 ? variable_->findData(s.code) : -1);
    mode_->setCurrentIndex(s.modePos);
    lower_->setChecked(s.lower);
    upper_->setChecked(s.upper);
    enabled_->setChecked(s.enabled);
    // Layout 0 has eight phones; the others have four, so boxes 5 to 8 and their labels are
    // hidden.
    const bool eight = image.GetLayout() == 0;
    for (int k = 0; k < 8; ++k)
        phones_[k]->setChecked((s.phones >> k) & 1u);
    for (int k = 4; k < 8; ++k) {
        phones_[k]->setVisible(eight);
        phoneLabels_[k - 4]->setVisible(eight);
    }
    // Loading only ever checks the two time boxes.
    if (s.noTimeWindow)
        noWindow_->setChecked(true);
    if (s.timeOnly)
        timeOnly_->setChecked(true);
    onDate_->setDate(QDate(s.on.year, s.on.month, s.on.day));
    onTime_->setTime(QTime(s.on.hour, s.on.minute, s.on.second));
    offDate_->setDate(QDate(s.off.year, s.off.month, s.off.day));
    offTime_->setTime(QTime(s.off.hour, s.off.minute, s.off.second));
    // The handlers did not run during loading, so units and enabled states are set here. State()
    // is read back from the controls because a selection may have come out differently from the
    // image's value.
    showUnits(selectedCode());
    UpdateControls(State());
}

// Stops at the first unusable field and gives it the focus. The image is not touched until the
// edits in use have passed.
bool CSetupAlarmKVRWnd::SaveToImage(CReadAlarmKVR& image) {
    // An edit in use must hold a number ("." or nothing does not).
    for (QLineEdit* e : {onDelay_, offDelay_, upperValue_, upperHyst_, lowerValue_, lowerHyst_}) {
        bool ok = false;
        QLocale::c().toDouble(e->text(), &ok);
        // A disabled edit may hold anything; State() reads unusable text there as 0.
        if (e->isEnabled() && !ok) {
            setupui::box(loadText(5214));
            e->setFocus();
            return false;
        }
    }
    std::string error;
    // A refusal that comes with no text ends without a message box, but still returns false.
    if (SaveAlarm(State(), n_, image, &error))
        return true;
    if (!error.empty())
        setupui::box(error);
    return false;
}

// ---- the phone page -------------------------------------------------------------------------------------------

CSetupAlarmKVRPhone::CSetupAlarmKVRPhone(CReadAlarmKVR& image, int layout, QWidget* parent)
    : QDialog(parent), image_(image), layout_(layout) {
    setObjectName(QStringLiteral("CSetupAlarmKVRPhone"));
    setWindowTitle(text(624));
    // Control names by row: label, code, number.
    const int ids[8][3] = {{1443, 1439, 1440}, {1444, 1441, 1442}, {1457, 1445, 1446}, {1458, 1447, 1448},
                           {1459, 1449, 1450}, {1460, 1451, 1452}, {1461, 1453, 1454}, {1462, 1455, 1456}};
    auto* rows = new QVBoxLayout(this);
    for (int k = 0; k < 8; ++k) {
        labels_[k] = named<QLabel>(this, ids[k][0]);
        labels_[k]->setText(QString::fromStdString(FormatText(623, {int64_t{k + 1}})));
        codes_[k] = named<QLineEdit>(this, ids[k][1]);
        numbers_[k] = named<QLineEdit>(this, ids[k][2]);
        auto* row = new QHBoxLayout;
        row->addWidget(labels_[k]);
        row->addWidget(codes_[k]);
        row->addWidget(numbers_[k], 1);
        rows->addLayout(row);
    }
    auto* ok = dmui::button(this, "1", 208, 158);
    auto* cancel = dmui::button(this, "2", 209, 150);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok, 1);
    buttons->addWidget(cancel, 1);
    rows->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CSetupAlarmKVRPhone::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadValues();
}

void CSetupAlarmKVRPhone::LoadValues() {
    const bool eight = layout_ == 0;
    for (int k = 0; k < 8; ++k) {
        const bool used = eight || k < 4;
        for (QWidget* w : {static_cast<QWidget*>(labels_[k]), static_cast<QWidget*>(codes_[k]),
                           static_cast<QWidget*>(numbers_[k])})
            w->setVisible(used);
        // The limits keep the values within their storage: nine digits fit a signed 32-bit number,
        // eighteen a 64-bit one.
        LimitDigits(*codes_[k], eight ? 2 : 5);
        LimitDigits(*numbers_[k], eight ? 9 : 18);
        codes_[k]->setText(QString::number(image_.phoneCode[k]));
        // Layout 0 stores the phone as a number, the others as text. That text passes through a
        // number here, so leading zeros are not shown.
        if (eight)
            numbers_[k]->setText(QString::number(int64_t{image_.phoneNumber[k]}));
        else if (k < 4)
            numbers_[k]->setText(QString::number(AsciiToInt64(image_.GetPhone(k))));
    }
    // Shrinks the dialog around the four rows that remain when the other four are hidden.
    adjustSize();
}

void CSetupAlarmKVRPhone::OnOK() {
    const bool eight = layout_ == 0;
    const int rows = eight ? 8 : 4;
    int64_t codes[8] = {}, numbers[8] = {};
    // The visible rows are read into local arrays first. One bad field ends the call with the
    // image unchanged and the page still open.
    for (int k = 0; k < rows; ++k)
        if (!ExchangeDigits(*codes_[k], 0, eight ? 99 : 65535, codes[k]) ||
            !ExchangeDigits(*numbers_[k], 0, eight ? 999999999 : -1, numbers[k]))
            return;
    // From here on nothing can be refused. Codes were held to 99 or 65535 above, and numbers of
    // layout 0 to 999999999, so the narrowing casts keep their values.
    for (int k = 0; k < rows; ++k) {
        image_.phoneCode[k] = uint32_t(codes[k]);
        if (eight)
            image_.phoneNumber[k] = int32_t(numbers[k]);
        else
            image_.SetPhone(numbers[k], k);
    }
    accept();
}

// ---- the dialog -----------------------------------------------------------------------------------------------

std::function<std::string(QWidget*, bool)> CSetupAlarmKVR::fileDialog = chooseAlarmFile;
// Both dialogs can be replaced. With an empty function the buttons that use it do nothing.
std::function<void(CSetupAlarmKVR&)> CSetupAlarmKVR::phoneDialog = runPhonePage;

// The driver may be null: the image can then still be edited, imported and exported, but not sent
// or received. Pages are created and filled from an empty image first, and a stored copy for this
// device then replaces those values.
CSetupAlarmKVR::CSetupAlarmKVR(CDeviceKVRRudo* driver, CCfgDevice& device, QWidget* owner)
    : QDialog(owner), driver_(driver), device_(device), image_(std::make_unique<CReadAlarmKVR>()) {
    setObjectName(QStringLiteral("CSetupAlarmKVR"));
    setWindowTitle(text(602));
    ok_ = dmui::button(this, "1", 208, 158);
    send_ = dmui::button(this, "1007", 275, 176);
    receive_ = dmui::button(this, "1032", 276, 173);
    export_ = dmui::button(this, "1482", 320, 168);
    import_ = dmui::button(this, "1035", 319, 166);
    phonesButton_ = dmui::button(this, "1034", 603, 267);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("1033"));
    tabs_->setExpanding(false);
    const QImage strip = LoadPicture(286).copy(0, 0, 16, 16);
    QPixmap icon;
    // Pure red pixels of the first 16 x 16 cell become transparent. If the picture is missing, the
    // tabs show their text alone.
    if (!strip.isNull()) {
        icon = QPixmap::fromImage(strip);
        icon.setMask(QBitmap::fromImage(strip.createMaskFromColor(qRgb(255, 0, 0), Qt::MaskOutColor)));
    }
    tabs_->setIconSize(QSize(16, 16));
    stack_ = new QStackedWidget(this);
    csCode_ = named<QLineEdit>(this, 1420);
    csPhone_ = named<QLineEdit>(this, 1422);

    XCKVRHardware own(device_);
    // The driver's hardware description is preferred. Without one, a local description is loaded
    // from the device's configuration; it is needed just while the pages are built.
    const XCKVRHardware* hardware = driver_ && driver_->Hardware() ? driver_->Hardware() : &own;
    if (hardware == &own)
        own.Load();
    for (int n = 0; n < CReadAlarmKVR::kAlarms; ++n) {
        // Tab index, page index and alarm number are the same, counted from 0. SaveToFile relies
        // on this to bring up a page that was refused.
        tabs_->addTab(icon, QString::fromStdString(FormatText(628, {int64_t{n}})));
        pages_[n] = new CSetupAlarmKVRWnd(n, this);
        pages_[n]->SetExtended(hardware->ModelKind() == 0);
        pages_[n]->Create(stack_, &device_, image_.get());
        stack_->addWidget(pages_[n]);
    }

    auto* cs = new QHBoxLayout;
    cs->addWidget(labelled(this, 1421, 604));
    cs->addWidget(csCode_);
    cs->addWidget(labelled(this, 1423, 605));
    cs->addWidget(csPhone_, 1);
    auto* files = new QHBoxLayout;
    for (CImageButton* b : {phonesButton_, import_, export_}) {
        files->addWidget(b);
        files->addStretch();
    }
    auto* device_buttons = new QHBoxLayout;
    for (CImageButton* b : {receive_, send_, ok_}) {
        device_buttons->addWidget(b);
        device_buttons->addStretch();
    }
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(tabs_);
    outer->addWidget(stack_, 1);
    outer->addLayout(cs);
    outer->addLayout(files);
    outer->addLayout(device_buttons);

    connect(ok_, &QPushButton::clicked, this, &CSetupAlarmKVR::accept);
    connect(send_, &QPushButton::clicked, this, &CSetupAlarmKVR::OnSend);
    connect(receive_, &QPushButton::clicked, this, &CSetupAlarmKVR::OnReceive);
    connect(export_, &QPushButton::clicked, this, &CSetupAlarmKVR::OnExport);
    connect(import_, &QPushButton::clicked, this, &CSetupAlarmKVR::OnImport);
    connect(phonesButton_, &QPushButton::clicked, this, &CSetupAlarmKVR::OnPhones);
    // Connected after the tabs are added: adding the first tab already reports a change, when the
    // pages do not exist yet.
    connect(tabs_, &QTabBar::currentChanged, this, &CSetupAlarmKVR::OnSelchangeTab);

    // An empty field would be refused by exchangeCs, so even an untouched dialog starts with valid
    // zeros.
    csCode_->setText(QStringLiteral("0"));
    csPhone_->setText(QStringLiteral("0"));
    for (int n = 0; n < CReadAlarmKVR::kAlarms; ++n)
        pages_[n]->LoadFromImage(*image_);
    LoadDeviceCopy(driver_);
    // Set after the load, so LoadFromFile does not switch tabs or move the focus during
    // construction.
    shown_ = pages_[0];
    stack_->setCurrentWidget(shown_);
    // LoadFromFile sets these limits too, but it does not get that far when there is no readable
    // copy.
    setLayoutLimits();
    if (!driver_)
        for (CImageButton* b : {send_, receive_})
            b->setEnabled(false);
}

CSetupAlarmKVR::~CSetupAlarmKVR() = default;

std::string CSetupAlarmKVR::ExchangeFile() const { return fx::files::dataFile("STD-PROG.ALM"); }

// The device's GUID names the file, so devices do not overwrite each other's copies.
std::string CSetupAlarmKVR::DeviceCopyFile() const {
    return fx::files::dataFile(device_.Download().GetGuidText() + ".ALM");
}

void CSetupAlarmKVR::setLayoutLimits() {
    LimitDigits(*csCode_, layout_ == 0 ? 2 : 5);
    LimitDigits(*csPhone_, layout_ == 0 ? 9 : 18);
}

// A tab bar reports -1 when it has no current tab, hence the range check.
void CSetupAlarmKVR::OnSelchangeTab(int index) {
    if (index < 0 || index >= CReadAlarmKVR::kAlarms)
        return;
    if (shown_)
        shown_->hide();
    shown_ = pages_[index];
    stack_->setCurrentWidget(shown_);
    shown_->show();
    shown_->raise();
    shown_->setFocus();
}

void CSetupAlarmKVR::focusShown() {
    if (shown_)
        shown_->setFocus();
}

// Replaces the image and refreshes the CS fields and the pages. A file that does not open returns
// false without a message from here; one that opens but does not read gets text 5080.
bool CSetupAlarmKVR::LoadFromFile(const std::string& path, CDeviceKVRRudo*) {
    // A new image: one that does not read leaves the dialog as it was.
    auto image = std::make_unique<CReadAlarmKVR>();
    if (!image->OpenRead(path))
        return false;
    if (!image->Read()) {
        image->Close();
        setupui::box(loadText(5080));
        return false;
    }
    image->Close();
    image_ = std::move(image);
    layout_ = image_->GetLayout();
    if (shown_) {
        tabs_->setCurrentIndex(0);
        // Called directly because setCurrentIndex reports nothing when the first tab is already
        // the current one.
        OnSelchangeTab(0);
    }
    const int64_t phone = layout_ == 1 ? AsciiToInt64(image_->GetCsPhone()) : int64_t{image_->csPhone};
    // The limits must change before the texts are set: coming from layout 0, the old limit of nine
    // digits would cut a longer phone number.
    setLayoutLimits();
    csCode_->setText(QString::number(image_->csCode));
    csPhone_->setText(QString::number(phone));
    for (CSetupAlarmKVRWnd* page : pages_)
        page->LoadFromImage(*image_);
    return true;
}

bool CSetupAlarmKVR::exchangeCs(int64_t& code, int64_t& phone) {
    // The phone is not examined when the code is refused, so the user gets one message at a time.
    return ExchangeDigits(*csCode_, 0, layout_ == 0 ? 99 : 65535, code) &&
           ExchangeDigits(*csPhone_, 0, layout_ == 0 ? 999999999 : -1, phone);
}

// Opens the file, builds the header, checks the CS fields, collects the pages and writes. The
// image stays open during these steps, so each early return has to close it. With a driver the
// header is built from the analyser's replies, without one from no replies at all.
bool CSetupAlarmKVR::SaveToFile(const std::string& path, CDeviceKVRRudo* driver) {
    if (!image_->OpenWrite(path))
        return false;
    KvrImageHeader header;
    bool identified;
    if (driver) {
        uint8_t idf[256] = {}, vex[256] = {};
        // "VEX" is not asked when "IDF" fails, which spares a second wait of up to 7 s. The zeroed
        // buffers then still read as empty strings.
        const bool answered = driver->SendCommand("IDF", idf, 7000) && driver->SendCommand("VEX", vex, 7000);
        const std::string idfText = replyOf(idf), vexText = replyOf(vex);
        identified = answered && BuildKvrImageHeader(KvrImageKind::Alarm, layout_, &idfText, &vexText, header);
    } else {
        identified = BuildKvrImageHeader(KvrImageKind::Alarm, layout_, nullptr, nullptr, header);
    }
    int64_t code = 0, phone = 0;
    if (!identified) {
        image_->Close();
        setupui::box(loadText(5008));
        return false;
    }
    // The CS values are held in locals until both have passed, so a refusal here leaves the header
    // and CS fields of the image as they were.
    if (!exchangeCs(code, phone)) {
        image_->Close();
        return false;
    }
    image_->header = header;
    if (layout_ == 1)
        image_->SetCsPhone(phone);
    else
        image_->csPhone = int32_t(uint32_t(uint64_t(phone)));
    image_->csCode = uint32_t(code);
    // Pages before the refused one have already stored their values in the image, though not in
    // the file. The refused page's tab is brought to the front so that its message makes sense.
    for (CSetupAlarmKVRWnd* page : pages_)
        if (!page->SaveToImage(*image_)) {
            image_->Close();
            tabs_->setCurrentIndex(page->Number());
            return false;
        }
    // A failed write keeps the previous file and is said.
    const bool written = image_->Write();
    // Write has its own statement because the order in which arguments are evaluated is not fixed,
    // and the image must not be closed before it is written. Close also runs after a failed write.
    return ImageWritten(written, image_->Close(), path);
}

// The copy is built afresh from the pages, not taken from the exchange file, so the driver is
// asked for its identification again.
bool CSetupAlarmKVR::SaveDeviceCopy(CDeviceKVRRudo* driver) { return SaveToFile(DeviceCopyFile(), driver); }

void CSetupAlarmKVR::LoadDeviceCopy(CDeviceKVRRudo* driver) {
    // Having no copy is normal for a device not set up before, and passes without a message.
    if (HaveDeviceCopy(DeviceCopyFile()))
        LoadFromFile(DeviceCopyFile(), driver);
}

// OK checks the CS fields and closes the dialog. It stores nothing in the image or a file; that
// happens on send, receive and export.
void CSetupAlarmKVR::accept() {
    int64_t code = 0, phone = 0;
    if (exchangeCs(code, phone))
        QDialog::accept();
}

void CSetupAlarmKVR::OnReceive() {
    if (!driver_)
        return;
    {
        // The busy state ends with this block, before the focus goes back to the page.
        fx::messages::Busy wait;
        // The pages are filled after a complete transfer, and the device copy is written once the
        // received file has also been read successfully.
        if (driver_->ReceiveAlarmFile(ExchangeFile()) && LoadFromFile(ExchangeFile(), driver_)) {
            SaveDeviceCopy(driver_);
            setFocus();
        }
    }
    focusShown();
}

void CSetupAlarmKVR::OnSend() {
    if (!driver_)
        return;
    fx::messages::Busy wait;
    // A refused page or a failed write stops here, before anything reaches the analyser or the
    // device copy.
    if (!SaveToFile(ExchangeFile(), driver_)) {
        focusShown();
        return;
    }
    // The copy is saved before the transfer, so the user's entries are kept even when sending
    // fails.
    SaveDeviceCopy(driver_);
    // The restart follows when the analyser has taken the file; after a failed transfer it is left
    // running.
    if (driver_->SendAlarmFile(ExchangeFile()))
        RestartAndWait();
    focusShown();
    // Reloads the pages from the copy just saved, which also returns the dialog to the first tab.
    LoadDeviceCopy(driver_);
}

// False without a driver, or when the analyser did not answer again. OnSend does not use the
// result.
bool CSetupAlarmKVR::RestartAndWait() { return driver_ && RestartKvrImageDevice(*driver_, device_, this, 650); }

void CSetupAlarmKVR::OnExport() {
    const std::string path = fileDialog ? fileDialog(this, true) : std::string();
    // Passing no driver keeps the analyser out of it, so export also works when no device is
    // connected. An empty path means Cancel.
    if (!path.empty())
        SaveToFile(path, nullptr);
}

void CSetupAlarmKVR::OnImport() {
    const std::string path = fileDialog ? fileDialog(this, false) : std::string();
    // The imported values replace those in the dialog. The device copy stays as it is until the
    // next send or receive.
    if (!path.empty())
        LoadFromFile(path, nullptr);
}

// Accepted phones go into the image, not into a file; the next SaveToFile writes them along with
// the alarms.
void CSetupAlarmKVR::OnPhones() {
    if (phoneDialog)
        phoneDialog(*this);
}
