/*
 * Shows the clamp's live reading, its time and current, and refreshes it by timer while the window
 * is visible. Showing the window starts the timer and hiding it stops it. Each tick stops the
 * timer, asks the device for one reading with a temporary pump installed, shows the values or an
 * error, and starts the timer again. The interval therefore runs from the end of one tick to the
 * start of the next.
 */
#include "portables/plugin/TTMonitorPLKForm.h"

#include "portables/link/clamp.h"
#include "portables/plugin/textos.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace fieldkit {
namespace {

QString q(int id) { return QString::fromStdString(texto(id)); }

// Returns the label inside the sunken frame, not the frame, because the label is what each tick
// rewrites. Row 1 lies below the captions in row 0.
QLabel* valuePanel(QWidget* parent, QGridLayout* grid, int column, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(panel);
    auto* value = new QLabel(panel);
    value->setObjectName(QLatin1String(name));
    value->setAlignment(Qt::AlignCenter);
    layout->addWidget(value);
    grid->addWidget(panel, 1, column);
    return value;
}

} // namespace

TTMonitorPLKForm::TTMonitorPLKForm(QWidget* owner, TDevPLK* device)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint), device_(device) {
    setObjectName(QStringLiteral("TTMonitorPLKForm"));
    setWindowTitle(q(txt::kTituloMonitor));
    auto* grid = new QGridLayout(this);
    QFont bold = font();
    bold.setBold(true);
    auto caption = [&](int id, int column, const char* name) {
        auto* l = new QLabel(q(id), this);
        l->setObjectName(QLatin1String(name));
        l->setFont(bold);
        grid->addWidget(l, 0, column);
    };
    caption(txt::kFechaHora, 0, "LTituloFecha");
    caption(txt::kCorriente, 1, "LTituloCorriente");
    fecha_ = valuePanel(this, grid, 0, "LFecha");
    corriente_ = valuePanel(this, grid, 1, "LCorriente");
    fecha_->setMinimumWidth(160);
    corriente_->setMinimumWidth(100);
    auto* ok = new QPushButton(q(txt::kAceptar), this);
    ok->setObjectName(QStringLiteral("BOK"));
    grid->addWidget(ok, 2, 0, 1, 2, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    timer_.setInterval(kInterval_ms);
    timer_.onTimeout([this] { Timer1Timer(); });
    adjustSize();
    if (owner) move(owner->geometry().center() - rect().center());
}

TTMonitorPLKForm::~TTMonitorPLKForm() {
    timer_.stop();
    device_ = nullptr;
}

void TTMonitorPLKForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    timer_.start();
}

void TTMonitorPLKForm::hideEvent(QHideEvent* event) {
    timer_.stop();
    QDialog::hideEvent(event);
}

void TTMonitorPLKForm::Timer1Timer() {
    // Stopped during the tick: the waits pump events, and a tick must never start inside another.
    timer_.stop();
    if (!device_) return;
    // While a silent device is waited for, the window still takes its OK; once it is gone the wait ends.
    const std::function<bool()> previous = device_->Pump();
    device_->SetPump([this] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return !isVisible();
    });
    char data[71];
    ClampReading reading;
    // Decoding is tried only on data that Monitor reported as received; either failure shows the
    // error text in both fields.
    const bool read = device_->Monitor(data) && DecodeReading(data, reading);
    // The temporary pump captures this form, so it must not stay installed on a device that can
    // outlive the form.
    device_->SetPump(previous);
    if (read) {
        fecha_->setText(QString::fromStdString(ReadingTimeText(reading.clock)));
        corriente_->setText(QStringLiteral("%1 A").arg(reading.current_A));
    } else {
        fecha_->setText(q(txt::kError));
        corriente_->setText(q(txt::kError));
    }
    repaint();
    // OK may have closed the window during the wait. hideEvent has then already stopped the timer,
    // and an unconditional start would keep polling the device for a hidden window.
    if (isVisible()) timer_.start();
}

} // namespace fieldkit
