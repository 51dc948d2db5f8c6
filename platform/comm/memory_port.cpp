/*
 * Plays the program's end of a serial line in memory. A MemoryPort keeps no state of its own:
 * settings, queued writes and input sit in the MemoryLine it shares with the test, under that
 * line's mutex. Writes collect in a queue that transmit() hands to the responder when a later call
 * uses the line, so a reply is in the input before that call looks at it. Scheduled bytes join the
 * input once releaseDue() finds their time reached. The responder and the clock's timers run
 * without the lock, because both may call back into the line.
 */
#include "platform/comm/memory_port.h"

#include "platform/clock.h"

#include <algorithm>
#include <chrono>

namespace fx::comm {

class MemoryPort final : public Port {
public:
    explicit MemoryPort(std::shared_ptr<MemoryLine> line) : line_(std::move(line)) {}
    // Closing a line lets what was written leave first.
    ~MemoryPort() override { transmit(); }

    bool setLine(const LineSettings& s) override {
        // Comes before the lock because transmit() takes the same non-recursive mutex. Earlier
        // writes thus leave under the old settings, even when the new ones are refused below.
        transmit();
        if (s.dataBits < 5 || s.dataBits > 8 || s.baud <= 0) return false;
        std::lock_guard<std::mutex> g(line_->lock_);
        line_->line_ = s;
        return true;
    }
    bool setFlow(Flow flow) override {
        transmit();
        std::lock_guard<std::mutex> g(line_->lock_);
        line_->flow_ = flow;
        return true;
    }
    void setDtr(bool on) override {
        transmit();
        std::lock_guard<std::mutex> g(line_->lock_);
        line_->dtr_ = on;
    }
    void setRts(bool on) override {
        transmit();
        std::lock_guard<std::mutex> g(line_->lock_);
        line_->rts_ = on;
    }
    bool cts() override {
        // The responder may call setCts() while the writes leave, so the level read below already
        // reflects the device's reaction.
        transmit();
        std::lock_guard<std::mutex> g(line_->lock_);
        return line_->cts_;
    }
    bool dcd() override {
        transmit();
        std::lock_guard<std::mutex> g(line_->lock_);
        return line_->dcd_;
    }
    size_t pending() override {
        transmit();
        std::lock_guard<std::mutex> g(line_->lock_);
        line_->releaseDue();
        return line_->input_.size();
    }

    bool waitReadable(int timeout_ms) override {
        transmit();
        std::unique_lock<std::mutex> g(line_->lock_);
        line_->releaseDue();
        if (!line_->input_.empty()) return true;
        if (timeout_ms <= 0) return false;
        if (auto* clock = line_->clock_) {
            // The device stays silent until its next scripted byte or the time-out, whichever comes first.
            const int64_t due = clock->now_ms() + timeout_ms;
            // With the clock at 100 and a time-out of 55, due is 155: a byte scheduled for 120
            // moves the clock to 120 and gives true, one scheduled for 300 moves it to 155 and
            // gives false.
            int64_t next = due;
            for (const auto& [at, bytes] : line_->later_) next = std::min(next, at);
            // advanceTo() fires timers on this thread, and a callback that feeds the line needs
            // this mutex; holding it here would deadlock.
            g.unlock();
            clock->advanceTo(next);
            g.lock();
            line_->releaseDue();
            return !line_->input_.empty();
        }
        // wait_for gives up the lock while it sleeps, so another thread can feed; the predicate
        // sends a spurious wake-up back to waiting.
        line_->arrived_.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] { return !line_->input_.empty(); });
        return !line_->input_.empty();
    }

    size_t read(uint8_t* buffer, size_t max) override {
        transmit();
        std::lock_guard<std::mutex> g(line_->lock_);
        line_->releaseDue();
        const size_t n = std::min(max, line_->input_.size());
        std::copy_n(line_->input_.begin(), n, buffer);
        line_->input_.erase(line_->input_.begin(), line_->input_.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }

    size_t write(const uint8_t* bytes, size_t n) override {
        std::lock_guard<std::mutex> g(line_->lock_);
        // Stamped with the time of queuing, not of leaving. Consecutive writes stay separate
        // records, and the responder gets one call for each.
        line_->writes_.push_back({fx::clock::now_ms(), Bytes(bytes, bytes + n)});
        line_->queued_.emplace_back(bytes, bytes + n);
        ++line_->queuedRecords_;
        return n;
    }

    void purgeInput() override {
        std::lock_guard<std::mutex> g(line_->lock_);
        // Bytes already due count as received and are purged too; those scheduled for later
        // survive.
        line_->releaseDue();
        line_->input_.clear();
        ++line_->inputPurges_;
    }
    void purgeOutput() override {
        std::lock_guard<std::mutex> g(line_->lock_);
        // The queued writes are the newest records: with five in writes_ and two still queued, the
        // last two go and three stay. This needs queuedRecords_ never to exceed writes_.size().
        line_->writes_.erase(line_->writes_.end() - static_cast<std::ptrdiff_t>(line_->queuedRecords_), line_->writes_.end());
        line_->queued_.clear();
        line_->queuedRecords_ = 0;
    }
    void drainOutput() override { transmit(); }
    void pause(int ms) override {
        transmit();
        if (line_->clock_ && ms > 0) line_->clock_->advance(ms);
    }

private:
    // Called on every poll: nothing is made (an empty deque allocates) unless something waits to leave.
    void transmit() {
        std::unique_lock<std::mutex> g(line_->lock_);
        if (line_->queued_.empty()) return;
        std::deque<Bytes> leaving;
        // Emptying the queue before the responder runs means that a port call made from inside it
        // finds nothing to send again. From here on purgeOutput() can no longer take these writes
        // back.
        leaving.swap(line_->queued_);
        line_->queuedRecords_ = 0;
        // A copy, so that respond() may replace the responder while this one is running.
        const std::function<void(MemoryLine&, const Bytes&)> responder = line_->responder_;
        g.unlock();
        if (responder)
            for (const Bytes& b : leaving) responder(*line_, b);
    }

    std::shared_ptr<MemoryLine> line_;
};

// shared_from_this() needs the line to be owned by a shared_ptr already; on any other line it
// throws std::bad_weak_ptr.
std::unique_ptr<Port> MemoryLine::open() { return std::make_unique<MemoryPort>(shared_from_this()); }

void MemoryLine::feed(const Bytes& bytes) {
    {
        std::lock_guard<std::mutex> g(lock_);
        input_.insert(input_.end(), bytes.begin(), bytes.end());
    }
    // Notified after the lock is released, so a woken waiter can take it at once.
    arrived_.notify_all();
}

void MemoryLine::feed(std::string_view text) { feed(Bytes(text.begin(), text.end())); }

void MemoryLine::feedAt(int64_t at_ms, std::string_view text) {
    std::lock_guard<std::mutex> g(lock_);
    later_.emplace_back(at_ms, Bytes(text.begin(), text.end()));
}

void MemoryLine::respond(std::function<void(MemoryLine&, const Bytes&)> responder) {
    std::lock_guard<std::mutex> g(lock_);
    responder_ = std::move(responder);
}

void MemoryLine::releaseDue() {
    if (later_.empty()) return;
    const int64_t now = clock_ ? clock_->now_ms() : fx::clock::now_ms();
    // Entries may be fed in any order; the stable sort keeps those with equal times in the order
    // fed. With "B" at 20, "A" at 10 and the clock at 15, "A" is released and "B" stays.
    std::stable_sort(later_.begin(), later_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    while (!later_.empty() && later_.front().first <= now) {
        input_.insert(input_.end(), later_.front().second.begin(), later_.front().second.end());
        later_.erase(later_.begin());
    }
}

Bytes MemoryLine::written() const {
    std::lock_guard<std::mutex> g(lock_);
    Bytes all;
    for (const auto& w : writes_) all.insert(all.end(), w.bytes.begin(), w.bytes.end());
    return all;
}

std::string MemoryLine::writtenText() const {
    const Bytes all = written();
    return std::string(all.begin(), all.end());
}

std::vector<MemoryLine::Write> MemoryLine::writes() const {
    std::lock_guard<std::mutex> g(lock_);
    return writes_;
}

void MemoryLine::clearWritten() {
    std::lock_guard<std::mutex> g(lock_);
    writes_.clear();
    // Only the records go: writes still queued leave later as usual. The count must drop to 0 with
    // them, or purgeOutput() would erase from before the start of writes_.
    queuedRecords_ = 0;
}

void MemoryLine::setCts(bool on) {
    std::lock_guard<std::mutex> g(lock_);
    cts_ = on;
}
void MemoryLine::setDcd(bool on) {
    std::lock_guard<std::mutex> g(lock_);
    dcd_ = on;
}
bool MemoryLine::dtr() const {
    std::lock_guard<std::mutex> g(lock_);
    return dtr_;
}
bool MemoryLine::rts() const {
    std::lock_guard<std::mutex> g(lock_);
    return rts_;
}
// Flow control and line settings are only kept for inspection; they neither hold back nor slow any
// bytes here.
Flow MemoryLine::flow() const {
    std::lock_guard<std::mutex> g(lock_);
    return flow_;
}
LineSettings MemoryLine::line() const {
    std::lock_guard<std::mutex> g(lock_);
    return line_;
}
int MemoryLine::inputPurges() const {
    std::lock_guard<std::mutex> g(lock_);
    return inputPurges_;
}
size_t MemoryLine::unread() const {
    std::lock_guard<std::mutex> g(lock_);
    size_t n = input_.size();
    for (const auto& [at, bytes] : later_) n += bytes.size();
    return n;
}

} // namespace fx::comm
