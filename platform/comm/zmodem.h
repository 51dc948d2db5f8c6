#pragma once
// Zmodem file transfer over a Port, one file each way, interoperating with lrzsz (sz/rz): hex and binary
// headers with CRC-16 and CRC-32, ZDLE escaping, streaming with ZCRCQ checkpoints or acknowledged ZCRCW
// blocks, repositioning on errors within a retry limit, and the cancel sequence.

#include "platform/comm/port.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace fx::comm::zmodem {

// Results: 0 is success; the codes below, or the abort code the events gave.
inline constexpr int kAborted = -901;      // the monitor's abort test
inline constexpr int kCarrierLost = -929;  // DCD dropped on a watched line
inline constexpr int kTimeout = -930;      // the peer stayed silent through every retry
inline constexpr int kRetries = -931;      // too many bad frames or repositionings
inline constexpr int kPeerCancelled = -932;
inline constexpr int kFileError = -933;    // the local file cannot be opened, read or written
inline constexpr int kSkipped = -934;      // the receiver refused the file
inline constexpr int kNoFile = -935;       // the sender ended the session without a file
inline constexpr int kProtocol = -936;     // a frame that has no place here (a remote command)

// How long a receiver waits for each "O" of the sender's closing "OO" on a direct line [ms].
inline constexpr int kOverAndOut_ms = 100;

// What a transfer tells its monitor.
class Events {
public:
    virtual ~Events();
    virtual void started(std::string_view name, int64_t size_bytes);
    virtual void progress(int64_t done_bytes, int64_t total_bytes); // total -1 when unknown
    virtual void log(std::string_view line);
    // Non-zero ends the transfer with that code (the caller then sends the cancel sequence).
    virtual int abortCode();
};

struct Options {
    int retries = 10;          // consecutive errors tolerated
    int timeout_ms = 10000;    // silence tolerated per wait
    bool halfDuplex = false;   // receiver: no full duplex and a 1024-byte buffer, so every block is acknowledged
    bool windowed = true;      // sender: stream with checkpoints when the receiver can overlap I/O
    bool watchCarrier = false; // abort with kCarrierLost when DCD drops
    std::string name;          // sender: the name announced; empty: the local file's name
    unsigned mode = 0644;      // receiver: the new file's mode, set before its first byte
    bool keepCancelled = false; // receiver: what arrived before the events' abort replaces the file as well
};

// Sends one file to a waiting receiver (its "rz" already started).
int send(Port& port, const std::string& localPath, const Options& options, Events& events);
// Receives the one file a sender offers into `localPath`, whatever name the sender announces: into a new file
// beside it, renamed over it once whole, so that a failed transfer leaves the older file as it was and a link
// planted at `localPath` is replaced, never written through.
int receive(Port& port, const std::string& localPath, const Options& options, Events& events);

// Eight CAN, ten BS and a NUL: stops the peer's sender or receiver.
void writeCancel(Port& port);

uint16_t crc16(const uint8_t* bytes, size_t n, uint16_t crc = 0);

} // namespace fx::comm::zmodem
