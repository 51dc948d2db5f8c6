#pragma once
// What the quality input form works on, without widgets: the studied files and their variables by magnitude
// (asked of the file drivers), the fields of the selected norm (NORMAS.NRM) and its filter's position
// (FILTROS.NRM), the nominal-voltage checks, the study request handed to the plug-in object and the per-mille
// column shares of its lists.

#include "framework/values/TTiempo.h"
#include "views/shared/CListasFicheros.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class DrivFlex;
class TValorMultiple;

// Magnitudes of a study request, in the order of its entries.
enum MagnitudCalidad : int { kTension = 0, kFlicker = 1, kArmonicos = 2, kDesequilibrio = 3 };

// Sends command `codigo` with int32 parameters to a driver, its answers appended to `r`.
void EnviarEnteros(DrivFlex* driver, int codigo, std::initializer_list<int32_t> enteros, TValorMultiple& r);

// Whether a unit text is a voltage unit, with its factor to volts; compared exactly, case included.
bool UnidadTension(const char* unidad, double& factor);

// The studied files and the entries of every magnitude: an entry is a page, a property and the driver's
// handle; a harmonics entry is two such triplets. For accepted file f and magnitude m, its entries are the
// Num[m][f] entries of Var[m] from entry Ini[m][f].
class ClasificacionCalidad {
public:
    // Families of the accepted file kinds (ObjGen::TipoObjeto 6, 7, 10, 9, 13); -1 for any other kind.
    static int Familia(int tipo);
    // The row icon of a file kind; -1 for another kind.
    static int Icono(int tipo);

    // Every studied file of the driver list, classified in list order, then grouped by device.
    void BuscarFicheros(DrivFlex* listaDrivers);
    void ClasificarVariables(DrivFlex* lista, DrivFlex* driver, int familia, int posicion);

    bool EsPaginaArmonicos(int pagina, int propiedades, DrivFlex* driver);
    // The pages of an STD file that hold its recorded THD or harmonic orders of the phase voltages and currents
    // (codes 52-54, 1012-1014 and 501-799, by their catalogue categories as the driver's 10022 transforms them).
    static std::vector<int> PaginasArmonicosRegistradosSTD(DrivFlex* driver);
    bool EsPaginaTension(int pagina, int propiedades, DrivFlex* driver, int familia);
    bool EsPaginaFlicker(int pagina, DrivFlex* driver);
    bool EsPaginaDesequilibrio(int pagina, DrivFlex* driver);
    // Command 10022: true when both the page and the property it answers are not -1.
    static bool DameTransformacion(int pagina, int propiedad, DrivFlex* driver,
                                   int32_t* propiedadReal = nullptr);

    // Words of the entries of accepted file f for magnitude m (3 a triplet).
    std::vector<int32_t> EntradasFichero(int m, int f) const;

    std::vector<int32_t> Var[4]; // triplets, in order
    std::vector<int32_t> Num[4]; // entries per accepted file
    std::vector<int32_t> Ini[4]; // first entry of each accepted file
    CListasFicheros Ficheros;
    int32_t PaginaTensionJ4T = -1;

private:
    void entrada(int m, std::initializer_list<int32_t> palabras);
    void entradasTension(int pagina, DrivFlex* driver, int familia);
    bool registrado_ = false;
    DrivFlex* lista_ = nullptr;
    DrivFlex* driver_ = nullptr;
    int posicion_ = 0;
};

// --- The norms file as the input form reads it
// ----------------------------------------------------------------

struct FilaNorma {
    std::string nombre;
    std::string descripcion;
};
// The name and description of every record; `completo` false when a record could not be read (the reading
// stops there), or when the file is there but cannot be read (`error`, when given, then says so). A missing
// file lists none and is complete.
std::vector<FilaNorma> ListarNormas(bool& completo, std::string* error = nullptr);

// Field `campo` (from 0) of line `linea` (from 0; 3 the voltage line) of norm `posicion`, as an integer; -1
// when there is no such norm or no file.
int32_t DameCampoNorma(int posicion, int linea, int campo);
// The nominal voltage the norm forces [0.1 V]; -2 when it forces none (voltage field 3 begins with "0"); -1
// when there is no such norm.
int32_t DameTensionNorma(int posicion);
// The forced voltage when voltage field 3 begins with "1"; -1 otherwise.
int32_t DameTensionForzada(int posicion);
// Position in FILTROS.NRM of the filter the norm names (a name is a whole name line; the first of two); -1
// when none.
int32_t DameIndiceFiltro(int posicion);

// --- Nominal voltages of the selected rows [0.1 V], -1 unknown
// ------------------------------------------------

bool TodosConTensionNominal(const std::vector<int32_t>& tensiones);
bool TensionesCoinciden(const std::vector<int32_t>& tensiones, int32_t tensionNorma);
bool TensionesIguales(const std::vector<int32_t>& tensiones);

// --- The study request
// --------------------------------------------------------------------------------------------

struct PeticionCalidad {
    int norma = -1;              // position of the selected norm
    int32_t tensionNominal = -1; // [0.1 V]
    TTiempo inicio, fin;         // the study bounds (milliseconds are not passed)
    int agrupacion = 2;          // 0 year ... 5 none
    std::vector<int> filas;      // selected rows, ascending
    bool agrupar = false;        // rows are device groups
};
// The four entries of Parametros (emptied first): 21 header words, then the entries of the selected rows'
// files in row order (a device row expands into its files in group order).
void EntregarSeleccion(const ClasificacionCalidad& c, const PeticionCalidad& p, TValorMultiple& parametros);

// --- Per-mille column shares
// --------------------------------------------------------------------------------------

// Widths from shares over `disponible` pixels, the excess over `ancho` - 4 (plus `extra`) taken back one
// pixel a column. A width rounds up when the remainder of share x disponible / 1000 exceeds the column's
// `umbrales` entry (500 without one).
std::vector<int> AplicarAnchos(const std::vector<int32_t>& partes, int disponible, int ancho, int extra,
                               const std::vector<int>& umbrales = {});
// Shares from the current widths: kept when each is within 6 thousandths, otherwise recomputed to sum 1000
// (a share rounds up when its remainder exceeds the total width / `divisor`); `defecto` when the widths sum to
// 0.
void ActualizarPartes(const std::vector<int>& anchos, std::vector<int32_t>& partes,
                      const std::vector<int32_t>& defecto, int divisor = 2);
