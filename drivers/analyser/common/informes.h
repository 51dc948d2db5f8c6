#pragma once
// The report pages of the analyser drivers (commands 201-210): fixed layouts of groups of cells, each cell with a
// label, display characteristics and the source (table, property) of its value, on a grid of at most 10 groups,
// 20 rows and 10 columns. Outside what is stored, the zero group and the zero cell answer.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fx::analyser {

struct CasillaInforme {
    std::string etiqueta;
    std::vector<int32_t> caracteristicas; // at most 4
    int tabla = -1;                       // source of the value; -1 none
    int propiedad = -1;
};

struct GrupoInforme {
    int32_t filas[3] = {};
    int32_t columnas = 0;   // 0 for a spacer group
    int32_t anchos[10] = {}; // [% of the page width]
};

class GraficaInforme {
public:
    static constexpr int kGrupos = 10;
    static constexpr int kFilas = 20;
    static constexpr int kColumnas = 10;

    GraficaInforme();
    void Vaciar();

    std::string nombre;
    int numeroGrupos = 0;

    // The zero group beyond the groups in use.
    const GrupoInforme& Grupo(int grupo) const;
    GrupoInforme* ModGrupo(int grupo);
    // The zero cell outside the grid or the groups in use.
    const CasillaInforme& Casilla(int grupo, int fila, int columna) const;
    // Null outside the grid.
    CasillaInforme* ModCasilla(int grupo, int fila, int columna);

private:
    GrupoInforme grupos_[kGrupos];
    std::vector<CasillaInforme> casillas_;
};

// An export pack (commands 600-606): (table, property) columns and their names by ClaveNombre.
struct Packet {
    static constexpr size_t kMaxColumnas = 250;
    std::vector<int32_t> items;
    std::map<int, std::string> nombres;

    // false when the pack is full.
    bool Anadir(int tabla, int propiedad, std::string nombre);
};

} // namespace fx::analyser
