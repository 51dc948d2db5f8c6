#include "drivers/common/filebytes.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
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
} // namespace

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
    out.data.reset();
    out.size = 0;
    if (size_ > SIZE_MAX)
        return false;
    out.data.reset(new (std::nothrow) uint8_t[size_ ? size_ : 1]);
    if (!out.data)
        return false;
    out.size = readAt(0, out.data.get(), static_cast<size_t>(size_));
    return true;
}

bool InputFile::close() {
    if (fd_ < 0)
        return true;
    int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
}

} // namespace fx::filebase
