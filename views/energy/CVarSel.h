#pragma once
// The energy counter variables the selection dialogs move between the available and the chosen lists: a file
// of the driver list, a page and a property by position, with the texts the dialogs show.

#include <memory>
#include <string>
#include <vector>

class CVarSel {
public:
    CVarSel() = default;
    CVarSel(int fichero, int pagina, int propiedad, std::string nombreFichero, std::string nombrePagina,
            std::string nombreVariable);

    // The variable line of the dialogs: page name, " | ", variable name.
    std::string Linea() const { return NombrePagina + " | " + NombreVariable; }

    int Fichero = 0;
    int Pagina = 0;
    int Propiedad = 0;
    std::string NombreFichero;
    std::string NombrePagina;
    std::string NombreVariable;
};

// An owning list of records that keeps the records of one file together.
class CSeleccionadas {
public:
    CSeleccionadas() { lista_.reserve(32); }

    int count() const { return static_cast<int>(lista_.size()); }
    // Null outside 0 .. count - 1; the record stays the list's.
    CVarSel* DameVariable(int i) const;
    // Inserts before the first record of the same file name and position, or appends when there is none.
    void EntrarVariable(std::unique_ptr<CVarSel> v);
    void BorrarVariable(int i);
    void push_back(std::unique_ptr<CVarSel> v) { lista_.push_back(std::move(v)); }

private:
    std::vector<std::unique_ptr<CVarSel>> lista_;
};

// A variable line split at its first " | " into page and variable name.
void PartirLinea(const std::string& linea, std::string* pagina, std::string* variable);
