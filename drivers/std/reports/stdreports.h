#pragma once
// The report tables and export packs of a loaded STD file.
//
// Report tables are fixed printable layouts (average, maximum and minimum values, energies, quality values,
// flicker, harmonics per phase, DC, maximum demand, unbalance, neutral-current harmonics, and two statistics
// tables) made of groups of cells; each cell holds a label, a few layout numbers for the data-table view (its
// characteristics) and, when it shows data, the page and property of a variable. The data-table view reads them
// with commands 201-210 and fills each data cell with the variable's values, units and decimals.
//
// Export packs are lists of (page, property) columns that the text export writes to one file each (600-606).
//
// Only the tables a file has are built, and a table's cells are allocated group by group as they are written.

#include "drivers/common/drivercommands.h"
#include "drivers/std/series/stdunidades.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TFileGenSTD;
class TFileSTD;
class TValorMultiple;

namespace fx::stdfile {

inline constexpr int kTablasInforme = 15; // table codes 0-14
inline constexpr int kGruposInforme = 10;
inline constexpr int kFilasInforme = 20;
inline constexpr int kColumnasInforme = 10;
inline constexpr int kCaracteristicasInforme = 5;
inline constexpr int kPacksExportacion = 8;

// Table codes.
enum CodigoTabla : int {
    kTablaMedia = 0,
    kTablaMaxima = 1,
    kTablaMinima = 2,
    kTablaEnergia = 3,
    kTablaCalidad = 4,
    kTablaFlicker = 5,
    kTablaArmonicosFase1 = 6, // 7 and 8: phases 2 and 3
    kTablaContinua = 9,
    kTablaMaximaDemanda = 10,
    kTablaDesequilibrio = 11,
    kTablaArmonicosNeutro = 12,
    kTablaRegistros = 13,
    kTablaRegistrosSinEventos = 14,
};

// The answer of 10023 that asks for the number of tables.
inline constexpr int kCodigoNumeroTablas = 1000;

// Besides the special pages of the command set (drivercommands.h), the label cells of a harmonics table that
// take its phase.
inline constexpr int kPaginaFaseTabla = -100;

struct CasillaInforme {
    std::string etiqueta; // at most 63 bytes
    int16_t numeroCaracteristicas = 0;
    std::array<int16_t, kCaracteristicasInforme> caracteristicas{};
    int16_t pagina = -1;    // page index, or a special page (-2, -3, -100, 1525, 13000); -1 none
    int16_t propiedad = -1; // variable index, or a special property; -1 none

    bool TieneVariable() const { return pagina != -1 || propiedad != -1; }
};

struct GrupoInforme {
    std::array<int32_t, 3> filas{}; // the first is the number of rows in use
    int32_t columnas = 0;
    std::array<int32_t, kColumnasInforme> anchos{}; // [%]
};

class TablaInforme {
public:
    explicit TablaInforme(int codigo) : codigo_(codigo) {}

    int DameCodigo() const { return codigo_; }

    std::string nombre; // at most 99 bytes
    int32_t numeroGrupos = 0;
    std::array<GrupoInforme, kGruposInforme> grupos{};

    // Cell (group, row, column), indices in range. A cell never written reads as the empty cell without a
    // variable.
    CasillaInforme& Casilla(int grupo, int fila, int columna);
    const CasillaInforme& Casilla(int grupo, int fila, int columna) const;

private:
    using Celdas = std::array<CasillaInforme, kFilasInforme * kColumnasInforme>;
    int codigo_;
    std::array<std::unique_ptr<Celdas>, kGruposInforme> celdas_;
};

// The tables of the codes a loaded file has, in code order; `presentes` receives which codes exist.
// `todasTablas` (TODASTABLAS) publishes the energy, flicker and unbalance tables; `elecciones`, the unit choices
// the labels are written with.
std::vector<std::unique_ptr<TablaInforme>> ConstruirTablasInforme(TFileGenSTD& generador, bool todasTablas,
                                                                  const Elecciones& elecciones,
                                                                  std::array<bool, kTablasInforme>& presentes);

// The export packs of a loaded file: (page, property) pairs, flattened.
std::array<std::vector<int32_t>, kPacksExportacion> ConstruirPacks(const TFileGenSTD& generador);

// The report tables and export packs of the driver's loaded file, built at every load and then only read (but
// for the distortion labels, which follow UNIDADDISTORSION at every 206). Every read appends nothing for a
// table, group, column, row or pack outside what was built.
class InformesSTD {
public:
    // Builds everything for a loaded file, which stays loaded until the next Construir or Vaciar; reads
    // TODASTABLAS and the unit choices. The report tables themselves are made when first asked for, with what
    // was read here: a list that opens many files, or a view that reads none of them, does not pay for them.
    void Construir(TFileGenSTD& generador);
    // The state before a load: no tables, no packs.
    void Vaciar();

    int DameNumeroTablas() const; // 201
    bool TablaPresente(int codigo) const;
    // 10023: the number of tables for 1000, a built table's index among the built tables, else -1.
    int TransformarTabla(int codigo) const;
    // Built table i, or null.
    const TablaInforme* DameTabla(int tabla) const;

    void LeerNombre(int tabla, TValorMultiple& resultado) const;                  // 202
    void LeerNumeroGrupos(int tabla, TValorMultiple& resultado) const;            // 203
    void LeerColumnas(int tabla, int grupo, TValorMultiple& resultado) const;     // 204
    void LeerFilas(int tabla, int grupo, TValorMultiple& resultado) const;        // 205
    // 206: the distortion labels of every table follow UNIDADDISTORSION first; then the cell's label with its
    // phase or unit. An empty label answers an empty text.
    void LeerEtiqueta(TFileGenSTD& generador, int tabla, int grupo, int columna, int fila,
                      TValorMultiple& resultado);
    void LeerCaracteristicas(int tabla, int grupo, int columna, int fila, TValorMultiple& resultado) const; // 207
    // 208: the values of the cell's variable, as one text (the text pages) or doubles; no data is an empty value.
    void LeerValores(TFileGenSTD& generador, int tabla, int grupo, int columna, int fila,
                     TValorMultiple& resultado) const;
    // 209: the unit text of the cell's variable, "?" when none is found.
    void LeerUnidad(TFileGenSTD& generador, int tabla, int grupo, int columna, int fila,
                    TValorMultiple& resultado) const;
    // 210: the decimals of the cell's variable, appended by the generator.
    void LeerDecimales(TFileGenSTD& generador, int tabla, int grupo, int columna, int fila,
                       TValorMultiple& resultado) const;

    // 601: 1 before a load; else 1, or 4 with harmonics, + 1 with neutral-current harmonics, + 3 with
    // interharmonics.
    int DameNumeroPacks() const { return numeroPacks_; }
    // 600: the pairs of the pack the caller numbers (pack 4 and up move by one without neutral-current
    // harmonics).
    void LeerPropiedadesPack(int pack, TValorMultiple& resultado) const;
    // 602.
    void LeerNombrePack(int pack, TValorMultiple& resultado) const;

private:
    // The built table when the indices lie inside it; else null.
    const TablaInforme* tabla(int tabla, int grupo) const;
    const TablaInforme* tabla(int tabla, int grupo, int columna, int fila) const;
    void actualizarDistorsion(const TFileGenSTD& generador, int32_t unidadDistorsion);
    // Makes the report tables of the loaded file when they are still to be made.
    void asegurarTablas() const;

    // Made on first use, under the lock: the driver may be read from more than one thread.
    std::unique_ptr<std::mutex> construccion_ = std::make_unique<std::mutex>();
    mutable TFileGenSTD* pendiente_ = nullptr; // the loaded file whose tables are still to be made
    bool todasTablas_ = false;
    Elecciones elecciones_; // as read by Construir
    mutable std::vector<std::unique_ptr<TablaInforme>> tablas_;
    mutable std::array<bool, kTablasInforme> presentes_{};
    std::array<std::vector<int32_t>, kPacksExportacion> packs_;
    int numeroPacks_ = 1;
    bool hayArmonicosNeutro_ = false;
    bool hayInterarmonicos_ = false;
    // The UNIDADDISTORSION the distortion labels were last set for (-1 none): setting them again for the same
    // value changes nothing.
    int64_t distorsionAplicada_ = -1;
};

// 603: the name of an export column. Pages 0 and up are named "page/property" from the driver's property
// pages, whose failures (a page or property that does not exist) pass to the caller.
void LeerNombreColumna(int pagina, int propiedad, const std::function<std::string(int pagina)>& nombrePagina,
                       const std::function<std::string(int pagina, int propiedad)>& nombrePropiedad,
                       TValorMultiple& resultado);
// The name of a column of page 13000 (empty for the properties without one), with UNIDADDISTORSION choosing
// "THD" or "d".
std::string NombreColumnaArmonicos(int propiedad, int32_t unidadDistorsion);
// 606: the class of an export column: 7 unit texts, 4 distribution curves and leakages, 2 harmonic amplitudes,
// 3 harmonic phases, 5 interharmonics, 1 any other.
int ClaseColumna(const TFileGenSTD& generador, int pagina, int propiedad);

// The record period as command 10001 gives it for page -2: one double per record, the stored period, or the
// "no value" double when the file has none.
std::vector<double> SeriePeriodo(const TFileSTD& fichero, const fx::filedriver::Tramo& tramo = {});

} // namespace fx::stdfile
