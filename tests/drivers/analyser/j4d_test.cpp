// The J4D parser, table generator and driver object (Dipfile): captures packed from the record layout, the
// sample conversion, the channels of mixed and three-phase files, the voltage settings and the commands.
#include "drivers/analyser/j4d/TDFicheroJ4d.h"
#include "drivers/analyser/j4d/TFileGenJ4d.h"
#include "drivers/analyser/j4d/TFileJ4d.h"
#include "framework/driver/Servicios.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/drivers/analyser/analysertest.h"
#include "tools/recordings/analyserfile.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

using analysertest::dobles;
using analysertest::enteros;
using analysertest::texto;
using fx::analyser::Fallo;
using fx::dipfile::TDFicheroJ4d;
using fxfix::J4dRecord;
using Objeto = analysertest::Objeto<TDFicheroJ4d>;

namespace {

// Bit 15 of the scale word marks a three-phase capture and the low bits carry the multiplier, so
// captura writes 0x83E8 for a three-phase record of multiplier 1000.
constexpr uint32_t kTrifasica = 0x8000;

// Samples form a ramp, so a raw value gives away its position: sample i is primera + i, and 605 is
// the sixth one. The minute goes into both the time stamp and the label (10 + minuto), which lets
// a test tell from either one which capture an answer came from. The cast wraps on long ramps.
J4dRecord captura(int minuto, int n, bool trifasica, int16_t primera = 600) {
    J4dRecord r;
    r.time = fxfix::timeWordZ(2023, 12, 15, 9, minuto, 0);
    r.scale = 1000 | (trifasica ? kTrifasica : 0);
    r.label = int8_t(10 + minuto);
    for (int i = 0; i < n; ++i)
        r.samples.push_back(int16_t(primera + i));
    return r;
}

// Keeps the temporary directory alive for as long as a test uses the path. dir has to stay
// declared before ruta, because members are initialised in declaration order and ruta is built
// from dir.
struct Fichero {
    fxtest::TempDir dir;
    std::string ruta;
    explicit Fichero(const fxfix::Bytes& b) : ruta((dir / "X.J4D").string()) { fxtest::writeFile(ruta, b); }
};

// The settings live outside the test object and outlast it, so a test that depends on volts sets
// 0, 0 first and one that changes them puts 0, 0 back. A generator that is already built follows a
// new setting at its next read.
void ajustar(int unidad, int decimales) {
    auto clave = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    clave.writeDword("UNIDADV", unidad);
    clave.writeDword("DECIMALESV", decimales);
}

// Takes the reader as a member pointer so that values, intervals, positions and labels share one
// call and one conversion. t and p are passed through unchecked, which lets the tests ask for
// tables and properties outside the usual range.
std::vector<double> valores(TFileGenJ4d& g, int t, int p, void (TFileGenJ4d::*leer)(int, int, TValorMultiple*)) {
    TValorMultiple r;
    (g.*leer)(t, p, &r);
    return dobles(r);
}

// Volts of raw sample x at gain 8 and multiplier m.
double voltios(int x, int m) { return x > 0 ? (x - 512) * m * 8 * 0.0001 : 0.0; }

} // namespace

TEST(J4dParser, Records) {
    fxtest::TempDir dir;
    // Each case overwrites the same path. The record count is read even when the load fails,
    // because a refused file must also leave the parser with no records.
    auto cargar = [&](const fxfix::Bytes& b, int& registros) {
        const auto ruta = (dir / "d.j4d").string();
        fxtest::writeFile(ruta, b);
        TFileJ4d p(0, ruta);
        const Fallo f = p.Cargar(ruta);
        registros = p.DameNumeroRegistros();
        return f;
    };
    const Fallo corrupto{13, 50009, 20002};
    // One record of five samples takes 13 + 5 * 2 = 23 bytes. Without its last byte no whole
    // record is left, and that is a failure rather than an empty success.
    auto cortado = fxfix::j4dFile({captura(0, 5, false)});
    cortado.pop_back();
    auto cola = fxfix::j4dFile({captura(0, 300, false), captura(1, 600, false)});
    const size_t dos = cola.size();
    // Three bytes cannot hold even the 13-byte record header, so they are a tail to leave out and
    // not a third record.
    cola.insert(cola.end(), {0, 0, 0});
    auto ultimoCortado = fxfix::j4dFile({captura(0, 3, false), captura(1, 9, true)});
    // The second record takes 13 + 9 * 2 = 31 bytes and keeps 27. The whole record before it is
    // enough for the load to succeed with a count of 1.
    ultimoCortado.resize(ultimoCortado.size() - 4);
    struct Caso {
        const char* nombre;
        fxfix::Bytes bytes;
        Fallo fallo;
        int registros;
    };
    // A default Fallo means success. The failing rows are those in which not even the first record
    // is whole; a first record with zero samples still counts as one.
    const Caso casos[] = {
        {"empty", {}, corrupto, 0},
        {"shorter than its first record", cortado, corrupto, 0},
        {"no samples", fxfix::j4dFile({captura(0, 0, false)}), {}, 1},
        {"300 then 600 samples and a 3-byte tail", cola, {}, 2},
        {"a last record cut short", ultimoCortado, {}, 1},
        {"40000 samples", fxfix::j4dFile({captura(0, 40000, true)}), {}, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        int n = -1;
        EXPECT_EQ(cargar(c.bytes, n), c.fallo);
        EXPECT_EQ(n, c.registros);
    }
    // Record sizes follow from the sample counts: 13 + 300 * 2 = 613 and 13 + 600 * 2 = 1213. The
    // size is taken before the stray tail is added.
    EXPECT_EQ(dos, 613u + 1213u);
    // The bare 13-byte record in front makes the start of the second one depend on a sample count
    // of zero being read correctly.
    Fichero f(fxfix::j4dFile({captura(0, 0, false), captura(1, 40000, true)}));
    TFileJ4d p(0, f.ruta);
    ASSERT_FALSE(p.Cargar(f.ruta));
    // The variables of a record are its samples plus five, so an empty capture has 5 and one of
    // 40000 samples has 40005.
    EXPECT_EQ(p.DameNumeroVariables(0), 5);
    EXPECT_EQ(p.DameSizeRegistro(1), 80013);
    EXPECT_EQ(p.DameNumeroVariables(1), 40005);
    // 600 + 39999 = 40599 does not fit in a signed 16-bit sample and is stored as -24937. The same
    // cast on the expected side keeps the comparison about position, here the last sample of a
    // count above 32767.
    EXPECT_EQ(p.DameRegistro(1)->DameMuestra(39999), int16_t(600 + 39999));
    // December 2023 begins with 0x7F and keeps its date.
    TTiempo t;
    t.DescomprimirFormatoZ(p.DameRegistro(0)->Tiempo, 1992);
    EXPECT_EQ(t.Anyo, 2023);
    EXPECT_EQ(t.Mes, 12);
    EXPECT_EQ(t.Dia, 15);
    analysertest::comprobarAperturas<TFileJ4d>();
}

// A capture file led by a stray byte reads out of step and ends short of its last record; a cut one ends inside
// it. Either opens with its whole records and tells, naming the file, how many bytes it left out; a file read
// whole says nothing.
TEST(J4dParser, TheUserIsToldWhatTheLoadLeftOut) {
    const fxfix::Bytes entero = fxfix::j4dFile({captura(0, 5, false), captura(1, 9, true)});
    fxfix::Bytes cortado = entero;
    cortado.resize(cortado.size() - 4);
    fxfix::Bytes desplazado = entero;
    // One byte in front shifts each later field by one, so the sizes read from the file no longer
    // match the real record boundaries.
    desplazado.insert(desplazado.begin(), 0x00);
    fx::messages::Recorder mensajes;
    // The number told is what remains of the cut record, not what is missing from it: 13 header
    // bytes plus 18 sample bytes, less the 4 removed, gives 27.
    for (const auto& [bytes, omitidos] : {std::pair{cortado, 13 + 18 - 4}, std::pair{entero, 0}}) {
        Fichero f(bytes);
        TFileJ4d j(0, f.ruta);
        // The recorder outlives each pass of the loop, so it is emptied before the load to make
        // the count belong to this file alone.
        mensajes.messages.clear();
        j.CargarFichero(f.ruta);
        if (omitidos == 0) {
            EXPECT_TRUE(mensajes.messages.empty());
            continue;
        }
        ASSERT_EQ(mensajes.messages.size(), 1u);
        EXPECT_EQ(mensajes.messages[0].caption, "Records left out");
        EXPECT_EQ(mensajes.messages[0].text, f.ruta + ":\n" + std::to_string(omitidos) +
                                                 " bytes at the end of the file were left out: a record cut short, or"
                                                 " records out of step.");
    }
    Fichero f(desplazado);
    TFileJ4d j(0, f.ruta);
    mensajes.messages.clear();
    // Either outcome passes: a load with one warning that names the file, or a TSYExcepcion. What
    // fails is a load that succeeds without a message.
    try {
        j.CargarFichero(f.ruta);
        ASSERT_EQ(mensajes.messages.size(), 1u) << "a stray byte read as a whole file";
        EXPECT_NE(mensajes.messages[0].text.find(f.ruta), std::string::npos);
    } catch (const TSYExcepcion&) {
        // Refused outright is as good: nothing opens silently.
    }
}

// A positive sample becomes (raw - 512) * multiplier * gain * 0.0001, and the three phases of a
// three-phase record take turns along the samples. With raw 612 and gain 8 the multipliers 1000,
// 1000 - 3 and 1000 - 2 give 80, 79.76 and 79.84.
TEST(J4dParser, SampleConversion) {
    TRegJ4d r;
    r.Escala = int32_t(0x020383E8); // three-phase, base 1000, corrections 3 and 2
    r.Referencia = 230;
    // The 0 and the -5 stand for samples with no reading. They must come out as 0 volts, where the
    // formula would have given large negative values.
    r.Muestras = {612, 612, 612, 0, -5, 612};
    r.ConvertirMuestras();
    EXPECT_DOUBLE_EQ(r.Muestras[0], 80.0);
    EXPECT_DOUBLE_EQ(r.Muestras[1], 79.76);
    EXPECT_DOUBLE_EQ(r.Muestras[2], 79.84);
    EXPECT_EQ(r.Muestras[3], 0.0);
    EXPECT_EQ(r.Muestras[4], 0.0);
    TRegJ4d baja;
    baja.Escala = 1000;
    // The gain depends on the reference: 230 uses 8 and 110 uses 4, so the same raw 612 gives 100
    // * 1000 * 4 * 0.0001 = 40.
    baja.Referencia = 110;
    baja.Muestras = {612};
    baja.ConvertirMuestras();
    EXPECT_DOUBLE_EQ(baja.Muestras[0], 40.0);
}

TEST(J4dGenerador, MixedFile) {
    ajustar(0, 0);
    // A three-phase capture between two single-phase ones, so that each property has to skip the
    // records of the other kind.
    Fichero f(fxfix::j4dFile({captura(0, 10, false), captura(1, 9, true), captura(2, 4, false)}));
    TFileGenJ4d g(f.ruta);
    EXPECT_EQ(g.DameNumeroTotalVariables(), 4);
    EXPECT_EQ(g.DameNombreTabla(), f.ruta + "-0");
    EXPECT_EQ(g.DameNombrePagina(0), "Disturbances");
    EXPECT_EQ(g.DameCodigoPagina(0), 3);
    std::vector<std::string> nombres;
    std::vector<int> codigos;
    for (int v = 0; v < 4; ++v) {
        nombres.push_back(g.DameNombreVariable(0, v));
        codigos.push_back(g.DameCodigoVariable(0, v));
    }
    EXPECT_EQ(nombres, (std::vector<std::string>{"Single phase", "Three-phasic L1", "Three-phasic L2",
                                                 "Three-phasic L3"}));
    EXPECT_EQ(codigos, (std::vector<int>{6, 7, 8, 6}));
    // Property 0 joins the single-phase captures end to end, 10 + 4 samples, and leaves out the
    // nine of the three-phase one.
    EXPECT_EQ(valores(g, 0, 0, &TFileGenJ4d::LeerValores).size(), 14u);
    // L1 reads triple position 2 (raw 602, 605, 608, multiplier 1000).
    EXPECT_EQ(valores(g, 0, 1, &TFileGenJ4d::LeerValores),
              (std::vector<double>{voltios(602, 1000), voltios(605, 1000), voltios(608, 1000)}));
    // A table number that does not exist still gives the phase's count of values, three here, but
    // each of them is 0.
    EXPECT_EQ(valores(g, 5, 1, &TFileGenJ4d::LeerValores), (std::vector<double>{0, 0, 0}));
    // Intervals are pairs of first and last index into the joined values: 0 to 9 for the first
    // capture and 10 to 13 for the second. For one phase of the nine-sample capture the pair is 0
    // to 2.
    EXPECT_EQ(valores(g, 0, 0, &TFileGenJ4d::LeerIntervalos), (std::vector<double>{0, 9, 10, 13}));
    EXPECT_EQ(valores(g, 0, 2, &TFileGenJ4d::LeerIntervalos), (std::vector<double>{0, 2}));
    // Positions advance by 0.5 per sample and start again at each capture, so index 9 is 4.5 and
    // index 10, the first sample of the next capture, is 0.
    const auto posiciones = valores(g, 0, 0, &TFileGenJ4d::LeerTiempos);
    ASSERT_EQ(posiciones.size(), 14u);
    EXPECT_EQ(posiciones[9], 4.5);
    EXPECT_EQ(posiciones[10], 0.0);
    TValorMultiple t;
    // Table -1 asks for the start times of the captures behind a property instead of sample
    // positions: minutes 0 and 2 for the single-phase ones, minute 1 for L1.
    g.LeerTiempos(-1, 0, &t);
    t.Posicionar(0);
    ASSERT_EQ(t.DameNumero(), 2);
    EXPECT_EQ(static_cast<const TTiempo*>(t.DamePuntero())[1].Minuto, 2);
    TValorMultiple t1;
    g.LeerTiempos(-1, 1, &t1);
    t1.Posicionar(0);
    ASSERT_EQ(t1.DameNumero(), 1);
    EXPECT_EQ(static_cast<const TTiempo*>(t1.DamePuntero())[0].Minuto, 1);
    TValorMultiple info;
    // Texts and values alternate, so the values are at the odd indexes. The record sizes are 33,
    // 31 and 21 bytes, which gives the range [21,33] and the total 85.
    g.LeerCabecera(&info);
    ASSERT_EQ(info.ObtNumArrays(), 8);
    EXPECT_EQ((std::vector<std::string>{texto(info, 1), texto(info, 3), texto(info, 5), texto(info, 7)}),
              (std::vector<std::string>{"[21,33]", "10", "3", "85"}));
    TValorMultiple n;
    g.LeerNombre(0, 2, &n);
    EXPECT_EQ(texto(n), "X.J4D (Disturbances: Three-phasic L2)");
    TValorMultiple d;
    g.LeerDefinicion(0, 2, &d);
    // The last number goes with the phase and not with the property index: L2 is property 2 here
    // and property 1 in a file without single-phase captures, and both give 37275.
    EXPECT_EQ(enteros(d), (std::vector<int32_t>{0, 6, -1, 0, 0, 0, 0, 0, 0, -1, 0, 1, 37275}));
    // The products are written out because the doubles are compared exactly; 12 * 0.1 is not the
    // same double as the literal 1.2. Property 2000 picks the labels of the single-phase captures
    // and 2001 those of the three-phase ones.
    EXPECT_EQ(valores(g, 0, 2000, &TFileGenJ4d::LeerEtiquetas), (std::vector<double>{10 * 0.1, 12 * 0.1}));
    EXPECT_EQ(valores(g, 0, 2001, &TFileGenJ4d::LeerEtiquetas), (std::vector<double>{11 * 0.1}));
    EXPECT_EQ(valores(g, 0, 1000, &TFileGenJ4d::LeerEtiquetas), (std::vector<double>{230, 230}));
}

TEST(J4dGenerador, ThreePhaseOnlyAndSettings) {
    // The second pass uses a locale with a decimal comma, which must not change any answer.
    // setlocale returns null where the locale is not installed, and that pass is then skipped.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        if (!std::setlocale(LC_ALL, locale))
            continue;
        SCOPED_TRACE(locale);
        Fichero f(fxfix::j4dFile({captura(0, 6, true), captura(1, 3, true)}));
        TFileGenJ4d g(f.ruta);
        // Without single-phase captures their column disappears, and the phases move down to
        // properties 0 to 2.
        EXPECT_EQ(g.DameNumeroTotalVariables(), 3);
        EXPECT_EQ(g.DameNombreVariable(0, 0), "Three-phasic L1");
        EXPECT_EQ(g.TransformarPropiedad(0, 0), -1);
        EXPECT_EQ(g.TransformarPropiedad(0, 2), 1);
        for (int p = 0; p < 3; ++p) {
            TValorMultiple d;
            g.LeerDefinicion(0, p, &d);
            EXPECT_EQ(enteros(d)[12], 37274 + p);
        }
        auto decimales = [&] {
            TValorMultiple d;
            g.LeerDecimales(0, 0, &d);
            return enteros(d).at(0);
        };
        // Returns the array count next to the text, because the count is what separates a phase
        // from the properties beyond it. Going through c_str ends the text at its first NUL.
        auto unidad = [&](int p) {
            TValorMultiple u;
            g.LeerUnidades(0, p, &u);
            return std::pair<int, std::string>(u.ObtNumArrays(), std::string(texto(u).c_str()));
        };
        // Unit 2 is millivolts: the first L1 sample, (602 - 512) * 1000 * 8 * 0.0001 = 72 V, reads
        // as 72000. The decimals drop by the same three places, from 1 to -2, and the reference
        // labels are scaled too.
        ajustar(2, 0);
        EXPECT_DOUBLE_EQ(valores(g, 0, 0, &TFileGenJ4d::LeerValores)[0], voltios(602, 1000) * 1000);
        EXPECT_EQ(unidad(0), (std::pair<int, std::string>{1, "mV"}));
        EXPECT_EQ(decimales(), -2);
        EXPECT_EQ(valores(g, 0, 1000, &TFileGenJ4d::LeerEtiquetas), (std::vector<double>{230000, 230000}));
        // Unit 6 behaves as unit 0 does: plain volts with one decimal.
        for (int u : {0, 6}) {
            ajustar(u, 0);
            EXPECT_DOUBLE_EQ(valores(g, 0, 0, &TFileGenJ4d::LeerValores)[0], voltios(602, 1000));
            EXPECT_EQ(unidad(0), (std::pair<int, std::string>{1, "V"}));
            EXPECT_EQ(decimales(), 1);
        }
        // A decimals setting other than 0 overrides the figure that follows from the unit: 4 gives
        // 3 here, where millivolts alone gave -2.
        ajustar(2, 4);
        EXPECT_EQ(decimales(), 3);
        EXPECT_EQ(unidad(3).first, 3);
        EXPECT_EQ(unidad(4).first, 3);
        // Back to volts, so that the next locale and the next test start from the same settings.
        ajustar(0, 0);
    }
    // The locale belongs to the whole process, so it is restored before anything else runs.
    std::setlocale(LC_ALL, "C");
    // Single-phase only: the second labels; labels of three-phase captures that are not there.
    Fichero f(fxfix::j4dFile({captura(0, 4, false), captura(3, 4, false)}));
    TFileGenJ4d g(f.ruta);
    EXPECT_EQ(valores(g, 0, 2000, &TFileGenJ4d::LeerEtiquetas), (std::vector<double>{10 * 0.1, 13 * 0.1}));
    TValorMultiple vacio;
    // Two kinds of nothing: 1150 answers with one empty array, while 2100 answers with no array at
    // all. A caller has to check the array count before it selects one.
    g.LeerEtiquetas(0, 1150, &vacio);
    ASSERT_EQ(vacio.ObtNumArrays(), 1);
    EXPECT_TRUE(dobles(vacio).empty());
    TValorMultiple nada;
    g.LeerEtiquetas(0, 2100, &nada);
    EXPECT_EQ(nada.ObtNumArrays(), 0);
}

TEST(Dipfile, Commands) {
    ajustar(0, 0);
    Objeto o;
    EXPECT_EQ(o.d->TipoObjeto, 8);
    // The codes a client can send. 203 is tested below as one that has no service, so a lookup may
    // come back empty and must be checked.
    const int orden[] = {10000, 10001, 10002, 10003, 10004, 10013, 10020, 10014, 10015,
                         10021, 10017, 10018, 10019, 201,   202,   601,   10022, 10023};
    for (int codigo : orden)
        EXPECT_TRUE(o.d->BuscarServicio(codigo)) << codigo;
    EXPECT_EQ(o.d->BuscarServicio(601)->Nombre(), "Numero Graficas");
    EXPECT_EQ(o.d->BuscarServicio(10000)->Descripcion(), "Carga un fichero J4D en memoria a partir del nombre");
    EXPECT_FALSE(o.d->BuscarServicio(203));
    // Sends one command and reads its answer as integers; without parameters it sends an empty
    // list.
    auto uno = [&](int codigo, std::vector<analysertest::Param> p = {}) {
        auto r = o.enviar(codigo, p);
        return enteros(r);
    };
    // Before a load the counts are 0 and a request for values gives no arrays; neither is an
    // error.
    EXPECT_EQ(uno(201), std::vector<int32_t>{0});
    EXPECT_EQ(uno(601), std::vector<int32_t>{0});
    EXPECT_EQ(o.enviar(10001, {0, 0}).ObtNumArrays(), 0);
    Fichero mixto(fxfix::j4dFile({captura(0, 10, false), captura(1, 9, true), captura(2, 4, false)}));
    o.enviar(10000, {mixto.ruta});
    // 201 answers 0 after a load just as it did before, so it cannot be used to find out whether a
    // file is open.
    EXPECT_EQ(uno(201), std::vector<int32_t>{0});
    // One answer joins what the generator gives for labels 1000 and 2000: the references first,
    // then the labels of captures 0 and 2.
    auto r = o.enviar(10015, {0, 0});
    ASSERT_EQ(r.ObtNumArrays(), 2);
    EXPECT_EQ(dobles(r, 0), (std::vector<double>{230, 230}));
    EXPECT_EQ(dobles(r, 1), (std::vector<double>{10 * 0.1, 12 * 0.1}));
    EXPECT_EQ(uno(10023, {1000}), std::vector<int32_t>{0});
    EXPECT_EQ(uno(10023, {0}), std::vector<int32_t>{-1});
    EXPECT_EQ(o.enviar(202, {0}).ObtNumArrays(), 0);
    r = o.enviar(10017, {std::string("x")});
    EXPECT_EQ(enteros(r, 1), std::vector<int32_t>{0});
    Fichero tri(fxfix::j4dFile({captura(0, 6, true)}));
    // A second load replaces the first file: the property count becomes 3, where the mixed file
    // would give 4.
    o.enviar(10000, {tri.ruta});
    EXPECT_EQ(uno(10022, {0, 1}), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(uno(10022, {1, 1}), (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(o.d->GetPropertyNumber(0), 3);
    // A failed load does not bring the previous file back. The request that follows gets no
    // arrays, although tri had loaded before.
    EXPECT_THROW(o.enviar(10000, {tri.ruta + ".none"}), TSYExcepcion);
    EXPECT_EQ(o.enviar(10001, {0, 0}).ObtNumArrays(), 0);
}
