/*
 * Turns the catalogue text into entries, and the entries into a table of twenty rows holding the
 * entry points found in the viewer libraries. leerCatalogo cuts the text at white space and passes
 * each piece to leerEntrada and leerNumero, which reject what the table cannot hold. The table is
 * a static inside filaViewer, so the first call reads the catalogue and loads the libraries, and
 * later calls only index it.
 */
#include "framework/viewers/Lensdock/Catalogo.h"

#include "platform/files.h"
#include "platform/loader.h"

#include <array>
#include <optional>

namespace fx::viewers {

namespace {

bool esBlanco(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The viewer number of an entry: a decimal integer filling the whole field, from 0 to 19.
bool leerNumero(std::string_view campo, int* numero) {
    // One leading plus is accepted, while a minus fails the digit test: "+7" gives 7 and "-7" is
    // refused.
    if (!campo.empty() && campo.front() == '+') campo.remove_prefix(1);
    if (campo.empty()) return false;
    int n = 0;
    for (char c : campo) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
        // Tested after each digit, so n never passes 199 and a long run of digits cannot overflow;
        // leading zeros are harmless, "0012" gives 12.
        if (n >= kNumeroVisores) return false;
    }
    *numero = n;
    return true;
}

bool leerEntrada(std::string_view entrada, EntradaCatalogo* leida) {
    if (entrada.size() > kMaxEntrada) return false;
    const size_t coma1 = entrada.find(',');
    if (coma1 == std::string_view::npos) return false;
    const size_t coma2 = entrada.find(',', coma1 + 1);
    if (coma2 == std::string_view::npos) return false;
    if (!leerNumero(entrada.substr(coma1 + 1, coma2 - coma1 - 1), &leida->numero)) return false;
    leida->libreria = std::string(entrada.substr(coma2 + 1));
    return !leida->libreria.empty();
}

// The built-in list, for an installation without Viewers.beg.
const EntradaCatalogo kIncorporados[] = {
    {1, "Kolens.qlx"}, {2, "Marlens.qlx"}, {3, "Varlens.qlx"}, {4, "Listlens.qlx"}, {5, "Setuplens.qlx"},
};

struct Tabla {
    std::array<FilaViewer, kNumeroVisores> filas;
    std::vector<fx::loader::Library> librerias;

    void cargar(const EntradaCatalogo& e) {
        FilaViewer& fila = filas[e.numero];
        auto lib = fx::loader::Library::load(e.libreria);
        if (!lib) {
            // The rest of the row stays as an earlier entry left it.
            fila.dameViewer = nullptr;
            return;
        }
        fila.dameViewer = lib.entry<fx::ViewerForm*(void*, DrivFlex*, DrivFlex*)>(kSimboloDameViewer);
        fila.dameMViewer = lib.entry<fx::ViewerForm*(void*, DrivFlex*, DrivFlex*)>(kSimboloDameMViewer);
        fila.dameViewerP = lib.find(kSimboloDameViewerP);
        fila.dameMViewerP = lib.find(kSimboloDameMViewerP);
        fila.lanzarModal = lib.entry<int(fx::ViewerForm*)>(kSimboloLanzarModal);
        fila.lanzar = lib.entry<void(fx::ViewerForm*)>(kSimboloLanzar);
        // The row's pointers lead into the library, so the table keeps it for as long as the row.
        librerias.push_back(std::move(lib));
    }

    Tabla() {
        const std::string ruta = fx::files::programFile(kCatalogo);
        const auto texto = ruta.empty() ? std::nullopt : fx::files::readAll(ruta);
        // A catalogue that can be read replaces the built-in list altogether: an empty one leaves
        // every row without entry points.
        if (texto) {
            for (const auto& e : leerCatalogo(*texto))
                cargar(e);
        } else {
            for (const auto& e : kIncorporados)
                cargar(e);
        }
    }
};

} // namespace

std::vector<EntradaCatalogo> leerCatalogo(std::string_view texto) {
    const size_t ctrlZ = texto.find('\x1a');
    if (ctrlZ != std::string_view::npos) texto = texto.substr(0, ctrlZ);
    std::vector<EntradaCatalogo> entradas;
    size_t i = 0;
    while (i < texto.size()) {
        while (i < texto.size() && esBlanco(texto[i]))
            ++i;
        const size_t inicio = i;
        while (i < texto.size() && !esBlanco(texto[i]))
            ++i;
        EntradaCatalogo e;
        // White space at the end of the text leaves an empty piece here, which is passed over.
        if (i > inicio && leerEntrada(texto.substr(inicio, i - inicio), &e)) entradas.push_back(std::move(e));
    }
    return entradas;
}

const FilaViewer* filaViewer(int numero) {
    // Read once, on the first viewer asked for, so that no library is opened while this one is being loaded.
    static const Tabla tabla;
    // Null means a number outside the table; a number inside it without a library still gets a
    // row, with null creators, and CrearForma tells the two cases apart.
    if (numero < 0 || numero >= kNumeroVisores) return nullptr;
    return &tabla.filas[numero];
}

} // namespace fx::viewers
