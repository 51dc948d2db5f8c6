#pragma once
// The converters of the MRXC meter's record files: register records (".mrx") and tariff records (".mxt"), each
// with its maximum-demand companion (".mxx"), become an STD file of the same base name; the two event files
// (".mxe", ".mxp") become one EVE file. The data-file writers then merge the results.
//
// Every source record ends in a check byte (NOT of the 8-bit sum of the others); time words are device words
// with base year 92. A record that is short or fails its check ends the conversion (5023) with what was written
// so far left in the output.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

// The ".mxx" file: maximum-demand records queued by group (1-3).
class CMXX2STD {
public:
    struct Record {
        uint32_t time = 0;
        int32_t value = 0;
        uint8_t flags = 0; // bits 0-1 group - 1, bits 2-3 the kind of the group's second variable
    };
    // Reads the whole file; false (after 5023) for a short or damaged record. Records of group bits 3 are left
    // out; a time word of 0 ends the file.
    bool Load(std::FILE* file, const std::string& path);
    // The time word of the group's first queued record; 0 when the queue is empty.
    uint32_t FirstTime(int group) const;
    bool Take(int group, Record& record);

private:
    std::deque<Record> queues_[3];
};

class CMRXC2KVR {
public:
    explicit CMRXC2KVR(std::string sourcePath);
    virtual ~CMRXC2KVR();
    CMRXC2KVR(const CMRXC2KVR&) = delete;
    CMRXC2KVR& operator=(const CMRXC2KVR&) = delete;

    // By the source's extension in either case: ".mrx" and ".mxt" open the source, create the ".STD" output and
    // open the ".mxx" companion when there is one; ".mxe" and ".mxp" open those that exist and create the ".EVE"
    // output. Any other extension (".mxx" too) gives false. A file that cannot be opened or created: 5022 and
    // the path.
    virtual bool Open();
    virtual bool CloseFiles();
    virtual bool ConvertStd();
    virtual bool ConvertEve();

    const std::string& OutputPath() const { return outputPath_; }

protected:
    struct File {
        std::FILE* f = nullptr;
        std::string path;
        void close();
    };
    // The companion with the extension in the source's case, else in the other case; empty when neither exists.
    std::string companion(const char* lowerExtension) const;

    std::string source_;
    std::string outputPath_;
    File src_, out_, mxx_, mxe_, mxp_;
};

class CMRX2STD : public CMRXC2KVR {
public:
    using CMRXC2KVR::CMRXC2KVR;
    bool ConvertStd() override;
};

class CMXT2STD : public CMRXC2KVR {
public:
    using CMRXC2KVR::CMRXC2KVR;
    bool ConvertStd() override;
};

class CMXEP2EVE : public CMRXC2KVR {
public:
    using CMRXC2KVR::CMRXC2KVR;
    bool ConvertEve() override;
};

// The member for a source path by its extension; null for others.
std::unique_ptr<CMRXC2KVR> MakeMrxcConverter(const std::string& sourcePath);
// The STD descriptor code of a meter variable number (0-179); -1 for the low half of a pair (an odd number
// of 133-167) and outside the table.
int MrxcVariableCode(int number);
