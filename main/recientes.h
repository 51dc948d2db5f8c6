#pragma once
// The recent-files store: the paths of the last opened files under HKCU Software\Tessaly\Fluxara\LASTFILES,
// FILENAME1 the oldest and FILENAME<n> the newest, at most MAXFILES of them.

#include <optional>
#include <string>
#include <vector>

namespace fx::fluxara {

class TLastOpenFiles {
public:
    // Counts FILENAME1, FILENAME2, ... up to the first one missing; a missing MAXFILES becomes the next
    // multiple of 10 above that count (10 for none, a multiple of 10 stays) and is written.
    TLastOpenFiles();

    // Entry n (from 1); false when there is no such entry.
    bool Leer(int n, std::string& ruta) const;
    bool Escribir(int n, const std::string& ruta);
    // Files a newly opened path as the newest entry; true when it was not in the list (case matters). Only
    // absolute paths are filed: false, and nothing stored, for any other.
    bool Anadir(const std::string& ruta);

    int entradas() const { return entradas_; }
    int maximo() const { return maximo_; }

    // One user action that opens many files: from Aplazar() to its Guardar() the entries are kept here and the
    // list is written once, by the last Guardar (each write syncs the disk twice). Calls nest.
    void Aplazar();
    void Guardar();

private:
    std::vector<std::string> leidas() const;
    void escribir(const std::vector<std::string>& lista, int antes);

    int entradas_ = 0;
    int maximo_ = 0;
    int aplazadas_ = 0;
    // While deferred: the list as it will be written, and how many entries the file held before.
    std::optional<std::vector<std::string>> pendiente_;
    int guardadas_ = 0;
};

} // namespace fx::fluxara
