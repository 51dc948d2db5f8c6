#include "portables/plugin/DeviceWait.h"

#include "portables/link/Dev.h"
#include "portables/plugin/formtools.h"

#include <QCoreApplication>
#include <QWidget>

namespace fieldkit {

namespace {
thread_local DeviceWait* t_current = nullptr;
} // namespace

DeviceWait::DeviceWait(QWidget* window, TDev& device, const std::string& what)
    : device_(device), outer_(t_current), previous_(device.Pump()) {
    t_current = this;
    if (outer_ && &outer_->device_ == &device) return;
    pending_.emplace([window, what] {
        return new fx::ui::WaitWindow(window, forms::q(txt::kEsperando), QString::fromStdString(what),
                                      forms::q(txt::kCancelar));
    });
    if (window) hold_.emplace(*window);
    device_.SetPump([this] {
        // The wait window's Cancel is a person's input: every event is served, the held window's dropped.
        if (!pumping_) {
            pumping_ = true;
            QCoreApplication::processEvents(QEventLoop::AllEvents); // one pass: the slice keeps its time
            pumping_ = false;
        }
        return pending_->Poll();
    });
}

DeviceWait::~DeviceWait() {
    t_current = outer_;
    if (pending_) device_.SetPump(previous_);
}

} // namespace fieldkit
