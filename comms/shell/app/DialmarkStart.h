#pragma once
// What the dialmark program decides before and around its main dialog, without widgets: the language of its
// texts and help file, the window rectangle it stores, the clean-up of a deleted device and the family drivers
// of the automatic calls.

#include <atomic>
#include <memory>
#include <string>

class CCfgDevice;
class CDevice;

// The language id of the language modules for a primary language (3 Catalan, 7 German, 9 English, 10 Spanish,
// ...) and the name of its help file.
int LanguageIdFor(int primaryLanguage, std::string* helpFile = nullptr);
// The "Language" DWORD of Dialmark's key (written by fluxara's language dialog); without one, or when it holds
// another type, `systemPrimary` (the user's own language).
int GetLanguageId(int systemPrimary, std::string* helpFile = nullptr);

// A window rectangle in screen coordinates [px]; all zeros means "fill the work area".
struct WindowPlacement {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool Fill() const { return x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0; }
};
// The rectangle to store: zeros when maximised, off the desktop or under 50 pixels either way; negative
// coordinates become 0.
WindowPlacement PlacementToStore(WindowPlacement window, bool maximised, WindowPlacement desktop);
// "X1" to "Y2" of Dialmark's key; false when any of them is missing.
bool ReadWindowPlacement(WindowPlacement& out);
void WriteWindowPlacement(const WindowPlacement& p);

// Everything kept per device under its GUID text: the device times of every file kind, the last call time, the
// failed-call count, both remembered passwords, and its setup, hardware, alarm and GPRS files in the data folder.
void DeleteDeviceRegistryValues(const std::string& guidText);

// The driver of a family (text 6000 KVR, 6001 Kolvane, 6002 MRXD, 6004 MRXC) whose link, once connected,
// ends its transfers when `stop` is set; none for another family.
std::unique_ptr<CDevice> CreateFamilyDriver(CCfgDevice& device, int family, const std::atomic<bool>& stop);
