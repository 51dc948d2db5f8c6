/*
 * Shows an MRXD setup as rows and passes edits on to the row set, which decides what follows from
 * each. SetSetup fills the rows and GetSetup writes them back; the page keeps no reference to the
 * setup in between, so edits reach it only through GetSetup.
 */
#include "comms/setup/ui/CWSetupMRXD.h"

#include "comms/setup/CParamLBObj.h"
#include "comms/setup/ui/SetupWidgets.h"
#include "comms/shell/CResourceSource.h"

#include <QLabel>

CWSetupMRXD::CWSetupMRXD(QWidget* parent) : CWSetupParamPage("CWSetupMRXD", {"1417"}, 65, parent) {}

CWSetupMRXD::~CWSetupMRXD() = default;

int CWSetupMRXD::CreatePage(QWidget* host, CCfgDevice* device) { return CWSetupParamPage::CreatePage(host, device, 516); }

int CWSetupMRXD::Finish() {
    rows_ = MrxdParamRows();
    showRows(rows_.Rows());
    return 1;
}

bool CWSetupMRXD::SetSetup(CReadSetupMRXD& setup) {
    rows_.SetSetup(setup);
    showRows(rows_.Rows());
    reportReplaced(rows_.Rows());
    return true;
}

bool CWSetupMRXD::GetSetup(CReadSetupMRXD& setup, bool sending) {
    if (const int refusal = rows_.GetSetup(setup, sending)) {
        setupui::box(GetResourceSource()->LoadText(refusal));
        return false;
    }
    return true;
}

void CWSetupMRXD::SetStatus(const QString& text) { line(0)->setText(text); }

void CWSetupMRXD::OnDblClkList(int index) {
    // The sign is tested before the cast, which would turn -1 into a huge index. A row that is not
    // editable gets neither an editor nor the step after it.
    if (index < 0 || !rows_.Editable(static_cast<size_t>(index)))
        return;
    // The step of the row runs also when its editor was cancelled.
    rows_.Rows()[static_cast<size_t>(index)]->Edit();
    // Zero means that the step has nothing to tell.
    if (const int message = rows_.AfterEdit(static_cast<size_t>(index)))
        setupui::box(GetResourceSource()->LoadText(message));
    showRows(rows_.Rows());
}
