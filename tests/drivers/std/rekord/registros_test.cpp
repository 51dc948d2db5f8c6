// The file-driver services as the STD driver registers them: names, descriptions, parameters, types and
// optional flags, checked against the suite's table of the command set.
#include "tests/drivers/std/rekord/rekordtest.h"

#include "drivers/common/drivercommands.h"
#include "framework/driver/Servicios.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValor.h"

#include <gtest/gtest.h>

namespace {

// One expected parameter. The texts are pointers to string literals, so the tables can be copied
// freely.
struct P {
    const char* nombre;
    const char* descripcion;
    int tipo;
    bool opcional;
};

// One expected service. The position of a parameter in the vector is its index in the driver's own
// list, so the order matters as much as the content.
struct Registro {
    int codigo;
    const char* nombre;
    const char* descripcion;
    std::vector<P> parametros;
};

// Short names for the two parameter types that occur in the table, to keep its rows readable.
constexpr int E = TIPO_ENTERO;
constexpr int T = TIPO_TEXTO;
// Descriptions shared by several services. They are compared as exact text, accents and spelling
// included, so they must follow what the driver registers and a change here affects every row that
// uses them.
const char* const kLeemos = "Número de página de la que leemos";
const char* const kPropLeemos = "Número de la propiedad que leemos";
const char* const kRistra = "Lee la ristra de la página y propiedad deseada";
const char* const kGrafNombre = "Número de la gráfica de la que leemos el nombre";
const char* const kGrupo = "Número del grupo que nos interesa";
const char* const kPack = "Número del pack del que leemos el nombre";

// The four required parameters of the cell commands 206 to 210, with the column before the row.
// The table below copies this vector while it is being initialised, so this definition has to stay
// above it.
const std::vector<P> kCasilla = {{"Gráfica", kGrafNombre, E, false},
                                 {"Grupo", kGrupo, E, false},
                                 {"Columna", "Número de columna de la que leemos", E, false},
                                 {"Fila", "Número de la fila que leemos", E, false}};

// In registration order.
const std::vector<Registro> kServicios = {
    {10000, "Cargar Fichero", "Carga un fichero STD en memoria a partir del nombre",
     {{"Nombre del fichero", "Nombre del fichero que se va a abrir", T, false}}},
    {10001, "Leer Valores", kRistra, {{"Página", kLeemos, E, false}, {"Propiedad", kPropLeemos, E, false}}},
    {10002, "Lee Tiempos", "Lee el vector de tiemos del fichero",
     {{"Página", kLeemos, E, true}, {"Propiedad", kPropLeemos, E, true}}},
    {10003, "Leer Unidades", "Lee las unidades de la página, propiedad y gráfica deseada",
     {{"Página", "Número de página de la que leemos las unidades", E, false},
      {"Propiedad", "Número de la propiedad que leemos las unidades", E, false}}},
    {10004, "Leer Nombre", "Lee el nombre de la página, propiedad y gráfica deseada",
     {{"Página", "Número de página de la que leemos el nombre", E, false},
      {"Propiedad", "Número de la propiedad que leemos el nombre", E, false}}},
    {10013, "Leer Definición", kRistra, {{"Página", kLeemos, E, false}, {"Propiedad", kPropLeemos, E, false}}},
    {10020, "Leer Información de los registros", "Lee información general de cada registro", {}},
    {10014, "Leer Intervalos", kRistra, {{"Página", kLeemos, E, true}, {"Propiedad", kPropLeemos, E, true}}},
    {10015, "Leer Etiquetas", kRistra, {{"Página", kLeemos, E, true}, {"Propiedad", kPropLeemos, E, true}}},
    {10021, "Leer Decimales", kRistra, {{"Página", kLeemos, E, true}, {"Propiedad", kPropLeemos, E, true}}},
    {10022, "Transformar", "Transforma la página y propiedad absoluta a relativa",
     {{"Página", kLeemos, E, true}, {"Propiedad", kPropLeemos, E, true}}},
    {10023, "Transforma el código de tabla", "Transforma el código de tabla desde el valor absoluto al relativo",
     {{"Tabla", "Número de la tabla absoluta", E, true}}},
    {10017, "Ficheros Múltiple", "Devuelve una lista de los ficheros múltiples encontrados",
     {{"Path", "Directorio donde se buscarán los ficheros múltiples", T, false}}},
    {10019, "Cabecera del fichero", "Devuelve los valores de la cabecera del fichero", {}},
    {201, "Numero Graficas", "Nos da el numero de graficas disponible", {}},
    {202, "Leer Nombre", "Lee el nombre de la página, propiedad y gráfica deseada", {{"Gráfica", kGrafNombre, E, false}}},
    {203, "Leer Numero Grupos", "Nos da quantos grupos tiene la tabla",
     {{"Gráfica", "Número de la gráfica de la que leemos los grupos", E, false}}},
    {204, "Leer Columnas", "Lee el numero de columnas",
     {{"Gráfica", "Número de la gráfica de la que leemos", E, false}, {"Grupo", kGrupo, E, false}}},
    {205, "Leer Filas", "Lee el numero de filas",
     {{"Gráfica", "Número de la gráfica de la que leemos", E, false}, {"Grupo", kGrupo, E, false}}},
    {206, "Leer etiqueta", "Lee la etiqueta de una casilla", kCasilla},
    {207, "Leer caracteristicas", "Lee las caracteristicas de una casilla", kCasilla},
    {208, "Leer valor", "Lee los valores asociados a una casilla", kCasilla},
    {600, "Propiedades", "Nos da el array de propiedades a exportar",
     {{"Gráfica", "Número del pack del que leemos las propiedades", E, false}}},
    {601, "Numero Export", "Nos da el numero de grupos de datos", {}},
    {602, "Leer Nombre", "Lee el nombre del pack de datos", {{"Gráfica", kPack, E, false}}},
    {603, "Leer Nombre", "Lee el nombre del pack de datos",
     {{"Pagina", kPack, E, false}, {"Tabla", kPack, E, false}, {"Prop", kPack, E, false}}},
    {604, "Leer Valores", kRistra, {{"Página", kLeemos, E, false}, {"Propiedad", kPropLeemos, E, false}}},
    {605, "Leer Intervalos", kRistra, {{"Página", kLeemos, E, true}, {"Propiedad", kPropLeemos, E, true}}},
    {606, "Leer Nombre", "Lee el nombre del pack de datos",
     {{"Pagina", kPack, E, false}, {"Tabla", kPack, E, false}, {"Prop", kPack, E, false}}},
    {209, "Leer valor", "Lee los valores asociados a una casilla", kCasilla},
    {210, "Leer valor", "Lee los valores asociados a una casilla", kCasilla},
};

// Compares one registered service with its row. The function returns void because the ASSERT
// macros need that; when one fails it leaves only this function, and the caller's loop goes on to
// the next service.
void comprobar(const Servicios* s, const Registro& r) {
    // Fatal, since every line below dereferences the pointer. The code is printed with each check
    // because all rows share these lines.
    ASSERT_NE(s, nullptr) << r.codigo;
    EXPECT_EQ(s->Nombre(), r.nombre) << r.codigo;
    EXPECT_EQ(s->Descripcion(), r.descripcion) << r.codigo;
    // The table has no column for the service type: all the driver's services are expected to have
    // this one.
    EXPECT_EQ(s->Tipo(), SERVICIO_ENCUESTA) << r.codigo;
    // Also fatal: the loop takes its length from the expected row, so with fewer registered
    // parameters it would ask for an index that does not exist.
    ASSERT_EQ(s->NumParametros(), static_cast<int>(r.parametros.size())) << r.codigo;
    for (size_t i = 0; i < r.parametros.size(); ++i) {
        const Parametro* p = s->DameParametro(static_cast<int>(i));
        const P& e = r.parametros[i];
        EXPECT_EQ(p->Nombre(), e.nombre) << r.codigo << " #" << i;
        EXPECT_EQ(p->Descripcion(), e.descripcion) << r.codigo << " #" << i;
        EXPECT_EQ(p->Tipo(), e.tipo) << r.codigo << " #" << i;
        EXPECT_EQ(p->Opcional(), e.opcional) << r.codigo << " #" << i;
    }
}

} // namespace

// Looks each service up by its code on a new object, without loading a file, so registration can't
// depend on a load. The order is not seen here; the next test covers it.
TEST(Registros, EveryServiceOfTheSTDDriver) {
    rekordtest::Objeto o;
    for (const Registro& r : kServicios)
        comprobar(o->BuscarServicio(r.codigo), r);
    // These ten codes are all the gaps the table leaves between 10000 and 10023. BuscarServicio
    // answers null for a code that is not registered.
    for (int codigo : {10005, 10006, 10007, 10008, 10009, 10010, 10011, 10012, 10016, 10018})
        EXPECT_EQ(o->BuscarServicio(codigo), nullptr) << codigo << " is not the STD driver's";
}

// Checks the shared constant kOrdenSTD against the table and needs no driver object. The order is
// not numeric: 10020 stands between 10013 and 10014, and 209 and 210 come last, after 606.
TEST(Registros, InTheOrderOfTheTable) {
    std::vector<int> esperado;
    for (const Registro& r : kServicios)
        esperado.push_back(r.codigo);
    // Comparing whole vectors catches a missing, an extra or a swapped code alike, so a new
    // service needs its entry at the same place in both lists.
    EXPECT_EQ(std::vector<int>(std::begin(fx::filedriver::kOrdenSTD), std::end(fx::filedriver::kOrdenSTD)),
              esperado);
}

// The optional flags checked above take effect here: ProgCom compares what was sent with what the
// service declares.
TEST(Registros, ProgComChecksTheDeclaredParameters) {
    rekordtest::Objeto o;
    // Required parameters missing: refused before the driver sees the command.
    try {
        // 10001 requires a page and a property, and only the page is sent.
        o.enviar(10001, {int32_t(0)});
        FAIL() << "10001 without its property";
    } catch (const TSYExcepcion& e) {
        // Code 7 with function ProgCom marks a refusal by the parameter check; failures while
        // loading a file carry code 9 and the name of the loading function instead.
        EXPECT_EQ(e.Codigo, 7);
        EXPECT_EQ(e.NombreFuncion, "ProgCom");
    }
    // Optional ones may be left out.
    EXPECT_NO_THROW(o.enviar(10021));
    // 10021 declares two optional parameters and 10023 one, and neither receives any. No file is
    // loaded either, so these calls also show that a command without data returns quietly instead
    // of throwing.
    EXPECT_NO_THROW(o.enviar(10023));
}
