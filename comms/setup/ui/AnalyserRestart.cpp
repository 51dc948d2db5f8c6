/*
 * Follows an analyser through a restart behind a small window with a cancel button. It sends the
 * restart command, watches the boot loader come and go on a direct line, waits for the device,
 * connects again over a modem and, where asked, polls until the device answers. All of this runs
 * on the GUI thread, so the loops process events themselves, and they share one cancel flag and
 * one deadline. RestartKvrImageDevice wraps the sequence and then reports the device's RTE state.
 */
#include "comms/setup/ui/AnalyserRestart.h"

#include "comms/devices/CDeviceKVR.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/devices/CSetupLink.h"
#include "comms/setup/ui/SetupDeviceButtons.h"
#include "comms/setup/ui/SetupWidgets.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CImageButton.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DeviceRestart.h"
#include "comms/shell/DialmarkAccess.h"
#include "comms/shell/DialmarkDialogs.h"
#include "comms/shell/DialmarkPictures.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/clock.h"
#include "platform/messages.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {
constexpr int kTitleBarRoom_px = 160; // the icon and three buttons of a title bar
} // namespace

// The dialog is held by value, and the label pointers refer to widgets that belong to it, so they
// are valid as long as this object.
struct AnalyserRestart::Parts {
    QDialog window;
    QLabel* line = nullptr;
    QLabel* picture = nullptr;
    bool gaveUp = false;
    int64_t deadline_ms = 0;

    explicit Parts(QWidget* parent) : window(parent) {}

    // White pixels take the palette's button colour, so the picture's background blends into the
    // window.
    void showPicture(int id) {
        picture->setPixmap(QPixmap::fromImage(ReplaceColour(
            LoadPicture(id), qRgb(255, 255, 255), QApplication::palette().color(QPalette::Button).rgb())));
    }
};

AnalyserRestart::AnalyserRestart(QWidget* parent, const char* windowName) : parts_(std::make_unique<Parts>(parent)) {
    QDialog& window = parts_->window;
    window.setObjectName(QString::fromLatin1(windowName));
    window.setWindowTitle(dmui::text(207));
    parts_->line = dmui::label(&window, "1252", {});
    parts_->picture = dmui::label(&window, "1253", {});
    auto* cancel = dmui::button(&window, "2", 209, 150);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(parts_->picture, 0, Qt::AlignHCenter);
    layout->addWidget(parts_->line);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    // A click sets a flag and nothing else; the wait loops see it at their next call of
    // cancelled().
    QObject::connect(cancel, &QPushButton::clicked, &window, [p = parts_.get()] { p->gaveUp = true; });
    // The line is empty when the window comes up: it is made wide enough for each of its texts, and the window
    // for its caption beside the title bar's icon and buttons.
    const QFontMetrics metrics(parts_->line->font());
    int widest = 0;
    for (int id : {327, 329})
        widest = std::max(widest, metrics.horizontalAdvance(dmui::text(id)));
    parts_->line->setMinimumWidth(widest);
    parts_->line->setAlignment(Qt::AlignHCenter);
    window.setMinimumWidth(std::max(window.sizeHint().width(),
                                    QFontMetrics(window.font()).horizontalAdvance(window.windowTitle()) + kTitleBarRoom_px));
    // The deadline runs from construction, not from the first command, and is not renewed between
    // the phases.
    parts_->deadline_ms = fx::clock::now_ms() + kDeviceRestartBound_ms;
}

AnalyserRestart::~AnalyserRestart() = default;

QDialog& AnalyserRestart::window() { return parts_->window; }

bool AnalyserRestart::cancelled() {
    // Without this the click on the cancel button would not be delivered while a loop holds the
    // GUI thread.
    QCoreApplication::processEvents();
    return parts_->gaveUp;
}

AnalyserRestart::Outcome AnalyserRestart::followReboot(CDevice& driver, CCfgDevice& device, QWidget* host,
                                                       bool verOnDirectLine) {
    const auto waitCancelled = [this] { return cancelled(); };
    // Repeats a command until it is answered, or with untilAnswered false until it goes
    // unanswered. Cancel and deadline are tested before each send, so a running send can delay the
    // end by its timeout.
    const auto poll = [&](std::string_view command, int timeout_ms, bool untilAnswered) {
        for (;;) {
            if (cancelled() || fx::clock::now_ms() >= parts_->deadline_ms)
                return false;
            uint8_t reply[256] = {};
            if (driver.SendCommandOnce(command, reply, timeout_ms) == untilAnswered)
                return true;
        }
    };
    const bool modem = device.CommPar().PhoneActive;
    parts_->window.show();
    // Over a modem the line stays empty until the next text is set below.
    if (!modem)
        parts_->line->setText(dmui::text(329));
    parts_->showPicture(293);
    // "INI" holds the GUI thread for up to 7 s: the window is on the screen before it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    uint8_t reply[256] = {};
    // The result is not looked at: the sequence goes on whether or not the command was answered.
    driver.SendCommand("INI", reply, 7000);
    // The boot loader answers on address 0.
    const int address = device.GetAddress();
    device.SetAddress(0);
    bool restarted = true;
    if (!modem) {
        fx::messages::Busy wait;
        // The first poll waits for the boot loader to answer, the second for it to fall silent
        // again. Over a modem neither is done.
        restarted = poll("BOOTVER", 500, true) && poll("BOOTVER", 500, false);
    }
    // Restored before the result is tested, so that giving up does not leave the device record on
    // address 0.
    device.SetAddress(address);
    if (!restarted)
        return Outcome::GaveUp;
    parts_->line->setText(dmui::text(327));
    parts_->showPicture(295);
    // The old connection is closed and the stored password dropped before the wait; Connect below
    // sets up a new one.
    if (modem) {
        if (CSetupLink* setup = CSetupLink::Current())
            setup->Close();
        KvrCloseLink(KvrFamily());
        KvrFamily().password.reset();
    }
    // Waits with a bound of 180000 ms of its own. That time also runs against the deadline
    // pollVersion tests.
    if (!RestartWait(180000, waitCancelled))
        return Outcome::GaveUp;
    parts_->window.hide();
    RunDeviceDialog(DeviceDialog::RestartDone, driver, device, host);
    if (modem && driver.Connect(1) != 1)
        return Outcome::NotReconnected;
    // On a direct line the VER poll is done at the caller's wish. RestartKvrImageDevice passes
    // false and goes straight on to RTE.
    if ((modem || verOnDirectLine) && !pollVersion(driver))
        return Outcome::GaveUp;
    return Outcome::Back;
}

// Tries VER with a 7000 ms timeout and pauses 1000 ms between attempts; a cancel ends it in either
// place.
bool AnalyserRestart::pollVersion(CDevice& driver) {
    for (;;) {
        if (cancelled() || fx::clock::now_ms() >= parts_->deadline_ms)
            return false;
        uint8_t ver[256] = {};
        if (driver.SendCommand("VER", ver, 7000))
            return true;
        if (!RestartWait(1000, [this] { return cancelled(); }))
            return false;
    }
}

bool RestartKvrImageDevice(CDeviceKVR& driver, CCfgDevice& device, QWidget* over, int simReadyText) {
    AnalyserRestart restart(over, "CImageRestartWaitDlg");
    // A failed reconnection is followed by a disconnect, while giving up returns without one.
    switch (restart.followReboot(driver, device, over, false)) {
    case AnalyserRestart::Outcome::NotReconnected:
        driver.Disconnect(true);
        return false;
    case AnalyserRestart::Outcome::GaveUp:
        return false;
    case AnalyserRestart::Outcome::Back:
        break;
    }
    restart.window().close();
    uint8_t reply[256] = {};
    if (driver.SendCommand("RTE", reply, 7000)) {
        // The length is bounded by the buffer, so a reply without a closing zero is not read past
        // its 256 bytes.
        const std::string text(reinterpret_cast<const char*>(reply), strnlen(reinterpret_cast<const char*>(reply), 256));
        // The code is in characters 3 and 4. With 07 there and no text of its own, the message is
        // 5060 + 7 = 5067. A reply shorter than five characters counts as 0 and shows
        // simReadyText.
        const int code = text.size() >= 5 ? AsciiToInt(std::string_view(text).substr(3, 2)) : 0;
        const int id = code == 0 ? simReadyText : RteMessageText(code) ? RteMessageText(code) : 5060 + code;
        setupui::box(GetResourceSource()->LoadText(id), fx::messages::Kind::Information);
    }
    // The restart counts as done even when RTE got no answer; then no message is shown.
    return true;
}
