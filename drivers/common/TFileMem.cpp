/*
 * Shared base of the parsed files: it holds a tag and the file's name and offers helpers for
 * decoding and reporting. The numbers are read byte by byte, highest byte first, so the result
 * does not depend on the machine's byte order. The caller must make sure that the 2 or 4 bytes are
 * there.
 */
#include "drivers/common/TFileMem.h"

#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValor.h"
#include "platform/files.h"
#include "platform/strings.h"

#include <utility>

TFileMem::TFileMem(int tag, std::string nombre) : Tag(tag), Nombre(std::move(nombre)) {}

TFileMem::~TFileMem() = default;

int32_t TFileMem::LeerEntero32(const uint8_t* p) {
    // Only the first byte decides: 7F 00 00 01 reads as 0, while FF FF FF FE gives -2.
    if (p[0] == 0x7F || p[0] == 0x80)
        return 0;
    uint32_t v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    return static_cast<int32_t>(v);
}

uint32_t TFileMem::LeerTiempo32(const uint8_t* p) {
    const uint32_t v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    // Unlike LeerEntero32, only these two exact values become 0; 0x7F000001 is returned as it is.
    return v == 0x7FFFFFFFu || v == 0x80000000u ? 0 : v;
}

// There is no sign extension, so the result runs from 0 to 65535.
int32_t TFileMem::LeerEntero16(const uint8_t* p) { return int32_t(p[0]) << 8 | int32_t(p[1]); }

int TFileMem::AvanzarPosicion(const TValor* valor, int posicion) {
    int tamanyo = 0, numero = 0;
    valor->DameTamanyo(&tamanyo, &numero);
    // From position 10, 3 elements of size 4 lead to 22.
    return posicion + tamanyo * numero;
}

void TFileMem::LanzarExcepcion(const fx::strings::Table& textos, int categoria, int idTexto, int idFuncion) {
    // The buffers the drivers have always loaded their texts into.
    std::string dll = textos.load(0, 38);
    std::string texto = textos.load(idTexto, 158);
    std::string funcion = textos.load(idFuncion, 58);
    TSYExcepcion::LanzarExcepcion(dll.c_str(), categoria, texto.c_str(), funcion.c_str());
}

std::string TFileMem::TextoOmitidos(const fx::strings::Table& textos, const std::string& ruta,
                                    std::initializer_list<Omitido> omitidos) {
    std::string s;
    for (const Omitido& o : omitidos) {
        if (o.cuenta == 0) continue;
        std::string t = textos.text(o.idTexto);
        if (const size_t p = t.find("%1"); p != std::string::npos) t.replace(p, 2, std::to_string(o.cuenta));
        s += "\n" + t;
    }
    return s.empty() ? s : ruta + ":" + s;
}

std::string TFileMem::TextoBytesOmitidos(const fx::strings::Table& textos, const std::string& ruta, int64_t leidos,
                                         int idTexto) {
    const int64_t resto = fx::files::fileSize(ruta) - leidos;
    // With 1000 bytes in the file and 960 read, 40 are reported; nothing read or nothing left
    // gives an empty text.
    if (leidos <= 0 || resto <= 0) return {};
    return TextoOmitidos(textos, ruta, {{idTexto, static_cast<uint64_t>(resto)}});
}
