#include "drivers/common/filebytes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace fx::filebase {

namespace {
OpenError classify(int err) {
    switch (err) {
    case EACCES:
    case EPERM:
    case EISDIR:
        return OpenError::AccessDenied;
    case EINVAL:
        return OpenError::InvalidAccess;
    case EMFILE:
    case ENFILE:
        return OpenError::TooManyOpen;
    default:
        return OpenError::NotFound;
    }
}
constexpr size_t kHugePage = size_t(2) << 20; // [bytes]

// A large file is read into memory of 2 MiB pages: a year's recording is otherwise tens of thousands of page
// faults, about half the time of its load. Null when the mapping cannot be had.
uint8_t* mapHuge(size_t n, size_t& mapped) {
    const size_t len = (n + kHugePage - 1) / kHugePage * kHugePage;
    void* raw = ::mmap(nullptr, len + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    // Trim to a 2 MiB boundary, so that every page of the block can be a huge one.
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start)
        ::munmap(raw, aligned - start);
    if (const size_t tail = kHugePage - (aligned - start))
        ::munmap(reinterpret_cast<void*>(aligned + len), tail);
    ::madvise(reinterpret_cast<void*>(aligned), len, MADV_HUGEPAGE);
    mapped = len;
    return reinterpret_cast<uint8_t*>(aligned);
}
} // namespace

namespace {
// The whole pages inside [p, p + n): first and length, nothing when none lies inside.
std::pair<uintptr_t, size_t> paginasDentro(const uint8_t* p, size_t n) {
    static const uintptr_t pagina = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t a = (reinterpret_cast<uintptr_t>(p) + pagina - 1) / pagina * pagina;
    const uintptr_t b = (reinterpret_cast<uintptr_t>(p) + n) / pagina * pagina;
    return b > a ? std::pair{a, size_t(b - a)} : std::pair{uintptr_t(0), size_t(0)};
}
} // namespace

void releasePages(const uint8_t* p, size_t n) {
    // Only ever on a private read-only file mapping, where a page dropped is the file's page again.
    if (const auto [a, len] = paginasDentro(p, n); len)
        ::madvise(reinterpret_cast<void*>(a), len, MADV_DONTNEED);
}

void fetchPages(const uint8_t* p, size_t n) {
    // The partial pages at either end as well: they are part of the bytes asked for.
    static const uintptr_t pagina = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t a = reinterpret_cast<uintptr_t>(p) / pagina * pagina;
    const uintptr_t b = reinterpret_cast<uintptr_t>(p) + n;
    if (n && ::madvise(reinterpret_cast<void*>(a), b - a, MADV_POPULATE_READ) != 0) {
        // a kernel without it: the reads fault the pages in themselves
    }
}

bool InputFile::map(Bytes& out) {
    out = Bytes();
    if (fd_ < 0 || size_ == 0 || size_ > SIZE_MAX)
        return false;
    const size_t n = static_cast<size_t>(size_);
    void* p = ::mmap(nullptr, n, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (p == MAP_FAILED)
        return false;
    out.data = std::unique_ptr<uint8_t[], BytesRelease>(static_cast<uint8_t*>(p), BytesRelease{n, true});
    out.size = n;
    return true;
}

void BytesRelease::operator()(uint8_t* p) const {
    if (mapped)
        ::munmap(p, mapped);
    else
        delete[] p;
}

InputFile::~InputFile() { close(); }

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
    }
    return *this;
}

InputFile InputFile::open(const std::string& path, OpenError& error) {
    InputFile f;
    error = OpenError::None;
    // O_NONBLOCK keeps a FIFO given by mistake from blocking the open; it is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = classify(errno);
        return f;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = OpenError::AccessDenied; // a folder cannot be opened as a file
        return f;
    }
    f.fd_ = fd;
    f.size_ = static_cast<uint64_t>(st.st_size);
    return f;
}

size_t InputFile::readAt(uint64_t offset, uint8_t* to, size_t n) {
    size_t done = 0;
    while (fd_ >= 0 && done < n) {
        ssize_t r = ::pread(fd_, to + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += static_cast<size_t>(r);
    }
    return done;
}

bool InputFile::readAll(Bytes& out) {
    GradualRead lectura;
    if (!lectura.start(*this)) {
        out = Bytes();
        return false;
    }
    lectura.ensure(SIZE_MAX);
    out = lectura.finish();
    return true;
}

// A large file's block is filled by two threads of its own while the parser works: one faults the pages in, as
// the kernel zero-fills each fresh page (most of a read's time), without writing to them; the other reads the file
// into them. The parser waits only for bytes it has reached and parses each part while it is still in the cache.
struct GradualRead::Ahead {
    static constexpr size_t kPart = size_t(512) << 10; // [bytes]
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable arrived;
    size_t read = 0;    // [bytes] from the start; under mutex
    bool ended = false; // under mutex
    std::thread prefault, reader;

    Ahead(InputFile& file, uint8_t* block, size_t n, size_t mapped) {
        prefault = std::thread([this, block, mapped] {
            for (size_t done = 0; done < mapped && !stop.load(std::memory_order_relaxed); done += kHugePage)
                if (::madvise(block + done, std::min(kHugePage, mapped - done), MADV_POPULATE_WRITE) != 0)
                    return; // a kernel without it: the reads fault the pages in themselves
        });
        try {
            reader = std::thread([this, &file, block, n] {
                size_t pos = 0;
                bool cut = false;
                while (pos < n && !cut && !stop.load(std::memory_order_relaxed)) {
                    const size_t want = std::min(kPart, n - pos);
                    const size_t got = file.readAt(pos, block + pos, want);
                    pos += got;
                    cut = got < want; // the file shrank since the open, or cannot be read further
                    std::lock_guard<std::mutex> l(mutex);
                    read = pos;
                    arrived.notify_all();
                }
                std::lock_guard<std::mutex> l(mutex);
                ended = true;
                arrived.notify_all();
            });
        } catch (...) {
            stop = true;
            prefault.join();
            throw;
        }
    }
    // At least the first n bytes, or all there are.
    size_t wait(size_t n) {
        std::unique_lock<std::mutex> l(mutex);
        arrived.wait(l, [&] { return read >= n || ended; });
        return read;
    }
    // Stops both threads; the bytes read so far.
    size_t end() {
        stop = true;
        if (reader.joinable())
            reader.join();
        if (prefault.joinable())
            prefault.join();
        return read;
    }
    ~Ahead() { end(); }
};

GradualRead::GradualRead() = default;

GradualRead::~GradualRead() { reset(); }

void GradualRead::reset() {
    ahead_.reset();
    file_ = nullptr;
    bytes_ = Bytes();
    capacity_ = 0;
    ended_ = false;
}

bool GradualRead::start(InputFile& file) {
    reset();
    if (file.size() > SIZE_MAX)
        return false;
    const size_t n = static_cast<size_t>(file.size());
    size_t mapped = 0;
    uint8_t* block = nullptr;
    if (n >= 4 * kHugePage)
        block = mapHuge(n, mapped);
    if (!block)
        block = new (std::nothrow) uint8_t[n ? n : 1];
    if (!block)
        return false;
    bytes_.data = std::unique_ptr<uint8_t[], BytesRelease>(block, BytesRelease{mapped});
    file_ = &file;
    capacity_ = n;
    if (mapped) {
        try {
            ahead_ = std::make_unique<Ahead>(file, block, n, mapped);
        } catch (const std::system_error&) {
            // no threads to be had: ensure reads on the caller's thread
        }
    }
    return true;
}

size_t GradualRead::ensure(size_t n) {
    if (ahead_) {
        bytes_.size = ahead_->wait(std::min(n, capacity_));
        return bytes_.size;
    }
    // Whole huge pages at a time: few reads, and a part small enough to stay in the cache until it is parsed.
    constexpr size_t kPaso = kHugePage;
    while (!ended_ && bytes_.size < n && bytes_.size < capacity_) {
        const size_t objetivo = std::max(n, bytes_.size + kPaso);
        const size_t hasta =
            objetivo >= capacity_ ? capacity_ : std::min(capacity_, (objetivo + kPaso - 1) / kPaso * kPaso);
        const size_t pedidos = hasta - bytes_.size;
        const size_t leidos = file_->readAt(bytes_.size, bytes_.data.get() + bytes_.size, pedidos);
        bytes_.size += leidos;
        ended_ = leidos < pedidos; // the file shrank since the open, or cannot be read further
    }
    return bytes_.size;
}

Bytes GradualRead::finish() {
    if (ahead_)
        bytes_.size = ahead_->end();
    ahead_.reset();
    Bytes done = std::move(bytes_);
    reset();
    return done;
}

bool InputFile::close() {
    if (fd_ < 0)
        return true;
    int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
}

} // namespace fx::filebase
