/*
 * Restarts the analyser behind a wait window that is shown without its own event loop, so the code
 * here has to pump events for Cancel to work. The path splits on whether a phone link is active.
 * Without one, "BOOTVER" is polled until it is answered and then until it fails. With one, the
 * link is closed, reopened after the pause and checked with "VER". Both paths share the pause, the
 * notice and the final "RTE" query, and a give-up or a failed reconnection returns false.
 */
#include "comms/setup/ui/KvrImageRestart.h"

#include "comms/devices/CDeviceKVR.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/setup/CSetupLink.h"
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
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// The bound of 256 equals the size of the reply buffers below, so a reply that fills its buffer
// without a terminator is not read past the end.
std::string replyText(const uint8_t* reply) {
    return std::string(reinterpret_cast<const char*>(reply), strnlen(reinterpret_cast<const char*>(reply), 256));
}

} // namespace

bool RestartKvrImageDevice(CDeviceKVR& driver, CCfgDevice& device, QWidget* over, int simReadyText) {
    QDialog window(over);
    window.setObjectName(QStringLiteral("CImageRestartWaitDlg"));
    window.setWindowTitle(dmui::text(207));
    auto* line = dmui::label(&window, "1252", {});
    auto* picture = dmui::label(&window, "1253", {});
    auto* cancel = dmui::button(&window, "2", 209, 150);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addWidget(line);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    bool gaveUp = false;
    QObject::connect(cancel, &QPushButton::clicked, &window, [&gaveUp] { gaveUp = true; });
    // The click reaches `gaveUp` only while events run, hence processEvents() before the look. The
    // flag is never cleared, so one click ends every later loop and wait too.
    const auto cancelled = [&gaveUp] {
        QCoreApplication::processEvents();
        return gaveUp;
    };
    const auto showPicture = [picture](int id) {
        picture->setPixmap(QPixmap::fromImage(ReplaceColour(
            LoadPicture(id), qRgb(255, 255, 255), QApplication::palette().color(QPalette::Button).rgb())));
    };
    // Fixed once, before "INI": the time spent on polls and on the pause counts against the "VER"
    // loop as well.
    const int64_t deadline = fx::clock::now_ms() + kDeviceRestartBound_ms;
    // Repeats a command until its outcome equals `untilAnswered`: true waits for the first answer,
    // false for the first failure. Cancel and the deadline are checked before each send, so the
    // last attempt may overrun by its timeout.
    const auto poll = [&](std::string_view command, int timeout_ms, bool untilAnswered) {
        for (;;) {
            if (cancelled() || fx::clock::now_ms() >= deadline)
                return false;
            uint8_t reply[256] = {};
            if (driver.SendCommandOnce(command, reply, timeout_ms) == untilAnswered)
                return true;
        }
    };

    const bool modem = device.CommPar().PhoneActive;
    window.show();
    if (!modem)
        line->setText(dmui::text(329));
    showPicture(293);
    uint8_t reply[256] = {};
    driver.SendCommand("INI", reply, 7000);
    const int address = device.GetAddress();
    device.SetAddress(0);
    bool restarted = true;
    if (!modem) {
        fx::messages::Busy wait;
        restarted = poll("BOOTVER", 500, true) && poll("BOOTVER", 500, false);
    }
    // Put back before the result is tested, so a cancelled or timed-out poll also leaves the
    // record with its own address.
    device.SetAddress(address);
    if (!restarted)
        return false;
    line->setText(dmui::text(327));
    showPicture(295);
    if (modem) {
        if (CSetupLink* setup = CSetupLink::Current())
            setup->Close();
        KvrCloseLink(KvrFamily());
        KvrFamily().password.reset();
    }
    if (!RestartWait(180000, cancelled))
        return false;
    // Hidden first so that the wait window and the notice do not show together. The notice's
    // result is ignored: however it is closed, the restart goes on.
    window.hide();
    RunDeviceDialog(DeviceDialog::RestartDone, driver, device, over);
    if (modem) {
        if (driver.Connect(1) != 1) {
            driver.Disconnect(true);
            return false;
        }
        for (;;) {
            if (cancelled() || fx::clock::now_ms() >= deadline)
                return false;
            uint8_t ver[256] = {};
            if (driver.SendCommand("VER", ver, 7000))
                break;
            if (!RestartWait(1000, cancelled))
                return false;
        }
    }
    window.close();
    if (driver.SendCommand("RTE", reply, 7000)) {
        const std::string text = replyText(reply);
        // The code is the two characters from position 3; a reply shorter than five counts as 0.
        // For "RTE07" the code is 7 and, if RteMessageText has no text for it, the id is 5060 + 7
        // = 5067.
        const int code = text.size() >= 5 ? AsciiToInt(std::string_view(text).substr(3, 2)) : 0;
        const int id = code == 0 ? simReadyText : RteMessageText(code) ? RteMessageText(code) : 5060 + code;
        setupui::box(GetResourceSource()->LoadText(id), fx::messages::Kind::Information);
    }
    // A failed "RTE" only skips the message; the restart still counts as done.
    return true;
}
