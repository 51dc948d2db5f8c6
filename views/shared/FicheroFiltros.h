#pragma once
// The harmonic filter file ("FILTROS.NRM", any case): records of three lines, a name of at most 40 characters,
// then a voltage and a current line "kind,THD/d,order 2,order 3,...". Values are digits with at most one '.';
// "101" stands for an empty cell. Kinds: '1' a user filter, '2' protected, '0' the list's "None" row.
// Read in text mode (CR LF or LF, Ctrl-Z ends), written with CR LF, rewritten whole.

#include <string>
#include <vector>

class LectorTexto;

inline constexpr const char* kFicheroFiltros = "FILTROS.NRM";
inline constexpr int kMaxNombreFiltro = 40;     // characters of a name
inline constexpr int kMaxValorFiltro = 19;      // characters of a value
inline constexpr int kArmonicosEditor = 49;     // orders 2 to 50
inline constexpr int kArmonicosLista = 60;      // what the list dialog reads of a line
inline constexpr double kSinLimite = 101;       // an empty cell
inline constexpr char kTipoNinguno = '0';
inline constexpr char kTipoUsuario = '1';
inline constexpr char kTipoProtegido = '2';

// One value of a value line. `finLinea` tells whether the line end ended it. Answers the value; -1 for a value
// that holds anything but digits and '.', that runs to 20 characters or into the end of the data; -2 when the
// line ends before the value has a character.
double LeerValor(LectorTexto& fichero, bool& finLinea);

// After a name line that stays: a line end, then the record's two value lines as they are. False when the data
// ended first.
bool CopiarRestoFiltro(LectorTexto& entrada, std::string& salida);

struct LineaFiltro {
    char tipo = 0;
    double thd = -1;
    std::vector<double> armonicos; // order 2 first; "101" stays 101
};
// One value line: kind and comma, the THD/d value, then at most `maximo` harmonic values (the rest of a longer
// line is skipped). With `thdConComa` a line that ends right after the THD/d value is damaged. False when
// damaged.
bool LeerLineaFiltro(LectorTexto& fichero, int maximo, bool thdConComa, LineaFiltro& linea);

enum class Busqueda { Encontrado, NoEsta, Danyado };
// Reads records until the one named exactly `nombre` (its name line read, its value lines next).
Busqueda BuscarFiltro(LectorTexto& fichero, const std::string& nombre);

struct FiltroListado {
    std::string nombre;
    char tipo;
};
// The filters in file order; `completo` false when a name line or a record could not be read (the filters
// before it are kept), or when the file is there but cannot be read (`error`, when given, then says so). A
// missing file has none.
std::vector<FiltroListado> LeerFiltros(const std::string& fichero, bool& completo, std::string* error = nullptr);
bool ExisteFiltro(const std::string& fichero, const std::string& nombre);

// The record of a filter: its three lines, each with CR LF.
std::string RegistroFiltro(const std::string& nombre, const std::string& lineaVn, const std::string& lineaIn);

// Every record named `nombre` replaced by `registro` (appended when there is none), or dropped. A damaged file is
// not rewritten. On failure the file stays byte for byte and `error` says why.
bool GuardarFiltro(const std::string& fichero, const std::string& nombre, const std::string& registro,
                   std::string& error);
bool EliminarFiltro(const std::string& fichero, const std::string& nombre, std::string& error);
