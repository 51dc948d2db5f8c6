// A stand-in of the OEM text library that brands the XJ4 analyser's caption (text 22051, 90 characters).
#include "platform/export.h"

#include <algorithm>
#include <cstring>
#include <string>

extern "C" FX_EXPORT int cargarTexto(int id, char* buffer, int capacidad) __asm__("_CargarTexto");
extern "C" FX_EXPORT int cargarTexto(int id, char* buffer, int capacidad) {
    if (id != 22051 || capacidad <= 0) return 0;
    const std::string s = "Acme XJ4 " + std::string(81, 'x');
    const size_t n = std::min(s.size(), static_cast<size_t>(capacidad - 1));
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
