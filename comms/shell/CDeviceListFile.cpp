#include "comms/shell/CDeviceListFile.h"

#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCfgFile.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"

#include "platform/files.h"
#include "platform/strings.h"

#include <algorithm>

std::vector<std::string>& DeviceGroups() {
    static std::vector<std::string> groups;
    return groups;
}

CDeviceListFile::CDeviceListFile(std::string path)
    : path_(path.empty() ? fx::files::dataFile("DIALMARK.CFG") : std::move(path)) {}

bool CDeviceListFile::Load(DeviceList& devices) {
    whole_ = true;
    CCfgFile file(kBufferSize);
    if (!file.OpenRead(path_)) {
        // A file that is there but cannot be read holds devices all the same: the next save must not replace it.
        if (const std::string why = fx::files::unreadableReason(path_); !why.empty()) {
            whole_ = false;
            ReportMessage("The device list " + path_ + " cannot be read (" + why +
                          "): it is left as it is, and changes to the list are not saved.");
        }
        return false; // when missing, nothing to keep: the next save creates the file
    }
    const bool ok = LoadFrom(file, devices);
    // Said now, while the user is there to read it: the first save may come when the program ends.
    if (!whole_)
        ReportMessage("DIALMARK.CFG was not read whole (" + std::to_string(devices.size()) +
                      " device(s) read); the old file is kept as " + path_ + ".bak when the list is next saved.");
    return ok;
}

bool CDeviceListFile::LoadFrom(CCfgFile& file, DeviceList& devices) {
    auto stopped = [this] {
        whole_ = false;
        return false;
    };
    if (!file.ReadNext() || file.TokenKind() != CfgTokenBeginBlock || file.Name() != "DialmarkCfg")
        return stopped();
    auto& groups = DeviceGroups();
    // The root's own brace follows its name token.
    while (file.ReadNext()) {
        if (file.TokenKind() == CfgTokenEndBlock)
            return true;
        if (file.TokenKind() != CfgTokenBeginBlock)
            continue;
        if (file.Name() == "Device") {
            auto device = std::make_unique<CCfgDevice>();
            if (device->Load(file)) {
                // The GUID keys the device's passwords, times and files: two devices must never share one.
                const Guid guid = device->Download().GetGuid();
                if (std::any_of(devices.begin(), devices.end(),
                                [&](const auto& d) { return d->Download().GetGuid() == guid; })) {
                    device->Download().SetGuid(NewGuid());
                    LogNote("DIALMARK.CFG: the device \"" + fx::strings::cp1252ToUtf8(device->GetName()) +
                            "\" shares the GUID " + GuidToString(guid) + " of an earlier device and gets the new GUID " +
                            device->Download().GetGuidText());
                }
                if (std::find(groups.begin(), groups.end(), device->GetGroup()) == groups.end())
                    groups.push_back(device->GetGroup());
                devices.push_back(std::move(device));
            } else {
                whole_ = false;
                if (file.TokenKind() == CfgTokenInvalid)
                    return true; // the devices before the error stay
            }
        } else if (!file.SkipBlock()) {
            return stopped();
        }
    }
    // The end of the file before the root's closing brace, or a syntax error.
    whole_ = false;
    return true;
}

bool CDeviceListFile::Save(const DeviceList& devices) {
    if (!whole_) {
        if (auto old = fx::files::readAll(path_)) {
            const std::string backup = path_ + ".bak";
            if (!fx::files::writeAtomic(backup, *old)) {
                ReportMessage(GetResourceSource()->LoadText(5090) + " " + backup);
                return false;
            }
            LogNote("DIALMARK.CFG was not read whole; the old file is kept as " + backup);
        } else if (!fx::files::unreadableReason(path_).empty()) {
            return false; // the load said why; what the file holds stays
        }
        whole_ = true;
    }
    CCfgFile file(kBufferSize);
    bool ok = file.OpenWrite(path_);
    if (ok) {
        file.BeginBlock("DialmarkCfg");
        for (const auto& d : devices)
            d->Save(file);
        file.EndBlock();
        ok = file.Close();
    }
    if (!ok)
        ReportMessage(GetResourceSource()->LoadText(5090) + " " + path_);
    return ok;
}
