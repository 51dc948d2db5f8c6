/*
 * Plays an MRXD meter at the level of whole request frames: bytes go into `answer` and the reply
 * bytes, or none, come out. Block reads, the setup-type coil read and long register writes are
 * answered by code here; the rest passes through a socket pair to libmodbus, which works on the
 * register map. The setters fill that same map and the two record files, so a test can change the
 * meter's state between requests. Holding and input registers are separate tables in libmodbus,
 * and the code keeps them equal after each kind of write.
 */
#include "tools/devsim/mrxdsim.h"

#include "platform/comm/modbus_crc.h"

#include <modbus.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace devsim {

namespace {

constexpr int kRegisters = 30000;
// Coil numbers 0 to 16415 exist; a read past them gets libmodbus's exception reply.
constexpr int kCoils = 0x4020;

uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

void put16(Bytes& b, int v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

// The buffer grows first, so that the CRC has its two bytes behind the data it covers.
Bytes withCrc(Bytes b) {
    b.resize(b.size() + 2);
    AppendModbusCrc(b.data(), b.size() - 2);
    return b;
}

} // namespace

long MrxdRequestLength(const uint8_t* b, size_t n) {
    if (n < 2) return 0;
    switch (b[1]) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
        return 8;
    case 0x0F:
    case 0x10:
        // Address, function, first item, count and byte count make 7 bytes and the CRC 2; the byte
        // count is the seventh byte, so fewer than 7 bytes cannot tell the length. Writing two
        // registers gives 9 + 4 = 13.
        return n < 7 ? 0 : 9 + long(b[6]);
    case 0x23:
        return 10;
    default:
        return -1;
    }
}

MrxdSim::MrxdSim(int address) : address_(address) {
    // libmodbus's RTU server answers through one end of a socket pair; `answer` speaks on the other.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv_) != 0) throw std::runtime_error("socketpair");
    ::fcntl(sv_[0], F_SETFL, O_NONBLOCK);
    // The device name is only a placeholder: without modbus_connect it is not opened, and the
    // socket set below takes its place.
    ctx_ = modbus_new_rtu("/dev/null", 9600, 'N', 8, 1);
    // The 0 leaves the map without discrete inputs, so function 0x02 gets an exception reply.
    map_ = modbus_mapping_new(kCoils, 0, kRegisters, kRegisters);
    if (!ctx_ || !map_) throw std::runtime_error("libmodbus");
    modbus_set_slave(ctx_, address);
    modbus_set_socket(ctx_, sv_[1]);
    // The setters write into `map_`, so they come after its creation.
    setVersion("1.08");
    setStdFile({}, 0, 0);
    setEventFile({}, 0, 0);
}

MrxdSim::~MrxdSim() {
    modbus_mapping_free(map_);
    modbus_free(ctx_);
    ::close(sv_[0]);
    ::close(sv_[1]);
}

// Both tables take the value, so functions 0x03 and 0x04 read the same. `r` has to lie between 0
// and 29999, as it indexes the tables directly.
void MrxdSim::setRegister(int r, uint16_t value) {
    map_->tab_registers[r] = value;
    map_->tab_input_registers[r] = value;
}

void MrxdSim::setRegister32(int r, uint32_t value) {
    setRegister(r, uint16_t(value >> 16));
    setRegister(r + 1, uint16_t(value));
}

uint16_t MrxdSim::reg(int r) const { return map_->tab_input_registers[r]; }

bool MrxdSim::coil(int c) const { return map_->tab_bits[c] != 0; }
void MrxdSim::setCoil(int c, bool on) { map_->tab_bits[c] = on ? 1 : 0; }

void MrxdSim::setVersion(const char* text) {
    // Reply bytes 4 to 7 are the text: the first register's low byte and the next two registers.
    uint8_t t[6] = {0, 0, 0, 0, 0, 0};
    // The text starts at t[1], the low byte of register 10400: "1.08" gives the registers 0x0031,
    // 0x2E30 and 0x3800. Shorter texts are filled up with zeros, longer ones cut at four
    // characters.
    std::memcpy(t + 1, text, std::min<size_t>(4, std::strlen(text)));
    for (int i = 0; i < 3; ++i) setRegister(10400 + i, uint16_t(t[2 * i] << 8 | t[2 * i + 1]));
}

void MrxdSim::setClock(int day, int month, int year, int hour, int minute, int second) {
    const int v[] = {day, month, year, hour, minute, second};
    for (int i = 0; i < 6; ++i) setRegister(10900 + i, uint16_t(v[i]));
}

void MrxdSim::setStdFile(Bytes file, int records, int position) {
    std_ = std::move(file);
    setRegister32(10010, uint32_t(records));
    setRegister32(10012, uint32_t(position));
}

void MrxdSim::setEventFile(Bytes file, int events, int position) {
    eve_ = std::move(file);
    setRegister(10014, uint16_t(events));
    setRegister(10015, uint16_t(position));
}

void MrxdSim::setSetupType(uint8_t highNibble) { setupType_ = uint8_t(highNibble << 4); }

Bytes MrxdSim::answer(const Bytes& request) {
    // Asked before the address is looked at, so the hook also sees frames meant for other meters.
    if (silent && silent(request)) return {};
    if (request.size() < 4 || request[0] != address_) return {};
    if (!CheckModbusCrc(request.data(), request.size() - 5)) return {};
    if (request[1] == 0x23) return answerBlock(request);
    // For 96 coils libmodbus would send twelve data bytes.
    if (request[1] == 0x01 && be16(&request[2]) == 10000 && be16(&request[4]) == 96) {
        // The meter answers its 96 setup-type coils with eight bytes, the type in the first one's high nibble.
        Bytes r = {uint8_t(address_), 0x01, 8, setupType_, 0, 0, 0, 0, 0, 0, 0};
        return withCrc(r);
    }
    if (request[1] == 0x10 && request.size() > MODBUS_RTU_MAX_ADU_LENGTH - 2) {
        // The variable list (up to 127 registers) is longer than libmodbus takes in one write.
        const int first = be16(&request[2]), count = be16(&request[4]);
        // 127 registers make a frame of 9 + 254 = 263 bytes. The byte count, the frame length and
        // the end of the map must all agree before the first register changes, so a refused write
        // leaves nothing half done.
        if (request[6] != 2 * count || size_t(9 + 2 * count) != request.size() || first + count > kRegisters) return {};
        for (int i = 0; i < count; ++i) setRegister(first + i, be16(&request[7 + 2 * i]));
        return withCrc(Bytes(request.begin(), request.begin() + 6));
    }
    if (::write(sv_[0], request.data(), request.size()) != ssize_t(request.size())) return {};
    uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    const int rc = modbus_receive(ctx_, query);
    if (rc <= 0) return {};
    if (modbus_reply(ctx_, query, rc, map_) < 0) return {};
    // libmodbus stored the write in the holding registers alone; without this step `reg` and
    // function 0x04 would still see the old values.
    mirror(request);
    Bytes reply(MODBUS_RTU_MAX_ADU_LENGTH);
    // This end is non-blocking, so a missing reply ends as an empty answer instead of a hang.
    const ssize_t got = ::read(sv_[0], reply.data(), reply.size());
    reply.resize(got > 0 ? size_t(got) : 0);
    return reply;
}

void MrxdSim::mirror(const Bytes& request) {
    if (request[1] != 0x10) return;
    const int first = be16(&request[2]), count = be16(&request[4]);
    for (int i = 0; i < count && first + i < kRegisters; ++i)
        map_->tab_input_registers[first + i] = map_->tab_registers[first + i];
}

Bytes MrxdSim::answerBlock(const Bytes& request) {
    // Recorded before the checks below, so requests that end in silence are listed too.
    blockRequests.push_back(request);
    const uint32_t first = uint32_t(request[3]) << 16 | uint32_t(request[4]) << 8 | request[5];
    const int count = be16(&request[6]);
    Bytes data;
    // Byte 2 chooses the source: 0x00 a file header, where `first` names the file and `count` is
    // ignored, 0x20 the STD records, other values the event records.
    if (request[2] == 0x00) {
        if (first == 30000 && std_.size() >= 26) {
            const size_t h = 28 + 2 * size_t(be16(&std_[24]));
            data.assign(std_.begin(), std_.begin() + long(std::min(h, std_.size())));
        } else if (first == 40000 && eve_.size() >= 34) {
            data.assign(eve_.begin(), eve_.begin() + 34);
        } else {
            return {};
        }
    } else {
        const bool std = request[2] == 0x20;
        const Bytes& file = std ? std_ : eve_;
        if (std && file.size() < 26) return {};
        const size_t h = std ? 28 + 2 * size_t(be16(&file[24])) : 34;
        const size_t size = std ? be16(&file[20]) : 6;
        // With n = 2 the header has 32 bytes; records of 10 bytes, `first` 3 and `count` 2 give
        // offset 62 and 20 bytes, so the file must hold at least 82. A range reaching past the end
        // is refused whole, not shortened.
        const size_t at = h + first * size, n = size_t(count) * size;
        if (at + n > file.size()) return {};
        data.assign(file.begin() + long(at), file.begin() + long(at + n));
    }
    Bytes r = {uint8_t(address_), 0x23};
    put16(r, int(data.size()));
    r.insert(r.end(), data.begin(), data.end());
    return withCrc(r);
}

} // namespace devsim
