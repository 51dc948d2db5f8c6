#pragma once
// A KVR analyser on the line, for tests and demos: it answers the ASCII telegrams a driver sends, from a few
// settings and a table of scripted replies, and hands the line to lrzsz for the Zmodem transfers.

#include <map>
#include <string>
#include <vector>

namespace devsim {

struct KvrSettings {
    int address = 7;
    std::string password;            // empty: the device has no password field (mode 1)
    bool protect = false;            // "RPS": reading and writing need the password (else neither)
    std::string writePassword;       // not empty: the write requests need this one instead ("RPS" says so)
    std::string newest = "05/03/07 10:15:00"; // the newest record of every file ("DIF")
    std::string clock = "05/03/07 10:15:00";
    std::string difName;             // "DIF" names this file, whatever was asked (empty: the one asked)
    bool echo = false;               // the line hears the request first (half-duplex)
    long freeMemory = 1048576;       // "FRR" [bytes]
    int batteryTime = 900;           // "RTD", changed by "WTD" [s]
    long capacity = 16384;           // "CAP"
    int setupVersion = 12;           // "SET": the model (1-5 a plain KVR, 6 on a KVR-Rudo) or setup version
    std::vector<std::string> heard;  // every command answered, after address and password ("IDF", "VER" too)
    int rte = 0;                     // the SIM state "RTE" answers (two digits)
    std::string pin = "1111";        // the SIM's PIN, which "WPI" changes when given it
    std::string puk = "12345678";    // the SIM's PUK, which "WPU" must give
    bool unblocked = false;          // "WPU" took the PUK: the next "WPI" sets its new PIN whatever the old
    bool busy = false;               // "ASA" answers "BUSY": the alarms cannot be applied now
    int bootAnswers = 2;             // after "INI", the boot loader answers "BOOTVER" this often, then is gone
    int booting = 0;                 // "BOOTVER" answers left in this restart
    // The live values ("MON"): the decimal exponents of voltages, currents and powers, and the alarm flags.
    int voltageExponent = -1, currentExponent = -3, powerExponent = 0;
    int flags = 0;
    int energyExponent = 0;          // of the three energy replies ("RWH", "RLH", "RCH")
    // The plain KVR's live values ("RAL"): its two scale flags (0: currents in mA, powers in W).
    int currentFlag = 0, powerFlag = 0;
    int phasorScale = 10;            // "RRT": the full scale of the current phasors [A]
    // "RFA": the fourteen phasor fields (magnitudes, exponents, angles), separated by spaces.
    std::string phasors = "23 23 23 1 150 150 150 -2 120 240 30 30 30 0";
    // Replies by command (three letters): a body after "$nn", or "silent". "BADSUM:" + body sends it with a
    // wrong checksum; "usual" answers as the analyser does, "cut" the first half of that line, "echo" only the
    // request back (the line hears it, the analyser is silent).
    std::map<std::string, std::vector<std::string>> scripted;
    // Replies for every request whose body begins with the key ("MON", "CLEP"), after the scripted ones.
    std::map<std::string, std::string> fixed;
};

// What to do with one request line.
struct Action {
    std::vector<std::string> lines; // sent in order
    std::vector<std::string> run;   // then runs this program on the line (sz, rz), when not empty
    size_t cutAfter = 0;            // when not 0: the program is stopped after this many bytes of its output and
                                    // the line cancels the transfer, as a sender that gives up does
};

// The request "$nn[pppp]CMD...cc\n" (checksum checked; a bad one is not answered). The model that "SET" names
// chooses the firmware: a plain KVR answers "RAL" and its energies in 9 digits, a KVR-Rudo "MON", "NEU", "RFA" and
// its energies in 13 digits under an exponent; each answers the other's requests "ERR", as every request it does
// not know (an unprotected analyser takes the password-state request for one).
Action Answer(KvrSettings& settings, const std::string& request);

// "$" + address + body + checksum + LF.
std::string Frame(int address, const std::string& body);

// The "RAL" fields as the plain KVR sends them (before the driver's scaling), and the "RWH", "RLH", "RCH"
// counters [thousandths] of both kinds.
inline constexpr long long kRalFields[30] = {0,    0,    0,    0,    230,  231,   229,  230,  1500, 1510,
                                             1520, 4530, 3450, 3460, 3470, 10380, 1100, 1110, 1120, 3330,
                                             210,  220,  -230, 200,  95,   96,    190,  97,   500,  10400};
inline constexpr long long kEnergyCounters[3] = {1234567, 234567, 34567}; // the second value is a tenth of it

} // namespace devsim
