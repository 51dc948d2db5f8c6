#pragma once
// The restart of a KVR-Rudo analyser after it took an alarm or GPRS image: "INI", the "BOOTVER" polls (without
// modem) for the analyser to go and come back, the 180 s pause in a wait window, the restart notice, the
// reconnection and the "VER" polls (with modem), and the SIM state "RTE" (0: `simReadyText`, 20: 5057, v: 5060 +
// v). Every poll gives up after the shared restart bound; the wait window's Cancel ("2") gives up too.

#include <functional>

class CCfgDevice;
class CDeviceKVR;
class QWidget;

// True when the analyser answered again after the restart.
bool RestartKvrImageDevice(CDeviceKVR& driver, CCfgDevice& device, QWidget* over, int simReadyText);
