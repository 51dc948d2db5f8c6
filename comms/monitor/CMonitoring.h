#pragma once
// One live connection, as the main dialog's Connect command runs it: the family branch by the device type,
// the family's driver, the connection, the identification where a family has several live windows, and the
// chosen window until the user closes it. No Qt here: the window, the pauses and the messages are the caller's.

#include <functional>
#include <memory>

class CCfgDevice;
class CDevice;
struct CKvrFamily;
class XCKVRHardware;

class CMonitoring {
public:
    struct Hooks {
        // The family's driver (6000 KVR-Rudo for every KVR, 6001, 6002, 6004); by default the suite's drivers.
        std::function<std::unique_ptr<CDevice>(CCfgDevice& device, int family)> driver;
        // A request of the MRXD (6002) or Kolvane (6001) table on the family link; by default the drivers' own.
        std::function<bool(int family, int index, uint8_t* reply, int timeout_ms)> request;
        // The KVR analyser's hardware identity; by default the KVR driver's.
        std::function<const XCKVRHardware*(CDevice& driver)> hardware;
        // Starts the window (template id) on the connected driver and runs it until it closes; false when its
        // worker could not start (the window is gone then too).
        std::function<bool(int window, CDevice& driver, CCfgDevice& device)> runWindow;
        // A wait between two identification attempts [ms], on the suite's clock (the window side keeps its
        // event loop running); none by default.
        std::function<void(int ms)> pause;
        // A message by text id (5005).
        std::function<void(int textId)> message;
        // Runs the device's part (the connection and the identification requests) and returns when it is done;
        // the window and the messages follow on the calling thread. By default on the calling thread itself;
        // the program runs it beside the event loop, so that its windows keep answering while a device is slow.
        // False when a person cancelled the part's wait: no window follows then, and nothing is said.
        std::function<bool(const std::function<void()>& part)> aside;
    };

    CMonitoring(CCfgDevice& device, Hooks hooks);
    virtual ~CMonitoring();

    // The whole connection; false when no window ran to its end.
    bool Run();
    bool RunKVR();
    bool RunMRXD();
    bool RunMRXC();
    bool RunKolvane();

    // What the KVR-Rudo windows need: the phasor option and its scale ("RRT").
    bool PhasorOn() const { return phasor_; }
    double PhasorScale() const { return phasorScale_; }
    // The window the last run chose (0: none).
    int Window() const { return window_; }

private:
    // What the device's part found: the connected driver and the window to open, or why there is none.
    struct Found {
        std::unique_ptr<CDevice> driver;
        int window = 0;
        bool open = false;    // run the window (else fail)
        bool message = false; // when failing: the device did not identify itself
    };
    bool finish(const std::function<Found()>& part);
    Found foundKVR();
    Found foundMRXD();
    Found foundMRXC();
    Found foundKolvane();
    std::unique_ptr<CDevice> connect(int family);
    bool fail(std::unique_ptr<CDevice> driver, bool message);
    bool run(int window, std::unique_ptr<CDevice> driver);

    CCfgDevice& device_;
    Hooks hooks_;
    bool phasor_ = false;
    double phasorScale_ = 5;
    int window_ = 0;
};

// A KVR-Rudo live window has started: the connection's password object goes without storing anything, so that
// the passwords remembered for the device stay as they were; the requests keep their password field.
void ReleaseKvrPassword(CKvrFamily& family);
