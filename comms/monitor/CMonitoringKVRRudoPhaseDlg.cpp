/*
 * Draws the voltage and current phasors of three phases as arrows in four frames and lists their
 * magnitudes and angles in a table. The constructor builds frames, labels and diagrams,
 * OnInitDialog then sets the window beside its owner and gives the diagrams their looks, and
 * ArrangeControls runs again on each resize. OnValuesReady reads the array behind values_ and
 * rebuilds every arrow and table value from it, so that array must be up to date before the call.
 * The id tables at the top tie the control ids to table cells, diagrams and frames.
 */
#include "comms/monitor/CMonitoringKVRRudoPhaseDlg.h"

#include "comms/devices/CDeviceKVRRudo.h"
#include "comms/monitor/CMonitoringDlg.h"
#include "comms/shell/XCArrowsCtrl.h"
#include "comms/shell/XCLayout.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.1415926535; // the angles' own constant, not the full-precision pi
constexpr int kGap = kLayoutNamed - 1;
// Column 0 holds the row labels and columns 1-3 the phases L1-L3; row 0 is the header.
// OnValuesReady names the value cells by id again, so a change here must be made there too.
constexpr int kRowIds[5][4] = {{1515, 1512, 1513, 1514},
                               {1508, 1489, 1490, 1491},
                               {1509, 1505, 1502, 1503},
                               {1510, 1492, 1493, 1494},
                               {1511, 1504, 1506, 1507}};
// The row labels of the table, rows 1-4.
const char* const kRowLabels[4] = {"V(V)", "V\u00B0", "I (A)", "V^I\u00B0"};
// Diagram ids, in the order of Diagram(n).
constexpr int kDiagramIds[8] = {125, 129, 126, 129, 127, 130, 128, 130};
// Diagrams 2k and 2k + 1 share a frame, the even one for voltages and the odd one for currents.
// Ids 129 and 130 each occur twice among the diagrams, so a diagram is told apart by its index,
// not by its id.
constexpr int kFrameOf[8] = {1488, 1488, 1496, 1496, 1497, 1497, 1498, 1498};

// Weight and slant are the caller's choice, whatever the name says. Sizes are pixels, and the
// style hint asks for a sans-serif substitute where Arial is not installed.
QFont boldArial(int pixels, bool bold, bool italic) {
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

} // namespace

// Keeps a pointer to `values`, not a copy, so the owner's array must outlive this window. The
// window flags ask for a title bar without a close button.
CMonitoringKVRRudoPhaseDlg::CMonitoringKVRRudoPhaseDlg(CCfgDevice& device, CDeviceKVR* driver, const LiveValues& values,
                                                       QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), device_(&device), driver_(driver),
      values_(&values) {
    setObjectName(QStringLiteral("326"));
    setSizeGripEnabled(true);
    setMinimumSize(kMinWidth, kMinHeight);
    for (int id : {1498, 1497, 1496, 1488, 1495}) {
        auto* frame = new QGroupBox(this);
        frame->setObjectName(QString::number(id));
        frames_[id] = frame;
    }
    for (const auto& row : kRowIds)
        for (int id : row) label(id)->setText(QStringLiteral("-"));
    // The corner cell where header row and label column meet stays empty.
    label(1515)->clear();
    for (int n = 0; n < 8; ++n) {
        auto* d = new XCArrowsCtrl(frames_[kFrameOf[n]]);
        d->setObjectName(QString::number(kDiagramIds[n]));
        d->style.labelFont = boldArial(15, false, true);
        // The current diagram lies over the voltage diagram of its frame.
        diagrams_[size_t(n)] = d;
    }
}

CMonitoringKVRRudoPhaseDlg::~CMonitoringKVRRudoPhaseDlg() {
    driver_ = nullptr;
    values_ = nullptr;
    device_ = nullptr;
}

// Creates the label on first use and returns the same one afterwards; the dialog is its parent and
// deletes it. FieldText and Control only look ids up, so an unknown id gives them an empty text or
// null.
QLabel* CMonitoringKVRRudoPhaseDlg::label(int id) {
    auto it = labels_.find(id);
    if (it != labels_.end()) return it->second;
    auto* l = new QLabel(this);
    l->setObjectName(QString::number(id));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labels_[id] = l;
    return l;
}

QString CMonitoringKVRRudoPhaseDlg::FieldText(int id) const {
    auto it = labels_.find(id);
    return it == labels_.end() ? QString() : it->second->text();
}

QWidget* CMonitoringKVRRudoPhaseDlg::Control(int id) const {
    if (auto it = frames_.find(id); it != frames_.end()) return it->second;
    if (auto it = labels_.find(id); it != labels_.end()) return it->second;
    return nullptr;
}

void CMonitoringKVRRudoPhaseDlg::OnInitDialog() {
    if (QWidget* owner = parentWidget()) {
        const QRect r = owner->frameGeometry();
        // The height follows the owner's but does not go below kMinHeight: an owner 420 high still
        // gives 500.
        resize(kMinWidth, std::max(owner->height(), kMinHeight));
        move(0, r.top());
        show();
        owner->move(kMinWidth, r.top());
        owner->raise();
    } else {
        show();
    }
    // Only the current diagrams, the odd ones, take this scale, and this class reads it nowhere
    // else, so a later change of scale2 does not reach an open window.
    for (int n = 1; n < 8; n += 2) Diagram(n).style.fullScale = CDeviceKVRRudo::scale2.load();
    ArrangeControls();
    for (int n = 0; n < 8; ++n) {
        XCArrowsCtrl& d = Diagram(n);
        d.style.background = QColor(255, 255, 255);
        d.style.headAngle = 0.785398175;
        d.style.headStyle = 2;
        // The voltage diagram lies underneath and carries the bitmap and axes for both; the
        // current diagram over it adds none of its own.
        if (n % 2 == 0) {
            d.SetBitmap(327);
            d.style.showAxes = true;
        }
    }
    for (int r = 0; r < 4; ++r) label(kRowIds[r + 1][0])->setText(QString::fromUtf8(kRowLabels[r]));
    label(1512)->setText(QStringLiteral("L1"));
    label(1513)->setText(QStringLiteral("L2"));
    label(1514)->setText(QStringLiteral("L3"));
    for (int id : {1512, 1513, 1514, 1508, 1509, 1510, 1511}) label(id)->setFont(boldArial(16, true, false));
}

// The voltage diagram leaves 2 px at the frame's edges and 8 px more at the top, and the max keeps
// a tiny frame from giving a negative size. In a 100 x 200 frame the current square has side
// min(132, 224) / 2 = 66 and is raised so that it stays over the voltages.
void CMonitoringKVRRudoPhaseDlg::placeDiagrams(QGroupBox* frame, XCArrowsCtrl& voltage, XCArrowsCtrl& current) {
    const int w = frame->width(), h = frame->height();
    const QRect inside(2, 2 + 8, std::max(0, w - 4), std::max(0, h - 4 - 8));
    voltage.setGeometry(inside);
    const int side = std::min(w + 32, h + 24) / 2;
    const QPoint centre = inside.center();
    current.setGeometry(centre.x() - side / 2, centre.y() - side / 2, side, side);
    voltage.show();
    current.show();
    current.raise();
}

void CMonitoringKVRRudoPhaseDlg::ArrangeControls() {
    // The layouts are dropped at the end; the frames and cells keep their places.
    XCVerticalLayout outer(this);
    outer.SetOuterMargins(kLayoutNamed, kLayoutNamed);
    auto* phases = new XCHoritzontalLayout(this);
    phases->AddWindow(frames_[1496], 33);
    phases->AddSpace(kGap);
    phases->AddWindow(frames_[1497], 34);
    phases->AddSpace(kGap);
    phases->AddWindow(frames_[1498], 33);
    auto* table = new XCVerticalLayout(this);
    table->SetFrame(frames_[1495], kLayoutNamed, false);
    // The label column holds its widest label whole in the labels' font: a tenth of the window is narrower
    // than "V^I°" and cut it to "/^I°".
    const QFontMetrics metrics(boldArial(16, true, false));
    int widest = 0;
    for (const char* text : kRowLabels) widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(text)));
    // Pixels become millimetres, rounded up so that the column is not narrower than the text: 44
    // px at 4 px per mm gives 11, passed as -11 because a negative size means fixed.
    const int labelColumn = -int(std::ceil((widest + 4) / XCLayout::Metrics().pxPerMmX)); // [mm], as a fixed size
    for (int r = 0; r < 5; ++r) {
        auto* row = new XCHoritzontalLayout(this);
        row->AddWindow(label(kRowIds[r][0]), labelColumn);
        for (int c = 1; c < 4; ++c) row->AddWindow(label(kRowIds[r][c]), c == 2 ? 34 : 33);
        table->AddLayout(row, kGap);
        if (r < 4) table->AddSpace(kGap);
    }
    outer.AddSpace(kGap);
    outer.AddWindow(frames_[1488], 60);
    outer.AddSpace(kGap);
    outer.AddLayout(phases, 40);
    outer.AddSpace(kGap);
    outer.AddLayout(table, 0);
    outer.AddSpace(kLayoutNamed);
    outer.Arrange(rect());
    // The table's frame is a sibling of the cells, so it goes to the bottom of the stack to leave
    // them visible.
    frames_[1495]->lower();
    // The diagrams are placed by hand from the size of their frames, so this has to follow
    // Arrange.
    for (int n = 0; n < 8; n += 2) placeDiagrams(frames_[kFrameOf[n]], Diagram(n), Diagram(n + 1));
    update();
}

void CMonitoringKVRRudoPhaseDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A resize that comes before the constructor has created the diagrams is skipped, since
    // ArrangeControls dereferences them.
    if (diagrams_[0]) ArrangeControls();
}

void CMonitoringKVRRudoPhaseDlg::OnValuesReady(int) {
    if (!driver_ || !values_) return;
    for (XCArrowsCtrl* d : diagrams_) d->RemoveAllArrows();
    const LiveValues& v = *values_;
    // Values 153, 157 and 163 are decimal exponents for voltages, currents and angles; the cast
    // drops any fraction, so 3 gives a factor of 1000.
    const auto power = [&](int index) { return std::pow(10.0, int(v[size_t(index)])); };
    const double ev = power(153), ei = power(157), ea = power(163);
    const auto rad = [](double degrees) { return degrees * kPi / 180; };
    const double v2 = v[158] * ea, v3 = v[159] * ea;
    const double angles[3] = {v[160] * ea, v[161] * ea, v[162] * ea};
    // V1 is the reference at 0, and the other two are drawn at the negative of the angle the table
    // shows: 120 in the table is an arrow at -120.
    const double drawnV[3] = {0, -v2, -v3};
    const QColor colours[3] = {QColor(0, 0, 255), QColor(255, 0, 0), QColor(0, 255, 0)};
    const int magnitudeCells[2][3] = {{1489, 1490, 1491}, {1492, 1493, 1494}};
    const int voltageAngleCells[3] = {1505, 1502, 1503}, currentAngleCells[3] = {1504, 1506, 1507};
    const auto degrees = [](double value) { return CMonitoringDlg::Format(value, 8, 8) + QChar(0x00B0); };
    for (int p = 0; p < 3; ++p) {
        XCArrowsCtrl::CArrow arrow;
        const double volts = v[size_t(150 + p)] * ev, amps = v[size_t(154 + p)] * ei;
        arrow.Set(volts, rad(drawnV[p]), colours[p], QStringLiteral("V%1").arg(p + 1), 4);
        Diagram(0).AddArrow(arrow);
        Diagram(2 + 2 * p).AddArrow(arrow);
        // A current's angle is counted from its own voltage: with V2 drawn at -120 and an angle of
        // 30, I2 points to -150 while its cell shows 30.
        arrow.Set(amps, rad(drawnV[p] - angles[p]), colours[p], QStringLiteral("I%1").arg(p + 1), 4);
        Diagram(1).AddArrow(arrow);
        Diagram(3 + 2 * p).AddArrow(arrow);
        label(magnitudeCells[0][p])->setText(CMonitoringDlg::Format(volts, 8, 8));
        label(magnitudeCells[1][p])->setText(CMonitoringDlg::Format(amps, 8, 8));
        label(voltageAngleCells[p])->setText(p == 0 ? QStringLiteral("0") : degrees(p == 1 ? v2 : v3));
        label(currentAngleCells[p])->setText(degrees(angles[p]));
    }
    for (XCArrowsCtrl* d : diagrams_) d->update();
}
