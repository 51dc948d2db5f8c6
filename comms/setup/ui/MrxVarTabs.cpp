#include "comms/setup/ui/MrxVarTabs.h"

#include "comms/devices/mrxc/ui/CSetupMRXCDlg.h"
#include "comms/devices/ui/CSetupMRXDDlg.h"
#include "comms/setup/CReadSetupMRXC.h"
#include "comms/setup/CReadSetupMRXD.h"
#include "comms/setup/ui/CWSetupVarPages.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

class MrxdVarTab : public CMrxdSetupPage {
public:
    MrxdVarTab(CWSetupMrxVar* page, QWidget* parent) : CMrxdSetupPage(parent), page_(page) {
        page_->setParent(this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page_);
    }
    void FillFrom(const CReadSetupMRXD& setup) override { page_->SetSetup(&setup); }
    bool CopyTo(CReadSetupMRXD& setup, CDeviceMRXD*) override {
        page_->GetSetup(&setup);
        return true;
    }
    int SelectedCount() const override { return page_->CountSelected(); }

private:
    CWSetupMrxVar* page_;
};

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

} // namespace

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
