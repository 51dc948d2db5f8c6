/*
 * Shows how a file receive advances and collects the user's wish to cancel it. The receiving code
 * drives it through Requested, Begin, Update and Message and polls CheckAbort. Update and
 * CheckAbort both process pending events, which keeps the window alive while the caller is busy.
 * Cancel, the close box and reject only set cancel_, so the window stays up until its owner
 * removes it.
 */
#include "portables/plugin/TTMonitorInfoDlg.h"

#include "portables/plugin/textos.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <climits>

namespace fieldkit {
namespace {

QString q(int id) { return QString::fromStdString(texto(id)); }

// The bar counts in ints; a length past that is shown in KiB.
int barValue(int64_t v, int64_t length) { return static_cast<int>(length > INT_MAX ? v / 1024 : v); }

} // namespace

TTMonitorInfoDlg::TTMonitorInfoDlg(QWidget* owner) : QDialog(owner, Qt::Tool) {
    setObjectName(QStringLiteral("TTMonitorInfoDlg"));
    setWindowTitle(q(txt::kDescargando));
    setModal(true);
    auto* grid = new QGridLayout(this);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("LStatus"));
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("LFileName"));
    auto* zero = new QLabel(QStringLiteral("0"), this);
    zero->setObjectName(QStringLiteral("LZero"));
    length_ = new QLabel(this);
    length_->setObjectName(QStringLiteral("LLength"));
    length_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("PBProgress"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    cancelButton_ = new QPushButton(q(txt::kCancelar), this);
    cancelButton_->setObjectName(QStringLiteral("BCancel"));
    grid->addWidget(status_, 0, 0, 1, 2);
    grid->addWidget(name_, 1, 0, 1, 2);
    grid->addWidget(zero, 2, 0);
    grid->addWidget(length_, 2, 1);
    grid->addWidget(bar_, 3, 0, 1, 2);
    grid->addWidget(cancelButton_, 4, 0, 1, 2, Qt::AlignHCenter);
    connect(cancelButton_, &QPushButton::clicked, this, &TTMonitorInfoDlg::CancelClick);
    setMinimumWidth(340);
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Override cursors form a stack in Qt, so this undoes exactly the one that Update pushed, and
// nothing if Update never ran.
TTMonitorInfoDlg::~TTMonitorInfoDlg() {
    if (busy_) QApplication::restoreOverrideCursor();
}

// Events handled here can lead back into Update or CheckAbort; the flag makes such a nested call
// return at once.
void TTMonitorInfoDlg::pump() {
    if (pumping_) return;
    pumping_ = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    pumping_ = false;
}

void TTMonitorInfoDlg::Requested(const std::string& name) {
    show();
    raise();
    // A length of -1 leaves the bar and the length label untouched, and begun_ stays false until
    // Begin.
    Update(name, -1, 0);
}

void TTMonitorInfoDlg::Begin(const std::string& name, int64_t length_bytes) {
    begun_ = true;
    show();
    raise();
    Update(name, length_bytes, 0);
}

void TTMonitorInfoDlg::Update(const std::string& name, int64_t length_bytes, int64_t done_bytes) {
    if (!busy_) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        busy_ = true;
    }
    done_ = done_bytes;
    name_->setText(QStringLiteral("%1 : %2").arg(q(txt::kNombreFichero), QString::fromStdString(name)));
    if (length_bytes >= 0) {
        length_->setText(QString::number(length_bytes));
        // A length of 3 GiB exceeds INT_MAX, so the range becomes 0 to 3145728 KiB. The minimum of
        // 1 is for an empty file, as Qt shows a range of 0 to 0 as an endless busy bar.
        bar_->setRange(0, std::max(1, barValue(length_bytes, length_bytes)));
        bar_->setValue(barValue(std::min(done_bytes, length_bytes), length_bytes));
    }
    repaint();
    pump();
}

void TTMonitorInfoDlg::Message(const std::string& text) {
    status_->setText(QString::fromStdString(text));
    status_->repaint();
}

bool TTMonitorInfoDlg::CheckAbort() {
    pump();
    return cancel_;
}

void TTMonitorInfoDlg::CancelClick() { cancel_ = true; }

void TTMonitorInfoDlg::closeEvent(QCloseEvent* event) {
    cancel_ = true;
    event->ignore();
}

// Escape ends up here; without a call to QDialog::reject the window isn't hidden.
void TTMonitorInfoDlg::reject() { cancel_ = true; }

} // namespace fieldkit
