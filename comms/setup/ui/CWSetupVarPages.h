#pragma once
// The variable pages of the MRXD, MRXC and KVR setup dialogs: a check grid inside a border (1064) whose caption
// names the page. The host dialogs create them, call set-up after a setup was read and get-setup before one is
// sent or saved (the register page first: it rewrites the list, the others append), and show the count when
// ShowVariableCount asks. The maximum message (5001) is shown once per load or refused click.
//
// The KVR pages never close the shared setup link: the KVR setup dialog replaces its harmonic and flicker pages
// while the link stays open.

#include "comms/setup/VarPages.h"
#include "comms/setup/ui/CWSetup.h"

#include <functional>
#include <memory>

class MyCugView;
class QGroupBox;

// A grid in its border; the base of all variable pages.
class CWSetupVarGrid : public CWSetup {
    Q_OBJECT
public:
    ~CWSetupVarGrid() override;
    MyCugView& view() { return *view_; }
    // The host's count display (CSetupMRXDDlg/CSetupMRXCDlg/CSetupKVRDlg::ShowVariableCount).
    std::function<void()> ShowVariableCount;

protected:
    CWSetupVarGrid(MyCug& grid, int captionText, QWidget* parent);
    void focusInEvent(QFocusEvent* event) override;
    virtual void onFocus() {}
    // After a set-up changed the grid's layout and rows.
    void reloadView();
    // The view goes before the grid it shows: pages holding their grid call it in their destructor.
    void dropView();

private:
    QGroupBox* border_;
    MyCugView* view_;
};

class CWSetupMrxVar : public CWSetupVarGrid {
    Q_OBJECT
public:
    ~CWSetupMrxVar() override;
    int CreatePage(QWidget* host, CCfgDevice* device) override;
    int Finish() override; // drops grid choices and map; the link stays
    int HelpContext() const override { return page_->helpContext(); }
    bool SetSetup(const CReadSetupMRXD* setup);
    bool SetSetup(const CReadSetupMRXC* setup);
    bool GetSetup(CReadSetupMRXD* setup);
    bool GetSetup(CReadSetupMRXC* setup);
    int CountSelected() { return page_->CountSelected(); }
    MrxVarPage& page() { return *page_; }

protected:
    CWSetupMrxVar(MrxVarPage::Kind kind, QWidget* parent);

private:
    CWSetupMrxVar(std::unique_ptr<MrxVarPage> page, QWidget* parent);
    std::unique_ptr<MrxVarPage> page_;
};

class CWSetupMRXDVarRegisters : public CWSetupMrxVar {
    Q_OBJECT
public:
    explicit CWSetupMRXDVarRegisters(QWidget* parent = nullptr) : CWSetupMrxVar(MrxVarPage::Kind::MrxdRegisters, parent) {}
};
class CWSetupMRXDVarHarmonic : public CWSetupMrxVar {
    Q_OBJECT
public:
    explicit CWSetupMRXDVarHarmonic(QWidget* parent = nullptr) : CWSetupMrxVar(MrxVarPage::Kind::MrxdHarmonic, parent) {}
};
class CWSetupMRXCVarRegisters : public CWSetupMrxVar {
    Q_OBJECT
public:
    explicit CWSetupMRXCVarRegisters(QWidget* parent = nullptr) : CWSetupMrxVar(MrxVarPage::Kind::MrxcRegisters, parent) {}
};
class CWSetupMRXCVarTarif : public CWSetupMrxVar {
    Q_OBJECT
public:
    explicit CWSetupMRXCVarTarif(QWidget* parent = nullptr) : CWSetupMrxVar(MrxVarPage::Kind::MrxcTarif, parent) {}
};

// A KVR page over its logic (KvrVarRegisters or KvrVarHarmonic).
template <class Logic>
class CWSetupKvrVar : public CWSetupVarGrid {
public:
    ~CWSetupKvrVar() override { dropView(); }
    // hardware: the device's identity (all 0 without a device record).
    int Create(QWidget* host, CCfgDevice* device, const KvrHardwareInfo& hardware);
    // Drops the map only; the setup link is the KVR setup dialog's.
    int Finish() override {
        page_->Finish();
        return 1;
    }
    int HelpContext() const override { return page_->helpContext(); }
    bool SetSetup(CReadSetupKVR* setup);
    // The number of codes written (the register page: the count in entry 0).
    int GetSetup(CReadSetupKVR* setup) { return setup ? page_->GetSetup(*setup) : 0; }
    int CountSelected() { return page_->CountSelected(); }
    void GetRecordSize(int* out) { page_->GetRecordSize(out); }
    Logic& page() { return *page_; }

protected:
    CWSetupKvrVar(std::unique_ptr<Logic> page, QWidget* parent);

private:
    std::unique_ptr<Logic> page_;
};

class CWSetupKVRVarRegisters : public CWSetupKvrVar<KvrVarRegisters> {
    Q_OBJECT
public:
    explicit CWSetupKVRVarRegisters(QWidget* parent = nullptr);

protected:
    void onFocus() override;
};

// The current-harmonic page; the voltage-harmonic and flicker pages are the same with their own grids.
class CWSetupKVRVarHarmonic : public CWSetupKvrVar<KvrVarHarmonic> {
    Q_OBJECT
public:
    explicit CWSetupKVRVarHarmonic(QWidget* parent = nullptr);

protected:
    CWSetupKVRVarHarmonic(KvrVarHarmonic::Kind kind, QWidget* parent);
};

class CWSetupKVRVarHarmonicV : public CWSetupKVRVarHarmonic {
    Q_OBJECT
public:
    explicit CWSetupKVRVarHarmonicV(QWidget* parent = nullptr)
        : CWSetupKVRVarHarmonic(KvrVarHarmonic::Kind::Voltage, parent) {}
};

class CWSetupKVRVarMultiFlicker : public CWSetupKVRVarHarmonic {
    Q_OBJECT
public:
    explicit CWSetupKVRVarMultiFlicker(QWidget* parent = nullptr)
        : CWSetupKVRVarHarmonic(KvrVarHarmonic::Kind::Flicker, parent) {}
};
