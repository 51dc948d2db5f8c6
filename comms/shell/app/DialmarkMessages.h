#pragma once
// Dialmark's message sink. While someone works with the program every message is a modal box over the active
// window and every question is asked; while the automatic mode runs nobody is there, so messages go to the call
// log and questions take their safe answer (No / Cancel). Messages from a worker thread are shown on the GUI
// thread: a plain message is queued and the worker goes on (a call beside the event loop waits for its OK), a
// question waits for the answer. What is still queued when the sink goes is dropped with it (a waiting question
// takes its safe answer).

#include "platform/ui/CajaMensajes.h"
#include "platform/messages.h"

#include <memory>
#include <mutex>
#include <vector>

class QObject;

class CDialmarkMessageSink : public fx::messages::Sink {
public:
    // Installs itself for its lifetime.
    CDialmarkMessageSink();
    ~CDialmarkMessageSink() override;
    CDialmarkMessageSink(const CDialmarkMessageSink&) = delete;
    CDialmarkMessageSink& operator=(const CDialmarkMessageSink&) = delete;

    fx::messages::Answer show(std::string_view text, std::string_view caption, fx::messages::Kind kind,
                              fx::messages::Buttons buttons) override;
    void busy(bool on) override;

private:
    struct Question;

    CajaMensajes boxes_;
    std::mutex mutex_;
    bool closing_ = false;
    std::vector<std::shared_ptr<Question>> waiting_; // workers' questions not yet answered
    fx::messages::Sink* previous_ = nullptr;
    // The receiver of the queued boxes, on the GUI thread.
    std::unique_ptr<QObject> queue_;
};

// The answer nobody gave: OK for a plain message, else No or Cancel.
fx::messages::Answer SafeAnswer(fx::messages::Buttons buttons);
