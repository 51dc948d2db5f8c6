#pragma once
// A recorder window's wait for its device: the wait cursor, the window's input held, and once the wait has lasted
// a second on the suite's clock the shared wait window saying what is awaited, whose Cancel ends the link's wait
// at its next slice (10 ms).

#include "platform/messages.h"
#include "platform/ui/wait.h"

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace fieldkit {

class TDev;

class DeviceWait {
public:
    // `what` names the device ("TSYCLAMP CL00004711: sending the setup"); `window` (may be null) is held. A wait
    // begun inside another of the same device is part of it: the outer one's window and Cancel serve.
    DeviceWait(QWidget* window, TDev& device, const std::string& what);
    ~DeviceWait();
    DeviceWait(const DeviceWait&) = delete;
    DeviceWait& operator=(const DeviceWait&) = delete;
    // True once the person cancelled this wait (or the one it is part of).
    bool Cancelled() const { return pending_ ? pending_->Cancelled() : outer_->Cancelled(); }

private:
    fx::messages::Busy busy_;
    TDev& device_;
    DeviceWait* outer_;
    std::function<bool()> previous_;
    std::optional<fx::ui::InputHold> hold_;
    std::optional<fx::ui::PendingWait> pending_;
    bool pumping_ = false;
};

} // namespace fieldkit
