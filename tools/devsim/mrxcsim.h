#pragma once
// An MRXC meter on the line, for tests and demos: it answers the meter's ASCII telegrams (no password field)
// from a few settings and the setup it holds, and hands the line to lrzsz for the Zmodem transfers.

#include "tools/devsim/kvrsim.h"

#include <map>
#include <string>
#include <vector>

namespace devsim {

struct MrxcSettings {
    int address = 7;
    std::string base = "MRXC0001";              // the base name of the meter's files ("RNF")
    std::string mainExtension = "MRX";          // the main record file's extension ("RNF")
    std::string first = "01/03/08 00:00:00";    // the oldest record of every file ("DIF")
    std::string newest = "05/03/08 14:27:41";   // the newest record of every file ("DIF")
    std::string clock = "05/03/08 14:27:41";
    int busy = 0;                               // "BUSY" lines before the answer to "WMR" and "WVR"
    // The files' own record times: "DIF" answers each file's oldest and newest record, and "SZP" sends only the
    // records of its range (both ends included). Off, every file answers `first` and `newest` and is sent whole.
    bool recordTimes = false;
    std::vector<int> difErrAt;                  // the n-th "DIF" requests (1 the first) answered "ERR"
    int difCount = 0;
    // One file failing at one stage: its n-th (1 the first) "DIF", "SZC" or "SZP" answered "ERR", or its n-th
    // transfer ("CUT") started and cut.
    struct Failure {
        std::string stage, name;
        int n = 1;
    };
    std::vector<Failure> failures;
    std::map<std::string, int> asked; // "DIF NAME", "SZC NAME", "SZP NAME", "CUT NAME": how often so far

    // The setup the meter holds.
    int period = 900;
    std::string name = "SETUP-01";
    int trigger = 0, maxTrigger = 0, minTrigger = 0;
    std::string windowBegin = "00/00/00 00:00:00", windowEnd = "00/00/00 00:00:00";
    int fileType = 1;
    std::vector<int> codes = {0, 1, 2};
    std::vector<int> pending; // "WCR" codes not yet made the list by "WVR"

    // Replies by command (three letters): a body after "$nn", or "silent"; "usual" answers as the meter does,
    // "cut" the first half of that line, "echo" only the request back (the line hears it, the meter is silent).
    std::map<std::string, std::vector<std::string>> scripted;
    // Replies for every occurrence of a whole request body ("RMDX3"), after the scripted ones.
    std::map<std::string, std::string> fixed;
    std::string version = "1.00"; // the answer to "VER" at the meter's address
};

// Whether `request` is one whole telegram "$nnBODYcc\n" with its checksum right.
bool MrxcFrameValid(const std::string& request);

// The request "$nnCMD...cc\n" (checksum checked; a bad one is not answered). Files are those of the working folder.
Action AnswerMrxc(MrxcSettings& settings, const std::string& request);

} // namespace devsim
