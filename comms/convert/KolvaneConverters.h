#pragma once
// The converters of the Kolvane meter's files. Each record of those files is a Modbus reply stored as it came:
// little-endian values, the marker "Z" and the CRC-16; a record that fails either check, or whose date is no
// date, is passed over and the next one read.
//   CKLEEVETOEVE  events ("ZFIL_EVE.KLE", 16-byte records) into an EVE file beside the source, which each run
//                 writes anew (the device's files take them through CGenerateEve);
//   CTarToDBF     billing closures ("ZFIL_TAR.KLE", 1024-byte records) into monthly DBF tables per tariff table;
//   CCargaToDBF   load curves ("ZFL_CORP.KLE", "ZFL_CORH.KLE", 64-byte records) into monthly STD files and DBF
//                 tables, or into one STD file beside the source.
// The others append only what their destination lacks, so a second run over the same file writes nothing. None reports
// a message of its own: each says why it could not write.

#include "platform/datetime.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCfgDevice;
class XCStdFile;
class XCStdHeaderBuilder;
namespace fx::dbf {
class Tabla;
}

namespace kle {

int32_t Int32(const uint8_t* p); // little-endian
// The CRC-16 of the first n - 2 bytes against the last two (low byte first).
bool CrcOk(const uint8_t* record, size_t n);
// minute, hour, day, month, year bytes (masked 0x3F, 0x1F, 0x1F, 0x0F, 0x7F; year v: 19v above 87, else 20v),
// and the second from bits 2-7 of `secondByte` when given. Invalid when no calendar date and time.
fx::datetime::OleDate Date(const uint8_t* minuteHourDayMonthYear, const uint8_t* secondByte = nullptr);
int64_t Seconds(const fx::datetime::OleDate& date);
// "%Y%m%d" and "%H:%M:%S" of a date, as the DBF rows hold them.
std::string DateField(const fx::datetime::OleDate& date);
std::string TimeField(const fx::datetime::OleDate& date);
// The row time of a table's "Data" and "Time" texts; invalid when they are no time.
fx::datetime::OleDate RowTime(const std::string& data, const std::string& time);
// The device's save folder (created), '/', then "%02d%02d%c%s" of the two-digit year, month, letter and the
// identifier (path separators in it become '_') and the extension. Empty when the folder cannot be made.
std::string MonthlyName(const CCfgDevice& device, const fx::datetime::OleDate& date, char letter, const std::string& ext);
// The path with its extension replaced.
std::string WithExtension(const std::string& path, const std::string& ext);

// A DBF table of the converters: the table of one name, its last row's time read once when opened and then kept.
// An existing table with other fields is moved to a backup (NAME.bak, ...) and started again.
class Table {
public:
    Table();
    ~Table();
    bool Open(const std::string& path, const std::vector<std::string>& fields, int numericWidth);
    // Writes the table out; false when it could not be, the table of that name then left as it was.
    bool Close();
    bool IsOpen() const;
    // Why the last open, append or close failed: the file and the system's reason; empty when none did.
    const std::string& Error() const { return error_; }
    const std::string& Path() const { return path_; }
    // The time of the last row, or invalid for an empty table.
    const fx::datetime::OleDate& Last() const { return last_; }
    // "Data", "Time", then the numbers; the row becomes the last.
    bool Append(const fx::datetime::OleDate& when, const std::vector<int64_t>& numbers);

private:
    std::unique_ptr<fx::dbf::Tabla> table_;
    std::string path_;
    std::string error_;
    fx::datetime::OleDate last_;
};

} // namespace kle

// Opens the STD file at `path` for appending: created with the builder's header when absent; an existing file
// whose header differs from it (variable count, name, text, constants 300-399 and their values, variable codes)
// is moved to a backup and a new one created. The comparison opens the new header as "0stdAux0.std" in a
// private temporary folder, never in the current one.
bool OpenStdForAppend(const std::string& path, const XCStdHeaderBuilder& builder, XCStdFile& file);

class CKLEEVETOEVE {
public:
    static constexpr size_t kRecord = 16;
    // The flag is not used by the conversion. Finds the first readable event and opens or creates the output (an
    // earlier output of its own, named "STD-PROG.EVE" inside, is cut back to its header; another version-0 EVE
    // file is appended to); without one the converter has no output.
    CKLEEVETOEVE(const std::string& sourcePath, const CCfgDevice& device, int flag);
    ~CKLEEVETOEVE();
    // false without output; else every readable event appended in file order, each as code + 51.
    bool Convert();
    bool HasOutput() const { return out_ >= 0; }
    const std::string& OutputPath() const { return outPath_; }
    // The time of the last event written (invalid before any).
    const fx::datetime::OleDate& Newest() const { return newest_; }
    // Why the output could not be created, opened or written (the file and the system's reason); empty when
    // nothing of that failed (a foreign output is no such failure).
    const std::string& WriteError() const { return writeError_; }

private:
    std::vector<uint8_t> source_;
    std::string outPath_;
    std::string writeError_;
    int out_ = -1;
    fx::datetime::OleDate newest_;
};

class CTarToDBF {
public:
    static constexpr size_t kRecord = 1024;
    CTarToDBF(const std::string& sourcePath, const CCfgDevice& device);
    ~CTarToDBF();
    // Appends the start and end rows that the tables lack; false when no table is open or one could not be
    // written (each table is replaced only once whole).
    bool Convert();
    const fx::datetime::OleDate& Newest() const { return newest_; }
    // Why writing a table failed (its name and the system's reason); empty when nothing failed to write.
    const std::string& WriteError() const { return writeError_; }

private:
    bool use(const fx::datetime::OleDate& month, int tariff);
    const CCfgDevice& device_;
    std::vector<uint8_t> source_;
    kle::Table table_;
    int period_ = -1, tariff_ = -1; // of the open table
    std::string writeError_;
    fx::datetime::OleDate newest_;
};

class CCargaToDBF {
public:
    static constexpr size_t kRecord = 64;
    // letterP: "P" in the monthly names when set, "H" when clear; the last flag is not used by the conversion.
    CCargaToDBF(const std::string& sourcePath, const CCfgDevice& device, int monthly, int letterP, int flag);
    ~CCargaToDBF();
    // The whole source; false when the STD file or (monthly) the table cannot be opened.
    bool Convert();
    const fx::datetime::OleDate& Newest() const { return newest_; }
    // The STD file written last.
    const std::string& StdPath() const { return stdPath_; }
    // Why writing it or (monthly) a table failed ("cannot write PATH: No space left on device"); empty when
    // nothing failed to write.
    const std::string& WriteError() const { return writeError_; }

    // The load-curve STD header.
    static XCStdHeaderBuilder Header();

private:
    bool openStd(const fx::datetime::OleDate& month);
    bool openTable(const fx::datetime::OleDate& month);
    const CCfgDevice& device_;
    std::string sourcePath_;
    std::vector<uint8_t> source_;
    bool monthly_;
    char letter_;
    std::unique_ptr<XCStdFile> std_;
    std::string writeError_;
    std::string stdPath_;
    int stdPeriod_ = -1, tablePeriod_ = -1;
    fx::datetime::OleDate reference_; // the STD file's last record time
    kle::Table table_;
    fx::datetime::OleDate newest_;
};
