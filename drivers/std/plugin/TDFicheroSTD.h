#pragma once
// The plug-in object of the STD file driver: one object per opened STD file. Command 10000 loads the file into
// a table generator; the file-driver commands then read its pages, variables, values, times and units, and its
// property pages mirror the file's logical table.

#include "drivers/common/drivercommands.h"
#include "drivers/std/reports/stdreports.h"
#include "framework/driver/DrivFlexBasico.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class TFileGenSTD;

namespace fx::rekord {

class TablaComandosFicheroSTD;

// Kind codes a load sets.
inline constexpr int kTipoSTD = 13;
inline constexpr int kTipoEventos = 14;
inline constexpr int kTipoEstadisticas = 15; // codes 1300, 1450, 1600, 1650 and 1700
inline constexpr int kTipoSemanal = 16;      // codes 877 to 880

class TDFicheroSTD final : public DrivFlexBasico {
public:
    // `servidor` is kept for the caller and never used.
    explicit TDFicheroSTD(void* servidor);
    ~TDFicheroSTD() override;

    // Only page 0's first three properties carry values: description, alias and the file's path. Reading a
    // negative page presses the command button numbered by the property.
    int SetProperty(int pagina, int propiedad, const char* texto) override;
    int GetProperty(int pagina, int propiedad, std::string* texto) override;
    int SetProperty(int pagina, int propiedad, int valor) override;
    int GetProperty(int pagina, int propiedad, int* valor) override;

    int GenerarListaComandos() override;

    // The restore point: description, alias and the loaded file's path.
    void SalvarVariables() override;
    void RecuperarVariables() override;
    // Button 0 confirms (SalvarVariables), 1 undoes (RecuperarVariables); *hecho tells whether one acted.
    void SetComandos(int boton, int* hecho) override;

    // The file-driver commands; answers 0 for every code.
    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) override;

    // The command page and one property page per page of the logical table, replacing any earlier ones.
    int GenerarTablas(TTablaLogica* tabla) override;
    void ConstruirTablas(const TTablaLogica& tabla);

    // The restore point's path (empty until one is taken with a file loaded).
    const std::string& DameRuta() const { return rutaGuardada_; }
    // Replaces the path the loaded file records (nothing is read again); nothing without a file.
    void ModRuta(const char* ruta);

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

    std::string descripcionGuardada_;
    std::string aliasGuardado_;
    std::string rutaGuardada_;
    std::unique_ptr<TFileGenSTD> generador_;
    std::unique_ptr<TablaComandosFicheroSTD> comandos_;
    // Report tables and export packs, built at every load.
    fx::stdfile::InformesSTD informes_;
};

} // namespace fx::rekord
