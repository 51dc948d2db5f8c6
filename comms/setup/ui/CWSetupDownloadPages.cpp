/*
 * Builds the download page for several device families and moves its values between the device
 * record, a DownloadForm and the controls. CreatePage makes the controls first, because the
 * captions and display() need them, then reads the record into form_ and shows it. Choosing a
 * type, a grouping or a folder follows one path: Form() collects what the controls hold, one field
 * is replaced, and display() writes the whole form back, so that dependent controls follow. Finish
 * hands the collected form to StoreDownloadForm and keeps the page open when that refuses it.
 */
#include "comms/setup/ui/CWSetupDownloadPages.h"

#include "comms/devices/XCKVRHardware.h"
#include "comms/setup/ui/SetupWidgets.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CImageButton.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkDialogs.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

using dmui::text;
using setupui::box;
using setupui::bytes;
using setupui::named;
using setupui::shownText;

QString id(int n) { return QString::number(n); }

// The file boxes of a family: id, caption text, bit.
struct FileBox {
    int id, text, bit;
};
// The row order matters: files_[i] is created from row i, and display() and Form() take the bit of
// the same row.
constexpr FileBox kKolvaneFiles[] = {{1404, 586, 1}, {1405, 587, 2}, {1406, 588, 4}, {1407, 589, 8}};
constexpr FileBox kKvrFiles[] = {{1408, 490, 1}, {1409, 493, 2}, {1410, 491, 4},
                                 {1411, 492, 8}, {1412, 257, 16}, {1413, 655, 32}};

} // namespace

CWSetupDownloadFamily::CWSetupDownloadFamily(int family, QWidget* parent) : CWSetupDownload(parent), family_(family) {
    setObjectName(QStringLiteral("CWSetupDownload"));
}

int CWSetupDownloadFamily::HelpContext() const {
    switch (family_) {
    case 6004: return 32;
    case 6000: return 33;
    default: return 92;
    }
}

int CWSetupDownloadFamily::CreatePage(QWidget* host, CCfgDevice* device) {
    CWSetup::CreatePage(host, device);
    setParent(host);
    // An explicit hide keeps the page from appearing together with its host; it has to be shown on
    // its own.
    hide();
    build();
    LoadTexts();
    form_ = DownloadFormFromRecord(*device);
    display(form_);
    applyHardwareBoxes();
    return 1;
}

void CWSetupDownloadFamily::build() {
    auto* outer = new QVBoxLayout(this);

    auto* typeGroup = named<QGroupBox>(this, 1065);
    auto* typeGrid = new QGridLayout(typeGroup);
    for (int i = 0; i < 4; ++i) {
        types_[i] = named<QRadioButton>(typeGroup, 1045 + i);
        typeGrid->addWidget(types_[i], i, 0);
        // The signal is clicked, which setChecked does not emit, so display() can set the buttons
        // without coming back into OnType. The button's index is the type value stored in the
        // form.
        connect(types_[i], &QRadioButton::clicked, this, [this, i] { OnType(i); });
    }
    weekly_ = named<QComboBox>(typeGroup, 1051);
    for (int t = 264; t <= 270; ++t)
        weekly_->addItem(text(t));
    monthly_ = named<QComboBox>(typeGroup, 1052);
    // The text entry takes index 0, so the index of each later entry equals its number: "1" is at
    // 1 and "30" at 30.
    monthly_->addItem(text(252));
    for (int d = 1; d <= 30; ++d)
        monthly_->addItem(QString::number(d));
    hours_ = named<QLineEdit>(typeGroup, 1049);
    hours_->setMaxLength(5);
    // The pattern also accepts no digits at all, so hoursText can be empty when Form() reads it.
    hours_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), hours_));
    auto* hoursRow = new QHBoxLayout;
    hoursRow->addWidget(hours_);
    hoursRow->addWidget(dmui::label(typeGroup, "1050", {}));
    typeGrid->addWidget(weekly_, 0, 1);
    typeGrid->addWidget(monthly_, 1, 1);
    typeGrid->addLayout(hoursRow, 3, 1);
    outer->addWidget(typeGroup);

    auto* intervalGroup = named<QGroupBox>(this, 1054);
    auto* intervalRow = new QHBoxLayout(intervalGroup);
    from_ = named<QComboBox>(intervalGroup, 1200);
    to_ = named<QComboBox>(intervalGroup, 1201);
    for (int h = 0; h < 24; ++h) {
        from_->addItem(QString::number(h));
        to_->addItem(QString::number(h));
    }
    intervalRow->addWidget(from_);
    intervalRow->addWidget(dmui::label(intervalGroup, "1055", {}));
    intervalRow->addWidget(to_);
    intervalRow->addStretch();
    outer->addWidget(intervalGroup);

    auto* grid = new QGridLayout;
    grid->addWidget(dmui::label(this, "1169", {}), 0, 0);
    identifier_ = named<QLineEdit>(this, 1168);
    identifier_->setMaxLength(3);
    grid->addWidget(identifier_, 0, 1);
    grid->addWidget(dmui::label(this, "1170", {}), 1, 0);
    retries_ = named<QComboBox>(this, 1187);
    for (int r = 0; r <= 5; ++r)
        retries_->addItem(QString::number(r));
    // Follows the numbers 0 to 5 and so has index 6; the form stores the index, not the text.
    retries_->addItem(text(412));
    grid->addWidget(retries_, 1, 1);
    activate_ = named<QCheckBox>(this, 1053);
    grid->addWidget(activate_, 2, 0, 1, 2);
    // For a family without this box the pointer stays unset, which is why later code tests
    // synchronise_ before using it.
    if (hasSynchronise()) {
        synchronise_ = named<QCheckBox>(this, 1058);
        grid->addWidget(synchronise_, 3, 0, 1, 2);
    }
    outer->addLayout(grid);

    if (hasGrouping()) {
        auto* group = named<QGroupBox>(this, 1039);
        auto* row = new QHBoxLayout(group);
        weeklyGroup_ = named<QCheckBox>(group, 1037);
        monthlyGroup_ = named<QCheckBox>(group, 1038);
        row->addWidget(weeklyGroup_);
        row->addWidget(monthlyGroup_);
        connect(weeklyGroup_, &QCheckBox::clicked, this, [this](bool on) { OnGroupWeekly(on); });
        // The two boxes act as a pair through one value: ticking this one passes false and unticks
        // the weekly box, unticking it passes true and ticks the weekly box again.
        connect(monthlyGroup_, &QCheckBox::clicked, this, [this](bool on) { OnGroupWeekly(!on); });
        outer->addWidget(group);
    }

    // A family other than 6001 and 6000 gets no file boxes, and files_ stays empty.
    const FileBox* first = nullptr;
    size_t count = 0;
    if (family_ == 6001)
        first = kKolvaneFiles, count = std::size(kKolvaneFiles);
    else if (family_ == 6000)
        first = kKvrFiles, count = std::size(kKvrFiles);
    if (first) {
        auto* group = named<QGroupBox>(this, 1044);
        auto* row = new QHBoxLayout(group);
        for (size_t i = 0; i < count; ++i) {
            auto* b = named<QCheckBox>(group, first[i].id);
            files_.push_back(b);
            row->addWidget(b);
        }
        outer->addWidget(group);
    }

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(dmui::label(this, "1041", {}));
    path_ = named<QLineEdit>(this, 1040);
    pathRow->addWidget(path_, 1);
    browse_ = new CImageButton(this);
    browse_->setObjectName(id(1042));
    browse_->LoadBitmaps(169);
    pathRow->addWidget(browse_);
    outer->addLayout(pathRow);
    outer->addStretch();

    connect(browse_, &QPushButton::clicked, this, &CWSetupDownloadFamily::OnBrowse);
    // Connected after the list is filled, because adding the first entry already changes the index
    // from -1 to 0 and would call OnRetries.
    connect(retries_, &QComboBox::currentIndexChanged, this, &CWSetupDownloadFamily::OnRetries);
    connect(identifier_, &QLineEdit::textEdited, this, &CWSetupDownloadFamily::OnIdentifier);
}

bool CWSetupDownloadFamily::LoadTexts() {
    const auto set = [this](int control, int t) { setupui::setCaption(*this, control, text(t)); };
    const std::pair<int, int> common[] = {{1053, 237}, {1042, 239}, {1065, 240}, {1045, 241}, {1046, 242},
                                          {1047, 243}, {1048, 244}, {1050, 245}, {1054, 246}, {1055, 247},
                                          {1041, 238}, {1169, 379}, {1170, 411}, {1039, 234}, {1037, 235},
                                          {1038, 236}, {1058, 380}, {1044, 585}};
    for (const auto& [control, t] : common)
        set(control, t);
    // Both families' tables are run through; setCaption skips the boxes this page did not create.
    for (const FileBox& f : kKolvaneFiles)
        set(f.id, f.text);
    for (const FileBox& f : kKvrFiles)
        set(f.id, f.text);
    return true;
}

void CWSetupDownloadFamily::display(const DownloadForm& f) {
    // Setting the retries index below emits currentIndexChanged; the flag makes OnRetries ignore
    // it, so showing a form does not reset the failed calls.
    loading_ = true;
    for (int i = 0; i < 4; ++i) {
        // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
        // off while the state is set.
        types_[i]->setAutoExclusive(false);
        types_[i]->setChecked(f.type == i);
        types_[i]->setAutoExclusive(true);
    }
    weekly_->setCurrentIndex(f.weeklyIndex);
    monthly_->setCurrentIndex(f.monthlyIndex);
    hours_->setText(QString::fromStdString(f.hoursText));
    // Each type unlocks its own field: 0 the weekly list, 1 the monthly list, 3 the hours. Type 2
    // leaves all three disabled.
    weekly_->setEnabled(f.type == 0);
    monthly_->setEnabled(f.type == 1);
    hours_->setEnabled(f.type == 3);
    from_->setCurrentIndex(f.interval1);
    to_->setCurrentIndex(f.interval2);
    identifier_->setText(shownText(f.identifier));
    retries_->setCurrentIndex(f.retries);
    activate_->setChecked(f.activate);
    if (synchronise_)
        synchronise_->setChecked(f.synchronise);
    if (weeklyGroup_) {
        weeklyGroup_->setChecked(f.groupWeekly);
        monthlyGroup_->setChecked(!f.groupWeekly);
    }
    const FileBox* table = family_ == 6001 ? kKolvaneFiles : kKvrFiles;
    for (size_t i = 0; i < files_.size(); ++i)
        files_[i]->setChecked(f.files & table[i].bit);
    path_->setText(shownText(f.savePath));
    loading_ = false;
}

DownloadForm CWSetupDownloadFamily::Form() const {
    // Starts from the last form so that a value without a control on this page, such as grouping
    // where the boxes are missing, is carried over unchanged.
    DownloadForm f = form_;
    for (int i = 0; i < 4; ++i)
        if (types_[i]->isChecked())
            f.type = i;
    f.weeklyIndex = weekly_->currentIndex();
    f.monthlyIndex = monthly_->currentIndex();
    f.hoursText = hours_->text().toStdString();
    f.interval1 = from_->currentIndex();
    f.interval2 = to_->currentIndex();
    f.identifier = bytes(identifier_->text());
    f.retries = retries_->currentIndex();
    f.activate = activate_->isChecked();
    if (synchronise_)
        f.synchronise = synchronise_->isChecked();
    if (weeklyGroup_)
        f.groupWeekly = weeklyGroup_->isChecked();
    const FileBox* table = family_ == 6001 ? kKolvaneFiles : kKvrFiles;
    // Cleared first because the loop can add bits but not remove them. With boxes 1408 and 1410
    // ticked the result is 1 | 4 = 5.
    f.files = 0;
    // A hidden box counts with its check state.
    for (size_t i = 0; i < files_.size(); ++i)
        if (files_[i]->isChecked())
            f.files |= table[i].bit;
    f.savePath = bytes(path_->text());
    return f;
}

void CWSetupDownloadFamily::OnType(int type) {
    form_ = Form();
    // Set after Form(), which would otherwise overwrite it with what the buttons show.
    form_.type = type;
    display(form_);
}

void CWSetupDownloadFamily::OnGroupWeekly(bool weekly) {
    form_ = Form();
    form_.groupWeekly = weekly;
    display(form_);
}

void CWSetupDownloadFamily::OnRetries(int index) {
    if (loading_ || index < 0)
        return;
    // Takes place as soon as the choice changes, without waiting for Finish.
    ResetFailedCalls(*m_pDevice);
    form_ = Form();
    form_.retries = index;
}

void CWSetupDownloadFamily::OnIdentifier(const QString& typed) {
    size_t bad = std::string::npos;
    const std::string filtered = FilterIdentifier(bytes(typed), &bad);
    if (bad == std::string::npos)
        return;
    // Read before setText, which moves the caret to the end. For family 6000 it is put back one
    // place: a refused character typed at position 1 leaves the caret at 2, and it returns to 1.
    const int caret = identifier_->cursorPosition();
    identifier_->setText(shownText(filtered));
    if (family_ == 6000)
        identifier_->setCursorPosition(std::max(0, caret - 1));
}

void CWSetupDownloadFamily::OnBrowse() {
    const QString folder = QFileDialog::getExistingDirectory(this, text(396), path_->text());
    // Cancel gives an empty folder and leaves the path as it was.
    if (folder.isEmpty())
        return;
    form_ = Form();
    form_.savePath = bytes(folder);
    display(form_);
}

void CWSetupDownloadFamily::HideSynchronize(bool hide) {
    if (!synchronise_)
        return;
    if (hide) {
        // Hiding alone is not enough, since Form() reads the box whether it is visible or not.
        // Showing it again does not bring the tick back.
        synchronise_->setChecked(false);
        form_.synchronise = false;
        synchronise_->hide();
    } else {
        synchronise_->show();
    }
}

std::string CWSetupDownloadFamily::GetSavePath() {
    form_ = Form();
    // A tab never shown holds what showing it would have proposed.
    if (form_.savePath.empty() && m_pDevice && !isVisible()) {
        // While the page is visible this is skipped, so a path the user has emptied is returned
        // empty.
        form_.savePath = DefaultSavePath(*m_pDevice);
        display(form_);
    }
    return form_.savePath;
}

void CWSetupDownloadFamily::applyHardwareBoxes() {
    // The size test protects the fixed indices below: 5 is box 1413 and 4 is box 1412.
    if (family_ != 6000 || files_.size() != 6)
        return;
    XCKVRHardware hardware(*m_pDevice);
    const bool known = hardware.Load();
    // When the hardware data cannot be loaded, both boxes are hidden.
    files_[5]->setVisible(known && hardware.IsExtendedModel());
    files_[4]->setVisible(known && hardware.OptionBit(6));
}

void CWSetupDownloadFamily::showEvent(QShowEvent* event) {
    CWSetupDownload::showEvent(event);
    // An empty path gets the default each time the page is shown, so a field emptied earlier is
    // filled again on return to the tab.
    if (path_->text().isEmpty() && m_pDevice) {
        form_ = Form();
        form_.savePath = DefaultSavePath(*m_pDevice);
        display(form_);
    }
    applyHardwareBoxes();
}

int CWSetupDownloadFamily::Finish() {
    DownloadForm f = Form();
    const DownloadStore stored = StoreDownloadForm(f, family_, *m_pDevice);
    // Zero means accepted; any other value is the number of the message text. On refusal form_ is
    // left alone, and the controls keep what was typed.
    if (stored.refusedText) {
        box(GetResourceSource()->LoadText(stored.refusedText));
        return 0;
    }
    form_ = f;
    display(form_);
    // A folder failure is reported but does not hold the page: the form has been accepted, so the
    // answer is still 1.
    if (stored.folderFailed)
        box(GetResourceSource()->LoadText(5211) + "\n" + stored.folder);
    return 1;
}
