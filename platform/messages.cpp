#include "platform/messages.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace fx::messages {

namespace {

// Headless: what would have been shown goes to stderr, and a question takes the answer that changes nothing.
class StderrSink : public Sink {
public:
    Answer show(std::string_view text, std::string_view caption, Kind kind, Buttons buttons) override {
        static const char* kinds[] = {"information", "warning", "error", "question"};
        std::fprintf(stderr, "[%s] %.*s: %.*s\n", kinds[static_cast<int>(kind)], static_cast<int>(caption.size()),
                     caption.data(), static_cast<int>(text.size()), text.data());
        switch (buttons) {
        case Buttons::Ok: return Answer::Ok;
        case Buttons::YesNo:
        case Buttons::YesNoDefaultNo: return Answer::No;
        default: return Answer::Cancel;
        }
    }
    void busy(bool) override {}
};

// The lock guards the sink and the busy count only: a box is shown outside it, so that a box waiting for a
// person (or a worker's question waiting for the GUI thread) holds no other thread's message. A sink is not
// replaced while another thread is inside it.
std::recursive_mutex g_mutex;
std::condition_variable_any g_left;
StderrSink g_stderr;
Sink* g_sink = nullptr;
int g_busy = 0;
int g_inside = 0;             // calls inside the sink, all threads
thread_local int t_inside = 0; // of them, this thread's (a box's own event loop may replace the sink)

Sink& current() { return g_sink ? *g_sink : g_stderr; }

// An answer the buttons can give: a scripted No on an Ok/Cancel box is its Cancel, and so on.
Answer fit(Answer a, Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::OkCancel: return a == Answer::Ok || a == Answer::Yes ? Answer::Ok : Answer::Cancel;
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo: return a == Answer::Yes || a == Answer::Ok ? Answer::Yes : Answer::No;
    case Buttons::YesNoCancel:
        return a == Answer::Ok ? Answer::Yes : a == Answer::Retry ? Answer::Cancel : a;
    case Buttons::RetryCancel: return a == Answer::Retry || a == Answer::Yes ? Answer::Retry : Answer::Cancel;
    }
    return a;
}

} // namespace

Sink::~Sink() = default;

Sink* install(Sink* sink) {
    std::unique_lock lock(g_mutex);
    g_left.wait(lock, [] { return g_inside == t_inside; });
    Sink* previous = g_sink;
    g_sink = sink;
    return previous;
}

Answer show(std::string_view text, std::string_view caption, Kind kind, Buttons buttons) {
    Sink* sink = nullptr;
    {
        std::lock_guard lock(g_mutex);
        sink = &current();
        ++g_inside;
        ++t_inside;
    }
    struct Leave {
        ~Leave() {
            std::lock_guard lock(g_mutex);
            --g_inside;
            --t_inside;
            g_left.notify_all();
        }
    } leave;
    return sink->show(text, caption, kind, buttons);
}

bool askYesNo(std::string_view text, std::string_view caption, Kind kind) {
    return show(text, caption, kind, Buttons::YesNo) == Answer::Yes;
}

bool askBeforeLoss(std::string_view text, std::string_view caption) {
    return show(text, caption, Kind::Warning, Buttons::YesNoDefaultNo) == Answer::Yes;
}

Busy::Busy() {
    std::lock_guard lock(g_mutex);
    if (g_busy++ == 0)
        current().busy(true);
}

Busy::~Busy() {
    std::lock_guard lock(g_mutex);
    if (--g_busy == 0)
        current().busy(false);
}

bool isBusy() {
    std::lock_guard lock(g_mutex);
    return g_busy > 0;
}

Recorder::Recorder(Answer fallback) : fallback_(fallback), previous_(install(this)) {}

Recorder::~Recorder() { install(previous_); }

Answer Recorder::show(std::string_view text, std::string_view caption, Kind kind, Buttons buttons) {
    Answer a = fallback_;
    if (buttons != Buttons::Ok && !answers.empty()) {
        a = answers.front();
        answers.pop_front();
    }
    a = fit(a, buttons);
    messages.push_back(Message{std::string(text), std::string(caption), kind, buttons, a});
    return a;
}

void Recorder::busy(bool on) { busyChanges.push_back(on); }

} // namespace fx::messages
