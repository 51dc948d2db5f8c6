#include "tools/devsim/kvrsim.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace devsim {

namespace {

std::string checksum(const std::string& text) {
    unsigned sum = 0;
    for (unsigned char c : text) sum += c;
    char b[4];
    std::snprintf(b, sizeof b, "%02X", sum & 0xFFu);
    return b;
}

template <class T> std::string number(const char* format, T v) {
    char b[24];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

std::string hex(long long v, int digits) {
    char b[24];
    std::snprintf(b, sizeof b, "%0*llX", digits, static_cast<unsigned long long>(v) & ((1ull << (4 * digits)) - 1));
    return b;
}

// The "MON" body: the clock packed from 1992, three phases of voltage, current, active, inductive and capacitive
// power and power factor, frequency, apparent power, two spare values, distortion, then the exponents and flags.
std::string mon(const KvrSettings& s) {
    int d = 1, mo = 1, y = 7, h = 0, mi = 0, se = 0;
    std::sscanf(s.clock.c_str(), "%d/%d/%d %d:%d:%d", &d, &mo, &y, &h, &mi, &se);
    const long long year = (y < 88 ? 2000 + y : 1900 + y) - 1992;
    std::string body = hex(year << 26 | mo << 22 | d << 17 | h << 12 | mi << 6 | se, 8);
    const long long rows[6][3] = {{2301, 2302, 2303}, {1500, 1510, 1520}, {3450, 3460, 3470},
                                  {1100, 1110, 1120}, {0, 0, 0},          {95, 96, 97}};
    for (const auto& row : rows)
        for (long long v : row) body += hex(v, 8);
    for (long long v : {500LL, 10400LL, 0LL, 0LL}) body += hex(v, 8); // 50.0 Hz, apparent power, spares
    for (long long v : {25, 26, 27, 40, 41, 42}) body += hex(v, 4);   // distortion [0.1 %]
    for (int e : {s.voltageExponent, s.currentExponent, s.powerExponent, 0, -1, -1, s.flags, 0}) body += hex(e, 2);
    return body;
}

// The model "SET" answers: its fixed reply when it has one, else the setup version.
int model(const KvrSettings& s) {
    if (auto it = s.fixed.find("SET"); it != s.fixed.end() && it->second != "silent") return std::atoi(it->second.c_str());
    return s.setupVersion;
}

std::string ral(const KvrSettings& s) {
    std::string body;
    for (long long v : kRalFields) body += hex(v, 8);
    return body + hex(s.currentFlag, 2) + hex(s.powerFlag, 2);
}

// The firmware's requests that carry the write password.
bool writeRequest(const std::string& command) {
    for (const char* w : {"WCL", "WRS", "WTD", "WPS", "AST", "ASA", "DEL", "RZC", "WPI", "WPU", "CLE", "WFI", "INI"})
        if (command == w) return true;
    return false;
}

// The record files of the working folder, as "DIN" counts them and "DIR" lists them (names 8.3, upper case).
std::vector<std::filesystem::directory_entry> files() {
    std::vector<std::filesystem::directory_entry> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(".", ec)) {
        const std::string name = e.path().filename().string();
        const size_t dot = name.find('.');
        if (e.is_regular_file() && dot != std::string::npos && dot >= 1 && dot <= 8 && name.size() == dot + 4 &&
            std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            found.push_back(e);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });
    return found;
}

// "dd/mm/yy hh:mm:ss" at `at`, as the packed time word of a recording whose years count from `baseYear`; 0 when
// the text is no instant.
uint32_t instant(const std::string& text, size_t at, int baseYear) {
    if (text.size() < at + 17) return 0;
    const std::string t = text.substr(at, 17);
    for (size_t i = 0; i < t.size(); ++i) {
        const bool digit = t[i] >= '0' && t[i] <= '9';
        const char sep = i == 2 || i == 5 ? '/' : i == 8 ? ' ' : i == 11 || i == 14 ? ':' : 0;
        if (sep ? t[i] != sep : !digit) return 0;
    }
    const auto at2 = [&](size_t i) { return uint32_t(std::atoi(t.substr(i, 2).c_str())); };
    const int year = 2000 + int(at2(6)) - baseYear;
    if (year < 0) return 0;
    return uint32_t(year) << 26 | at2(3) << 22 | at2(0) << 17 | at2(9) << 12 | at2(12) << 6 | at2(15);
}

unsigned be16(const std::string& b, size_t at) {
    return unsigned(uint8_t(b[at])) << 8 | uint8_t(b[at + 1]);
}

// What the analyser sends for a period of one of its recordings: the header and the records stamped within
// [from, to] (to empty: up to the newest), in a file of the same name under a hidden folder. Empty when the file
// is not a recording whose records open with their time word; the file is then sent whole.
std::string period(const std::string& name, const std::string& from, const std::string& to) {
    if (name.empty() || name.find('/') != std::string::npos) return {};
    std::ifstream in(name, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 24) return {};
    const size_t header = be16(b, 18), record = be16(b, 20), headerCount = be16(b, 22);
    const size_t variablesAt = 24 + 2 * headerCount;
    if (record < 5 || header > b.size() || b.size() < variablesAt + 4 || be16(b, variablesAt) < 1 ||
        be16(b, variablesAt + 2) != 0x1139) // U32 313: the time word
        return {};
    // The base year, when the header opens with it (U16 300).
    const size_t valuesAt = variablesAt + 2 + 2 * be16(b, variablesAt);
    const int baseYear =
        headerCount >= 1 && be16(b, 24) == 0x512C && b.size() >= valuesAt + 2 ? int(be16(b, valuesAt)) : 2000;
    const uint32_t first = instant(from, 0, baseYear), last = to.empty() ? 0xFFFFFFFFu : instant(to, 0, baseYear);
    if (first == 0 || last == 0) return {};
    std::string sent = b.substr(0, header);
    for (size_t at = header; at + record <= b.size(); at += record) {
        const uint32_t t = uint32_t(be16(b, at)) << 16 | be16(b, at + 2);
        if (t >= first && t <= last) sent += b.substr(at, record);
    }
    std::error_code ec;
    std::filesystem::create_directories(".period", ec);
    const std::string path = ".period/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << sent;
    return path;
}

} // namespace

std::string Frame(int address, const std::string& body) {
    char head[8];
    std::snprintf(head, sizeof head, "$%02d", address % 100);
    const std::string text = head + body;
    return text + checksum(text) + "\n";
}

Action Answer(KvrSettings& s, const std::string& request) {
    Action a;
    if (request.size() < 3 + 3 + 3 || request[0] != '$' || request.back() != '\n') return a;
    const std::string text = request.substr(0, request.size() - 3);
    if (checksum(text) != request.substr(request.size() - 3, 2)) return a;
    if (s.echo) a.lines.push_back(request);
    std::string body = text.substr(3);
    // The boot loader of a restart answers at address 0 without a password, then the firmware takes over.
    if (body.rfind("BOOTVER", 0) == 0) {
        if (s.booting <= 0) return a;
        --s.booting;
        a.lines.push_back(Frame(0, "BOOT"));
        return a;
    }
    const bool rps = body.size() >= 7 && body.compare(4, 3, "RPS") == 0;
    if (rps) {
        if (s.password.empty()) {
            a.lines.push_back(Frame(s.address, "ERR")); // an unprotected KVR does not know the request
            return a;
        }
        a.lines.push_back(Frame(s.address, std::string(s.protect ? "1" : "0") + (s.protect || !s.writePassword.empty() ? "1" : "0")));
        return a;
    }
    if (!s.password.empty()) {
        const bool write = !s.writePassword.empty() && body.size() >= 7 && writeRequest(body.substr(4, 3));
        if (body.compare(0, 4, write ? s.writePassword : s.password) != 0) {
            a.lines.push_back(Frame(s.address, "PASSW"));
            return a;
        }
        body = body.substr(4);
    }
    const std::string command = body.substr(0, 3), argument = body.substr(3);
    s.heard.push_back(body);
    bool cut = false;
    if (auto it = s.scripted.find(command); it != s.scripted.end() && !it->second.empty()) {
        const std::string reply = it->second.front();
        it->second.erase(it->second.begin());
        cut = reply == "cut";
        if (reply == "silent") return a;
        if (reply == "echo") {
            a.lines = {request}; // the line hears the request, the analyser says nothing
            return a;
        }
        if (reply.rfind("BADSUM:", 0) == 0) {
            std::string bad = Frame(s.address, reply.substr(7));
            bad[bad.size() - 2] = bad[bad.size() - 2] == '0' ? '1' : '0';
            a.lines.push_back(bad);
            return a;
        }
        if (reply != "usual" && !cut) {
            a.lines.push_back(Frame(s.address, reply));
            return a;
        }
    }
    // A cut reply: the first half of the line, then its end.
    const auto done = [&]() -> Action& {
        if (cut && !a.lines.empty()) a.lines.back() = a.lines.back().substr(0, a.lines.back().size() / 2) + "\n";
        return a;
    };
    for (const auto& [key, reply] : s.fixed)
        if (body.rfind(key, 0) == 0) {
            if (reply != "silent") a.lines.push_back(Frame(s.address, reply));
            return done();
        }
    const bool rudo = model(s) >= 6;
    if (command == "DIF") {
        std::string name = s.difName.empty() ? argument : s.difName;
        name.resize(29, ' ');
        a.lines.push_back(Frame(s.address, name + s.newest));
    } else if (command == "DIN") {
        a.lines.push_back(Frame(s.address, number("%05zu", files().size())));
    } else if (command == "DIR") {
        const auto all = files();
        const size_t entry = std::strtoul(argument.c_str(), nullptr, 10);
        if (entry < 1 || entry > all.size()) {
            a.lines.push_back(Frame(s.address, "ERR"));
        } else {
            char row[64];
            std::snprintf(row, sizeof row, "%-12s%08llu%-15s", all[entry - 1].path().filename().string().c_str(),
                          static_cast<unsigned long long>(all[entry - 1].file_size()), s.newest.substr(0, 14).c_str());
            a.lines.push_back(Frame(s.address, row));
        }
    } else if (command == "DEL") {
        std::error_code ec;
        const bool known = argument.find('/') == std::string::npos && !argument.empty() &&
                           std::filesystem::is_regular_file(argument, ec);
        a.lines.push_back(Frame(s.address, known && std::filesystem::remove(argument, ec) ? "ACK" : "ERR"));
    } else if (command == "SZC") {
        a.lines.push_back(Frame(s.address, "ACK"));
        a.run = {"sz", "-q", argument.substr(0, 12)};
    } else if (command == "SZP") {
        // The name, then the first instant and, in automatic mode, the last one (17 characters each).
        const bool both = argument.size() > 34 && instant(argument, argument.size() - 34, 2000) != 0;
        const size_t dates = both ? 34 : 17;
        const std::string file = argument.size() > dates ? argument.substr(0, argument.size() - dates) : argument;
        const std::string from = argument.substr(file.size(), 17), to = both ? argument.substr(file.size() + 17) : "";
        const std::string cut = period(file, from, to);
        a.lines.push_back(Frame(s.address, "ACK"));
        a.run = {"sz", "-q", cut.empty() ? file : cut};
    } else if (command == "RZC") {
        a.lines.push_back(Frame(s.address, "ACK"));
        a.run = {"rz", "-q", "-y"};
    } else if (command == "RCL") {
        a.lines.push_back(Frame(s.address, s.clock));
    } else if (command == "WCL") {
        s.clock = argument.substr(0, 6) + argument.substr(8); // dd/mm/yyyy -> dd/mm/yy
        a.lines.push_back(Frame(s.address, "ACK"));
    } else if (command == "INI") {
        s.booting = s.bootAnswers;
        a.lines.push_back(Frame(s.address, "ACK"));
    } else if (command == "AST" || command == "TAR" || command == "DEF") {
        a.lines.push_back(Frame(s.address, command == "TAR" ? "0000000200000000" : "ACK"));
    } else if (command == "SET") {
        a.lines.push_back(Frame(s.address, number("%06d", s.setupVersion)));
    } else if (command == "MON" && rudo) {
        a.lines.push_back(Frame(s.address, mon(s)));
    } else if (command == "RAL" && !rudo) {
        a.lines.push_back(Frame(s.address, ral(s)));
    } else if (command == "RWH" || command == "RLH" || command == "RCH") {
        const long long base = kEnergyCounters[command == "RWH" ? 0 : command == "RLH" ? 1 : 2];
        char b[48];
        if (rudo) std::snprintf(b, sizeof b, "%2d %013lld %013lld", s.energyExponent, base, base / 10);
        else std::snprintf(b, sizeof b, "%09lld%09lld", base, base / 10);
        a.lines.push_back(Frame(s.address, b));
    } else if (command == "NEU" && rudo) {
        // Kind 2: neutral voltage 1.5 V and current 0.25 A.
        a.lines.push_back(Frame(s.address, "2" + hex(15, 8) + hex(25, 8) + hex(-1, 2) + hex(-2, 2)));
    } else if (command == "RFA" && rudo) {
        a.lines.push_back(Frame(s.address, " " + s.phasors));
    } else if (command == "RRT") {
        a.lines.push_back(Frame(s.address, "000000000" + number("%06d", s.phasorScale)));
    } else if (command == "VEX") {
        a.lines.push_back(Frame(s.address, "V2.03.01"));
    } else if (command == "CLE") {
        // "CLEP" and "CLEN": the energy counters cleared.
        a.lines.push_back(Frame(s.address, "ACK"));
    } else if (command == "IDF") {
        a.lines.push_back(Frame(s.address, "KVRSIM001"));
    } else if (command == "VEX") {
        a.lines.push_back(Frame(s.address, "010203"));
    } else if (command == "VER") {
        a.lines.push_back(Frame(s.address, "0203"));
    } else if (command == "FRR") {
        a.lines.push_back(Frame(s.address, number("%010ld", s.freeMemory)));
    } else if (command == "CAP") {
        a.lines.push_back(Frame(s.address, number("%010ld", s.capacity)));
    } else if (command == "RTD") {
        a.lines.push_back(Frame(s.address, number("%04d", s.batteryTime)));
    } else if (command == "WTD") {
        s.batteryTime = std::atoi(argument.c_str());
        a.lines.push_back(Frame(s.address, "ACK"));
    } else if (command == "ASA" || command == "ASG") {
        // The alarm and GPRS images that "RZC" received take effect.
        a.lines.push_back(Frame(s.address, command == "ASA" && s.busy ? "BUSY" : "ACK"));
    } else if (command == "WPI") {
        // "WPI" old "**** " new "**** " activate: the change is taken with the SIM's own PIN only.
        const bool taken = argument.size() >= 19 && (s.unblocked || argument.compare(0, 4, s.pin) == 0);
        if (taken) s.pin = argument.substr(9, 4);
        s.unblocked = false;
        a.lines.push_back(Frame(s.address, taken ? "ACK" : "ERR"));
    } else if (command == "WFI") {
        a.lines.push_back(Frame(s.address, argument == "FF" ? "ACK" : "ERR"));
    } else if (command == "WPU") {
        s.unblocked = argument == s.puk;
        a.lines.push_back(Frame(s.address, s.unblocked ? "ACK" : "ERR"));
    } else if (command == "RTE") {
        char code[8];
        std::snprintf(code, sizeof code, "%02d", s.rte % 100);
        a.lines.push_back(Frame(s.address, code));
    } else {
        a.lines.push_back(Frame(s.address, "ERR"));
    }
    return done();
}

} // namespace devsim
