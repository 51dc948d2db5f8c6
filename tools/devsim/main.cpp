// devsim: a KVR analyser on standard input and output (a serial line or a pseudo-terminal's master side).
//
//     devsim kvr [--address N] [--password PPPP [--protect] [--write-password PPPP]] [--newest "dd/mm/yy hh:mm:ss"] [--dif-name NAME] [--echo]
//                [--free BYTES] [--battery SECONDS] [--capacity N] [--set VERSION] [--rte N] [--busy]
//                [--pin PPPP] [--puk PPPPPPPP]
//                [--mon-exponents V,C,P] [--flags N] [--energy-exponent E] [--rrt-scale A] [--phasors FIELDS]
//                [--ral-flags C,P]
//                [--reply CMD=BODY]... [--always PREFIX=BODY]... [--late CMD]... [--stall-after BYTES]
//
//     devsim mrxc [--address N] [--base NAME] [--newest "dd/mm/yy hh:mm:ss"] [--busy N] [--reply CMD=BODY]...
//                 [--always REQUEST=BODY]... [--log-requests 1] [--record-times 1] [--dif-err-at N]...
//                 [--fail STAGE:NAME:N]...
//
// The model that "SET" answers (--set, or an --always SET= reply) is the firmware: 1-5 a plain KVR (live values
// "RAL", whose two scale flags --ral-flags gives), 6 and above a KVR-Rudo ("MON", "NEU", "RFA"); each refuses
// the other's live requests with "ERR". The files it offers for download are those of the working folder
// ("DIN", "DIR"; "DEL" removes one); uploads land there too. --late CMD: the answers to CMD come later than the
// driver waits for them, as on a slow line: each arrives just after the next request, before that one's answer.
// --stall-after BYTES: every file the analyser sends stops after that many bytes of its transfer, the sender
// hung: nothing more comes and nothing is answered until the line closes.
// --write-password: the write requests need that
// password, the others --password. A --reply is used
// once per occurrence, in order ("silent" answers nothing, "BADSUM:BODY" answers with a wrong checksum); an
// --always reply answers every occurrence of that whole request body (after the --reply ones). --log-requests
// writes each request's address and body to stderr ("devsim: < 07RAL"), a line that is no telegram (a wrong
// checksum, two telegrams run into each other) as "devsim: ! bad frame LINE". --record-times: "DIF" answers each
// file's own oldest and newest record and "SZP" sends only the records of its range; --dif-err-at N: the N-th
// "DIF" request is answered "ERR"; --fail: the N-th "DIF", "SZC" or "SZP" (STAGE) of the file NAME is answered
// "ERR", or with STAGE "CUT" the N-th transfer of NAME starts and is cut (sz killed, the line cancels).
// With DEVSIM_IDLE_FD=N in the environment, the KVR and MRXC meters write the line's byte counts to descriptor N
// each time they wait for the line with nothing in hand (devsim::ReadLine).
//
//     devsim mrxd [--address N] [--version 1.08] [--std FILE [--std-position P]] [--eve FILE [--eve-position P]]
//                 [--setup-type T] [--relays BITS] [--serial N] [--silent COIL] [--log-requests 1] [--reg32 R=V]...
//                 [--clock "dd/mm/yy hh:mm:ss"] [--silent-at F:ADDR]... [--garble-at F:ADDR]... [--silent-from F:ADDR:N]...
//
// An MRXD meter (Modbus RTU): the record files are read from FILE, their memory holds every record of them,
// the next write position P (default: the record count, a memory that has not wrapped). T: the setup-type nibble
// of the 96-coil read (the relay count); BITS: coils 0-7 (the relays); N: the serial number; COIL: coil reads
// from that address go unanswered; --log-requests: each request's function and start address to stderr
// ("devsim: < 05 2101", a register write with its values: "devsim: < 10 10000 0007 0402 0101"); --reg32: a 32-bit value (high word first) at register R;
// --silent-at / --garble-at: requests of function F (decimal) at start address ADDR go unanswered / are answered
// with a wrong CRC; --silent-from F:ADDR:N: such requests from the N-th on (1 the first) go unanswered; a byte
// skipped to find the next frame is logged as "devsim: ! skipped XX".
//
//     devsim kolvane [--address N] [--clock "dd/mm/yy hh:mm:ss"] [--locked 1] [--keep-line 1] [--silent-at F:REG]...
//                    [--silent-from F:REG:N]... [--refuse-at F:REG]... [--reg R=V]... [--reg32 R=V]...
//
// A Kolvane meter (Modbus RTU) whose four files are those of the working folder. --locked: its line settings
// are locked (register 34 holds 0x55); --keep-line: it acknowledges a line change but keeps its address;
// --silent-at: requests of function F (decimal) at start register REG go unanswered, --silent-from those from the
// N-th on (1 the first), --refuse-at are answered with the exception "illegal data address" (the older meter's
// answer to the line-to-line voltages, 4:2576); --reg / --reg32: a 16-bit
// word / a 32-bit value (high word first, negative in two's complement) at input register R, V decimal or 0x hex.

#include "tools/devsim/handoff.h"
#include "tools/devsim/kolvanesim.h"
#include "tools/devsim/kvrsim.h"
#include "tools/devsim/mrxdsim.h"

#include <fstream>
#include <iterator>
#include "tools/devsim/mrxcsim.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>
#include "platform/comm/modbus_crc.h"
#include <string>
#include <unistd.h>

namespace {

// Line bytes a transfer program left unread: they came first and are read before the line.
std::string g_unread;

bool readByte(char& c) {
    if (g_unread.empty()) return devsim::ReadLine(&c, 1) == 1;
    c = g_unread.front();
    g_unread.erase(0, 1);
    return true;
}

bool readLine(std::string& line) {
    line.clear();
    char c;
    while (readByte(c)) {
        line += c;
        if (c == '\n') return true;
        if (line.size() > 1024) line.clear(); // garbage without an end: drop it
    }
    return false;
}

void writeAll(const std::string& s) { devsim::WriteAll(1, s.data(), s.size()); }

int run(const std::vector<std::string>& argv, size_t cutAfter = 0, size_t stallAfter = 0) {
    std::string unread;
    const int status = devsim::RunOnLine(argv, unread, cutAfter, stallAfter);
    g_unread += unread;
    return status;
}

devsim::Bytes readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return devsim::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int mrxd(int argc, char** argv) {
    int address = 1, stdPosition = -1, evePosition = -1;
    devsim::Bytes stdFile, eveFile;
    const char* version = "1.08";
    int setupType = 0, relays = 0, serial = 0, silentFunction = -1;
    std::vector<std::pair<int, int>> registers, silentAt, garbleAt;
    std::vector<std::array<int, 3>> silentFrom; // function, start address, the first request left unanswered
    std::string clock;
    bool logRequests = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return 2;
        const char* v = argv[++i];
        if (a == "--address") address = std::atoi(v);
        else if (a == "--version") version = v;
        else if (a == "--std") stdFile = readFile(v);
        else if (a == "--std-position") stdPosition = std::atoi(v);
        else if (a == "--eve") eveFile = readFile(v);
        else if (a == "--eve-position") evePosition = std::atoi(v);
        else if (a == "--setup-type") setupType = std::atoi(v);
        else if (a == "--relays") relays = std::atoi(v);
        else if (a == "--serial") serial = std::atoi(v);
        else if (a == "--silent") silentFunction = std::atoi(v);
        else if ((a == "--silent-at" || a == "--garble-at") && std::strchr(v, ':'))
            (a == "--silent-at" ? silentAt : garbleAt).emplace_back(std::atoi(v), std::atoi(std::strchr(v, ':') + 1));
        else if (a == "--silent-from" && std::count(v, v + std::strlen(v), ':') == 2)
            silentFrom.push_back({std::atoi(v), std::atoi(std::strchr(v, ':') + 1), std::atoi(std::strrchr(v, ':') + 1)});
        else if (a == "--log-requests") logRequests = std::atoi(v) == 1;
        else if (a == "--clock") clock = v;
        else if (a == "--reg32" && std::strchr(v, '=')) registers.emplace_back(std::atoi(v), std::atoi(std::strchr(v, '=') + 1));
        else return 2;
    }
    devsim::MrxdSim sim(address);
    for (const auto& [r, value] : registers) sim.setRegister32(r, uint32_t(value));
    if (clock.size() >= 17)
        sim.setClock(std::atoi(clock.c_str()), std::atoi(clock.c_str() + 3), 2000 + std::atoi(clock.c_str() + 6),
                     std::atoi(clock.c_str() + 9), std::atoi(clock.c_str() + 12), std::atoi(clock.c_str() + 15));
    sim.setVersion(version);
    sim.setSetupType(uint8_t(setupType));
    for (int c = 0; c < 8; ++c) sim.setCoil(c, relays >> c & 1);
    sim.setRegister32(20000, uint32_t(serial));
    if (silentFunction >= 0) silentAt.emplace_back(0x01, silentFunction);
    // Requests of function F at start address ADDR: unanswered (a meter without its relay board) or answered
    // with a reply whose CRC is wrong (a disturbed line).
    const auto matches = [](const std::vector<std::pair<int, int>>& list, const devsim::Bytes& r) {
        for (const auto& [f, at] : list)
            if (r.size() > 3 && r[1] == f && (r[2] << 8 | r[3]) == at) return true;
        return false;
    };
    if (!silentAt.empty() || !silentFrom.empty())
        sim.silent = [silentAt, silentFrom, matches, seen = std::vector<int>(silentFrom.size())](
                         const devsim::Bytes& r) mutable {
            // A meter that answered at first and then fell silent: every later request of the kind goes unanswered.
            bool from = false;
            for (size_t i = 0; i < silentFrom.size(); ++i)
                if (matches({{silentFrom[i][0], silentFrom[i][1]}}, r) && ++seen[i] >= silentFrom[i][2]) from = true;
            return from || matches(silentAt, r);
        };
    if (stdFile.size() >= 26) {
        const size_t h = 28 + 2 * size_t(stdFile[24] << 8 | stdFile[25]);
        const size_t d = size_t(stdFile[20] << 8 | stdFile[21]);
        const int n = d && stdFile.size() > h ? int((stdFile.size() - h) / d) : 0;
        sim.setStdFile(stdFile, n, stdPosition < 0 ? n : stdPosition);
    }
    if (eveFile.size() >= 34) {
        const int n = int((eveFile.size() - 34) / 6);
        sim.setEventFile(eveFile, n, evePosition < 0 ? n : evePosition);
    }
    devsim::Bytes in;
    uint8_t buffer[512];
    for (;;) {
        const ssize_t got = ::read(0, buffer, sizeof buffer);
        if (got <= 0) return 0;
        in.insert(in.end(), buffer, buffer + got);
        while (!in.empty()) {
            const long n = devsim::MrxdRequestLength(in.data(), in.size());
            if (n == 0 || (n > 0 && in.size() < size_t(n))) break;
            const devsim::Bytes frame(in.begin(), in.begin() + (n < 0 ? 1 : n));
            if (logRequests && n > 0 && frame.size() >= 4) {
                // A register write names its values too, as the meter received them.
                std::string values;
                if (frame[1] == 0x10 && frame.size() > 7)
                    for (size_t at = 7; at + 1 < frame.size() - 2 && at < size_t(7 + frame[6]); at += 2) {
                        char word[8];
                        std::snprintf(word, sizeof word, " %04X", frame[at] << 8 | frame[at + 1]);
                        values += word;
                    }
                std::fprintf(stderr, "devsim: < %02X %d%s\n", frame[1], frame[2] << 8 | frame[3], values.c_str());
            }
            devsim::Bytes reply = n < 0 ? devsim::Bytes() : sim.answer(frame);
            if (!reply.empty() && matches(garbleAt, frame)) reply.back() ^= 0x5A;
            // A frame that is not one (unknown function, bad CRC): resynchronise a byte further on.
            if (reply.empty() && n > 0 && (frame.size() < 4 || !CheckModbusCrc(frame.data(), frame.size() - 5))) {
                // Two masters writing over each other look like this: the tests count these lines.
                if (logRequests) std::fprintf(stderr, "devsim: ! skipped %02X\n", in.front());
                in.erase(in.begin());
                continue;
            }
            if (n < 0 && logRequests) std::fprintf(stderr, "devsim: ! skipped %02X\n", in.front());
            in.erase(in.begin(), in.begin() + long(frame.size()));
            writeAll(std::string(reply.begin(), reply.end()));
        }
    }
}

// The MRXC meter until the line closes.
int mrxcMain(int argc, char** argv) {
    devsim::MrxcSettings s;
    bool logRequests = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return 2;
        const std::string v = argv[++i];
        if (a == "--address") s.address = std::atoi(v.c_str());
        else if (a == "--base") s.base = v;
        else if (a == "--newest") s.newest = v;
        else if (a == "--busy") s.busy = std::atoi(v.c_str());
        else if (a == "--record-times") s.recordTimes = v == "1";
        else if (a == "--dif-err-at") s.difErrAt.push_back(std::atoi(v.c_str()));
        else if (a == "--fail" && std::count(v.begin(), v.end(), ':') == 2)
            s.failures.push_back({v.substr(0, v.find(':')), v.substr(v.find(':') + 1, v.rfind(':') - v.find(':') - 1),
                                  std::atoi(v.c_str() + v.rfind(':') + 1)});
        else if (a == "--reply" && v.find('=') != std::string::npos)
            s.scripted[v.substr(0, v.find('='))].push_back(v.substr(v.find('=') + 1));
        else if (a == "--always" && v.find('=') != std::string::npos)
            s.fixed[v.substr(0, v.find('='))] = v.substr(v.find('=') + 1);
        else if (a == "--log-requests") logRequests = v == "1";
        else return 2;
    }
    std::string line;
    bool cut = false;
    while (readLine(line)) {
        // After a cut transfer the receiver's headers and cancel run into the next request: the meter waits for
        // the next whole telegram.
        if (cut) {
            if (line.rfind('$') != std::string::npos) line.erase(0, line.rfind('$'));
            if (!devsim::MrxcFrameValid(line)) continue;
            cut = false;
        }
        // Two masters writing over each other give a line that is no telegram: the tests look for these.
        if (logRequests && !devsim::MrxcFrameValid(line))
            std::fprintf(stderr, "devsim: ! bad frame %s\n", line.substr(0, line.size() - 1).c_str());
        else if (logRequests) std::fprintf(stderr, "devsim: < %s\n", line.substr(1, line.size() - 4).c_str());
        const devsim::Action action = devsim::AnswerMrxc(s, line);
        for (const auto& l : action.lines) writeAll(l);
        if (!action.run.empty())
            std::fprintf(stderr, "devsim: %s ended with %d\n", action.run[0].c_str(), run(action.run, action.cutAfter));
        cut = action.cutAfter > 0;
        // What the meter holds now, for the tests that look at it afterwards.
        std::string codes;
        for (int c : s.codes) codes += " " + std::to_string(c);
        std::fprintf(stderr, "devsim: setup %05d %s %d:%s\n", s.period, s.name.c_str(), s.fileType, codes.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "mrxd") == 0) return mrxd(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "mrxc") == 0) return mrxcMain(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "kolvane") == 0) {
        devsim::KolvaneSettings k;
        for (int i = 2; i + 1 < argc; i += 2) {
            if (std::strcmp(argv[i], "--address") == 0) k.address = std::atoi(argv[i + 1]);
            else if (std::strcmp(argv[i], "--clock") == 0) k.clock = argv[i + 1];
            else if (std::strcmp(argv[i], "--locked") == 0) k.locked = std::atoi(argv[i + 1]) == 1;
            else if (std::strcmp(argv[i], "--keep-line") == 0) k.keepLine = std::atoi(argv[i + 1]) == 1;
            else if ((std::strcmp(argv[i], "--silent-at") == 0 || std::strcmp(argv[i], "--refuse-at") == 0) &&
                     std::strchr(argv[i + 1], ':'))
                (std::strcmp(argv[i], "--silent-at") == 0 ? k.silentAt : k.refusedAt)
                    .emplace_back(std::atoi(argv[i + 1]), std::atoi(std::strchr(argv[i + 1], ':') + 1));
            else if (std::strcmp(argv[i], "--silent-from") == 0 && std::count(argv[i + 1], argv[i + 1] + std::strlen(argv[i + 1]), ':') == 2)
                k.silentFrom.push_back({std::atoi(argv[i + 1]), std::atoi(std::strchr(argv[i + 1], ':') + 1),
                                        std::atoi(std::strrchr(argv[i + 1], ':') + 1)});
            else if ((std::strcmp(argv[i], "--reg") == 0 || std::strcmp(argv[i], "--reg32") == 0) &&
                     std::strchr(argv[i + 1], '=')) {
                const bool wide = std::strcmp(argv[i], "--reg32") == 0;
                int reg = std::atoi(argv[i + 1]);
                const auto value = uint32_t(std::strtoll(std::strchr(argv[i + 1], '=') + 1, nullptr, 0));
                if (wide) k.registers.emplace_back(reg++, int(value >> 16));
                k.registers.emplace_back(reg, int(value & 0xFFFF));
            } else return 2;
        }
        return devsim::RunKolvane(k);
    }
    if (argc < 2 || std::strcmp(argv[1], "kvr") != 0) {
        std::fprintf(stderr, "usage: devsim kvr [--address N] [--password PPPP] [--newest TEXT] [--dif-name NAME] "
                             "[--echo] [--rte N] [--busy] [--reply CMD=BODY]...\n");
        return 2;
    }
    devsim::KvrSettings s;
    std::vector<std::string> late; // commands whose answers come after the next request
    size_t stallAfter = 0; // [bytes] of each transfer before its sender hangs (0: never)
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--echo") s.echo = true;
        else if (a == "--address" && more) s.address = std::atoi(argv[++i]);
        else if (a == "--password" && more) s.password = argv[++i];
        else if (a == "--newest" && more) s.newest = argv[++i];
        else if (a == "--dif-name" && more) s.difName = argv[++i];
        else if (a == "--free" && more) s.freeMemory = std::atol(argv[++i]);
        else if (a == "--battery" && more) s.batteryTime = std::atoi(argv[++i]);
        else if (a == "--capacity" && more) s.capacity = std::atol(argv[++i]);
        else if (a == "--set" && more) s.setupVersion = std::atoi(argv[++i]);
        else if (a == "--rte" && more) s.rte = std::atoi(argv[++i]);
        else if (a == "--pin" && more) s.pin = argv[++i];
        else if (a == "--puk" && more) s.puk = argv[++i];
        else if (a == "--busy") s.busy = true;
        else if (a == "--protect") s.protect = true;
        else if (a == "--write-password" && more) s.writePassword = argv[++i];
        else if (a == "--mon-exponents" && more) {
            if (std::sscanf(argv[++i], "%d,%d,%d", &s.voltageExponent, &s.currentExponent, &s.powerExponent) != 3) return 2;
        }
        else if (a == "--flags" && more) s.flags = std::atoi(argv[++i]);
        else if (a == "--energy-exponent" && more) s.energyExponent = std::atoi(argv[++i]);
        else if (a == "--ral-flags" && more) {
            if (std::sscanf(argv[++i], "%d,%d", &s.currentFlag, &s.powerFlag) != 2) return 2;
        }
        else if (a == "--rrt-scale" && more) s.phasorScale = std::atoi(argv[++i]);
        else if (a == "--phasors" && more) s.phasors = argv[++i];
        else if (a == "--late" && more) late.push_back(argv[++i]);
        else if (a == "--stall-after" && more) stallAfter = size_t(std::atol(argv[++i]));
        else if (a == "--always" && more && std::strchr(argv[i + 1], '=')) {
            const std::string v = argv[++i];
            s.fixed[v.substr(0, v.find('='))] = v.substr(v.find('=') + 1);
        }
        else if (a == "--reply" && more) {
            const std::string r = argv[++i];
            const size_t eq = r.find('=');
            if (eq == std::string::npos) return 2;
            s.scripted[r.substr(0, eq)].push_back(r.substr(eq + 1));
        } else {
            std::fprintf(stderr, "devsim: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    std::string line;
    std::vector<std::string> held; // late answers, on their way
    while (readLine(line)) {
        const size_t heard = s.heard.size();
        const devsim::Action action = devsim::Answer(s, line);
        if (s.heard.size() > heard) std::fprintf(stderr, "devsim: heard %s\n", s.heard.back().c_str());
        for (const auto& l : held) writeAll(l);
        held.clear();
        const bool isLate = s.heard.size() > heard && action.run.empty() &&
                            std::find(late.begin(), late.end(), s.heard.back().substr(0, 3)) != late.end();
        if (isLate) held = action.lines;
        else
            for (const auto& l : action.lines) writeAll(l);
        if (!action.run.empty())
            std::fprintf(stderr, "devsim: %s ended with %d\n", action.run[0].c_str(), run(action.run, 0, stallAfter));
    }
    return 0;
}
