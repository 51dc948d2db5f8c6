#include "platform/help.h"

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

Recorder::Recorder() : previous_(install(this)) {}

Recorder::~Recorder() {
    install(previous_);
}

void Recorder::show(int topic) {
    topics.push_back(topic);
}

} // namespace fx::help
