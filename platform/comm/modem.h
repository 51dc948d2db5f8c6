#pragma once
// A Hayes-compatible modem on a Port: initialisation, tone dialling, waiting for CONNECT, hang-up. Replies are
// read within budgets on the suite's clock; an abort test (a cancel button) may end any wait.

#include "platform/comm/port.h"

#include <functional>
#include <string>
#include <string_view>

namespace fx::comm {

class Modem {
public:
    static constexpr int kAbort = -847;     // the abort test's code
    static constexpr int kReply_ms = 1500;  // positive reply "OK"
    static constexpr int kConnect_ms = 50000;
    static constexpr int kPoll_ms = 55;     // charged to the connect budget for each empty poll

    explicit Modem(Port& port) : port_(port) {}

    // Called on every poll of a wait; kAbort (or any non-zero) cancels it.
    void setAbortTest(std::function<int()> test) { abortTest_ = std::move(test); }

    // "AT" + text + CR, then a reply line holding "OK" within kReply_ms.
    bool command(std::string_view text);
    // The initialisation command; an empty text is sent as a single blank.
    bool initialise(std::string_view initString) { return command(initString.empty() ? " " : initString); }
    // "ATDT" + number + CR; false when it cannot be written.
    bool dial(std::string_view number);
    bool redial() { return dial(lastNumber_); }
    // The modem's final results to a dial other than CONNECT, as waitForConnect returns them.
    static constexpr int kBusy = -2;
    static constexpr int kNoCarrier = -3;
    static constexpr int kNoDialtone = -4; // "NO DIALTONE" or "NO DIAL TONE"
    static constexpr int kNoAnswer = -5;
    // 1 on a line holding "CONNECT", -1 when the abort test cancels, 0 when the budget is used up; a final
    // result that ends the call attempt (BUSY, NO CARRIER, NO DIALTONE, NO ANSWER) ends the wait at once.
    int waitForConnect(int budget_ms = kConnect_ms);
    // The hang-up command "~~~+++~~~ATH0" ('~' a pause of 500 ms); true on "OK".
    bool sendHangUp();
    // Ends the call: the hang-up command; unless the modem answered it, while the carrier stays up at most 10
    // more, 250 ms apart (none on a line without modem lines, whose carrier cannot be seen).
    void hangUp();

private:
    bool writeText(std::string_view text);
    // One reply line (without CR/LF), at most 80 characters; false when the budget ran out or was aborted.
    bool readLine(std::string& line, int64_t& budget_ms, bool chargePolls, int* aborted);
    bool waitOk(int timeout_ms);

    Port& port_;
    std::function<int()> abortTest_;
    std::string lastNumber_;
};

} // namespace fx::comm
