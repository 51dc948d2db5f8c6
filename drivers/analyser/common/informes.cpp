#include "drivers/analyser/common/informes.h"

#include "drivers/analyser/common/unidades.h"

namespace fx::analyser {

namespace {
const GrupoInforme kGrupoCero{};
const CasillaInforme kCasillaCero{};
} // namespace

GraficaInforme::GraficaInforme() : casillas_(size_t(kGrupos) * kFilas * kColumnas) {}

void GraficaInforme::Vaciar() { *this = GraficaInforme(); }

const GrupoInforme& GraficaInforme::Grupo(int grupo) const {
    return grupo >= 0 && grupo < numeroGrupos && grupo < kGrupos ? grupos_[grupo] : kGrupoCero;
}

GrupoInforme* GraficaInforme::ModGrupo(int grupo) { return grupo >= 0 && grupo < kGrupos ? &grupos_[grupo] : nullptr; }

const CasillaInforme& GraficaInforme::Casilla(int grupo, int fila, int columna) const {
    if (grupo < 0 || grupo >= numeroGrupos || grupo >= kGrupos || fila < 0 || fila >= kFilas || columna < 0 ||
        columna >= kColumnas)
        return kCasillaCero;
    return casillas_[(size_t(grupo) * kFilas + size_t(fila)) * kColumnas + size_t(columna)];
}

CasillaInforme* GraficaInforme::ModCasilla(int grupo, int fila, int columna) {
    if (grupo < 0 || grupo >= kGrupos || fila < 0 || fila >= kFilas || columna < 0 || columna >= kColumnas)
        return nullptr;
    return &casillas_[(size_t(grupo) * kFilas + size_t(fila)) * kColumnas + size_t(columna)];
}

bool Packet::Anadir(int tabla, int propiedad, std::string nombre) {
    if (items.size() / 2 >= kMaxColumnas)
        return false;
    items.push_back(tabla);
    items.push_back(propiedad);
    if (!nombre.empty())
        nombres[ClaveNombre(tabla, propiedad)] = std::move(nombre);
    return true;
}

} // namespace fx::analyser
