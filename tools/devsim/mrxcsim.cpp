/*
 * Turns one request telegram into an Action: lines to send and perhaps an sz run, both carried out
 * by the caller; an empty Action means silence. A valid frame is split into address, three-letter
 * command and argument, then met by a one-shot scripted reply, a fixed reply or the built-in
 * handling, in that order. Downloads come from the working folder, with record times decoded into
 * sortable numbers. The settings object carries state between requests: counters, unused scripted
 * replies, and the code list that WCR collects and WVR puts in force.
 */
#include "tools/devsim/mrxcsim.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <strings.h>
#include <sys/stat.h>

namespace devsim {

namespace {

// A field beyond the end reads as 0 instead of making substr throw; a shortened field gives the
// digits that are there.
int number(const std::string& s, size_t at, size_t n) {
    if (at >= s.size()) return 0;
    return std::atoi(s.substr(at, n).c_str());
}

// The width is a minimum: digits(7, 3) gives "007", but digits(1234, 3) gives "1234" and shifts
// the fields behind it.
std::string digits(int v, int width) {
    char b[16];
    std::snprintf(b, sizeof b, "%.*d", width, v);
    return b;
}

// The ".mrx" and similar files the meter offers: those of the working folder, in either case.
std::string localFile(const std::string& name) {
    // The error_code overload keeps an odd name in a request from ending the program with an
    // exception.
    std::error_code ec;
    if (std::filesystem::is_regular_file(name, ec)) return name;
    return {};
}

// The records of a meter file by its extension: where they start and how long each is; 0 for an unknown kind.
size_t recordSize(const std::string& name, const std::string& bytes, size_t& start) {
    start = 0;
    const std::string ext = name.size() >= 3 ? name.substr(name.size() - 3) : std::string();
    auto is = [&](const char* e) { return strcasecmp(ext.c_str(), e) == 0; };
    if (is("MXE")) return 6;
    if (is("MXP")) return 9;
    if (is("MXX")) return 10;
    if (is("MRX")) return 200;
    if (is("MXT") && bytes.size() >= 192) {
        start = 192;
        // Byte 11 sets the record length: 5 there gives 4 * 5 + 10 = 30 bytes. The cast keeps
        // values from 128 up from turning negative.
        return 4 * size_t(static_cast<unsigned char>(bytes[11])) + 10;
    }
    return 0;
}

// A sortable number of a device time word (base year 92); 0 for the word that ends a file.
int64_t wordKey(const unsigned char* p) {
    const uint32_t w = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    if (w == 0) return 0;
    // The top six bits count years from 92, so 13 gives 105 % 100 = 5, the year 2005.
    const int yy = int((92 + (w >> 26)) % 100);
    const int year = yy < 88 ? 2000 + yy : 1900 + yy;
    return ((((int64_t(year) * 100 + ((w >> 22) & 0xF)) * 100 + ((w >> 17) & 0x1F)) * 100 + ((w >> 12) & 0x1F)) * 100 +
            ((w >> 6) & 0x3F)) * 100 + (w & 0x3F);
}

// The same number of a "dd/mm/yy hh:mm:ss" text.
int64_t textKey(const std::string& t) {
    // "05/03/07 10:15:00" becomes 20070305101500, so comparing two keys compares the times. Text
    // that is too short gives 0, below any real time.
    if (t.size() < 17) return 0;
    const int yy = number(t, 6, 2);
    const int year = yy < 88 ? 2000 + yy : 1900 + yy;
    return ((((int64_t(year) * 100 + number(t, 3, 2)) * 100 + number(t, 0, 2)) * 100 + number(t, 9, 2)) * 100 +
            number(t, 12, 2)) * 100 + number(t, 15, 2);
}

std::string keyText(int64_t k) {
    char b[32];
    std::snprintf(b, sizeof b, "%02d/%02d/%02d %02d:%02d:%02d", int(k / 1000000 % 100), int(k / 100000000 % 100),
                  int(k / 10000000000 % 100), int(k / 10000 % 100), int(k / 100 % 100), int(k % 100));
    return b;
}

std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The oldest and newest record times of a file; false when it has no record.
bool recordSpan(const std::string& name, const std::string& bytes, std::string& first, std::string& newest) {
    size_t p = 0;
    const size_t r = recordSize(name, bytes, p);
    int64_t lo = 0, hi = 0;
    // The whole file is scanned for its extremes, so records need not be in time order. A size of
    // 0 skips the loop, which could not advance, and an incomplete last record is ignored.
    for (; r > 0 && p + r <= bytes.size(); p += r) {
        const int64_t k = wordKey(reinterpret_cast<const unsigned char*>(bytes.data() + p));
        if (k == 0) break;
        if (lo == 0 || k < lo) lo = k;
        if (k > hi) hi = k;
    }
    if (lo == 0) return false;
    first = keyText(lo);
    newest = keyText(hi);
    return true;
}

// The file cut to the records of [from, to] (a header stays), written beside the meter's files for sz.
std::string rangeCopy(const std::string& file, const std::string& from, const std::string& to) {
    const std::string bytes = contents(file);
    size_t p = 0;
    const size_t r = recordSize(file, bytes, p);
    std::string out = bytes.substr(0, p);
    // A missing end must become the largest key: textKey would give 0 and shut out every record.
    const int64_t lo = textKey(from), hi = to.empty() ? INT64_MAX : textKey(to);
    for (; r > 0 && p + r <= bytes.size(); p += r) {
        const int64_t k = wordKey(reinterpret_cast<const unsigned char*>(bytes.data() + p));
        if (k == 0) break;
        if (k >= lo && k <= hi) out += bytes.substr(p, r);
    }
    std::filesystem::create_directories(".range");
    const std::string copy = ".range/" + file;
    // The temporary stream closes at the end of this statement, so the copy is complete before sz
    // opens it. A copy from an earlier request is overwritten.
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << out;
    return copy;
}

// Counts the request and tells whether it is the one that is to fail at this stage.
bool failsNow(MrxcSettings& s, const std::string& stage, const std::string& name) {
    // Counting starts at 1 for each pair of stage and name, and the call itself counts, so call it
    // once per request and stage.
    const int n = ++s.asked[stage + " " + name];
    return std::any_of(s.failures.begin(), s.failures.end(),
                       [&](const MrxcSettings::Failure& f) { return f.stage == stage && f.name == name && f.n == n; });
}

} // namespace

bool MrxcFrameValid(const std::string& request) {
    if (request.size() < 3 + 3 || request[0] != '$' || request.back() != '\n') return false;
    const std::string text = request.substr(0, request.size() - 3);
    // The frame is rebuilt from its address and body and compared whole, which checks the checksum
    // without parsing it.
    return Frame(number(text, 1, 2), text.substr(3)) == request;
}

Action AnswerMrxc(MrxcSettings& s, const std::string& request) {
    Action a;
    if (!MrxcFrameValid(request)) return a;
    const std::string text = request.substr(0, request.size() - 3);
    const int address = number(text, 1, 2);
    const std::string body = text.substr(3);
    const std::string command = body.substr(0, 3), argument = body.size() > 3 ? body.substr(3) : std::string();
    // Answered before the address check and the scripted replies, so it works whatever address is
    // set.
    if (command == "VER" && address == 0) {
        a.lines.push_back(Frame(0, "VER MRXC 1.00"));
        return a;
    }
    // Requests for another address end here and use up no scripted reply or failure count.
    if (address != s.address) return a;
    const auto reply = [&](const std::string& b) { a.lines.push_back(Frame(s.address, b)); };
    const auto busyThen = [&](const std::string& b) {
        for (int i = 0; i < s.busy; ++i) reply("BUSY");
        reply(b);
    };
    bool cut = false;
    if (auto it = s.scripted.find(command); it != s.scripted.end() && !it->second.empty()) {
        const std::string r = it->second.front();
        it->second.erase(it->second.begin());
        cut = r == "cut";
        if (r == "echo") {
            a.lines = {request}; // the line hears the request, the meter says nothing
            return a;
        }
        // A scripted body replaces the handling altogether: a scripted "ACK" to WPA stores
        // nothing. "usual" and "cut" go on to the normal handling, with its effects.
        if (r != "usual" && !cut) {
            if (r != "silent") reply(r);
            return a;
        }
    }
    // A cut reply: the first half of the line, then its end.
    const auto done = [&]() -> Action& {
        // Only the last line is halved, so BUSY lines before it stay whole: 20 bytes become 10 and
        // a line feed.
        if (cut && !a.lines.empty()) a.lines.back() = a.lines.back().substr(0, a.lines.back().size() / 2) + "\n";
        return a;
    };
    // Matched against the whole body, argument included, while scripted replies go by command
    // alone.
    if (auto it = s.fixed.find(body); it != s.fixed.end()) {
        if (it->second != "silent") reply(it->second);
        return done();
    }
    if (body.empty()) {
        reply("ACK");
    } else if (command == "VER") {
        reply(s.version);
    } else if (command == "RNF") {
        reply(s.base + "." + s.mainExtension);
    } else if (command == "DIF") {
        ++s.difCount;
        const std::string name = argument.substr(0, 12);
        if (failsNow(s, "DIF", name)) return reply("ERR"), a;
        if (std::find(s.difErrAt.begin(), s.difErrAt.end(), s.difCount) != s.difErrAt.end()) return reply("ERR"), a;
        struct stat st {};
        const std::string file = localFile(name);
        const long size = !file.empty() && ::stat(file.c_str(), &st) == 0 ? long(st.st_size) : 0;
        std::string b = name;
        b.resize(12, ' ');
        char sz[8];
        // The size field holds six digits, so 1234567 bytes are reported as "234567"; a missing
        // file reports 000000.
        std::snprintf(sz, sizeof sz, "%06ld", size % 1000000);
        std::string first = s.first, newest = s.newest;
        if (s.recordTimes && !file.empty() && !recordSpan(file, contents(file), first, newest))
            first = newest = "00/00/00 00:00:00";
        reply(b + first + newest + sz);
    } else if (command == "SZC" || command == "SZP") {
        const std::string name = argument.substr(0, 12);
        std::string file = localFile(name);
        // The request is counted even if the file is missing. Refused requests never reach the
        // "CUT" count below, which numbers started transfers.
        if (failsNow(s, command, name) || file.empty()) return reply("ERR"), a;
        // Past the start of the transfer: its first headers, not the data.
        if (failsNow(s, "CUT", name)) a.cutAfter = 64;
        // The name takes 12 characters and each time 17, so an end time is present from 12 + 17 +
        // 17 = 46 characters on.
        if (command == "SZP" && s.recordTimes)
            file = rangeCopy(file, argument.substr(12, 17), argument.size() >= 46 ? argument.substr(29, 17) : std::string());
        reply("ACK");
        a.run = {"sz", "-q", file};
    } else if (command == "RCL") {
        reply(s.clock);
    } else if (command == "RPA") {
        std::string name = s.name.substr(0, 8);
        name.resize(8, ' ');
        reply(digits(s.period, 5) + name);
    } else if (command == "WPA") {
        s.period = number(argument, 0, 5);
        s.name = argument.substr(5);
        reply("ACK");
    } else if (command == "RTR") {
        reply(digits(s.trigger, 2) + digits(s.maxTrigger, 9) + digits(s.minTrigger, 9));
    } else if (command == "WTR") {
        s.trigger = number(argument, 0, 2);
        s.maxTrigger = number(argument, 2, 9);
        s.minTrigger = number(argument, 11, 9);
        reply("ACK");
    } else if (command == "RTD") {
        reply(s.windowBegin + " " + s.windowEnd);
    } else if (command == "WTD") {
        s.windowBegin = argument.substr(0, 17);
        // Position 17 is the separating space, as in the RTD reply.
        s.windowEnd = argument.substr(18, 17);
        reply("ACK");
    } else if (command == "WMR") {
        s.fileType = number(argument, 0, 1);
        busyThen("ACK");
    } else if (command == "RCR") {
        const int start = number(argument, 0, 3), count = number(argument, 3, 3);
        // The count is that of the whole list, not of this block: with 40 codes, a request for 20
        // from 30 announces 040 and carries ten.
        std::string b = std::to_string(s.fileType % 10) + digits(int(s.codes.size()), 3);
        for (int i = start; i < start + count && i < int(s.codes.size()); ++i) b += digits(s.codes[size_t(i)], 3);
        reply(b);
    } else if (command == "WCR") {
        const int start = number(argument, 0, 3), count = number(argument, 3, 3);
        // Block 0 starts a new list and later blocks are appended whatever their start says, so
        // they must arrive in order. The active codes stay unchanged until WVR.
        if (start == 0) s.pending.clear();
        for (int i = 0; i < count; ++i) s.pending.push_back(number(argument, 6 + 3 * size_t(i), 3));
        reply("ACK");
    } else if (command == "WVR") {
        s.fileType = number(argument, 0, 1);
        const int count = number(argument, 1, 3);
        s.name = argument.substr(4);
        // The announced count decides: surplus codes are dropped and absent ones become 0.
        s.pending.resize(size_t(count));
        s.codes = s.pending;
        busyThen("ACK");
    } else if (command == "RAL") {
        std::string b;
        char h[16];
        for (int i = 0; i < 30; ++i) {
            // Thirty fields of eight hex digits, from 000003E8 to 00000405, each different so that
            // a mixed-up field shows.
            std::snprintf(h, sizeof h, "%08X", 1000u + unsigned(i));
            b += h;
        }
        reply(b + "0101");
    } else if (body == "RWHX3" || body == "RLHX3" || body == "RCHX3") {
        std::string b;
        for (int i = 1; i <= 6; ++i) b += digits(1000 * i, 9);
        reply(b);
    } else if (body == "RMDX3") {
        std::string b;
        for (int g = 1; g <= 3; ++g) b += s.clock + digits(100 * g, 9) + "12";
        reply(b);
    } else if (body == "CMDX3") {
        reply("ACK");
    } else {
        reply("ERR");
    }
    return done();
}

} // namespace devsim
