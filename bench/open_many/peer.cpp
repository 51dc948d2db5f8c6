// The bare program the opening of a list is measured against: a Qt MDI main window shown, then each file of the
// list (one path a line, up to an empty line or CLOSE) read in pieces into memory of its own, never zero-filled,
// its records checked (check byte, time word, calendar, order) and the good ones kept, packed in place, until
// the program ends. Prints the number of records kept.
//
// usage: bench_open_many_peer LIST HEADER_BYTES RECORD_BYTES TIME_OFFSET
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Fichero {
    std::unique_ptr<uint8_t[]> bytes;
    size_t registros = 0;
};

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

bool leer(const std::string& ruta, size_t cabecera, size_t R, size_t tiempo, Fichero& f) {
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || size_t(st.st_size) < cabecera) {
        ::close(fd);
        return false;
    }
    const size_t n = size_t(st.st_size);
    f.bytes.reset(new uint8_t[n]);
    size_t hecho = 0;
    while (hecho < n) {
        const ssize_t r = ::read(fd, f.bytes.get() + hecho, std::min<size_t>(n - hecho, 1 << 20));
        if (r <= 0)
            break;
        hecho += size_t(r);
    }
    ::close(fd);
    uint8_t* destino = f.bytes.get() + cabecera;
    uint32_t anterior = 0;
    for (size_t k = 0; k < (hecho - cabecera) / R; ++k) {
        const uint8_t* r = f.bytes.get() + cabecera + k * R;
        uint8_t suma = 0;
        for (size_t j = 0; j + 1 < R; ++j)
            suma = uint8_t(suma + r[j]);
        const uint32_t t = be32(r + tiempo);
        if (uint8_t(~suma) != r[R - 1] || t < 10000 || t <= anterior)
            continue;
        const unsigned mes = (t >> 22) & 0xF, dia = (t >> 17) & 0x1F, hora = (t >> 12) & 0x1F,
                       minuto = (t >> 6) & 0x3F, segundo = t & 0x3F;
        if (mes < 1 || mes > 12 || dia == 0 || hora > 23 || minuto > 59 || segundo > 59)
            continue;
        anterior = t;
        if (destino != r)
            std::copy(r, r + R, destino);
        destino += R;
        ++f.registros;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_open_many_peer LIST HEADER_BYTES RECORD_BYTES TIME_OFFSET\n");
        return 2;
    }
    QApplication app(argc, argv);
    QMainWindow ventana;
    ventana.setCentralWidget(new QMdiArea);
    ventana.resize(1280, 800);
    ventana.show();
    QApplication::processEvents();
    const size_t cabecera = std::strtoul(argv[2], nullptr, 10), R = std::strtoul(argv[3], nullptr, 10),
                 tiempo = std::strtoul(argv[4], nullptr, 10);
    std::vector<Fichero> abiertos;
    std::ifstream lista(argv[1]);
    size_t registros = 0;
    for (std::string linea; std::getline(lista, linea);) {
        if (!linea.empty() && linea.back() == '\r')
            linea.pop_back();
        if (linea.empty() || linea == "CLOSE")
            break;
        Fichero f;
        if (!leer(linea, cabecera, R, tiempo, f)) {
            std::fprintf(stderr, "cannot read %s\n", linea.c_str());
            return 1;
        }
        registros += f.registros;
        abiertos.push_back(std::move(f));
    }
    QApplication::processEvents();
    std::printf("%zu\n", registros);
    return 0;
}
