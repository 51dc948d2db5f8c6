/*
 * Builds and runs the live window for the KVR drivers, with rows, control ids and buttons chosen
 * by the template id. The constructor lays out the cells, StartMonitoring reads the identification
 * and then hands the driver's polling thread to the connection, and OnInitDialog resets the
 * displayed record. From then on a good cycle passes through OnCopied to ShowValues, which writes
 * record entries into the cells by id. Receiving and deleting both stop the worker, use the link
 * themselves and start polling again; closing stops it for good.
 */
#include "comms/monitor/CMonitoringKVRDlg.h"

#include "comms/devices/CDeviceKVRRudo.h"
#include "comms/monitor/CMonitoringKVRRudoPhaseDlg.h"
#include "comms/devices/ui/CDownFileKVRDlg.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/FormatText.h"
#include "platform/messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

// Blocks until the dialog is closed, which OnReceive relies on when it restarts polling right
// after the call.
std::function<void(CDeviceKVR&, CCfgDevice&, QWidget*)> CMonitoringKVRDlg::runDownload =
    [](CDeviceKVR& driver, CCfgDevice& device, QWidget* parent) {
        CDownFileKVRDlg dialog(driver, device, parent);
        dialog.exec();
    };

namespace {

QString prefixed(int id, double exponent) {
    return QString::fromStdString(FormatText(id, {CMonitoringKVRDlg::Prefix(exponent)}));
}

// The row layout of each window: label, its text, and the value controls L1, L2, L3 (and three-phase).
struct Row {
    int label, text;
    std::vector<int> cells;
};

// The ids here must match those ShowValues writes. A 0 leaves the grid cell empty but keeps its
// column, so a lone value such as 1112 stays under the last heading.
std::vector<Row> rowsOf(int window) {
    switch (window) {
    case 143:
        return {{1072, 282, {1088, 1089, 1090, 1091}}, {1075, 283, {1092, 1093, 1094, 1095}},
                {1077, 284, {1096, 1097, 1098, 1099}}, {1073, 285, {1100, 1101, 1102, 1103}},
                {1074, 286, {1104, 1105, 1106, 1107}}, {1079, 289, {1181, 1182, 1183, 1113}},
                {1078, 287, {1108, 1109, 1110, 1111}}, {1130, 288, {0, 0, 0, 1112}}};
    case 213: return {{1072, 282, {1088, 1089, 1090, 1091}}, {1130, 288, {0, 0, 0, 1112}}};
    case 275:
    case 299:
    case 313: {
        // The ids do not run in order here, so ShowValues maps them through tables. For 313 two
        // more rows go in at index 8, right after 1130, and push the 1083 row down.
        std::vector<Row> rows = {
            {1072, 282, {1088, 1089, 1090}}, {1075, 283, {1100, 1101, 1102}}, {1077, 284, {1103, 1104, 1105}},
            {1073, 285, {1107, 1113, 1114}}, {1074, 286, {1116, 1117, 1118}}, {1079, 289, {0, 0, 1120}},
            {1078, 287, {1108, 1109, 1110}}, {1130, 288, {0, 0, 1112}},   {1083, 519, {1091, 1092, 1093}},
            {1086, 520, {1106, 1111, 1115}}, {1084, 523, {1094, 1095, 1096}}, {1085, 524, {1097, 1098, 1099}}};
        // The neutral values beside the frequency, in the L3 column.
        if (window == 313) rows.insert(rows.begin() + 8, {{1131, 590, {0, 0, 1119}}, {1132, 584, {0, 0, 1121}}});
        return rows;
    }
    // Template 274 lands here; the `full` test in ShowValues leaves it with this short set of
    // rows.
    default:
        return {{1072, 282, {1088, 1089, 1090}}, {1083, 519, {1091, 1092, 1093}}, {1130, 288, {0, 0, 1112}},
                {1084, 523, {1094, 1095, 1096}}, {1085, 524, {1097, 1098, 1099}}};
    }
}

} // namespace

// Drops the fraction and goes toward zero to a multiple of three, as % keeps the sign: 5 gives 3,
// 7 gives 6, -4 gives -3 and -2 gives 0.
int CMonitoringKVRDlg::EnergyExponent(double index41) {
    const int e = int(index41);
    return e - e % 3;
}

std::string CMonitoringKVRDlg::Prefix(double exponent) {
    // Takes the low byte as a signed number, so 253 and -3 both give "m". An exponent without a
    // case of its own, 4 or 9 for instance, gives "E".
    switch (int8_t(uint8_t(int64_t(exponent) & 0xFF))) {
    case -3: return "m";
    case 0: return "";
    case 3: return "k";
    case 6: return "M";
    default: return "E";
    }
}

CMonitoringKVRDlg::CMonitoringKVRDlg(int templateId, CCfgDevice& device, CDeviceKVR& driver,
                                     LiveConnection& connection, QWidget* parent)
    : CMonitoringDlg(templateId, connection, parent), device_(device), driver_(driver) {
    setProperty("helpId", templateId == 143 ? 21 : templateId == 213 ? 22 : 79);
    // The sink holds the address of `clock_`, so the worker must have ended before this window is
    // destroyed.
    Connection().polled.texts[LiveRecord::kClock] = clock_.Sink();
    auto* grid = new QGridLayout;
    const int heads[] = {1076, 1080, 1081, 1082}, headTexts[] = {278, 279, 280, 281};
    for (int c = 0; c < (rudo() ? 3 : 4); ++c) {
        grid->addWidget(Static(heads[c]), 0, c + 1);
        SetField(heads[c], Text(headTexts[c]));
    }
    int r = 1;
    for (const Row& row : rowsOf(templateId)) {
        grid->addWidget(Static(row.label), r, 0);
        SetField(row.label, Text(row.text));
        // Column 0 holds the label, so cell c goes into column c + 1.
        for (size_t c = 0; c < row.cells.size(); ++c)
            if (row.cells[c]) {
                grid->addWidget(Static(row.cells[c]), r, int(c) + 1);
                valueCell(row.cells[c]);
            }
        ++r;
    }
    auto* body = new QHBoxLayout;
    body->addLayout(grid);
    // Comes after the rows were filled, to replace the "-" in cells that no refresh writes to.
    if (templateId == 143) for (int id : {1181, 1182, 1183}) SetField(id, QString(8, ' '));
    QVBoxLayout* energyColumn = nullptr;
    if (templateId == 143 || energies()) {
        energyColumn = new QVBoxLayout;
        // The KVR's groups carry their captions from the start; the energy windows' captions come with the
        // prefix of the first good cycle.
        const int groups[] = {103, 107, 1133}, texts[] = {292, 293, 294};
        // Each group takes two ids in a row, "+" then "-": from 1114 the third group gets 1118 and
        // 1119, from 1366 it gets 1370 and 1371.
        const int first = energies() ? 1366 : 1114;
        for (int g = 0; g < 3; ++g) {
            auto* box = new QGroupBox(energies() ? QString() : Text(texts[g]), this);
            box->setObjectName(QString::number(groups[g]));
            auto* v = new QGridLayout(box);
            v->addWidget(new QLabel(QStringLiteral("+"), box), 0, 0);
            v->addWidget(Static(first + 2 * g), 0, 1);
            v->addWidget(new QLabel(QStringLiteral("-"), box), 1, 0);
            v->addWidget(Static(first + 1 + 2 * g), 1, 1);
            valueCell(first + 2 * g);
            valueCell(first + 1 + 2 * g);
            energyColumn->addWidget(box);
        }
        body->addLayout(energyColumn);
    }
    std::vector<ButtonDef> buttons = {{2, 306, 158, [this] { reject(); }},
                                       {1043, 276, 173, [this] { OnReceive(); }}};
    // The same condition as in ActionButtons, so the delete button is switched on and off wherever
    // it exists.
    if (templateId == 143 || energies()) buttons.push_back({1197, 393, 159, [this] { OnDeleteEnergies(); }});
    auto* top = new QVBoxLayout(this);
    top->addLayout(body);
    top->addWidget(Static(1180));
    top->addLayout(InfoTable(true));
    if (energies()) {
        // Delete, receive and close stacked at the right edge under the counters; made close first, so that the
        // first focus is close's and never delete's.
        auto* stack = new QVBoxLayout;
        for (const ButtonDef& def : buttons) stack->insertLayout(0, ButtonRow({def}));
        energyColumn->addStretch();
        energyColumn->addLayout(stack);
    } else {
        top->addLayout(ButtonRow(buttons));
    }
    SetLiveTitle(device.GetName());
}

// `phase_` is a member and goes before the QObject base, so the phase window has left this
// window's children by the time Qt deletes those.
CMonitoringKVRDlg::~CMonitoringKVRDlg() = default;

void CMonitoringKVRDlg::valueCell(int id) {
    // Right-aligned, and "-" until the first refresh: not read yet is not nothing.
    Static(id)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetField(id, NotKnown());
}

std::vector<int> CMonitoringKVRDlg::ActionButtons() const {
    if (TemplateId() == 143 || energies()) return {1043, 1197};
    return {1043};
}

// Needs the link free and the previous worker joined, so a restart comes after StopAndWait. The
// identification is asked before Adopt, while no worker polls. A failed identification leaves
// "ERROR" in its field and does not prevent polling.
bool CMonitoringKVRDlg::StartMonitoring() {
    uint8_t reply[256] = {};
    // Takes offsets `from` up to but not including `to`, then overwrites offset 2 of the reply:
    // from "AB3456789012", text(2, 12) gives "0456789012". `from` may be at most 2, or the index
    // would wrap.
    const auto text = [&](int from, int to) {
        // Offset 2 reads '0'; a reply too short for its offsets is no identification.
        std::string t(reinterpret_cast<const char*>(reply) + from, size_t(to - from));
        t[size_t(2 - from)] = '0';
        return QString::fromLatin1(t.data(), int(t.size()));
    };
    const auto length = [&] { return int(std::char_traits<char>::length(reinterpret_cast<const char*>(reply))); };
    QString serial = QStringLiteral("ERROR"), version = QStringLiteral("ERROR");
    // The lambda works on locals by reference, which holds because RunAside returns after it has
    // ended. It runs off the GUI thread, so the fields are set afterwards.
    RunAside([&] {
        if (driver_.SendCommand("IDF", reply, 7000) && length() >= 12) serial = text(2, 12);
        // Cleared between commands because length() counts to the first zero: bytes left from a
        // longer reply would count as part of the next.
        std::fill(std::begin(reply), std::end(reply), 0);
        // "VER" is asked when "VEX" fails or its reply is too short, and yields six characters
        // instead of eight.
        if (driver_.SendCommand("VEX", reply, 7000) && length() >= 9) {
            version = text(1, 9);
        } else {
            std::fill(std::begin(reply), std::end(reply), 0);
            if (driver_.SendCommand("VER", reply, 7000) && length() >= 7) version = text(1, 7);
        }
    });
    SetField(1152, serial);
    SetField(1150, version);
    // The plain windows poll with the KVR loop ("RAL") even on the KVR-Rudo driver the connection made: their
    // analysers refuse "MON".
    LiveRecord& polled = Connection().polled;
    // The explicit CDeviceKVR:: calls that class's own function even if the driver overrides it.
    // Without a joinable thread nothing polls, so the values show the error and the buttons go
    // off.
    if (!Connection().Adopt(rudo() ? driver_.StartMonitoringThread(polled) : driver_.CDeviceKVR::StartMonitoringThread(polled))) {
        ShowErrorValues();
        return false;
    }
    return true;
}

// Expects StartMonitoring to have been tried, since Running tells whether a worker was adopted.
// `phase_` stays null unless both conditions below hold, which is why the other methods test it.
void CMonitoringKVRDlg::OnInitDialog() {
    if (!Connection().Running()) ShowErrorValues();
    ResetValues(Values());
    Connection().polled.ready = true;
    if (rudo() && CDeviceKVRRudo::pollRfa) {
        phase_ = std::make_unique<CMonitoringKVRRudoPhaseDlg>(device_, &driver_, phasorValues_, this);
        phase_->OnInitDialog();
    }
}

// Called under the polled record's lock. Copies the entries from index 150 on, and leaves the
// lower part of `phasorValues_` as it was.
void CMonitoringKVRDlg::OnCopied(const LiveValues& polled) {
    if (phase_) std::copy(polled.begin() + 150, polled.end(), phasorValues_.begin() + 150);
}

// Template 143 has cells for the base's whole range 1088-1119. The others mark the short list
// below, and their remaining cells keep what they show.
void CMonitoringKVRDlg::ShowErrorValues() {
    if (TemplateId() == 143) {
        CMonitoringDlg::ShowErrorValues();
        return;
    }
    const std::vector<int> ids = TemplateId() == 213 ? std::vector<int>{1088, 1089, 1090, 1091, 1112}
                                                     : std::vector<int>{1088, 1089, 1090, 1091, 1092, 1112};
    for (int id : ids) SetField(id, QStringLiteral("ERROR"), true);
    EnableActions(false);
}

void CMonitoringKVRDlg::ShowValues() {
    const LiveValues& v = Values();
    const auto put = [&](int id, int index) { SetField(id, Format(v[size_t(index)], 8, 8), true); };
    switch (TemplateId()) {
    case 143:
        // The id is the index plus 1084: entry 4 goes to 1088, 28 to 1112 and 35 to 1119.
        for (int i = 4; i <= 35; ++i) put(1088 + i - 4, i);
        break;
    case 213:
        for (int i = 4; i <= 7; ++i) put(1088 + i - 4, i);
        put(1112, 28);
        break;
    default: {
        const bool full = TemplateId() != 274;
        // Entry 83 scales the caption of this row, and entry 37 below scales the four captions
        // that share `power`, so unit and numbers change together.
        SetField(1072, prefixed(532, v[83]));
        for (int i = 0; i < 3; ++i) {
            put(1088 + i, 4 + i);
            put(1091 + i, 75 + i);
        }
        put(1112, 28);
        if (full) {
            const double power = v[37];
            SetField(1077, prefixed(330, power));
            SetField(1073, prefixed(331, power));
            SetField(1074, prefixed(332, power));
            SetField(1079, prefixed(333, power));
            const int current[] = {1100, 1101, 1102}, active[] = {1103, 1104, 1105}, inductive[] = {1107, 1113, 1114},
                      capacitive[] = {1116, 1117, 1118}, pf[] = {1108, 1109, 1110}, thd[] = {1106, 1111, 1115};
            for (int i = 0; i < 3; ++i) {
                put(current[i], 8 + i);
                put(active[i], 12 + i);
                put(inductive[i], 16 + i);
                put(capacitive[i], 20 + i);
                put(pf[i], 24 + i);
                put(thd[i], 78 + i);
            }
            if (energies()) {
                // Thirteen digits here and for the counters, where `put` would give eight.
                SetField(1120, Format(v[29], 13, 13), true);
                // The exponent is first brought to a multiple of three, as Prefix knows no others:
                // 5 becomes 3 and gives "k".
                const std::string prefix = Prefix(EnergyExponent(v[41]));
                const int groups[] = {103, 107, 1133};
                for (int g = 0; g < 3; ++g)
                    if (auto* box = findChild<QGroupBox*>(QString::number(groups[g])))
                        box->setTitle(QString::fromStdString(FormatText(344 + g, {prefix})));
                // Entries 30-35 fill the groups pairwise: 30 and 31 go to "+" and "-" of group
                // 103.
                for (int i = 0; i < 6; ++i) SetField(1366 + i, Format(v[size_t(30 + i)], 13, 13), true);
                if (TemplateId() == 313) {
                    put(1119, 0);
                    put(1121, 1);
                }
            } else {
                put(1120, 29);
            }
        }
        // Bit n of the low byte belongs to cell 1094 + n: a value of 5 shows "X" in 1094 and 1096
        // and "OK" in the other four.
        const int flags = int(int64_t(v[87]) & 0xFF);
        for (int n = 0; n < 6; ++n) SetField(1094 + n, flags >> n & 1 ? QStringLiteral("X") : QStringLiteral("OK"), true);
    }
    }
    SetField(1148, QString::fromStdString(clock_.Get()));
    // OnCopied has filled the phase window's values earlier in this same refresh, so it can draw
    // them now.
    if (phase_) phase_->OnValuesReady(0);
}

void CMonitoringKVRDlg::OnReceive() {
    StopAndWait();
    runDownload(driver_, device_, this);
    StartMonitoring();
}

// Polling stops before the question and resumes after it, whatever the answer.
void CMonitoringKVRDlg::OnDeleteEnergies() {
    StopAndWait();
    if (AskBeforeLoss(device_.GetName(), 522)) {
        uint8_t reply[256] = {};
        bool minus = false;
        // "CLEN" is not sent when "CLEP" fails, so `minus` is true after both succeeded.
        RunAside([&] { minus = driver_.SendCommand("CLEP", reply, 7000) && driver_.SendCommand("CLEN", reply, 7000); });
        // Success only when the analyser took both; otherwise the failure says so.
        fx::messages::show(Text(minus ? 521 : 5075).toStdString(), Text(207).toStdString());
    }
    StartMonitoring();
}

// QDialog sends Escape and the close of a visible window through here too. The buttons go off
// before the wait, and a window without 1197 skips it. The worker ends before the dialog does, as
// it may still write to `clock_`.
void CMonitoringKVRDlg::reject() {
    for (int id : {2, 1043, 1197})
        if (QPushButton* b = FindButton(id)) b->setEnabled(false);
    StopAndWait();
    QDialog::reject();
}
