#pragma once
// The viewer table: for each viewer number the entry points of the viewer library that serves it, from the
// catalogue Viewers.beg in the program folder or, without it, from the built-in list.

#include "framework/driver/Lensdock.h"

#include <string>
#include <string_view>
#include <vector>

namespace fx::viewers {

inline constexpr int kNumeroVisores = 20; // viewer numbers 0 to 19
inline constexpr size_t kMaxEntrada = 99; // characters of one catalogue entry

struct EntradaCatalogo {
    int numero;
    std::string libreria;
};

// The entries of a catalogue text: separated by white space, each "mark,number,library" (the mark is not
// read; the library is the rest after the second comma), up to a Ctrl-Z. Entries out of the catalogue's
// limits (longer than 99 characters, fewer than two commas, a number that is not a decimal integer from 0 to
// 19, no library name) are skipped.
std::vector<EntradaCatalogo> leerCatalogo(std::string_view texto);

struct FilaViewer {
    CreadorViewer dameViewer = nullptr;
    CreadorViewer dameMViewer = nullptr;
    void* dameViewerP = nullptr;  // looked up and kept; not called
    void* dameMViewerP = nullptr; // looked up and kept; not called
    LanzadorViewerModal lanzarModal = nullptr;
    LanzadorViewer lanzar = nullptr;
};

// The process's table, filled on first use; the libraries stay loaded for the rest of the process.
const FilaViewer* filaViewer(int numero);

} // namespace fx::viewers
