#pragma once
// What the live-window cases on the simulators share: the simulator on a pty as the next serial port, the
// window started as CMonitoring starts it, waits for a field (bounded generously: the simulators keep real
// time; no case asserts a duration) and the screenshots.

#include "comms/monitor/CMonitoringDlg.h"
#include "comms/monitor/LiveWindows.h"
#include "comms/setup/CSetupKVR.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CDeviceListFile.h"
#include "comms/shell/CGenericListBox.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/CSetupDevice.h"
#include "comms/shell/app/CDialmarkDlg.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/comm/port.h"
#include "tests/platform/comm/idle_line.h"
#include "tests/platform/comm/pty_peer.h"
#include "tests/support/fxtest.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace livetest {

inline constexpr int kBound_ms = 60000; // a loaded machine; never a measured time

inline QString text(int id) { return QString::fromStdString(GetResourceSource()->LoadText(id)); }

inline void screenshot(QWidget& w, const char* name) {
    const QString folder = QStringLiteral(FXTEST_BUILD_DIR "/screenshots");
    QDir().mkpath(folder);
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(folder + "/" + name + ".png"));
}

inline bool buttonOn(QWidget& w, int id) { return w.findChild<QPushButton*>(QString::number(id))->isEnabled(); }

// The simulator (devsim and its arguments) on a pty; the next link the drivers open is its line.
struct Sim {
    fxtest::TempDir dir;
    std::shared_ptr<fxtest::IdleLine> line = std::make_shared<fxtest::IdleLine>();
    std::unique_ptr<fxtest::PtyPeer> peer;
    // What a case puts between the driver and the line (an observer of the requests), when it gives one.
    using Wrap = std::function<std::unique_ptr<fx::comm::Port>(std::unique_ptr<fx::comm::Port>)>;
    explicit Sim(const std::vector<std::string>& args, const Wrap& wrap = {}) {
        peer = std::make_unique<fxtest::PtyPeer>(args, dir.path(), dir / "devsim.log", false, line->reportEnd());
        line->simulatorStarted();
        auto port = std::make_shared<std::unique_ptr<fx::comm::Port>>(
            fxtest::withIdleLine(line, wrap ? wrap(peer->takePort()) : peer->takePort()));
        fx::comm::setPortOpener([port](int, std::string*) { return std::move(*port); });
    }
    ~Sim() { fx::comm::setPortOpener({}); }
    std::string log() const { return fxtest::readText(dir / "devsim.log"); }
    int count(const std::string& line) const {
        const std::string l = log(), needle = "< " + line + "\n";
        int n = 0;
        for (size_t at = l.find(needle); at != std::string::npos; at = l.find(needle, at + 1)) ++n;
        return n;
    }
};

// A main live window on its own connection, started and shown; closed at the end if still open.
template <class W>
struct Started {
    LiveConnection connection;
    std::unique_ptr<W> owned;
    W& window;
    Started(std::atomic<bool>& polling, const std::function<std::unique_ptr<W>(LiveConnection&)>& make)
        : connection(polling, {}), owned(make(connection)), window(*owned) {
        EXPECT_TRUE(window.StartMonitoring());
        window.OnInitDialog();
        window.show();
    }
    ~Started() {
        if (window.isVisible()) window.reject();
        owned.reset();
    }
    bool waitFor(int id, const QString& value) {
        return QTest::qWaitFor([&] { return window.FieldText(id) == value; }, kBound_ms);
    }
    bool hidden(int id) { return window.Static(id)->isHidden(); }
};

// A device of the family of type text `type` at address 7 in the program's list, the main dialog on it and
// Return on its row: the connection the connect command makes and the window it opens, which `look` gets once
// it is up (its reports come through the main dialog's relay); `look` closes it as a person does. The window's
// template id, 0 when none opened. The list file goes again at the end.
inline int openFromTheMainDialog(int type, const std::function<void(CMonitoringDlg& window)>& look) {
    RegisterSetupFamilies();
    const std::string list = fx::files::dataFile("DIALMARK.CFG");
    {
        DeviceList devices;
        auto d = std::make_unique<CCfgDevice>(1);
        const std::string typeText = GetResourceSource()->LoadBytes(type);
        d->SetSpecific(CreateSetupDevice(typeText));
        d->SetType(typeText);
        d->SetName("Device");
        d->SetAddress(7);
        devices.push_back(std::move(d));
        EXPECT_TRUE(CDeviceListFile(list).Save(devices));
    }
    std::unique_ptr<CDialmarkDlg> dialog;
    DialmarkServices services;
    services.runMonitoring = [&](CCfgDevice& device, QWidget* parent) {
        RunLiveConnection(device, parent, [&](long long code) { dialog->PostLiveValues(code); });
    };
    dialog = std::make_unique<CDialmarkDlg>(std::move(services), list);
    dialog->OnInitDialog();
    dialog->show();
    dialog->List()->selectRow(0);
    QApplication::processEvents();
    int opened = 0;
    const auto saved = CMonitoringDlg::runModal;
    CMonitoringDlg::runModal = [&](QDialog& d) {
        opened = d.objectName().toInt();
        d.show();
        d.activateWindow();
        QApplication::setActiveWindow(&d);
        look(static_cast<CMonitoringDlg&>(d));
        if (d.isVisible()) d.reject();
    };
    QTest::keyClick(dialog->List(), Qt::Key_Return);
    CMonitoringDlg::runModal = saved;
    dialog.reset();
    std::filesystem::remove(list);
    return opened;
}

// The suite's clock on a test's hand, moving `step_ms` at every pass of the event loop (about every 2 ms):
// the reply waits of a silent device pass in a fraction of their time, while the simulator answers in its own.
struct QuickClock {
    fx::clock::Manual clock;
    QTimer timer;
    explicit QuickClock(int step_ms = 40) {
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [this, step_ms] { clock.advance(step_ms); });
        timer.start();
    }
};

// Closes a live window with its close button, as a person does.
inline void closeWindow(CMonitoringDlg& w) {
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
}

} // namespace livetest
