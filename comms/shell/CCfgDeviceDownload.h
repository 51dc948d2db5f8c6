#pragma once
// The download and schedule settings of a configured device (its "DownLoadParams" block) with the device's
// GUID, which names its registry values and files. Texts are Windows-1252 bytes; the save path uses '/'.

#include "comms/shell/DeviceGuid.h"

#include <string>
#include <string_view>

class CCfgFile;

class CCfgDeviceDownload {
public:
    CCfgDeviceDownload(); // the defaults, and a new GUID
    virtual ~CCfgDeviceDownload();

    void SetSavePath(std::string_view path) { savePath_ = path; }
    void SetAutomaticDownLoad(int on) { automaticDownLoad_ = on; }
    void SetSincronize(int on) { sincronize_ = on; }
    void SetGroupWeekly(int on) { groupWeekly_ = on; }
    void SetSaveWritePassword(int on) { saveWritePassword_ = on; }
    void SetIdentifier(std::string_view identifier) { identifier_ = identifier; }
    void SetDownLoadType(int type); // 4 and above are ignored
    void SetDownLoadValue(int value) { downLoadValue_ = value; }
    void SetRetries(int retries) { retries_ = retries > 6 ? 6 : retries; }
    void SetIntervals(int from, int to) { interval1_ = from, interval2_ = to; }
    void SetFilesToDownload(int mask) { filesToDownload_ = mask & 0xFF; }
    void SetGuid(const Guid& guid) { guid_ = guid; }

    const std::string& GetSavePath() const { return savePath_; }
    int GetAutomaticDownLoad() const { return automaticDownLoad_; }
    int GetGroupWeekly() const { return groupWeekly_; }
    int GetSincronize() const { return sincronize_; }
    int GetSaveWritePassword() const { return saveWritePassword_; }
    const std::string& GetIdentifier() const { return identifier_; }
    const Guid& GetGuid() const { return guid_; }
    std::string GetGuidText() const { return GuidToString(guid_); }
    int GetDownLoadType() const { return downLoadType_; }
    int GetDownLoadValue() const { return downLoadValue_; }
    int GetInterval1() const { return interval1_; }
    int GetInterval2() const { return interval2_; }
    int GetRetries() const { return retries_; }
    int GetFilesToDownload() const { return filesToDownload_; }

    // Every field but the GUID.
    void Copy(const CCfgDeviceDownload& other);
    bool Save(CCfgFile& file) const;
    // Called right after "DownLoadParams" was opened; true at its closing brace. A missing, invalid or zero
    // "GUID" gives a new GUID; an "Identifier" that could leave its folder ('/', '\\', ':', "..") is not taken.
    bool Load(CCfgFile& file);

private:
    std::string savePath_;
    int automaticDownLoad_ = 1;
    int groupWeekly_ = 1;
    int sincronize_ = 1;
    int saveWritePassword_ = 0;
    std::string identifier_; // at most 7 characters
    Guid guid_;
    int downLoadType_ = 2;
    int downLoadValue_ = 0;
    int interval1_ = 0;
    int interval2_ = 0;
    int retries_ = 3;
    int filesToDownload_ = 31;
};

// An identifier may name files: no separators, drive colons or "..".
bool IsSafeIdentifier(std::string_view identifier);
