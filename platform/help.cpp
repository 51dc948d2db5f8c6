/*
 * Keeps one process-wide handler pointer, which install() swaps and show() forwards to; File and
 * Recorder are handlers for it.
 */
#include "platform/help.h"

#include "platform/files.h"
#include "platform/messages.h"

namespace fx::help {

namespace {
Handler*& actual() {
    static Handler* h = nullptr;
    return h;
}
} // namespace

Handler::~Handler() = default;

Handler* install(Handler* handler) {
    Handler* previo = actual();
    actual() = handler;
    return previo;
}

void show(int topic) {
    if (Handler* h = actual()) h->show(topic);
}

File::File(std::string path, std::function<void(const std::string&)> open, std::string missing, std::string caption)
    : path_(std::move(path)), open_(std::move(open)), missing_(std::move(missing)), caption_(std::move(caption)) {}

void File::show(int) {
    // Checked on every request, so a file installed after the notice still opens; an empty one
    // (size 0) counts as present.
    if (!path_.empty() && fx::files::fileSize(path_) >= 0) {
        open_(path_);
        return;
    }
    if (told_) return;
    // Set before the message, so a request made while it is up stays silent.
    told_ = true;
    fx::messages::show(missing_ + "\n" + path_, caption_, fx::messages::Kind::Information);
}

Recorder::Recorder() : previous_(install(this)) {}

Recorder::~Recorder() {
    // Puts back the handler found at construction, so nested recorders must end in reverse order.
    install(previous_);
}

void Recorder::show(int topic) {
    topics.push_back(topic);
}

} // namespace fx::help
