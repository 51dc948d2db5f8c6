#pragma once
// A byte channel with modem lines: the one transport of the suite's device links. Back ends: a termios serial
// line (real ports and pseudo-terminals alike, openSerial) and an in-memory line that tests script
// (memory_port.h). Every wait runs on the suite's clock (platform/clock.h).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct termios;

namespace fx::comm {

enum class Parity { None, Odd, Even };
enum class Flow { None, RtsCts };

struct LineSettings {
    int baud = 9600;
    int dataBits = 8; // 5 to 8
    Parity parity = Parity::None;
    int stopBits = 1; // 1 or 2
};

class Port {
public:
    virtual ~Port();

    // false when the line refuses a value (an unsupported speed, a word length outside 5-8).
    virtual bool setLine(const LineSettings& settings) = 0;
    virtual bool setFlow(Flow flow) = 0;
    virtual void setDtr(bool on) = 0;
    virtual void setRts(bool on) = 0;
    // The input lines as the line status reports them. A line without modem lines (a pseudo-terminal) answers
    // true: nothing can be told, so nothing is refused. A line whose far end has hung up answers false to both
    // (its carrier is lost), modem lines or not.
    virtual bool cts() = 0;
    virtual bool dcd() = 0;
    // Whether the line has modem lines to report at all (a pseudo-terminal has none).
    virtual bool hasModemLines() { return true; }

    // Bytes that can be read at once.
    virtual size_t pending() = 0;
    // Waits until bytes are pending or timeout_ms have passed on the suite's clock; true when bytes are pending.
    // 0 does not wait. A clock that stands still meanwhile (a test's, moved by the thread that waits) ends it
    // after timeout_ms in real time.
    virtual bool waitReadable(int timeout_ms) = 0;
    // Reads what is pending, up to `max` bytes, without waiting.
    virtual size_t read(uint8_t* buffer, size_t max) = 0;
    // Writes every byte, waiting while the line is busy; the count written (short on a broken line, on a line that
    // takes nothing for a long while or at the busy-wait's abort).
    virtual size_t write(const uint8_t* bytes, size_t n) = 0;
    virtual void purgeInput() = 0;
    // Discards what was written and has not left yet.
    virtual void purgeOutput() = 0;
    // Waits (a few seconds at most) until what was written has left.
    virtual void drainOutput() = 0;
    // Asked in every slice of a wait for the line to take or send bytes (write, drainOutput): true ends that wait.
    // A line that ran such a wait out is taken as held, and later waits on it give up at once until it moves.
    virtual void setBusyAbort(std::function<bool()> abort);
    // A pause of at least `ms` on the suite's clock.
    virtual void pause(int ms) = 0;

protected:
    bool busyAborted() const { return busyAbort_ && busyAbort_(); }

private:
    std::function<bool()> busyAbort_;
};

// The termios flags of a line (speed, word length, parity, stop bits) on `attrs`; false for a value the line
// cannot take. Pseudo-terminals keep 8 bits without parity whatever is set, so this is what tests check.
bool applyLineSettings(const LineSettings& settings, ::termios& attrs);

// Opens a serial device (O_NOCTTY | O_NONBLOCK, then exclusive) in raw mode at 9600 8N1; nullptr with a
// reason in `error` when it cannot be opened.
std::unique_ptr<Port> openSerial(const std::string& path, std::string* error = nullptr);

// The device path of COM port `comm` (1-based): the string value "COM<n>" of the key
// Software\Tessaly\Dialmark\Ports when set, else /dev/ttyS<n-1>.
std::string comPortPath(int comm);

// Opens COM port `comm` through the installed opener (by default openSerial(comPortPath(comm))).
std::unique_ptr<Port> openComPort(int comm, std::string* error = nullptr);

// Whether COM port `comm` is there to open, told without opening a serial line (any open raises its DTR and
// RTS): through the installed opener, an open closed again at once; else its path is a terminal we may read and
// write and, for a /dev/ttyS node, one with a UART behind it (hasUart). A line another program holds is not told
// from a free one; its open says so.
bool comPortAvailable(int comm);

// Whether the serial line at `path` has a UART behind it: a /dev/ttyS node exists for every possible one, and
// only those whose driver found one have a type in sysfs (`sys` its root). True for other lines and when sysfs
// says nothing.
bool hasUart(const std::string& path, const std::string& sys = "/sys");

using PortOpener = std::function<std::unique_ptr<Port>(int comm, std::string* error)>;
// Replaces the opener (tests hand in memory lines); an empty function restores the default. Returns the previous.
PortOpener setPortOpener(PortOpener opener);

} // namespace fx::comm
