#include "comms/setup/ui/CWSetupMRXC.h"

#include "comms/setup/CParamLBObj.h"
#include "comms/setup/CReadSetupMRXC.h"
#include "comms/setup/ui/ParamListView.h"
#include "comms/setup/ui/SetupWidgets.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkDialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QResizeEvent>
#include <QTableWidget>
#include <QVBoxLayout>


CWSetupMRXC::CWSetupMRXC(QWidget* parent) : CWSetup(parent) {
    setObjectName(QStringLiteral("CWSetupMRXC"));
    border_ = setupui::named<QGroupBox>(this, 1063);
    list_ = setupui::makeParamList(border_);
    status_ = dmui::label(this, "1417", {});
    auto* inner = new QVBoxLayout(border_);
    inner->addWidget(list_);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(border_, 1);
    outer->addWidget(status_);
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OnDblClkList(row); });
}

CWSetupMRXC::~CWSetupMRXC() = default;

int CWSetupMRXC::CreatePage(QWidget* host, CCfgDevice* device) {
    CWSetup::CreatePage(host, device);
    setParent(host);
    border_->setTitle(dmui::text(424));
    return 1;
}

int CWSetupMRXC::Finish() {
    rows_.clear();
    refresh();
    return 1;
}

bool CWSetupMRXC::SetSetup(CReadSetupMRXC* setup) {
    setup_ = setup;
    rows_ = setup ? MakeMrxcRows(*setup) : ParamRows{};
    refresh();
    return true;
}

bool CWSetupMRXC::GetSetup(CReadSetupMRXC& setup, bool sending) {
    if (const int refusal = WriteMrxcRows(rows_, setup, sending)) {
        setupui::box(GetResourceSource()->LoadText(refusal));
        return false;
    }
    return true;
}

void CWSetupMRXC::SetStatus(const QString& text) { status_->setText(text); }

void CWSetupMRXC::refresh() {
    setupui::fillParamList(list_, rows_);
    sizeColumns();
}

void CWSetupMRXC::sizeColumns() {
    setupui::sizeParamList(list_, *this, 65);
}

void CWSetupMRXC::resizeEvent(QResizeEvent* event) {
    CWSetup::resizeEvent(event);
    sizeColumns();
}

void CWSetupMRXC::OnDblClkList(int index) {
    if (index < 0 || index >= static_cast<int>(rows_.size()))
        return;
    CParamLBObj& row = *rows_[static_cast<size_t>(index)];
    row.Edit();
    switch (row.GetCode()) {
    case 327:
    case 328:
        if (setup_)
            if (const int refusal = CheckMrxcTriggerValue(row, static_cast<int>(setup_->GetParam(2))))
                setupui::box(GetResourceSource()->LoadText(refusal));
        break;
    case 1002:
        if (EnableVariableTabs) {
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
    refresh();
}
