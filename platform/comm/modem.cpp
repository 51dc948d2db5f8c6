/*
 * Drives a modem by writing AT commands to the port and searching its reply lines for result
 * words. Both waitOk() and waitForConnect() pull lines from readLine(), which runs the abort test
 * and draws on a time budget that the caller keeps across lines. Echoes and other unknown lines
 * are therefore skipped without extending the wait.
 */
#include "platform/comm/modem.h"

#include "platform/clock.h"

namespace fx::comm {

bool Modem::writeText(std::string_view text) {
    return port_.write(reinterpret_cast<const uint8_t*>(text.data()), text.size()) == text.size();
}

bool Modem::command(std::string_view text) {
    std::string line = "AT";
    line += text;
    line += '\r';
    return writeText(line) && waitOk(kReply_ms);
}

bool Modem::dial(std::string_view number) {
    lastNumber_ = std::string(number);
    std::string line = "ATDT";
    line += number;
    line += '\r';
    return writeText(line);
}

bool Modem::readLine(std::string& line, int64_t& budget_ms, bool chargePolls, int* aborted) {
    line.clear();
    int64_t last = fx::clock::now_ms();
    for (;;) {
        if (abortTest_) {
            if (const int a = abortTest_()) {
                if (aborted) *aborted = a;
                return false;
            }
        }
        uint8_t c;
        if (port_.read(&c, 1) == 1) {
            if (c == '\r' || c == '\n') {
                // An empty line is skipped, so the CR LF pairs around a reply do not count as
                // lines.
                if (!line.empty()) return true;
                continue;
            }
            line.push_back(static_cast<char>(c));
            // An overlong line is handed over in pieces: the rest comes back as the next line, and
            // a result word split at the cut is not found.
            if (line.size() >= 80) return true;
            continue;
        }
        if (budget_ms <= 0) return false;
        port_.waitReadable(static_cast<int>(std::min<int64_t>(budget_ms, kPoll_ms)));
        const int64_t now = fx::clock::now_ms();
        // An empty poll costs at least kPoll_ms even if the wait returned sooner, so the budget
        // runs out on a clock that stands still: 50000 ms lasts at most 910 such polls.
        if (chargePolls && port_.pending() == 0)
            budget_ms -= std::max<int64_t>(kPoll_ms, now - last);
        else
            budget_ms -= now - last;
        last = now;
    }
}

bool Modem::waitOk(int timeout_ms) {
    int64_t budget = timeout_ms;
    std::string line;
    while (readLine(line, budget, false, nullptr)) {
        if (line.find("OK") != std::string::npos) return true;
        if (line.find("ERROR") != std::string::npos) return false;
    }
    return false;
}

int Modem::waitForConnect(int budget_ms) {
    int64_t budget = budget_ms;
    std::string line;
    for (;;) {
        int aborted = 0;
        // readLine() returns false for both endings; only an abort sets the code, and any non-zero
        // code becomes -1.
        if (!readLine(line, budget, true, &aborted)) return aborted ? -1 : 0;
        if (line.find("CONNECT") != std::string::npos) return 1;
        if (line.find("BUSY") != std::string::npos) return kBusy;
        if (line.find("NO CARRIER") != std::string::npos) return kNoCarrier;
        if (line.find("NO DIALTONE") != std::string::npos || line.find("NO DIAL TONE") != std::string::npos)
            return kNoDialtone;
        if (line.find("NO ANSWER") != std::string::npos) return kNoAnswer;
    }
}

bool Modem::sendHangUp() {
    static constexpr std::string_view hangUp = "~~~+++~~~ATH0";
    std::string pending;
    for (char c : hangUp) {
        if (c == '~') {
            // What has collected must go out before the pause: "+++" is sent after 1500 ms of
            // silence and followed by another 1500 ms before "ATH0".
            if (!pending.empty() && !writeText(pending)) return false;
            pending.clear();
            port_.pause(500);
        } else {
            pending.push_back(c);
        }
    }
    pending.push_back('\r');
    return writeText(pending) && waitOk(kReply_ms);
}

void Modem::hangUp() {
    if (sendHangUp()) return; // the modem took it: the call is over, whatever a line without modem lines says
    // A line without modem lines shows a carrier for ever: nothing tells a mute modem from one that keeps its
    // call, and closing the line drops DTR, which ends it.
    if (!port_.hasModemLines()) return;
    port_.pause(250);
    for (int i = 0; i < 10 && port_.dcd(); ++i) {
        if (sendHangUp()) break;
        // Checked again so that a carrier that has just dropped ends the loop without another 250
        // ms pause.
        if (!port_.dcd()) break;
        port_.pause(250);
    }
}

} // namespace fx::comm
