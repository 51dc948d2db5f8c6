#pragma once
// The plug-in object of the STD file driver: one object per opened STD file. Command 10000 loads the file into
// a table generator; the file-driver commands then read its pages, variables, values, times and units, and its
// property pages mirror the file's logical table.

#include "drivers/common/TDFichero.h"
#include "drivers/common/drivercommands.h"
#include "drivers/std/reports/stdreports.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class TFileGenSTD;

namespace fx::rekord {

// Kind codes a load sets.
inline constexpr int kTipoSTD = 13;
inline constexpr int kTipoEventos = 14;
inline constexpr int kTipoEstadisticas = 15; // codes 1300, 1450, 1600, 1650 and 1700
inline constexpr int kTipoSemanal = 16;      // codes 877 to 880

// The restore point, the property pages and the command page are the file driver's (drivers/common).
class TDFicheroSTD final : public fx::filedriver::TDFichero {
public:
    // `servidor` is kept for the caller and never used.
    explicit TDFicheroSTD(void* servidor);
    ~TDFicheroSTD() override;

    int GenerarListaComandos() override;
    TFileGen* Generador() const override;

    // The file-driver commands; answers 0 for every code.
    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) override;

    // The loaded file's generator, or null.
    const TFileGenSTD* DameGenerador() const { return generador_.get(); }

    // Report tables and export packs of the loaded file.
    int DameNumeroTablas() const { return informes_.DameNumeroTablas(); }
    // The answer of 10023: the report-table count for 1000, a built table's index among the built tables, -1 for
    // anything else.
    int TransformarTabla(int codigo) const { return informes_.TransformarTabla(codigo); }
    // The answer of 601.
    int DameNumeroPacks() const { return informes_.DameNumeroPacks(); }

private:
    using Manejador = fx::filedriver::Manejador<TDFicheroSTD>;
    static std::span<const Manejador> manejadores();

    // Drops the generator, the pages, the command table, the report tables and the packs: the created state.
    void Descargar();

    // Handlers, by code.
    void CargarFichero(const Comando& c, TValorMultiple& r);
    void LeerValores(const Comando& c, TValorMultiple& r);
    void LeerTiempos(const Comando& c, TValorMultiple& r);
    void LeerUnidades(const Comando& c, TValorMultiple& r);
    void LeerNombre(const Comando& c, TValorMultiple& r);
    void LeerDefinicion(const Comando& c, TValorMultiple& r);
    void LeerIntervalos(const Comando& c, TValorMultiple& r);
    void LeerEtiquetas(const Comando& c, TValorMultiple& r);
    void CabeceraFichero(const Comando& c, TValorMultiple& r);
    void LeerInfoRegistros(const Comando& c, TValorMultiple& r);
    void LeerDecimales(const Comando& c, TValorMultiple& r);
    void Transformar(const Comando& c, TValorMultiple& r);
    void TransformarCodigoTabla(const Comando& c, TValorMultiple& r);
    void NumeroTablas(const Comando& c, TValorMultiple& r);
    void NumeroPacks(const Comando& c, TValorMultiple& r);
    // Report tables and export packs (informes.cpp).
    void NombreTabla(const Comando& c, TValorMultiple& r);
    void NumeroGrupos(const Comando& c, TValorMultiple& r);
    void Columnas(const Comando& c, TValorMultiple& r);
    void Filas(const Comando& c, TValorMultiple& r);
    void EtiquetaCasilla(const Comando& c, TValorMultiple& r);
    void CaracteristicasCasilla(const Comando& c, TValorMultiple& r);
    void ValoresCasilla(const Comando& c, TValorMultiple& r);
    void UnidadCasilla(const Comando& c, TValorMultiple& r);
    void DecimalesCasilla(const Comando& c, TValorMultiple& r);
    void PropiedadesPack(const Comando& c, TValorMultiple& r);
    void NombrePack(const Comando& c, TValorMultiple& r);
    void NombreColumna(const Comando& c, TValorMultiple& r);
    void ClaseColumna(const Comando& c, TValorMultiple& r);

    std::unique_ptr<TFileGenSTD> generador_;
    // Report tables and export packs, built at every load.
    fx::stdfile::InformesSTD informes_;
};

} // namespace fx::rekord
