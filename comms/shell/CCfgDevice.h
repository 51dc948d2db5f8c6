#pragma once
// A configured device: its names, family, address, link settings ("CommPortParams"), download settings
// ("DownLoadParams") and family parameters ("SpecificDeviceParams"). Texts are Windows-1252 bytes.

#include "comms/shell/CCfgDeviceDownload.h"

#include <memory>
#include <string>
#include <string_view>

class CCfgFile;
class CSetupDevice;

class CCfgDeviceCommPar {
public:
    virtual ~CCfgDeviceCommPar();

    int Speed = 9600;
    int Comm = 1; // COM port 1 to 32
    std::string PhoneNumber; // at most 63 characters
    bool PhoneActive = false;
    std::string InitString; // at most 63 characters as loaded
    int StopBits = 1;
    int DataBits = 8;
    int Parity = 0; // 0 none, 1 odd, 2 even
    bool EnableHalfDuplex = false;

    bool Save(CCfgFile& file) const;
    // Called right after "CommPortParams" was opened; values out of range load as 4800 baud, port 1, 1 stop bit,
    // 7 data bits, no parity (also the zero values that the save leaves out).
    bool Load(CCfgFile& file);
};

class CCfgDevice {
public:
    // Family index 0 KVR, 1 MRXC, 2 MRXD, 3 Kolvane, 4 the family of text 6003; others as 0.
    explicit CCfgDevice(int family = 0);
    virtual ~CCfgDevice();
    CCfgDevice(const CCfgDevice&) = delete;
    CCfgDevice& operator=(const CCfgDevice&) = delete;

    const std::string& GetGroup() const { return group_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetDescription() const { return description_; }
    const std::string& GetType() const { return type_; }
    int GetAddress() const { return address_; }
    CCfgDeviceCommPar& CommPar() { return commPar_; }
    const CCfgDeviceCommPar& CommPar() const { return commPar_; }
    CCfgDeviceDownload& Download() { return download_; }
    const CCfgDeviceDownload& Download() const { return download_; }
    CSetupDevice* Specific() const { return specific_.get(); }

    void SetGroup(std::string_view t) { group_ = t; }
    void SetName(std::string_view t) { name_ = t; }
    void SetDescription(std::string_view t) { description_ = t; }
    void SetType(std::string_view t) { type_ = t; }
    void SetAddress(int address) { address_ = address; }
    void SetCommPar(const CCfgDeviceCommPar& other) { commPar_ = other; }
    void SetDownloadParams(const CCfgDeviceDownload& other) { download_.Copy(other); }
    void SetSpecific(std::unique_ptr<CSetupDevice> specific);
    // Hands a family parameter object on; no family stores anything from it.
    void CopySpecificParams(const CSetupDevice* params);
    // KVR (the first three characters of text 6000): 9600 baud, 8 data bits, no parity, 1 stop bit.
    void SetDefaultCommPar();

    bool Save(CCfgFile& file) const;
    // Called right after "Device" was opened; true at its closing brace. A "Type" that names none of the four
    // families (in any shipped language) skips the block and answers false; a known one is kept in the current
    // language.
    bool Load(CCfgFile& file);

private:
    std::string group_, name_, description_, type_;
    int address_ = 0;
    CCfgDeviceCommPar commPar_;
    CCfgDeviceDownload download_;
    std::unique_ptr<CSetupDevice> specific_;
};

// The family text id (6000, 6001, 6002, 6004) a "Type" text names in the current language, in English or in any
// language module beside the program; 0 for none (text 6003 included).
int FamilyOfTypeText(std::string_view type);
