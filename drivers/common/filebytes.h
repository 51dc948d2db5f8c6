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
    size_t mapped = 0;   // [bytes] of a mapping; 0 for a heap block
    bool file = false;   // a read-only mapping of the file itself
    void operator()(uint8_t* p) const;
};

// Bytes owned without being zero-filled first (a file's worth of bytes is written once by read()), or the file
// itself mapped read-only.
struct Bytes {
    std::unique_ptr<uint8_t[], BytesRelease> data;
    size_t size = 0;
    bool fromFile() const { return data && data.get_deleter().file; }
};

// For bytes of a file mapping only (Bytes::fromFile): the whole pages inside [p, p + n) leave the process's
// memory and are read again from the file when next touched; their values do not change.
void releasePages(const uint8_t* p, size_t n);
// For bytes of a file mapping only: the pages of [p, p + n) brought in at once, where touching them one by one
// would fault each.
void fetchPages(const uint8_t* p, size_t n);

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
    // The whole file, as far as the size known at open, mapped read-only (a large file kept in memory only
    // for the pages in use: see releasePages); false when it cannot be mapped (read it then).
    bool map(Bytes& out);
    // false when closing fails; the handle is gone either way.
    bool close();

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

// A file read into one block a part at a time while its parser works (a large block by threads of its own, a
// small one as the parser asks): each part is parsed while it is still in the cache, where a whole read first
// would have the parser walk every byte again from memory. Reads go no further than the size known at the open,
// as readAll's.
class GradualRead {
public:
    GradualRead();
    ~GradualRead();
    GradualRead(const GradualRead&) = delete;
    GradualRead& operator=(const GradualRead&) = delete;

    // The block for `file`, which must outlive the reads; false when it cannot be had.
    bool start(InputFile& file);
    const uint8_t* data() const { return bytes_.data.get(); }
    // The size known at the open [bytes]: the most the block will hold.
    size_t capacity() const { return capacity_; }
    // Reads on until at least the first n bytes are in (fewer at the end of the file) and answers how many are.
    size_t ensure(size_t n);
    // The block and what was read into it; the reads end.
    Bytes finish();

private:
    struct Ahead;
    void reset();

    InputFile* file_ = nullptr;
    Bytes bytes_;
    size_t capacity_ = 0;
    bool ended_ = false;
    std::unique_ptr<Ahead> ahead_;
};

} // namespace fx::filebase
