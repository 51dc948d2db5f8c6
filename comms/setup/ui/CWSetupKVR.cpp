/*
 * Turns a KVR setup image into a list of editable rows and back. Create keeps the hardware word
 * that SetSetup hands to the rows, so it has to run first; double-clicks then change the rows, and
 * GetSetup writes them into an image. Finish, SetSetup and a double-click each refill the shown
 * list from the rows.
 */
#include "comms/setup/ui/CWSetupKVR.h"

#include "comms/devices/XCKVRHardware.h"
#include "comms/setup/CParamLBObj.h"
#include "comms/setup/CReadSetupKVR.h"
#include "comms/setup/ui/SetupWidgets.h"
#include "comms/shell/CResourceSource.h"

#include <QLabel>

CWSetupKVR::CWSetupKVR(QWidget* parent) : CWSetupParamPage("CWSetupKVR", {"1176", "1177", "1417"}, 75, parent) {}

CWSetupKVR::~CWSetupKVR() = default;

bool CWSetupKVR::Create(QWidget* host, CCfgDevice* device, const XCKVRHardware* hardware) {
    CWSetupParamPage::CreatePage(host, device, 253);
    if (device && hardware)
        hardware_ = hardware->Word();
    return true;
}

int CWSetupKVR::Finish() {
    rows_ = KvrParamRows();
    showRows(rows_.Rows());
    return 1;
}

bool CWSetupKVR::SetSetup(CReadSetupKVR* image, int memType, int batteryTime_s) {
    // A null image leaves the rows as they are; the list is still refilled from them.
    if (image)
        rows_.SetSetup(*image, memType, batteryTime_s, hardware_);
    showRows(rows_.Rows());
    reportReplaced(rows_.Rows());
    return true;
}

bool CWSetupKVR::GetSetup(CReadSetupKVR& image, CDevice* driver, int, int& batteryTime_s) {
    int refusal = 0;
    // The driver counts only as present or not; nothing is sent here. On failure `refusal` holds
    // the number of the text to show.
    if (rows_.GetSetup(image, driver != nullptr, batteryTime_s, refusal))
        return true;
    setupui::box(GetResourceSource()->LoadText(refusal));
    return false;
}

void CWSetupKVR::GetMemoryBudget(int& stdMemoryKB, int& period_s) const {
    stdMemoryKB = rows_.StdMemoryKB();
    period_s = rows_.RecordingPeriod_s();
}

void CWSetupKVR::ShowLabels() {
    line(0)->setText(m_stdRecords);
    line(1)->setText(m_recordingTime);
    line(2)->setText(m_variableCount);
    repaintRows(); // the memory row counts from the same budget
}

void CWSetupKVR::OnDblClkList(int index) {
    if (index < 0 || index >= static_cast<int>(rows_.Rows().size()))
        return;
    // The step of the row runs also when its editor was cancelled.
    rows_.Rows()[static_cast<size_t>(index)]->Edit();
    const KvrEditOutcome out = rows_.AfterEdit(static_cast<size_t>(index));
    // Message 0 means there is nothing to tell; 5041 is shown as information, other numbers as
    // errors.
    if (out.message)
        setupui::box(GetResourceSource()->LoadText(out.message),
                     out.message == 5041 ? fx::messages::Kind::Information : fx::messages::Kind::Error);
    // Calling an empty std::function throws, so a host that set no callback is skipped.
    if (out.memoryChanged && UpdateMemoryInfo)
        UpdateMemoryInfo();
    showRows(rows_.Rows());
}
