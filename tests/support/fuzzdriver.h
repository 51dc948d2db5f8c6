#pragma once
// What the driver fuzz harnesses share: a folder for the inputs and the settings the drivers read and create,
// the input written there as a file, and commands sent with only the suite's exception caught, their answers
// touched so that nothing is optimised away.

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <unistd.h>

namespace fxfuzz {

inline volatile double sumidero = 0;

inline std::string& carpeta() {
    static std::string c;
    return c;
}

// A fresh folder, removed at exit, that the drivers take as their settings and data home.
inline void prepararCarpeta(const char* nombre) {
    // In memory where the machine has it: the input is written and read as a file for every run.
    const char* tmp = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/" : "/tmp/";
    std::string plantilla = std::string(tmp) + nombre + ".XXXXXX";
    const char* c = mkdtemp(plantilla.data());
    if (!c)
        std::abort();
    carpeta() = c;
    std::atexit([] { std::filesystem::remove_all(carpeta()); });
    setenv("FLUXARA_CONFIG_HOME", c, 1);
    setenv("FLUXARA_DATA", c, 1);
}

// The input as the file `nombre` of the folder; its path.
inline std::string escribir(std::span<const uint8_t> bytes, const std::string& nombre) {
    const std::string ruta = carpeta() + "/" + nombre;
    FILE* f = std::fopen(ruta.c_str(), "wb");
    if (!f)
        std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        std::abort();
    std::fclose(f);
    return ruta;
}

inline TValorMultiple enviar(DrivFlex& d, int codigo, std::initializer_list<int32_t> enteros,
                             const std::string* texto = nullptr) {
    Comando c(codigo);
    if (texto) {
        const TValor v(texto->c_str(), 1, static_cast<int>(texto->size() + 1), TIPO_TEXTO);
        c.EntrarParam(&v);
    }
    for (int32_t x : enteros) {
        const TValor v(&x, 4, 1, TIPO_ENTERO);
        c.EntrarParam(&v);
    }
    TValorMultiple r;
    try {
        d.ProgCom(&c, &r, 0, nullptr);
    } catch (const TSYExcepcion&) {
    }
    for (int i = 0; i < r.ObtNumArrays(); ++i) {
        r.Posicionar(i);
        sumidero = sumidero + static_cast<double>(r.DameBytes());
    }
    return r;
}

// The first int32 of an answer; -1 without one.
inline int entero(TValorMultiple& r) {
    r.Posicionar(0);
    const void* p = r.DamePuntero();
    int32_t x = -1;
    if (p && r.DameBytes() >= 4)
        std::memcpy(&x, p, 4);
    return x;
}

// One part of a long sweep of commands: the sends numbered parte, parte + partes, ... of it, the part chosen by
// a hash of the input. Every mutation then tries another part, and a finding repeats from its input alone; a
// whole sweep per input ran at a few executions a second.
class Reparto {
public:
    Reparto(std::span<const uint8_t> bytes, unsigned partes) : partes_(partes) {
        uint32_t h = 2166136261u;
        for (uint8_t b : bytes)
            h = (h ^ b) * 16777619u;
        parte_ = h % partes;
    }
    // The command, when its turn in the sweep falls in this part.
    void enviar(DrivFlex& d, int codigo, std::initializer_list<int32_t> enteros) {
        if (n_++ % partes_ == parte_)
            fxfuzz::enviar(d, codigo, enteros);
    }

private:
    unsigned partes_;
    unsigned parte_ = 0;
    unsigned n_ = 0;
};

} // namespace fxfuzz
