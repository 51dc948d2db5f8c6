#pragma once
// What the live-window cases on the simulators share: the simulator on a pty as the next serial port, the
// window started as CMonitoring starts it, waits for a field (bounded generously: the simulators keep real
// time; no case asserts a duration) and the screenshots.

#include "comms/monitor/CMonitoringDlg.h"
#include "comms/shell/CResourceSource.h"
#include "platform/comm/port.h"
#include "tests/platform/comm/pty_peer.h"
#include "tests/support/fxtest.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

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
    std::unique_ptr<fxtest::PtyPeer> peer;
    // What a case puts between the driver and the line (an observer of the requests), when it gives one.
    using Wrap = std::function<std::unique_ptr<fx::comm::Port>(std::unique_ptr<fx::comm::Port>)>;
    explicit Sim(const std::vector<std::string>& args, const Wrap& wrap = {}) {
        peer = std::make_unique<fxtest::PtyPeer>(args, dir.path(), dir / "devsim.log");
        auto port = std::make_shared<std::unique_ptr<fx::comm::Port>>(wrap ? wrap(peer->takePort()) : peer->takePort());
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

} // namespace livetest
