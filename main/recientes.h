#pragma once
// The recent-files store: the paths of the last opened files under HKCU Software\Tessaly\Fluxara\LASTFILES,
// FILENAME1 the oldest and FILENAME<n> the newest, at most MAXFILES of them.

#include <string>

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

private:
    int entradas_ = 0;
    int maximo_ = 0;
};

} // namespace fx::fluxara
