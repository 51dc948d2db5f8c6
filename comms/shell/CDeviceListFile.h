#pragma once
// The device list file "DIALMARK.CFG" (in the data folder): the root block "DialmarkCfg" with one "Device"
// block per device, in list order. The file is replaced whole at each save; when the last load stopped early
// (a syntax error, a refused device, a foreign root), the load says so through ReportMessage and the save first
// keeps the old file as "DIALMARK.CFG.bak".

#include <memory>
#include <string>
#include <vector>

class CCfgDevice;
class CCfgFile;

using DeviceList = std::vector<std::unique_ptr<CCfgDevice>>;

class CDeviceListFile {
public:
    // The data folder's DIALMARK.CFG unless a path is given.
    explicit CDeviceListFile(std::string path = {});

    // Appends the devices of the file, and their new groups to DeviceGroups(); false when the file cannot be
    // opened, its root is not "DialmarkCfg" or a foreign block cannot be skipped (the devices read stay). A
    // syntax error ends the load with the devices read before it. A file that is there but cannot be read is
    // said through ReportMessage, and no save replaces it.
    bool Load(DeviceList& devices);
    // false, after a message through ReportMessage, when the file could not be written (the old one stays);
    // false without one when the last load could not read the file that is still there.
    bool Save(const DeviceList& devices);

    const std::string& Path() const { return path_; }
    // Whether the last load read the whole file.
    bool LoadedWhole() const { return whole_; }

    static constexpr int kBufferSize = 32768;

private:
    bool LoadFrom(CCfgFile& file, DeviceList& devices);
    std::string path_;
    bool whole_ = true;
};

// The distinct "Group" texts in order of first appearance; the setup pages offer them.
std::vector<std::string>& DeviceGroups();
