// The J4M table generator and driver object (Meanfile), and the two analyser plug-ins side by side.
#include "drivers/analyser/j4m/TDFicheroJ4m.h"
#include "drivers/analyser/j4m/TFileGenJ4m.h"
#include "drivers/analyser/j4m/TFileJ4m.h"
#include "framework/driver/Fabricas.h"
#include "framework/driver/Servicios.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "tests/drivers/analyser/analysertest.h"
#include "tools/recordings/analyserfile.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <memory>
#include <variant>

using fx::meanfile::TDFicheroJ4m;
using fxfix::J4mRecord;

namespace {

using analysertest::dobles;
using analysertest::enteros;
using analysertest::enviar;
using analysertest::Param;
using analysertest::texto;
using Objeto = analysertest::Objeto<TDFicheroJ4m>;

// The minute is added to several fields, so a value names its record: field 30 reads 1000, 1010
// and 1020 at minutes 0, 10 and 20. Direction 0 is positive and 1 negative for a record on its
// own, while 2 and 3 are the two halves of a pair.
J4mRecord registro(int minuto, uint8_t sentido = 0) {
    J4mRecord r;
    r.time = fxfix::timeWordZ(2024, 3, 3, 7, minuto, 0);
    r.period = 600;
    r.direction = sentido;
    // Current scale 1 means amperes and 0 milliamperes.
    r.currentScale = 1;
    r.setField(10, 230 + minuto);
    r.setField(20, 5);
    r.setField(30, 1000 + minuto);
    r.setField(34, 400 + minuto);
    r.setField(46, 100 + minuto);
    // Field 47 holds the thousandths of the energy in field 46, so minute 0 reads 100.5.
    r.setField(47, 500);
    r.setField(52, 499);
    return r;
}

struct Fichero {
    // The folder must be declared before the path, because members are initialised in this order
    // and the path is built from it.
    fxtest::TempDir dir;
    std::string ruta;
    explicit Fichero(const std::vector<J4mRecord>& registros) : ruta((dir / "m.j4m").string()) {
        fxtest::writeFile(ruta, fxfix::j4mFile(registros));
    }
};

// The values are written to the user's settings and stay there until overwritten, so a choice made
// in one test is seen by whatever reads it next.
void ajustar(std::initializer_list<std::pair<const char*, int>> valores) {
    auto clave = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    for (const auto& [nombre, v] : valores)
        clave.writeDword(nombre, v);
}

} // namespace

TEST(J4mGenerador, Table) {
    Fichero f({registro(0), registro(10)});
    TFileGenJ4m g(f.ruta);
    EXPECT_EQ(g.DameNumeroPaginas(), 12);
    EXPECT_EQ(g.DameTabla().ValorTabla, 60);
    EXPECT_EQ(g.DameNombreTabla(), f.ruta + "-0");
    // The page list is fixed, although these records fill only a few fields. The counts add up to
    // 59, the number of variables that the export list in the Commands test must contain.
    const int cuentas[] = {4, 3, 3, 4, 3, 3, 8, 8, 8, 8, 6, 1};
    for (int p = 0; p < 12; ++p)
        EXPECT_EQ(g.DameNumeroVariables(p), cuentas[p]) << p;
    EXPECT_EQ(g.DameNombrePagina(11), "Frequency");
    EXPECT_EQ(g.DameNombreVariable(10, 3), "Reactive energy L-");
    // On the power pages two neighbouring positions, positive and negative, share one field. Page
    // 8 starts at field 38, so position 7 is 38 + 7 / 2 = 41.
    EXPECT_EQ(g.DameCodigoVariable(8, 7), 41);
    // Two positions per phase use up 0 to 5, so position 6 lies past phase 3 and has no phase.
    EXPECT_EQ(TFileGenJ4m::DameFase(6, 6), -1);
    EXPECT_EQ(TFileGenJ4m::DameCodigoMedida(11, 0), 37154);
    EXPECT_EQ(TFileGenJ4m::DameCodigoMedida(3, 4), 37281);
    EXPECT_EQ(TFileGenJ4m::DameCodigoMedida(0, 60), -1);
    auto n = registro(20);
    // The flag on a single record is enough to give the whole file a neutral column, which raises
    // page 3 from 4 variables to 5.
    n.flags = 1;
    Fichero conNeutro({registro(0), n});
    TFileGenJ4m h(conNeutro.ruta);
    EXPECT_EQ(h.DameNumeroVariables(3), 5);
    EXPECT_EQ(h.DameNombreVariable(3, 4), "Neutral");
}

TEST(J4mGenerador, SeriesAndTimes) {
    // No pairs, all positive: negative series zeros, one time per record.
    Fichero a({registro(0), registro(10), registro(20)});
    TFileGenJ4m g(a.ruta);
    TValorMultiple m;
    g.LeerValores(6, 1, &m);
    EXPECT_EQ(dobles(m), (std::vector<double>{0, 0, 0}));
    TValorMultiple e;
    g.LeerValores(10, 1, &e);
    EXPECT_EQ(dobles(e), (std::vector<double>{0, 0, 0}));
    TValorMultiple fr;
    g.LeerValores(11, 0, &fr);
    // Frequency is stored in tenths, so 499 reads as 49.9.
    EXPECT_DOUBLE_EQ(dobles(fr)[0], 49.9);
    TValorMultiple t;
    // Page 5 has only three variables, yet position 5 still gets its times: the axis is common to
    // all series.
    g.LeerTiempos(5, 5, &t);
    t.Posicionar(0);
    EXPECT_EQ(t.DameNumero(), 3);
    // Pairs: one time per pair, one value per pair then zeros.
    Fichero p({registro(0, 2), registro(0, 3), registro(10, 2), registro(10, 3)});
    TFileGenJ4m h(p.ruta);
    TValorMultiple v;
    h.LeerValores(6, 1, &v);
    // The series has one slot per record, four here, but only two pairs to fill it. The zeros lie
    // beyond the two times that LeerTiempos returns.
    EXPECT_EQ(dobles(v), (std::vector<double>{1000, 1010, 0, 0}));
    TValorMultiple tp;
    h.LeerTiempos(0, 0, &tp);
    tp.Posicionar(0);
    EXPECT_EQ(tp.DameNumero(), 2);
    // An unpaired negative record stands on the time axis and every series keeps one value per time.
    Fichero u({registro(0), registro(10, 1), registro(20)});
    TFileGenJ4m k(u.ruta);
    TValorMultiple w, x, y, z;
    k.LeerValores(6, 0, &w);
    // The negative record leaves a zero in the positive power series, and the negative series
    // below is its mirror image, so both stay aligned with the three times.
    EXPECT_EQ(dobles(w), (std::vector<double>{1000, 0, 1020}));
    k.LeerValores(6, 1, &x);
    EXPECT_EQ(dobles(x), (std::vector<double>{0, 1010, 0}));
    k.LeerValores(10, 0, &y);
    // Energies behave differently from power: where the negative record stands, the positive
    // counter repeats its last reading, 100.5, because a zero there would look like a fall in
    // consumption.
    EXPECT_EQ(dobles(y), (std::vector<double>{100.5, 100.5, 120.5}));
    k.LeerTiempos(0, 0, &z);
    z.Posicionar(0);
    EXPECT_EQ(z.DameNumero(), 3);
    // A position the page lacks.
    TValorMultiple nada, unidad, decimales;
    k.LeerValores(2, 5, &nada);
    EXPECT_EQ(dobles(nada)[0], VALOR_INEXISTENTE);
    // Page 9 does have this position, but its series has no unit, so the text consists of the
    // terminator alone.
    k.LeerUnidades(9, 0, &unidad);
    EXPECT_EQ(texto(unidad), std::string(1, '\0'));
    k.LeerDecimales(2, 5, &decimales);
    decimales.Posicionar(0);
    EXPECT_EQ(decimales.DameDouble(0), 0);
}

TEST(J4mGenerador, UnitsAndDecimals) {
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        if (!std::setlocale(LC_ALL, locale))
            continue;
        SCOPED_TRACE(locale);
        auto mega = registro(0);
        // Only this record is given scale 16, and the power pages then show the mega unit for the
        // whole series.
        mega.powerScale = 16;
        auto n = registro(10);
        n.flags = 1;
        // Field 53 is the neutral current. Only the second record has it, so the value is looked
        // up at index 1 below.
        n.setField(53, 7);
        Fichero f({mega, n});
        TFileGenJ4m g(f.ruta);
        auto unidad = [&](int p, int v) {
            TValorMultiple m;
            g.LeerUnidades(p, v, &m);
            const std::string t = texto(m);
            return std::string(t.c_str()); // without the terminator
        };
        auto decimales = [&](int p, int v) {
            TValorMultiple m;
            g.LeerDecimales(p, v, &m);
            m.Posicionar(0);
            // The number of decimals travels as a single four-byte item, even though it is read
            // back through DameDouble.
            int tamanyo = 0, numero = 0;
            m.DameTamanyo(&tamanyo, &numero);
            EXPECT_EQ(tamanyo, 4);
            EXPECT_EQ(numero, 1);
            return int(m.DameDouble(0));
        };
        auto valor = [&](int p, int v, int i = 0) {
            TValorMultiple m;
            g.LeerValores(p, v, &m);
            return dobles(m)[size_t(i)];
        };
        EXPECT_EQ(std::string(unidad(6, 0)), "MW");
        EXPECT_EQ(std::string(unidad(7, 0)), "Mvar");
        EXPECT_EQ(std::string(unidad(3, 4)), "A");
        EXPECT_EQ(decimales(10, 0), 3);
        auto clave = fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
        EXPECT_EQ(clave.readDword("DECIMALESVARH"), 0);
        // Choices 2, 3 and 4 stand for the milli, base and kilo units, and each step is a factor
        // of 1000. The same generator must answer with the new units straight away.
        ajustar({{"UNIDADV", 4}, {"UNIDADA", 2}, {"UNIDADW", 4}, {"UNIDADVAR", 4}});
        EXPECT_DOUBLE_EQ(valor(0, 0), 0.230);
        EXPECT_EQ(std::string(unidad(0, 0)), "kV");
        EXPECT_EQ(decimales(0, 0), 3);
        EXPECT_DOUBLE_EQ(valor(3, 0), 5000);
        EXPECT_DOUBLE_EQ(valor(3, 4, 1), 7000);
        EXPECT_EQ(std::string(unidad(4, 0)), "mA");
        // Going from A to mA moves the decimal point three places to the right, so the count drops
        // from 0 to -3 and is not held at zero.
        EXPECT_EQ(decimales(3, 4), -3);
        // The file's value is 1000 MW, shown in kW as 1000 * 1000.
        EXPECT_DOUBLE_EQ(valor(6, 0), 1000 * 1000.0);
        EXPECT_DOUBLE_EQ(valor(7, 0), 400 * 1000.0);
        EXPECT_EQ(std::string(unidad(6, 0)), "kW");
        // Page 8 follows the reactive power setting, just as page 7 does.
        EXPECT_EQ(std::string(unidad(8, 0)), "kvar");
        // A decimals setting of 1 means none, since it holds the number plus one. Unit choice 7 is
        // not a known one, so the volts of the file stay.
        ajustar({{"DECIMALESV", 1}, {"UNIDADV", 7}});
        EXPECT_EQ(decimales(0, 0), 0);
        EXPECT_EQ(std::string(unidad(0, 0)), "V");
        EXPECT_DOUBLE_EQ(valor(0, 0), 230);
        ajustar({{"DECIMALESV", 0}, {"UNIDADV", 0}, {"UNIDADA", 0}, {"UNIDADW", 0}, {"UNIDADVAR", 0}});
    }
    std::setlocale(LC_ALL, "C");
    // A file in milliamperes shown in amperes.
    auto r = registro(0);
    r.currentScale = 0;
    Fichero f({r});
    TFileGenJ4m g(f.ruta);
    ajustar({{"UNIDADA", 3}});
    TValorMultiple m, u, d;
    g.LeerValores(3, 0, &m);
    // The stored 5 is now in milliamperes, so it reads 0.005 A and needs three decimals.
    EXPECT_DOUBLE_EQ(dobles(m)[0], 0.005);
    g.LeerUnidades(3, 0, &u);
    EXPECT_EQ(texto(u), std::string("A") + '\0');
    g.LeerDecimales(3, 0, &d);
    d.Posicionar(0);
    EXPECT_EQ(d.DameDouble(0), 3);
}

TEST(Meanfile, ServicesAndANewObject) {
    Objeto o;
    EXPECT_EQ(o.d->TipoObjeto, 6);
    const int orden[] = {10000, 10001, 10002, 10003, 10004, 10013, 10020, 10014, 10015, 10021, 10017,
                         10018, 10019, 201,   202,   203,   204,   205,   206,   207,   208,   209,
                         210,   10022, 10023, 600,   601,   602,   603,   604,   605,   606};
    for (int codigo : orden)
        EXPECT_TRUE(o.d->BuscarServicio(codigo)) << codigo;
    EXPECT_EQ(o.d->BuscarServicio(10000)->Descripcion(), "Carga un fichero J4M en memoria a partir del nombre");
    EXPECT_EQ(o.d->BuscarServicio(10018)->Descripcion(),
              "Carga un fichero múltiple J4T en memoria a partir del nombre");
    const Servicios* s = o.d->BuscarServicio(603);
    EXPECT_EQ(s->DameParametro(0)->Nombre(), "Pagina");
    EXPECT_EQ(s->DameParametro(1)->Nombre(), "Tabla");
    // The two report pages, positives and negatives, are announced even before a file is loaded.
    auto r = o.enviar(201);
    EXPECT_EQ(enteros(r), std::vector<int32_t>{2});
    r = o.enviar(601);
    EXPECT_EQ(enteros(r), std::vector<int32_t>{1});
    for (int codigo : {202, 204, 206, 600}) {
        // The services differ in how many parameters they take: four for 206, two for 204 and one
        // for the rest.
        r = o.enviar(codigo, codigo == 206 ? std::vector<Param>{0, 0, 0, 0}
                                           : codigo == 204 ? std::vector<Param>{0, 0} : std::vector<Param>{0});
        // With no file loaded these services still answer with one array, which is empty, while
        // 10001 below answers with no array at all.
        ASSERT_EQ(r.ObtNumArrays(), 1) << codigo;
        r.Posicionar(0);
        EXPECT_EQ(r.DameNumero(), 0) << codigo;
    }
    EXPECT_EQ(o.enviar(10001, {0, 0}).ObtNumArrays(), 0);
}

TEST(Meanfile, Commands) {
    auto n = registro(10);
    Fichero f({registro(0), n, registro(20)});
    Objeto o;
    o.enviar(10000, {f.ruta});
    EXPECT_EQ(o.d->GetPagesNumber(), 12);
    // Negative page numbers address general data instead of a catalogue page: -4 gives the unit
    // texts and -2 the period. The unit comes padded with zero bytes, five bytes in all.
    auto r = o.enviar(10001, {-4, 2});
    EXPECT_EQ(texto(r), std::string("A") + std::string(4, '\0'));
    r = o.enviar(10001, {-2, 6});
    EXPECT_EQ(dobles(r), (std::vector<double>{600, 600, 600}));
    auto a = o.enviar(10002, {3, 1});
    auto b = o.enviar(10002);
    a.Posicionar(0);
    b.Posicionar(0);
    EXPECT_EQ(a.DameNumero(), 3);
    // The time service gives the same bytes with or without a page and position. Each time takes
    // 14 bytes.
    EXPECT_EQ(std::memcmp(a.DamePuntero(), b.DamePuntero(), 3 * 14), 0);
    r = o.enviar(10014, {7, 7});
    r.Posicionar(0);
    EXPECT_EQ(r.DameNumero(), 2);
    // Of the three records only two times come back, and the second is that of the last record, at
    // minute 20.
    EXPECT_EQ(static_cast<const TTiempo*>(r.DamePuntero())[1].Minuto, 20);
    EXPECT_EQ(o.enviar(10015, {0, 0}).ObtNumArrays(), 0);
    struct Par {
        int t, p;
        std::vector<int32_t> esperado;
    };
    // Page and position are checked separately, and the one out of range becomes -1. Position 4 of
    // page 3 passes although this file has no neutral, so the limit comes from the catalogue and
    // not from the file.
    for (const auto& e : {Par{3, 4, {3, 4}}, Par{12, 0, {-1, 0}}, Par{6, 8, {6, -1}}}) {
        r = o.enviar(10022, {e.t, e.p});
        EXPECT_EQ(enteros(r), e.esperado);
    }
    // Codes 1000 and 1 are translated, the unknown 2 gives -1, and a negative number is returned
    // as it came.
    for (const auto& [t, esperado] : std::vector<std::pair<int, int>>{{1000, 2}, {1, 1}, {2, -1}, {-5, -5}}) {
        r = o.enviar(10023, {t});
        EXPECT_EQ(enteros(r), std::vector<int32_t>{esperado}) << t;
    }
    r = o.enviar(10019);
    EXPECT_EQ(r.ObtNumArrays(), 10);
    // The export list and its names.
    r = o.enviar(600, {5});
    const auto lista = enteros(r);
    // The list is made of number pairs: four fixed ones, which fill the first 8 integers, and one
    // for each of the 59 variables.
    EXPECT_EQ(lista.size(), 8u + 2u * 59u);
    EXPECT_EQ(std::vector<int32_t>(lista.begin(), lista.begin() + 8), (std::vector<int32_t>{-2, 6, -4, 1, -4, 2, -4, 3}));
    r = o.enviar(603, {0, -2, 0});
    EXPECT_EQ(texto(r), std::string("Period") + '\0');
    r = o.enviar(603, {0, 6, 1});
    // A variable's full name joins page and variable with a slash. Position 1 is the negative
    // series of phase 1.
    EXPECT_EQ(texto(r), std::string("Active power/Phase 1 -") + '\0');
    r = o.enviar(603, {0, -4, 1});
    EXPECT_EQ(texto(r), std::string("Unit V") + '\0');
    r = o.enviar(606, {0, -4, 0});
    EXPECT_EQ(enteros(r), std::vector<int32_t>{7});
    r = o.enviar(602, {3});
    EXPECT_EQ(texto(r), std::string("General Data") + '\0');
}

TEST(Meanfile, ReportPages) {
    auto n = registro(10);
    n.flags = 1;
    Fichero f({registro(0), registro(10, 2), registro(10, 3), n});
    Objeto o;
    o.enviar(10000, {f.ruta});
    auto r = o.enviar(202, {0});
    EXPECT_EQ(texto(r), std::string("Positives") + '\0');
    r = o.enviar(202, {1});
    EXPECT_EQ(texto(r), std::string("Negatives") + '\0');
    for (int g : {0, 1}) {
        r = o.enviar(203, {g});
        EXPECT_EQ(enteros(r), std::vector<int32_t>{7});
    }
    // Only report pages 0 and 1 exist, and a page past them has zero groups instead of raising an
    // error.
    r = o.enviar(203, {2});
    EXPECT_EQ(enteros(r), std::vector<int32_t>{0});
    r = o.enviar(204, {0, 6});
    EXPECT_EQ(enteros(r), (std::vector<int32_t>{25, 25, 25, 25}));
    // Page 1's power row reads the negative series.
    auto valores = o.enviar(208, {1, 2, 1, 7});
    auto serie = o.enviar(10001, {6, 1});
    EXPECT_EQ(dobles(valores), dobles(serie));
    valores = o.enviar(208, {1, 2, 4, 7});
    serie = o.enviar(10001, {6, 7});
    EXPECT_EQ(dobles(valores), dobles(serie));
    // The period, unscaled.
    valores = o.enviar(208, {0, 0, 1, 0});
    // There is one period for each of the four records, the two halves of the pair included.
    EXPECT_EQ(dobles(valores), (std::vector<double>{600, 600, 600, 600}));
    // Units of labels: the cell to the right in group 2, below in group 4.
    r = o.enviar(209, {0, 2, 0, 1});
    EXPECT_EQ(texto(r), std::string("V") + '\0');
    r = o.enviar(209, {0, 4, 2, 0});
    EXPECT_EQ(texto(r), std::string("varh") + '\0');
    r = o.enviar(206, {0, 6, 2, 0});
    EXPECT_EQ(texto(r), std::string("Neutral current") + '\0');
    r = o.enviar(206, {0, 2, 0, 7});
    EXPECT_EQ(texto(r), std::string("Power") + '\0');
    r = o.enviar(207, {0, 2, 1, 4});
    EXPECT_EQ(enteros(r), (std::vector<int32_t>{0, 1, 0, 100}));
    r = o.enviar(207, {5, 2, 1, 4});
    // An unknown page yields an empty answer, not an exception.
    EXPECT_TRUE(enteros(r).empty());
    r = o.enviar(210, {0, 2, 0, 4});
    r.Posicionar(0);
    EXPECT_EQ(r.DameDouble(0), 0);
}

TEST(Meanfile, TwoPluginsEachWithItsOwnTexts) {
    // The libraries are loaded below by bare name, so the program folder has to point at the test
    // binaries first.
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fxtest::TempDir dir;
    const std::string ruta = (dir / "none").string();
    for (const char* biblioteca : {"Harmonix.qlx", "Meanfile.qlx"}) {
        // Being static, the list keeps both libraries loaded until the process ends. The object
        // and the exception use code from the plug-in, so unloading it earlier would leave them
        // pointing at unmapped memory.
        static std::vector<fx::loader::Library> abiertas;
        abiertas.push_back(fx::loader::Library::load(biblioteca));
        ASSERT_TRUE(abiertas.back()) << biblioteca;
        // FabricaObjeto is a pointer type, while entry takes the function type itself, hence the
        // pointer is stripped.
        auto* fabrica = abiertas.back().entry<std::remove_pointer_t<FabricaObjeto>>("_DameObjeto");
        ASSERT_TRUE(fabrica);
        DrivFlex* d = fabrica(nullptr, nullptr, nullptr);
        try {
            enviar(d, 10000, {ruta});
            ADD_FAILURE() << "no exception";
        } catch (const TSYExcepcion& e) {
            // The exception names the plug-in that threw it, without the extension. Both names
            // have eight letters, so one cut serves for both.
            EXPECT_EQ(e.NombreDll, std::string(biblioteca).substr(0, 8));
            EXPECT_EQ(e.DescripcionError, "File not found");
        }
        // DecRef returns true when the last reference is gone, and deleting the object is then up
        // to the caller.
        if (d->DecRef())
            delete d;
    }
}
