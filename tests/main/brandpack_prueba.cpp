// A stand-in of the OEM text library: a product name of 100 characters, a version, and no fax.
#include "platform/export.h"

#include <cstring>
#include <string>

namespace {
std::string texto(int id) {
    switch (id) {
    case 22050: {
        std::string s;
        for (int i = 0; i < 100; ++i)
            s += static_cast<char>('0' + i % 10);
        return s;
    }
    case 22052: return "Tessaly Instruments";
    case 22053: return "Calle Mayor 1";
    case 22055: return "Tel. 555 0100";
    case 22057: return "V 2.1";
    default: return {};
    }
}
} // namespace

extern "C" FX_EXPORT int cargarTexto(int id, char* buffer, int capacidad) __asm__("_CargarTexto");
extern "C" FX_EXPORT int cargarTexto(int id, char* buffer, int capacidad) {
    const std::string s = texto(id);
    if (capacidad <= 0 || s.empty())
        return 0;
    const size_t n = std::min(s.size(), static_cast<size_t>(capacidad - 1));
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
