#pragma once
// The harmonics exports: one row per recorded spectrum with, for each phase series holding data, its
// fundamental and every order of the spectrum. Harmonics of voltages and currents (kind 3), interharmonics
// (kind 21) and current harmonics with the neutral (kind 16) differ in texts and settings only; a series of
// kind 13 (harmonics) or 17 (voltage bands) is written without fundamentals, bands named by their limits.

#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "views/export/TWExportarGenerica.h"
#include "views/shared/ColumnasSeries.h"

#include <string>
#include <vector>

namespace fx::exportar {

class TWMiExportarArmonicos : public TWExportarGenerica {
public:
    enum class Clase { ARM, IARM, ARMAN, ARMH24 };

    TWMiExportarArmonicos(const ContextoExportacion& contexto, fx::views::ColumnasSeries& columnas, Clase clase);

    void Agrupar(int) override {}

private:
    void LeerDecimales();
    void MarcarColumnas();
    bool MismoNombre() const;
    std::string DameNombre(int i) const;
    std::string DameTitulo() const;
    std::string DameUnidadArmonico(int i) const;
    int DecimalesFundamental(int i) const;
    std::string TextoOrden(int j, int primero, int ultimo) const;
    bool Comprobar();
    void EscribirFichero();

    Clase clase_;
    std::vector<std::vector<double>> valores_, fundamentales_;
    std::vector<double> ordenes_, limites_;
    std::vector<std::string> nombres_, unidades_;
    std::vector<int> decimales_;
    std::vector<TTiempo> tiempos_;
    bool hayOrdenes_ = false;
    bool bandas_ = false; // kind 17: the x values are the bands' upper limits [V]
    int DecimalesV = 0, DecimalesA = 0, DecimalesAN = 0;
    bool ColumnaConDatos[6] = {};
    TValorMultiple Fuentes;
};

} // namespace fx::exportar
