/*
 * Builds a device record with its family's defaults, and writes and reads it as nested blocks
 * through CCfgFile. The link, download and family parameters each sit in an object that handles
 * one block. CCfgDevice::Load goes token by token up to its own closing brace and hands each block
 * it knows to its object. The family is stored as its displayed name, so loading matches that text
 * across languages and rewrites it in the current one.
 */
#include "comms/shell/CCfgDevice.h"

#include "comms/shell/CCfgFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/CSetupDevice.h"

#include "platform/files.h"
#include "platform/strings.h"

#include <filesystem>
#include <vector>

namespace {

// Text 6003 is absent, so a record of that type finds no family when loaded.
constexpr int kFamilies[] = {6004, 6000, 6002, 6001};

std::string text(int id) { return GetResourceSource()->LoadBytes(id); }

// Language suffixes of the product modules beside the program ("Dmark.0A03" -> "0A03").
std::vector<std::string> moduleSuffixes() {
    std::vector<std::string> out;
    std::error_code ec;
    const std::string prefix = DmarkTexts().library() + ".";
    for (const auto& entry : std::filesystem::directory_iterator(fx::files::programFolder(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > prefix.size() && fx::strings::equalNoCase(name.substr(0, prefix.size()), prefix))
            out.push_back(name.substr(prefix.size()));
    }
    return out;
}

} // namespace

// Tries the current language first, so the usual record is matched without reading the program
// folder; the first match wins.
int FamilyOfTypeText(std::string_view type) {
    for (int id : kFamilies)
        if (text(id) == type)
            return id;
    // Names written under another language: English, then every module beside the program.
    std::vector<std::string> languages{""};
    for (auto& s : moduleSuffixes())
        languages.push_back(s);
    // These texts come as UTF-8 and the stored type as Windows-1252, so they are converted before
    // the comparison.
    for (const auto& language : languages)
        for (int id : kFamilies)
            if (fx::strings::utf8ToCp1252(TextInLanguage(id, language)) == type)
                return id;
    return 0;
}

CCfgDeviceCommPar::~CCfgDeviceCommPar() = default;

bool CCfgDeviceCommPar::Save(CCfgFile& f) const {
    f.BeginBlock("CommPortParams");
    if (Speed)
        f.WriteInt("Speed", Speed);
    f.WriteInt("Comm", Comm);
    f.WriteBool("PhoneActive", PhoneActive);
    f.WriteString("PhoneNumber", PhoneNumber);
    f.WriteString("InitString", InitString);
    if (StopBits)
        f.WriteInt("StopBits", StopBits);
    if (DataBits)
        f.WriteInt("DataBits", DataBits);
    if (Parity)
        f.WriteInt("Parity", Parity);
    f.WriteBool("EnableHalfDuplex", EnableHalfDuplex);
    f.EndBlock();
    return true;
}

bool CCfgDeviceCommPar::Load(CCfgFile& f) {
    // A value the save leaves out was 0, which the range rules then turn into their default.
    Speed = StopBits = DataBits = Parity = 0;
    // Keys may come in any order. A missing "Comm" keeps the port the object had, as it is not
    // reset above.
    const bool closed = f.ReadBlockKeys([&] {
        if (f.IsKey("Speed"))
            f.GetInt(Speed);
        else if (f.IsKey("Comm"))
            f.GetInt(Comm);
        else if (f.IsKey("PhoneActive"))
            f.GetBool(PhoneActive);
        else if (f.IsKey("PhoneNumber"))
            PhoneNumber = f.GetString(64);
        else if (f.IsKey("InitString"))
            InitString = f.GetString(64);
        else if (f.IsKey("StopBits"))
            f.GetInt(StopBits);
        else if (f.IsKey("DataBits"))
            f.GetInt(DataBits);
        else if (f.IsKey("Parity"))
            f.GetInt(Parity);
        else if (f.IsKey("EnableHalfDuplex"))
            f.GetBool(EnableHalfDuplex);
    });
    // These rules run even if the block did not close, so the fields hold accepted values either
    // way. A speed of 57600 becomes 4800.
    if (Speed != 4800 && Speed != 9600 && Speed != 19200 && Speed != 38400)
        Speed = 4800;
    if (Comm < 1 || Comm > 32)
        Comm = 1;
    if (StopBits != 1 && StopBits != 2)
        StopBits = 1;
    if (DataBits != 7 && DataBits != 8)
        DataBits = 7;
    if (Parity < 0 || Parity > 2)
        Parity = 0;
    return closed;
}

// An index outside 0 to 4 counts as family 0: 7 gives text 6000 and "X1 V1 S0=0". Only index 4
// leaves InitString empty.
CCfgDevice::CCfgDevice(int family) {
    static const int kTypes[] = {6000, 6004, 6002, 6001, 6003};
    const bool known = family >= 0 && family <= 4;
    type_ = text(known ? kTypes[family] : 6000);
    if (family == 1)
        commPar_.InitString = "X1 V1 S0=0 S7=200 S19=15";
    else if (family != 4)
        commPar_.InitString = "X1 V1 S0=0";
}

// Defined here because the header only declares CSetupDevice, and deleting it needs the full type.
CCfgDevice::~CCfgDevice() = default;

void CCfgDevice::SetSpecific(std::unique_ptr<CSetupDevice> specific) { specific_ = std::move(specific); }

void CCfgDevice::CopySpecificParams(const CSetupDevice*) {}

void CCfgDevice::SetDefaultCommPar() {
    // Comparing three characters covers any type text that starts like text 6000. Port, phone and
    // duplex settings are left alone.
    if (type_.substr(0, 3) != text(6000).substr(0, 3))
        return;
    commPar_.Speed = 9600;
    commPar_.DataBits = 8;
    commPar_.Parity = 0;
    commPar_.StopBits = 1;
}

bool CCfgDevice::Save(CCfgFile& f) const {
    f.BeginBlock("Device");
    f.WriteString("Group", group_);
    f.WriteString("Name", name_);
    f.WriteString("Description", description_);
    f.WriteString("Type", type_);
    f.WriteInt("Address", address_);
    commPar_.Save(f);
    download_.Save(f);
    // Stays after "Type": Load creates a new family object there and would drop parameters read
    // before it.
    if (specific_)
        specific_->Save(f);
    f.EndBlock();
    return true;
}

bool CCfgDevice::Load(CCfgFile& f) {
    while (f.ReadNext()) {
        switch (f.TokenKind()) {
        case CfgTokenBeginBlock: {
            bool ok;
            if (f.Name() == "DownLoadParams") {
                ok = download_.Load(f);
            } else if (f.Name() == "CommPortParams") {
                ok = commPar_.Load(f);
            } else if (f.Name() == kSpecificDeviceParams) {
                // A block met before any family object exists still gets one to read into.
                if (!specific_)
                    specific_ = std::make_unique<CSetupDevice>();
                ok = specific_->Load(f);
            } else {
                ok = f.SkipBlock();
            }
            if (!ok)
                return false;
            continue;
        }
        case CfgTokenEndBlock:
            return true;
        case CfgTokenKeyValue:
            break;
        default:
            continue;
        }
        if (f.IsKey("Group")) {
            group_ = f.GetString(64);
        } else if (f.IsKey("Name")) {
            name_ = f.GetString(64);
        } else if (f.IsKey("Description")) {
            description_ = f.GetString(64);
        } else if (f.IsKey("Address")) {
            f.GetInt(address_);
        } else if (f.IsKey("Type")) {
            type_ = f.GetString(64);
            const int family = FamilyOfTypeText(type_);
            if (family == 0) {
                // The rest of the device is read up to its brace, so the caller can go on with
                // what follows it.
                f.SkipBlock();
                return false;
            }
            // Later comparisons, as in SetDefaultCommPar, use the texts of the current language.
            type_ = text(family);
            specific_ = CreateSetupDevice(type_);
        }
    }
    return false;
}
