/*
 * Builds the descriptions of the file-driver commands, hands them to a driver, and converts
 * between command parameters, answers and plain C++ types. Definitions flow from servicio, one
 * code at a time, through servicios into a list the caller owns and may alter before registrar
 * enters it in the driver. When a command runs, entero and tramo read its parameters by position,
 * and the entrar functions append typed blocks to the result. Nothing here keeps state between
 * calls.
 */
#include "drivers/common/drivercommands.h"

#include "framework/driver/DrivFlex.h"
#include "framework/driver/Servicios.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace fx::filedriver {

namespace {

// Named values for Parametro::opcional, so that the table below reads without bare booleans;
// registrar turns them into 1 and 0.
constexpr bool kOpcional = true;
constexpr bool kObligatorio = false;

// Parameter texts, as the drivers have always registered them.
constexpr const char* kPagina = "Página";
constexpr const char* kPropiedad = "Propiedad";
constexpr const char* kGrafica = "Gráfica";
constexpr const char* kPaginaLeemos = "Número de página de la que leemos";
constexpr const char* kPropiedadLeemos = "Número de la propiedad que leemos";
constexpr const char* kGraficaNombre = "Número de la gráfica de la que leemos el nombre";
constexpr const char* kGrupoInteresa = "Número del grupo que nos interesa";
constexpr const char* kPackNombre = "Número del pack del que leemos el nombre";
// Shared by seven services (10001, 10013, 10014, 10015, 10021, 604 and 605), so a change here
// alters the registered description of each.
constexpr const char* kLeeRistra = "Lee la ristra de la página y propiedad deseada";

// Describes a parameter; the overload further down that takes a Comando reads one. The argument
// types keep the two apart.
Parametro entero(const char* nombre, const char* descripcion, bool opcional = kObligatorio) {
    return {nombre, descripcion, TIPO_ENTERO, opcional};
}

Parametro texto(const char* nombre, const char* descripcion) {
    return {nombre, descripcion, TIPO_TEXTO, kObligatorio};
}

// Both parameters get the same flag: a service takes page and property as mandatory or as optional
// together.
std::vector<Parametro> paginaPropiedad(bool opcional) {
    return {entero(kPagina, kPaginaLeemos, opcional), entero(kPropiedad, kPropiedadLeemos, opcional)};
}

// The four coordinates of a cell, all mandatory. Their order here is the order of registration,
// with the column before the row.
std::vector<Parametro> casilla() {
    return {entero(kGrafica, kGraficaNombre), entero("Grupo", kGrupoInteresa),
            entero("Columna", "Número de columna de la que leemos"), entero("Fila", "Número de la fila que leemos")};
}

// The three parameters share one description, so only their names and positions tell them apart.
// "Pagina" has no accent here, unlike kPagina.
std::vector<Parametro> columnaPack() {
    return {entero("Pagina", kPackNombre), entero("Tabla", kPackNombre), entero("Prop", kPackNombre)};
}

// Adds no spaces, so both fixed parts must bring their own: "STD" gives "Carga un fichero STD en
// memoria a partir del nombre". The format is appended by its length and needs no terminating
// zero.
std::string conFormato(const char* antes, std::string_view formato, const char* despues) {
    std::string s = antes;
    s += formato;
    s += despues;
    return s;
}

} // namespace

// Each call builds a fresh Servicio, so a caller can change its copy without touching the table.
// The code identifies a service, the name does not: 10004, 202, 602, 603 and 606 are all "Leer
// Nombre".
Servicio servicio(int codigo, std::string_view formato, std::string_view formatoMultiple) {
    switch (codigo) {
    case kCargarFichero:
        return {codigo, "Cargar Fichero", conFormato("Carga un fichero ", formato, " en memoria a partir del nombre"),
                {texto("Nombre del fichero", "Nombre del fichero que se va a abrir")}};
    case kLeerValores:
        return {codigo, "Leer Valores", kLeeRistra, paginaPropiedad(kObligatorio)};
    case kLeerTiempos:
        return {codigo, "Lee Tiempos", "Lee el vector de tiemos del fichero", paginaPropiedad(kOpcional)};
    case kLeerUnidades:
        return {codigo, "Leer Unidades", "Lee las unidades de la página, propiedad y gráfica deseada",
                {entero(kPagina, "Número de página de la que leemos las unidades"),
                 entero(kPropiedad, "Número de la propiedad que leemos las unidades")}};
    case kLeerNombre:
        return {codigo, "Leer Nombre", "Lee el nombre de la página, propiedad y gráfica deseada",
                {entero(kPagina, "Número de página de la que leemos el nombre"),
                 entero(kPropiedad, "Número de la propiedad que leemos el nombre")}};
    case kLeerDefinicion:
        return {codigo, "Leer Definición", kLeeRistra, paginaPropiedad(kObligatorio)};
    case kLeerInfoRegistros:
        return {codigo, "Leer Información de los registros", "Lee información general de cada registro", {}};
    case kLeerIntervalos:
        return {codigo, "Leer Intervalos", kLeeRistra, paginaPropiedad(kOpcional)};
    case kLeerEtiquetas:
        return {codigo, "Leer Etiquetas", kLeeRistra, paginaPropiedad(kOpcional)};
    case kLeerDecimales:
        return {codigo, "Leer Decimales", kLeeRistra, paginaPropiedad(kOpcional)};
    case kTransformar:
        return {codigo, "Transformar", "Transforma la página y propiedad absoluta a relativa",
                paginaPropiedad(kOpcional)};
    case kTransformarTabla:
        return {codigo, "Transforma el código de tabla",
                "Transforma el código de tabla desde el valor absoluto al relativo",
                {entero("Tabla", "Número de la tabla absoluta", kOpcional)}};
    case kFicherosMultiples:
        return {codigo, "Ficheros Múltiple", "Devuelve una lista de los ficheros múltiples encontrados",
                {texto("Path", "Directorio donde se buscarán los ficheros múltiples")}};
    // Takes formatoMultiple and ignores formato: with "STD" and the default, this text names J4T
    // while that of 10000 names STD.
    case kCargarFicheroMultiple:
        return {codigo, "Cargar Fichero Múltiple",
                conFormato("Carga un fichero múltiple ", formatoMultiple, " en memoria a partir del nombre"),
                {texto("Nombre del fichero múltiple", "Nombre del fichero múltiple que se va a abrir")}};
    case kCabeceraFichero:
        return {codigo, "Cabecera del fichero", "Devuelve los valores de la cabecera del fichero", {}};
    case kNumeroTablas:
        return {codigo, "Numero Graficas", "Nos da el numero de graficas disponible", {}};
    case kNombreTabla:
        return {codigo, "Leer Nombre", "Lee el nombre de la página, propiedad y gráfica deseada",
                {entero(kGrafica, kGraficaNombre)}};
    case kNumeroGrupos:
        return {codigo, "Leer Numero Grupos", "Nos da quantos grupos tiene la tabla",
                {entero(kGrafica, "Número de la gráfica de la que leemos los grupos")}};
    case kColumnas:
        return {codigo, "Leer Columnas", "Lee el numero de columnas",
                {entero(kGrafica, "Número de la gráfica de la que leemos"), entero("Grupo", kGrupoInteresa)}};
    case kFilas:
        return {codigo, "Leer Filas", "Lee el numero de filas",
                {entero(kGrafica, "Número de la gráfica de la que leemos"), entero("Grupo", kGrupoInteresa)}};
    case kEtiquetaCasilla:
        return {codigo, "Leer etiqueta", "Lee la etiqueta de una casilla", casilla()};
    case kCaracteristicasCasilla:
        return {codigo, "Leer caracteristicas", "Lee las caracteristicas de una casilla", casilla()};
    // These three codes are registered alike except for the code itself, which alone tells values,
    // unit and decimals apart.
    case kValoresCasilla:
    case kUnidadCasilla:
    case kDecimalesCasilla:
        return {codigo, "Leer valor", "Lee los valores asociados a una casilla", casilla()};
    case kPropiedadesPack:
        return {codigo, "Propiedades", "Nos da el array de propiedades a exportar",
                {entero(kGrafica, "Número del pack del que leemos las propiedades")}};
    case kNumeroPacks:
        return {codigo, "Numero Export", "Nos da el numero de grupos de datos", {}};
    case kNombrePack:
        return {codigo, "Leer Nombre", "Lee el nombre del pack de datos", {entero(kGrafica, kPackNombre)}};
    case kNombreColumna:
    case kClaseColumna:
        return {codigo, "Leer Nombre", "Lee el nombre del pack de datos", columnaPack()};
    // Same name, description and parameters as 10001; likewise 605 below matches 10014.
    case kValoresPack:
        return {codigo, "Leer Valores", kLeeRistra, paginaPropiedad(kObligatorio)};
    case kIntervalosPack:
        return {codigo, "Leer Intervalos", kLeeRistra, paginaPropiedad(kOpcional)};
    default:
        return {};
    }
}

std::vector<Servicio> servicios(std::span<const int> codigos, std::string_view formato,
                                std::string_view formatoMultiple) {
    std::vector<Servicio> v;
    v.reserve(codigos.size());
    // One entry per code, repeats included. A code the table lacks still takes a place, as an
    // empty service with code 0, so pass known codes.
    for (int c : codigos)
        v.push_back(servicio(c, formato, formatoMultiple));
    return v;
}

// Each service is entered before its parameters, which refer to it by code. The text pointers
// belong to the caller's list, which must stay unchanged during the call.
void registrar(DrivFlex& driver, std::span<const Servicio> servicios) {
    for (const Servicio& s : servicios) {
        driver.EntrarServicio(s.codigo, s.nombre.c_str(), s.descripcion.c_str(), 1, SERVICIO_ENCUESTA);
        for (const Parametro& p : s.parametros)
            driver.EntrarParametro(s.codigo, p.nombre.c_str(), p.descripcion.c_str(), p.tipo, p.opcional ? 1 : 0);
    }
}

int numeroParametros(const Comando* comando) {
    return comando ? comando->NumParametros() : 0;
}

// The default covers only an absent command or value. A value that is present but reads as no
// number gives 0, whatever the default.
int entero(const Comando* comando, int posicion, int porDefecto) {
    const TValor* v = comando ? (*comando)[posicion] : nullptr;
    if (!v)
        return porDefecto;
    const double d = v->DameDouble(0);
    // Truncated toward zero; what no int32 holds (NaN, infinities, huge numbers) reads as 0.
    if (!(std::fabs(d) < 2147483648.0))
        return 0;
    // The magnitude is below 2^31 here, so the cast is defined: 2.9 gives 2 and -2.9 gives -2. The
    // negated test above also catches NaN, for which every such comparison is false.
    return static_cast<int>(d);
}

// Both integers must be there: with posicion 2, a command of three parameters gives every record,
// while one of four ending in 100 and 50 gives 50 records from record 100.
Tramo tramo(const Comando* comando, int posicion) {
    if (numeroParametros(comando) < posicion + 2)
        return {};
    // The -1 makes a null count mean every record; a count of 0 is kept and names none.
    return {entero(comando, posicion), entero(comando, posicion + 1, -1)};
}

void entrarEntero(TValorMultiple& r, int32_t valor) {
    r.EntrarValor(&valor, 4, 1, TIPO_ENTERO);
}

void entrarEnteros(TValorMultiple& r, std::span<const int32_t> valores) {
    r.EntrarValor(valores.data(), 4, static_cast<int>(valores.size()), TIPO_ENTERO);
}

// A string_view may lack a terminating zero, so the copy supplies it: "abc" goes in as 4 one-byte
// elements, and an empty text as a single zero byte.
void entrarTexto(TValorMultiple& r, std::string_view texto) {
    std::string t(texto);
    r.EntrarValor(t.c_str(), 1, static_cast<int>(t.size() + 1), TIPO_TEXTO);
}

void entrarDobles(TValorMultiple& r, std::span<const double> valores) {
    r.EntrarValor(valores.data(), 8, static_cast<int>(valores.size()), TIPO_DOBLE);
}

// Chosen for a temporary or moved vector, which the caller must not count on afterwards; a named
// vector goes to the span overload.
void entrarDobles(TValorMultiple& r, std::vector<double>&& valores) {
    if (valores.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return entrarDobles(r, std::span<const double>(valores)); // refused as a copy would be
    auto bloque = std::make_shared<const std::vector<double>>(std::move(valores));
    const size_t n = bloque->size();
    // Pointer and count are taken before the call below moves bloque away, since the order in
    // which arguments are evaluated is not fixed.
    const double* datos = bloque->data();
    // The shared pointer points at the doubles but owns the whole vector, so the numbers live as
    // long as any holder of the block. For 1000 values it passes 8000 bytes, element size 8 and
    // count 1000.
    r.CompartirBloque(std::shared_ptr<const void>(std::move(bloque), datos), n * sizeof(double), 8,
                      static_cast<int>(n), TIPO_DOBLE);
}

} // namespace fx::filedriver
