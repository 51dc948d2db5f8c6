#pragma once
// Reading a measurement file for a parser: a read-only handle whose open failures are told apart as the file
// drivers report them, and reads that never go past what the file holds.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace fx::filebase {

// Why a file could not be opened; the values are the file drivers' text identifiers.
enum class OpenError : int {
    None = 0,
    AccessDenied = 50000,     // also a folder or a special file given as a measurement file
    InvalidAccess = 50001,
    TooManyOpen = 50002,
    NotFound = 50003,         // and every other cause
};

// Gives back a block of Bytes, however it was had.
struct BytesRelease {
    size_t mapped = 0; // [bytes] of an anonymous mapping; 0 for a heap block
    void operator()(uint8_t* p) const;
};

// Bytes owned without being zero-filled first (a file's worth of bytes is written once by read()).
struct Bytes {
    std::unique_ptr<uint8_t[], BytesRelease> data;
    size_t size = 0;
};

class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens an existing regular file for reading; `error` says why it failed.
    static InputFile open(const std::string& path, OpenError& error);

    bool isOpen() const { return fd_ >= 0; }
    // The size when it was opened [bytes].
    uint64_t size() const { return size_; }

    // Reads up to n bytes from `offset`; fewer at the end of the file or on a read error.
    size_t readAt(uint64_t offset, uint8_t* to, size_t n);
    // The whole file, as far as the size known at open, into a new block; false when the block cannot be had.
    // Fewer bytes come when the file shrank meanwhile; what grew after the open is not read.
    bool readAll(Bytes& out);
    // false when closing fails; the handle is gone either way.
    bool close();

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

} // namespace fx::filebase
