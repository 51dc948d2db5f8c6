// The GGM parser, table generator and driver object (Meterlog): lines written from the field layout, the sorts,
// the report columns and the three report pages.
#include "drivers/analyser/ggm/TDFicheroGGM.h"
#include "drivers/analyser/ggm/TFileGGM.h"
#include "drivers/analyser/ggm/TFileGenGGM.h"
#include "framework/driver/Servicios.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "tests/drivers/analyser/analysertest.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <array>
#include <cstring>
#include <string>
#include <vector>

using analysertest::dobles;
using analysertest::enteros;
using analysertest::texto;
using fx::analyser::Fallo;
using fx::meterlog::TDFicheroGGM;
using Objeto = analysertest::Objeto<TDFicheroGGM>;

namespace {

// The widths of the fixed fields (1-5, 9, 10, 20); the others end at the next comma.
constexpr int kAnchos[22] = {17, 18, 18, 36, 10, -1, -1, -1, 2, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, -1, -1};

// Holds the fields of a well-formed record without their padding; linea() applies the widths, so a
// test can change a value without counting blanks. Index 0 is field 1, and index 19, two blanks,
// is field 20.
struct Prueba {
    std::array<std::string, 22> campos = {"10/01/24 12:00:00", "P-100", "Smith", "bench 3", "direct", "20000", "110",
                                          "200", "T ", "kWh", "1", "1000", "20", "1234.5", "1240.5", "6", "6.01",
                                          "0.17", "300", "  ", "A6.01", "12345"};
    // Works on a copy of each field, so campos keeps its short text. resize() cuts as well as
    // pads: a value longer than its fixed width would lose its tail. A comma follows field 22 too,
    // so the line ends in "," and then fin; an empty fin gives a line without its end.
    std::string linea(const char* fin = "\r\n") const {
        std::string s;
        for (int i = 0; i < 22; ++i) {
            std::string c = campos[size_t(i)];
            if (kAnchos[i] > 0)
                c.resize(size_t(kAnchos[i]), ' ');
            s += c + ",";
        }
        return s + fin;
    }
};

// The ending follows the last record too, so the result holds complete lines; an empty list gives
// an empty string.
std::string fichero(const std::vector<Prueba>& pruebas, const char* fin = "\r\n") {
    std::string s;
    for (const auto& p : pruebas)
        s += p.linea(fin);
    return s;
}

// dir is declared before ruta because members are initialised in that order and the path is built
// from the directory. The constructor writes the file, so it is there before a parser is built on
// ruta.
struct Fichero {
    fxtest::TempDir dir;
    std::string ruta;
    explicit Fichero(const std::string& contenido) : ruta((dir / "m.ggm").string()) {
        fxtest::writeFile(ruta, fxtest::Bytes(contenido.begin(), contenido.end()));
    }
};

// Field numbers start at 1, as in the parser, and must stay within 1 to 22 because the index is
// not checked. The record is passed and returned by value, so calls nest: con(13, "20?", con(15,
// "-1")) sets field 15 of a default record and then field 13. If both name the same field, the
// outer value stands.
Prueba con(int campo, std::string valor, Prueba p = {}) {
    p.campos[size_t(campo - 1)] = std::move(valor);
    return p;
}

// Cuts a run of fixed-width texts into slots with their padding left on: 204 characters at the
// default width give 4 slots. A remainder shorter than ancho is dropped silently, so a wrong total
// length has to be checked apart.
std::vector<std::string> ranuras(TValorMultiple& r, size_t ancho = 51) {
    const std::string t = texto(r);
    std::vector<std::string> v;
    for (size_t i = 0; i + ancho <= t.size(); i += ancho)
        v.push_back(t.substr(i, ancho));
    return v;
}

// For a text of blanks only, find_last_not_of gives npos and npos + 1 wraps to 0, so the whole
// string is erased. Leading blanks stay, and the expected " (Kkvarh" texts depend on that.
std::string recortado(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// campo is the field number of the file, from 1, while the variable names are asked for by a
// position from 0. The texts come back in record order, so [2] is the third record.
std::vector<std::string> columna(TFileGenGGM& g, int campo) {
    TValorMultiple r;
    g.LeerValores(0, campo, &r);
    auto v = ranuras(r);
    for (auto& s : v)
        s = recortado(s);
    return v;
}

} // namespace

TEST(GgmParser, LinesAndFields) {
    struct Caso {
        const char* nombre;
        std::string contenido;
        Fallo fallo;
        int registros;
    };
    // Expected where no complete line is found: the file is refused rather than loaded with zero
    // records.
    const Fallo corrupto{13, 50009, 20002};
    // The third case ends in a piece without a line end. It is no record, but it does not fail the
    // load either, because complete lines come before it.
    const Caso casos[] = {
        {"empty", "", corrupto, 0},
        {"one line without its end", Prueba().linea(""), corrupto, 0},
        {"three lines and a shorter piece", fichero({{}, {}, {}}) + "10/01/24", {}, 3},
        {"LF-only lines", fichero({{}, {}}, "\n"), {}, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Fichero f(c.contenido);
        TFileGGM p(0, f.ruta);
        EXPECT_EQ(p.Cargar(f.ruta), c.fallo);
        EXPECT_EQ(p.DameNumeroRegistros(), c.registros);
    }
    // An over-long variable field keeps its room; the next line reads as it stands. A comma inside a fixed
    // width belongs to the field.
    Fichero f(fichero({con(6, std::string(300, '7')), con(2, "A,B")}));
    TFileGGM p(0, f.ruta);
    ASSERT_FALSE(p.Cargar(f.ruta));
    // 21 of the 300 sevens are kept and the rest is skipped up to the comma, which is why field 7
    // still reads 110.
    EXPECT_EQ(p.DameTexto(0, 6), std::string(21, '7'));
    EXPECT_EQ(p.DameTexto(0, 7), "110");
    // Fixed fields come back with their padding: 3 characters and 15 blanks make the 18 of field
    // 2.
    EXPECT_EQ(p.DameTexto(1, 2), "A,B" + std::string(15, ' '));
    EXPECT_EQ(p.DameTexto(1, 3), "Smith" + std::string(13, ' '));
    EXPECT_EQ(p.DameTexto(1, 22), "12345");
    EXPECT_EQ(p.DameSizeRegistro(7), 225);
    EXPECT_EQ(p.DameNumeroVariables(-1), 22);
    EXPECT_EQ(p.DameValor(0, 1), nullptr);
    analysertest::comprobarAperturas<TFileGGM>();
}

// A line shifted by a stray or a lost character would read every field from the wrong place: it is left out, and
// so is a last line cut short, and a warning naming the file tells what. A byte-order mark and blank lines lose
// nothing; a file of nothing but shifted lines is refused.
TEST(GgmParser, LinesOutOfStepOrCutAreLeftOutAndTold) {
    // The lines differ in the policy alone, so the list of policies read back tells which lines
    // were kept.
    const std::string una = con(2, "P-1").linea(), dos = con(2, "P-2").linea(), tres = con(2, "P-3").linea();
    std::string perdida = dos;
    // Indexes 0 to 16 are the date and 17 its comma, so the policy starts at 18 and index 20 is
    // the "2" of "P-2". The rest of the line moves one place to the left.
    perdida.erase(20, 1); // a character of the policy lost
    // polizas lists the records that must survive, in file order. aviso is the warning without the
    // path and colon in front of it; an empty one means that no message may appear.
    struct Caso {
        const char* nombre;
        std::string contenido;
        std::vector<std::string> polizas;
        std::string aviso;
    };
    // The number of lines goes in front of this text and the number of bytes after the next one.
    // When both apply, the lines are told first, in the same message.
    const std::string desfasadas = " lines were left out: their fields are not where a meter test's fields stand.";
    const std::string cortada = "\nThe file ends inside a line: its last ";
    // In the first case the extra byte costs its own line alone: P-2 and P-3 are still read, so
    // the reading falls into step again after a line end.
    const Caso casos[] = {
        {"a stray byte first", std::string(1, '\0') + una + dos + tres, {"P-2", "P-3"}, "\n1" + desfasadas},
        {"a line with a lost character", una + perdida + tres, {"P-1", "P-3"}, "\n1" + desfasadas},
        {"a last line cut", una + dos + tres.substr(0, 30), {"P-1", "P-2"}, cortada + "30 bytes were left out."},
        {"both", "x" + una + dos + "10/01", {"P-2"}, "\n1" + desfasadas + cortada + "5 bytes were left out."},
        {"a byte-order mark and blank lines", "\xEF\xBB\xBF" + una + "\r\n" + dos + "\n\r\n" + tres,
         {"P-1", "P-2", "P-3"}, ""},
    };
    fx::messages::Recorder mensajes;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Fichero f(c.contenido);
        TFileGGM p(0, f.ruta);
        // One recorder serves the whole table, so it is emptied before the load; otherwise the
        // count of one message would include those of earlier cases.
        mensajes.messages.clear();
        ASSERT_NO_THROW(p.CargarFichero(f.ruta));
        std::vector<std::string> polizas;
        for (int i = 0; i < p.DameNumeroRegistros(); ++i) {
            polizas.push_back(recortado(p.DameTexto(i, 2)));
            // Fields 1 and 22 are the two ends of the line: a record read out of step would show
            // in one of them even if its policy looked right.
            EXPECT_EQ(p.DameTexto(i, 1), "10/01/24 12:00:00");
            EXPECT_EQ(p.DameTexto(i, 22), "12345");
        }
        EXPECT_EQ(polizas, c.polizas);
        // Leaves before messages[0] is read, as there is no message to look at.
        if (c.aviso.empty()) {
            EXPECT_TRUE(mensajes.messages.empty());
            continue;
        }
        ASSERT_EQ(mensajes.messages.size(), 1u);
        EXPECT_EQ(mensajes.messages[0].caption, "Records left out");
        EXPECT_EQ(mensajes.messages[0].kind, fx::messages::Kind::Warning);
        EXPECT_EQ(mensajes.messages[0].text, f.ruta + ":" + c.aviso);
    }
    // Both lines are shifted, so no record is left and the refusal is the one of an empty file,
    // with no records kept.
    Fichero f("?" + una + "?" + dos);
    TFileGGM p(0, f.ruta);
    EXPECT_EQ(p.Cargar(f.ruta), (Fallo{13, 50009, 20002}));
    EXPECT_EQ(p.DameNumeroRegistros(), 0);
}

TEST(GgmParser, FieldTextsAndSorts) {
    // Records 2 and 3 share a date, so the date sort shows what happens to equal keys. The
    // policies mix upper and lower case, and "ab" is the start of "abc".
    Fichero f(fichero({con(1, "01/01/00 00:00:00", con(2, "abc", con(20, "  "))),
                       con(1, "12/03/99 10:20:30", con(2, "ABC", con(13, "  12.5  "))),
                       con(1, "01/01/05 00:00:00", con(2, "Z")), con(1, "01/01/05 00:00:00", con(2, "ab"))}));
    TFileGGM p(0, f.ruta);
    ASSERT_FALSE(p.Cargar(f.ruta));
    // Leading blanks are dropped and trailing ones stay, as the 12.5 below shows; a field of
    // nothing but blanks still keeps one.
    EXPECT_EQ(p.DameTexto(0, 20), " ");
    EXPECT_EQ(p.DameTexto(1, 13), "12.5  ");
    TValor v;
    // The "x" is a marker: a position outside the table must leave the value as it was. Fields 0
    // and 23 lie on either side of 1 to 22, and record 4 is one past the last.
    v.EntrarValor("x", 1, 1, TIPO_TEXTO);
    for (const auto& [r, c] : std::vector<std::pair<int, int>>{{0, 0}, {0, 23}, {4, 1}}) {
        p.ObtValor(r, c, &v);
        EXPECT_EQ(std::string(static_cast<const char*>(v.DamePuntero()), 1), "x");
    }
    // Sorts the records inside the parser, so the change lasts: the second call starts from the
    // order that the first one left.
    auto orden = [&](int campo) {
        p.OrdenarRegistros(campo);
        std::vector<std::string> v;
        for (int i = 0; i < p.DameNumeroRegistros(); ++i)
            v.push_back(recortado(p.DameTexto(i, 2)));
        return v;
    };
    EXPECT_EQ(orden(1), (std::vector<std::string>{"ABC", "abc", "Z", "ab"})); // 99, 00, then the two of 05 as filed
    // The order is that of the character codes, capitals before small letters. "ab" comes before
    // "abc" because its padding blank is lower than "c".
    EXPECT_EQ(orden(2), (std::vector<std::string>{"ABC", "Z", "ab", "abc"}));
    TValorMultiple info;
    p.DameInfoCabecera(&info);
    ASSERT_EQ(info.ObtNumArrays(), 8);
    EXPECT_EQ(texto(info, 1), "225");
    EXPECT_EQ(texto(info, 5), "4");
    // 4 records of 225 bytes.
    EXPECT_EQ(texto(info, 7), "900");
}

TEST(GgmGenerador, TableAndColumns) {
    // The column texts use the decimal sign of the default locale, which belongs to the whole
    // process; fixing it keeps the expected points independent of the machine.
    QLocale::setDefault(QLocale::c());
    // Record 0 changes the unit alone, record 1 has plain numbers in Wh, record 2 has a
    // questioned, a negative and an unreadable number, and record 3 has the default kWh and a
    // questioned error.
    Fichero f(fichero({con(10, "kvarh"), con(10, "Wh", con(14, "1234.5", con(16, "12"))),
                       con(10, "KVAR", con(13, "20?", con(15, "-1", con(18, "--")))), con(18, "3.2?")}));
    TFileGenGGM g(f.ruta);
    EXPECT_EQ(g.DameNombreTabla(), f.ruta + "-0");
    EXPECT_EQ(g.DameNumeroTotalVariables(), 22);
    ASSERT_EQ(g.DameNumeroPaginas(), 1);
    EXPECT_EQ(g.DameNombrePagina(0), "General");
    EXPECT_EQ(g.DameCodigoPagina(0), 5);
    EXPECT_EQ(g.DameNombreVariable(0, 0), "Date");
    EXPECT_EQ(g.DameNombreVariable(0, 21), "Serial number");
    EXPECT_EQ(g.DameCodigoVariable(0, 21), 22);
    EXPECT_EQ(columna(g, 10), (std::vector<std::string>{"Reactive", "Active", "Active", "Active"}));
    // Column 14 puts a K before the unit of the record, here Wh, while column 16 shows the unit as
    // filed.
    EXPECT_EQ(columna(g, 14)[1], "1234.5 KWh");
    EXPECT_EQ(columna(g, 16)[1], "12 Wh");
    // A number with a question mark behind it shows as "?" without its digits; the -1 in column 15
    // shows the same way.
    EXPECT_EQ(columna(g, 13)[2], "?");
    EXPECT_EQ(columna(g, 15)[2], "?");
    EXPECT_EQ(columna(g, 6)[0], "20000/110");
    EXPECT_EQ(columna(g, 8)[0], "200/5A");
    // The testing unit keeps the blanks of its fixed width.
    EXPECT_EQ(columna(g, 11)[0], " (Kkvarh   /Turns) : 1/1000");
    TValorMultiple e;
    g.LeerValores(0, 18, &e);
    // This column is numeric, so it has no "?" to show: "--" and "3.2?" both come out as -1.
    EXPECT_EQ(dobles(e), (std::vector<double>{0.17, 0.17, -1, -1}));
    TValorMultiple t;
    g.LeerTiempos(-1, -1, &t);
    t.Posicionar(0);
    ASSERT_EQ(t.DameNumero(), 4);
    // The date field ends at the seconds, so the milliseconds are marked as not given.
    EXPECT_EQ(static_cast<const TTiempo*>(t.DamePuntero())[3].Milisegundo, -1);
    TValorMultiple d;
    g.LeerDefinicion(3, 9, &d);
    EXPECT_EQ(enteros(d), (std::vector<int32_t>{0, 0, -1, 0, 0, 0, 0, 0, 0, -1, 0, -1, -1}));
    // The user's decimal comma shows in the texts; the file's numbers still read with a point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(columna(g, 14)[1], "1234,5 KWh");
    // Puts the process back to the plain locale for the tests that run after this one.
    QLocale::setDefault(QLocale::c());
}

namespace {

// Callers give the row before the column, but service 206 takes the column first; the swap is made
// here.
std::string etiqueta(Objeto& o, int g, int grupo, int fila, int columna) {
    auto r = o.enviar(206, {g, grupo, columna, fila});
    return texto(r);
}

std::vector<int32_t> respuesta(Objeto& o, int codigo, std::vector<analysertest::Param> p) {
    auto r = o.enviar(codigo, p);
    return enteros(r);
}

} // namespace

TEST(Meterlog, ServicesAndPagesWithoutAFile) {
    Objeto o;
    EXPECT_EQ(o.d->TipoObjeto, 11);
    EXPECT_EQ(o.d->BuscarServicio(10000)->Descripcion(), "Carga un fichero GGM en memoria a partir del nombre");
    // The Harmonix driver offers these codes; this one must not.
    for (int codigo : {10001, 10003, 10004, 10015, 10021, 209})
        EXPECT_FALSE(o.d->BuscarServicio(codigo)) << codigo;
    EXPECT_EQ(respuesta(o, 201, {}), std::vector<int32_t>{3});
    EXPECT_EQ(respuesta(o, 601, {}), std::vector<int32_t>{0});
    EXPECT_EQ(respuesta(o, 10022, {0, 0}), (std::vector<int32_t>{-1, -1}));
    // Without a table 10023 gives no entry at all, whereas 208 below gives one entry with nothing
    // in it.
    EXPECT_EQ(o.enviar(10023, {1000}).ObtNumArrays(), 0);
    auto r = o.enviar(208, {0, 0, 0, 0});
    r.Posicionar(0);
    EXPECT_EQ(r.DameNumero(), 0);
}

TEST(Meterlog, ReportPages) {
    QLocale::setDefault(QLocale::c());
    // The file order, the date order and the order of the names all differ, so a page that skipped
    // its sort would fail. The serial numbers follow the names: Adams 2, Brown 3, Clark 1, Young 4
    // stand for the records in later checks.
    const std::vector<Prueba> pruebas = {
        con(1, "03/02/24 08:00:00", con(3, "Young", con(22, "4"))),
        con(1, "01/02/24 08:00:00", con(3, "Adams", con(22, "2", con(15, "7?")))),
        con(1, "02/02/24 08:00:00", con(3, "Brown", con(22, "3", con(13, "9?")))),
        con(1, "04/02/24 08:00:00", con(3, "Clark", con(22, "1"))),
    };
    Fichero f(fichero(pruebas));
    Objeto o;
    o.enviar(10000, {f.ruta});
    EXPECT_EQ(respuesta(o, 10022, {0, 0}), (std::vector<int32_t>{-1, -1}));
    // 1000 asks for the number of tables, 3. Table 2 is the last one and answers itself; 3 and
    // negative numbers give -1.
    for (const auto& [t, e] : std::vector<std::pair<int, int>>{{1000, 3}, {2, 2}, {3, -1}, {-5, -1}})
        EXPECT_EQ(respuesta(o, 10023, {t}), std::vector<int32_t>{e}) << t;
    auto r = o.enviar(202, {1});
    EXPECT_EQ(texto(r), std::string("Sort by policy") + '\0');
    r = o.enviar(202, {3});
    EXPECT_EQ(texto(r), std::string(1, '\0'));
    EXPECT_EQ(respuesta(o, 203, {0}), std::vector<int32_t>{8});
    EXPECT_EQ(respuesta(o, 204, {0, 2}), std::vector<int32_t>{});
    // The three widths share out 100.
    EXPECT_EQ(respuesta(o, 204, {0, 7}), (std::vector<int32_t>{33, 33, 34}));
    EXPECT_EQ(respuesta(o, 205, {0, 3}), (std::vector<int32_t>{5, 5, 5}));
    EXPECT_EQ(etiqueta(o, 0, 3, 1, 1), std::string("Rel. meter") + '\0');
    EXPECT_EQ(etiqueta(o, 0, 2, 0, 0), std::string(1, '\0'));
    EXPECT_EQ(respuesta(o, 207, {0, 5, 0, 0}), (std::vector<int32_t>{0, 2, 6}));
    EXPECT_EQ(respuesta(o, 207, {0, 4, 0, 0}), std::vector<int32_t>{});
    auto decimales = [&](int grupo, int col) {
        auto d = o.enviar(210, {0, grupo, col, 0});
        d.Posicionar(0);
        return d.DameDouble(0);
    };
    // Column 2 of group 7 holds the serial numbers, hence no decimals.
    EXPECT_EQ(decimales(7, 1), 2);
    EXPECT_EQ(decimales(7, 2), 0);
    EXPECT_EQ(decimales(0, 0), 1);

    // Dates on page 0 in date order, on page 2 in the order of the user names.
    auto fechas = [&](int g) {
        auto v = o.enviar(208, {g, 0, 0, 0});
        std::vector<std::string> d;
        for (auto& s : ranuras(v))
            d.push_back(s.substr(0, 2));
        return d;
    };
    r = o.enviar(208, {0, 0, 0, 0});
    r.Posicionar(0);
    // 4 records of 51 characters.
    EXPECT_EQ(r.DameNumero(), 204);
    EXPECT_EQ(fechas(0), (std::vector<std::string>{"01", "02", "03", "04"}));
    EXPECT_EQ(fechas(2), (std::vector<std::string>{"01", "02", "04", "03"}));
    r = o.enviar(208, {0, 7, 2, 0});
    r.Posicionar(0);
    // The count is in bytes here, 4 doubles of 8, so the numbers are copied out with memcpy. They
    // follow the date order of page 0: Adams, Brown, Young, Clark.
    ASSERT_EQ(r.DameNumero(), 32);
    double serie[4];
    std::memcpy(serie, r.DamePuntero(), sizeof serie);
    EXPECT_EQ(std::vector<double>(serie, serie + 4), (std::vector<double>{2, 3, 4, 1}));
    r = o.enviar(208, {0, 6, 0, 0});
    r.Posicionar(0);
    EXPECT_EQ(r.DameNumero(), 0);

    // Page 0 order: Adams (final energy "7?"), Brown (turns "9?"), Young, Clark.
    auto celda = [&](int grupo, int fila, int col) {
        auto v = o.enviar(208, {0, grupo, col, fila});
        std::vector<std::string> s;
        for (auto& x : ranuras(v))
            s.push_back(recortado(x));
        return s;
    };
    // The questioned final energy of Adams spoils rows 2 to 4 of column 0, but rows 3 and 4 of
    // column 1 still show their values.
    EXPECT_EQ(celda(3, 2, 0)[0], "?");
    EXPECT_EQ(celda(3, 3, 0)[0], "?");
    EXPECT_EQ(celda(3, 4, 0)[0], "?");
    EXPECT_EQ(celda(3, 3, 1)[0], "6 kWh");
    EXPECT_EQ(celda(3, 4, 1)[0], "6.01 kWh");
    // For Brown the questioned turns spoil column 1 instead, the constant in row 1 included;
    // Young, at index 2, shows the same cells whole.
    EXPECT_EQ(celda(3, 3, 1)[1], "?");
    EXPECT_EQ(celda(3, 1, 1)[1], " (KkWh     /Turns) : ?");
    EXPECT_EQ(celda(3, 1, 1)[2], " (KkWh     /Turns) : 1/1000");
    EXPECT_EQ(celda(3, 3, 0)[2], "6 kWh");
}
