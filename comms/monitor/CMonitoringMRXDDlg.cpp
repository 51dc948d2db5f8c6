/*
 * Shows one MRXD meter in a single window whose layout depends on what the meter says about
 * itself. The constructor asks for the relay setup and firmware version before it builds the
 * fields; OnInitDialog later uses both answers to hide what the meter lacks and then sets the
 * ready flag. From then on each refresh paints the window's own values and texts, and starts a
 * separate read for the relay states. Download and delete stop the worker first and start a new
 * one afterwards. The driver pointer may be null, in which case the constructor's queries are
 * skipped and StartMonitoring returns false.
 */
#include "comms/monitor/CMonitoringMRXDDlg.h"

#include "comms/devices/CDeviceMRXD.h"
#include "comms/devices/ui/CDownFileMRXDDlg.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/FormatText.h"
#include "platform/messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <string>

std::function<void(CDeviceMRXD&, CCfgDevice&, QWidget*)> CMonitoringMRXDDlg::runDownload =
    [](CDeviceMRXD& driver, CCfgDevice& device, QWidget* parent) {
        CDownFileMRXDDlg dialog(driver, device, parent);
        dialog.exec();
    };

namespace {

QGroupBox* group(QWidget* parent, int id, int textId) {
    auto* g = new QGroupBox(CMonitoringDlg::Text(textId), parent);
    g->setObjectName(QString::number(id));
    return g;
}

// Null for any other code tells UpdateMaxDemandUnit to leave the titles as they are.
const char* demandUnit(int code) {
    switch (code) {
    case 20: return " (A)";
    case 21: return " (kW)";
    case 26: return " (kVA)";
    default: return nullptr;
    }
}

} // namespace

CMonitoringMRXDDlg::CMonitoringMRXDDlg(CCfgDevice& device, CDeviceMRXD* driver, LiveConnection& connection,
                                       QWidget* parent, bool maxDemand)
    : CMonitoringDlg(maxDemand ? kMrxdMDWindow : kMrxdWindow, connection, parent), device_(device),
      driver_(driver), md_(maxDemand) {
    setProperty("helpId", 96);
    LiveRecord& polled = Connection().polled;
    // The worker writes the clock, and in the MD window the peak time, straight into members of
    // this window, so it must have ended before they are destroyed.
    polled.texts[LiveRecord::kClock] = clock_.Sink();
    if (md_) polled.texts[LiveRecord::kDemandTime] = peakTime_.Sink();
    // A silent meter takes seconds here: the main dialog stays served meanwhile.
    if (driver_) RunAside([this] {
        // The setup type's coils, three times whatever they answer (450 ms to answer each): the last answer counts.
        for (int i = 0; i < 3; ++i) {
            uint8_t r[256] = {};
            // The relay count sits in the upper four bits of byte 3: 0x10 gives 1 and 0x20 gives
            // 2. An unanswered try keeps the earlier value, which starts at 2.
            if (MrxdSendRequest(31, nullptr, r, 450)) relays_ = int8_t(r[3]) >> 4;
        }
        const int waits[3] = {250, 500, md_ ? 1000 : 2000};
        // Zero stands for a meter that never answered, and OnInitDialog then hides the neutral
        // current. Without a driver this code does not run and the initial 100 has the same
        // effect.
        version100_ = 0;
        // Each try waits longer than the one before, and the first answer ends the loop. A silent
        // meter costs up to 2750 ms here, or 1750 ms in the MD window.
        for (int w : waits) {
            uint8_t r[256] = {};
            if (!MrxdSendRequest(2, nullptr, r, w)) continue;
            // Four characters from offset 4 are parsed, so "1.08" becomes 108.
            version100_ = VersionHundredths(std::string_view(reinterpret_cast<const char*>(r) + 4, 4));
            break;
        }
    });

    QGridLayout* grid = MeterTable();
    // Distortion rows.
    grid->addWidget(Static(1083), 9, 0);
    // Columns 1-3 of the two added rows take fields 1114-1116 and 1117-1119, which ShowValues
    // fills from slots 75-80.
    grid->addWidget(Static(1084), 10, 0);
    SetField(1083, Text(519));
    SetField(1084, Text(520));
    for (int c = 0; c < 3; ++c) {
        grid->addWidget(Static(1114 + c), 9, c + 1);
        grid->addWidget(Static(1117 + c), 10, c + 1);
    }

    auto* energies = new QHBoxLayout;
    const struct {
        int id, text, first;
    } energyGroups[] = {{103, 292, 1239}, {107, 293, 1241}, {1133, 294, 1243}};
    // Each group stacks two fields with consecutive ids, so the table names only the first: 1239
    // stands for 1239 and 1240.
    for (const auto& e : energyGroups) {
        QGroupBox* g = group(this, e.id, e.text);
        auto* v = new QVBoxLayout(g);
        v->addWidget(Static(e.first));
        v->addWidget(Static(e.first + 1));
        energies->addWidget(g);
    }
    QGroupBox* demand = group(this, 1134, 426);
    auto* dv = new QVBoxLayout(demand);
    dv->addWidget(Static(1245));
    // Fields 1131, 1120, 1132 and 1153 join the layout only in the MD window, so later code
    // touches them only behind the same flag.
    if (md_) {
        dv->addWidget(Static(1131));
        dv->addWidget(Static(1120));
        dv->addWidget(Static(1132));
        dv->addWidget(Static(1153));
        SetField(1131, Text(591));
        SetField(1132, Text(342));
        Static(1153)->setFont(SmallFont());
    }
    energies->addWidget(demand);

    auto* extras = new QHBoxLayout;
    QGroupBox* relayGroup = group(this, 1135, 0);
    auto* rg = new QGridLayout(relayGroup);
    rg->addWidget(Static(1246), 0, 0);
    rg->addWidget(Static(1247), 0, 1);
    rg->addWidget(Static(1248), 1, 0);
    rg->addWidget(Static(1250), 1, 1);
    SetField(1246, QString::fromStdString(FormatText(387, {int64_t(1)})));
    SetField(1248, QString::fromStdString(FormatText(387, {int64_t(2)})));
    // Black until read, whatever the desktop's colours.
    for (int id : {1247, 1250}) Static(id)->setStyleSheet(QStringLiteral("color: rgb(0, 0, 0)"));
    extras->addWidget(relayGroup);
    QGroupBox* neutral = group(this, 1136, 584);
    (new QVBoxLayout(neutral))->addWidget(Static(1249));
    // Hidden until OnInitDialog has compared the firmware version.
    neutral->hide();
    extras->addWidget(neutral);

    QGridLayout* info = InfoTable(true);
    QHBoxLayout* buttons = ButtonRow({{2, 306, 158, [this] { reject(); }},
                                      {1043, 276, 173, [this] { OnReceive(); }},
                                      {1197, 393, 159, [this] { OnDelete(); }}});

    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(energies);
    top->addLayout(extras);
    top->addLayout(info);
    top->addWidget(Static(1180));
    top->addLayout(buttons);
    SetLiveTitle(device.GetName());
}

bool CMonitoringMRXDDlg::StartMonitoring() {
    if (!driver_) return false;
    uint8_t reply[256] = {};
    uint8_t serial[256] = {};
    bool answered = false, serialAnswered = false;
    RunAside([&] {
        // Each request gets up to three tries of 4000 ms and stops at its first answer. The two
        // results are kept apart, so one missing answer does not blank the other field.
        for (int i = 0; i < 3 && !answered; ++i) answered = MrxdSendRequest(2, nullptr, reply, 4000);
        for (int i = 0; i < 3 && !serialAnswered; ++i) serialAnswered = MrxdSendRequest(3, nullptr, serial, 4000);
    });
    // The meter pads its version text with zero bytes: they are not characters to show.
    QString version = QString::fromLatin1(reinterpret_cast<const char*>(reply) + 3, 6);
    version.remove(QChar(0));
    SetField(1150, answered ? version : QStringLiteral("ERR "));
    // Without an answer the field says so, as the version field does.
    SetField(1152, serialAnswered ? QStringLiteral("  %1").arg(BigEndian32(serial + 3), 4, 10, QLatin1Char('0'))
                                  : QStringLiteral("ERR "));
    // A failed version or serial request does not prevent this start; only the lack of a worker
    // makes the method return false.
    if (!Connection().Adopt(CDeviceMRXD::StartMonitoringThread(device_, Connection().polled))) {
        ShowMeterErrorValues();
        return false;
    }
    return true;
}

void CMonitoringMRXDDlg::OnInitDialog() {
    if (!Connection().Running()) ShowMeterErrorValues();
    ResetValues(Values());
    if (driver_) {
        // No relays hides both pairs and disables the group, one relay hides only the second pair,
        // and any other count shows both.
        const bool one = relays_ == 1, none = relays_ == 0;
        Static(1246)->setVisible(!none);
        Static(1247)->setVisible(!none);
        Static(1248)->setVisible(!none && !one);
        Static(1250)->setVisible(!none && !one);
        findChild<QGroupBox*>(QStringLiteral("1135"))->setEnabled(!none);
    }
    // Version "1.02" gives 102 and stays hidden; "1.03" gives 103 and is shown.
    const bool neutral = version100_ >= 103;
    findChild<QGroupBox*>(QStringLiteral("1136"))->setVisible(neutral);
    Static(1249)->setVisible(neutral);
    // Set last, after the start values and the visibility of the fields are settled.
    Connection().polled.ready = true;
}

void CMonitoringMRXDDlg::ShowValues() {
    const LiveValues& v = Values();
    const auto put = [&](int id, int index) { SetField(id, Format(v[size_t(index)], 8, 8), true); };
    // Slots 4-29 go to fields 1088-1113 and slots 75-80 to 1114-1119, each range in order. The
    // energies below take only the first two slots of each six: 41-42, 47-48 and 53-54.
    for (int i = 4; i <= 29; ++i) put(1088 + i - 4, i);
    for (int i = 75; i <= 80; ++i) put(1114 + i - 75, i);
    put(1239, 41);
    put(1240, 42);
    put(1241, 47);
    put(1242, 48);
    put(1243, 53);
    put(1244, 54);
    put(1245, 59);
    if (md_) {
        put(1120, 65);
        SetField(1153, QString::fromStdString(peakTime_.Get()));
    }
    put(1249, 119);
    SetField(1148, QString::fromStdString(clock_.Get()));
    UpdateMaxDemandUnit();
    // The relays beside the worker; the fields change when the answer comes.
    QPointer<CMonitoringMRXDDlg> self(this);
    // The answer can arrive after the window is gone, so the callback holds a QPointer, which
    // becomes null with the window. A failed read leaves the last relay states on display.
    Connection().SideRead([](uint8_t* reply) { return MrxdSendRequest(29, nullptr, reply, 4000); },
                          [self](bool ok, const uint8_t* reply) {
                              if (self && ok) self->showRelays(reply);
                          });
}

void CMonitoringMRXDDlg::showRelays(const uint8_t* reply) {
    const int ids[2] = {1247, 1250};
    for (int r = 0; r < 2; ++r) {
        // Bit 0 belongs to relay 1 and bit 1 to relay 2. A byte of 2 therefore shows relay 1 with
        // text 388 in green and relay 2 with text 389 in blue.
        relay_[r] = reply[3] >> r & 1;
        SetField(ids[r], Text(relay_[r] ? 389 : 388), true);
        Static(ids[r])->setStyleSheet(relay_[r] ? QStringLiteral("color: rgb(0, 0, 255)")
                                                : QStringLiteral("color: rgb(0, 200, 0)"));
    }
}

// Compares slots 62-64 in turn with the last code kept, and rewrites the titles only after a
// difference. Code 21, for example, appends " (kW)" to the group title and, in the MD window, to
// the peak label.
void CMonitoringMRXDDlg::UpdateMaxDemandUnit() {
    bool changed = false;
    for (int i = 62; i <= 64; ++i) {
        const int code = int(Values()[size_t(i)]);
        if (code != kept_) {
            kept_ = code;
            changed = true;
        }
    }
    if (!changed) return;
    const char* unit = demandUnit(kept_);
    if (!unit) return;
    findChild<QGroupBox*>(QStringLiteral("1134"))->setTitle(Text(426) + QLatin1String(unit));
    if (md_) SetField(1131, Text(591) + QLatin1String(unit));
}

void CMonitoringMRXDDlg::OnReceive() {
    StopAndWait();
    if (driver_) runDownload(*driver_, device_, this);
    StartMonitoring();
}

void CMonitoringMRXDDlg::OnDelete() {
    // The worker ends before the question, so the delete requests do not mix with its polling; a
    // No skips them and goes on to the restart.
    StopAndWait();
    if (AskBeforeLoss(device_.GetName(), 522)) {
        uint8_t reply[256] = {};
        bool second = false;
        // Request 5 is sent only after request 4 was answered, and success needs both answers.
        RunAside([&] { second = MrxdSendRequest(4, nullptr, reply, 4000) && MrxdSendRequest(5, nullptr, reply, 4000); });
        // The meter's answer decides: silence is reported, not passed over.
        fx::messages::show(Text(second ? 521 : 5075).toStdString(), Text(207).toStdString());
    }
    // If no new worker starts, the window closes rather than stay open without readings.
    if (!Connection().Adopt(CDeviceMRXD::StartMonitoringThread(device_, Connection().polled))) accept();
}

void CMonitoringMRXDDlg::reject() {
    // Disabled before the wait, so no button can start another action while the worker is ending.
    for (int id : {2, 1043, 1197})
        if (QPushButton* b = FindButton(id)) b->setEnabled(false);
    StopAndWait();
    QDialog::reject();
}
