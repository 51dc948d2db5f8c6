#include "tools/devsim/kvrsim.h"

#include <cstdio>
#include <cstdlib>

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
        if (s.password.empty()) return a; // an unprotected KVR does not know the request
        a.lines.push_back(Frame(s.address, "00"));
        return a;
    }
    if (!s.password.empty()) {
        if (body.compare(0, 4, s.password) != 0) {
            a.lines.push_back(Frame(s.address, "PASSW"));
            return a;
        }
        body = body.substr(4);
    }
    const std::string command = body.substr(0, 3), argument = body.substr(3);
    s.heard.push_back(body);
    if (auto it = s.scripted.find(command); it != s.scripted.end() && !it->second.empty()) {
        const std::string reply = it->second.front();
        it->second.erase(it->second.begin());
        if (reply == "silent") return a;
        if (reply.rfind("BADSUM:", 0) == 0) {
            std::string bad = Frame(s.address, reply.substr(7));
            bad[bad.size() - 2] = bad[bad.size() - 2] == '0' ? '1' : '0';
            a.lines.push_back(bad);
        } else {
            a.lines.push_back(Frame(s.address, reply));
        }
        return a;
    }
    for (const auto& [key, reply] : s.fixed)
        if (body.rfind(key, 0) == 0) {
            if (reply != "silent") a.lines.push_back(Frame(s.address, reply));
            return a;
        }
    if (command == "DIF") {
        std::string name = s.difName.empty() ? argument : s.difName;
        name.resize(29, ' ');
        a.lines.push_back(Frame(s.address, name + s.newest));
    } else if (command == "SZC" || command == "SZP") {
        const std::string file = argument.substr(0, 12);
        a.lines.push_back(Frame(s.address, "ACK"));
        a.run = {"sz", "-q", file};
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
    } else if (command == "RTE") {
        char code[8];
        std::snprintf(code, sizeof code, "%02d", s.rte % 100);
        a.lines.push_back(Frame(s.address, code));
    } else {
        a.lines.push_back(Frame(s.address, "ERR"));
    }
    return a;
}

} // namespace devsim
