/*
 * Shows a recorder's live values in a grid, one row per value, and keeps them current with a
 * timer. The constructor fills the labels once through ReadValues and then starts the timer, whose
 * handler stops it, reads again and restarts it. While the device is waited for, ReadValues lets
 * events through, so the window can be closed in the middle of a pass. done() then sets closed_,
 * which ends the wait and keeps the timer from starting again.
 */
#include "portables/plugin/TTervanaMonitor.h"

#include "portables/link/tervana.h"
#include "portables/plugin/textos.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace fieldkit {
namespace {

struct Row {
    const char* value;
    const char* caption;
    int text;
};
// Row i must describe the value that LiveValueAt(i) and ReadLiveValue(i) mean: the index alone
// ties caption, command and label together.
const Row kRows[kLiveValues] = {
    {"LRVI", "LTension", txt::kTvMonTension},           {"LRII", "LIntensidad", txt::kTvMonIntensidad},
    {"LWAI", "LPotenciaActiva", txt::kTvMonActiva},     {"LWRI", "LPotenciaReactiva", txt::kTvMonReactiva},
    {"LWPI", "LPotenciaAparente", txt::kTvMonAparente}, {"LCFI", "LCosenoPhi", txt::kTvMonCoseno},
    {"LRHI", "LFrecuencia", txt::kTvMonFrecuencia},     {"LRFI", "LFlickerWA", txt::kTvMonFlicker},
    {"LRDI", "LDistorsion", txt::kTvMonDistorsion},     {"LRVQ", "LCalidadTension", txt::kTvMonCalidad},
    {"LRUS", "LSemiciclosMicrocortes", txt::kTvMonSemiciclos},
    {"LRUI", "LIntervalosMicrocortes", txt::kTvMonIntervalos},
};

} // namespace

TTervanaMonitor::TTervanaMonitor(QWidget* owner, TDevTervana* device) : QDialog(owner), device_(device) {
    setObjectName(QStringLiteral("TTervanaMonitor"));
    setWindowTitle(QString::fromStdString(texto(txt::kTvMonitorizar)));
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < kLiveValues; ++i) {
        auto* caption = new QLabel(QString::fromStdString(texto(kRows[i].text)), this);
        caption->setObjectName(QLatin1String(kRows[i].caption));
        // Until its first reading arrives, a label shows the command that asks for the value.
        auto* value = new QLabel(QLatin1String(LiveValueAt(i).command), this);
        value->setObjectName(QLatin1String(kRows[i].value));
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(90);
        grid->addWidget(caption, i, 0);
        grid->addWidget(value, i, 1);
        values_.push_back(value);
    }
    auto* exit = new QPushButton(QString::fromStdString(texto(txt::kTvSalir)), this);
    exit->setObjectName(QStringLiteral("BSalir"));
    grid->addWidget(exit, kLiveValues, 0, 1, 2, Qt::AlignHCenter);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    Timer1.setInterval(kInterval_ms);
    Timer1.onTimeout([this] { Timer1Timer(); });
    adjustSize();
    ReadValues();
    // Started only after the first pass, since that pass handles events and a tick could begin a
    // second one inside it.
    Timer1.start();
}

TTervanaMonitor::~TTervanaMonitor() {
    Timer1.stop();
    device_ = nullptr;
}

// Exit, Escape and the close button all end here, so closed_ is set whichever way the window goes.
void TTervanaMonitor::done(int result) {
    closed_ = true;
    Timer1.stop();
    QDialog::done(result);
}

bool TTervanaMonitor::ReadValues() {
    if (!device_) return false;
    // While a silent recorder is waited for, the window still takes its Exit; once it is closed the wait ends.
    const std::function<bool()> previous = device_->Pump();
    device_->SetPump([this] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return closed_;
    });
    bool all = true;
    for (int i = 0; i < kLiveValues && all; ++i) {
        std::string text;
        all = device_->ReadLiveValue(i, text);
        if (all) values_[static_cast<size_t>(i)]->setText(QString::fromStdString(text));
    }
    // Put back after a failure too: the lambda holds this and must not stay in a device that
    // outlives the window.
    device_->SetPump(previous);
    return all;
}

void TTervanaMonitor::Timer1Timer() {
    // Stopped during the pass: the waits pump events, and a pass must never start inside another.
    Timer1.stop();
    ReadValues();
    repaint();
    // The interval counts from the end of a pass: if one takes 3 s, the next begins 4 s after it
    // began.
    if (!closed_) Timer1.start();
}

} // namespace fieldkit
