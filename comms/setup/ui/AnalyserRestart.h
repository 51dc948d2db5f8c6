#pragma once
// The restart of a KVR analyser, shared by the general page's reset and the alarm and GPRS images: "INI", the
// "BOOTVER" polls (without modem) for the analyser to go and come back, the 180 s pause in a wait window, the
// restart notice, the reconnection (with modem) and the "VER" polls. Every poll gives up after the shared restart
// bound; the wait window's Cancel ("2") gives up too.

#include <memory>

class CCfgDevice;
class CDevice;
class CDeviceKVR;
class QDialog;
class QWidget;

class AnalyserRestart {
public:
    enum class Outcome { Back, GaveUp, NotReconnected };

    AnalyserRestart(QWidget* parent, const char* windowName);
    ~AnalyserRestart();
    AnalyserRestart(const AnalyserRestart&) = delete;
    AnalyserRestart& operator=(const AnalyserRestart&) = delete;

    QDialog& window();
    // Pumps the window's events; true once the user gave up.
    bool cancelled();
    // From "INI" to the analyser answering "VER" again; the "VER" polls run on a direct line only when asked
    // (with modem they always do, after the redial).
    Outcome followReboot(CDevice& driver, CCfgDevice& device, QWidget* host, bool verOnDirectLine);
    // "VER" until it answers; false when given up or past the bound.
    bool pollVersion(CDevice& driver);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// The alarm or GPRS image's restart, then the SIM state "RTE" (0: `simReadyText`, 20: 5057, v: 5060 + v). True
// when the analyser answered again.
bool RestartKvrImageDevice(CDeviceKVR& driver, CCfgDevice& device, QWidget* over, int simReadyText);
