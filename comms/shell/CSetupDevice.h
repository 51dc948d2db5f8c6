#pragma once
// The specific parameters of a configured device (its "SpecificDeviceParams" block). The base object keeps the
// block as it was read and writes it back unchanged; the device families derive their own and register their
// factory, which CreateSetupDevice then uses.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CCfgFile;

class CSetupDevice {
public:
    CSetupDevice();
    virtual ~CSetupDevice();
    // Writes the block "SpecificDeviceParams".
    virtual bool Save(CCfgFile& file) const;
    // Called right after the block "SpecificDeviceParams" was opened; true at its closing brace, false at the
    // end of the file or on a syntax error (what was read until then is kept).
    virtual bool Load(CCfgFile& file);

private:
    struct Item {
        std::string name;
        std::string value;
        std::vector<Item> children;
        bool block = false;
    };
    static bool readItems(CCfgFile& file, std::vector<Item>& items);
    static void writeItems(CCfgFile& file, const std::vector<Item>& items);
    std::vector<Item> items_;
};

inline constexpr const char* kSpecificDeviceParams = "SpecificDeviceParams";

// The family texts 6000 (KVR), 6001 (Kolvane), 6002 (MRXD), 6004 (MRXC); 6003 has no parameters of its own.
using SetupDeviceFactory = std::function<std::unique_ptr<CSetupDevice>()>;
void RegisterSetupDevice(int familyTextId, SetupDeviceFactory factory);

// The object for a family name (Windows-1252, compared with the family texts of the current language): the
// registered family's, else the base object.
std::unique_ptr<CSetupDevice> CreateSetupDevice(std::string_view familyName);
