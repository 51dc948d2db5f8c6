#pragma once
// The MRXC parameter page: the setup's period, name, file type, trigger with its two values and the time
// trigger as rows of a parameter list ("1005"), with the border caption ("1063") and the status text ("1417")
// that the host writes. The host (the MRXC setup dialog) owns the setup; a change of the file type asks the host
// to show or remove its variable tabs through EnableVariableTabs.

#include "comms/setup/MrxcParamRows.h"
#include "comms/setup/ui/CWSetupParamPage.h"

#include <functional>

class CDevice;
class CReadSetupMRXC;

class CWSetupMRXC : public CWSetupParamPage {
    Q_OBJECT
public:
    explicit CWSetupMRXC(QWidget* parent = nullptr);
    ~CWSetupMRXC() override;
    int CreatePage(QWidget* host, CCfgDevice* device) override;
    int Finish() override;
    int CanLeave() override { return Finish(); }
    int HelpContext() const override { return 26; }

    bool SetSetup(CReadSetupMRXC* setup);
    // Writes the rows into `setup`; with a driver (sending), an end before the start refuses with 5049.
    bool GetSetup(CReadSetupMRXC& setup, CDevice* driver) { return GetSetup(setup, driver != nullptr); }
    bool GetSetup(CReadSetupMRXC& setup, bool sending);
    void SetStatus(const QString& text);
    const ParamRows& Rows() const { return rows_; }
    // The host's EnableVariableTabs (false removes the two variable tabs, true inserts them).
    std::function<void(bool)> EnableVariableTabs;

public slots:
    void OnDblClkList(int row) override;

private:
    ParamRows rows_;
    CReadSetupMRXC* setup_ = nullptr;
};
