#pragma once
// The live-value record a monitoring window shares with its driver's worker thread, one type for every device
// family: 164 values (each family fills the indices of its own window), text sinks for the entries that carry
// text (the device clock, the demand time, the peak times), and the cycle report to the window.

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct LiveRecord {
    static constexpr int kSize = 164;
    static constexpr int kClock = 38;      // the device clock text
    static constexpr int kLinkState = 39;  // 1.0 after a good cycle, 0.0 after a failed one
    static constexpr int kDemandTime = 66; // the demand period's time text
    static constexpr int kFirstPeakTime = 68;
    static constexpr int kLastPeakTime = 73;

    // A value the device did not give this cycle (the windows show "-").
    static constexpr double kNotKnown = std::numeric_limits<double>::quiet_NaN();

    using TextSink = std::function<void(const std::string&)>;

    // Held briefly by the worker while it writes a cycle and by the window while it reads one.
    std::mutex lock;
    std::array<double, kSize> values{};
    // The window installs the sinks before it sets `ready`; the worker waits for `ready` before its first cycle.
    std::array<TextSink, kSize> texts{};
    std::atomic<bool> ready{false};
    // Called by the worker after each cycle with its result code (0 good): message 1025 of the window, which
    // queues it to its own thread. Never given the record itself.
    std::function<void(int result)> cycleDone;

    void setText(int index, const std::string& text) {
        if (index >= 0 && index < kSize && texts[index]) texts[index](text);
    }
};

// The worker of a monitoring window: waits until the record is ready (the window may also stop before that),
// polls on its own driver object, drops it and sets the family's run flag back on every path.
template <class Driver>
std::thread StartLiveWorker(std::unique_ptr<Driver> worker, LiveRecord& record, std::atomic<bool>& run) {
    return std::thread([w = std::move(worker), &record, &run]() mutable {
        while (w && !record.ready.load() && run.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (w && record.ready.load()) w->PollValues(record);
        w.reset();
        run = true;
    });
}
