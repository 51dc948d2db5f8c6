/*
 * Shows a Kolvane device's live readings and relay states in a main window, and opens modal
 * windows for its energies and its tariff table. StartMonitoring asks for serial number and
 * version, then starts the worker whose readings each window's ShowValues turns into cell texts.
 * Index 40 of the values is the page: 0 for the main window, 1 for energies, 2 to 4 for the tariff
 * periods and -1 during a change. The download and the secondary windows both end in a new
 * StartMonitoring, so the worker must have stopped before that point.
 */
#include "comms/monitor/CMonitoringKolvaneDlg.h"

#include "comms/devices/CDeviceKolvane.h"
#include "comms/devices/ui/CDownFileKolvaneDlg.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/FormatText.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/numbers.h"

#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The default runs the download dialog modally, so OnReceive goes on only once it has closed.
// Being a replaceable function, it lets OnReceive run with another download step.
std::function<void(CDeviceKolvane&, CCfgDevice&, QWidget*)> CMonitoringKolvaneDlg::runDownload =
    [](CDeviceKolvane& driver, CCfgDevice& device, QWidget* parent) {
        CDownFileKolvaneDlg dialog(driver, device, parent);
        dialog.exec();
    };

namespace {

QString formatted(int id, const char* prefix) {
    return QString::fromStdString(FormatText(id, {std::string(prefix)}));
}

// Writes the page both to the window's values and to the polled record. Only the polled record is
// shared through the lock, so the first write stays outside it.
void setPage(CMonitoringDlg& w, double page) {
    w.Values()[40] = page;
    std::lock_guard<std::mutex> g(w.Connection().polled.lock);
    w.Connection().polled.values[40] = page;
}

// A relay's colour: green when set, blue when clear, black while unread (-1).
QString relayStyle(int state) {
    return state < 0 ? QStringLiteral("color: rgb(0, 0, 0)")
                     : state ? QStringLiteral("color: rgb(0, 200, 0)") : QStringLiteral("color: rgb(0, 0, 255)");
}

// The page's first reading, or the bound, with the windows alive.
void awaitFirstReading(LiveConnection& c, int bound_ms) {
    // Waits until the link state is no longer 0, the bound has passed or the worker has stopped.
    // Each step runs a nested event loop for 100 ms, so the windows go on painting, where a plain
    // sleep would freeze them. The lock is held just for the single read, which leaves the record
    // free between steps. The bound is tested between steps, so the wait can overrun it by about
    // one step.
    const int64_t until = fx::clock::now_ms() + bound_ms;
    const auto read = [&c] {
        std::lock_guard<std::mutex> g(c.polled.lock);
        return c.polled.values[LiveRecord::kLinkState] != 0;
    };
    while (!read() && fx::clock::now_ms() < until && c.Running()) {
        QEventLoop loop;
        fx::Timer step;
        step.setSingleShot(true);
        step.onTimeout([&loop] { loop.quit(); });
        step.start(100);
        loop.exec();
    }
}

} // namespace

// `lineVoltages` chooses the template and also adds the block for L12, L23 and L31; ShowValues and
// openSecondary test the same flag later.
CMonitoringKolvaneDlg::CMonitoringKolvaneDlg(CCfgDevice& device, CDeviceKolvane& driver, LiveConnection& connection,
                                             QWidget* parent, bool lineVoltages)
    : CMonitoringDlg(lineVoltages ? kKolvaneWindow : kKolvaneOldWindow, connection, parent), device_(device),
      driver_(driver), lineVoltages_(lineVoltages) {
    setProperty("helpId", 21);
    // Clock texts reach the window through this sink; ShowValues and the secondary windows'
    // showClock read them back from clock_.
    Connection().polled.texts[LiveRecord::kClock] = clock_.Sink();

    auto* grid = new QGridLayout;
    const int heads[] = {1076, 1080, 1081, 1082}, headTexts[] = {278, 279, 280, 281};
    for (int c = 0; c < 4; ++c) {
        grid->addWidget(Static(heads[c]), 0, c + 1);
        SetField(heads[c], Text(headTexts[c]));
    }
    // Rows: label, first value control, how many values.
    const struct {
        int label, first, count;
    } rows[] = {{1072, 1088, 3}, {1075, 1092, 3}, {1077, 1096, 4}, {1073, 1100, 4},
                {1074, 1104, 4}, {1078, 1108, 3}, {1130, 1112, 1}};
    int row = 1;
    for (const auto& r : rows) {
        grid->addWidget(Static(r.label), row, 0);
        // Control ids run on within a row. A row with one value puts it in the fourth column, the
        // others fill from the first. The three-value rows leave 1091, 1095 and 1111 free, and the
        // line voltages use these.
        for (int i = 0; i < r.count; ++i) grid->addWidget(Static(r.first + i), row, r.count == 1 ? 4 : i + 1);
        ++row;
    }
    SetField(1072, Text(282));
    SetField(1075, Text(283));
    SetField(1078, Text(287));
    SetField(1130, Text(288));
    // The unit labels start without a prefix; setPowerLabels puts "k" in when the first values are
    // shown.
    SetField(1077, formatted(284, ""));
    SetField(1073, formatted(566, ""));
    SetField(1074, formatted(289, ""));
    if (lineVoltages_) {
        const int lineHeads[] = {1079, 1083, 1084};
        const char* names[] = {"L12", "L23", "L31"};
        for (int c = 0; c < 3; ++c) {
            grid->addWidget(Static(lineHeads[c]), row, c + 1);
            SetField(lineHeads[c], QString::fromLatin1(names[c]));
        }
        grid->addWidget(Static(1085), row + 1, 0);
        SetField(1085, Text(4069));
        const int cells[] = {1091, 1095, 1111};
        for (int c = 0; c < 3; ++c) {
            grid->addWidget(Static(cells[c]), row + 1, c + 1);
            SetField(cells[c], NotKnown());
        }
    }

    auto* relays = new QGridLayout;
    // The state ids do not follow one sequence, since the first is 1403. ShowValues repeats this
    // list in the same order, relay 1 first, and the two must stay alike.
    const int labels[] = {1246, 1248, 1250, 1252}, states[] = {1403, 1249, 1251, 1253};
    for (int r = 0; r < 4; ++r) {
        relays->addWidget(Static(labels[r]), r, 0);
        relays->addWidget(Static(states[r]), r, 1);
        SetField(labels[r], QString::fromStdString(FormatText(387, {int64_t(r + 1)})));
        Static(states[r])->setStyleSheet(relayStyle(-1));
    }
    QGridLayout* info = InfoTable(true);
    auto* middle = new QHBoxLayout;
    middle->addLayout(relays);
    middle->addLayout(info);

    QHBoxLayout* buttons = ButtonRow({{2, 306, 158, [this] { reject(); }},
                                      {1043, 276, 173, [this] { OnReceive(); }},
                                      {3, 427, 234, [this] { OnEnergies(); }},
                                      {4, 428, 303, [this] { OnRate(); }}});

    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(middle);
    top->addWidget(Static(1180));
    top->addLayout(buttons);
    SetLiveTitle(device.GetName());
}

// Each request that fails leaves its "ERROR" text standing and does not keep the worker from
// starting. Only a worker that cannot be adopted makes the result false, with the error shown in
// the cells.
bool CMonitoringKolvaneDlg::StartMonitoring() {
    QString serial = QStringLiteral("ERROR"), version = QStringLiteral("ERROR");
    RunAside([&] {
        uint8_t reply[256] = {};
        // The serial number is the four bytes from offset 3, high byte first. The version is the
        // two bytes from the same offset, in tenths: 0 and 123 give 12.3.
        if (CDeviceKolvane::SendRequest(4, nullptr, reply, 7500)) serial = QString::number(BigEndian32(reply + 3));
        if (CDeviceKolvane::SendRequest(5, nullptr, reply, 7500))
            version = QString::fromStdString(fx::numbers::formatFixed((reply[3] << 8 | reply[4]) / 10.0, 1));
    });
    SetField(1152, serial);
    SetField(1150, version);
    if (!Connection().Adopt(CDeviceKolvane::StartMonitoringThread(device_, Connection().polled))) {
        ShowErrorValues();
        return false;
    }
    return true;
}

void CMonitoringKolvaneDlg::OnInitDialog() {
    if (!Connection().Running()) ShowErrorValues();
    ResetValues(Values());
    Connection().polled.ready = true;
}

// Leaves out the line-voltage cells 1091, 1095 and 1111, which are laid out only with
// lineVoltages_ set; there they keep what they last showed.
void CMonitoringKolvaneDlg::ShowErrorValues() {
    for (int id = 1088; id <= 1112; ++id)
        if (id != 1091 && id != 1095 && id != 1111) SetField(id, QStringLiteral("ERROR"), true);
    EnableActions(false);
}

void CMonitoringKolvaneDlg::setPowerLabels(const char* prefix) {
    SetField(1077, formatted(330, prefix));
    SetField(1074, formatted(360, prefix));
    SetField(1073, formatted(566, prefix));
}

void CMonitoringKolvaneDlg::ShowValues() {
    setPowerLabels("k");
    const LiveValues& v = Values();
    const auto put = [&](int id, int index) { SetField(id, Format(v[size_t(index)], 8, 8), true); };
    // These three groups have three cells each, so values 7, 11 and 27 are not shown here.
    for (int i = 0; i < 3; ++i) {
        put(1088 + i, 4 + i);
        put(1092 + i, 8 + i);
        put(1108 + i, 24 + i);
    }
    // Values 12-23 fill three rows of four without a gap. Value 15 thus lands in 1099 and value 19
    // in 1103, the two that the tariff window reads the signs of P and Q from.
    for (int i = 0; i < 12; ++i) put(1096 + i, 12 + i);
    put(1112, 28);
    if (lineVoltages_) {
        put(1091, 0);
        put(1095, 1);
        put(1111, 2);
    }
    SetField(1148, QString::fromStdString(clock_.Get()));
    // The relay reply can come after the window has been destroyed, hence the guarded pointer. A
    // failed read leaves the relay cells as they were.
    QPointer<CMonitoringKolvaneDlg> self(this);
    Connection().SideRead([](uint8_t* reply) { return CDeviceKolvane::SendRequest(40, nullptr, reply, 7500); },
                          [self](bool ok, const uint8_t* reply) {
                              if (!self || !ok) return;
                              const int ids[] = {1403, 1249, 1251, 1253};
                              for (int r = 0; r < 4; ++r) {
                                  // Bit r belongs to relay r + 1: a byte of 5 (binary 0101) shows
                                  // relays 1 and 3 as set and 2 and 4 as clear.
                                  const int on = reply[4] >> r & 1;
                                  self->SetField(ids[r], Text(on ? 389 : 388), true);
                                  self->Static(ids[r])->setStyleSheet(relayStyle(on));
                              }
                          });
}

// The worker has to be stopped before the download talks to the device. Restarting also reads
// serial number and version again.
void CMonitoringKolvaneDlg::OnReceive() {
    StopAndWait();
    runDownload(driver_, device_, this);
    StartMonitoring();
}

void CMonitoringKolvaneDlg::OnEnergies() { openSecondary(false); }
void CMonitoringKolvaneDlg::OnRate() { openSecondary(true); }

// Takes the live view over to a secondary window and back. The page stays at -1 while the window
// is built, gets its real number just before the window is run, and returns to 0 once the window
// has been destroyed. The owner is disabled throughout, and a new worker then serves the main
// page.
void CMonitoringKolvaneDlg::openSecondary(bool rate) {
    setPage(*this, -1);
    setEnabled(false);
    ResetValues(Values());
    // Written again so that index 40 holds -1 whatever the reset put there.
    setPage(*this, -1);
    {
        std::unique_ptr<CKolvaneSecondaryDlg> window;
        if (rate) window = std::make_unique<CMonitoringKolvaneRateDlg>(*this);
        else window = std::make_unique<CMonitoringKolvaneEnergyDlg>(*this);
        if (!rate) {
            // Clearing the link state makes awaitFirstReading wait for a new reading instead of
            // accepting an old one. It must come before the page is set: cleared afterwards, it
            // could wipe out the first reading of the new page and the wait would last to its
            // bound. Without line voltages nobody waits, so the tariff window then leaves the
            // state alone.
            Values()[LiveRecord::kLinkState] = 0;
            std::lock_guard<std::mutex> g(Connection().polled.lock);
            Connection().polled.values[LiveRecord::kLinkState] = 0;
        } else if (lineVoltages_) {
            std::lock_guard<std::mutex> g(Connection().polled.lock);
            Connection().polled.values[LiveRecord::kLinkState] = 0;
        }
        setPage(*this, rate ? 2 : 1);
        if (lineVoltages_) awaitFirstReading(Connection(), kFirstReadingBound_ms);
        window->setEnabled(true);
        runModal(*window);
        // If the window is still visible after its modal run, done is called here, so that its
        // StopAndWait has run before the window is destroyed.
        if (window->isVisible()) window->done(QDialog::Accepted);
    }
    setPage(*this, 0);
    setEnabled(true);
    StartMonitoring();
}

void CMonitoringKolvaneDlg::reject() {
    // The buttons go dead first, so that no click can start another action while the worker is
    // being waited for.
    for (int id : {2, 1043, 3, 4})
        if (QPushButton* b = FindButton(id)) b->setEnabled(false);
    StopAndWait();
    QDialog::reject();
}

CKolvaneSecondaryDlg::CKolvaneSecondaryDlg(int templateId, int titleId, CMonitoringKolvaneDlg& owner)
    : CMonitoringDlg(templateId, owner, &owner), owner_(owner) {
    setProperty("helpId", 21);
    // The title is this window's own text, Text(381) and whatever follows the first Text(381) in
    // the owner's title. If that text were "X", an owner titled "Live X Meter 5" would give
    // "Energies, X Meter 5". Serial number and version are copied from the owner, which saves
    // asking the device again.
    setWindowTitle(Text(titleId) + QStringLiteral(", ") + Text(381) + owner.windowTitle().section(Text(381), 1));
    SetField(1150, owner.FieldText(1150));
    SetField(1152, owner.FieldText(1152));
}

void CKolvaneSecondaryDlg::showClock() { SetField(1148, QString::fromStdString(owner_.Clock().Get())); }

// QDialog's accept and reject both end here, so every such way out waits for the worker. The wait
// comes before QDialog::done, so monitoring has stopped by the time openSecondary goes on.
void CKolvaneSecondaryDlg::done(int result) {
    if (QPushButton* b = FindButton(2)) b->setEnabled(false);
    StopAndWait();
    QDialog::done(result);
}

// The returned layout has no parent yet; the caller must add it to its own layout, which then owns
// it.
QLayout* CKolvaneSecondaryDlg::InfoAndCancel() {
    auto* box = new QVBoxLayout;
    box->addLayout(InfoTable(true));
    box->addWidget(Static(1180));
    box->addLayout(ButtonRow({{2, 306, 158, [this] { reject(); }}}));
    return box;
}

CMonitoringKolvaneEnergyDlg::CMonitoringKolvaneEnergyDlg(CMonitoringKolvaneDlg& owner)
    : CKolvaneSecondaryDlg(297, 573, owner) {
    auto* grid = new QGridLayout;
    const int labels[] = {1059, 1060, 1278, 1279, 1280, 1281};
    for (int r = 0; r < 6; ++r) {
        grid->addWidget(Static(labels[r]), r, 0);
        // Cells are numbered row by row: row 2, column 3 is 1254 + 8 + 3 = 1265. ShowValues relies
        // on values 41-64 having the same order.
        for (int c = 0; c < 4; ++c) grid->addWidget(Static(1254 + 4 * r + c), r, c + 1);
    }
    setLabels(" ");
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(InfoAndCancel());
    if (!Connection().Running())
        for (int id = 1254; id <= 1277; ++id) SetField(id, QStringLiteral("ERROR"), true);
}

void CMonitoringKolvaneEnergyDlg::setLabels(const char* prefix) {
    const int labels[] = {1059, 1060, 1278, 1279, 1280, 1281};
    for (int r = 0; r < 6; ++r) SetField(labels[r], formatted(567 + r, prefix));
}

void CMonitoringKolvaneEnergyDlg::ShowValues() {
    setLabels("k");
    for (int i = 0; i < 24; ++i) SetField(1254 + i, Format(Values()[size_t(41 + i)], 8, 8), true);
    showClock();
}

CMonitoringKolvaneRateDlg::CMonitoringKolvaneRateDlg(CMonitoringKolvaneDlg& owner)
    : CKolvaneSecondaryDlg(298, 428, owner) {
    auto* grid = new QGridLayout;
    const int heads[] = {1292, 1293, 1294, 1295, 1083, 1084};
    for (int c = 0; c < 6; ++c) grid->addWidget(Static(heads[c]), 0, c + 1);
    for (int r = 0; r < 10; ++r) {
        // The tariff rows sit in their mark boxes 1357-1365 (1356 + tariff); the totals row has none.
        if (r < 9) {
            auto* mark = new QGroupBox(this);
            mark->setObjectName(QString::number(1357 + r));
            // The transparent border is as wide as the red one, so marking a row changes its
            // colour and not its size.
            mark->setStyleSheet(QStringLiteral("QGroupBox { border: 2px solid transparent; }"));
            grid->addWidget(mark, r + 1, 0, 1, 7);
            grid->addWidget(new QLabel(QString::number(r + 1), this), r + 1, 0);
        }
        // Cells are numbered down the columns here, ten to a column: column 2, row 4 is 1296 + 20
        // + 4 = 1320. ShowValues fills them in the same order from values 88-147.
        for (int c = 0; c < 6; ++c) grid->addWidget(Static(1296 + 10 * c + r), r + 1, c + 1);
    }
    setHeads("");
    period_ = new QComboBox(this);
    period_->setObjectName(QStringLiteral("1356"));
    for (int id : {580, 581, 582}) period_->addItem(Text(id));
    // Connected only after the entries are in: adding the first one changes the current index,
    // which would set page 2 while openSecondary still holds it at -1.
    connect(period_, &QComboBox::currentIndexChanged, this, &CMonitoringKolvaneRateDlg::OnPeriodChange);
    auto* current = new QGridLayout;
    const int labels[] = {1153, 1155, 1157}, texts[] = {583, 463, 462}, fields[] = {1154, 1156, 1158};
    for (int i = 0; i < 3; ++i) {
        current->addWidget(Static(labels[i]), i, 0);
        current->addWidget(Static(fields[i]), i, 1);
        SetField(labels[i], Text(texts[i]));
        SetField(fields[i], QStringLiteral("1"));
        Static(fields[i])->setFont(SmallFont());
    }
    // The box marked here must be the one tariff_ names, because ShowValues removes the mark from
    // box 1356 + tariff_ when the tariff changes.
    findChild<QGroupBox*>(QStringLiteral("1357"))->setStyleSheet(QStringLiteral("QGroupBox { border: 2px solid rgb(255, 0, 0); }"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(period_);
    top->addLayout(grid);
    top->addLayout(current);
    top->addLayout(InfoAndCancel());
    if (!Connection().Running())
        for (int id = 1296; id <= 1355; ++id) SetField(id, QStringLiteral("ERROR"), true);
}

void CMonitoringKolvaneRateDlg::setHeads(const char* prefix) {
    const int heads[] = {1292, 1293, 1294, 1295, 1083, 1084};
    for (int c = 0; c < 6; ++c) SetField(heads[c], formatted(574 + c, prefix));
}

// The periods 0, 1 and 2 become pages 2, 3 and 4; the cells keep the old period's numbers until
// the next ShowValues.
void CMonitoringKolvaneRateDlg::OnPeriodChange(int index) { setPage(*this, index + 2); }

void CMonitoringKolvaneRateDlg::ShowValues() {
    setHeads("k");
    const LiveValues& v = Values();
    for (int i = 0; i < 60; ++i) SetField(1296 + i, Format(v[size_t(88 + i)], 8, 8), true);
    const int tariff = int(v[148]);
    // Mark boxes exist only for tariffs 1 to 9, so this range keeps findChild from returning null.
    // With another number the last mark stays.
    if (tariff >= 1 && tariff <= 9 && tariff != tariff_) {
        SetField(1154, QString::number(tariff));
        findChild<QGroupBox*>(QString::number(1356 + tariff_))
            ->setStyleSheet(QStringLiteral("QGroupBox { border: 2px solid transparent; }"));
        findChild<QGroupBox*>(QString::number(1356 + tariff))
            ->setStyleSheet(QStringLiteral("QGroupBox { border: 2px solid rgb(255, 0, 0); }"));
        tariff_ = tariff;
    }
    const double p = v[15], q = v[19];
    SetField(1158, Text(p >= 0 ? 465 : 464));
    // P also chooses the first highlighted column: 0 for zero or positive, 1 for negative.
    directionColumn_ = p >= 0 ? 0 : 1;
    static const char* const quadrants[2][2] = {{"1", "4"}, {"2", "3"}}; // [P < 0][Q < 0]
    static const int columns[2][2] = {{2, 5}, {3, 4}};
    // Zero counts as positive for both signs. P = -5 and Q = 3 give quadrant "2" and column 3; in
    // each case the column is the quadrant's number plus one.
    SetField(1156, QString::fromLatin1(quadrants[p < 0][q < 0]));
    quadrantColumn_ = columns[p < 0][q < 0];
    colour();
    showClock();
}

// Only the current tariff's row is coloured: the direction and quadrant columns green, the other
// four red. With tariff 3 and columns 0 and 2, cells 1298 and 1318 are green. The empty style
// returns all other rows, the totals among them, to their normal colour, which also clears the
// previous tariff's row.
void CMonitoringKolvaneRateDlg::colour() {
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 6; ++c) {
            QString style;
            if (r == tariff_ - 1)
                style = c == directionColumn_ || c == quadrantColumn_ ? QStringLiteral("color: rgb(0, 200, 0)")
                                                                       : QStringLiteral("color: rgb(255, 0, 0)");
            Static(1296 + 10 * c + r)->setStyleSheet(style);
        }
}
