#pragma once
// Message boxes and the wait cursor, as the logic asks for them. The GUI installs a sink that shows them
// (QMessageBox, QApplication's override cursor); without one, messages go to stderr and questions get their
// safe answer (No / Cancel). Tests install a Recorder. Texts are UTF-8.

#include "platform/export.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace fx::messages {

enum class Kind { Information, Warning, Error, Question };
// YesNoDefaultNo: a question whose Yes loses something; Return and Escape answer No.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, YesNoDefaultNo };
enum class Answer { Ok, Cancel, Yes, No, Retry };

class FX_EXPORT Sink {
public:
    virtual ~Sink();
    virtual Answer show(std::string_view text, std::string_view caption, Kind kind, Buttons buttons) = 0;
    // Called with true when the first busy scope starts and with false when the last one ends.
    virtual void busy(bool on) = 0;
};

// Installs a sink (not owned; nullptr: the default sink). Returns the previous one (nullptr for the default).
FX_EXPORT Sink* install(Sink* sink);

FX_EXPORT Answer show(std::string_view text, std::string_view caption, Kind kind = Kind::Information,
                      Buttons buttons = Buttons::Ok);
// A Yes/No question; true for Yes.
FX_EXPORT bool askYesNo(std::string_view text, std::string_view caption, Kind kind = Kind::Question);
// Before an erase, a delete, a counter reset or a factory setup: a warning whose Yes only a deliberate click or
// key gives (Return answers No). True for Yes.
FX_EXPORT bool askBeforeLoss(std::string_view text, std::string_view caption);

// The wait cursor: on while at least one Busy lives (nesting is counted).
class FX_EXPORT Busy {
public:
    Busy();
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};
FX_EXPORT bool isBusy();

// A sink that records what the logic showed and answers from a script (then `fallback`); installs itself for
// its lifetime.
class FX_EXPORT Recorder : public Sink {
public:
    struct Message {
        std::string text;
        std::string caption;
        Kind kind;
        Buttons buttons;
        Answer answer;
    };
    explicit Recorder(Answer fallback = Answer::No);
    ~Recorder() override;
    Answer show(std::string_view text, std::string_view caption, Kind kind, Buttons buttons) override;
    void busy(bool on) override;

    std::deque<Answer> answers; // consumed front first
    std::vector<Message> messages;
    std::vector<bool> busyChanges;

private:
    Answer fallback_;
    Sink* previous_;
};

} // namespace fx::messages
