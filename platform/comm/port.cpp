#include "platform/comm/port.h"

#include "platform/clock.h"
#include "platform/settings.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace fx::comm {

Port::~Port() = default;

void Port::setBusyAbort(std::function<bool()> abort) { busyAbort_ = std::move(abort); }

namespace {

bool speedOf(int baud, speed_t& out) {
    static const struct {
        int baud;
        speed_t speed;
    } table[] = {{300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},   {4800, B4800},
                 {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600}, {115200, B115200},
                 {230400, B230400}, {460800, B460800}, {921600, B921600}};
    for (const auto& e : table)
        if (e.baud == baud) {
            out = e.speed;
            return true;
        }
    return false;
}

// Sleeps in short real slices until `ms` have passed on the suite's clock. Under a test's manual clock that
// nobody advances the real time ends it as well, so a pause never hangs.
void pauseOnClock(int ms) {
    if (ms <= 0) return;
    const int64_t due = fx::clock::now_ms() + ms;
    const auto realDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (fx::clock::now_ms() < due && std::chrono::steady_clock::now() < realDue) {
        const int64_t left = std::max<int64_t>(1, std::min<int64_t>(due - fx::clock::now_ms(), 10));
        std::this_thread::sleep_for(std::chrono::milliseconds(left));
    }
}

// How long a line may keep what was written [ms on the suite's clock] before it is taken as held; the clock
// alone ends these waits, so that a test's hand decides when a held line gives up.
class HeldLine {
public:
    explicit HeldLine(int bound_ms) : bound_ms_(bound_ms) {}
    // Whether a wait for the line should end now: it has been held for the bound, or is known as held.
    bool over() {
        if (held_) return true;
        if (due_ < 0) due_ = fx::clock::now_ms() + bound_ms_;
        held_ = fx::clock::now_ms() >= due_;
        return held_;
    }
    // A wait that ends without the line held starts the next one afresh.
    void endWait() { due_ = -1; }
    void moved() {
        held_ = false;
        due_ = fx::clock::now_ms() + bound_ms_;
    }

private:
    int bound_ms_;
    int64_t due_ = -1;
    bool held_ = false;
};

// A wait's end in real time while the suite's clock stands still: a test's manual clock is moved by the thread
// that may be the one waiting (a call run from its event loop), so a wait it does not see move ends once its time
// has passed in real time; a clock that moves puts that end off. On the real clock it never comes first.
class StandingClock {
public:
    explicit StandingClock(int64_t due_ms) : due_ms_(due_ms) { moved(fx::clock::now_ms()); }
    bool over() {
        const int64_t now = fx::clock::now_ms();
        if (now != seen_ms_) moved(now);
        return std::chrono::steady_clock::now() >= realDue_;
    }

private:
    void moved(int64_t now) {
        seen_ms_ = now;
        realDue_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<int64_t>(0, due_ms_ - now));
    }
    int64_t due_ms_;
    int64_t seen_ms_ = 0;
    std::chrono::steady_clock::time_point realDue_;
};

class SerialPort final : public Port {
    static constexpr int kDrainBound_ms = 3000; // 19 bytes at 300 baud take 0.7 s
    static constexpr int kWriteStall_ms = 30000;
public:
    explicit SerialPort(int fd) : fd_(fd) {}
    // A pseudo-terminal's slave outlives its close while the master stays open, and so does its exclusive mode:
    // without releasing it, nobody but root could open the line again.
    ~SerialPort() override {
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }

    bool setLine(const LineSettings& s) override {
        termios t{};
        return tcgetattr(fd_, &t) == 0 && applyLineSettings(s, t) && tcsetattr(fd_, TCSANOW, &t) == 0;
    }

    bool setFlow(Flow flow) override {
        termios t{};
        if (tcgetattr(fd_, &t) != 0) return false;
        t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        if (flow == Flow::RtsCts)
            t.c_cflag |= CRTSCTS;
        else
            t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        return tcsetattr(fd_, TCSANOW, &t) == 0;
    }

    void setDtr(bool on) override { modemBits(TIOCM_DTR, on); }
    void setRts(bool on) override { modemBits(TIOCM_RTS, on); }

    bool cts() override { return lineUp(TIOCM_CTS); }
    // A line that hung up (the far end gone) has lost its carrier, modem lines or not.
    bool dcd() override { return lineUp(TIOCM_CD); }
    bool hasModemLines() override {
        int bits = 0;
        return ioctl(fd_, TIOCMGET, &bits) == 0;
    }

    size_t pending() override {
        int n = 0;
        if (ioctl(fd_, FIONREAD, &n) != 0 || n < 0) return 0;
        return static_cast<size_t>(n);
    }

    bool waitReadable(int timeout_ms) override {
        if (pending() > 0) return true;
        const int64_t due = fx::clock::now_ms() + std::max(0, timeout_ms);
        const auto realDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeout_ms));
        StandingClock standing(due);
        for (;;) {
            const int64_t left = due - fx::clock::now_ms();
            if (left <= 0 || standing.over()) return pending() > 0;
            pollfd p{fd_, POLLIN, 0};
            const int r = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 20)));
            if (r > 0 && (p.revents & POLLIN) && !(p.revents & (POLLHUP | POLLERR))) return true;
            // A pseudo-terminal whose other side is gone reports a hang-up, and readable, for ever; give the caller
            // its time-out without spinning (in real time too: a manual clock nobody advances would never end it).
            if (r > 0) {
                if (pending() > 0) return true;
                if (p.revents & POLLHUP) hungUp_ = true;
                if (std::chrono::steady_clock::now() >= realDue) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }

    size_t read(uint8_t* buffer, size_t max) override {
        const ssize_t n = ::read(fd_, buffer, max);
        if (n < 0 && errno == EIO) hungUp_ = true;
        return n > 0 ? static_cast<size_t>(n) : 0;
    }

    size_t write(const uint8_t* bytes, size_t n) override {
        size_t done = 0;
        while (done < n) {
            const ssize_t w = ::write(fd_, bytes + done, n - done);
            if (w > 0) {
                done += static_cast<size_t>(w);
                writeHeld_.moved();
                continue;
            }
            if (w < 0 && errno != EAGAIN && errno != EINTR) break;
            // The line is busy (a full output queue, flow control held): wait for room, but not for ever, and
            // not again on a line already found held.
            if (writeHeld_.over() || busyAborted()) break;
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
        writeHeld_.endWait();
        return done;
    }

    void purgeInput() override { tcflush(fd_, TCIFLUSH); }
    void purgeOutput() override { tcflush(fd_, TCOFLUSH); }
    // Not tcdrain: a line held by flow control would keep it waiting for ever.
    void drainOutput() override {
        for (;;) {
            int queued = 0;
            if (hungUp_ || ioctl(fd_, TIOCOUTQ, &queued) != 0) break; // nothing leaves a dead line
            if (queued <= 0 || queued < queued_) drainHeld_.moved();
            if (queued <= 0) {
                queued_ = 0;
                break;
            }
            queued_ = queued;
            if (drainHeld_.over() || busyAborted()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        drainHeld_.endWait();
    }
    void pause(int ms) override { pauseOnClock(ms); }

private:
    void modemBits(int bit, bool on) { ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit); }
    bool lineUp(int bit) {
        if (hungUp()) return false;
        int bits = 0;
        if (ioctl(fd_, TIOCMGET, &bits) != 0) return true; // no modem lines here
        return (bits & bit) != 0;
    }
    // Whether the far end has gone: seen by a read or a wait, else asked of the line now. It never comes back.
    bool hungUp() {
        pollfd p{fd_, 0, 0};
        if (!hungUp_ && ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP)) hungUp_ = true;
        return hungUp_;
    }
    int fd_;
    bool hungUp_ = false;
    HeldLine writeHeld_{kWriteStall_ms};
    HeldLine drainHeld_{kDrainBound_ms};
    int queued_ = 0; // [bytes] in the output queue at the drain's last look
};

std::mutex g_openerLock;
PortOpener g_opener;

} // namespace

bool applyLineSettings(const LineSettings& s, ::termios& t) {
    speed_t speed;
    if (!speedOf(s.baud, speed) || s.dataBits < 5 || s.dataBits > 8 || s.stopBits < 1 || s.stopBits > 2) return false;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= sizes[s.dataBits - 5];
    if (s.parity != Parity::None) t.c_cflag |= PARENB;
    if (s.parity == Parity::Odd) t.c_cflag |= PARODD;
    if (s.stopBits == 2) t.c_cflag |= CSTOPB;
    return true;
}

std::unique_ptr<Port> openSerial(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    auto fail = [&](int fdToClose) -> std::unique_ptr<Port> {
        if (error) *error = path + ": " + std::strerror(errno);
        if (fdToClose >= 0) ::close(fdToClose);
        return nullptr;
    };
    if (fd < 0) return fail(-1);
    if (ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) return fail(fd);
    termios t{};
    if (tcgetattr(fd, &t) != 0) return fail(fd);
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &t) != 0) return fail(fd);
    auto port = std::make_unique<SerialPort>(fd);
    if (!port->setLine(LineSettings{})) {
        if (error) *error = path + ": the line refuses 9600 8N1";
        return nullptr;
    }
    return port;
}

std::string comPortPath(int comm) {
    const auto key = fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Dialmark\\Ports");
    if (key) {
        if (auto path = key.readString("COM" + std::to_string(comm)); path && !path->empty()) return *path;
    }
    return "/dev/ttyS" + std::to_string(std::max(0, comm - 1));
}

std::unique_ptr<Port> openComPort(int comm, std::string* error) {
    PortOpener opener;
    {
        std::lock_guard<std::mutex> guard(g_openerLock);
        opener = g_opener;
    }
    if (opener) return opener(comm, error);
    return openSerial(comPortPath(comm), error);
}

bool hasUart(const std::string& path, const std::string& sys) {
    std::error_code ec;
    std::filesystem::path node = std::filesystem::canonical(path, ec);
    const std::string name = (ec ? std::filesystem::path(path) : node).filename().string();
    if (name.size() <= 4 || name.compare(0, 4, "ttyS") != 0 ||
        !std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return true;
    std::ifstream type(std::filesystem::path(sys) / "class" / "tty" / name / "type");
    int value = -1;
    return !(type >> value) || value != 0; // 0: PORT_UNKNOWN
}

bool comPortAvailable(int comm) {
    PortOpener opener;
    {
        std::lock_guard<std::mutex> guard(g_openerLock);
        opener = g_opener;
    }
    if (opener) return opener(comm, nullptr) != nullptr;
    const std::string path = comPortPath(comm);
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && ::access(path.c_str(), R_OK | W_OK) == 0 &&
           hasUart(path);
}

PortOpener setPortOpener(PortOpener opener) {
    std::lock_guard<std::mutex> guard(g_openerLock);
    std::swap(g_opener, opener);
    return opener;
}

} // namespace fx::comm
