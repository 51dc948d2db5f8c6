/*
 * Makes the start-up decisions and does the per-device work that need no window. Language and
 * window placement come from the same user settings key, with the system language or a refused
 * read when values are missing. Deleting a device clears the settings, secrets and files named
 * after its GUID. For the automatic calls, a family driver is wrapped so that its link watches the
 * call's stop flag from Connect to Disconnect.
 */
#include "comms/shell/app/DialmarkStart.h"

#include "comms/devices/CDeviceKVR.h"
#include "comms/devices/CDeviceKolvane.h"
#include "comms/devices/CDeviceMRXD.h"
#include "comms/devices/CPassword.h"
#include "comms/devices/mrxc/CDeviceMRXC.h"
#include "comms/setup/CRetries.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/files.h"
#include "platform/settings.h"

#include <cstdio>
#include <functional>

using fx::settings::Key;
using fx::settings::Scope;

int LanguageIdFor(int primaryLanguage, std::string* helpFile) {
    struct Row {
        int primary;
        const char* help;
        int id;
    };
    // Text language and help file are chosen separately: French gets its own texts (1036) but the
    // English help, while Catalan shares both with Spanish.
    static constexpr Row kRows[] = {{3, "fluxara.hlp", 3082},     {4, "fluxaraeng.hlp", 2052},
                                    {7, "fluxaradeu.hlp", 1031},  {10, "fluxara.hlp", 3082},
                                    {12, "fluxaraeng.hlp", 1036}, {16, "fluxaraeng.hlp", 1040},
                                    {21, "fluxaraeng.hlp", 1045}};
    for (const Row& r : kRows)
        if (r.primary == primaryLanguage) {
            if (helpFile) *helpFile = r.help;
            return r.id;
        }
    if (helpFile) *helpFile = "fluxaraeng.hlp";
    return 1033;
}

int GetLanguageId(int systemPrimary, std::string* helpFile) {
    // The low ten bits of a Windows language id are the primary language: 3082 (0xC0A) gives 10,
    // Spanish. A stored "Language" value replaces this without being masked.
    int primary = systemPrimary & 0x3FF;
    const Key key = Key::open(Scope::User, kDialmarkKey);
    if (key && key.type("Language") == fx::settings::Type::Dword) primary = *key.readDword("Language");
    return LanguageIdFor(primary, helpFile);
}

WindowPlacement PlacementToStore(WindowPlacement w, bool maximised, WindowPlacement desktop) {
    if (maximised) return {};
    // Clamping comes before the size test, so the part left of or above zero does not count. A
    // window from x -200 to 40 becomes 0 to 40, under 50 wide, and is stored as zeros; one from
    // -30 to 400 is kept as 0 to 400.
    w.x1 = std::max(w.x1, 0);
    w.y1 = std::max(w.y1, 0);
    w.x2 = std::max(w.x2, 0);
    w.y2 = std::max(w.y2, 0);
    const bool inside = w.x1 >= desktop.x1 && w.y1 >= desktop.y1 && w.x2 <= desktop.x2 && w.y2 <= desktop.y2;
    if (!inside || w.x2 - w.x1 < 50 || w.y2 - w.y1 < 50) return {};
    return w;
}

bool ReadWindowPlacement(WindowPlacement& out) {
    const Key key = Key::open(Scope::User, kDialmarkKey);
    if (!key) return false;
    const auto x1 = key.readDword("X1"), y1 = key.readDword("Y1"), x2 = key.readDword("X2"), y2 = key.readDword("Y2");
    // All four values or nothing: `out` stays untouched when one is missing.
    if (!x1 || !y1 || !x2 || !y2) return false;
    out = {*x1, *y1, *x2, *y2};
    return true;
}

void WriteWindowPlacement(const WindowPlacement& p) {
    const Key key = Key::create(Scope::User, kDialmarkKey);
    key.writeDword("X1", p.x1);
    key.writeDword("X2", p.x2);
    key.writeDword("Y1", p.y1);
    key.writeDword("Y2", p.y2);
}

void DeleteDeviceRegistryValues(const std::string& guid) {
    static constexpr const char* kTimeKinds[] = {"STD", "EVE", "EVQ", "H24", "STP", "MRX", "MXT", "MXX", "MXE", "MXP"};
    const Key program = Key::open(Scope::User, kDialmarkKey);
    if (program) {
        // Each kind has its own subkey, such as DeviceTime\STDFile, with the GUID as value name.
        // Subkeys that do not open are skipped.
        for (const char* kind : kTimeKinds)
            if (const Key k = program.open(std::string("DeviceTime\\") + kind + "File")) k.deleteValue(guid);
        for (const char* sub : {"PCTime", "Retries"})
            if (const Key k = program.open(sub)) k.deleteValue(guid);
    }
    fx::settings::deleteSecret(CPassword::kReadKey, guid);
    fx::settings::deleteSecret(CPassword::kWriteKey, guid);
    fx::settings::deleteSecret(CPassword::kWriteKey, guid + ",0");
    // The result is ignored, since a device need not have every one of these files.
    for (const char* ext : {".SET", ".IDH", ".ALM", ".GPR"}) std::remove(fx::files::dataFile(guid + ext).c_str());
}

namespace {

// A family driver whose link, opened by Connect, watches the call's stop token until Disconnect.
template <class Driver>
class StoppableDriver : public Driver {
public:
    // `stop` is kept by reference and must outlive the driver. The link is asked for through a
    // function at each use, because it may not exist yet at construction.
    StoppableDriver(CCfgDevice& device, const std::atomic<bool>& stop, std::function<CLink*()> link)
        : Driver(device), stop_(stop), link_(std::move(link)) {}
    // The token is set after the base call, which opens the link, and whatever the result was.
    int Connect(int flag) override {
        const int result = Driver::Connect(flag);
        if (CLink* l = link_()) l->SetStopToken(&stop_);
        return result;
    }
    // The token comes off first, while the link is still there to be reached; the base call may
    // close it.
    bool Disconnect(bool closeLink) override {
        if (CLink* l = link_()) l->SetStopToken(nullptr);
        return Driver::Disconnect(closeLink);
    }
    // Covers a driver destroyed without Disconnect: the link belongs to the family record, and
    // would otherwise keep a pointer to a flag that may be gone.
    ~StoppableDriver() override {
        if (CLink* l = link_()) l->SetStopToken(nullptr);
    }

private:
    const std::atomic<bool>& stop_;
    std::function<CLink*()> link_;
};

} // namespace

std::unique_ptr<CDevice> CreateFamilyDriver(CCfgDevice& device, int family, const std::atomic<bool>& stop) {
    switch (family) {
    case 6000:
        return std::make_unique<StoppableDriver<CDeviceKVR>>(device, stop, [] { return KvrFamily().link; });
    case 6001:
        return std::make_unique<StoppableDriver<CDeviceKolvane>>(device, stop, [] { return KolvaneFamily().link; });
    case 6002:
        return std::make_unique<StoppableDriver<CDeviceMRXD>>(device, stop, [] { return MrxdFamily().link; });
    case 6004:
        return std::make_unique<StoppableDriver<CDeviceMRXC>>(device, stop, [] { return MrxcFamily().link; });
    // An unknown family, 6003 for example, gives null, so the caller has to test the result.
    default:
        return nullptr;
    }
}
