#include "comms/convert/CGenerateFile.h"
#include "comms/convert/CMRXD2STD.h"

#include "comms/convert/XCStdFile.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCfgFile.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void report(int id, std::string_view extra = {}) {
    std::string text = GetResourceSource()->LoadText(id);
    if (!extra.empty())
        text.append(" ").append(extra);
    ReportMessage(text);
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A record time: valid, whole seconds for comparisons and the date for periods and names.
struct Stamp {
    bool valid = false;
    int64_t seconds = 0;
    fx::datetime::OleDate date;
};

Stamp decodeStamp(uint32_t word, int baseYear) {
    Stamp s;
    if (!PackedToDateTime(word, baseYear, s.date))
        return s;
    s.valid = true;
    s.seconds = StdTimeSeconds(s.date.days);
    return s;
}

// The base year of the device words from a constant 300 value of width w and type t: a full year counts from
// 1900 or 2000, a small number is the offset itself (PackedToDateTime works modulo 100).
int baseYearOf(double value) {
    const int v = int(value);
    if (v >= 1901 && v <= 1999)
        return v - 1900;
    if (v >= 2000)
        return v - 2000;
    return v;
}

// A writable destination: records are appended at the end of its last whole record. The first append copies
// the file to a new one beside it, which takes the appends and replaces the file only when the writer leaves
// it: a full disk, a failed flush or a writer that stops on an error leave the older file whole.
class Dest {
public:
    ~Dest() { abandon(); }

    bool openExisting(const std::string& path) {
        abandon();
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return false;
        struct stat st {};
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        ::close(fd);
        std::optional<std::string> bytes;
        if (!regular || !(bytes = fx::files::readAll(path)))
            return false;
        held_.assign(bytes->begin(), bytes->end());
        mode_ = st.st_mode & 07777;
        path_ = path;
        end_ = int64_t(held_.size());
        open_ = true;
        return true;
    }
    bool create(const std::string& path, const Bytes& header) {
        abandon();
        if (exists(path))
            return false;
        path_ = path;
        held_.clear();
        end_ = 0;
        open_ = true;
        if (!stage(0644))
            return false;
        return append(header.data(), header.size());
    }
    // The whole file, for comparisons and merges.
    std::optional<Bytes> readAll() const { return held_; }
    void setEnd(int64_t end) { end_ = end; }
    bool append(const uint8_t* bytes, size_t n) {
        if (!staged_ && !(stage(mode_) && copyHeld()))
            return false;
        if (!staged_->write(bytes, n))
            return failed();
        return true;
    }
    // Replaces the file by what was appended (flushed to the disk first); false, the older file whole, when
    // that failed.
    bool close() {
        bool ok = true;
        if (staged_)
            ok = staged_->commit(true) || failed();
        staged_.reset();
        open_ = false;
        held_.clear();
        return ok;
    }
    void abandon() {
        staged_.reset();
        open_ = false;
        held_.clear();
    }
    bool isOpen() const { return open_; }
    const std::string& path() const { return path_; }
    // Why the last append or close failed ("cannot write ...: No space left on device").
    const std::string& error() const { return error_; }

private:
    bool stage(unsigned mode) {
        staged_ = std::make_unique<fx::files::NewFile>(path_, mode);
        if (!staged_->isOpen())
            return failed();
        // A file that exists keeps its own mode.
        if (!held_.empty() || mode != 0644)
            ::fchmod(staged_->descriptor(), static_cast<mode_t>(mode));
        return true;
    }
    bool copyHeld() {
        const size_t n = size_t(std::clamp<int64_t>(end_, 0, int64_t(held_.size())));
        return n == 0 || staged_->write(held_.data(), n) || failed();
    }
    bool failed() {
        if (staged_)
            error_ = staged_->error();
        staged_.reset();
        return false;
    }

    std::string path_;
    Bytes held_;
    unsigned mode_ = 0644;
    int64_t end_ = 0;
    bool open_ = false;
    std::unique_ptr<fx::files::NewFile> staged_;
    std::string error_;
};

// What a writer needs of an STD-layout source header.
struct StdLayout {
    int h = 0, r = 0;
    int baseYear = 92;
    bool boundary = true;     // a record stamped in a new period starts the new file
    int repeatOffset = -1;    // the byte of variable 366 in a record
    bool variablePart = false;
    int lengthOffset = -1;    // the 16-bit length of the variable part (variable 896)
};

// False when the header is short or its tables or values run past H.
bool parseStdLayout(const Bytes& src, StdLayout& out) {
    if (src.size() < 22)
        return false;
    out.h = be16(&src[18]);
    out.r = be16(&src[20]);
    if (out.h < 26 || out.r < 2 || size_t(out.h) > src.size())
        return false;
    const size_t end = size_t(out.h) - 1;
    size_t pos = 22;
    const int n = be16(&src[pos]);
    pos += 2;
    if (pos + 2 * size_t(n) + 2 > end)
        return false;
    std::vector<uint16_t> constants(static_cast<size_t>(n));
    for (auto& d : constants) {
        d = be16(&src[pos]);
        pos += 2;
    }
    const int m = be16(&src[pos]);
    pos += 2;
    if (pos + 2 * size_t(m) > end)
        return false;
    int offset = 0;
    for (int i = 0; i < m; ++i) {
        const uint16_t d = be16(&src[pos]);
        pos += 2;
        if (StdCodeOf(d) == kStdCodeRepeatFlag && out.repeatOffset < 0)
            out.repeatOffset = offset;
        if (StdCodeOf(d) == kStdCodeVariableLength && out.lengthOffset < 0)
            out.lengthOffset = offset;
        offset += StdTypeWidth(d);
    }
    if (offset + 1 > out.r || out.r < 4)
        return false;
    if (out.repeatOffset + 1 > out.r - 1)
        out.repeatOffset = -1;
    if (out.lengthOffset + 2 > out.r - 1)
        out.lengthOffset = -1;
    bool haveBase = false, haveBoundary = false, have489 = false;
    for (const uint16_t d : constants) {
        const size_t w = size_t(StdTypeWidth(d));
        if (pos + w > end)
            return false;
        const uint8_t* value = &src[pos];
        const int code = StdCodeOf(d);
        // Constant 300 is read by its type, whatever its width (a 2-byte year read as 4 bytes would take the
        // next constant's bytes with it).
        if (code == kStdCodeBaseYear && !haveBase && w > 0) {
            out.baseYear = baseYearOf(StdTypeOf(d) <= 5 ? DecodeStdValue(value, StdTypeOf(d)) : 92);
            haveBase = true;
        } else if (code == kStdCodeBoundary && !haveBoundary && w > 0) {
            out.boundary = value[w - 1] == 0;
            haveBoundary = true;
        } else if (code == kStdCodeVariablePart && !have489) {
            bool any = false;
            for (size_t i = 0; i < w; ++i)
                any = any || value[i] != 0;
            out.variablePart = any;
            have489 = true;
        }
        pos += w;
    }
    out.variablePart = out.variablePart && out.lengthOffset >= 0;
    return true;
}

int periodKey(const fx::datetime::OleDate& date, bool weekly) {
    fx::datetime::Civil c;
    if (!date.toCivil(c))
        return 0;
    if (weekly) {
        int weekYear = 0;
        const int week = GetIsoWeek(date, weekYear);
        return weekYear * 100 + week;
    }
    return c.year * 100 + c.month;
}

const char* extensionOf(int kind) {
    switch (kind) {
    case kGenerateEve:
        return ".EVE";
    case kGenerateEvq:
        return ".EVQ";
    case kGenerateH24:
        return ".H24";
    case kGenerateStp:
        return ".STP";
    case kGenerateWat:
        return ".WAT";
    default:
        return ".STD";
    }
}

// The run state shared by the writers: the source in memory, the current destination and its period.
class Run {
public:
    Run(CGenerateFile& writer, const CCfgDevice& device, int kind)
        : writer_(writer), weekly_(device.Download().GetGroupWeekly() != 0), kind_(kind) {}

    bool loadSource(const std::string& path) {
        auto bytes = fx::files::readAll(path);
        if (!bytes) {
            report(kMsgCannotOpen, path);
            return false;
        }
        src.assign(bytes->begin(), bytes->end());
        return true;
    }

    int period(const Stamp& t) const { return periodKey(nameDate(t), weekly_); }
    // The date that names a record's file (STP shifts it by a minute when records do not close periods).
    fx::datetime::OleDate nameDate(const Stamp& t) const {
        if (shiftMinute)
            return {t.date.days - 60.0 / 86400.0, true};
        return t.date;
    }
    void name(const Stamp& t, std::string& path, std::string& bare) const {
        writer_.BuildFileName(nameDate(t), kind_, path, bare);
    }

    // Opens an existing destination or creates a new one with `header`; 5022 with the path on failure.
    bool openOrCreate(const std::string& path, bool create, const Bytes& header) {
        const bool ok = create ? dest.create(path, header) : dest.openExisting(path);
        if (!ok && !dest.error().empty())
            report(kMsgCannotWrite, dest.error());
        else if (!ok)
            report(kMsgCannotOpen, path);
        return ok;
    }
    // Moves a mismatching destination aside and starts it anew.
    bool replaceWithNew(const std::string& path, const Bytes& header) {
        dest.close();
        if (BackupDataFile(path).empty()) {
            report(kMsgCannotOpen, path);
            return false;
        }
        return openOrCreate(path, true, header);
    }
    // Opens the destination: a new file holding `header`, or the existing one, whose bytes come back in `held`
    // (at least minSize of them, else 5023).
    bool openDest(const std::string& path, const Bytes& header, size_t minSize, std::optional<Bytes>& held) {
        held.reset();
        if (!exists(path))
            return openOrCreate(path, true, header);
        if (!openOrCreate(path, false, header))
            return false;
        held = dest.readAll();
        if (!held || held->size() < minSize) {
            report(kMsgCannotRead, path);
            return false;
        }
        return true;
    }

    enum class First { Found, NoData, Short };
    // The first record with a valid time from pos on; `length` gives the length of the record at an offset (0
    // when it does not lie whole in the source). A zero time word before it, or the source's end, means that
    // there is no new data: a download that found nothing new is not a failure.
    template <typename Length>
    First firstTime(Length length, int baseYear, Stamp& t0) const {
        for (size_t p = pos;;) {
            const size_t n = length(p);
            if (n == 0)
                return p == src.size() ? First::NoData : First::Short;
            const uint32_t word = be32(&src[p]);
            if (word == 0)
                return First::NoData;
            t0 = decodeStamp(word, baseYear);
            if (t0.valid)
                return First::Found;
            p += n;
        }
    }
    // The result of a run whose first time was not found: true for no data, false (5036) for a source that ends
    // inside a record.
    static bool noFirst(First f) {
        if (f == First::Short)
            report(kMsgNoRecords);
        return f == First::NoData;
    }

    bool leave() {
        if (!dest.isOpen())
            return true;
        if (!dest.close())
            return cannotWrite();
        return true;
    }
    // An append or the final replacement failed: the older file is whole; the message says why.
    bool cannotWrite() {
        report(kMsgCannotWrite, dest.error());
        dest.abandon();
        return false;
    }

    CGenerateFile& writer_;
    bool weekly_;
    int kind_;
    bool shiftMinute = false;
    Bytes src;
    size_t pos = 0;
    Dest dest;
    std::string destName; // bare name of the current destination
    int current = 0;      // its period
};

// --- the time merge of STD, WAT, H24 and STP

enum class Merge { Std, H24, Stp };

class TimeMerge {
public:
    TimeMerge(CGenerateFile& writer, const CCfgDevice& device, int kind, Merge merge, std::string& lastName)
        : run_(writer, device, kind), device_(device), merge_(merge), lastName_(lastName) {}

    bool generate(const std::string& tempPath) {
        if (!run_.loadSource(tempPath))
            return false;
        if (!parseStdLayout(run_.src, layout_)) {
            report(kMsgCannotRead, tempPath);
            return false;
        }
        const size_t r = size_t(layout_.r);
        run_.shiftMinute = merge_ == Merge::Stp && !layout_.boundary;
        run_.pos = size_t(layout_.h);

        // The first valid time names the first file.
        Stamp t0;
        const auto first = run_.firstTime([&](size_t p) { return p + r <= run_.src.size() ? r : 0; },
                                          layout_.baseYear, t0);
        if (first != Run::First::Found)
            return Run::noFirst(first);

        const Bytes header(run_.src.begin(), run_.src.begin() + layout_.h);
        std::string path;
        run_.name(t0, path, run_.destName);
        if (merge_ == Merge::Std)
            CGenerateINF().Write(device_, run_.destName);
        lastName_ = run_.destName;
        r0_ = t0;
        run_.current = run_.period(t0);
        std::optional<Bytes> held;
        if (!run_.openDest(path, header, header.size(), held))
            return false;
        if (held) {
            if (!std::equal(header.begin(), header.end(), held->begin())) {
                report(kMsgHeaderMismatch, path);
                if (!run_.replaceWithNew(path, header))
                    return false;
            } else if (!resume(*held)) {
                return false;
            }
            if (merge_ == Merge::Std)
                repeatOffset_ = layout_.repeatOffset;
        }
        justOpened_ = !resumed_;

        while (run_.pos + r <= run_.src.size()) {
            const Stamp t = decodeStamp(be32(&run_.src[run_.pos]), layout_.baseYear);
            if (!t.valid) {
                run_.pos += r;
                continue;
            }
            if (t.seconds > r0_.seconds || (t.seconds == r0_.seconds && justOpened_)) {
                const int p = run_.period(t);
                if (p <= run_.current) {
                    if (p == run_.current) {
                        if (!append())
                            return false;
                        r0_ = t;
                    } else if (!startNew(t)) {
                        return false;
                    }
                } else if (layout_.boundary || merge_ == Merge::Stp) {
                    if (!startNew(t))
                        return false;
                } else {
                    // The record still closes the period it leaves; the next valid one starts the new file.
                    if (!append())
                        return false;
                    Stamp next;
                    while (run_.pos + r <= run_.src.size()) {
                        next = decodeStamp(be32(&run_.src[run_.pos]), layout_.baseYear);
                        if (next.valid)
                            break;
                        run_.pos += r;
                    }
                    if (run_.pos + r > run_.src.size())
                        break;
                    if (!startNew(next))
                        return false;
                }
            } else if (t.seconds == r0_.seconds) {
                if (!repeated(t))
                    return false;
            } else if (repeatOffset_ >= 0) {
                if (!repeated(t))
                    return false;
            } else if (run_.period(t) == run_.current) {
                run_.pos += r;
                skipped_ = true;
            } else if (!startNew(t)) {
                return false;
            }
        }
        if (!run_.leave())
            return false;
        if (skipped_)
            report(kMsgSkipped);
        return true;
    }

private:
    bool append() {
        const size_t r = size_t(layout_.r);
        if (!run_.dest.append(&run_.src[run_.pos], r)) {
            return run_.cannotWrite();
        }
        run_.pos += r;
        justOpened_ = false;
        return true;
    }

    // A record at (or, with the repeat flag, before) the reference time.
    bool repeated(const Stamp& t) {
        const size_t r = size_t(layout_.r);
        if (merge_ != Merge::Std) {
            // H24 and STP keep a record of the reference time; an earlier one of the same period is dropped.
            if (t.seconds == r0_.seconds)
                return append();
            if (run_.period(t) == run_.current) {
                run_.pos += r;
                skipped_ = true;
                return true;
            }
            return startNew(t);
        }
        if (repeatOffset_ < 0) {
            run_.pos += r;
            skipped_ = true;
            return true;
        }
        if (run_.period(t) != run_.current)
            return startNew(t);
        if (run_.src[run_.pos + size_t(repeatOffset_)] & 0x80) {
            if (!append())
                return false;
        } else {
            run_.pos += r;
        }
        r0_ = t;
        return true;
    }

    // Passes over the source records that the destination holds; the source then stands at the first record
    // to append.
    bool resume(const Bytes& held) {
        const size_t r = size_t(layout_.r);
        const size_t h = size_t(layout_.h);
        const size_t count = (held.size() - h) / r;
        run_.dest.setEnd(int64_t(h + count * r));
        for (size_t i = 0; i < count; ++i) {
            const Stamp d = decodeStamp(be32(&held[h + i * r]), layout_.baseYear);
            if (!d.valid)
                continue;
            // What follows is compared with the newest record held, so a repeated time is judged as one.
            r0_ = d;
            resumed_ = true;
            for (;;) {
                if (run_.pos + r > run_.src.size()) {
                    report(kMsgSkipped);
                    return false;
                }
                const Stamp s = decodeStamp(be32(&run_.src[run_.pos]), layout_.baseYear);
                if (!s.valid || s.seconds < d.seconds) {
                    run_.pos += r;
                    continue;
                }
                if (s.seconds == d.seconds)
                    run_.pos += r;
                break;
            }
        }
        return true;
    }

    bool startNew(const Stamp& t) {
        const Bytes header(run_.src.begin(), run_.src.begin() + layout_.h);
        const std::string left = run_.destName;
        if (!run_.leave())
            return false;
        r0_ = t;
        resumed_ = false;
        std::string path;
        run_.name(t, path, run_.destName);
        run_.current = run_.period(t);
        lastName_ = run_.destName;
        std::optional<Bytes> held;
        if (!run_.openDest(path, header, header.size(), held))
            return false;
        if (held) {
            if (std::equal(header.begin(), header.end(), held->begin())) {
                if (!resume(*held))
                    return false;
                if (run_.destName == left) {
                    report(kMsgSameFile, path);
                    run_.leave();
                    BackupDataFile(path);
                    return false;
                }
            } else {
                report(kMsgHeaderMismatch, path);
                if (!run_.replaceWithNew(path, header))
                    return false;
            }
        }
        justOpened_ = !resumed_;
        return true;
    }

    Run run_;
    const CCfgDevice& device_;
    Merge merge_;
    std::string& lastName_;
    StdLayout layout_;
    Stamp r0_;
    int repeatOffset_ = -1;
    bool justOpened_ = false;
    bool resumed_ = false;
    bool skipped_ = false;
};

// --- EVE

constexpr size_t kEveHeader = 34;
constexpr size_t kEveRecord = 6;

class EveMerge {
public:
    EveMerge(CGenerateFile& writer, const CCfgDevice& device, std::string& lastName)
        : run_(writer, device, kGenerateEve), lastName_(lastName) {}

    bool generate(const std::string& tempPath) {
        if (!run_.loadSource(tempPath))
            return false;
        if (run_.src.size() < kEveHeader) {
            report(kMsgCannotRead, tempPath);
            return false;
        }
        // Versions 1 and 2 have longer records than a version-0 walk would step.
        if (be16(&run_.src[28]) != 0) {
            report(kMsgEveVersion, tempPath);
            return false;
        }
        baseYear_ = baseYearOf(be16(&run_.src[30]));
        run_.pos = kEveHeader;
        Stamp t0;
        const auto first = run_.firstTime(
            [&](size_t p) { return p + kEveRecord <= run_.src.size() ? kEveRecord : 0; }, baseYear_, t0);
        if (first != Run::First::Found)
            return Run::noFirst(first);
        if (!open(t0, {}, true))
            return false;
        while (run_.pos + kEveRecord <= run_.src.size()) {
            const Stamp t = decodeStamp(be32(&run_.src[run_.pos]), baseYear_);
            const uint8_t code = run_.src[run_.pos + 4];
            if (!t.valid) {
                run_.pos += kEveRecord;
                continue;
            }
            if (run_.period(t) != run_.current) {
                if (!open(t, run_.destName, false))
                    return false;
                continue;
            }
            if (haveRef_ && (t.seconds < refSeconds_ || (t.seconds == refSeconds_ && refCodes_.count(code)))) {
                run_.pos += kEveRecord;
                continue;
            }
            if (!run_.dest.append(&run_.src[run_.pos], kEveRecord)) {
                return run_.cannotWrite();
            }
            run_.pos += kEveRecord;
            if (!haveRef_ || t.seconds > refSeconds_) {
                refSeconds_ = t.seconds;
                refCodes_.clear();
            }
            refCodes_.insert(code);
            haveRef_ = true;
        }
        return run_.leave();
    }

private:
    Bytes headerFor(const std::string& bare) const {
        Bytes h(run_.src.begin(), run_.src.begin() + kEveHeader);
        std::memset(&h[16], 0, 12);
        std::memcpy(&h[16], bare.data(), std::min<size_t>(bare.size(), 12));
        h[32] = 0;
        SetBlockCheck(h.data(), h.size(), 0);
        return h;
    }

    // Makes the file of t's period current. The first file replaces a mismatching one and goes on; a later
    // mismatching file stops the run. `left` is a copy: the caller passes run_.destName, rewritten below.
    bool open(const Stamp& t, const std::string left, bool first) {
        if (!run_.leave())
            return false;
        std::string path;
        run_.name(t, path, run_.destName);
        run_.current = run_.period(t);
        lastName_ = run_.destName;
        haveRef_ = false;
        refCodes_.clear();
        const Bytes header = headerFor(run_.destName);
        std::optional<Bytes> held;
        if (!run_.openDest(path, header, kEveHeader, held))
            return false;
        if (!held)
            return true;
        const bool sameHead = std::equal(held->begin(), held->begin() + 16, run_.src.begin());
        const bool sameVersion = std::equal(held->begin() + 28, held->begin() + 32, run_.src.begin() + 28);
        if (!sameHead || !sameVersion) {
            report(sameHead ? kMsgEveVersion : kMsgHeaderMismatch, path);
            if (!first)
                return false;
            return run_.replaceWithNew(path, header);
        }
        // The reference is the destination's last time with every event code held at it.
        const size_t count = (held->size() - kEveHeader) / kEveRecord;
        run_.dest.setEnd(int64_t(kEveHeader + count * kEveRecord));
        for (size_t i = count; i-- > 0;) {
            const uint8_t* rec = &(*held)[kEveHeader + i * kEveRecord];
            const Stamp d = decodeStamp(be32(rec), baseYear_);
            if (!d.valid)
                continue;
            if (haveRef_ && d.seconds != refSeconds_)
                break;
            haveRef_ = true;
            refSeconds_ = d.seconds;
            refCodes_.insert(rec[4]);
        }
        if (!first && run_.destName == left) {
            report(kMsgSameFile, path);
            run_.leave();
            BackupDataFile(path);
            return false;
        }
        return true;
    }

    Run run_;
    std::string& lastName_;
    int baseYear_ = 92;
    bool haveRef_ = false;
    int64_t refSeconds_ = 0;
    std::unordered_set<uint8_t> refCodes_;
};

// --- EVQ

class EvqMerge {
public:
    EvqMerge(CGenerateFile& writer, const CCfgDevice& device, std::string& lastName)
        : run_(writer, device, kGenerateEvq), lastName_(lastName) {}

    bool generate(const std::string& tempPath) {
        if (!run_.loadSource(tempPath))
            return false;
        if (!parseStdLayout(run_.src, layout_)) {
            report(kMsgCannotRead, tempPath);
            return false;
        }
        run_.pos = size_t(layout_.h);
        Stamp t0;
        const auto first = run_.firstTime([&](size_t p) { return recordLength(run_.src, p); }, layout_.baseYear, t0);
        if (first != Run::First::Found)
            return Run::noFirst(first);
        header_.assign(run_.src.begin(), run_.src.begin() + layout_.h);
        if (!open(t0, {}))
            return false;
        for (;;) {
            const size_t n = recordLength(run_.src, run_.pos);
            if (n == 0)
                break;
            const Stamp t = decodeStamp(be32(&run_.src[run_.pos]), layout_.baseYear);
            if (!t.valid) {
                run_.pos += n;
                continue;
            }
            if (run_.period(t) != run_.current) {
                if (!open(t, run_.destName))
                    return false;
                continue;
            }
            std::string record(reinterpret_cast<const char*>(&run_.src[run_.pos]), n);
            if (held_.insert(record).second && !run_.dest.append(&run_.src[run_.pos], n)) {
                return run_.cannotWrite();
            }
            run_.pos += n;
        }
        return run_.leave();
    }

private:
    // The fixed part and the variable part of the record at p; 0 when it does not lie whole in the bytes.
    size_t recordLength(const Bytes& b, size_t p) const {
        const size_t r = size_t(layout_.r);
        if (p + r > b.size())
            return 0;
        size_t n = r;
        if (layout_.variablePart)
            n += be16(&b[p + size_t(layout_.lengthOffset)]);
        return p + n <= b.size() ? n : 0;
    }

    // `left` is a copy: the caller passes run_.destName, rewritten below.
    bool open(const Stamp& t, const std::string left) {
        if (!run_.leave())
            return false;
        std::string path;
        run_.name(t, path, run_.destName);
        run_.current = run_.period(t);
        lastName_ = run_.destName;
        held_.clear();
        std::optional<Bytes> held;
        if (!run_.openDest(path, header_, header_.size(), held))
            return false;
        if (!held)
            return true;
        if (!std::equal(header_.begin(), header_.end(), held->begin())) {
            report(kMsgHeaderMismatch, path);
            return run_.replaceWithNew(path, header_);
        }
        if (run_.destName == left) {
            report(kMsgSameFile, path);
            return run_.replaceWithNew(path, header_);
        }
        size_t p = header_.size();
        for (size_t n; (n = recordLength(*held, p)) != 0; p += n)
            held_.emplace(reinterpret_cast<const char*>(&(*held)[p]), n);
        run_.dest.setEnd(int64_t(p));
        return true;
    }

    Run run_;
    std::string& lastName_;
    StdLayout layout_;
    Bytes header_;
    std::unordered_set<std::string> held_;
};

} // namespace

// --- the writers

CGenerateFile::CGenerateFile(std::string tempPath, const CCfgDevice& device)
    : device_(device), tempPath_(std::move(tempPath)) {}

CGenerateFile::~CGenerateFile() = default;

bool CGenerateFile::Generate() { return true; }

bool CGenerateFile::Close() { return true; }

void CGenerateFile::BuildFileName(const fx::datetime::OleDate& date, int kind, std::string& path,
                                  std::string& bareName) const {
    std::string id = device_.Download().GetIdentifier().substr(0, 7);
    for (char& c : id)
        if (c == '/' || c == '\\')
            c = '_';
    if (id.size() < 3)
        id.insert(0, 3 - id.size(), '0');
    char period[16] = {};
    const bool weekly = device_.Download().GetGroupWeekly() != 0;
    fx::datetime::Civil c;
    date.toCivil(c);
    if (weekly) {
        int weekYear = 0;
        const int week = GetIsoWeek(date, weekYear);
        std::snprintf(period, sizeof period, "%02d%02d", week, ((weekYear % 100) + 100) % 100);
    } else {
        std::snprintf(period, sizeof period, "%02d%02d", c.month, ((c.year % 100) + 100) % 100);
    }
    bareName = std::string(weekly ? "S" : "M") + id + period + extensionOf(kind);
    std::string folder = device_.Download().GetSavePath();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    path = folder + "/" + bareName;
}

bool CGenerateStd::Generate() {
    TimeMerge merge(*this, device_, kind_, Merge::Std, lastName_);
    return merge.generate(tempPath_);
}

bool CGenerateH24::Generate() {
    TimeMerge merge(*this, device_, kGenerateH24, Merge::H24, lastName_);
    return merge.generate(tempPath_);
}

bool CGenerateStp::Generate() {
    TimeMerge merge(*this, device_, kGenerateStp, Merge::Stp, lastName_);
    return merge.generate(tempPath_);
}

bool CGenerateEve::Generate() {
    EveMerge merge(*this, device_, lastName_);
    return merge.generate(tempPath_);
}

bool CGenerateEvq::Generate() {
    EvqMerge merge(*this, device_, lastName_);
    return merge.generate(tempPath_);
}

bool CGenerateINF::Write(const CCfgDevice& device, const std::string& bareDataFileName) {
    std::string folder = device.Download().GetSavePath();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // A missing save folder is the data file's to report.
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec))
        return false;
    const std::string target = folder + "/" + bareDataFileName.substr(0, 4) + ".INF";
    // Composed aside, so that a description that has not changed is not written again.
    const std::string scratch = MakeScratchFolder();
    if (scratch.empty())
        return false;
    std::optional<std::string> bytes;
    {
        CCfgFile file(256);
        if (file.OpenWrite(scratch + "/d.INF")) {
            file.BeginBlock("Information");
            file.WriteString("Device", device.GetType());
            file.WriteString("Description", device.GetDescription());
            file.WriteString("Name", device.GetName());
            file.EndBlock();
            if (file.Close())
                bytes = fx::files::readAll(scratch + "/d.INF");
        }
    }
    RemoveScratchFolder(scratch);
    if (!bytes)
        return false;
    if (fx::files::readAll(target) == bytes)
        return true;
    std::string error;
    if (fx::files::writeAtomic(target, *bytes, 0644, &error))
        return true;
    report(kMsgCannotWrite, error);
    return false;
}

std::string BackupDataFile(const std::string& path) {
    for (int n = 0; n < 10000; ++n) {
        const std::string target = path + ".bak" + (n == 0 ? std::string() : "." + std::to_string(n));
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return target;
        if (errno == EEXIST)
            continue;
        // A file system without the no-replace rename: a hard link refuses an existing name as well.
        if (errno == EINVAL || errno == ENOSYS) {
            if (::link(path.c_str(), target.c_str()) == 0) {
                ::unlink(path.c_str());
                return target;
            }
            if (errno == EEXIST)
                continue;
        }
        return {};
    }
    return {};
}

std::optional<GenerateKind> GenerateKindOf(std::string_view file) {
    if (const size_t slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
    const size_t dot = file.find_last_of('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string ext(file.substr(dot + 1));
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const std::pair<const char*, GenerateKind> kinds[] = {{"STD", kGenerateStd}, {"EVE", kGenerateEve},
                                                                 {"EVQ", kGenerateEvq}, {"H24", kGenerateH24},
                                                                 {"STP", kGenerateStp}, {"WAT", kGenerateWat}};
    for (const auto& [name, kind] : kinds)
        if (ext == name) return kind;
    return std::nullopt;
}

std::unique_ptr<CGenerateFile> MakeDataFileWriter(GenerateKind kind, const std::string& tempPath,
                                                  const CCfgDevice& device) {
    switch (kind) {
    case kGenerateStd: return std::make_unique<CGenerateStd>(tempPath, device);
    case kGenerateEve: return std::make_unique<CGenerateEve>(tempPath, device);
    case kGenerateEvq: return std::make_unique<CGenerateEvq>(tempPath, device);
    case kGenerateH24: return std::make_unique<CGenerateH24>(tempPath, device);
    case kGenerateStp: return std::make_unique<CGenerateStp>(tempPath, device);
    default: return std::make_unique<CGenerateWat>(tempPath, device);
    }
}
