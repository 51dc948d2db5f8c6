#pragma once
// The data-file writers: each moves the records of one downloaded (or converted) temporary file into the
// device's long-lived files in its save folder, one file per month or ISO week and kind, appending only what
// the destination lacks. A writer is made for one temporary file, run once, closed and deleted.
//
// Nothing already stored is lost: a destination whose header does not match is moved to a numbered backup
// (NAME.bak, NAME.bak.1, ...) before a new one is started. Records go to a copy of the file beside it, which is
// flushed to the disk and replaces the file when the writer leaves it, so when Generate answers true everything
// it wrote is durable and the caller may store the device time, and on any failure (a full disk included) the
// older file stays whole and the message says why.

#include "platform/datetime.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CCfgDevice;

enum GenerateKind : int {
    kGenerateStd = 0,
    kGenerateEve = 1,
    kGenerateEvq = 2,
    kGenerateH24 = 3,
    kGenerateStp = 4,
    kGenerateWat = 5,
};

// Messages of the writers (text ids).
inline constexpr int kMsgCannotOpen = 5022; // followed by a blank and the path
inline constexpr int kMsgCannotRead = 5023;
inline constexpr int kMsgHeaderMismatch = 5024;
inline constexpr int kMsgEveVersion = 5025;
inline constexpr int kMsgSkipped = 5026;
inline constexpr int kMsgNoRecords = 5036;
inline constexpr int kMsgSameFile = 5042;
inline constexpr int kMsgCannotWrite = 5038; // followed by a blank and why (the file and the system's reason)

class CGenerateFile {
public:
    // Keeps the path and a reference to the device record (which must outlive the writer); opens nothing.
    CGenerateFile(std::string tempPath, const CCfgDevice& device);
    virtual ~CGenerateFile();
    CGenerateFile(const CGenerateFile&) = delete;
    CGenerateFile& operator=(const CGenerateFile&) = delete;

    // The whole copy: true when it finished (a source without data included), false when it stopped on a
    // failure, which has been reported. The base does nothing.
    virtual bool Generate();
    // Flushes and closes what is open.
    virtual bool Close();

    // The destination for a date: "M" or "S", the identifier zero-padded to three ('/' and '\' become '_'),
    // "%02d%02d" of month and year or of ISO week and week-year, and the kind's extension; the path is the
    // save folder, '/' and that bare name.
    void BuildFileName(const fx::datetime::OleDate& date, int kind, std::string& path, std::string& bareName) const;

    // The bare name of the destination written last (empty before the first).
    const std::string& LastFileName() const { return lastName_; }

protected:
    const CCfgDevice& device_;
    std::string tempPath_;
    std::string lastName_;
};

// STD and WAT files: a time merge by month or week, with the boundary flag (constant 389) and the repeat flag
// (variable 366); the INF file is rewritten at the start of every run.
class CGenerateStd : public CGenerateFile {
public:
    CGenerateStd(std::string tempPath, const CCfgDevice& device) : CGenerateStd(std::move(tempPath), device, kGenerateStd) {}
    bool Generate() override;

protected:
    CGenerateStd(std::string tempPath, const CCfgDevice& device, int kind)
        : CGenerateFile(std::move(tempPath), device), kind_(kind) {}
    int kind_;
};

class CGenerateWat : public CGenerateStd {
public:
    CGenerateWat(std::string tempPath, const CCfgDevice& device) : CGenerateStd(std::move(tempPath), device, kGenerateWat) {}
};

// H24: a time merge where a record of the reference time is appended and earlier ones are passed over.
class CGenerateH24 : public CGenerateFile {
public:
    using CGenerateFile::CGenerateFile;
    bool Generate() override;
};

// STP: as H24; when records do not close their period, a record belongs to the period of its time less one
// minute.
class CGenerateStp : public CGenerateFile {
public:
    using CGenerateFile::CGenerateFile;
    bool Generate() override;
};

// EVE: 34-byte header carrying the file's own name, 6-byte records of time and event code; a record whose time
// and code are already held is passed over. Only version 0 is written.
class CGenerateEve : public CGenerateFile {
public:
    using CGenerateFile::CGenerateFile;
    bool Generate() override;
};

// EVQ: STD layout with an optional variable part (constant 489, variable 896); a record identical to one
// anywhere in the destination is not appended.
class CGenerateEvq : public CGenerateFile {
public:
    using CGenerateFile::CGenerateFile;
    bool Generate() override;
};

// The device's ".INF" description beside its data files: block "Information" with "Device", "Description" and
// "Name", written only when it differs from the file there and replacing it only once whole. Without the save
// folder it is skipped without a message (the data file reports that); a write that fails reports 5038 with the
// file and the system's reason, and the older description stays.
class CGenerateINF {
public:
    bool Write(const CCfgDevice& device, const std::string& bareDataFileName);
};

// Moves the file to NAME.bak, or to the first free NAME.bak.N; never replaces an existing file. The new name,
// or empty when the move failed.
std::string BackupDataFile(const std::string& path);

// The kind a downloaded or converted file's extension names (STD, EVE, EVQ, H24, STP, WAT in any case, after the
// last '.' of the file's own name); none for others, which no writer takes.
std::optional<GenerateKind> GenerateKindOf(std::string_view file);
// The one place a writer is chosen: every download and automatic call merges through the writer of its kind.
std::unique_ptr<CGenerateFile> MakeDataFileWriter(GenerateKind kind, const std::string& tempPath,
                                                  const CCfgDevice& device);
