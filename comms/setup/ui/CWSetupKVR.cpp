#include "comms/setup/ui/CWSetupKVR.h"

#include "comms/devices/XCKVRHardware.h"
#include "comms/setup/CParamLBObj.h"
#include "comms/setup/CReadSetupKVR.h"
#include "comms/setup/ui/ParamListView.h"
#include "comms/setup/ui/SetupWidgets.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkDialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QResizeEvent>
#include <QTableWidget>
#include <QVBoxLayout>

CWSetupKVR::CWSetupKVR(QWidget* parent) : CWSetup(parent) {
    setObjectName(QStringLiteral("CWSetupKVR"));
    border_ = setupui::named<QGroupBox>(this, 1063);
    list_ = setupui::makeParamList(border_);
    auto* inner = new QVBoxLayout(border_);
    inner->addWidget(list_);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(border_, 1);
    const char* names[3] = {"1176", "1177", "1417"};
    for (int i = 0; i < 3; ++i) {
        labels_[i] = dmui::label(this, names[i], {});
        outer->addWidget(labels_[i]);
    }
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OnDblClkList(row); });
}

CWSetupKVR::~CWSetupKVR() = default;

bool CWSetupKVR::Create(QWidget* host, CCfgDevice* device, const XCKVRHardware* hardware) {
    CWSetup::CreatePage(host, device);
    if (device && hardware)
        hardware_ = hardware->Word();
    setParent(host);
    border_->setTitle(dmui::text(253));
    return true;
}

int CWSetupKVR::Finish() {
    rows_ = KvrParamRows();
    refresh();
    return 1;
}

bool CWSetupKVR::SetSetup(CReadSetupKVR* image, int memType, int batteryTime_s) {
    if (image)
        rows_.SetSetup(*image, memType, batteryTime_s, hardware_);
    refresh();
    return true;
}

bool CWSetupKVR::GetSetup(CReadSetupKVR& image, CDevice* driver, int, int& batteryTime_s) {
    int refusal = 0;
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
    labels_[0]->setText(m_stdRecords);
    labels_[1]->setText(m_recordingTime);
    labels_[2]->setText(m_variableCount);
}

void CWSetupKVR::refresh() {
    setupui::fillParamList(list_, rows_.Rows());
    setupui::sizeParamList(list_, *this, 75);
}

void CWSetupKVR::resizeEvent(QResizeEvent* event) {
    CWSetup::resizeEvent(event);
    setupui::sizeParamList(list_, *this, 75);
}

void CWSetupKVR::OnDblClkList(int index) {
    if (index < 0 || index >= static_cast<int>(rows_.Rows().size()))
        return;
    // The step of the row runs also when its editor was cancelled.
    rows_.Rows()[static_cast<size_t>(index)]->Edit();
    const KvrEditOutcome out = rows_.AfterEdit(static_cast<size_t>(index));
    if (out.message)
        setupui::box(GetResourceSource()->LoadText(out.message),
                     out.message == 5041 ? fx::messages::Kind::Information : fx::messages::Kind::Error);
    if (out.memoryChanged && UpdateMemoryInfo)
        UpdateMemoryInfo();
    refresh();
}
