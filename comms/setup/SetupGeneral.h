#pragma once
// The rules of the General page of the device setup dialog: the identity checks, the ports that open, the line
// settings each family offers, the KVR "WRS" command that changes the analyser's line, and the search of the
// line settings at which a device answers. The device work of the MRXD and Kolvane families is registered by
// their drivers (SetGeneralLineOps); the KVR family's is built in.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class CCfgDevice;
class CCfgDeviceCommPar;

// The group names of all devices, kept by the main dialog; the General pages offer them.
extern std::vector<std::string> g_GroupNames;

// The address range of a family (0-99 KVR and MRXC, 0-255 MRXD and Kolvane).
int MaxAddress(int family);
// The speeds of the family's list, and the order in which the detection tries them.
std::vector<int> FamilySpeeds(int family);
std::vector<int> DetectionSpeeds(int family);

// The identity fields as the page holds them (Windows-1252).
struct GeneralIdentity {
    std::string group, name, addressText;
};
// 0 when they may be stored; else the text of the refusal: 5018 empty group, 5019 empty identifier, 5004 the
// name of another device, 5212 an address outside the family's range.
int CheckIdentity(const GeneralIdentity& identity, const std::vector<std::string>& otherNames, int family);

// COM numbers 1-32 whose line is there to open (fx::comm::comPortAvailable: a serial line is not opened).
std::vector<int> OpenablePorts();

// "IsParamVisible" is a DWORD 0: the line settings, port, detection, clock and password stay disabled.
bool LineSettingsLocked();

// "WRS" + address (2 digits) + parity, data bits, stop bits (a digit each) + the speed pair; empty for a speed
// without a pair, which the analyser does not take.
std::string EncodeWrs(int address, int parity, int dataBits, int stopBits, int speed);

// What the detection and the line change need of a family's driver.
struct GeneralLineOps {
    // One try at the record's present line settings: 1 answered, 0 not, -1 another device answered (the rest
    // of this speed's parities is skipped).
    std::function<int(CCfgDevice& device)> detectTry;
    // Sends the new line settings (and address) over a connection at the record's present ones; 0 when the
    // device took them, else the text of the failure (0 and no message: 355 follows).
    std::function<int(CCfgDevice& device, const CCfgDeviceCommPar& next, int nextAddress)> apply;
};
// Empty operations put the family's built-in ones back.
void SetGeneralLineOps(int family, GeneralLineOps ops);
// The registered operations (the KVR, MRXD and Kolvane families' are built in); empty functions for another.
GeneralLineOps LineOps(int family);

// The KVR family's operations on the real driver.
int KvrDetectTry(CCfgDevice& device);
int KvrApplyLine(CCfgDevice& device, const CCfgDeviceCommPar& next, int nextAddress);
// The MRXD family's: request 2 after the connection; registers 10000-10002 (address, speed code, parity, stop
// bits) and then coil 2000.
int MrxdDetectTry(CCfgDevice& device);
int MrxdApplyLine(CCfgDevice& device, const CCfgDeviceCommPar& next, int nextAddress);
// The Kolvane family's: request 5 after the connection; request 41 (a locked meter answers 0x55: 5078), the
// registers from 64078, coil 16397, and request 5 at the new settings (silence: 5079).
int KolvaneDetectTry(CCfgDevice& device);
int KolvaneApplyLine(CCfgDevice& device, const CCfgDeviceCommPar& next, int nextAddress);

// The search: for each speed of the family's order and each parity 0-2, `progress` (speed, parity) and then
// one try with data bits 8 and stop bits 2 on the record's port. `stop` is looked at before each try and by
// the links the tries open, within every request and its reply wait, so that it ends the search at once;
// `foreign` runs when another device answered (the rest of that speed is skipped). The record keeps the last
// try's settings.
enum class DetectResult { Found, NotFound, Cancelled };
struct DetectHooks {
    const std::atomic<bool>* stop = nullptr;
    std::function<void(int speed, int parity)> progress;
    std::function<void()> foreign;
};
DetectResult DetectLine(CCfgDevice& device, int family, const DetectHooks& hooks, int* tries = nullptr);

// The message of a KVR try that met another device ("RNP" answered): its two fields, set by KvrDetectTry.
std::pair<std::string, std::string> LastForeignDevice();
