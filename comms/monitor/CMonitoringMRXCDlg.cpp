/*
 * Runs two windows over one polling worker: the main one shows the instantaneous values, and the
 * tariff one uses the same connection with the record's page slot set to 1. The worker fills the
 * shared polled record and, through text sinks, the clock and demand texts; ShowValues then paints
 * from the window's own values and those texts. OnReceive, OnDeleteMaxDemand and the tariff
 * window's done wait for the worker to end before anything else uses the meter, and a new worker
 * is started afterwards. OnInitDialog sets the start values before it sets the ready flag.
 */
#include "comms/monitor/CMonitoringMRXCDlg.h"

#include "comms/devices/mrxc/CDeviceMRXC.h"
#include "comms/devices/mrxc/ui/CDownFileMRXCDlg.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/FormatText.h"
#include "platform/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

std::function<void(CDeviceMRXC&, CCfgDevice&, QWidget*)> CMonitoringMRXCDlg::runDownload =
    [](CDeviceMRXC& driver, CCfgDevice& device, QWidget* parent) {
        CDownFileMRXCDlg dialog(driver, device, parent);
        dialog.exec();
    };

namespace {

// Writes the page into both records so that they agree. Only the polled one is shared with the
// worker, so only that write takes the lock.
void setPage(CMonitoringDlg& w, double page) {
    w.Values()[CDeviceMRXC::kPage] = page;
    std::lock_guard<std::mutex> g(w.Connection().polled.lock);
    w.Connection().polled.values[CDeviceMRXC::kPage] = page;
}

void showText(int id) {
    fx::messages::show(CMonitoringDlg::Text(id).toStdString(), CMonitoringDlg::Text(207).toStdString());
}

} // namespace

CMonitoringMRXCDlg::CMonitoringMRXCDlg(CCfgDevice& device, CDeviceMRXC& driver, LiveConnection& connection,
                                       QWidget* parent)
    : CMonitoringDlg(kMrxcWindow, connection, parent), device_(device), driver_(driver) {
    setProperty("helpId", 17);
    LiveRecord& polled = Connection().polled;
    // The sinks write into members of this window, so the worker must have ended before the window
    // is destroyed.
    polled.texts[LiveRecord::kClock] = clock_.Sink();
    for (int i = 0; i < 6; ++i) polled.texts[size_t(CDeviceMRXC::kDemandTime + i)] = demand_[size_t(i)].Sink();

    QGridLayout* grid = MeterTable();

    QGridLayout* info = InfoTable(false);
    QHBoxLayout* buttons = ButtonRow({{2, 306, 158, [this] { reject(); }},
                                      {1043, 276, 173, [this] { OnReceive(); }},
                                      {3, 427, 234, [this] { OnTariffs(); }}});

    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(info);
    top->addWidget(Static(1180));
    top->addLayout(buttons);
    SetLiveTitle(device.GetName());
}

bool CMonitoringMRXCDlg::StartMonitoring() {
    uint8_t reply[256] = {};
    bool answered = false;
    RunAside([&] { answered = driver_.SendCommand("VER", reply, 4000) || driver_.SendCommand("VER", reply, 4000); });
    // The four version characters start at offset 3 of the reply. Two silent tries put "ERR " in
    // the field, but the worker is started all the same.
    SetField(1150, answered ? QString::fromLatin1(reinterpret_cast<const char*>(reply) + 3, 4) : QStringLiteral("ERR "));
    if (!Connection().Adopt(driver_.StartMonitoringThread(Connection().polled))) {
        ShowMeterErrorValues();
        return false;
    }
    return true;
}

void CMonitoringMRXCDlg::OnInitDialog() {
    if (!Connection().Running()) ShowMeterErrorValues();
    ResetValues(Values());
    // Set last, once the displayed values have their start state.
    Connection().polled.ready = true;
}

void CMonitoringMRXCDlg::OnValuesReady(int code) {
    // While the tariff window is open, a result is dropped here, so this window neither repaints
    // nor reacts to failures behind it.
    if (!suspended_) CMonitoringDlg::OnValuesReady(code);
}

void CMonitoringMRXCDlg::ShowValues() {
    // Slots 4-29 map in order to fields 1088-1113; slot 10, for example, goes to field 1094.
    for (int i = 4; i <= 29; ++i) SetField(1088 + i - 4, Format(Values()[size_t(i)], 8, 8), true);
    SetField(1148, QString::fromStdString(clock_.Get()));
}

void CMonitoringMRXCDlg::OnReceive() {
    StopAndWait();
    runDownload(driver_, device_, this);
    StartMonitoring();
}

void CMonitoringMRXCDlg::OnTariffs() {
    setPage(*this, 1);
    // The page and the flag are set before the tariff window exists, so this window ignores
    // results from then on.
    suspended_ = true;
    {
        CMonitoringMRXCRateDlg tariffs(*this);
        tariffs.OnInitDialog();
        runModal(tariffs);
        // StartMonitoring below relies on the old worker having ended. done sees to that, so it is
        // called here if the modal loop returned with the window still visible.
        if (tariffs.isVisible()) tariffs.done(QDialog::Accepted);
    }
    suspended_ = false;
    // The page goes back to 0 before the new worker starts, so its first cycle already belongs to
    // the main window.
    setPage(*this, 0);
    StartMonitoring();
}

void CMonitoringMRXCDlg::reject() {
    // The buttons go off before the wait, so none of them can begin another action while the
    // worker is ending.
    for (int id : {2, 1043, 3})
        if (QPushButton* b = FindButton(id)) b->setEnabled(false);
    StopAndWait();
    QDialog::reject();
}

CMonitoringMRXCRateDlg::CMonitoringMRXCRateDlg(CMonitoringMRXCDlg& owner)
    : CMonitoringDlg(233, owner, &owner), owner_(owner) {
    setProperty("helpId", 18);
    setWindowTitle(Text(428));
    auto* grid = new QGridLayout;
    const int heads[] = {1083, 1034, 1071};
    for (int t = 0; t < 3; ++t) {
        grid->addWidget(Static(heads[t]), 0, t + 1);
        SetField(heads[t], Text(431) + QStringLiteral(" ") + QString::number(t + 1));
    }
    // Rows: the energies (plus, minus by kind), then the date, time and value of the maximum demand.
    const struct {
        int label, text, name, first;
    } energies[] = {{1059, 290, 432, 1114}, {1060, 291, 432, 1115}, {1061, 290, 433, 1120},
                    {1035, 291, 433, 1121}, {1036, 290, 434, 1126}, {1062, 291, 434, 1127}};
    int row = 1;
    for (const auto& e : energies) {
        grid->addWidget(Static(e.label), row, 0);
        SetField(e.label, QString::fromStdString(FormatText(e.text, {GetResourceSource()->LoadText(e.name)})));
        // Each tariff takes two neighbouring ids, one per direction: the row that starts at 1114
        // uses 1114, 1116 and 1118, and the next row 1115, 1117 and 1119. ShowValues depends on
        // this interleaving.
        for (int t = 0; t < 3; ++t) grid->addWidget(Static(e.first + 2 * t), row, t + 1);
        ++row;
    }
    const int dates[] = {1173, 1171, 1174}, times[] = {1135, 1136, 1137}, demands[] = {1132, 1133, 1134};
    const struct {
        int label, text;
        const int* ids;
    } demandRows[] = {{1140, 430, dates}, {1189, 429, times}, {1146, 426, demands}};
    for (const auto& d : demandRows) {
        grid->addWidget(Static(d.label), row, 0);
        SetField(d.label, Text(d.text));
        for (int t = 0; t < 3; ++t) grid->addWidget(Static(d.ids[t]), row, t + 1);
        ++row;
    }
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = Button(1, 208, 158);
    QPushButton* del = Button(1197, 393, 159);
    buttons->addWidget(ok);
    buttons->addWidget(del);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(del, &QPushButton::clicked, this, &CMonitoringMRXCRateDlg::OnDeleteMaxDemand);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(Static(1180));
    top->addLayout(buttons);
}

void CMonitoringMRXCRateDlg::OnInitDialog() {
    {
        std::lock_guard<std::mutex> g(Connection().polled.lock);
        // Under the lock this zeroes slots 41-67 of the polled record, so an earlier page's
        // readings cannot pass for tariff values.
        ClearTariffValues(Connection().polled.values, Values());
    }
    // With the window's values as both arguments, its own slots 41-67 are zeroed too; the call
    // above cleared them only in the polled record.
    ClearTariffValues(Values(), Values());
    for (int i = 0; i < 6; ++i) owner_.DemandText(i).Set({});
    for (int id : {1135, 1136, 1137, 1173, 1171, 1174}) Static(id)->setFont(LargeFont());
}

void CMonitoringMRXCRateDlg::ShowValues() {
    // One run covers two blocks: slots 41-58 are the energies in fields 1114-1131, and slots 59-61
    // the maximum demands in fields 1132-1134.
    for (int i = 41; i <= 61; ++i) SetField(1114 + i - 41, Format(Values()[size_t(i)], 8, 6), true);
    UpdateMaxDemandUnit();
}

void CMonitoringMRXCRateDlg::UpdateMaxDemandUnit() {
    const int dates[] = {1173, 1171, 1174}, times[] = {1135, 1136, 1137};
    bool changed = false;
    for (int t = 0; t < 3; ++t) {
        const QString date = QString::fromStdString(owner_.DemandText(3 + t).Get());
        const QString time = QString::fromStdString(owner_.DemandText(t).Get());
        // A date text of "0" marks a tariff without a recorded demand: both fields show a
        // formatted zero and its unit slots are not consulted.
        if (date == QStringLiteral("0")) {
            SetField(dates[t], FormatInt(0, 8));
            SetField(times[t], FormatInt(0, 8));
            continue;
        }
        SetField(dates[t], date);
        SetField(times[t], time);
        // Slots 62-64 hold the kind of quantity for tariffs 1-3 and slots 65-67 the matching kilo
        // flag. Kind 0 with flag 1, for example, gives " (kW)".
        const int kind = int(Values()[size_t(62 + t)]);
        if (kind != kind_) {
            kind_ = kind;
            kilo_ = int(Values()[size_t(65 + t)]);
            changed = true;
        }
    }
    if (!changed) return;
    static const char* const units[3][2] = {{" (W)", " (kW)"}, {" (VA)", " (kVA)"}, {" (mA)", " (A)"}};
    // The kind indexes the table above, so a value outside 0-2 must leave here; the row label then
    // keeps its text.
    if (kind_ < 0 || kind_ > 2) return;
    SetField(1146, Text(426) + QString::fromLatin1(units[kind_][kilo_ ? 1 : 0]));
}

void CMonitoringMRXCRateDlg::OnDeleteMaxDemand() {
    // The worker ends before the question is asked, so the command below does not mix with its
    // polling. Answering No still leads to the restart at the end.
    StopAndWait();
    // What the meter holds is erased only on the person's Yes.
    if (AskBeforeLoss(owner_.Device().GetName(), 5251)) {
        uint8_t reply[256] = {};
        bool answered = false;
        RunAside([&] { answered = owner_.Driver().SendCommand("CMDX3", reply, 4000); });
        // The meter clears them whatever it answers; only its refusal ("ERR") or silence is a failure, and says why.
        const bool refused = answered && std::memcmp(reply + 3, "ERR", 3) == 0;
        // A refusal shows text 5076 and silence 5075, by way of GetErrorText codes 2 and 1.
        showText(answered && !refused ? 436 : GetErrorText(answered ? 2 : 1));
    }
    setPage(*this, 1);
    // Without a worker the window would show nothing new, so it closes and its owner tries a start
    // of its own.
    if (!Connection().Adopt(owner_.Driver().StartMonitoringThread(Connection().polled))) done(QDialog::Accepted);
}

void CMonitoringMRXCRateDlg::done(int result) {
    // accept and reject both end here, so this wait covers the OK button and the closing of the
    // window alike.
    StopAndWait();
    QDialog::done(result);
}
