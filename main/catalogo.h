#pragma once
// The plug-in catalogues Files.feg (file types and their drivers) and Graf.feg (the Graphs menu and the view
// buttons): each line "name-or-string-id,id,library"; only entries whose library loads and exports
// _DameObjeto are kept.

#include "framework/driver/Fabricas.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fx::loader {
class Library;
}

namespace fx::fluxara {

struct TipoFichero {
    std::string nombre; // extension (Files.feg) or menu caption (Graf.feg), UTF-8
    int32_t id = 0;
    FabricaObjeto fabrica = nullptr;
};

class TFileTipe {
public:
    // Reads the catalogue file of that name from the program folder.
    explicit TFileTipe(std::string_view catalogo);
    ~TFileTipe();
    TFileTipe(const TFileTipe&) = delete;
    TFileTipe& operator=(const TFileTipe&) = delete;

    // The open dialog's filter: "Files STD (*.STD)|*.STD|" per entry, then "All Files (*.*)|*.*".
    const std::string& DameFiltro() const { return filtro_; }
    // The names in order, each followed by a zero byte, closed by one more zero byte.
    const std::string& DameNombres() const { return nombres_; }
    // The id of the entry at a position from 0; -1 when there is no such entry.
    int DameId(int posicion) const;
    // The factory of the first entry whose name equals `nombre` in plain upper case (a-z); null when none does.
    FabricaObjeto BuscarFabrica(std::string_view nombre) const;

    const std::vector<TipoFichero>& entradas() const { return entradas_; }

private:
    std::vector<TipoFichero> entradas_;
    std::vector<std::unique_ptr<fx::loader::Library>> bibliotecas_;
    std::string filtro_;
    std::string nombres_;
};

// One catalogue line split at its first two commas; false for a line that cannot be split.
struct LineaCatalogo {
    std::string campo1, campo2, biblioteca;
};
bool partirLineaCatalogo(std::string_view linea, LineaCatalogo& partes);

// The lines of a catalogue as the reader takes them: bytes up to each LF, a CR before it dropped; reading ends
// at the end of the data or at the first line without any byte before its LF.
std::vector<std::string> lineasCatalogo(std::string_view bytes);

// The entry's name from field 1: a string id of the program's table (cut to 17 characters) when the field
// starts with a digit, else the field itself cut to 9 characters.
std::string nombreEntrada(std::string_view campo1);

} // namespace fx::fluxara
