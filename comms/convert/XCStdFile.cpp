/*
 * Reads, checks and appends record files whose header describes their own layout. Open parses that
 * header into constants, variables and scales; ReadRecord then turns a record's bytes into
 * physical values through DecodeStdValue and FromRaw. Writing runs the other way: NewRecord or
 * ReadRecord places the cursor, SetValue marks a change, and WriteRecord encodes the values into
 * record_ and writes it there. The first write points fd_ at a staged copy, which serves later
 * reads and writes until Commit renames it or Abandon drops it. The header builder lays out the
 * same format in memory for new files.
 */
#include "comms/convert/XCStdFile.h"

#include "platform/files.h"

#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Loops because pread may deliver less than asked. End of file counts as failure, so true means
// the whole buffer was filled.
bool readAt(int fd, uint8_t* buffer, size_t n, int64_t offset) {
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, buffer + done, n - done, static_cast<off_t>(offset + int64_t(done)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return true;
}

bool writeAt(int fd, const uint8_t* bytes, size_t n, int64_t offset) {
    size_t done = 0;
    while (done < n) {
        const ssize_t put = ::pwrite(fd, bytes + done, n - done, static_cast<off_t>(offset + int64_t(done)));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += size_t(put);
    }
    return true;
}

// The month must already be 1 to 12, since it indexes the table unchecked. 2000 is a leap year
// here, 2100 is not.
int daysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The scaled groups of codes 0-299 by the code modulo 100.
enum class Group { S320, S321, S322, Hundredth, Tenth, S393, Raw };

// Expects k from 0 to 99. The first match wins, so each test only needs its upper bound: 12-35 and
// 45-51 land in S322, while 56-58, 60-62 and 81-99 fall through to Raw.
Group groupOf(int k) {
    if (k <= 7)
        return Group::S320;
    if (k <= 11)
        return Group::S321;
    if (k <= 35)
        return Group::S322;
    if (k <= 43)
        return Group::Hundredth;
    if (k == 44)
        return Group::Tenth;
    if (k <= 51)
        return Group::S322;
    if (k <= 55)
        return Group::Tenth;
    if (k == 59)
        return Group::S393;
    if (k >= 63 && k <= 80)
        return Group::Hundredth;
    return Group::Raw;
}

} // namespace

int StdTypeWidth(uint16_t descriptor) {
    switch (StdTypeOf(descriptor)) {
    case 0:
    case 1:
    case 6:
        return 4;
    case 2:
    case 3:
        return 1;
    case 4:
    case 5:
        return 2;
    case 7:
    case 8:
        return 8;
    case 14:
    case 15:
        // For these two types the top bits of the code field hold the exponent: descriptor 0xE300
        // gives 1 << 3 = 8 bytes.
        return 1 << ((descriptor >> 8) & 0xF);
    default:
        return 0;
    }
}

double DecodeStdValue(const uint8_t* p, int type) {
    switch (type) {
    case 0:
        // The bytes are joined as unsigned and only then read as signed, so FF FF FF FE becomes
        // -2.
        return double(int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]));
    case 1:
        return double(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
    case 2:
        return double(int8_t(p[0]));
    case 3:
        return double(p[0]);
    case 4:
        return double(int16_t(be16(p)));
    case 5:
        return double(be16(p));
    default:
        return 0;
    }
}

void EncodeStdValue(double value, int type, uint8_t* p) {
    if (type < 0 || type > 5)
        return;
    // Out of range values keep their low bytes, as an integer conversion that wraps would; NaN stores 0.
    double t = std::trunc(value);
    if (!std::isfinite(t))
        t = 0;
    // Brings the magnitude below 2^64, because converting a larger double to uint64_t is
    // undefined.
    t = std::fmod(t, 18446744073709551616.0);
    // Negative values become two's complement by unsigned subtraction: -2 as type 4 is stored as
    // FF FE. Too large a value loses its high bytes: 70000 as type 5 is stored as 11 70, which is
    // 4464.
    const uint64_t raw = t < 0 ? uint64_t(0) - uint64_t(-t) : uint64_t(t);
    const int width = StdTypeWidth(StdDescriptor(type, 0));
    for (int i = 0; i < width; ++i)
        p[i] = uint8_t(raw >> (8 * (width - 1 - i)));
}

void SetBlockCheck(uint8_t* block, size_t length, int version) {
    if (version != 0 || length == 0)
        return;
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < length; ++i)
        sum = uint8_t(sum + block[i]);
    block[length - 1] = uint8_t(~sum);
}

bool IsStdBlockValid(size_t length, const uint8_t* block, int version) {
    if (version != 0 || length == 0)
        return false;
    // Starting at 1 turns a byte sum of 0xFF into a multiple of 256. Bytes 10 20 (hex) get check
    // byte CF, and 1 + 30 + CF = 100. A block of zeros sums to 1 and fails, so a zero-filled
    // record is never taken as valid.
    unsigned sum = 1;
    for (size_t i = 0; i < length; ++i)
        sum += block[i];
    return sum % 256 == 0;
}

uint32_t PackStdTime(double oleDate) {
    fx::datetime::Civil c;
    if (!fx::datetime::OleDate{oleDate, true}.toCivil(c))
        return 0;
    // The remainder is taken twice because % keeps the sign of a negative number: 1999 gives -1,
    // then 63. 2024 gives 24 and 2064 wraps to 0.
    const uint32_t years = uint32_t(((c.year - 2000) % 64 + 64) % 64);
    return years << 26 | uint32_t(c.month) << 22 | uint32_t(c.day) << 17 | uint32_t(c.hour) << 12 |
           uint32_t(c.minute) << 6 | uint32_t(c.second);
}

double UnpackStdTime(uint32_t word) {
    fx::datetime::Civil c;
    c.year = 2000 + int(word >> 26);
    c.month = int(word >> 22 & 0xF);
    c.day = int(word >> 17 & 0x1F);
    c.hour = int(word >> 12 & 0x1F);
    c.minute = int(word >> 6 & 0x3F);
    c.second = int(word & 0x3F);
    // The month is tested before daysInMonth uses it as an index. The bit fields can hold more
    // than a clock does, hours up to 31 and minutes and seconds up to 63, hence the upper limits.
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > daysInMonth(c.year, c.month) || c.hour > 23 ||
        c.minute > 59 || c.second > 59)
        return 0.0;
    return fx::datetime::OleDate::fromCivil(c).days;
}

// 1.5 gives 86400 + 43200 = 129600. -1.25 is day -1 plus a quarter day, so -86400 + 21600 =
// -64800.
int64_t StdTimeSeconds(double oleDate) {
    const double whole = std::floor(oleDate);
    // Dates before 1899-12-30 count their fraction forward from midnight, as OLE dates do.
    const double fraction = oleDate >= 0 ? oleDate - whole : std::fabs(oleDate - std::ceil(oleDate));
    const double day = oleDate >= 0 ? whole : std::ceil(oleDate);
    return int64_t(day) * 86400 + std::llround(fraction * 86400.0);
}

// --- variables

double XCStdVariable::scale() const {
    if (code_ >= 500 && code_ <= 799)
        return 0.1;
    if (code_ < 0 || code_ > 299)
        return 1;
    // The scales are read from the owner at each call, so it does not matter that ReadHeader
    // creates the variables before it has decoded the scale constants.
    switch (groupOf(code_ % 100)) {
    case Group::S320:
        return owner_->Scale320();
    case Group::S321:
        return owner_->Scale321();
    case Group::S322:
        return owner_->Scale322();
    case Group::Hundredth:
        return 0.01;
    case Group::Tenth:
        return 0.1;
    case Group::S393:
        return owner_->Scale393();
    case Group::Raw:
        break;
    }
    return 1;
}

double XCStdVariable::FromRaw(double raw) const {
    if (code_ == kStdCodeTime)
        return UnpackStdTime(uint32_t(raw));
    return raw * scale();
}

double XCStdVariable::ToRaw(double value) const {
    if (code_ == kStdCodeTime)
        return double(PackStdTime(value));
    const double s = scale();
    // The fixed groups multiply, so that 0.1 and 0.01 do not come back a hair below the integer.
    double q = s == 0.1 ? value * 10 : s == 0.01 ? value * 100 : value / s;
    // Without this rounding 2.3 at scale 0.01 would be lost: 2.3 * 100 is 229.99999999999997 in
    // floating point and would truncate to 229.
    const double nearest = std::round(q);
    if (std::fabs(q - nearest) <= 1e-6)
        q = nearest;
    return std::trunc(q);
}

// --- the file

XCStdFile::XCStdFile() = default;
// Defined here, where NewFile is a complete type, as the unique_ptr needs. Close commits a pending
// run, but its failure can't be seen once the object is gone; call Commit first to learn the
// result.
XCStdFile::~XCStdFile() { Close(); }

void XCStdFile::Close() {
    // Commit resets staged_ before it can call Close itself, so the two do not recurse. error_ is
    // left alone below, which keeps the reason readable after the object is closed.
    if (staged_)
        Commit(); // a failed commit has dropped the run and closed the object
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    written_ = changed_ = false;
    constants_.clear();
    variables_.clear();
    record_.clear();
    path_.clear();
    name_.clear();
    text_.clear();
    recordCount_ = headerLength_ = recordLength_ = version_ = 0;
    cursor_ = first_ = last_ = -1;
    firstTime_ = lastTime_ = 0;
}

bool XCStdFile::Open(const std::string& path, bool readOnly) {
    // Commits any run still pending on the previously opened file before the object is reused.
    Close();
    error_.clear();
    // Without blocking, so that a FIFO in the file's place is refused instead of waited on.
    fd_ = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0)
        return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return false;
    }
    path_ = path;
    readOnly_ = readOnly;
    if (!ReadHeader()) {
        Close();
        return false;
    }
    return true;
}

int64_t XCStdFile::FileLength() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

// Takes version and length from the first 20 bytes, then reads the whole header and checks it
// before parsing further. The tables are appended to, so they must be empty on entry; Open sees to
// that by calling Close first, and again when this returns false.
bool XCStdFile::ReadHeader() {
    cursor_ = -1;
    changed_ = false;
    uint8_t start[20];
    if (!readAt(fd_, start, sizeof start, 0))
        return false;
    const int version = be16(start + 16);
    const int h = be16(start + 18);
    if (version > 2 || h < kStdMinHeader || h > kStdMaxHeader)
        return false;
    std::vector<uint8_t> block(size_t(h), 0);
    if (!readAt(fd_, block.data(), block.size(), 0) || !IsStdBlockValid(block.size(), block.data(), version))
        return false;
    // A field that fills its full width has no terminating zero, so the length is bounded by n as
    // well.
    auto cut = [](const uint8_t* p, size_t n) {
        size_t len = 0;
        while (len < n && p[len] != 0)
            ++len;
        return std::string(reinterpret_cast<const char*>(p), len);
    };
    name_ = cut(block.data(), 10);
    text_ = cut(block.data() + 10, 6);
    const int r = be16(block.data() + 20);
    if (r < 2)
        return false;

    // Every table and value must lie before the check byte.
    const size_t end = size_t(h) - 1;
    size_t pos = 22;
    const int n = be16(block.data() + pos);
    pos += 2;
    // Covers the n descriptors and the two-byte variable count that follows. In a 28-byte header
    // end is 27 and pos is 24: n = 0 needs 26 and passes, n = 1 needs 28 and is refused.
    if (pos + 2 * size_t(n) + 2 > end)
        return false;
    std::vector<uint16_t> constants(static_cast<size_t>(n));
    for (auto& d : constants) {
        d = be16(block.data() + pos);
        pos += 2;
        if (StdTypeOf(d) > 5)
            return false;
    }
    const int m = be16(block.data() + pos);
    pos += 2;
    if (pos + 2 * size_t(m) > end)
        return false;
    // Values lie back to back without alignment: types 1, 4 and 2 get offsets 0, 4 and 6.
    int offset = 0;
    for (int i = 0; i < m; ++i) {
        const uint16_t d = be16(block.data() + pos);
        pos += 2;
        if (StdTypeOf(d) > 5)
            return false;
        variables_.emplace_back(this, StdCodeOf(d), StdTypeOf(d), StdTypeWidth(d), offset);
        offset += StdTypeWidth(d);
    }
    // The values and the check byte must fit the record.
    if (offset + 1 > r)
        return false;

    s320_ = s321_ = s393_ = 1;
    s322_ = 0.001;
    for (const uint16_t d : constants) {
        const size_t width = size_t(StdTypeWidth(d));
        if (pos + width > end)
            return false;
        XCStdConstant c{StdCodeOf(d), StdTypeOf(d), DecodeStdValue(block.data() + pos, StdTypeOf(d))};
        pos += width;
        // Scale constants hold a power of ten: -2 for code 320 gives 0.01, and 1 for code 322
        // gives 10 * 0.001 = 0.01. If a code is repeated, the last one sets the scale, whereas
        // FindConstant returns the first.
        const double e = c.value;
        if (c.code == kStdCodeScale320)
            s320_ = std::pow(10.0, e);
        else if (c.code == kStdCodeScale321)
            s321_ = std::pow(10.0, e);
        else if (c.code == kStdCodeScale322)
            s322_ = std::pow(10.0, e) * 0.001;
        else if (c.code == kStdCodeScale393)
            s393_ = std::pow(10.0, e);
        constants_.push_back(c);
    }

    version_ = version;
    headerLength_ = h;
    recordLength_ = r;
    const int64_t length = FileLength();
    if (length < 0)
        return false;
    // The division drops an incomplete record at the end: length 100 with h = 64 and r = 16 counts
    // 2. The next appended record starts at byte 96, over that remainder.
    recordCount_ = int((length - h) / r);
    record_.assign(size_t(r), 0);
    first_ = last_ = -1;
    firstTime_ = lastTime_ = 0;

    const int t = FindVariable(kStdCodeTime);
    if (t < 0)
        return true;
    // Records that fail their check are skipped from both ends, so first_ and last_ name valid
    // ones. The backward search stops above first_, which already stands as last_ when no later
    // record is valid.
    for (int k = 0; k < recordCount_; ++k) {
        if (ReadRecord(k)) {
            first_ = last_ = k;
            firstTime_ = lastTime_ = variables_[size_t(t)].value;
            break;
        }
    }
    if (first_ < 0)
        return true;
    for (int l = recordCount_ - 1; l > first_; --l) {
        if (ReadRecord(l)) {
            last_ = l;
            lastTime_ = variables_[size_t(t)].value;
            break;
        }
    }
    return true;
}

int XCStdFile::FindVariable(int code) const {
    for (size_t i = 0; i < variables_.size(); ++i)
        if (variables_[i].Code() == (code & 0x0FFF))
            return int(i);
    return -1;
}

int XCStdFile::FindConstant(int code) const {
    for (size_t i = 0; i < constants_.size(); ++i)
        if (constants_[i].code == (code & 0x0FFF))
            return int(i);
    return -1;
}

// The variables and cursor_ change only after the check has passed, so a failed read keeps the
// previous values although record_ is overwritten. Edits not yet written lose their changed_ mark
// once n is in range.
bool XCStdFile::ReadRecord(int n) {
    if (fd_ < 0 || n < 0 || n >= recordCount_)
        return false;
    changed_ = false;
    if (!readAt(fd_, record_.data(), record_.size(), int64_t(headerLength_) + int64_t(n) * recordLength_))
        return false;
    if (!IsStdBlockValid(record_.size(), record_.data(), version_))
        return false;
    for (auto& v : variables_)
        v.value = v.FromRaw(DecodeStdValue(record_.data() + v.Offset(), v.Type()));
    cursor_ = n;
    return true;
}

bool XCStdFile::NewRecord() {
    if (fd_ < 0 || readOnly_ || FileLength() < 0)
        return false;
    for (auto& v : variables_)
        v.value = 0;
    // Nothing reaches the file until SetValue is called: WriteRecord returns true without writing
    // while changed_ is false.
    changed_ = false;
    cursor_ = recordCount_;
    return true;
}

void XCStdFile::SetValue(int index, double value) {
    // Ignores the -1 that FindVariable returns for a missing code.
    if (index < 0 || size_t(index) >= variables_.size())
        return;
    variables_[size_t(index)].value = value;
    changed_ = true;
}

bool XCStdFile::WriteRecord() {
    if (!changed_)
        return true;
    if (fd_ < 0 || readOnly_ || cursor_ < 0)
        return false;
    const int t = FindVariable(kStdCodeTime);
    if (t >= 0) {
        // Compared in whole seconds, the resolution of the packed time: 0.3 s after the last
        // record counts as the same time and is refused. The rule also covers a record loaded by
        // ReadRecord and changed, not just appended ones.
        const double time = variables_[size_t(t)].value;
        if (last_ >= 0 && StdTimeSeconds(time) <= StdTimeSeconds(lastTime_))
            return false;
    }
    // Clears bytes that belong to no variable, such as padding before the check byte, which would
    // otherwise keep data from the last record read.
    std::fill(record_.begin(), record_.end(), uint8_t(0));
    for (const auto& v : variables_)
        EncodeStdValue(v.ToRaw(v.value), v.Type(), record_.data() + v.Offset());
    SetBlockCheck(record_.data(), record_.size(), version_);
    // Must come before the write, because it redirects fd_ from the original file to the copy.
    if (!stage())
        return false;
    if (!writeAt(fd_, record_.data(), record_.size(), int64_t(headerLength_) + int64_t(cursor_) * recordLength_)) {
        error_ = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    written_ = true;
    changed_ = false;
    // The bookkeeping moves only after a successful write. On failure changed_ stays set, so the
    // same record can be tried again.
    if (t >= 0) {
        lastTime_ = variables_[size_t(t)].value;
        last_ = cursor_;
        if (first_ < 0) {
            first_ = cursor_;
            firstTime_ = lastTime_;
        }
    }
    // Rewriting an existing record leaves the count alone; only a write at the end extends it.
    if (cursor_ == recordCount_)
        ++recordCount_;
    return true;
}

bool XCStdFile::Commit() {
    if (fd_ < 0)
        return false;
    if (!staged_)
        return true;
    // The copy's descriptor goes with it: the file is opened again under its own name.
    const bool committed = staged_->commit(true);
    // The message belongs to the staged object, so it is copied before the reset. The reset in
    // turn must precede Close, which would call Commit again while staged_ is set.
    if (!committed)
        error_ = staged_->error();
    staged_.reset();
    fd_ = committed ? ::open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK) : -1;
    written_ = false;
    if (fd_ < 0) {
        Close();
        return false;
    }
    return true;
}

void XCStdFile::Abandon() {
    if (staged_)
        fd_ = -1; // the copy's, removed with it
    // Dropped before Close, which would otherwise commit the writes.
    dropStaged();
    Close();
}

bool XCStdFile::stage() {
    if (staged_)
        return true;
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return false;
    auto copy = std::make_unique<fx::files::NewFile>(path_, st.st_mode & 07777);
    if (!copy->isOpen()) {
        error_ = copy->error();
        return false;
    }
    // A replacement keeps the file's own mode, whatever the umask says.
    bool ok = ::fchmod(copy->descriptor(), st.st_mode & 07777) == 0;
    uint8_t buffer[65536];
    // Copies in blocks of up to 64 KiB, up to the size taken above. The original stays open in fd_
    // until the copy is complete, so a failure leaves the object still reading the original.
    for (int64_t at = 0; ok && at < int64_t(st.st_size);) {
        const size_t n = size_t(std::min<int64_t>(int64_t(sizeof buffer), int64_t(st.st_size) - at));
        ok = readAt(fd_, buffer, n, at) && writeAt(copy->descriptor(), buffer, n, at);
        at += int64_t(n);
    }
    if (!ok) {
        error_ = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd_);
    // fd_ only borrows this descriptor; staged_ owns it, which is why Commit and Abandon never
    // close it themselves.
    fd_ = copy->descriptor();
    staged_ = std::move(copy);
    return true;
}

void XCStdFile::dropStaged() { staged_.reset(); }

// --- the header builder

XCStdHeaderBuilder::XCStdHeaderBuilder(std::string_view name, std::string_view text, bool withTime) {
    std::memcpy(name_, name.data(), std::min(name.size(), sizeof name_));
    std::memcpy(text_, text.data(), std::min(text.size(), sizeof text_));
    if (withTime) {
        AddConstant(kStdCodeBaseYear, 5, 2000);
        // Added first, so the time sits at offset 0 of each record.
        AddVariable(kStdCodeTime, 1);
    }
}

void XCStdHeaderBuilder::AddConstant(int code, int type, double value) {
    if (type < 0 || type > 5)
        return;
    constants_.push_back({StdDescriptor(type, code), value});
}

void XCStdHeaderBuilder::AddVariable(int code, int type) {
    if (type < 0 || type > 5)
        return;
    variables_.push_back(StdDescriptor(type, code));
}

std::vector<uint8_t> XCStdHeaderBuilder::Bytes() const {
    std::vector<uint8_t> out(name_, name_ + 10);
    out.insert(out.end(), text_, text_ + 6);
    auto put16 = [&out](unsigned v) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    };
    int s = 0;
    for (const uint16_t d : variables_)
        s += StdTypeWidth(d);
    put16(0);          // version
    put16(0);          // H, set below
    // Room for the values and the check byte, rounded up to an even length: 4 value bytes give 6,
    // 5 also give 6.
    put16(s % 2 == 0 ? unsigned(s + 2) : unsigned(s + 1));
    put16(unsigned(constants_.size()));
    for (const auto& c : constants_)
        put16(c.descriptor);
    put16(unsigned(variables_.size()));
    for (const uint16_t d : variables_)
        put16(d);
    // The values follow both descriptor tables in the order of the constant descriptors, as
    // ReadHeader expects.
    for (const auto& c : constants_) {
        uint8_t value[8] = {};
        EncodeStdValue(c.value, StdTypeOf(c.descriptor), value);
        out.insert(out.end(), value, value + StdTypeWidth(c.descriptor));
    }
    // Pads so that the header is even once the check byte is added. With no constants or variables
    // the 26 bytes become 28, exactly kStdMinHeader.
    if (out.size() % 2 == 0)
        out.push_back(0);
    out.push_back(0); // the check byte
    // The length includes the check byte and is itself summed, so it must be filled in before
    // SetBlockCheck.
    out[18] = uint8_t(out.size() >> 8);
    out[19] = uint8_t(out.size());
    SetBlockCheck(out.data(), out.size(), 0);
    return out;
}

bool XCStdHeaderBuilder::Write(int fd) const {
    const auto bytes = Bytes();
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    return put == ssize_t(bytes.size());
}

// Sets ignore order and repeats, and types are not compared. Equal layouts may therefore hold a
// code at different indexes, so values must be carried over by code, not by position.
bool SameStdLayout(const XCStdFile& a, const XCStdFile& b) {
    if (a.Variables().size() != b.Variables().size() || a.Name() != b.Name() || a.Text() != b.Text()) return false;
    const auto constants = [](const XCStdFile& f) {
        std::set<std::pair<int, double>> s;
        for (const auto& c : f.Constants())
            if (c.code >= 300 && c.code <= 399) s.insert({c.code, c.value});
        return s;
    };
    const auto codes = [](const XCStdFile& f) {
        std::set<int> s;
        for (const auto& v : f.Variables())
            if (v.Code() <= 899) s.insert(v.Code());
        return s;
    };
    return constants(a) == constants(b) && codes(a) == codes(b);
}

bool CreateStdFile(const std::string& path, const XCStdHeaderBuilder& builder) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Success is reported only after the data has been flushed. An existing file was already
    // emptied by the open, so a failure here does not bring its contents back.
    const bool ok = builder.Write(fd) && ::fdatasync(fd) == 0;
    ::close(fd);
    if (!ok)
        ::unlink(path.c_str());
    return ok;
}
