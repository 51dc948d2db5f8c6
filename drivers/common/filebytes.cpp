#include "drivers/common/filebytes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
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

// The kernel zero-fills each fresh page as it is first written, which is most of a large file's read; a thread of
// its own faults the block's pages in ahead of the reads, without writing to them, so the two overlap.
struct GradualRead::Prefault {
    std::atomic<bool> stop{false};
    std::thread thread;

    Prefault(uint8_t* block, size_t n) {
        thread = std::thread([this, block, n] {
            for (size_t done = 0; done < n && !stop.load(std::memory_order_relaxed); done += kHugePage)
                if (::madvise(block + done, std::min(kHugePage, n - done), MADV_POPULATE_WRITE) != 0)
                    return; // a kernel without it: the reads fault the pages in themselves
        });
    }
    ~Prefault() {
        stop = true;
        thread.join();
    }
};

GradualRead::GradualRead() = default;

GradualRead::~GradualRead() { reset(); }

void GradualRead::reset() {
    prefault_.reset();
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
            prefault_ = std::make_unique<Prefault>(block, mapped);
        } catch (const std::system_error&) {
            // no thread to be had: the reads fault the pages in themselves
        }
    }
    return true;
}

size_t GradualRead::ensure(size_t n) {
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
    prefault_.reset();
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
