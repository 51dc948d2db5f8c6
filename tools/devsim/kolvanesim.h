#pragma once
// A Kolvane energy meter on the line, for tests and demos: a libmodbus RTU server over standard input and output
// with the meter's input registers, the partial-download window registers, and the coils that make it upload
// one of its four files by lrzsz sz after a line of its own.

#include <string>

namespace devsim {

struct KolvaneSettings {
    int address = 7;
    std::string clock = "05/03/07 10:15:00"; // dd/mm/yy hh:mm:ss
};

// Serves until the line closes; what it is asked goes to standard error. The files are those of the working
// folder. Returns the exit status.
int RunKolvane(const KolvaneSettings& settings);

} // namespace devsim
