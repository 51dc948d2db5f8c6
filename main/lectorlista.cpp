/*
 * Reads a list line by line from memory or from a regular file. next() builds lines from the bytes
 * of leer(), which hides the source and holds one byte of push-back for telling CR LF from a lone
 * CR.
 */
#include "main/lectorlista.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fx::fluxara {

LectorLista::LectorLista(std::string bytes, size_t maximo) : memoria_(std::move(bytes)), maximo_(maximo) {}

LectorLista::LectorLista(std::FILE* f, size_t maximo) : fichero_(f), maximo_(maximo) {}

std::optional<LectorLista> LectorLista::abrir(const std::string& ruta, size_t maximo) {
    // Opened without waiting: a FIFO or a device named as a list must not hold the program; only a regular file
    // is read.
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat s {};
    // Both checks use the open descriptor, so the file tested is the one read; O_NONBLOCK served
    // only the open and is cleared again.
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    std::FILE* f = ::fdopen(fd, "rb");
    // Until fdopen succeeds the descriptor has no other owner, so it is closed by hand.
    if (f == nullptr) {
        ::close(fd);
        return std::nullopt;
    }
    return LectorLista(f, maximo);
}

int LectorLista::leer() {
    if (devuelto_ != EOF) {
        const int c = devuelto_;
        devuelto_ = EOF;
        return c;
    }
    if (fin_) return EOF;
    int c = EOF;
    if (fichero_) c = std::getc(fichero_.get());
    else if (pos_ < memoria_.size()) c = static_cast<unsigned char>(memoria_[pos_++]);
    // Byte 0x1A ends the list like the real end, and fin_ makes that final for later calls.
    if (c == EOF || c == 0x1A) {
        fin_ = true;
        return EOF;
    }
    return c;
}

bool LectorLista::next(std::string& linea) {
    linea.clear();
    cortada_ = false;
    int c = leer();
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = leer()) {
        if (c == '\r') {
            const int d = leer();
            if (d == '\n') break;
            // A lone CR stays in the line: "a\rb" is one line. If `d` is EOF, nothing is pushed
            // back.
            devuelto_ = d;
        }
        // An overlong line is still read to its end, so the next call starts on a fresh line: with
        // a limit of 4, "abcdef" gives "abcd" and sets cortada_.
        if (linea.size() < maximo_) linea += static_cast<char>(c);
        else cortada_ = true;
    }
    return true;
}

} // namespace fx::fluxara
