#pragma once
// Dialmark's STD record file: a self-describing header (name, text, version, lengths, constant and variable
// descriptors, constant values, check byte) and fixed-length records of big-endian integers. XCStdFile opens,
// checks, reads and appends; XCStdHeaderBuilder lays out the header of a new file. Only types 0 to 5 are read or
// written here; StdTypeWidth knows the width of every type, so every walker of a header or record steps alike.
//
// Times of code 313 are OLE dates (days since 1899-12-30, platform/datetime.h) and always count from 2000 here,
// whatever constant 300 says; the data-file writers decode the device words with their own base year.

#include "platform/datetime.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kStdCodeBaseYear = 300;
inline constexpr int kStdCodeTime = 313;
inline constexpr int kStdCodeScale320 = 320;
inline constexpr int kStdCodeScale321 = 321;
inline constexpr int kStdCodeScale322 = 322;
inline constexpr int kStdCodeScale393 = 393;
inline constexpr int kStdCodeRepeatFlag = 366;
inline constexpr int kStdCodeBoundary = 389;
inline constexpr int kStdCodeVariablePart = 489;
inline constexpr int kStdCodeVariableLength = 896;

inline constexpr int kStdMinHeader = 28;
inline constexpr int kStdMaxHeader = 16384;

inline int StdTypeOf(uint16_t descriptor) { return descriptor >> 12; }
inline int StdCodeOf(uint16_t descriptor) { return descriptor & 0x0FFF; }
inline uint16_t StdDescriptor(int type, int code) { return uint16_t((type & 0xF) << 12 | (code & 0x0FFF)); }

// Width of a value [bytes]: types 0, 1 and 6 four (every code, the energies 46-51 included), 2 and 3 one, 4 and
// 5 two, 7 and 8 eight, 9 to 13 none, 14 and 15 two to the power of bits 11-8.
int StdTypeWidth(uint16_t descriptor);

// Big-endian integer of type 0 to 5 (others give 0).
double DecodeStdValue(const uint8_t* bytes, int type);
// Truncated toward zero; the low bytes of the integer are kept. Types above 5 write nothing.
void EncodeStdValue(double value, int type, uint8_t* bytes);

// Version 0: the last byte becomes the NOT of the 8-bit sum of the others. Other versions have no check here.
void SetBlockCheck(uint8_t* block, size_t length, int version);
// Version 0: the 8-bit sum of the whole block is 0xFF. False for every other version.
bool IsStdBlockValid(size_t length, const uint8_t* block, int version);

// Years since 2000 in bits 31-26 (modulo 64), month, day, hour, minute, second. An invalid date packs as 0.
uint32_t PackStdTime(double oleDate);
// A word that names no calendar date unpacks to 0.0, the zero date-time.
double UnpackStdTime(uint32_t word);

// An OLE date to whole seconds, for comparisons that must not depend on rounding of the fraction.
int64_t StdTimeSeconds(double oleDate);

class XCStdFile;

struct XCStdConstant {
    int code = 0;
    int type = 0;
    double value = 0;
};

class XCStdVariable {
public:
    XCStdVariable(const XCStdFile* owner, int code, int type, int width, int offset)
        : owner_(owner), code_(code), type_(type), width_(width), offset_(offset) {}

    // The physical value of a raw integer by the variable's code and the file's scales; code 313 gives the date.
    double FromRaw(double raw) const;
    // The raw integer of a physical value: the quotient is rounded when it lies within 1e-6 of a whole number,
    // else truncated toward zero (so scale 0.001 keeps 2001 and 2.9 still gives 2).
    double ToRaw(double value) const;

    int Code() const { return code_; }
    int Type() const { return type_; }
    int Width() const { return width_; }
    int Offset() const { return offset_; }
    double value = 0;

private:
    double scale() const;

    const XCStdFile* owner_;
    int code_, type_, width_, offset_;
};

namespace fx::files {
class NewFile;
}

class XCStdFile {
public:
    XCStdFile();
    ~XCStdFile();
    XCStdFile(const XCStdFile&) = delete;
    XCStdFile& operator=(const XCStdFile&) = delete;

    // Opens an existing file and checks its header; never creates one. False leaves the object closed.
    bool Open(const std::string& path, bool readOnly);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    int FindVariable(int code) const;
    int FindConstant(int code) const;

    // Loads record n into the variables' values; false past the end, on a short read or a failed check.
    bool ReadRecord(int n);
    // Puts the cursor past the last record with every value cleared.
    bool NewRecord();
    void SetValue(int index, double value);
    // Writes the record at the cursor; a time of 313 must be later than the last one held. True when nothing
    // was changed. The first write of a run copies the file to a hidden one beside it, which takes the writes:
    // the file itself stays as it was until Commit.
    bool WriteRecord();
    // Flushes the copy to the disk once and renames it over the file, so that a crash leaves either the older
    // file or the new one, never one half written; false (the file as it was) when that failed, and the run is
    // then dropped and the object closed. Close commits too.
    bool Commit();
    // Drops the run's writes: the file stays as it was before the first WriteRecord; the object is closed.
    void Abandon();
    // Why the last write or commit failed ("cannot write PATH: No space left on device"); empty when none did.
    const std::string& Error() const { return error_; }

    const std::string& FileName() const { return path_; }
    const std::string& Name() const { return name_; }
    const std::string& Text() const { return text_; }
    int Version() const { return version_; }
    int HeaderLength() const { return headerLength_; }
    int RecordLength() const { return recordLength_; }
    int RecordCount() const { return recordCount_; }
    int Cursor() const { return cursor_; }
    int FirstRecord() const { return first_; }
    int LastRecord() const { return last_; }
    double FirstTime() const { return firstTime_; }
    double LastTime() const { return lastTime_; }
    const std::vector<XCStdConstant>& Constants() const { return constants_; }
    const std::vector<XCStdVariable>& Variables() const { return variables_; }
    double Value(int index) const { return variables_.at(size_t(index)).value; }

    double Scale320() const { return s320_; }
    double Scale321() const { return s321_; }
    double Scale322() const { return s322_; }
    double Scale393() const { return s393_; }

private:
    bool ReadHeader();
    int64_t FileLength() const;
    bool stage();
    void dropStaged();

    std::string path_, name_, text_, error_;
    std::unique_ptr<fx::files::NewFile> staged_; // the copy that takes the writes until Commit; null when none
    double firstTime_ = 0, lastTime_ = 0;
    int fd_ = -1;
    int recordCount_ = 0, headerLength_ = 0, recordLength_ = 0, version_ = 0;
    int cursor_ = -1, first_ = -1, last_ = -1;
    std::vector<XCStdConstant> constants_;
    std::vector<XCStdVariable> variables_;
    std::vector<uint8_t> record_;
    bool readOnly_ = true, changed_ = false, written_ = false;
    double s320_ = 1, s321_ = 1, s322_ = 0.001, s393_ = 1;
};

class XCStdHeaderBuilder {
public:
    // Name cut to 10 and text to 6 bytes, zero-filled; withTime adds constant 300 (type 5, 2000) and variable
    // 313 (type 1) first.
    XCStdHeaderBuilder(std::string_view name, std::string_view text, bool withTime);

    // Ignored for types above 5.
    void AddConstant(int code, int type, double value);
    void AddVariable(int code, int type);

    // The whole header, check byte included.
    std::vector<uint8_t> Bytes() const;
    // One write of the header at the file's current position; false on a short write.
    bool Write(int fd) const;

private:
    struct Constant {
        uint16_t descriptor;
        double value;
    };
    uint8_t name_[10] = {};
    uint8_t text_[6] = {};
    std::vector<Constant> constants_;
    std::vector<uint16_t> variables_;
};

// Creates (or truncates) the file and writes the header; a failed write removes the file again.
bool CreateStdFile(const std::string& path, const XCStdHeaderBuilder& builder);

// Whether an existing data file may take the records of another: the same name and text fields, the same
// variable count, the same constants 300-399 with their values, and the same variable codes up to 899.
bool SameStdLayout(const XCStdFile& a, const XCStdFile& b);
