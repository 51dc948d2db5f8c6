// The J4T parser and table generator: header and records from hand-packed bytes, the refusals, the scale
// harmonisation, the spread time axis, the page catalogue, and values, units and decimals by the unit settings.
#include "drivers/analyser/j4t/TFileGenJ4t.h"
#include "drivers/analyser/j4t/TFileJ4t.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/drivers/analyser/analysertest.h"
#include "tests/drivers/analyser/j4tfile.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>

using fx::analyser::Fallo;
using fxfix::J4tRecord;
using j4ttest::Fichero;
using j4ttest::cabecera;
using j4ttest::registro;

namespace {

// A Fallo that tests false means the load went well, so callers wrap this in ASSERT_FALSE.
Fallo cargar(const Fichero& f, TFileJ4t& p) { return p.Cargar(f.ruta); }

// DameValor hands over ownership, so the result is freed here. A null result becomes -999, a
// number no test expects, so a missing value shows up as a failed comparison instead of a crash.
double valor(const TFileJ4t& p, int r, int codigo) {
    std::unique_ptr<TValor> v(p.DameValor(r, p.DameCampoCodigo(codigo)));
    return v ? v->DameDouble(0) : -999;
}

} // namespace

TEST(J4tParser, HeaderAndRecords) {
    // W = 3 with codes 4 and 46: N = 2, records of 22 bytes, 14 fields.
    const auto h = cabecera({4, 46});
    // Code 4 takes one word and code 46 takes two, hence 1 + 2 = 3.
    ASSERT_EQ(h.words, 3);
    J4tRecord malo = registro(1, 0, {0x80123456, 7, 8});
    malo.badCheck = true;
    // The bad record stands between two good ones, so the parser has to go on reading after it.
    // The tail is one byte short of a 22-byte record, the longest cut that can still be told from
    // a whole one.
    Fichero f(h, {registro(0, 0, {0x80000001, 123, 456}), malo, registro(2, 0, {231, 5, 0})}, 21);
    TFileJ4t p(0, f.ruta);
    ASSERT_FALSE(cargar(f, p));
    EXPECT_EQ(p.DameNumeroCodigos(), 2);
    EXPECT_EQ(p.DameSizeRegistro(0), 22);
    EXPECT_EQ(p.DameNumeroVariables(0), 14);
    ASSERT_EQ(p.DameNumeroRegistros(), 2); // the bad check byte is skipped, the 21-byte tail ignored
    EXPECT_EQ(valor(p, 0, 4), 0.0);        // a first byte of 0x80 is no value
    // A two-word energy holds whole units and then thousandths: 123 + 456 / 1000 = 123.456.
    EXPECT_DOUBLE_EQ(valor(p, 0, 46), 123.456);
    // Index 1 is the third record written, because skipped records take up no index.
    EXPECT_EQ(valor(p, 1, 4), 231);
    EXPECT_DOUBLE_EQ(valor(p, 1, 46), 5.0);
    EXPECT_EQ(p.DameCampoCodigo(55), -1);
    EXPECT_EQ(p.DameCampoTiempo(), 8);
    // The time word is read whole: January 2024 begins with 0x80.
    TTiempo t;
    t.DescomprimirFormatoZ(p.DameRegistros()[1].Tiempo, 1992);
    EXPECT_EQ(t.Anyo, 2024);
    EXPECT_EQ(t.Mes, 1);
    // Minute 2 confirms that this is the third record written, not the rejected one of minute 1.
    EXPECT_EQ(t.Minuto, 2);
    // Header fields are answered whatever the record; record fields need one.
    std::unique_ptr<TValor> w(p.DameValor(-5, 5));
    ASSERT_TRUE(w);
    EXPECT_EQ(static_cast<const uint8_t*>(w->DamePuntero())[0], 3);
    EXPECT_EQ(p.DameValor(9, 8), nullptr);
    // Fields count from 1 to 14 here, so 15 and 0 are the first numbers outside the range on
    // either side.
    EXPECT_EQ(p.DameValor(0, 15), nullptr);
    EXPECT_EQ(p.DameValor(0, 0), nullptr);
}

// A record failing its check and a last record cut short are left out, and a warning naming the file says so;
// a file read whole says nothing.
TEST(J4tParser, TheUserIsToldWhatTheLoadLeftOut) {
    const auto h = cabecera({4, 46});
    // The values themselves are valid, so the check byte is the only reason this record can be
    // dropped.
    J4tRecord malo = registro(1, 0, {231, 5, 0});
    malo.badCheck = true;
    // The recorder must exist before the first load, since the warning arrives as a message and
    // not as a result or an exception.
    fx::messages::Recorder mensajes;
    struct Caso {
        std::vector<J4tRecord> registros;
        size_t cola;
        std::string aviso;
    };
    const Caso casos[] = {
        {{registro(0, 0, {230, 5, 0}), registro(2, 0, {232, 5, 0})}, 0, ""},
        {{registro(0, 0, {230, 5, 0}), malo, registro(2, 0, {232, 5, 0})}, 21,
         "\n1 records failing their check were left out.\nThe file ends inside a record: its last 21 bytes were "
         "left out."},
    };
    for (const Caso& c : casos) {
        Fichero f(h, c.registros, c.cola);
        TFileJ4t p(0, f.ruta);
        // One recorder serves both cases, so it is emptied before each load to keep the count
        // below to the messages of that load.
        mensajes.messages.clear();
        ASSERT_NO_THROW(p.CargarFichero(f.ruta));
        EXPECT_EQ(p.DameNumeroRegistros(), 2);
        if (c.aviso.empty()) {
            EXPECT_TRUE(mensajes.messages.empty());
            continue;
        }
        ASSERT_EQ(mensajes.messages.size(), 1u);
        EXPECT_EQ(mensajes.messages[0].caption, "Records left out");
        // Each Fichero has its own folder, so the path is put in front here and the table holds
        // only the part that follows the colon.
        EXPECT_EQ(mensajes.messages[0].text, f.ruta + ":" + c.aviso);
    }
}

TEST(J4tParser, Refusals) {
    // Builds a record that is valid except for the status byte under test.
    auto conEstado = [](uint8_t e) {
        auto r = registro(1, 0, {1});
        r.status = e;
        return r;
    };
    J4tRecord malo = registro(0, 0, {1});
    malo.badCheck = true;
    auto h = cabecera({4});
    auto periodo0 = h;
    periodo0.period = 0;
    // The parser itself produces negative periods for spread records, as the A6 test shows with
    // -34, but refuses one that comes from the file.
    auto negativo = h;
    negativo.period = -5;
    fxfix::J4tHeader largo;
    largo.words = 200;
    largo.codes.assign(180, 4);
    fxfix::J4tHeader cruzado; // the last code's second word is past W
    cruzado.words = 1;
    cruzado.codes = {46};
    const Fallo corrupto{13, 50009, 20002};
    struct Caso {
        const char* nombre;
        fxfix::Bytes bytes;
        Fallo fallo;
    };
    // A failed check only drops its record, whereas a bad status byte refuses the whole file: in
    // the power scale case the first record is good and still nothing is kept. Status 0x30 puts 3
    // in bits 4 and 5, above the scales 0 to 2 that the harmonising test loads.
    const Caso casos[] = {
        {"shorter than a header", fxfix::Bytes(100, 0), {9, 50008, 20002}},
        {"header only", fxfix::j4tFile(h, {}), corrupto},
        {"only bad records", fxfix::j4tFile(h, {malo, malo}), corrupto},
        {"power scale 3", fxfix::j4tFile(h, {registro(0, 0, {1}), conEstado(0x30)}), corrupto},
        {"current scale bit 3", fxfix::j4tFile(h, {conEstado(0x08)}), corrupto},
        {"error flags", fxfix::j4tFile(h, {conEstado(0x02)}), corrupto},
        {"period 0", fxfix::j4tFile(periodo0, {registro(0, 0, {1})}), corrupto},
        {"negative period", fxfix::j4tFile(negativo, {registro(0, 0, {1})}), corrupto},
        {"200 one-word codes", fxfix::j4tFile(largo, {}), corrupto},
        {"codes past the words", fxfix::j4tFile(cruzado, {registro(0, 0, {1})}), corrupto},
    };
    fxtest::TempDir dir;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Every case rewrites the same path, so the trace above is what tells a failing case from
        // the others.
        const auto ruta = (dir / "t.j4t").string();
        fxtest::writeFile(ruta, c.bytes);
        TFileJ4t p(0, ruta);
        EXPECT_EQ(p.Cargar(ruta), c.fallo);
        // A refusal must leave no records behind, including good ones read before the fault was
        // met.
        EXPECT_EQ(p.DameNumeroRegistros(), 0);
    }
    analysertest::comprobarAperturas<TFileJ4t>();
}

TEST(J4tParser, ScalesAreHarmonised) {
    // Power scales 0, 0, 1: the first two records are divided by 1000, rounding half up, energies to thousandths.
    {
        Fichero f(cabecera({8, 12, 46}),
                  {registro(0, 0x00, {1499, 1499, 123456, 789}), registro(1, 0x00, {1500, 1500, 0, 0}),
                   registro(2, 0x10, {7, 7, 9, 0})});
        TFileJ4t p(0, f.ruta);
        ASSERT_FALSE(cargar(f, p));
        // The three checks follow 1499 / 1000 = 1.499 to 1, 1500 / 1000 = 1.5 to 2, and 7 left
        // alone because its record already has the higher scale.
        EXPECT_EQ(valor(p, 0, 12), 1);
        EXPECT_EQ(valor(p, 1, 12), 2);
        EXPECT_EQ(valor(p, 2, 12), 7);
        // The energy is joined before it is divided: 123456.789 / 1000 = 123.456789, kept to
        // thousandths as 123.457.
        EXPECT_DOUBLE_EQ(valor(p, 0, 46), 123.457);
        EXPECT_EQ(valor(p, 0, 8), 1499); // currents keep their own scale
        for (const auto& r : p.DameRegistros())
            EXPECT_EQ(r.EscalaPotencia(), 1);
    }
    // Power scales 1, 0: the second record comes up; currents 1, 0 likewise.
    {
        // Status 0x14 carries power scale 1 in bits 4 and 5 and current scale 1 in bit 2, so both
        // quantities of the second record have to change: 5400 becomes 5 and 2600 becomes 3.
        Fichero f(cabecera({8, 12}), {registro(0, 0x14, {3, 4}), registro(1, 0x00, {2600, 5400})});
        TFileJ4t p(0, f.ruta);
        ASSERT_FALSE(cargar(f, p));
        EXPECT_EQ(valor(p, 1, 12), 5);
        EXPECT_EQ(valor(p, 1, 8), 3);
        // The status byte is rewritten along with the values. If it kept 0x00, the reduced numbers
        // would be read at the old scale.
        EXPECT_EQ(p.DameRegistros()[1].Estado, 0x14);
    }
    // Two steps (W to MW) divide by a million.
    {
        Fichero f(cabecera({12}), {registro(0, 0x00, {2500000}), registro(1, 0x20, {1})});
        TFileJ4t p(0, f.ruta);
        ASSERT_FALSE(cargar(f, p));
        // 2500000 / 1000000 = 2.5, which rounds half up to 3.
        EXPECT_EQ(valor(p, 0, 12), 3);
    }
}

TEST(J4tParser, A6RecordsAreTriplicatedAndSpread) {
    // The German locale writes a decimal comma, so the texts with a point expected below show that
    // formatting does not follow the process locale.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // setlocale returns null when the system lacks the locale, and the round is then skipped.
        if (!std::setlocale(LC_ALL, locale))
            continue;
        SCOPED_TRACE(locale);
        auto h = cabecera({4, 7, 8});
        // Exactly five characters are copied, without the terminator.
        std::copy_n("A6.01", 5, h.version);
        Fichero f(h, {registro(0, 0, {230, 231, 5}), registro(1, 0, {232, 233, 6})});
        TFileGenJ4t g(f.ruta);
        const TFileJ4t& p = g.Fichero();
        // Neither record has a phase-2 code, so each of the two is split into three.
        ASSERT_EQ(p.DameNumeroRegistros(), 6);
        // The negative sign marks hundredths of a second: -34 is shown as 0.340 seconds in the
        // header information below.
        EXPECT_EQ(p.DamePeriodo(), -34);
        TValorMultiple t;
        g.LeerTiempos(-1, -1, &t);
        t.Posicionar(0);
        ASSERT_EQ(t.DameNumero(), 6);
        const auto* s = static_cast<const TTiempo*>(t.DamePuntero());
        // The three parts of a record stand a third of a second apart, cut to whole milliseconds,
        // and the fourth time starts the next record at 0 again.
        EXPECT_EQ((std::vector<int>{s[0].Milisegundo, s[1].Milisegundo, s[2].Milisegundo, s[3].Milisegundo}),
                  (std::vector<int>{0, 333, 666, 0}));
        TValorMultiple info;
        p.DameInfoCabecera(&info);
        // Labels and values alternate, so the label at 2 belongs to the value at 3.
        ASSERT_EQ(info.ObtNumArrays(), 18);
        EXPECT_EQ(analysertest::texto(info, 2), "Period (Seconds)");
        EXPECT_EQ(analysertest::texto(info, 3), "0.340");
        EXPECT_EQ(analysertest::texto(info, 15), "6");
        EXPECT_EQ(analysertest::texto(info, 17), "6");
        // The period stays as loaded whatever was asked before.
        TValorMultiple d;
        g.LeerDefinicion(0, 0, &d);
        EXPECT_EQ(analysertest::enteros(d)[2], -34);
    }
    // The locale belongs to the whole process and would otherwise carry over into later tests.
    std::setlocale(LC_ALL, "C");
    // A phase-2 code keeps one record per physical one; the file's period is kept.
    auto h = cabecera({4, 5});
    std::copy_n("A6.01", 5, h.version);
    Fichero f(h, {registro(0, 0, {230, 231}), registro(1, 0, {232, 233})});
    TFileJ4t p(0, f.ruta);
    ASSERT_FALSE(cargar(f, p));
    EXPECT_EQ(p.DameNumeroRegistros(), 2);
    EXPECT_EQ(p.DamePeriodo(), 600);
}

namespace {

std::string nombre(TFileGenJ4t& g, int pagina, int v) { return g.DameNombreVariable(pagina, v); }

} // namespace

TEST(J4tGenerador, PagesOfTheCatalogue) {
    // The seven codes need nine words because 46 and 47 take two each.
    Fichero f(cabecera({4, 5, 6, 8, 46, 47, 55}), {registro(0, 0, {1, 2, 3, 4, 5, 0, 6, 0, 7})});
    TFileGenJ4t g(f.ruta);
    ASSERT_EQ(g.DameNumeroPaginas(), 3);
    // Voltage has 3 variables, current 1 and energies 2, which makes 6. Code 55 is in the file but
    // adds neither a page nor a variable.
    EXPECT_EQ(g.DameNumeroTotalVariables(), 6);
    EXPECT_EQ(g.DameNombreTabla(), f.ruta + "-0");
    EXPECT_EQ((std::vector<std::string>{g.DameNombrePagina(0), g.DameNombrePagina(1), g.DameNombrePagina(2)}),
              (std::vector<std::string>{"Voltage", "Current", "Energies"}));
    EXPECT_EQ((std::vector<std::string>{nombre(g, 0, 0), nombre(g, 0, 2), nombre(g, 1, 0), nombre(g, 2, 1)}),
              (std::vector<std::string>{"L1", "L3", "L1", "Active energy -"}));
    EXPECT_EQ(g.DameNumeroVariables(2), 2);
    EXPECT_EQ(g.DameCodigoVariable(2, 1), 47);
    // The page code comes from the catalogue and differs from the page's position in this file,
    // which is 1.
    EXPECT_EQ(g.DameCodigoPagina(1), 3);
    TValorMultiple d;
    g.LeerDefinicion(0, 1, &d);
    EXPECT_EQ(analysertest::enteros(d), (std::vector<int32_t>{0, 0, 600, 0, 0, 0, 0, 0, 0, -1, 0, 1, 37005}));
    TValorMultiple n;
    g.LeerNombre(1, 0, &n);
    EXPECT_EQ(analysertest::texto(n), "t.j4t (Current: L1)");

    Fichero potencias(cabecera({12, 18, 36}), {registro(0, 0, {1, 2, 98})});
    TFileGenJ4t p(potencias.ruta);
    TValorMultiple t;
    // Transformar turns a catalogue page code and position into the page and position within this
    // file. Page 9 starts at code 12, so position 6 is code 18, the second variable present on
    // page 0.
    p.Transformar(9, 6, &t);
    EXPECT_EQ(analysertest::enteros(t), (std::vector<int32_t>{0, 1}));
    TValorMultiple u;
    // Position 3 would be code 15, which the file lacks: the page is still found and only the
    // position becomes -1.
    p.Transformar(9, 3, &u);
    EXPECT_EQ(analysertest::enteros(u), (std::vector<int32_t>{0, -1}));
    TValorMultiple v;
    // With no such page in the file, both numbers are -1.
    p.Transformar(21, 0, &v);
    EXPECT_EQ(analysertest::enteros(v), (std::vector<int32_t>{-1, -1}));
    TValorMultiple pf;
    p.LeerDefinicion(1, 0, &pf);
    EXPECT_EQ(analysertest::enteros(pf)[1], 1);
}

TEST(J4tGenerador, ValuesUnitsAndDecimals) {
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        if (!std::setlocale(LC_ALL, locale))
            continue;
        SCOPED_TRACE(locale);
        // Code 46 comes last in the file and takes the words 12 and 345, yet its page is number 3:
        // pages follow the catalogue, not the order of the codes.
        Fichero f(cabecera({8, 36, 44, 63, 66, 46}), {registro(0, 0, {1500, 98, 500, 63, 250, 12, 345})});
        TFileGenJ4t g(f.ruta);
        auto serie = [&](int pagina) {
            TValorMultiple m;
            g.LeerValores(pagina, 0, &m);
            return analysertest::dobles(m).at(0);
        };
        auto decimales = [&](int pagina) {
            TValorMultiple m;
            g.LeerDecimales(pagina, 0, &m);
            m.Posicionar(0);
            return int(m.DameDouble(0));
        };
        auto unidad = [&](int pagina) {
            TValorMultiple m;
            g.LeerUnidades(pagina, 0, &m);
            // Going through c_str drops the terminator that the array carries, so plain literals
            // can be compared.
            return std::string(analysertest::texto(m).c_str());
        };
        // Pages: current, power factor, frequency, energies, Pst, P0.1.
        EXPECT_EQ(serie(0), 1500);
        EXPECT_EQ(decimales(0), 0);
        EXPECT_EQ(unidad(0), "mA");
        // Stored integers carry implied decimals that depend on the code: 98 is 0.98, 500 is 50.0
        // Hz, 63 is 6.3 and 250 is 2.5.
        EXPECT_DOUBLE_EQ(serie(1), 0.98);
        EXPECT_EQ(decimales(1), 2);
        EXPECT_EQ(unidad(1), "");
        EXPECT_DOUBLE_EQ(serie(2), 50.0);
        EXPECT_EQ(decimales(2), 1);
        EXPECT_EQ(unidad(2), "Hz");
        EXPECT_DOUBLE_EQ(serie(3), 12.345);
        EXPECT_EQ(decimales(3), 3);
        EXPECT_EQ(unidad(3), "Wh");
        EXPECT_DOUBLE_EQ(serie(4), 6.3);
        EXPECT_EQ(unidad(4), "Pst");
        EXPECT_DOUBLE_EQ(serie(5), 2.5);
        EXPECT_EQ(unidad(5), "P0.1");
        // The generator is not rebuilt, so the settings have to be read at each request. Choice 3
        // is the base unit and 4 the kilo unit: 1500 mA becomes 1.5 A, and 12.345 Wh becomes
        // 0.012345 kWh with 3 + 3 = 6 decimals.
        j4ttest::ajustar({{"UNIDADA", 3}, {"UNIDADWH", 4}});
        EXPECT_DOUBLE_EQ(serie(0), 1.5);
        EXPECT_EQ(decimales(0), 3);
        EXPECT_EQ(unidad(0), "A");
        EXPECT_DOUBLE_EQ(serie(3), 0.012345);
        EXPECT_EQ(decimales(3), 6);
        EXPECT_EQ(unidad(3), "kWh");
        j4ttest::ajustar({{"DECIMALESA", 3}, {"UNIDADA", 6}});
        // A decimals setting holds the wanted number plus one, so 3 asks for 2 decimals, and 0
        // leaves the choice to the unit.
        EXPECT_EQ(decimales(0), 2);
        EXPECT_EQ(serie(0), 1500); // a choice outside 1-5 keeps the file's unit
        EXPECT_EQ(unidad(0), "mA");
        // Zero restores the automatic choice, which the next locale's round expects at its start.
        j4ttest::ajustar({{"DECIMALESA", 0}, {"UNIDADA", 0}, {"UNIDADWH", 0}});
    }
    std::setlocale(LC_ALL, "C");
    auto clave = fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    EXPECT_EQ(clave.readDword("DECIMALESVA"), 0);
}
