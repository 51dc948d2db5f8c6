/*
 * Reads a meter file whole into memory, steps through it in fixed-size records, drops those that
 * fail the marker, CRC or date checks, and appends the rest to EVE, DBF or STD files. Each
 * converter works in two stages: the constructor loads the source and opens the output for the
 * first usable record, then Convert writes, so a failed open shows up as Convert returning false.
 * The billing and load-curve converters move on to another month's file as the dates advance, and
 * compare each time with the last one stored, which keeps a repeated run from adding rows twice.
 */
#include "comms/convert/KolvaneConverters.h"

#include "comms/convert/CGenerateFile.h"
#include "comms/convert/CMRXD2STD.h"
#include "comms/convert/XCStdFile.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/comm/modbus_crc.h"
#include "platform/dbf/Tabla.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;
using fx::datetime::OleDate;

namespace kle {

int32_t Int32(const uint8_t* p) {
    // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not
    // shift into the sign of an int.
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

bool CrcOk(const uint8_t* record, size_t n) {
    // Keeps n - 2 from wrapping around and demands at least one byte of data before the CRC.
    if (n < 3) return false;
    const uint16_t crc = fx::comm::modbusCrc(record, n - 2);
    return record[n - 2] == (crc & 0xFF) && record[n - 1] == (crc >> 8);
}

OleDate Date(const uint8_t* p, const uint8_t* secondByte) {
    // Two-digit years split at 87: 88 gives 1988, 87 gives 2087.
    const int v = p[4] & 0x7F;
    fx::datetime::Civil c{v > 87 ? 1900 + v : 2000 + v, p[3] & 0x0F, p[2] & 0x1F, p[1] & 0x1F, p[0] & 0x3F,
                          secondByte ? (*secondByte >> 2) & 0x3F : 0};
    // The masks still let through hours 24-31 and minutes and seconds 60-63, which are refused
    // here; months 13-15 and days past the month's end are left to fromCivil.
    if (c.month < 1 || c.day < 1 || c.hour > 23 || c.minute > 59 || c.second > 59) return {};
    return OleDate::fromCivil(c);
}

int64_t Seconds(const OleDate& date) { return StdTimeSeconds(date.days); }

namespace {

// Months on one running count, so that a plain comparison works across a year's end: December 2023
// is 24287, January 2024 is 24288. An invalid date gives -1, below any real month.
int period(const OleDate& d) {
    fx::datetime::Civil c;
    return d.toCivil(c) ? c.year * 12 + c.month - 1 : -1;
}

// An invalid b stands for an empty destination, so anything is later than it. Equal times are not
// later: this is what skips rows already stored.
bool later(const OleDate& a, const OleDate& b) { return !b.valid || Seconds(a) > Seconds(b); }

// A file that cannot be opened gives the same empty vector as an empty file; the converters then
// find no record and open no output.
std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}) : std::vector<uint8_t>();
}

} // namespace

std::string DateField(const OleDate& date) {
    fx::datetime::Civil c;
    if (!date.toCivil(c)) return {};
    char b[16];
    std::snprintf(b, sizeof b, "%04d%02d%02d", c.year, c.month, c.day);
    return b;
}

std::string TimeField(const OleDate& date) {
    fx::datetime::Civil c;
    if (!date.toCivil(c)) return {};
    char b[16];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", c.hour, c.minute, c.second);
    return b;
}

// Takes the two texts apart at fixed offsets, accepting digits alone, so a blank or damaged row
// gives an invalid date instead of a wrong one.
OleDate RowTime(const std::string& data, const std::string& time) {
    const auto digits = [](const std::string& s, size_t at, size_t n, int& out) {
        if (s.size() < at + n) return false;
        out = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    fx::datetime::Civil c;
    if (data.size() != 8 || time.size() != 8 || time[2] != ':' || time[5] != ':' || !digits(data, 0, 4, c.year) ||
        !digits(data, 4, 2, c.month) || !digits(data, 6, 2, c.day) || !digits(time, 0, 2, c.hour) ||
        !digits(time, 3, 2, c.minute) || !digits(time, 6, 2, c.second))
        return {};
    return OleDate::fromCivil(c);
}

// Creates the save folder as a side effect. March 2024 with letter H, identifier AB/1 and
// extension dbf gives 2403HAB_1.dbf; without the replacement the slash would name a subfolder.
std::string MonthlyName(const CCfgDevice& device, const OleDate& date, char letter, const std::string& ext) {
    fx::datetime::Civil c;
    std::string folder = device.Download().GetSavePath();
    if (!date.toCivil(c) || folder.empty() || !CreateDirectoryPath(folder)) return {};
    std::string id = device.Download().GetIdentifier();
    for (char& ch : id)
        if (ch == '/' || ch == '\\') ch = '_';
    char head[16];
    std::snprintf(head, sizeof head, "%02d%02d%c", c.year % 100, c.month, letter);
    if (folder.back() != '/') folder += '/';
    return folder + head + id + "." + ext;
}

std::string WithExtension(const std::string& path, const std::string& ext) {
    return fs::path(path).replace_extension(ext).string();
}

Table::Table() : table_(std::make_unique<fx::dbf::Tabla>()) {}
// A failure to write the table out is lost here, so an owner that must know the outcome calls
// Close itself first.
Table::~Table() { Close(); }
bool Table::IsOpen() const { return table_->abierta(); }

// The path and last time are dropped even when closing fails, but an earlier error text is kept,
// so Error() can still be read after Close for a failed Append.
bool Table::Close() {
    bool ok = true;
    if (table_->abierta() && !table_->cerrar()) {
        ok = false;
        error_ = table_->error();
    }
    path_.clear();
    last_ = {};
    return ok;
}

bool Table::Open(const std::string& path, const std::vector<std::string>& fields, int numericWidth) {
    if (!Close()) return false;
    if (path.empty()) return false;
    path_ = path;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as existing and is not
    // taken for a free name.
    if (fs::exists(fs::symlink_status(path, ec))) {
        bool same = table_->abrir(path);
        // A table that cannot be read or copied (no room) is neither moved aside nor started again.
        if (!same && !table_->ajena()) {
            error_ = table_->error();
            return false;
        }
        // Each expected name must stand at its own position. Field types, widths and further
        // columns after the expected ones are not compared.
        for (int f = 0; same && f < static_cast<int>(fields.size()); ++f) same = table_->campo(fields[size_t(f)]) == f;
        if (same) {
            // Reading just the last row is enough as long as rows are in time order, which the
            // converters keep by appending later times only.
            if (const int n = table_->registros(); n > 0) last_ = RowTime(table_->leer(n - 1, 0), table_->leer(n - 1, 1));
            return true;
        }
        // Rows of another layout are never mixed with these.
        if (table_->abierta()) table_->cerrar();
        if (BackupDataFile(path).empty()) return false;
    }
    // The first two columns are fixed, so fields must begin with Data and Time; with other names
    // the new table would fail the position check at its next opening.
    std::vector<fx::dbf::Campo> campos = {{"Data", 'D', 8, 0}, {"Time", 'C', 8, 0}};
    for (size_t f = 2; f < fields.size(); ++f) campos.push_back({fields[f], 'N', numericWidth, 0});
    if (table_->crear(path, campos)) return true;
    error_ = table_->error();
    return false;
}

// The numbers must come in the order of the fields given to Open, less the first two.
bool Table::Append(const OleDate& when, const std::vector<int64_t>& numbers) {
    std::vector<std::string> texts = {DateField(when), TimeField(when)};
    for (int64_t n : numbers) texts.push_back(std::to_string(n));
    if (!table_->anyadir(texts)) {
        error_ = table_->error();
        return false;
    }
    // Moved on only after the row was accepted, so a failed append does not make later rows look
    // already stored.
    last_ = when;
    return true;
}

} // namespace kle

// --- STD files

bool OpenStdForAppend(const std::string& path, const XCStdHeaderBuilder& builder, XCStdFile& file) {
    file.Close();
    std::error_code ec;
    if (!fs::exists(path, ec)) return CreateStdFile(path, builder) && file.Open(path, false);
    bool same = false;
    if (file.Open(path, false)) {
        const std::string folder = MakeScratchFolder();
        if (!folder.empty()) {
            const std::string aux = folder + "/0stdAux0.std";
            XCStdFile fresh;
            if (CreateStdFile(aux, builder) && fresh.Open(aux, true)) {
                // The layout is judged by building a fresh header with the same builder and
                // comparing the two opened files, so any change to a builder sends existing files
                // to backup.
                same = SameStdLayout(fresh, file);
            }
            // Closed before its folder is removed.
            fresh.Close();
            RemoveScratchFolder(folder);
        }
        if (same) return true;
        file.Close();
    }
    // Without a backup the old file stays where it is and nothing is created over it.
    if (BackupDataFile(path).empty()) return false;
    return CreateStdFile(path, builder) && file.Open(path, false);
}

// --- Events

namespace {

constexpr size_t kEveHeader = 34;

// Bytes 6-10 hold the date, byte 5 the second, byte 13 the marker and bytes 14-15 the CRC.
OleDate eventDate(const uint8_t* r) {
    if (!kle::CrcOk(r, CKLEEVETOEVE::kRecord) || r[13] != 'Z') return {};
    return kle::Date(r + 6, r + 5);
}

bool writeAll(int fd, const uint8_t* b, size_t n) {
    // Cleared so that a write returning 0, which sets no errno, is told apart from a real error;
    // callers then report EIO.
    errno = 0;
    while (n > 0) {
        const ssize_t w = ::write(fd, b, n);
        if (w <= 0) return false;
        // A write may take fewer bytes than asked, so the loop goes on from where it stopped.
        b += w;
        n -= size_t(w);
    }
    return true;
}

} // namespace

CKLEEVETOEVE::CKLEEVETOEVE(const std::string& sourcePath, const CCfgDevice&, int) : source_(kle::readAll(sourcePath)) {
    bool any = false;
    // One readable event is enough to justify an output; without any, outPath_ stays empty and no
    // file is made.
    for (size_t p = 0; !any && p + kRecord <= source_.size(); p += kRecord) any = eventDate(&source_[p]).valid;
    if (!any) return;
    outPath_ = kle::WithExtension(sourcePath, "EVE");
    std::error_code ec;
    if (!fs::exists(outPath_, ec)) {
        uint8_t h[kEveHeader] = {};
        std::memset(h, '0', 16);
        std::memcpy(h + 16, "STD-PROG.EVE", 12);
        h[31] = 92;
        // The check covers the whole header, so it is set after every other byte is in place.
        SetBlockCheck(h, kEveHeader, 0);
        // O_EXCL makes this fail rather than overwrite a file that appeared since the check above.
        const int fd = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            writeError_ = "cannot create " + outPath_ + ": " + std::strerror(errno);
            return;
        }
        const bool ok = writeAll(fd, h, kEveHeader) && ::fdatasync(fd) == 0;
        // Saved at once, because close may change errno.
        const int err = errno;
        ::close(fd);
        if (!ok) {
            writeError_ = "cannot write " + outPath_ + ": " + std::strerror(err != 0 ? err : EIO);
            // A partly written header would fail the check at the next run and block the output,
            // so it is removed.
            fs::remove(outPath_, ec);
            return;
        }
    }
    // O_APPEND puts each write at the current end, which still holds after the file is cut back to
    // its header below.
    out_ = ::open(outPath_.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (out_ < 0) writeError_ = "cannot open " + outPath_ + ": " + std::strerror(errno);
    uint8_t h[kEveHeader];
    // Only a version-0 EVE file takes these records.
    if (out_ >= 0 && (::pread(out_, h, kEveHeader, 0) != ssize_t(kEveHeader) || !IsStdBlockValid(kEveHeader, h, 0) ||
                      h[28] != 0 || h[29] != 0)) {
        ::close(out_);
        out_ = -1;
    }
    // An earlier conversion's output (kept, or not merged) holds events the source holds again: this one starts
    // it anew instead of writing them twice.
    if (out_ >= 0 && std::memcmp(h + 16, "STD-PROG.EVE", 12) == 0 && ::ftruncate(out_, off_t(kEveHeader)) != 0) {
        ::close(out_);
        out_ = -1;
    }
}

CKLEEVETOEVE::~CKLEEVETOEVE() {
    if (out_ >= 0) ::close(out_);
}

// Gathers all events in memory and writes them in one go. The output is cut back in the
// constructor, not here, so a second call on the same object would append the events again.
bool CKLEEVETOEVE::Convert() {
    if (out_ < 0) return false;
    std::vector<uint8_t> out;
    OleDate last;
    for (size_t p = 0; p + kRecord <= source_.size(); p += kRecord) {
        const OleDate d = eventDate(&source_[p]);
        if (!d.valid) continue;
        const uint32_t t = DateTimeToPacked(d);
        // The packed time goes high byte first, whatever the machine's order, then the code: 3
        // becomes 54. The last byte is 0 while the check is computed over all six.
        uint8_t r[6] = {uint8_t(t >> 24), uint8_t(t >> 16), uint8_t(t >> 8), uint8_t(t), uint8_t(source_[p] + 51), 0};
        r[5] = ComputeBlockCheck(r, 6);
        out.insert(out.end(), r, r + 6);
        last = d;
    }
    if (!writeAll(out_, out.data(), out.size()) || ::fdatasync(out_) != 0) {
        writeError_ = "cannot write " + outPath_ + ": " + std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    // Set only once the data has reached the disk. It is the last readable event in file order,
    // not necessarily the greatest time.
    if (last.valid) newest_ = last;
    return true;
}

// --- Billing closures

namespace {

// A tariff of -1 marks a record that cannot be used; callers test that alone.
struct Closure {
    OleDate start, end;
    int tariff = -1;
};

Closure closureOf(const uint8_t* r) {
    Closure c;
    // Tariffs 0-8 are accepted, which keeps the file name's character between '1' and '9'.
    if (!kle::CrcOk(r, CTarToDBF::kRecord) || r[1021] != 'Z' || r[1020] > 8) return c;
    c.start = kle::Date(r + 52);
    c.end = kle::Date(r + 57);
    // An empty or reversed span is refused, so the end row is always later than the start row.
    if (!c.start.valid || !c.end.valid || kle::Seconds(c.end) <= kle::Seconds(c.start)) return {};
    c.tariff = r[1020];
    return c;
}

// Grouped by quantity, then by 1-9, giving 47 names. The order must match the indexes in readings,
// since values are stored by position.
const std::vector<std::string>& tariffFields() {
    static const std::vector<std::string> f = [] {
        std::vector<std::string> v = {"Data", "Time"};
        for (const char* q : {"Ckwh_", "Ckvarlh_", "Ckvarch_", "Cmax_dem_", "exc_"})
            for (int p = 1; p <= 9; ++p) v.push_back(q + std::to_string(p));
        return v;
    }();
    return f;
}

// Widened to 64 bits before multiplying, as a flagged value above 2147483 would overflow 32 bits.
int64_t scaled(const uint8_t* value, uint8_t flag) { return (flag & 1) ? int64_t(kle::Int32(value)) * 1000 : kle::Int32(value); }

// The 45 numbers of the start row (counters less the closure's energies) or of the end row.
std::vector<int64_t> readings(const uint8_t* r, bool start) {
    std::vector<int64_t> v(45);
    for (int p = 0; p < 9; ++p) {
        // Nine blocks of 62 bytes; the first one's bytes 52-61 are the closure's dates, beyond the
        // values read here.
        const uint8_t* b = r + 62 * p;
        for (int q = 0; q < 3; ++q) {
            const uint8_t* c = b + 9 * q;
            // Each counter has 9 bytes: total, the closure's energy at 4, flag at 8. The flag
            // scales the total but not the energy: total 500 flagged with energy 1200 starts at
            // 498800. For p = 1, q = 2 the index is 19, the column Ckvarch_2.
            v[size_t(9 * q + p)] = scaled(c, c[8]) - (start ? kle::Int32(c + 4) : 0);
        }
        // These last 18 values are the same in the start and the end row.
        v[size_t(27 + p)] = scaled(b + 37, b[46]);
        v[size_t(36 + p)] = scaled(b + 47, b[51]);
    }
    return v;
}

} // namespace

CTarToDBF::CTarToDBF(const std::string& sourcePath, const CCfgDevice& device)
    : device_(device), source_(kle::readAll(sourcePath)) {
    for (size_t p = 0; p + kRecord <= source_.size(); p += kRecord)
        if (const Closure c = closureOf(&source_[p]); c.tariff >= 0) {
            use(c.start, c.tariff);
            break;
        }
}

CTarToDBF::~CTarToDBF() = default;

// The table in use is closed first, which writes it out; if that fails, the switch is given up.
// Width 20 fits any 64-bit number with its sign.
bool CTarToDBF::use(const OleDate& month, int tariff) {
    if (!table_.Close()) return false;
    period_ = kle::period(month);
    tariff_ = tariff;
    return table_.Open(kle::MonthlyName(device_, month, char('1' + tariff), "dbf"), tariffFields(), 20);
}

bool CTarToDBF::Convert() {
    if (!table_.IsOpen()) {
        writeError_ = table_.Error();
        return false;
    }
    bool ok = true;
    for (size_t p = 0; ok && p + kRecord <= source_.size(); p += kRecord) {
        const uint8_t* r = &source_[p];
        const Closure c = closureOf(r);
        if (c.tariff < 0) continue;
        // A new tariff always changes table, but within one tariff only a later month does. A
        // closure of an older month stays with the open table, where the time comparison skips it.
        if ((kle::period(c.start) > period_ || c.tariff != tariff_) && !use(c.start, c.tariff)) ok = false;
        if (ok && kle::later(c.start, table_.Last())) ok = table_.Append(c.start, readings(r, true));
        // A closure from 1 March to 1 April puts its start row in the March table and its end row
        // in the April one. The next closure starts at that same time, so its start row is
        // skipped.
        if (ok && kle::period(c.end) > period_ && !use(c.end, c.tariff)) ok = false;
        if (ok && kle::later(c.end, table_.Last())) ok = table_.Append(c.end, readings(r, false));
        // Also advanced for closures already stored, so a repeated run still reports the newest
        // time.
        if (ok && kle::later(c.end, newest_)) newest_ = c.end;
    }
    // Close stands first so that it runs even after a failure.
    ok = table_.Close() && ok;
    writeError_ = table_.Error();
    return ok;
}

// --- Load curves

namespace {

constexpr int kCurveCodes[6] = {46, 47, 48, 51, 49, 50}; // by reading offset 0, 5, 10, 15, 20, 25
// The table's order of the readings: by offset 0, 10, 25, 5, 20, 15.
constexpr int kTableOrder[6] = {0, 2, 5, 1, 4, 3};

// Here two marker bytes precede the CRC, and the date has no second, so it is taken as 0.
OleDate curveDate(const uint8_t* r) {
    if (!kle::CrcOk(r, CCargaToDBF::kRecord) || r[60] != 'Z' || r[61] != 'Z') return {};
    return kle::Date(r + 40);
}

const std::vector<std::string>& curveFields() {
    static const std::vector<std::string> f = {"Data",      "Time",      "Ckwh_1",     "Ckvarlh_1",
                                               "Ckvarch_1", "Ckwh_1z",   "Ckvarlh_1z", "Ckvarch_1z"};
    return f;
}

} // namespace

XCStdHeaderBuilder CCargaToDBF::Header() {
    XCStdHeaderBuilder b("0000000000", "000000", true);
    b.AddConstant(kStdCodeScale322, 2, 3);
    for (int code = 46; code <= 51; ++code) b.AddVariable(code, 1);
    return b;
}

CCargaToDBF::CCargaToDBF(const std::string& sourcePath, const CCfgDevice& device, int monthly, int letterP, int)
    : device_(device), sourcePath_(sourcePath), source_(kle::readAll(sourcePath)), monthly_(monthly != 0),
      letter_(letterP ? 'P' : 'H'), std_(std::make_unique<XCStdFile>()) {
    // The results of opening are not looked at here; Convert checks whether both outputs are open.
    for (size_t p = 0; p + kRecord <= source_.size(); p += kRecord)
        if (const OleDate d = curveDate(&source_[p]); d.valid) {
            openStd(d);
            if (monthly_) openTable(d);
            break;
        }
}

CCargaToDBF::~CCargaToDBF() = default;

bool CCargaToDBF::openStd(const OleDate& month) {
    stdPath_ = monthly_ ? kle::MonthlyName(device_, month, letter_, "STD") : kle::WithExtension(sourcePath_, "STD");
    stdPeriod_ = kle::period(month);
    // Cleared first, so that a failed opening or a file without records does not keep the previous
    // month's last time.
    reference_ = {};
    if (stdPath_.empty() || !OpenStdForAppend(stdPath_, Header(), *std_)) {
        std_->Close();
        return false;
    }
    if (std_->LastRecord() >= 0) reference_ = {std_->LastTime(), true};
    return true;
}

bool CCargaToDBF::openTable(const OleDate& month) {
    tablePeriod_ = kle::period(month);
    return table_.Open(kle::MonthlyName(device_, month, letter_, "dbf"), curveFields(), 20);
}

bool CCargaToDBF::Convert() {
    if (!std_->IsOpen() || (monthly_ && !table_.IsOpen())) {
        if (std_->IsOpen()) writeError_ = table_.Error();
        std_->Close();
        return false;
    }
    bool ok = true;
    for (size_t p = 0; ok && p + kRecord <= source_.size(); p += kRecord) {
        const uint8_t* r = &source_[p];
        const OleDate t = curveDate(r);
        if (!t.valid) continue;
        int64_t v[6];
        for (int i = 0; i < 6; ++i) v[i] = kle::Int32(r + 5 * i);
        // Files change only towards later months; an older record meets the open file's last time
        // and is skipped there.
        if (monthly_ && kle::period(t) > stdPeriod_ && !openStd(t)) {
            ok = false;
            break;
        }
        if (kle::later(t, reference_)) {
            ok = std_->NewRecord();
            std_->SetValue(std_->FindVariable(kStdCodeTime), t.days);
            // Values are placed by variable code, not position, because the source order differs
            // from the header's 46-51: offset 15 goes to code 51.
            for (int i = 0; i < 6; ++i) std_->SetValue(std_->FindVariable(kCurveCodes[i]), double(v[i]));
            ok = ok && std_->WriteRecord();
            // Set for records actually written, so a run that adds nothing to the STD file leaves
            // newest_ invalid.
            if (ok) reference_ = newest_ = t;
        }
        if (!ok || !monthly_) continue;
        // The table keeps its own month and last time apart from the STD file's, so whichever of
        // the two lags behind is filled without repeating rows in the other.
        if (kle::period(t) > tablePeriod_ && !openTable(t)) {
            ok = false;
            break;
        }
        if (kle::later(t, table_.Last())) {
            std::vector<int64_t> row;
            // The third number, Ckvarch_1, is v[5], read at offset 25.
            for (int i : kTableOrder) row.push_back(v[i]);
            ok = table_.Append(t, row);
        }
    }
    // Commit runs even after a failure, and its error is fetched before the file is closed. A
    // table error is reported only when the STD file has none.
    ok = std_->Commit() && ok;
    writeError_ = std_->Error();
    std_->Close();
    ok = table_.Close() && ok;
    if (writeError_.empty()) writeError_ = table_.Error();
    return ok;
}
