/*
 * Edits an MRXC setup as rows of a list. SetSetup builds the rows and keeps a pointer to the
 * host's setup, which must stay alive while its rows are shown. Edits in the default case are
 * stored there at once, while GetSetup writes the whole set of rows into the setup it is given.
 */
#include "comms/setup/ui/CWSetupMRXC.h"

#include "comms/setup/CParamLBObj.h"
#include "comms/devices/CReadSetupMRXC.h"
#include "comms/setup/ui/SetupWidgets.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkDialogs.h"

#include <QLabel>

CWSetupMRXC::CWSetupMRXC(QWidget* parent) : CWSetupParamPage("CWSetupMRXC", {"1417"}, 65, parent) {}

CWSetupMRXC::~CWSetupMRXC() = default;

int CWSetupMRXC::CreatePage(QWidget* host, CCfgDevice* device) { return CWSetupParamPage::CreatePage(host, device, 424); }

int CWSetupMRXC::Finish() {
    rows_.clear();
    showRows(rows_);
    return 1;
}

bool CWSetupMRXC::SetSetup(CReadSetupMRXC* setup) {
    setup_ = setup;
    rows_ = setup ? MakeMrxcRows(*setup) : ParamRows{};
    showRows(rows_);
    reportReplaced(rows_);
    return true;
}

bool CWSetupMRXC::GetSetup(CReadSetupMRXC& setup, bool sending) {
    // Zero means that the rows were accepted; otherwise it is the number of the refusal text.
    if (const int refusal = WriteMrxcRows(rows_, setup, sending)) {
        setupui::box(GetResourceSource()->LoadText(refusal));
        return false;
    }
    return true;
}

void CWSetupMRXC::SetStatus(const QString& text) { line(0)->setText(text); }

void CWSetupMRXC::OnDblClkList(int index) {
    if (index < 0 || index >= static_cast<int>(rows_.size()))
        return;
    CParamLBObj& row = *rows_[static_cast<size_t>(index)];
    row.Edit();
    switch (row.GetCode()) {
    case 327:
    case 328:
        // The value is only checked here, against parameter 2 of the setup; this branch does not
        // call SetParam.
        if (setup_)
            if (const int refusal = CheckMrxcTriggerValue(row, static_cast<int>(setup_->GetParam(2))))
                setupui::box(GetResourceSource()->LoadText(refusal));
        break;
    case 1002:
        if (EnableVariableTabs) {
            // The tabs are removed first, so a change between two non-zero types, say 1 to 2, does
            // not insert them twice; 0 leaves them out.
            EnableVariableTabs(false);
            if (row.GetValue() != 0)
                EnableVariableTabs(true);
        }
        break;
    default:
        if (setup_)
            setup_->SetParam(row.GetIndex(), row.GetValue());
        break;
    }
    showRows(rows_);
}
