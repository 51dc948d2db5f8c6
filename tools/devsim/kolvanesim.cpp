/*
 * Plays an energy meter as a Modbus RTU server whose requests arrive on standard input, logging to
 * standard error. RunKolvane builds one register map, then takes one request per turn of its loop
 * through configured silence, configured refusal, the meter's own coils and registers, and last
 * the plain libmodbus reply. An upload lends the line to sz through RunOnLine and blocks until it
 * ends. What sz left unread goes into Unread, which picks the source of each next request, so
 * those bytes are served first.
 */
#include "tools/devsim/kolvanesim.h"

#include "platform/comm/modbus_crc.h"
#include "tools/devsim/handoff.h"

#include <modbus/modbus.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace devsim {

namespace {

constexpr int kInputRegisters = 2600;
constexpr int kHoldingRegisters = 64;
constexpr int kCoils = 0x4020;

const char* uploadFile(int coil) {
    switch (coil) {
    case 0x4015: return "ZFIL_TAR.KLE";
    case 0x4016: return "ZFL_CORP.KLE";
    case 0x4017: return "ZFL_CORH.KLE";
    case 0x4018: return "ZFIL_EVE.KLE";
    default: return nullptr;
    }
}

// High word first: 2300 becomes 0x0000, 0x08FC, and -1 becomes 0xFFFF in both registers.
void put32(modbus_mapping_t* m, int reg, int32_t v) {
    m->tab_input_registers[reg] = uint16_t(uint32_t(v) >> 16);
    m->tab_input_registers[reg + 1] = uint16_t(uint32_t(v) & 0xFFFF);
}

int two(const std::string& s, size_t at) { return s.size() >= at + 2 ? std::atoi(s.substr(at, 2).c_str()) : 0; }

// The registers a driver reads: firmware 1.2, the clock, the live pages with recognisable values.
void fill(modbus_mapping_t* m, const KolvaneSettings& s) {
    // Two fields share a register, the first in the high byte: the default clock gives 0x0503,
    // 0x070A and 0x0F00. A field missing from a short text counts as 0.
    m->tab_input_registers[0] = uint16_t(two(s.clock, 0) << 8 | two(s.clock, 3));
    m->tab_input_registers[1] = uint16_t(two(s.clock, 6) << 8 | two(s.clock, 9));
    m->tab_input_registers[2] = uint16_t(two(s.clock, 12) << 8 | two(s.clock, 15));
    m->tab_input_registers[769] = 12;
    m->tab_input_registers[775] = 0x0100; // reply byte 5: 1
    m->tab_input_registers[33] = 1;
    for (int i = 0; i < 3; ++i) put32(m, 2576 + 2 * i, 2300 + i);    // voltages [0.1 V]
    for (int i = 0; i < 25; ++i) put32(m, 1842 + 2 * i, 1000 + i);   // the second instantaneous block
    for (int i = 0; i < 24; ++i) put32(m, 1794 + 2 * i, -i);         // page 1
    // Three blocks start 180 registers apart and fill 120 each: value 5 of block 2 is 205, at
    // registers 2256 and 2257.
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 60; ++i) put32(m, 1886 + 180 * p + 2 * i, 100 * p + i);
    for (int p = 0; p < 3; ++p) m->tab_input_registers[22 + p] = uint16_t(0x1000 + p);
}

void sendBytes(const uint8_t* bytes, size_t n) { WriteAll(1, bytes, n); }

void sendLine(const char* text) {
    for (const char* p = text; *p;) {
        const ssize_t n = ::write(1, p, std::char_traits<char>::length(p));
        if (n <= 0) return;
        p += n;
    }
}

// Requests that reached the line while sz still held it: read from a pipe of their own before the line again.
struct Unread {
    int fd = -1;
    // Bytes still in the old pipe are older than the new ones, so they are drained first and
    // requests keep the order they came in.
    void take(const std::string& bytes) {
        std::string all;
        char b[256];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, b, sizeof b)) > 0;) all.append(b, size_t(n));
        if (fd >= 0) ::close(fd);
        fd = -1;
        all += bytes;
        int p[2];
        if (all.empty() || ::pipe(p) != 0) return;
        // Once the write end is closed, a reader meets an end of file instead of waiting; the
        // draining loop above relies on that.
        WriteAll(p[1], all.data(), all.size());
        ::close(p[1]);
        fd = p[0];
    }
    // The descriptor to read the next request from.
    int source() {
        int left = 0;
        // A drained pipe is closed here, and requests come from the line (0) again.
        if (fd >= 0 && (::ioctl(fd, FIONREAD, &left) != 0 || left == 0)) {
            ::close(fd);
            fd = -1;
        }
        return fd >= 0 ? fd : 0;
    }
};

} // namespace

int RunKolvane(const KolvaneSettings& settings) {
    // Checked before anything is built, because these numbers later index the register table
    // directly.
    for (const auto& r : settings.registers)
        if (r.first < 0 || r.first >= kInputRegisters) {
            std::fprintf(stderr, "devsim: no input register %d (0-%d)\n", r.first, kInputRegisters - 1);
            return 2;
        }
    // The line is already open on 0 and 1: the RTU back end is only given the descriptor, never a device.
    modbus_t* ctx = modbus_new_rtu("/dev/null", 9600, 'N', 8, 1);
    modbus_mapping_t* map = modbus_mapping_new(kCoils, 0, kHoldingRegisters, kInputRegisters);
    if (!ctx || !map) {
        std::fprintf(stderr, "devsim: %s\n", modbus_strerror(errno));
        return 1;
    }
    modbus_set_slave(ctx, settings.address);
    modbus_set_socket(ctx, 0);
    fill(map, settings);
    if (settings.locked) map->tab_input_registers[34] = 0x55;
    // Applied last, so an entry wins over the clock, the live values and the lock word; for a
    // register named twice the later entry stays.
    for (const auto& r : settings.registers) map->tab_input_registers[r.first] = uint16_t(r.second);
    int address = settings.address, nextAddress = -1;
    uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    Unread unread;
    std::vector<int> silentSeen(settings.silentFrom.size());
    for (;;) {
        const int from = unread.source();
        modbus_set_socket(ctx, from);
        const int n = modbus_receive(ctx, query);
        if (n == 0) continue; // for another address
        if (n < 0) {
            // Only the end or failure of the line itself stops the server. On the pipe the same
            // error means its bytes ran out, and source() then returns to the line.
            if (from == 0 && (errno == ECONNRESET || errno == EBADF || errno == EIO)) break;
            std::fprintf(stderr, "devsim: bad request (%s)\n", modbus_strerror(errno));
            continue;
        }
        const int function = query[1], reg = query[2] << 8 | query[3];
        std::fprintf(stderr, "devsim: function %02X register %04X\n", function, reg);
        // Silence comes before every handler, so a muted coil write starts no upload and changes
        // no address.
        if (std::find(settings.silentAt.begin(), settings.silentAt.end(), std::make_pair(function, reg)) !=
            settings.silentAt.end())
            continue;
        bool fallenSilent = false;
        // The count is raised last in the condition, so only a matching request adds to it: with n
        // = 3 the first two pass, and the third and later ones get no answer.
        for (size_t i = 0; i < settings.silentFrom.size(); ++i)
            if (settings.silentFrom[i][0] == function && settings.silentFrom[i][1] == reg &&
                ++silentSeen[i] >= settings.silentFrom[i][2])
                fallenSilent = true;
        if (fallenSilent) continue;
        if (std::find(settings.refusedAt.begin(), settings.refusedAt.end(), std::make_pair(function, reg)) !=
            settings.refusedAt.end()) {
            modbus_reply_exception(ctx, query, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
            continue;
        }
        if (function == 0x05 && uploadFile(reg)) {
            // No reply to the coil: a line, then the file.
            sendLine("KLE UPLOAD\r\n");
            std::string left;
            const int status = RunOnLine({"sz", "-q", uploadFile(reg)}, left);
            std::fprintf(stderr, "devsim: sz %s ended with %d\n", uploadFile(reg), status);
            unread.take(left);
            continue;
        }
        if (function == 0x05 && reg == 0x4019) continue; // the window is prepared; the driver awaits no reply
        // Seven head bytes, six data bytes and two of CRC make 15, so query[12] is the last data
        // byte.
        if (function == 0x10 && reg == 0xFA4E && n >= 15) {
            // The new line after a zero byte: address, speed code, a zero, stop bits - 1, parity. The echo of
            // the write's head acknowledges it.
            std::fprintf(stderr, "devsim: line %02X %02X %02X %02X %02X %02X\n", query[7], query[8], query[9],
                         query[10], query[11], query[12]);
            nextAddress = query[8];
            uint8_t echo[8] = {query[0], query[1], query[2], query[3], query[4], query[5]};
            AppendModbusCrc(echo, 6);
            sendBytes(echo, sizeof echo);
            continue;
        }
        // Without a pending change (nextAddress is -1) this coil gets the plain reply at the end
        // of the loop.
        if (function == 0x05 && reg == 0x400D && nextAddress >= 0) {
            // The change is applied: the echo still comes from the old address.
            modbus_reply(ctx, query, n, map);
            if (!settings.keepLine) address = nextAddress;
            std::fprintf(stderr, "devsim: address %d\n", address);
            modbus_set_slave(ctx, address);
            nextAddress = -1;
            continue;
        }
        // This only logs: the request goes on to the reply below, which stores its words in the
        // holding registers.
        if (function == 0x10 && (reg == 31 || reg == 32) && n >= 13) {
            std::fprintf(stderr, "devsim: window %s %02d %02d %02d %02d %02d %02d\n", reg == 31 ? "from" : "to",
                         query[7], query[8], query[9], query[10], query[11], query[12]);
        }
        modbus_reply(ctx, query, n, map);
    }
    modbus_mapping_free(map);
    modbus_free(ctx);
    return 0;
}

} // namespace devsim
