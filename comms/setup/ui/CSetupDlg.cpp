/*
 * Builds the setup dialog around a set of family-specific pages and moves the user between them.
 * The constructor derives the family from the device, creates the pages through factories and puts
 * them in a stack that the tab bar drives through OnTabChanged. Leaving a tab may be refused by
 * its page, and visible_ with currentTab_ records the last accepted position. OnOK and OnCancel
 * both close the shared link before the pages finish or discard, then end the dialog through
 * done(). The destructor stops the link first, removes the pages while it still exists, and closes
 * it last.
 */
#include "comms/setup/ui/CSetupDlg.h"

#include "comms/devices/CKvrFamily.h"
#include "comms/setup/CSetupKVR.h"
#include "comms/setup/SetupDownload.h"
#include "comms/setup/ui/CSetupKVRDlg.h"
#include "comms/setup/ui/CWSetup.h"
#include "comms/setup/ui/CWSetupFamilyHost.h"
#include "comms/setup/ui/CWSetupDownloadPages.h"
#include "comms/setup/ui/CWSetupGeneralPages.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CImageButton.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkDialogs.h"
#include "comms/shell/DialmarkPictures.h"
#include "platform/messages.h"

#include <QBitmap>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include <map>

namespace {

using dmui::text;

// Built at the first call, so a registration made during another unit's static initialisation
// finds the map ready. A second registration for the same family replaces the first.
std::map<int, std::function<CWSetupGeneral*()>>& generalPages() {
    static std::map<int, std::function<CWSetupGeneral*()>> m;
    return m;
}
std::map<int, std::function<CWSetup*()>>& familyPages() {
    static std::map<int, std::function<CWSetup*()>> m;
    return m;
}

// Pixels of exactly the given colour become transparent. A picture that fails to load gives an
// empty icon, so the tab shows its text alone.
QIcon tabIcon(int picture, QRgb transparent) {
    const QImage image = LoadPicture(picture);
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(transparent, Qt::MaskInColor)));
    return QIcon(pixmap);
}

int familyPicture(int family) {
    switch (family) {
    case 6000: return 281;
    case 6004: return 237;
    default: return 279;
    }
}

// Zero means the family gets no third tab; 6001 and unknown families end there.
int familyTabText(int family) {
    switch (family) {
    case 6000: return 401;
    case 6004: return 421;
    case 6002: return 513;
    default: return 0;
    }
}

} // namespace

void RegisterGeneralPage(int family, std::function<CWSetupGeneral*()> factory) {
    generalPages()[family] = std::move(factory);
}

void RegisterFamilySetupPage(int family, std::function<CWSetup*()> factory) {
    familyPages()[family] = std::move(factory);
}

// A registered factory wins over the built-in choice; an empty std::function counts as
// unregistered. The caller owns the returned page.
CWSetupGeneral* CreateGeneralPage(int family) {
    if (auto it = generalPages().find(family); it != generalPages().end() && it->second)
        return it->second();
    switch (family) {
    case 6000: return new CWSetupGeneralKVR;
    case 6001: return new CWSetupGeneralKolvane;
    case 6002: return new CWSetupGeneralMRXD;
    case 6004: return new CWSetupGeneralMRXC;
    default: return new CWSetupGeneral;
    }
}

CWSetupDownload* CreateDownloadPage(int family) {
    switch (family) {
    case 6000: return new CWSetupDownloadKVR;
    case 6001: return new CWSetupDownloadKolvane;
    case 6002: return new CWSetupDownloadMRXD;
    case 6004: return new CWSetupDownloadMRXC;
    default: return new CWSetupDownload;
    }
}

CWSetup* CreateSetupPage(int family) {
    // Tested before the registry, so a factory registered for 6001 is not used here. Callers must
    // handle the null.
    if (family == 6001)
        return nullptr;
    if (auto it = familyPages().find(family); it != familyPages().end() && it->second)
        return it->second();
    switch (family) {
    case 6000: return new CSetupKVRDlg;
    case 6004: return CreateMrxcSetupHost();
    case 6002: return CreateMrxdSetupHost();
    default: return new CWSetup;
    }
}

CSetupDlg::CSetupDlg(CCfgDevice* device, std::vector<std::string>* names, QWidget* parent)
    : QDialog(parent), device_(device), names_(names) {
    setObjectName(QStringLiteral("CSetupDlg"));
    RegisterSetupFamilies();
    const int family = SetupFamily(*device);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("1033"));
    tabs_->setIconSize(QSize(16, 16));
    tabs_->setExpanding(false);
    tabs_->addTab(tabIcon(285, qRgb(255, 255, 255)), text(204));
    tabs_->addTab(tabIcon(286, qRgb(255, 0, 0)), text(205));
    // The tab and the page are decided separately: for family 0 a plain page is created below, but
    // without a tab at index 2 the user cannot reach it.
    const int familyText = familyTabText(family);
    if (familyText && !text(familyText).isEmpty())
        tabs_->addTab(tabIcon(familyPicture(family), qRgb(255, 255, 255)), text(familyText));
    mark_ = dmui::label(this, "1251", {});
    mark_->setFixedSize(32, 32);

    setWindowTitle(text(222));
    ok_ = dmui::button(this, "1", 208, 158);
    cancel_ = dmui::button(this, "2", 209, 150);
    // With autoDefault on, Enter on a focused Cancel would click it. Turned off, the key reaches
    // keyPressEvent, which treats it as OK.
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, &CSetupDlg::OnOK);
    connect(cancel_, &QPushButton::clicked, this, &CSetupDlg::OnCancel);

    stack_ = new QStackedWidget(this);
    general_ = CreateGeneralPage(family);
    general_->CreateGeneralPage(this, device, names);
    download_ = CreateDownloadPage(family);
    download_->CreatePage(this, device);
    family_ = CreateSetupPage(family);
    if (family_)
        family_->CreatePage(this, device);
    for (CWSetup* page : {static_cast<CWSetup*>(general_), static_cast<CWSetup*>(download_), family_})
        if (page)
            stack_->addWidget(page);

    auto* top = new QHBoxLayout;
    top->addWidget(tabs_, 1);
    top->addWidget(mark_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(stack_, 1);
    outer->addLayout(buttons);
    resize(760, 520);

    visible_ = general_;
    stack_->setCurrentWidget(general_);
    general_->show();
    // Connected last because the first addTab already makes tab 0 current and emits the signal, at
    // a time when no page exists.
    connect(tabs_, &QTabBar::currentChanged, this, &CSetupDlg::OnTabChanged);

    link_.Start();

    if (HasPasswordMark(*device)) {
        QPixmap picture = QPixmap::fromImage(LoadPicture(291));
        if (picture.isNull())
            picture = style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(20, 20);
        mark_->setPixmap(picture);
        // Set even when the standard warning icon stands in for a picture that did not load.
        mark_->setProperty("picture", 291);
    }
}

CSetupDlg::~CSetupDlg() {
    link_.Stop();
    // Deleted here rather than left to the QWidget base, which would delete its children only
    // after the member link_ is gone. A deleted child leaves its parent, so nothing is deleted
    // twice.
    delete general_;
    delete download_;
    if (family_) {
        family_->Finish();
        delete family_;
    }
    // The password object of a kept link points to this record, which may go with the dialog.
    link_.Close();
    KvrFamily().password.reset();
}

CWSetup* CSetupDlg::pageOfTab(int index) const {
    switch (index) {
    case 0: return general_;
    case 1: return download_;
    case 2: return family_;
    default: return nullptr;
    }
}

// Runs after the bar has already moved, so a refusal has to move it back. Example: on tab 0 the
// user clicks tab 1 and CanLeave() returns false; currentTab_ is still 0, and the bar returns
// there.
void CSetupDlg::OnTabChanged(int index) {
    if (switching_)
        return;
    // Leaving the General or Download tab stores it; a refusal keeps the tab. The family page leaves unchecked.
    if (visible_ && visible_ != family_ && !visible_->CanLeave()) {
        // setCurrentIndex emits currentChanged at once; the flag makes that nested call return
        // instead of asking CanLeave() again.
        switching_ = true;
        tabs_->setCurrentIndex(currentTab_);
        switching_ = false;
        return;
    }
    CWSetup* next = pageOfTab(index);
    if (!next)
        return;
    currentTab_ = index;
    visible_ = next;
    stack_->setCurrentWidget(next);
    next->show();
    next->raise();
    next->setFocus();
}

void CSetupDlg::enableButtons(bool on) {
    ok_->setEnabled(on);
    cancel_->setEnabled(on);
}

void CSetupDlg::OnOK() {
    // The identity first, as leaving its tab would check it: a missing group is said as such, and the default
    // destination folder is made of it.
    if (visible_ == general_ && !general_->CanLeave())
        return;
    if (download_->GetSavePath().empty()) {
        fx::messages::show(GetResourceSource()->LoadText(5020), GetResourceSource()->LoadText(207),
                           fx::messages::Kind::Warning);
        return;
    }
    enableButtons(false);
    link_.CloseForOk();
    // General finishes first, and its refusal skips the download page. If only the download page
    // refuses, the dialog stays open and the next OK runs general_->Finish() again. The name is
    // appended after both succeed, so a refused attempt adds none.
    if (general_->Finish() && download_->Finish()) {
        if (names_)
            names_->push_back(general_->FinalName());
        enableButtons(true);
        done(QDialog::Accepted);
        return;
    }
    enableButtons(true);
}

void CSetupDlg::OnCancel() {
    enableButtons(false);
    link_.CloseForCancel();
    if (general_)
        general_->Discard();
    enableButtons(true);
    // Calling reject() here would recurse, since it is overridden to call OnCancel; Esc and
    // closing the window arrive by that path.
    done(QDialog::Rejected);
}

// Generation 6 and up selects type 1, so 5 gives 0 and 6 gives 1. A device whose specific setup is
// not a CSetupKVR keeps its settings, though the HideSynchronize call is still made.
void CSetupDlg::OnSetupKVRType(unsigned version) {
    download_->HideSynchronize(false);
    if (auto* kvr = dynamic_cast<CSetupKVR*>(device_->Specific()))
        kvr->SetKVRType(version >= 6 ? 1 : 0);
}

void CSetupDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && visible_) {
        visible_->OnHelp();
        return;
    }
    // Handled before the base class, which would look for a default button to click. Other keys go
    // on to QDialog, where Esc leads to reject().
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOK();
        return;
    }
    QDialog::keyPressEvent(event);
}
