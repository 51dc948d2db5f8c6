/*
 * Wraps the variable grids as pages of the MRXD, MRXC and KVR setup dialogs and hooks them into
 * the dialogs' static page factories. The adapters forward loading, storing and counting to their
 * grid and differ mainly in who deletes it. Installation captures the factory found at that moment
 * and puts a wrapper in its place. A factory assigned afterwards replaces the wrapper, so code
 * that assigns its own must run earlier or chain in the same way.
 */
#include "comms/setup/ui/MrxVarTabs.h"

#include "comms/devices/mrxc/ui/CSetupMRXCDlg.h"
#include "comms/devices/ui/CSetupMRXDDlg.h"
#include "comms/devices/CReadSetupMRXC.h"
#include "comms/devices/CReadSetupMRXD.h"
#include "comms/devices/XCKVRHardware.h"
#include "comms/setup/ui/CSetupKVRDlg.h"
#include "comms/setup/ui/CWSetupVarPages.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

// This page is itself the widget in the tab. The grid arrives without a parent and becomes a child
// here, so Qt deletes it together with the page.
class MrxdVarTab : public CMrxdSetupPage {
public:
    MrxdVarTab(CWSetupMrxVar* page, QWidget* parent) : CMrxdSetupPage(parent), page_(page) {
        page_->setParent(this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page_);
    }
    void FillFrom(const CReadSetupMRXD& setup) override { page_->SetSetup(&setup); }
    // Answers true whatever the grid did; the driver argument is not used.
    bool CopyTo(CReadSetupMRXD& setup, CDeviceMRXD*) override {
        page_->GetSetup(&setup);
        return true;
    }
    int SelectedCount() const override { return page_->CountSelected(); }

private:
    CWSetupMrxVar* page_;
};

// Unlike the MRXD page this is no widget: it hands the grid out through Widget(). The grid also
// has a Qt parent, which may delete it first. The QPointer then turns null, the destructor deletes
// nothing and SelectedCount() gives 0. ToRecord() and FromRecord() do not test for that and need
// the grid alive.
class MrxcVarTab : public CMrxcSetupPage {
public:
    explicit MrxcVarTab(CWSetupMrxVar* page) : page_(page) {}
    ~MrxcVarTab() override { delete page_.data(); }
    QWidget* Widget() override { return page_; }
    bool ToRecord(CReadSetupMRXC& setup, bool) override { return page_->GetSetup(&setup); }
    void FromRecord(const CReadSetupMRXC& setup) override { page_->SetSetup(&setup); }
    int SelectedCount() const override { return page_ ? page_->CountSelected() : 0; }

private:
    QPointer<CWSetupMrxVar> page_;
};

// A KVR variable page as the KVR setup page uses it; the page's widget belongs to the setup page.
template <class Grid>
class KvrVarTab : public CKvrVariablePage {
public:
    // The grid is a child of `host` and is not deleted here, so this object must not be used after
    // the host is gone. The hardware facts are copied into `info` before Create(), which receives
    // them together with the device.
    KvrVarTab(QWidget* host, CCfgDevice& device, const XCKVRHardware& hardware) : page_(new Grid(host)) {
        KvrHardwareInfo info;
        info.word = hardware.Word();
        info.secondWordBit1 = hardware.B4Bit1();
        page_->Create(host, &device, info);
    }
    CWSetup* Page() override { return page_; }
    void SetSetup(CReadSetupKVR& image) override { page_->SetSetup(&image); }
    int GetSetup(CReadSetupKVR& image, CDevice*) override { return page_->GetSetup(&image); }
    int CountSelected() const override { return page_->CountSelected(); }
    int GetRecordSize() const override {
        int size = 0;
        page_->GetRecordSize(&size);
        return size;
    }

private:
    Grid* page_;
};

std::unique_ptr<CKvrVariablePage> makeKvrPage(KvrPage kind, QWidget* host, CCfgDevice& device,
                                              XCKVRHardware& hardware) {
    switch (kind) {
    case KvrPage::Registers: return std::make_unique<KvrVarTab<CWSetupKVRVarRegisters>>(host, device, hardware);
    case KvrPage::Harmonics: return std::make_unique<KvrVarTab<CWSetupKVRVarHarmonic>>(host, device, hardware);
    case KvrPage::VoltageHarmonics:
        return std::make_unique<KvrVarTab<CWSetupKVRVarHarmonicV>>(host, device, hardware);
    case KvrPage::Flicker: return std::make_unique<KvrVarTab<CWSetupKVRVarMultiFlicker>>(host, device, hardware);
    // No grid exists for this kind, so the result is null, the same as for a page that nobody
    // fills.
    case KvrPage::Parameters: break;
    }
    return nullptr;
}

} // namespace

void InstallSetupVariablePages() {
    // The initialiser of a local static runs once, so further calls do nothing. Without that, each
    // call would wrap the previous wrapper in another one.
    static const bool installed = [] {
        auto mrxd = CSetupMRXDDlg::pageFactory;
        CSetupMRXDDlg::pageFactory = [mrxd](QWidget* parent, CCfgDevice& device) {
            CSetupMRXDDlg::Pages pages{};
            if (mrxd) pages = mrxd(parent, device);
            // Only slots still empty after the earlier factory are filled. If it made tab 1 but
            // not tab 2, just tab 2 gets a grid from here; slot 0 is left as it came.
            for (int tab : {1, 2})
                if (!pages[size_t(tab)]) pages[size_t(tab)] = MakeMrxdVariablePage(tab, parent);
            return pages;
        };
        auto mrxc = CSetupMRXCDlg::pageFactory;
        CSetupMRXCDlg::pageFactory = [mrxc](int page, CCfgDevice& device,
                                            QWidget* parent) -> std::unique_ptr<CMrxcSetupPage> {
            // These two pages are made here without asking the earlier factory; it is asked for
            // the others, and without one they are null.
            if (page == CSetupMRXCDlg::kRegisters || page == CSetupMRXCDlg::kTariffs)
                return MakeMrxcVariablePage(page, parent);
            return mrxc ? mrxc(page, device, parent) : nullptr;
        };
        auto kvr = CSetupKVRDlg::variablePageFactory;
        CSetupKVRDlg::variablePageFactory = [kvr](KvrPage kind, QWidget* host, CCfgDevice& device,
                                                  XCKVRHardware& hardware) {
            // The earlier factory is asked first for every kind, and makeKvrPage only steps in
            // when it answers null.
            std::unique_ptr<CKvrVariablePage> page = kvr ? kvr(kind, host, device, hardware) : nullptr;
            return page ? std::move(page) : makeKvrPage(kind, host, device, hardware);
        };
        return true;
    }();
    (void)installed;
}

// The tab is returned as a raw pointer whose owner is `parent`, through Qt; with a null parent the
// caller has to delete it.
CMrxdSetupPage* MakeMrxdVariablePage(int tab, QWidget* parent) {
    if (tab == 1)
        return new MrxdVarTab(new CWSetupMRXDVarRegisters, parent);
    if (tab == 2)
        return new MrxdVarTab(new CWSetupMRXDVarHarmonic, parent);
    return nullptr;
}

std::unique_ptr<CMrxcSetupPage> MakeMrxcVariablePage(int page, QWidget* parent) {
    CWSetupMrxVar* p = nullptr;
    if (page == CSetupMRXCDlg::kRegisters)
        p = new CWSetupMRXCVarRegisters(parent);
    else if (page == CSetupMRXCDlg::kTariffs)
        p = new CWSetupMRXCVarTarif(parent);
    return p ? std::make_unique<MrxcVarTab>(p) : nullptr;
}
