// The J4I driver object: its services, the commands through ProgCom, the property pages and their buttons, and
// Harmonix.qlx through the test host.
#include "drivers/analyser/j4i/TDFicheroJ4i.h"
#include "framework/driver/Servicios.h"
#include "platform/settings.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "tests/drivers/analyser/analysertest.h"
#include "tools/recordings/analyserfile.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <variant>

using fx::harmonix::TDFicheroJ4i;
using fxfix::J4iRecord;

namespace {

using analysertest::enteros;
using analysertest::Param;
using Objeto = analysertest::Objeto<TDFicheroJ4i>;

// Three equal phases, each with one sine cycle in 64 samples, voltage and current in step. Sample
// 16 is the crest, 1000 and 300, and sample 48 the trough. No neutral current is filled in. A
// sentido other than 0 makes the record one of negative direction, which the table of selected
// records leaves out.
J4iRecord registro(int minuto, uint8_t sentido = 0) {
    J4iRecord r;
    r.base.time = fxfix::timeWordZ(2024, 2, 2, 9, minuto, 0);
    r.base.direction = sentido;
    r.base.currentScale = 1;
    for (int f = 0; f < 3; ++f)
        for (int j = 0; j < 64; ++j) {
            r.voltage[f].push_back(int16_t(std::lround(1000 * std::sin(2 * 3.141592653589793 * j / 64))));
            r.current[f].push_back(int16_t(std::lround(300 * std::sin(2 * 3.141592653589793 * j / 64))));
        }
    return r;
}

// Writes the records to a file of its own. dir comes first because ruta is built from it and
// members are initialised in declaration order.
struct Fichero {
    fxtest::TempDir dir;
    std::string ruta;
    explicit Fichero(const std::vector<J4iRecord>& registros) : ruta((dir / "h.j4i").string()) {
        fxtest::writeFile(ruta, fxfix::j4iFile(registros));
    }
};

} // namespace

TEST(Harmonix, Services) {
    Objeto o;
    struct Esperado {
        int codigo;
        const char* nombre;
        std::vector<std::string> parametros; // name, then '?' when optional
    };
    // Several services share a name, such as "Leer valor", so the code is what tells them apart.
    // The optional marks matter to callers: 10001 needs both of its parameters, while 10002 can be
    // sent with none.
    const Esperado servicios[] = {
        {10000, "Cargar Fichero", {"Nombre del fichero"}},
        {10001, "Leer Valores", {"Página", "Propiedad"}},
        {10002, "Lee Tiempos", {"Página?", "Propiedad?"}},
        {10003, "Leer Unidades", {"Página", "Propiedad"}},
        {10004, "Leer Nombre", {"Página", "Propiedad"}},
        {10013, "Leer Definición", {"Página", "Propiedad"}},
        {10020, "Leer Información de los registros", {}},
        {10014, "Leer Intervalos", {"Página?", "Propiedad?"}},
        {10015, "Leer Etiquetas", {"Página?", "Propiedad?"}},
        {10021, "Leer Decimales", {"Página?", "Propiedad?"}},
        {10022, "Transformar", {"Página?", "Propiedad?"}},
        {10023, "Transforma el código de tabla", {"Tabla?"}},
        {10017, "Ficheros Múltiple", {"Path"}},
        {10018, "Cargar Fichero Múltiple", {"Nombre del fichero múltiple"}},
        {10019, "Cabecera del fichero", {}},
        {201, "Numero Graficas", {}},
        {202, "Leer Nombre", {"Gráfica"}},
        {203, "Leer Numero Grupos", {"Gráfica"}},
        {204, "Leer Columnas", {"Gráfica", "Grupo"}},
        {205, "Leer Filas", {"Gráfica", "Grupo"}},
        {206, "Leer etiqueta", {"Gráfica", "Grupo", "Columna", "Fila"}},
        {209, "Leer valor", {"Gráfica", "Grupo", "Columna", "Fila"}},
        {210, "Leer valor", {"Gráfica", "Grupo", "Columna", "Fila"}},
        {207, "Leer caracteristicas", {"Gráfica", "Grupo", "Columna", "Fila"}},
        {208, "Leer valor", {"Gráfica", "Grupo", "Columna", "Fila"}},
        {600, "Propiedades", {"Gráfica"}},
        {601, "Numero Export", {}},
        {602, "Leer Nombre", {"Gráfica"}},
        {603, "Leer Nombre", {"Tabla", "Pagina", "Prop"}},
        {604, "Leer Valores", {"Página", "Propiedad"}},
        {605, "Leer Intervalos", {"Página?", "Propiedad?"}},
        {606, "Leer Nombre", {"Pagina", "Tabla", "Prop"}},
    };
    for (const auto& e : servicios) {
        SCOPED_TRACE(e.codigo);
        const Servicios* s = o.d->BuscarServicio(e.codigo);
        // Stops the test here on a missing service, since the next lines use the pointer.
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Nombre(), e.nombre);
        EXPECT_EQ(s->Tipo(), 1);
        // The count has to agree before the loop, which indexes the expected names by the
        // service's own number of parameters.
        ASSERT_EQ(s->NumParametros(), int(e.parametros.size()));
        for (int i = 0; i < s->NumParametros(); ++i)
            EXPECT_EQ(s->DameParametro(i)->Nombre() + (s->DameParametro(i)->Opcional() ? "?" : ""),
                      e.parametros[size_t(i)]);
    }
    EXPECT_EQ(o.d->BuscarServicio(10000)->Descripcion(), "Carga un fichero J4I en memoria a partir del nombre");
    EXPECT_EQ(o.d->BuscarServicio(10018)->Descripcion(),
              "Carga un fichero múltiple J4T en memoria a partir del nombre");
    EXPECT_EQ(o.d->BuscarServicio(10016), nullptr);
}

TEST(Harmonix, ANewObject) {
    Objeto o;
    EXPECT_EQ(o.d->TipoObjeto, 7);
    EXPECT_EQ(o.d->Alias(), "Surname");
    EXPECT_EQ(o.d->Descripcion(), "Description");
    // The report pages and packs are fixed in number and answer 4 before a load, whereas the pages
    // of data, asked for at the end, are 0.
    auto r = o.enviar(201);
    EXPECT_EQ(enteros(r, 0), std::vector<int32_t>{4});
    r = o.enviar(601);
    EXPECT_EQ(enteros(r, 0), std::vector<int32_t>{4});
    // Two entries holding a single 0 each; 10018 below answers with no entry at all.
    r = o.enviar(10017, {std::string("/tmp")});
    ASSERT_EQ(r.ObtNumArrays(), 2);
    EXPECT_EQ(enteros(r, 0), std::vector<int32_t>{0});
    EXPECT_EQ(enteros(r, 1), std::vector<int32_t>{0});
    EXPECT_EQ(o.enviar(10018, {std::string("x")}).ObtNumArrays(), 0);
    // With nothing loaded the data services give an answer without entries instead of failing.
    for (int codigo : {10001, 10003, 10004, 10013})
        EXPECT_EQ(o.enviar(codigo, {0, 0}).ObtNumArrays(), 0) << codigo;
    EXPECT_EQ(o.enviar(10019).ObtNumArrays(), 0);
    EXPECT_EQ(o.d->GetPagesNumber(), 0);
}

TEST(Harmonix, CommandsOfTable12) {
    // The third record has negative direction, so table 12 has two records to show while the file
    // has three.
    Fichero f({registro(0), registro(10), registro(20, 1)});
    Objeto o;
    o.enviar(10000, {f.ruta});
    EXPECT_EQ(o.d->GetPagesNumber(), 13);
    // entradas is the number of arrays in the answer, not the number of values inside them.
    struct Caso {
        int codigo;
        std::vector<Param> params;
        int entradas;
    };
    // Property 0 of table 12 gives 2 entries and properties 1 to 3 give 6, which suits two
    // quantities in three phases. Tables run from 0 to 12, so 13 gives none. A missing pair of
    // optional parameters still gets an answer, as {10002, {}} shows.
    const Caso casos[] = {
        {10002, {12, 0}, 2},     {10002, {12, 3}, 6},    {10002, {13, 1}, 0},   {10002, {5, 0}, 1},
        {10002, {}, 1},          {10013, {12, 3}, 6},    {10013, {12, -1}, 0},  {10001, {12, 0}, 2},
        {10001, {12, 1}, 6},     {10001, {12, 4}, 0},    {10001, {3, 1}, 1},    {10003, {12, 2}, 6},
        {10003, {12, 0}, 2},     {10004, {12, 3}, 6},    {10014, {13000, 10000}, 6}, {10014, {-2, 5}, 1},
        {10014, {12, 0}, 2},     {10014, {13, 0}, 0},    {10015, {12, 0}, 12},  {10015, {12, 1}, 6},
        {10015, {0, 0}, 0},      {10021, {12, 2}, 6},    {10021, {12, 9}, 1},   {10021, {-1, 0}, 1},
        {10019, {}, 10},         {10020, {}, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.codigo << " with " << c.params.size() << " parameters");
        EXPECT_EQ(o.enviar(c.codigo, c.params).ObtNumArrays(), c.entradas);
    }
    // (13000, 10000) reads as (12, 1); table -2 as (0, 0).
    auto a = o.enviar(10014, {13000, 10000});
    auto b = o.enviar(10014, {12, 1});
    // An entry has to be chosen with Posicionar before its count or pointer is read.
    a.Posicionar(0);
    b.Posicionar(0);
    EXPECT_EQ(a.DameNumero(), b.DameNumero());
    // Table 12 is the selected records: the negative-direction one has no waveform.
    auto ondas = o.enviar(10001, {12, 0});
    ondas.Posicionar(0);
    // 2 records by 3 phases by 64 samples are 384 values; with the negative record they would be
    // 576.
    EXPECT_EQ(ondas.DameNumero(), 2 * 3 * 64);
}

TEST(Harmonix, Transforms) {
    Fichero f({registro(0)});
    Objeto o;
    o.enviar(10000, {f.ruta});
    struct Caso {
        int t, p;
        std::vector<int32_t> par;
    };
    // The table and the property are checked apart: table 13 becomes -1 and its property 2 stays,
    // while property 8 of table 6 becomes -1 and the table stays. Property 7 is still inside.
    // Numbers that come in negative pass as they are.
    for (const auto& c : {Caso{13, 2, {-1, 2}}, Caso{6, 8, {6, -1}}, Caso{6, 7, {6, 7}}, Caso{3, 4, {3, 4}},
                          Caso{12, -1, {12, -1}}, Caso{-1, 9, {-1, 9}}}) {
        auto r = o.enviar(10022, {c.t, c.p});
        EXPECT_EQ(enteros(r, 0), c.par) << c.t << " " << c.p;
    }
    // 1000 asks for the number of report pages, 4, so 3 is the last that answers itself and 4
    // gives -1. A negative table comes back unchanged here, unlike in Meterlog, where -5 gives -1.
    for (const auto& [t, esperado] : std::vector<std::pair<int, int>>{{1000, 4}, {3, 3}, {4, -1}, {-2, -2}}) {
        auto r = o.enviar(10023, {t});
        EXPECT_EQ(enteros(r, 0), std::vector<int32_t>{esperado}) << t;
    }
    // Without its optional parameter 10023 reads table 0.
    auto r = o.enviar(10023);
    EXPECT_EQ(enteros(r, 0), std::vector<int32_t>{0});
}

TEST(Harmonix, LoadsReplaceAndFailuresLeaveNothing) {
    Fichero f({registro(0), registro(10)});
    Objeto o;
    o.enviar(10000, {f.ruta});
    // The second load takes the place of the first: the pages stay at 13 and are not added up.
    o.enviar(10000, {f.ruta});
    EXPECT_EQ(o.d->GetPagesNumber(), 13);
    // Caught by hand rather than with EXPECT_THROW because the fields of the exception are part of
    // what callers see. FAIL() covers the case in which the call returns.
    try {
        o.enviar(10000, {f.ruta + ".none"});
        FAIL() << "no exception";
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.NombreDll, "Harmonix");
        EXPECT_EQ(e.Codigo, 9);
        EXPECT_EQ(e.DescripcionError, "File not found");
        EXPECT_EQ(e.NombreFuncion, "CargarFichero(AnsiString)");
    }
    // The failed load has also dropped the data loaded before it, so a caller cannot go on reading
    // the earlier file under the new name.
    EXPECT_EQ(o.d->DameGenerador(), nullptr);
    EXPECT_EQ(o.d->GetPagesNumber(), 0);
    EXPECT_EQ(o.enviar(10001, {0, 0}).ObtNumArrays(), 0);
}

TEST(Harmonix, PropertiesAndButtons) {
    Fichero f({registro(0)});
    Objeto o;
    o.enviar(10000, {f.ruta});
    std::string t;
    // On page 0, property 0 is the description, 1 the alias and 2 the path of the file.
    o.d->GetProperty(0, 2, &t);
    EXPECT_EQ(t, ""); // the restore point was taken before the load
    int hecho = -1;
    // After command 0 the page shows the loaded path, and the later cancel returns to the values
    // held at this moment.
    o.d->SetComandos(0, &hecho);
    EXPECT_EQ(hecho, 1);
    o.d->GetProperty(0, 2, &t);
    EXPECT_EQ(t, f.ruta);
    o.d->SetProperty(0, 1, "other");
    o.d->SetProperty(0, 0, "a description");
    // This path is not opened: the loaded data stay, and its last part alone shows up at once in
    // the names of the variables.
    o.d->SetProperty(0, 2, "/elsewhere/x.j4i");
    auto n = o.enviar(10004, {0, 0});
    n.Posicionar(0);
    // The text is built from the pointer and the count. Its count takes in no closing zero, unlike
    // the texts of the report pages.
    EXPECT_EQ(std::string(static_cast<const char*>(n.DamePuntero()), size_t(n.DameNumero())),
              "x.j4i (Voltage: Phase 1)");
    // Command 2 reports 0 and leaves the edited alias in place.
    o.d->SetComandos(2, &hecho);
    EXPECT_EQ(hecho, 0);
    EXPECT_EQ(o.d->Alias(), "other");
    int boton = 1;
    // A read of page -1 acts as a button press, so this call changes the object: alias,
    // description and path all go back, and with the path the file name in the variable names.
    o.d->GetProperty(-1, boton, &hecho); // the command page's "&Cancel"
    EXPECT_EQ(o.d->Alias(), "Surname");
    EXPECT_EQ(o.d->Descripcion(), "Description");
    o.d->GetProperty(0, 2, &t);
    EXPECT_EQ(t, f.ruta);
    n = o.enviar(10004, {0, 0});
    n.Posicionar(0);
    EXPECT_EQ(std::string(static_cast<const char*>(n.DamePuntero()), size_t(n.DameNumero())),
              "h.j4i (Voltage: Phase 1)");
    // 300 letters are cut to 255.
    o.d->SetAlias(std::string(300, 'a').c_str());
    EXPECT_EQ(o.d->Alias().size(), 255u);
    EXPECT_EQ(o.d->GetPropertyNumber(-1), 2);
    EXPECT_EQ(o.d->GetPropertyNumber(3), 4);
}

TEST(Harmonix, ThroughTheTestHost) {
    std::string salida;
    const std::string host = std::string(FXTEST_BIN_DIR) + "/drvhost ";
    // Runs the driver in a separate process and compares the whole standard output, so a change in
    // its wording or order fails the test. The error output is thrown away to keep it out of the
    // comparison. --state adds the state lines, and the release line appears in this run and not
    // in the next.
    EXPECT_EQ(fxtest::run(host + "--alias file.j4i --state " + HARMONIX_QLX + " 201 601 2>/dev/null", &salida), 0);
    EXPECT_EQ(salida, "object kind 7 handle 1\n"
                      "state kind 7 pages 0 alias \"file.j4i\" description \"Description\"\n"
                      "command 201 params 0\n"
                      "answer 0 values 1\n"
                      "value 0 type 0x0000 size 4 count 1: 4\n"
                      "state kind 7 pages 0 alias \"file.j4i\" description \"Description\"\n"
                      "command 601 params 0\n"
                      "answer 0 values 1\n"
                      "value 0 type 0x0000 size 4 count 1: 4\n"
                      "state kind 7 pages 0 alias \"file.j4i\" description \"Description\"\n"
                      "release deleted\n");
    Fichero f({registro(0)});
    // Emptied so that the comparison sees the second run alone.
    salida.clear();
    // The prefix gives the type of a parameter, s: for text and i: for an integer. Both commands
    // go to one object, in the order written.
    EXPECT_EQ(fxtest::run(host + HARMONIX_QLX + " 10000 s:" + f.ruta + " 10023 i:1000 2>/dev/null", &salida), 0);
    EXPECT_EQ(salida, "object kind 7 handle 1\n"
                      "command 10000 params 1\n"
                      "answer 0 values 0\n"
                      "command 10023 params 1\n"
                      "answer 0 values 1\n"
                      "value 0 type 0x0000 size 4 count 1: 4\n");
    salida.clear();
    // A load that throws ends the host with status 2. Two fields of the exception are searched for
    // instead of comparing the whole output.
    EXPECT_EQ(fxtest::run(host + HARMONIX_QLX + " 10000 s:" + f.ruta + ".none 2>/dev/null", &salida), 2);
    EXPECT_NE(salida.find("NombreDll \"Harmonix\""), std::string::npos);
    EXPECT_NE(salida.find("DescripcionError \"File not found\""), std::string::npos);
}

namespace {

std::string textoDe(TValorMultiple& r, int i = 0) { return analysertest::texto(r, i); }

std::vector<double> doblesDe(TValorMultiple& r, int i = 0) { return analysertest::dobles(r, i); }

// Writes to the user's settings, which are not part of an Objeto and do not go away with it. A
// test that sets 1 has to write 0 again, or later tests would meet the other names.
void distorsion(int valor) {
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").writeDword("UNIDADDISTORSION",
                                                                                                 valor);
}

} // namespace

TEST(HarmonixInformes, Layout) {
    Objeto o;
    // Before a load: the zero layout.
    auto r = o.enviar(203, {0});
    EXPECT_EQ(enteros(r, 0), std::vector<int32_t>{0});
    // Even without a layout the answer has one entry of doubles, with no values, so a caller can
    // position on it and read a count of 0.
    r = o.enviar(208, {0, 2, 1, 1});
    ASSERT_EQ(r.ObtNumArrays(), 1);
    r.Posicionar(0);
    EXPECT_EQ(r.DameTipo(), TIPO_DOBLE);
    EXPECT_EQ(r.DameNumero(), 0);

    Fichero f({registro(0), registro(10)});
    o.enviar(10000, {f.ruta});
    r = o.enviar(202, {0});
    EXPECT_EQ(textoDe(r), std::string("Positives") + '\0');
    r = o.enviar(202, {3});
    EXPECT_EQ(textoDe(r), std::string("Phase harmonics3") + '\0');
    r = o.enviar(203, {0});
    EXPECT_EQ(enteros(r, 0), std::vector<int32_t>{7});
    r = o.enviar(203, {2});
    EXPECT_EQ(enteros(r, 0), std::vector<int32_t>{6});
    r = o.enviar(204, {0, 1});
    EXPECT_TRUE(enteros(r, 0).empty());
    r = o.enviar(204, {0, 2});
    // The widths share out 100: 32 for the labels and four times 17.
    EXPECT_EQ(enteros(r, 0), (std::vector<int32_t>{32, 17, 17, 17, 17}));
    r = o.enviar(204, {0, 6});
    EXPECT_EQ(enteros(r, 0), (std::vector<int32_t>{50, 50})); // no neutral current
    r = o.enviar(205, {2, 5});
    EXPECT_EQ(enteros(r, 0), (std::vector<int32_t>{15, 1, 14}));
    r = o.enviar(205, {0, 9});
    // Group 9 is past the 7 groups of the page; the answer keeps its three numbers, as zeros.
    EXPECT_EQ(enteros(r, 0), (std::vector<int32_t>{0, 0, 0}));
    // Labels (page, group, column, row).
    struct Etiqueta {
        int g, grupo, columna, fila;
        const char* texto;
    };
    // The page number gives the phase in the text: page 1 shows "Phase voltage1" and page 3 "Phase
    // current3". The degree sign is the single byte BA, not a UTF-8 pair, so the comparison is of
    // bytes.
    for (const auto& e : {Etiqueta{1, 2, 0, 0, "Phase voltage1"}, Etiqueta{3, 2, 1, 0, "Phase current3"},
                          Etiqueta{1, 3, 0, 0, "Vrms (V):"}, Etiqueta{2, 3, 2, 1, "Fundamental (A):"},
                          Etiqueta{1, 3, 1, 0, "THD (%):"}, Etiqueta{1, 3, 1, 1, "Disphase (\xBA):"},
                          Etiqueta{0, 6, 0, 0, "Frequency (Hz)"}, Etiqueta{0, 2, 0, 8, "Reactive P. L "},
                          Etiqueta{0, 0, 1, 0, "Period"}, Etiqueta{1, 4, 1, 0, "Amplitude (%)"}}) {
        r = o.enviar(206, {e.g, e.grupo, e.columna, e.fila});
        EXPECT_EQ(textoDe(r), std::string(e.texto) + '\0') << e.texto;
    }
    // This is a value cell, so it has no label: an entry with a count of 0, without even the
    // closing zero. A position outside the page gives the same.
    r = o.enviar(206, {0, 2, 1, 1});
    r.Posicionar(0);
    EXPECT_EQ(r.DameNumero(), 0);
    r = o.enviar(206, {0, 9, 9, 19});
    r.Posicionar(0);
    EXPECT_EQ(r.DameNumero(), 0);
    r = o.enviar(207, {0, 2, 1, 4});
    EXPECT_EQ(enteros(r, 0), (std::vector<int32_t>{0, 1, 0, 100}));
    r = o.enviar(207, {0, 1, 0, 0});
    EXPECT_TRUE(enteros(r, 0).empty());
}

TEST(HarmonixInformes, CellValuesUnitsAndDecimals) {
    Fichero f({registro(0), registro(10)});
    Objeto o;
    o.enviar(10000, {f.ruta});
    // Page 2's RMS cell is table 12 property 7001.
    auto a = o.enviar(208, {2, 3, 0, 0});
    auto b = o.enviar(10001, {12, 3});
    // Page 2 shows phase 2, which is entry 1 of the six that property 3 gives, as entries count
    // from 0.
    EXPECT_EQ(doblesDe(a), doblesDe(b, 1));
    // The period of every record.
    a = o.enviar(208, {0, 0, 1, 0});
    // 600 seconds are the ten minutes between the two records.
    EXPECT_EQ(doblesDe(a), (std::vector<double>{600, 600}));
    // A cell without a source property: one empty entry of doubles.
    a = o.enviar(208, {0, 2, 4, 2});
    ASSERT_EQ(a.ObtNumArrays(), 1);
    EXPECT_TRUE(doblesDe(a).empty());
    // A label takes the unit of the cell beside it; in group 4 the one below.
    a = o.enviar(209, {0, 2, 0, 1});
    EXPECT_EQ(textoDe(a), std::string("V") + '\0');
    a = o.enviar(209, {0, 2, 0, 4});
    EXPECT_EQ(textoDe(a), std::string("A") + '\0');
    a = o.enviar(209, {0, 4, 1, 0});
    EXPECT_EQ(textoDe(a), std::string("Wh") + '\0');
    // Outside the page, 210 gives no entry, whereas 206 and 208 give an empty one.
    a = o.enviar(210, {0, 9, 9, 9});
    EXPECT_EQ(a.ObtNumArrays(), 0);
    a = o.enviar(210, {0, 4, 1, 1});
    // The decimals come as an integer here; the same service of Meterlog is read as a double.
    EXPECT_EQ(enteros(a, 0), std::vector<int32_t>{3});
}

TEST(HarmonixInformes, OrderLabelsOfTheSelectedRecords) {
    // Three records, the middle one of negative direction: labels stand beside the amplitudes of records 0 and 2.
    Fichero f({registro(0), registro(10, 1), registro(20)});
    Objeto o;
    o.enviar(10000, {f.ruta});
    auto amplitudes = o.enviar(208, {1, 5, 1, 0});
    // Orders 2 to 30 are 29 amplitudes for each of the two selected records.
    EXPECT_EQ(doblesDe(amplitudes).size(), 2u * 29u);
    auto r = o.enviar(208, {1, 5, 0, 0});
    const std::string t = textoDe(r);
    // The room for labels counts the three records of the file, not the two selected: 3 by 29 plus
    // 3 are 90 slots of 17 characters, 1530 in all.
    ASSERT_EQ(t.size(), (3u * 29u + 3u) * 17u);
    // "k (+)" or "k (-)", padded to 17 characters.
    auto etiqueta = [&](size_t i, const std::string& orden) {
        const std::string e = t.substr(i * 17, 17);
        EXPECT_EQ(e.substr(0, orden.size() + 2), orden + " (") << i;
        EXPECT_TRUE(e[orden.size() + 2] == '+' || e[orden.size() + 2] == '-') << i;
        EXPECT_EQ(e.substr(orden.size() + 3), ")" + std::string(17 - orden.size() - 4, ' ')) << i;
    };
    // Slots 0 to 28 belong to record 0 and slots 29 to 57 to record 2, with no gap for the record
    // left out between them.
    etiqueta(0, "2");
    etiqueta(28, "30");
    etiqueta(29, "2");
    etiqueta(57, "30");
    // The 32 slots left over, 90 less 58, must be blanks and not remains of other text.
    EXPECT_EQ(t.substr(58 * 17), std::string((3 * 29 + 3 - 58) * 17, ' '));
    // Orders as numbers for the packs, beside the same amplitudes, zeros after.
    r = o.enviar(604, {-3, 0});
    const auto ordenes = doblesDe(r);
    // The numeric list has 61 places, the 58 orders and 3 more, and not the 90 of the label texts.
    ASSERT_EQ(ordenes.size(), 2u * 29u + 3u);
    EXPECT_EQ(ordenes[0], 2);
    EXPECT_EQ(ordenes[57], 30);
    EXPECT_EQ(ordenes[58], 0);
}

TEST(HarmonixInformes, DistortionNamesFollowTheSetting) {
    Fichero f({registro(0)});
    Objeto o;
    o.enviar(10000, {f.ruta});
    auto r = o.enviar(603, {1, 12, 6000});
    EXPECT_EQ(textoDe(r), std::string("THD (%)_V1") + '\0');
    // Writing the setting is not enough: the names below stay at "THD" because they use the value
    // taken at the last read of cell values.
    distorsion(1);
    r = o.enviar(603, {1, 12, 6000});
    EXPECT_EQ(textoDe(r), std::string("THD (%)_V1") + '\0');
    r = o.enviar(206, {1, 3, 1, 0});
    EXPECT_EQ(textoDe(r), std::string("THD (%):") + '\0');
    // Sent for its effect, and its answer is dropped: reading the values takes up the new setting,
    // and the labels and names then change to "d".
    o.enviar(208, {1, 3, 1, 0});
    r = o.enviar(206, {1, 3, 1, 0});
    EXPECT_EQ(textoDe(r), std::string("d (%):") + '\0');
    r = o.enviar(603, {1, 12, 6003});
    EXPECT_EQ(textoDe(r), std::string("d (%)_I1") + '\0');
    distorsion(0);
    // A read through the packs takes up the setting as well, so the names return to "THD".
    o.enviar(604, {12, 6000});
    r = o.enviar(603, {2, 12, 6004});
    EXPECT_EQ(textoDe(r), std::string("THD (%)_I2") + '\0');
}

TEST(HarmonixInformes, Packs) {
    Objeto o;
    auto r = o.enviar(600, {1});
    EXPECT_TRUE(enteros(r, 0).empty());
    Fichero f({registro(0), registro(10)});
    o.enviar(10000, {f.ruta});
    r = o.enviar(601);
    EXPECT_EQ(enteros(r, 0), std::vector<int32_t>{4});
    r = o.enviar(600, {1});
    // The list goes in pairs of table and property: 12 and 5000, 12 and 8000, and so on, ten
    // pairs. Pack 1 is phase 1, so the offsets are 0 for its voltage and 3 for its current.
    EXPECT_EQ(enteros(r, 0), (std::vector<int32_t>{12, 5000, 12, 8000, 12, 5003, 12, 8003, 12, 6000, 12, 6003, 12,
                                                   7000, 12, 7003, -103, 3000, -103, 3003}));
    r = o.enviar(600, {0});
    const auto general = enteros(r, 0);
    // Four pairs come first, the period and the three units, and then 59 pairs of values: 126
    // numbers.
    ASSERT_EQ(general.size(), 8u + 2u * 59u);
    EXPECT_EQ(std::vector<int32_t>(general.begin(), general.begin() + 10),
              (std::vector<int32_t>{-2, 6, -4, 1, -4, 2, -4, 3, 0, 0}));
    r = o.enviar(600, {7});
    EXPECT_TRUE(enteros(r, 0).empty());
    r = o.enviar(602, {0});
    EXPECT_EQ(textoDe(r), std::string("General Data") + '\0');
    r = o.enviar(602, {3});
    EXPECT_EQ(textoDe(r), std::string("Harmonic Phase 3") + '\0');
    struct Nombre {
        int n, t, p;
        const char* texto;
    };
    // The last digit of a property chooses the channel: 5001 is V2, 3005 is I3 and 7002 is V3. A
    // pair without a name, or a pack past the last, gives the closing zero alone.
    for (const auto& e : {Nombre{1, -4, 2, "Unit A"}, Nombre{0, -2, 9, "Period"}, Nombre{0, 6, 1, "Active power/Phase 1 -"},
                          Nombre{2, 12, 5001, "V2_Harmonic"}, Nombre{3, -103, 3005, "Fundamental_I3"},
                          Nombre{3, 12, 7002, "RMS_V3"}, Nombre{0, 12, 0, ""}, Nombre{9, 0, 0, ""}}) {
        r = o.enviar(603, {e.n, e.t, e.p});
        EXPECT_EQ(textoDe(r), std::string(e.texto) + '\0') << e.texto;
    }
    struct Clase {
        int t, p, clase;
    };
    // The six channels end at 8005, so 8006 falls back to class 1, the one of an ordinary value
    // such as (0, 0).
    for (const auto& e : {Clase{-4, 1, 7}, Clase{12, 5003, 2}, Clase{12, 8005, 3}, Clase{12, 8006, 1}, Clase{0, 0, 1}}) {
        r = o.enviar(606, {0, e.t, e.p});
        EXPECT_EQ(enteros(r, 0), std::vector<int32_t>{e.clase}) << e.p;
    }
    // 605 with 6001 as (t, 2); 604 of the units as one text; the fundamental of -103 as table 12's.
    auto a = o.enviar(605, {12, 6001});
    auto b = o.enviar(10014, {12, 2});
    EXPECT_EQ(a.ObtNumArrays(), 6);
    EXPECT_EQ(doblesDe(a), doblesDe(b));
    r = o.enviar(604, {-4, 2});
    EXPECT_EQ(textoDe(r), std::string("A") + '\0');
    a = o.enviar(604, {-103, 3000});
    b = o.enviar(604, {12, 3000});
    EXPECT_EQ(doblesDe(a), doblesDe(b));
    // One fundamental for each record, which also shows that the equality above did not compare
    // two empty lists.
    EXPECT_EQ(doblesDe(a).size(), 2u);
    r = o.enviar(604, {0, -1});
    EXPECT_TRUE(doblesDe(r).empty());
}
