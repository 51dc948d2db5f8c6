#include "comms/monitor/CAutoConnectWnd.h"

#include "comms/devices/CDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/CVelmoraMenu.h"
#include "comms/shell/DialmarkPictures.h"
#include "comms/shell/FormatText.h"
#include "platform/clock.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString text(int id) { return QString::fromStdString(GetResourceSource()->LoadText(id)); }

// The shipped picture, else a plain disc: green while idle, amber during a call.
QIcon trayIcon(int id) {
    const QImage picture = LoadPicture(id);
    if (!picture.isNull()) return QIcon(QPixmap::fromImage(picture));
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(id == 206 ? QColor(230, 150, 20) : QColor(40, 160, 60));
    painter.setPen(Qt::black);
    painter.drawEllipse(1, 1, 14, 14);
    return QIcon(p);
}

// Manual mode, the message log, exit: command, text, picture.
constexpr int kMenuItems[][3] = {{57, 5028, 252}, {75, 214, 251}, {58, 306, 241}};

} // namespace

CAutoConnectWnd::CAutoConnectWnd(const std::vector<CCfgDevice*>* devices, CAutoCall::DriverFactory drivers,
                                 QWidget* parent)
    : QWidget(parent) {
    setWindowTitle(text(207));
    CAutoConnect::Hooks h;
    h.runCall = [this](CCfgDevice& device) { return call_->RunCall(device); };
    h.pause = [this](int ms) { Pause(ms); };
    h.setTip = [this](const std::string& tip, int icon) { SetTrayTip(tip, icon); };
    h.leaveMode = [this] {
        RemoveTrayIcon();
        emit leaveAutomaticMode();
    };
    h.showClosingMessage = [this] { ShowClosingMessage(); };
    h.exitProgram = [this] {
        RemoveTrayIcon();
        QApplication::setOverrideCursor(Qt::BusyCursor);
        QMetaObject::invokeMethod(this, [this] { emit exitProgram(); }, Qt::QueuedConnection);
    };
    scheduler_ = std::make_unique<CAutoConnect>(devices, std::move(h));
    call_ = std::make_unique<CAutoCall>(*scheduler_, std::move(drivers));
}

CAutoConnectWnd::~CAutoConnectWnd() {
    scheduler_.reset();
    delete trayMenu_.data();
}

std::function<bool()> CAutoConnectWnd::trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };

void CAutoConnectWnd::Start() {
    if (trayAvailable()) {
        tray_ = new QSystemTrayIcon(this);
        connect(tray_, &QSystemTrayIcon::activated, this, &CAutoConnectWnd::OnActivated);
    } else {
        auto* layout = new QVBoxLayout(this);
        status_ = new QLabel(this);
        layout->addWidget(status_);
        try_ = new QLabel(this);
        try_->setObjectName(QStringLiteral("try"));
        try_->hide();
        layout->addWidget(try_);
        auto* row = new QHBoxLayout;
        for (const auto& item : kMenuItems) {
            auto* button = new QPushButton(text(item[1]), this);
            button->setObjectName(QString("command%1").arg(item[0]));
            const int command = item[0];
            connect(button, &QPushButton::clicked, this, [this, command] { scheduler_->OnCommand(command); });
            row->addWidget(button);
            // The first button leaves the mode: a stray Enter or Space opens the message log instead.
            if (command == 75) button->setDefault(true);
        }
        layout->addLayout(row);
    }
    progress_.setInterval(1000);
    progress_.onTimeout([this] {
        if (scheduler_->CurrentFileKind() != 0) scheduler_->ShowTransferTip(g_nTransferPercent.load());
        else g_nTransferPercent = 0;
    });
    progress_.start();
    // The call serves the events while it waits for a reply: a retry shows within a tenth of a second.
    tries_.setInterval(100);
    tries_.onTimeout([this] { ShowTry(scheduler_->Tried()); });
    tries_.start();
    scheduler_->Start();
    if (tray_) {
        tray_->show();
    } else {
        show();
        if (auto* log = findChild<QPushButton*>("command75")) log->setFocus();
    }
}

void CAutoConnectWnd::SetTrayTip(const std::string& tip, int icon) {
    tip_ = QString::fromStdString(tip).left(127);
    if (tray_) {
        tray_->setIcon(trayIcon(icon));
        tray_->setToolTip(TrayToolTip());
    }
    if (status_) status_->setText(tip_);
    setWindowIcon(trayIcon(icon));
}

void CAutoConnectWnd::ShowTry(int tried) {
    const QString line = QString::fromStdString(TryText(tried / 1000, tried % 1000));
    if (line == tryLine_) return;
    tryLine_ = line;
    if (try_) {
        try_->setText(line);
        try_->setVisible(!line.isEmpty());
    }
    if (tray_) tray_->setToolTip(TrayToolTip());
}

QString CAutoConnectWnd::TrayToolTip() const {
    if (tryLine_.isEmpty()) return tip_;
    // The try line stays whole; the tip gives way.
    return tip_.left(std::max<int>(0, 127 - int(tryLine_.size()) - 1)) + '\n' + tryLine_;
}

void CAutoConnectWnd::RemoveTrayIcon() {
    progress_.stop();
    tries_.stop();
    if (tray_) tray_->hide();
    if (status_) hide();
}

// Said while a call runs: the box stays until the user closes it, and the call, which delivered the command
// through its own message loop, goes on meanwhile instead of waiting behind the box.
void CAutoConnectWnd::ShowClosingMessage() {
    auto* box = new QMessageBox(QMessageBox::Information, text(207), text(5027), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("closingMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void CAutoConnectWnd::Pause(int ms) {
    // Keeps the tray and the transfers' windows alive while the time passes on the suite's clock.
    QEventLoop loop;
    fx::Timer timer;
    timer.setSingleShot(true);
    timer.onTimeout([&loop] { loop.quit(); });
    timer.start(ms);
    loop.exec();
}

CVelmoraMenu* CAutoConnectWnd::TrayMenu() {
    delete trayMenu_.data();
    trayMenu_ = new CVelmoraMenu(this);
    for (const auto& item : kMenuItems) {
        if (item[0] == 58) trayMenu_->addSeparator();
        QAction* action = trayMenu_->SetItem(item[0], VelmoraByCommand, item[0], text(item[1]), item[2]);
        const int command = item[0];
        connect(action, &QAction::triggered, this, [this, command] { scheduler_->OnCommand(command); });
    }
    trayMenu_->setDefaultAction(trayMenu_->ItemById(57));
    return trayMenu_;
}

void CAutoConnectWnd::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::DoubleClick) {
        scheduler_->OnCommand(57);
    } else if (reason == QSystemTrayIcon::Context) {
        // The menu runs from the loop that delivered the click, which may be a call's own pumping: a nested exec()
        // there would hold the call until the menu closes.
        activateWindow();
        TrayMenu()->popup(QCursor::pos());
    }
}
