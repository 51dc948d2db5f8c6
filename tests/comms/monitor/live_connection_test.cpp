// Ten minutes of a live connection on the manual clock, with a device that answers its values every 250 ms but
// never answers a relay read (each waits out its 4000 ms): the reports of a busy window fold into one refresh
// per window, and one relay read at a time is in flight beside the worker.

#include "comms/monitor/CMonitoringDlg.h"
#include "platform/clock.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The device's side, stepped by the test: one poll cycle per step given, relay reads held until released.
struct Device {
    std::mutex m;
    std::condition_variable cv;
    int cyclesGiven = 0, cyclesDone = 0;
    int relayInFlight = 0, relayMostInFlight = 0, relayReads = 0;
    bool relayRelease = false;
};

class RelayWindow : public CMonitoringDlg {
public:
    RelayWindow(int id, LiveConnection& c, Device& d) : CMonitoringDlg(id, c, nullptr), device(d) {}
    int refreshes = 0;
    static inline int relayStarts = 0; // the reads the connection took, of all windows

protected:
    void ShowValues() override {
        ++refreshes;
        relayStarts += Connection().SideRead(
            [this](uint8_t*) {
                std::unique_lock<std::mutex> g(device.m);
                ++device.relayReads;
                device.relayMostInFlight = std::max(device.relayMostInFlight, ++device.relayInFlight);
                device.cv.notify_all();
                device.cv.wait(g, [&] { return device.relayRelease; });
                device.relayRelease = false;
                --device.relayInFlight;
                return false; // never an answer
            },
            [](bool, const uint8_t*) {});
    }

private:
    Device& device;
};

} // namespace

TEST(LiveConnection, TenMinutesOfValuesWithoutRelaysFoldReportsAndKeepOneRelayRead) {
    fx::clock::Manual clock;
    std::atomic<bool> polling{true};
    Device device;
    LiveConnection connection(polling, {});
    RelayWindow main(281, connection, device), second(233, connection, device);
    ASSERT_TRUE(connection.Adopt(std::thread([&] {
        for (;;) {
            std::unique_lock<std::mutex> g(device.m);
            device.cv.wait(g, [&] { return device.cyclesGiven > device.cyclesDone || !polling; });
            if (!polling) break;
            g.unlock();
            {
                std::lock_guard<std::mutex> r(connection.polled.lock);
                connection.polled.values[LiveRecord::kLinkState] = 1.0;
            }
            connection.polled.cycleDone(0);
            g.lock();
            ++device.cyclesDone;
            device.cv.notify_all();
        }
        polling = true;
    })));

    constexpr int64_t kRun_ms = 10 * 60 * 1000, kCycle_ms = 250, kRelayTimeout_ms = 4000;
    constexpr int kCyclesPerDelivery = 4; // the window is busy for a second between two looks at its queue
    int64_t relayDeadline = -1;
    int mostPerDelivery = 0, deliveries = 0, relaySeen = 0;
    for (int64_t step = 1; step * kCycle_ms <= kRun_ms; ++step) {
        clock.advance(kCycle_ms);
        {
            std::unique_lock<std::mutex> g(device.m);
            ++device.cyclesGiven;
            device.cv.notify_all();
            device.cv.wait(g, [&] { return device.cyclesDone == device.cyclesGiven; });
            if (relayDeadline >= 0 && clock.now_ms() >= relayDeadline) {
                relayDeadline = -1;
                device.relayRelease = true;
                device.cv.notify_all();
            }
        }
        if (step % kCyclesPerDelivery) continue;
        const int before[2] = {main.refreshes, second.refreshes};
        QApplication::processEvents();
        ++deliveries;
        mostPerDelivery = std::max({mostPerDelivery, main.refreshes - before[0], second.refreshes - before[1]});
        if (RelayWindow::relayStarts > relaySeen) {
            // A read began in this look: its time-out counts from now.
            relaySeen = RelayWindow::relayStarts;
            std::unique_lock<std::mutex> g(device.m);
            device.cv.wait(g, [&] { return device.relayReads == relaySeen; });
            relayDeadline = clock.now_ms() + kRelayTimeout_ms;
        }
    }
    // Every look at the queue found the latest values once, however many reports had come.
    EXPECT_EQ(mostPerDelivery, 1);
    EXPECT_EQ(main.refreshes, deliveries);
    EXPECT_EQ(second.refreshes, deliveries);
    {
        std::lock_guard<std::mutex> g(device.m);
        EXPECT_EQ(device.relayMostInFlight, 1);
        // The reads go on, one after the other: each waits out its time-out, then a later look at the queue takes
        // its end and starts the next (how many looks later is the threads' business: only a stuck read fails).
        EXPECT_GE(device.relayReads, int(kRun_ms / (5 * kRelayTimeout_ms)));
        EXPECT_LE(device.relayReads, int(kRun_ms / kRelayTimeout_ms));
        device.relayRelease = true;
        device.cv.notify_all();
    }
    connection.Stop();
    { std::lock_guard<std::mutex> g(device.m); } // the worker is waiting or sees the stop
    device.cv.notify_all();
    connection.Wait();
}

namespace {

// A window with the two action buttons that counts its refreshes.
class CountingWindow : public CMonitoringDlg {
public:
    explicit CountingWindow(LiveConnection& c) : CMonitoringDlg(215, c, nullptr) {
        for (int id : {1043, 3}) (new QPushButton(this))->setObjectName(QString::number(id));
    }
    int refreshes = 0;
    bool actionsOn() const { return FindButton(1043)->isEnabled() && FindButton(3)->isEnabled(); }

protected:
    void ShowValues() override { ++refreshes; }
};

} // namespace

TEST(LiveConnection, OneFailureChangesNothingTheSecondShowsItsTextAndAGoodCycleClearsIt) {
    std::atomic<bool> polling{true};
    LiveConnection connection(polling, {});
    CountingWindow window(connection);
    ASSERT_TRUE(connection.Adopt(std::thread([&polling] {
        while (polling.load()) std::this_thread::yield();
        polling = true;
    })));
    // The worker's side of one cycle: what it left in the record, then its report.
    const auto cycle = [&](int code, double status, double voltage) {
        {
            std::lock_guard<std::mutex> g(connection.polled.lock);
            connection.polled.values[LiveRecord::kLinkState] = status;
            connection.polled.values[4] = voltage;
        }
        connection.Report(code);
        QApplication::processEvents();
    };
    const QString failure = CMonitoringDlg::Text(5076);
    ASSERT_FALSE(failure.isEmpty());

    cycle(0, 1, 230);
    EXPECT_EQ(window.refreshes, 1);
    EXPECT_EQ(window.Values()[4], 230);
    EXPECT_TRUE(window.actionsOn());
    // A reply too short for its values: the half-read record is not taken, nothing is shown.
    cycle(2, 0, 999);
    EXPECT_EQ(window.refreshes, 1);
    EXPECT_EQ(window.Values()[4], 230);
    EXPECT_EQ(window.FieldText(1180), "");
    EXPECT_TRUE(window.actionsOn());
    cycle(2, 0, 999);
    EXPECT_EQ(window.FieldText(1180), failure);
    EXPECT_EQ(window.Static(1180)->font().pixelSize(), 16);
    EXPECT_FALSE(window.actionsOn());
    EXPECT_EQ(window.Values()[4], 230);
    // A good cycle whose record holds no values copies nothing.
    cycle(0, 0, 999);
    EXPECT_EQ(window.refreshes, 1);
    EXPECT_EQ(window.Values()[4], 230);
    cycle(0, 1, 231);
    EXPECT_EQ(window.refreshes, 2);
    EXPECT_EQ(window.Values()[4], 231);
    EXPECT_EQ(window.FieldText(1180), "");
    EXPECT_TRUE(window.actionsOn());

    connection.Stop();
    connection.Wait();
}

namespace {

// A window whose Delete and close stop the worker first, as every family's do.
class StoppingWindow : public CMonitoringDlg {
public:
    explicit StoppingWindow(LiveConnection& c) : CMonitoringDlg(215, c, nullptr) {
        for (int id : {1043, 3}) {
            auto* b = new QPushButton(QStringLiteral("Delete"), this);
            b->setObjectName(QString::number(id));
            connect(b, &QPushButton::clicked, this, [this] { ++clicks; });
        }
    }
    void Delete() {
        StopAndWait();
        ++deletes;
    }
    void reject() override {
        StopAndWait();
        ++rejects;
        QDialog::reject();
    }
    int deletes = 0, rejects = 0, clicks = 0;
};

} // namespace

TEST(LiveConnection, ClosingOrPressingDuringTheStopNeitherThrowsNorStartsAnotherWait) {
    std::atomic<bool> polling{true};
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    LiveConnection connection(polling, {});
    StoppingWindow window(connection);
    window.show();
    // A worker that ends only when the test lets it: a device whose last request is still running.
    ASSERT_TRUE(connection.Adopt(std::thread([&] {
        std::unique_lock<std::mutex> g(m);
        cv.wait(g, [&] { return release && !polling; });
        polling = true;
    })));
    bool personActed = false;
    QTimer::singleShot(0, &window, [&] {
        // The person, while the wait runs: Escape, the button again.
        QTest::keyClick(&window, Qt::Key_Escape);
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("3")), Qt::LeftButton);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.rejects, 0);
        EXPECT_EQ(window.clicks, 0);
        personActed = true;
        // A close that does not come from the person (the main dialog's) waits inside this wait; the worker
        // ends while it does.
        QTimer::singleShot(0, [&] {
            std::lock_guard<std::mutex> g(m);
            release = true;
            cv.notify_all();
        });
        window.reject();
    });
    window.Delete();
    EXPECT_TRUE(personActed);
    EXPECT_EQ(window.deletes, 1);
    EXPECT_EQ(window.rejects, 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(connection.Running());
    EXPECT_TRUE(polling.load());
}
