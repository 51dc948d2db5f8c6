#pragma once
// The line of standard input and output handed to a transfer program (lrzsz sz or rz) for one file, as a meter
// hands its line to its Zmodem sender.

#include <string>
#include <vector>

namespace devsim {

// Runs argv (found on PATH) with this process relaying between the line and the program's pipes, until the
// program ends; its exit status (-1 when it could not run or was killed). lrzsz flushes its terminal's queues
// when it ends; on pipes that flush reaches no line, so a request the driver sends as soon as the transfer is
// over stays with the simulator. `unread` receives the line's bytes the program never read, oldest first, to be
// answered before anything still waiting on the line.
// With `cutAfter` > 0 the program is killed once that many bytes of its output are on the line, and the Zmodem
// cancel follows them. With `stallAfter` > 0 the program is stopped once that many bytes of its output are on
// the line and nothing more comes, as from a sender that hangs; what the line says meanwhile is heard and left
// unanswered until the line closes.
int RunOnLine(const std::vector<std::string>& argv, std::string& unread, size_t cutAfter = 0, size_t stallAfter = 0);

// Writes all of `n` bytes to fd (false when the descriptor fails); those to the line (1) are counted.
bool WriteAll(int fd, const void* bytes, size_t n);

// Reads up to `n` bytes of the line (standard input), waiting for them. When nothing is waiting there and the
// environment names a descriptor in DEVSIM_IDLE_FD, the line's byte counts are written to it first, "IN OUT\n"
// (taken from the line, put on it): the meter has answered all of the IN bytes and holds nothing more to say, so
// a test may skip a silent wait on its side.
long ReadLine(void* buffer, size_t n);

} // namespace devsim
