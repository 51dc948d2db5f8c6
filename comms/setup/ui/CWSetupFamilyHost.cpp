/*
 * Shows the setup dialogs of two meter families as ordinary pages of the device setup dialog. The
 * host stores a maker function and calls it in CreatePage, when the device is known. Each maker
 * first installs a page factory in its dialog class and then constructs the dialog, so the factory
 * is in place by the time the dialog exists. The factory supplies an adapter that passes the
 * dialog's record calls on to the real parameter page.
 */
#include "comms/setup/ui/CWSetupFamilyHost.h"

#include "comms/devices/mrxc/ui/CSetupMRXCDlg.h"
#include "comms/devices/ui/CSetupMRXDDlg.h"
#include "comms/devices/CReadSetupMRXC.h"
#include "comms/devices/CReadSetupMRXD.h"
#include "comms/setup/ui/CWSetupMRXC.h"
#include "comms/setup/ui/CWSetupMRXD.h"

#include <QVBoxLayout>

namespace {

// The MRXC parameter page in the MRXC dialog's first tab.
class MrxcParameterPage : public CMrxcSetupPage {
public:
    // The callback is set only if the grandparent of the page is the MRXC dialog; under another
    // parent EnableVariableTabs stays as the page made it.
    MrxcParameterPage(CCfgDevice& device, QWidget* parent) : page_(new CWSetupMRXC(parent)) {
        page_->CreatePage(parent, &device);
        // The dialog that builds its pages on `parent` (its tab control) follows the file type.
        if (auto* dialog = qobject_cast<CSetupMRXCDlg*>(parent ? parent->parentWidget() : nullptr))
            page_->EnableVariableTabs = [dialog](bool on) { dialog->FileTypeChanged(on ? 1 : 0); };
    }
    QWidget* Widget() override { return page_; }
    bool ToRecord(CReadSetupMRXC& setup, bool checkWindow) override { return page_->GetSetup(setup, checkWindow); }
    // The dialog hands its own record, which the page edits in place.
    void FromRecord(const CReadSetupMRXC& setup) override { page_->SetSetup(const_cast<CReadSetupMRXC*>(&setup)); }
    void SetCaption(const std::string& text) override { page_->SetStatus(QString::fromStdString(text)); }

private:
    // Not owned: the page was created with the dialog's widget as its parent, and this adapter may
    // go before it.
    CWSetupMRXC* page_;
};

// The static initialiser runs once per process, so opening the dialog repeatedly does not wrap the
// factory in itself again. The earlier factory is captured by value and still serves the other
// pages.
void installMrxcParameterPage() {
    static const bool installed = [] {
        auto others = CSetupMRXCDlg::pageFactory;
        CSetupMRXCDlg::pageFactory = [others](int page, CCfgDevice& device,
                                              QWidget* parent) -> std::unique_ptr<CMrxcSetupPage> {
            if (page == CSetupMRXCDlg::kParameters)
                return std::make_unique<MrxcParameterPage>(device, parent);
            return others ? others(page, device, parent) : nullptr;
        };
        return true;
    }();
    (void)installed;
}

// The MRXD parameter page in the MRXD dialog's first tab.
class MrxdParameterPage : public CMrxdSetupPage {
public:
    MrxdParameterPage(CCfgDevice& device, QWidget* parent) : CMrxdSetupPage(parent), page_(new CWSetupMRXD(this)) {
        page_->CreatePage(this, &device);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page_);
    }
    // The dialog hands its own record, which the page edits in place.
    void FillFrom(const CReadSetupMRXD& setup) override { page_->SetSetup(const_cast<CReadSetupMRXD&>(setup)); }
    bool CopyTo(CReadSetupMRXD& setup, CDeviceMRXD* driver) override { return page_->GetSetup(setup, driver); }
    void SetHeading(const QString& text) override { page_->SetStatus(text); }
    CWSetupMRXD* Page() const { return page_; }

private:
    CWSetupMRXD* page_;
};

// Installed once, like the MRXC factory, but with the opposite precedence: a first page that the
// earlier factory supplies stays, and the adapter fills only an empty slot.
void installMrxdParameterPage() {
    static const bool installed = [] {
        auto others = CSetupMRXDDlg::pageFactory;
        CSetupMRXDDlg::pageFactory = [others](QWidget* parent, CCfgDevice& device) {
            CSetupMRXDDlg::Pages pages{};
            if (others)
                pages = others(parent, device);
            if (!pages[0])
                pages[0] = new MrxdParameterPage(device, parent);
            return pages;
        };
        return true;
    }();
    (void)installed;
}

} // namespace

CWSetupFamilyHost::CWSetupFamilyHost(Make make, QWidget* parent) : CWSetup(parent), make_(std::move(make)) {}

// Without a maker or a device the page stays empty and Dialog() returns null, yet the result is
// still 1.
int CWSetupFamilyHost::CreatePage(QWidget* host, CCfgDevice* device) {
    CWSetup::CreatePage(host, device);
    setParent(host);
    if (make_ && device) {
        dialog_ = make_(*device, this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(dialog_);
    }
    return 1;
}

CWSetupFamilyHost* CreateMrxcSetupHost() {
    return new CWSetupFamilyHost([](CCfgDevice& device, QWidget* parent) -> QWidget* {
        installMrxcParameterPage();
        return new CSetupMRXCDlg(device, parent);
    });
}

CWSetupFamilyHost* CreateMrxdSetupHost() {
    return new CWSetupFamilyHost([](CCfgDevice& device, QWidget* parent) -> QWidget* {
        installMrxdParameterPage();
        auto* dialog = new CSetupMRXDDlg(device, parent);
        // A QDialog is a top-level window even with a parent; the plain widget flag lets the
        // layout embed it.
        dialog->setWindowFlags(Qt::Widget);
        return dialog;
    });
}
