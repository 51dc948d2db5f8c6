#pragma once
// The in-memory back end of Port: the program's side of a line whose device side a test scripts. Bytes fed arrive
// at once or at a time on the manual clock; a responder sees every write and may feed replies; CTS and DCD are set
// by the test. As on a serial line, a write leaves only when the program next uses the line (or drains it): an
// output purge before that discards it, and neither the responder nor written() ever sees it. With a manual clock,
// waits and pauses move that clock (the device is silent for the time waited), so time-outs run without real time;
// without one, waits block on real time.
//
//     fx::clock::Manual clock;
//     auto line = std::make_shared<fx::comm::MemoryLine>(&clock);
//     line->respond([](fx::comm::MemoryLine& l, const fx::comm::Bytes& w) { l.feed("$07ACK..\n"); });
//     auto port = line->open();          // a Port over the line; the line outlives it

#include "platform/comm/port.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <vector>

namespace fx::clock {
class Manual;
}

namespace fx::comm {

using Bytes = std::vector<uint8_t>;

class MemoryLine : public std::enable_shared_from_this<MemoryLine> {
public:
    explicit MemoryLine(fx::clock::Manual* clock = nullptr) : clock_(clock) {}

    std::unique_ptr<Port> open();

    // Device -> program.
    void feed(const Bytes& bytes);
    void feed(std::string_view text);
    void feedAt(int64_t at_ms, std::string_view text);
    // Called (without the line's lock) with the bytes of every write as it leaves.
    void respond(std::function<void(MemoryLine&, const Bytes&)> responder);

    // Program -> device: everything written, and each write with the clock's time.
    Bytes written() const;
    std::string writtenText() const;
    struct Write {
        int64_t at_ms;
        Bytes bytes;
    };
    std::vector<Write> writes() const;
    void clearWritten();

    void setCts(bool on);
    void setDcd(bool on);
    bool dtr() const;
    bool rts() const;
    Flow flow() const;
    LineSettings line() const;
    int inputPurges() const;
    size_t unread() const; // fed bytes not read yet (also those not due yet)

private:
    friend class MemoryPort;
    void releaseDue(); // under lock_
    fx::clock::Manual* clock_;
    mutable std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<uint8_t> input_;
    std::vector<std::pair<int64_t, Bytes>> later_;
    std::vector<Write> writes_;
    std::deque<Bytes> queued_;   // written, not left yet
    size_t queuedRecords_ = 0;   // the last entries of writes_ that are still queued
    std::function<void(MemoryLine&, const Bytes&)> responder_;
    bool cts_ = true, dcd_ = true, dtr_ = false, rts_ = false;
    Flow flow_ = Flow::None;
    LineSettings line_;
    int inputPurges_ = 0;
};

} // namespace fx::comm
