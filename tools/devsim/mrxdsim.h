#pragma once
// An MRXD meter on the line, for tests and demos: a Modbus RTU server of the real libmodbus over the meter's
// register map (its reads of input registers see what a write put into the same registers, as on the meter),
// with a handler of its own for the block reads of function 0x23 (the record files) and the 96-coil setup-type
// read, which libmodbus would answer otherwise.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

typedef struct _modbus modbus_t;
typedef struct _modbus_mapping_t modbus_mapping_t;

namespace devsim {

using Bytes = std::vector<uint8_t>;

class MrxdSim {
public:
    explicit MrxdSim(int address = 1);
    ~MrxdSim();
    MrxdSim(const MrxdSim&) = delete;
    MrxdSim& operator=(const MrxdSim&) = delete;

    // Registers as both reads and writes see them.
    void setRegister(int reg, uint16_t value);
    void setRegister32(int reg, uint32_t value); // high word first
    uint16_t reg(int reg) const;
    bool coil(int coil) const;
    void setCoil(int coil, bool on);
    void setVersion(const char* text); // four characters, e.g. "1.08"
    void setClock(int day, int month, int year, int hour, int minute, int second);

    // The record files: header then records; the memory state follows (records, next write position).
    // The STD header length is 28 + 2n (n at offset 24), its record length at offset 20; events are 6 bytes
    // after a 34-byte header.
    void setStdFile(Bytes file, int records, int position);
    void setEventFile(Bytes file, int events, int position);
    void setSetupType(uint8_t highNibble);

    // The reply to one request frame; empty for silence (a bad CRC, another address, a refusal to answer).
    Bytes answer(const Bytes& request);
    // Consulted first for every request: true keeps the meter silent.
    std::function<bool(const Bytes& request)> silent;
    // Every 0x23 request answered, in order.
    std::vector<Bytes> blockRequests;

private:
    Bytes answerBlock(const Bytes& request);
    void mirror(const Bytes& request);

    int address_;
    modbus_t* ctx_ = nullptr;
    modbus_mapping_t* map_ = nullptr;
    int sv_[2] = {-1, -1};
    Bytes std_, eve_;
    uint8_t setupType_ = 0;
};

// The length of the request frame that starts `bytes`: 0 while more bytes are needed to tell, -1 for a function
// the meter does not know.
long MrxdRequestLength(const uint8_t* bytes, size_t n);

} // namespace devsim
