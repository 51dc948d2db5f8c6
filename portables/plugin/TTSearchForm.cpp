/*
 * Shows which settings a search is trying and lets the user stop it. The search reports through
 * the Show methods, which pass their text to setValue for an immediate repaint, and calls
 * ProcessMessages so that Qt can handle clicks. CancelClick and closeEvent only set cancel_; the
 * search learns of it from the next ProcessMessages. Nothing here clears that flag, so one window
 * serves one search.
 */
#include "portables/plugin/TTSearchForm.h"

#include "portables/plugin/textos.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace fieldkit {
namespace {

QString q(int id) { return QString::fromStdString(texto(id)); }

QString caption(int id) { return q(id) + QStringLiteral(" : "); }

} // namespace

// Has no parent, so it centres itself on the primary screen. The move uses rect() and therefore
// has to follow adjustSize and the minimum width.
TTSearchForm::TTSearchForm() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TTSearchForm"));
    setWindowTitle(q(txt::kAutodetectar));
    // Modal: the main program's windows wait instead of losing their input to the search.
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(q(txt::kBuscando), this);
    title->setObjectName(QStringLiteral("LTitle"));
    layout->addWidget(title);
    auto label = [&](const char* name, int id) {
        auto* l = new QLabel(caption(id), this);
        l->setObjectName(QLatin1String(name));
        layout->addWidget(l);
        return l;
    };
    port_ = label("LPort", txt::kPuerto);
    speed_ = label("LSpeed", txt::kVelocidad);
    parity_ = label("LParity", txt::kParidad);
    stop_ = label("LStopBits", txt::kBitsStop);
    cancelButton_ = new QPushButton(q(txt::kCancelar), this);
    cancelButton_->setObjectName(QStringLiteral("BCancel"));
    layout->addWidget(cancelButton_, 0, Qt::AlignHCenter);
    connect(cancelButton_, &QPushButton::clicked, this, &TTSearchForm::CancelClick);
    adjustSize();
    setMinimumWidth(260);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
}

// Once cancelled the labels keep their last text. The repaint is immediate because a queued one
// would wait for the next ProcessMessages.
void TTSearchForm::setValue(QLabel* label, const QString& text) {
    if (cancel_) return;
    label->setText(text);
    label->repaint();
}

void TTSearchForm::ShowPort(int com, const std::string& path) {
    setValue(port_, QStringLiteral("%1 : COM%2").arg(q(txt::kPuerto)).arg(com));
    port_->setToolTip(QString::fromStdString(path));
}

void TTSearchForm::ShowSpeed(int speed) {
    setValue(speed_, QStringLiteral("%1 : %2 bps").arg(q(txt::kVelocidad)).arg(speed));
}

void TTSearchForm::ShowParity(int parity) {
    // 0 is none, 1 odd, 2 even; another code shows the error text.
    const int id = parity == 0 ? txt::kNinguna : parity == 1 ? txt::kImpar : parity == 2 ? txt::kPar : txt::kError;
    setValue(parity_, QStringLiteral("%1 : %2").arg(q(txt::kParidad), q(id)));
}

void TTSearchForm::ShowStopBits(int stopBits) {
    setValue(stop_, QStringLiteral("%1 : %2").arg(q(txt::kBitsStop)).arg(stopBits));
}

bool TTSearchForm::ProcessMessages() {
    // Handling events can lead back into this method. The inner call then skips the pumping and
    // just returns cancel_, so event loops do not nest.
    if (!pumping_) {
        pumping_ = true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        pumping_ = false;
    }
    return cancel_;
}

void TTSearchForm::CancelClick() { cancel_ = true; }

// Closing the window counts as Cancel.
void TTSearchForm::closeEvent(QCloseEvent* event) {
    cancel_ = true;
    event->accept();
}

} // namespace fieldkit
