#pragma once
// The MRXD parameter page: transformer ratios, nominal values, periods, maximum demand, the recording trigger
// and the alarm and analogue outputs of an MRXD setup as rows of a parameter list ("1005" in its border "1063"),
// with the status text ("1417") that the host writes. The host (the MRXD setup dialog) owns the setup.

#include "comms/setup/MrxdParamRows.h"
#include "comms/setup/ui/CWSetupParamPage.h"

class CWSetupMRXD : public CWSetupParamPage {
    Q_OBJECT
public:
    explicit CWSetupMRXD(QWidget* parent = nullptr);
    ~CWSetupMRXD() override;
    int CreatePage(QWidget* host, CCfgDevice* device) override;
    int Finish() override; // drops the rows; the link stays
    int CanLeave() override { return Finish(); }
    int HelpContext() const override { return 93; }

    bool SetSetup(CReadSetupMRXD& setup);
    // Writes the rows into `setup`; when sending, an end before the start refuses with 5049.
    bool GetSetup(CReadSetupMRXD& setup, bool sending);
    void SetStatus(const QString& text);
    const MrxdParamRows& Rows() const { return rows_; }

public slots:
    void OnDblClkList(int row) override;

private:
    MrxdParamRows rows_;
};
