#include "platform/comm/zmodem.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/strings.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace fx::comm::zmodem {

Events::~Events() = default;
void Events::started(std::string_view, int64_t) {}
void Events::progress(int64_t, int64_t) {}
void Events::log(std::string_view) {}
int Events::abortCode() { return 0; }

uint16_t crc16(const uint8_t* bytes, size_t n, uint16_t crc) {
    for (size_t i = 0; i < n; ++i) {
        crc = static_cast<uint16_t>(crc ^ (bytes[i] << 8));
        for (int b = 0; b < 8; ++b) crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

namespace {

constexpr uint8_t ZPAD = '*', ZDLE = 0x18, ZBIN = 'A', ZHEX = 'B', ZBIN32 = 'C', CAN = 0x18, XON = 0x11;
enum Frame : int {
    ZRQINIT = 0, ZRINIT, ZSINIT, ZACK, ZFILE, ZSKIP, ZNAK, ZABORT, ZFIN, ZRPOS, ZDATA, ZEOF, ZFERR, ZCRC,
    ZCHALLENGE, ZCOMPL, ZCAN, ZFREECNT, ZCOMMAND, ZSTDERR
};
constexpr uint8_t ZCRCE = 'h', ZCRCG = 'i', ZCRCQ = 'j', ZCRCW = 'k', ZRUB0 = 'l', ZRUB1 = 'm';
constexpr uint8_t CANFDX = 0x01, CANOVIO = 0x02, CANFC32 = 0x20, ESCCTL = 0x40;
constexpr uint8_t ZCBIN = 1, ZMCLOB = 4;

// Errors of the wire inside one exchange (never returned to the caller as such).
constexpr int kBadCrc = -1, kGarbage = -2, kGotCan = -3, kTooLong = -4, kSilence = -5;
constexpr int kGot = 0x100; // data end markers: kGot | ZCRCx

constexpr size_t kBlock = 1024;
constexpr size_t kMaxSubpacket = 8192;
constexpr int64_t kWindow = 32768; // bytes the sender runs ahead of the last acknowledgement

struct Header {
    int type = -1;
    std::array<uint8_t, 4> b{}; // ZP0..ZP3 (ZF3..ZF0)
    uint32_t pos() const { return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24); }
};

Header posHeader(int type, uint32_t pos) {
    Header h;
    h.type = type;
    h.b = {static_cast<uint8_t>(pos), static_cast<uint8_t>(pos >> 8), static_cast<uint8_t>(pos >> 16),
           static_cast<uint8_t>(pos >> 24)};
    return h;
}

uint32_t crc32Of(const uint8_t* bytes, size_t n, uint32_t crc = 0) {
    return static_cast<uint32_t>(::crc32(crc, bytes, static_cast<uInt>(n)));
}

class Wire {
public:
    Wire(Port& port, const Options& options, Events& events) : port_(port), options_(options), events_(events) {
        escapeControls(false);
    }

    // Bytes read from the line so far (those dropped unread not counted).
    int64_t taken() const { return taken_; }

    // The events' abort code once they gave one, else 0.
    int aborted() const { return aborted_; }
    // The events' abort code, or the carrier's loss on a watched line.
    int stopCode() {
        if (const int a = events_.abortCode()) return aborted_ = a;
        if (options_.watchCarrier && !port_.dcd()) return kCarrierLost;
        return 0;
    }

    // A byte, or kSilence after timeout_ms, or a stop code.
    int get(int timeout_ms) {
        ++taken_;
        if (pos_ < len_) return in_[pos_++];
        const int64_t due = fx::clock::now_ms() + timeout_ms;
        for (;;) {
            if (const int s = stopCode()) return s;
            const size_t n = port_.read(in_.data(), in_.size());
            if (n > 0) {
                pos_ = 1;
                len_ = n;
                return in_[0];
            }
            const int64_t left = due - fx::clock::now_ms();
            if (left <= 0) {
                --taken_;
                return kSilence;
            }
            port_.waitReadable(static_cast<int>(std::min<int64_t>(left, 100)));
        }
    }
    // Whether a header has started to arrive; bytes before it (flow control, line ends) are dropped. Never waits.
    bool headerPending() {
        for (;;) {
            if (pos_ >= len_) {
                if (port_.pending() == 0) return false;
                const size_t n = port_.read(in_.data(), in_.size());
                if (n == 0) return false;
                pos_ = 0;
                len_ = n;
            }
            if ((in_[pos_] & 0x7f) == ZPAD) return true;
            ++pos_;
        }
    }
    void dropInput() {
        pos_ = len_ = 0;
        port_.purgeInput();
    }

    // One data byte with ZDLE escapes undone; kGot|ZCRCx at a subpacket end.
    int zdl(int timeout_ms) {
        int c;
        for (;;) {
            c = get(timeout_ms);
            if (c < 0) return c;
            if (c == ZDLE) break;
            if ((c & 0x7f) == 0x11 || (c & 0x7f) == 0x13) continue; // flow control characters are never data
            return c;
        }
        int cans = 1;
        for (;;) {
            c = get(timeout_ms);
            if (c < 0) return c;
            if (c == CAN) {
                if (++cans >= 5) return kGotCan;
                continue;
            }
            switch (c) {
            case ZCRCE:
            case ZCRCG:
            case ZCRCQ:
            case ZCRCW: return kGot | c;
            case ZRUB0: return 0x7f;
            case ZRUB1: return 0xff;
            case 0x11: case 0x13: case 0x91: case 0x93: continue;
            default: break;
            }
            if ((c & 0x60) == 0x40) return c ^ 0x40;
            return kGarbage;
        }
    }

    // The next header; its type, or a wire error / stop code. Skips line noise before the header.
    int header(Header& h, int timeout_ms) {
        int garbage = 0, cans = 0;
        for (;;) {
            int c = get(timeout_ms);
            if (c < 0) return c;
            if (c == CAN) {
                if (++cans >= 5) return kGotCan;
            } else {
                cans = 0;
            }
            if ((c & 0x7f) != ZPAD) {
                if (++garbage > 4096) return kGarbage;
                continue;
            }
            do c = get(timeout_ms);
            while (c >= 0 && (c & 0x7f) == ZPAD);
            if (c < 0) return c;
            if (c != ZDLE) continue;
            c = get(timeout_ms);
            if (c < 0) return c;
            int r;
            if (c == ZBIN) r = binaryHeader(h, false, timeout_ms);
            else if (c == ZBIN32) r = binaryHeader(h, true, timeout_ms);
            else if (c == ZHEX) r = hexHeader(h, timeout_ms);
            else continue;
            if (r == kGarbage || r == kBadCrc) {
                if (++garbage > 4096) return r;
                lastHeaderBad_ = true;
                return r;
            }
            return r;
        }
    }

    // A data subpacket into `data`; its end marker (kGot|ZCRCx) or an error.
    int subpacket(std::vector<uint8_t>& data, int timeout_ms) {
        data.clear();
        for (;;) {
            // Bytes that need no decoding go across as a run.
            size_t end = pos_;
            while (end < len_ && !kSpecialIn[in_[end]]) ++end;
            if (end > pos_) {
                const size_t take = std::min(end - pos_, kMaxSubpacket - data.size());
                data.insert(data.end(), in_.begin() + pos_, in_.begin() + pos_ + take);
                pos_ += take;
                if (pos_ < end) return kTooLong;
                continue;
            }
            const int c = zdl(timeout_ms);
            if (c < 0) return c;
            if (c & kGot) {
                const uint8_t end = static_cast<uint8_t>(c & 0xff);
                if (rx32_) {
                    uint8_t crc[4];
                    for (auto& b : crc) {
                        const int d = zdl(timeout_ms);
                        if (d < 0 || (d & kGot)) return d < 0 ? d : kBadCrc;
                        b = static_cast<uint8_t>(d);
                    }
                    uint32_t want = crc32Of(data.data(), data.size());
                    want = crc32Of(&end, 1, want);
                    const uint32_t got = crc[0] | (crc[1] << 8) | (crc[2] << 16) | (static_cast<uint32_t>(crc[3]) << 24);
                    if (want != got) return kBadCrc;
                } else {
                    uint8_t crc[2];
                    for (auto& b : crc) {
                        const int d = zdl(timeout_ms);
                        if (d < 0 || (d & kGot)) return d < 0 ? d : kBadCrc;
                        b = static_cast<uint8_t>(d);
                    }
                    uint16_t want = crc16(data.data(), data.size());
                    want = crc16(&end, 1, want);
                    if (want != ((crc[0] << 8) | crc[1])) return kBadCrc;
                }
                return c;
            }
            if (data.size() >= kMaxSubpacket) return kTooLong;
            data.push_back(static_cast<uint8_t>(c));
        }
    }

    void sendHex(const Header& h) {
        static const char* digits = "0123456789abcdef";
        out_.insert(out_.end(), {ZPAD, ZPAD, ZDLE, ZHEX});
        uint8_t raw[5] = {static_cast<uint8_t>(h.type), h.b[0], h.b[1], h.b[2], h.b[3]};
        const uint16_t crc = crc16(raw, 5);
        auto hex = [&](uint8_t v) {
            out_.push_back(static_cast<uint8_t>(digits[v >> 4]));
            out_.push_back(static_cast<uint8_t>(digits[v & 15]));
        };
        for (uint8_t v : raw) hex(v);
        hex(static_cast<uint8_t>(crc >> 8));
        hex(static_cast<uint8_t>(crc));
        out_.push_back(0x0d);
        out_.push_back(0x8a);
        if (h.type != ZFIN && h.type != ZACK) out_.push_back(XON);
        flush();
    }

    void sendBinary(const Header& h) {
        out_.push_back(ZPAD);
        out_.push_back(ZDLE);
        uint8_t raw[5] = {static_cast<uint8_t>(h.type), h.b[0], h.b[1], h.b[2], h.b[3]};
        if (tx32_) {
            out_.push_back(ZBIN32);
            for (uint8_t v : raw) escaped(v);
            uint32_t crc = crc32Of(raw, 5);
            for (int i = 0; i < 4; ++i, crc >>= 8) escaped(static_cast<uint8_t>(crc));
        } else {
            out_.push_back(ZBIN);
            for (uint8_t v : raw) escaped(v);
            const uint16_t crc = crc16(raw, 5);
            escaped(static_cast<uint8_t>(crc >> 8));
            escaped(static_cast<uint8_t>(crc));
        }
        flush();
    }

    void sendData(const uint8_t* data, size_t n, uint8_t end) {
        escapedRun(data, n);
        out_.push_back(ZDLE);
        out_.push_back(end);
        if (tx32_) {
            uint32_t crc = crc32Of(data, n);
            crc = crc32Of(&end, 1, crc);
            for (int i = 0; i < 4; ++i, crc >>= 8) escaped(static_cast<uint8_t>(crc));
        } else {
            uint16_t crc = crc16(data, n);
            crc = crc16(&end, 1, crc);
            escaped(static_cast<uint8_t>(crc >> 8));
            escaped(static_cast<uint8_t>(crc));
        }
        if (end == ZCRCW) out_.push_back(XON);
        if (out_.size() >= 16384 || end != ZCRCG) flush();
    }

    void raw(std::string_view bytes) {
        out_.insert(out_.end(), bytes.begin(), bytes.end());
        flush();
    }
    void flush() {
        if (!out_.empty()) port_.write(out_.data(), out_.size());
        out_.clear();
    }

    bool rx32_ = false;       // the last binary header came with CRC-32, so do its subpackets
    bool tx32_ = false;       // send binary headers and subpackets with CRC-32
    bool lastHeaderBad_ = false;

    // `on`: the peer asks for every control character escaped.
    void escapeControls(bool on) {
        for (int c = 0; c < 256; ++c) {
            uint8_t how = kPlain;
            switch (c) {
            case 0x10: case 0x11: case 0x13: case 0x18: case 0x90: case 0x91: case 0x93: case 0x98: how = kEscape; break;
            case 0x0d: case 0x8d: how = on ? kEscape : kAfterAt; break;
            default: how = on && (c & 0x60) == 0 ? kEscape : kPlain; break;
            }
            escapes_[c] = how;
        }
    }

private:
    enum : uint8_t { kPlain, kEscape, kAfterAt }; // kAfterAt: a CR after '@', which Telenet reads as its escape
    static constexpr std::array<bool, 256> kSpecialIn = [] {
        std::array<bool, 256> t{};
        for (int c : {0x18, 0x11, 0x13, 0x91, 0x93}) t[c] = true;
        return t;
    }();

    void escaped(uint8_t c) { escapedRun(&c, 1); }
    void escapedRun(const uint8_t* bytes, size_t n) {
        const size_t old = out_.size();
        out_.resize(old + 2 * n);
        uint8_t* o = out_.data() + old;
        uint8_t last = lastSent_;
        for (size_t i = 0; i < n; ++i) {
            uint8_t c = bytes[i];
            const uint8_t how = escapes_[c];
            if (how == kEscape || (how == kAfterAt && (last & 0x7f) == '@')) {
                *o++ = ZDLE;
                c ^= 0x40;
            }
            *o++ = c;
            last = c;
        }
        lastSent_ = last;
        out_.resize(static_cast<size_t>(o - out_.data()));
    }

    int binaryHeader(Header& h, bool with32, int timeout_ms) {
        uint8_t raw[9];
        const int n = with32 ? 9 : 7;
        for (int i = 0; i < n; ++i) {
            const int c = zdl(timeout_ms);
            if (c < 0) return c;
            if (c & kGot) return kGarbage;
            raw[i] = static_cast<uint8_t>(c);
        }
        if (with32) {
            const uint32_t got = raw[5] | (raw[6] << 8) | (raw[7] << 16) | (static_cast<uint32_t>(raw[8]) << 24);
            if (crc32Of(raw, 5) != got) return kBadCrc;
        } else if (crc16(raw, 7) != 0) {
            return kBadCrc;
        }
        rx32_ = with32;
        h.type = raw[0];
        std::copy(raw + 1, raw + 5, h.b.begin());
        return h.type;
    }

    int hexHeader(Header& h, int timeout_ms) {
        uint8_t raw[7];
        for (auto& v : raw) {
            int hi = hexDigit(get(timeout_ms));
            if (hi < 0) return hi == kSilence ? kSilence : kGarbage;
            int lo = hexDigit(get(timeout_ms));
            if (lo < 0) return lo == kSilence ? kSilence : kGarbage;
            v = static_cast<uint8_t>((hi << 4) | lo);
        }
        if (crc16(raw, 7) != 0) return kBadCrc;
        // CR, LF (perhaps with parity); a stray byte after them is left for the next read.
        const int c = get(200);
        if (c >= 0 && (c & 0x7f) == 0x0d) get(200);
        h.type = raw[0];
        std::copy(raw + 1, raw + 5, h.b.begin());
        return h.type;
    }

    static int hexDigit(int c) {
        if (c < 0) return c;
        c &= 0x7f;
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return kGarbage;
    }

    Port& port_;
    const Options& options_;
    Events& events_;
    int aborted_ = 0;
    std::array<uint8_t, 4096> in_{};
    size_t pos_ = 0, len_ = 0;
    int64_t taken_ = 0;
    std::vector<uint8_t> out_;
    uint8_t lastSent_ = 0;
    std::array<uint8_t, 256> escapes_{};
};

// A stop code (the monitor's or the carrier's) passes through; everything else of the wire maps to the
// transfer's own codes.
int finalCode(int wire) {
    if (wire == kGotCan) return kPeerCancelled;
    if (wire == kSilence) return kTimeout;
    if (wire <= -900) return wire;
    if (wire < 0) return kRetries;
    return wire;
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The name a sender announced, as a log or progress line shows it: a line end or an escape sequence in it
// must not forge a line or reach the terminal of whoever reads the log.
std::string shownName(std::string_view name) {
    constexpr size_t kMaxShown = 96; // characters
    const std::string_view kept = fx::strings::utf8Prefix(name, kMaxShown);
    std::string out = fx::strings::escapeControls(kept);
    if (kept.size() < name.size()) out += "...";
    return out;
}

} // namespace

void writeCancel(Port& port) {
    uint8_t seq[19];
    std::memset(seq, 0x18, 8);
    std::memset(seq + 8, 0x08, 10);
    seq[18] = 0;
    port.write(seq, sizeof seq);
}

int receive(Port& port, const std::string& localPath, const Options& options, Events& events) {
    Wire w(port, options, events);
    Header rinit;
    rinit.type = ZRINIT;
    if (options.halfDuplex) {
        rinit.b = {0x00, 0x04, 0, CANFC32}; // a 1024-byte buffer: every block waits for our ZACK
    } else {
        rinit.b = {0, 0, 0, static_cast<uint8_t>(CANFDX | CANOVIO | CANFC32)};
    }

    int errors = 0;
    auto failed = [&](int code) {
        events.log("Transfer failed (" + std::to_string(code) + ")");
        return code;
    };

    // Session: until a file is offered.
    std::vector<uint8_t> data;
    Header h;
    int64_t size = -1;
    w.sendHex(rinit);
    events.log("Waiting for the sender");
    for (;;) {
        const int t = w.header(h, options.timeout_ms);
        if (t == ZFILE) {
            const int e = w.subpacket(data, options.timeout_ms);
            if (e < 0) {
                if (e <= -900) return failed(e);
                if (++errors > options.retries) return failed(finalCode(e));
                w.sendHex(posHeader(ZNAK, 0));
                continue;
            }
            const char* info = reinterpret_cast<const char*>(data.data());
            const size_t nameLen = strnlen(info, data.size());
            const std::string announced(info, nameLen);
            if (nameLen + 1 < data.size()) {
                const std::string rest(info + nameLen + 1, strnlen(info + nameLen + 1, data.size() - nameLen - 1));
                long long v = 0;
                if (std::sscanf(rest.c_str(), "%lld", &v) == 1 && v >= 0) size = v;
            }
            const std::string shown = shownName(announced);
            events.log("Receiving " + shown);
            events.started(shown, size);
            break;
        }
        if (t == ZSINIT) {
            const int e = w.subpacket(data, options.timeout_ms);
            if (e < 0) {
                if (e <= -900) return failed(e);
                if (++errors > options.retries) return failed(finalCode(e));
                w.sendHex(posHeader(ZNAK, 0));
                continue;
            }
            w.escapeControls((h.b[3] & ESCCTL) != 0);
            w.sendHex(posHeader(ZACK, 1));
            continue;
        }
        if (t == ZFIN) {
            w.sendHex(posHeader(ZFIN, 0));
            return failed(kNoFile);
        }
        if (t == ZCOMMAND) return failed(kProtocol); // a remote command is never run
        if (t == kGotCan) return failed(kPeerCancelled);
        if (t <= -900) return failed(t);
        if (t == ZRQINIT || t >= 0) {
            w.sendHex(rinit);
            continue;
        }
        if (++errors > options.retries) return failed(finalCode(t));
        w.sendHex(rinit);
    }

    fx::files::NewFile file(localPath, options.mode);
    if (!file.isOpen()) {
        events.log("Cannot create " + localPath);
        w.sendHex(posHeader(ZFERR, 0));
        return failed(kFileError);
    }
    // What arrived, gathered into writes of 64 KiB: one system call per subpacket costs more than its decoding.
    std::vector<uint8_t> unwritten;
    auto writeOut = [&] {
        const bool ok = unwritten.empty() || file.write(unwritten.data(), unwritten.size());
        unwritten.clear();
        return ok;
    };
    auto stopped = [&](int code) {
        if (options.keepCancelled && w.aborted() != 0 && code == w.aborted() && writeOut()) file.commit(false);
        return failed(code);
    };

    // Data: to ZEOF at our position. After a ZRPOS of ours the sender's stream that was already on its way (all of
    // it, on a line with large buffers) is passed over until the data start again at our position: one error
    // asks once and is counted once, however much of the old stream follows.
    uint32_t at = 0;
    errors = 0;
    bool resyncing = false;
    int64_t resyncFrom = 0;
    auto askFrom = [&] {
        w.dropInput();
        w.sendHex(posHeader(ZRPOS, at));
        resyncing = true;
        resyncFrom = w.taken();
    };
    // What may still come of the old stream: the rest of the file, escaped, with its frames [bytes].
    auto stale = [&] {
        constexpr int64_t kUnknownSize = int64_t(1) << 24;
        return 2 * std::max<int64_t>(size < 0 ? kUnknownSize : size - at, 0) + 65536;
    };
    w.sendHex(posHeader(ZRPOS, 0));
    for (;;) {
        const int t = w.header(h, options.timeout_ms);
        if (t <= -900 || t == kGotCan) return stopped(finalCode(t));
        const bool passedOver = resyncing && w.taken() - resyncFrom <= stale();
        if (passedOver && (t == kGarbage || t == kBadCrc || (t == ZDATA && h.pos() != at))) continue;
        if (t == ZDATA) {
            if (h.pos() != at) {
                if (++errors > options.retries) return stopped(kRetries);
                askFrom();
                continue;
            }
            resyncing = false;
            for (;;) {
                const int e = w.subpacket(data, options.timeout_ms);
                if (e < 0) {
                    if (e <= -900 || e == kGotCan) return stopped(finalCode(e));
                    if (++errors > options.retries) return stopped(finalCode(e));
                    events.log("Bad data at " + std::to_string(at) + ", asking again");
                    askFrom();
                    break;
                }
                unwritten.insert(unwritten.end(), data.begin(), data.end());
                if (unwritten.size() >= 65536 && !writeOut()) {
                    events.log("Cannot write " + localPath);
                    w.sendHex(posHeader(ZFERR, at));
                    return failed(kFileError);
                }
                at += static_cast<uint32_t>(data.size());
                errors = 0;
                events.progress(at, size);
                const int end = e & 0xff;
                if (end == ZCRCW || end == ZCRCQ) w.sendHex(posHeader(ZACK, at));
                if (end == ZCRCW || end == ZCRCE) break;
            }
            continue;
        }
        if (t == ZEOF) {
            if (h.pos() != at) continue; // an end that overtook a repositioning: the sender follows our ZRPOS
            if (!writeOut() || !file.commit()) {
                events.log("Cannot write " + localPath);
                w.sendHex(posHeader(ZFERR, at));
                return failed(kFileError);
            }
            events.log("Received " + std::to_string(at) + " bytes");
            break;
        }
        if (t == ZFILE) { // our ZRPOS was lost
            w.subpacket(data, options.timeout_ms);
            w.sendHex(posHeader(ZRPOS, at));
            continue;
        }
        if (t == ZFIN || t == ZCOMMAND) return stopped(kProtocol);
        if (++errors > options.retries) return stopped(finalCode(t));
        askFrom();
    }

    // Close the session: ZRINIT, the sender's ZFIN answered with ours, then its "OO".
    errors = 0;
    w.sendHex(rinit);
    for (;;) {
        const int t = w.header(h, options.timeout_ms);
        if (t == ZFIN) {
            w.sendHex(posHeader(ZFIN, 0));
            // The sender's "OO" is eaten so that it reaches no later exchange, but waited for only briefly, as the
            // protocol has it: a sender answers our ZFIN at once, and sz can throw its own "OO" away as it
            // leaves (a dialled line's round trip takes longer).
            const int brief = options.watchCarrier ? 1000 : kOverAndOut_ms;
            for (int i = 0; i < 2; ++i)
                if (w.get(brief) != 'O') break;
            return 0;
        }
        if (t == ZFILE) { // a second file: we take one only
            w.subpacket(data, options.timeout_ms);
            w.sendHex(posHeader(ZSKIP, 0));
            continue;
        }
        if (t <= -900) return failed(t);
        // The file is complete; a silent or cancelling sender no longer matters.
        if (t == kGotCan || t == kSilence || ++errors > options.retries) return 0;
        w.sendHex(rinit);
    }
}

int send(Port& port, const std::string& localPath, const Options& options, Events& events) {
    Wire w(port, options, events);
    auto failed = [&](int code) {
        events.log("Transfer failed (" + std::to_string(code) + ")");
        return code;
    };
    File file(std::fopen(localPath.c_str(), "rb"));
    if (!file) {
        events.log("Cannot open " + localPath);
        return failed(kFileError);
    }
    std::error_code ec;
    const auto fileSize = std::filesystem::file_size(localPath, ec);
    if (ec) return failed(kFileError);
    const int64_t size = static_cast<int64_t>(fileSize);
    const std::string name = options.name.empty() ? std::filesystem::path(localPath).filename().string() : options.name;

    // The receiver's capabilities.
    Header h;
    int errors = 0;
    uint8_t rxFlags = 0;
    uint32_t rxBuffer = 0;
    w.sendHex(posHeader(ZRQINIT, 0));
    for (;;) {
        const int t = w.header(h, options.timeout_ms);
        if (t == ZRINIT) {
            rxFlags = h.b[3];
            rxBuffer = h.b[0] | (h.b[1] << 8);
            break;
        }
        if (t == ZCHALLENGE) {
            w.sendHex(posHeader(ZACK, h.pos()));
            continue;
        }
        if (t == kGotCan) return failed(kPeerCancelled);
        if (t <= -900) return failed(t);
        if (t == ZRQINIT) continue; // our own header heard back
        if (++errors > options.retries) return failed(finalCode(t));
        w.sendHex(posHeader(ZRQINIT, 0));
    }
    w.tx32_ = (rxFlags & CANFC32) != 0;
    w.escapeControls((rxFlags & ESCCTL) != 0);
    const bool streaming = options.windowed && !options.halfDuplex && (rxFlags & CANFDX) && (rxFlags & CANOVIO) && rxBuffer == 0;
    const size_t block = rxBuffer > 0 ? std::min<size_t>(kBlock, rxBuffer) : kBlock;

    // The offer.
    std::string info = name;
    info.push_back('\0');
    char line[96];
    std::snprintf(line, sizeof line, "%lld 0 100644 0 1 %lld", static_cast<long long>(size), static_cast<long long>(size));
    info += line;
    info.push_back('\0');
    Header zfile;
    zfile.type = ZFILE;
    zfile.b = {0, 0, ZMCLOB, ZCBIN}; // ZF3 ZF2 ZF1 ZF0: replace an existing file, binary
    auto offer = [&] {
        w.sendBinary(zfile);
        w.sendData(reinterpret_cast<const uint8_t*>(info.data()), info.size(), ZCRCW);
    };
    offer();
    events.log("Sending " + name);
    events.started(name, size);
    errors = 0;
    uint32_t at = 0;
    for (;;) {
        const int t = w.header(h, options.timeout_ms);
        if (t == ZRPOS) {
            at = h.pos();
            break;
        }
        if (t == ZSKIP) return failed(kSkipped);
        if (t == ZCRC) {
            std::vector<uint8_t> all(static_cast<size_t>(size));
            if (size > 0 && std::fread(all.data(), 1, all.size(), file.get()) != all.size()) return failed(kFileError);
            w.sendHex(posHeader(ZCRC, crc32Of(all.data(), all.size())));
            continue;
        }
        if (t == kGotCan) return failed(kPeerCancelled);
        if (t == ZFERR || t == ZABORT) return failed(kFileError);
        if (t <= -900) return failed(t);
        if (++errors > options.retries) return failed(finalCode(t));
        // A second ZRINIT answers our ZRQINIT after the receiver's own first one: the offer is on its way. Offered
        // twice, the receiver would ask twice for the start and one of the two would restart the data.
        if (t != ZRINIT) offer();
    }

    // Data from `at` to the end, then ZEOF; a ZRPOS at any time starts again from its position. The retry limit
    // counts errors in a row: whatever the receiver confirms beyond all it confirmed before starts the count anew.
    std::vector<uint8_t> buffer(block);
    errors = 0;
    uint32_t confirmed = at;
    auto confirms = [&](uint32_t pos) {
        if (pos <= confirmed) return;
        confirmed = pos;
        errors = 0;
    };
    for (;;) {
        if (at > size || std::fseek(file.get(), static_cast<long>(at), SEEK_SET) != 0) return failed(kFileError);
        uint32_t acked = at;
        int sinceCheck = 0;
        bool reposition = false;
        bool frameOpen = false; // ZCRCW and ZCRCE end a frame: the next block needs its own ZDATA header
        for (;;) {
            if (!frameOpen) w.sendBinary(posHeader(ZDATA, at));
            frameOpen = true;
            const size_t n = std::fread(buffer.data(), 1, block, file.get());
            if (n < block && std::ferror(file.get())) return failed(kFileError);
            const bool last = at + n >= static_cast<uint64_t>(size);
            uint8_t end;
            if (!streaming) end = ZCRCW;
            else if (last) end = ZCRCE;
            else if (++sinceCheck >= 8) end = ZCRCQ;
            else end = ZCRCG;
            w.sendData(buffer.data(), n, end);
            at += static_cast<uint32_t>(n);
            events.progress(at, size);
            if (const int s = w.stopCode()) return failed(s);
            if (end == ZCRCQ) sinceCheck = 0;
            if (end == ZCRCW || end == ZCRCE) frameOpen = false;

            // Acknowledgements: waited for after ZCRCW and when too far ahead, else read as they come.
            const bool mustWait = end == ZCRCW || (streaming && !last && at - acked > kWindow);
            while (mustWait || w.headerPending()) {
                const int t = w.header(h, options.timeout_ms);
                if (t == ZACK) {
                    acked = std::max(acked, h.pos());
                    confirms(acked);
                    if (!(end == ZCRCW && acked < at) && !(streaming && at - acked > kWindow)) break;
                    continue;
                }
                if (t == ZRPOS) {
                    at = h.pos();
                    confirms(at);
                    reposition = true;
                    break;
                }
                if (t == kGotCan) return failed(kPeerCancelled);
                if (t == ZFERR || t == ZABORT || t == ZSKIP) return failed(kFileError);
                if (t <= -900) return failed(t);
                if (t == ZRINIT) continue; // late answer to the offer
                if (++errors > options.retries) return failed(finalCode(t));
                if (t == kSilence || t == ZNAK) {
                    at = acked; // start again where the receiver last confirmed
                    reposition = true;
                    break;
                }
            }
            if (reposition) {
                if (++errors > options.retries) return failed(kRetries);
                events.log("Repositioning to " + std::to_string(at));
                break;
            }
            if (last) break;
        }
        if (reposition) continue;

        // The end of the file.
        w.sendBinary(posHeader(ZEOF, at));
        bool done = false;
        for (;;) {
            const int t = w.header(h, options.timeout_ms);
            if (t == ZRINIT) {
                done = true;
                break;
            }
            if (t == ZRPOS) {
                at = h.pos();
                confirms(at);
                if (++errors > options.retries) return failed(kRetries);
                break;
            }
            if (t == ZACK) continue;
            if (t == kGotCan) return failed(kPeerCancelled);
            if (t == ZFERR || t == ZABORT || t == ZSKIP) return failed(kFileError);
            if (t <= -900) return failed(t);
            if (++errors > options.retries) return failed(finalCode(t));
            w.sendBinary(posHeader(ZEOF, at));
        }
        if (done) break;
    }
    events.log("Sent " + std::to_string(size) + " bytes");

    // Close the session.
    w.sendHex(posHeader(ZFIN, 0));
    for (int tries = 0; tries < 3; ++tries) {
        const int t = w.header(h, options.timeout_ms);
        if (t == ZFIN) {
            w.raw("OO");
            return 0;
        }
        if (t <= -900) return failed(t);
        if (t == kSilence || t == kGotCan) break;
        w.sendHex(posHeader(ZFIN, 0));
    }
    return 0; // the receiver has the file (it answered ZEOF with ZRINIT)
}

} // namespace fx::comm::zmodem
