#pragma once
// A Kolvane energy meter on the line, for tests and demos: a libmodbus RTU server over standard input and output
// with the meter's input registers, the partial-download window registers, and the coils that make it upload
// one of its four files by lrzsz sz after a line of its own. The line change (six bytes from register 64078,
// which libmodbus would refuse: a byte count of 6 for 6 registers) has a handler of its own; coil 16397 applies
// the new address.

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace devsim {

struct KolvaneSettings {
    int address = 7;
    std::string clock = "05/03/07 10:15:00"; // dd/mm/yy hh:mm:ss
    bool locked = false;   // the line settings may not be changed (register 34 holds 0x55)
    bool keepLine = false; // a line change is acknowledged, but the meter stays at its address
    std::vector<std::pair<int, int>> silentAt; // requests (function, start register) that go unanswered
    // Such requests from the n-th on (1 the first): {function, start register, n}.
    std::vector<std::array<int, 3>> silentFrom;
    // Requests answered with the exception "illegal data address" (a meter without those registers).
    std::vector<std::pair<int, int>> refusedAt;
    // Input registers (register, 16-bit word) set over the recognisable values, in order.
    std::vector<std::pair<int, int>> registers;
};

// Serves until the line closes; what it is asked goes to standard error. The files are those of the working
// folder. Returns the exit status (2: a register it does not have).
int RunKolvane(const KolvaneSettings& settings);

} // namespace devsim
