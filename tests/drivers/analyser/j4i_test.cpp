// The J4I parser: records of both kinds from the layout's bytes, check bytes, the record checks, the scales.
#include "drivers/analyser/j4i/TFileJ4i.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "tests/drivers/analyser/analysertest.h"
#include "tools/recordings/analyserfile.h"

#include <gtest/gtest.h>

#include <memory>

using fx::analyser::Fallo;
using fxfix::J4iRecord;

namespace {

// Holds the parser together with the outcome of its load, since the tests look at the records
// after a success and at their absence after a failure.
struct Cargado {
    std::unique_ptr<TFileJ4i> fichero;
    Fallo fallo;
};

// The directory is local and the file is not meant to be read again, so whatever the tests ask of
// the parser later has to come from memory.
Cargado cargarBytes(const fxfix::Bytes& bytes) {
    fxtest::TempDir dir;
    const std::string ruta = (dir / "file.j4i").string();
    fxtest::writeFile(ruta, bytes);
    Cargado c;
    c.fichero = std::make_unique<TFileJ4i>(0, ruta);
    c.fallo = c.fichero->Cargar(ruta);
    return c;
}

// The kind must be set before the loops, because samples() depends on it: 64 for kind 0 and 128
// for kind 1. Voltage sample h of phase f is 100 * f + h and the current is its negative, so
// current 5 of the third phase is -205.
J4iRecord registro(uint8_t clase = 0, int minuto = 0) {
    J4iRecord r;
    r.kind = clase;
    r.base.time = fxfix::timeWordZ(2024, 2, 1, 10, minuto, 0);
    r.base.period = 600;
    r.base.setField(10, 230);
    for (int f = 0; f < 3; ++f)
        for (int h = 0; h < r.samples(); ++h) {
            r.voltage[f].push_back(int16_t(100 * f + h));
            r.current[f].push_back(int16_t(-100 * f - h));
        }
    return r;
}

// Selects array i first, which moves the position inside m; that is why m is not const. The length
// comes from the element count and not from a terminating NUL.
std::string texto(TValorMultiple& m, int i) {
    m.Posicionar(i);
    int tamanyo = 0, numero = 0;
    m.DameTamanyo(&tamanyo, &numero);
    return std::string(static_cast<const char*>(m.DamePuntero()), size_t(numero));
}

} // namespace

TEST(J4iFile, OpenFailures) { analysertest::comprobarAperturas<TFileJ4i>(); }

TEST(J4iFile, Loads) {
    const Fallo corrupto{13, 50009, 20002};
    // A period of 0 makes a record corrupt, yet it is accepted when it is the sole record of the
    // file. The two cases built from this record show both sides.
    auto periodoCero = registro(0, 0);
    periodoCero.base.period = 0;
    auto malCheck = registro(0, 1);
    malCheck.badCheck = true;
    fxfix::Bytes conCola = fxfix::j4iFile({registro(0), registro(1, 1)});
    // 700 bytes are fewer than the 1000 of the smaller kind, so they cannot form a record
    // whichever kind they claim.
    conCola.insert(conCola.end(), 700, 0x11);
    fxfix::Bytes claseMala = fxfix::j4iFile({registro(0), registro(0, 1)});
    // Byte 12 of a record is its kind, and the second record starts at 1000. Raising the kind from
    // 0 to 2 adds 2 to the sum, so the last byte is lowered by 2; otherwise the record would be
    // dropped for its check byte before its kind mattered.
    claseMala[1000 + 12] = 2;
    claseMala[1000 + 999] = uint8_t(claseMala[1000 + 999] - 2); // keep its sum right
    fxfix::Bytes primeraMala = fxfix::j4iFile({registro(0)});
    primeraMala[12] = 7;
    auto escalaMala = registro(0, 1);
    // 0xFF is read as a signed byte, -1. The check byte is right here, so the scale is what
    // refuses the file.
    escalaMala.base.currentScale = 0xFF;
    struct Caso {
        const char* nombre;
        fxfix::Bytes bytes;
        Fallo fallo;
        int registros;
    };
    // Two outcomes are kept apart. A record with a wrong check byte is dropped and its neighbours
    // stay, whereas a sound record with an impossible kind or scale refuses the whole file. If
    // dropping leaves nothing, that is a failure as well.
    const Caso casos[] = {
        {"empty", {}, corrupto, 0},
        {"12 bytes", fxfix::Bytes(12, 0), corrupto, 0},
        {"shorter than its record", fxfix::Bytes(999, 0), corrupto, 0},
        {"one record, period 0", fxfix::j4iFile({periodoCero}), {}, 1},
        {"period 0 then another", fxfix::j4iFile({periodoCero, registro(0, 1)}), corrupto, 0},
        {"a wrong check byte between", fxfix::j4iFile({registro(0, 0), malCheck, registro(0, 2)}), {}, 2},
        {"only a wrong check byte", fxfix::j4iFile({malCheck}), corrupto, 0},
        {"both kinds and a partial tail", conCola, {}, 2},
        {"a sound record of kind 2", claseMala, corrupto, 0},
        {"a first record of kind 7", primeraMala, corrupto, 0},
        {"a current scale of -1", fxfix::j4iFile({registro(0), escalaMala}), corrupto, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto cargado = cargarBytes(c.bytes);
        EXPECT_EQ(cargado.fallo, c.fallo);
        EXPECT_EQ(cargado.fichero->DameNumeroRegistros(), c.registros);
    }
}

// What a load leaves out is told, naming the file: a record failing its check and a partial tail, by their
// bytes; a file read whole says nothing.
TEST(J4iFile, TheUserIsToldWhatTheLoadLeftOut) {
    auto malCheck = registro(0, 1);
    malCheck.badCheck = true;
    fxfix::Bytes bytes = fxfix::j4iFile({registro(0, 0), malCheck, registro(1, 2)});
    bytes.insert(bytes.end(), 700, 0x11);
    fxtest::TempDir dir;
    const std::string ruta = (dir / "CUT.J4I").string(), entero = (dir / "WHOLE.J4I").string();
    fxtest::writeFile(ruta, bytes);
    fxtest::writeFile(entero, fxfix::j4iFile({registro(0, 0), registro(1, 2)}));
    fx::messages::Recorder mensajes;
    TFileJ4i f(0, ruta);
    f.CargarFichero(ruta);
    EXPECT_EQ(f.DameNumeroRegistros(), 2);
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].caption, "Records left out");
    EXPECT_EQ(mensajes.messages[0].kind, fx::messages::Kind::Warning);
    // 1700 is the 1000-byte record that failed its check plus the 700-byte tail; both losses go
    // into one message.
    EXPECT_EQ(mensajes.messages[0].text,
              ruta + ":\n1700 bytes of the file were left out: a record cut short or failing its check.");
    TFileJ4i g(0, entero);
    g.CargarFichero(entero);
    // The recorder was not cleared, so a count that stays at 1 shows that the whole file added no
    // message.
    EXPECT_EQ(mensajes.messages.size(), 1u);
}

TEST(J4iFile, BothKindsAndTheirListing) {
    auto c = cargarBytes(fxfix::j4iFile({registro(0), registro(1, 1)}));
    ASSERT_FALSE(c.fallo);
    // The kinds differ by 64 more samples in six series of 16 bits, 768 bytes, and by a block 32
    // bytes longer: 800 in total. The variables differ by the 6 * 64 = 384 extra samples, since
    // the block counts as one.
    EXPECT_EQ(c.fichero->DameSizeRegistro(0), 1000);
    EXPECT_EQ(c.fichero->DameSizeRegistro(1), 1800);
    EXPECT_EQ(c.fichero->DameNumeroVariables(0), 445);
    EXPECT_EQ(c.fichero->DameNumeroVariables(1), 829);
    TValorMultiple m;
    c.fichero->DameInfoCabecera(&m);
    ASSERT_EQ(m.ObtNumArrays(), 10);
    // Each record size present is listed once: both for a mixed file, a single 1800 for two
    // records of kind 1. The last text is the sum of the record sizes.
    EXPECT_EQ(texto(m, 3), "1000, 1800");
    EXPECT_EQ(texto(m, 5), "66");
    EXPECT_EQ(texto(m, 7), "2");
    EXPECT_EQ(texto(m, 9), "2800");
    auto solo = cargarBytes(fxfix::j4iFile({registro(1), registro(1, 1)}));
    TValorMultiple n;
    solo.fichero->DameInfoCabecera(&n);
    EXPECT_EQ(texto(n, 3), "1800");
    EXPECT_EQ(texto(n, 9), "3600");
}

TEST(J4iFile, FieldsOfBothKinds) {
    auto r0 = registro(0);
    r0.numerator = 0x7F123456; // missing value
    r0.denominator = 100;
    r0.currentFactor = 25;
    // 0x8000 is an ordinary sample, -32768. The replacement of missing values by 0 that the 32-bit
    // numerator goes through must not reach the waveform.
    r0.voltage[1][0] = int16_t(0x8000);
    r0.block[18] = 0xAA;
    auto r1 = registro(1, 1);
    r1.numerator = 400;
    r1.block[50] = 0xBB;
    auto c = cargarBytes(fxfix::j4iFile({r0, r1}));
    ASSERT_FALSE(c.fallo);
    const TRegJ4i& a = *c.fichero->DameRegistro(0);
    EXPECT_EQ(a.Numerador, 0);
    EXPECT_EQ(a.Denominador, 100);
    EXPECT_EQ(a.FactorCorriente, 25);
    EXPECT_EQ(a.DameOndaTension2(0), -32768);
    EXPECT_EQ(a.DameOndaTension1(63), 63);
    // Index 64 is past the end of a kind-0 waveform and gives -1. A real sample can also be -1, so
    // the caller has to limit the index by the kind.
    EXPECT_EQ(a.DameOndaTension1(64), -1);
    EXPECT_EQ(a.DameOndaCorriente3(5), -205);
    EXPECT_EQ(a.DameBloque(18), 0xAA);
    // The block of kind 0 ends at index 18 and reads as 0 beyond it; that of kind 1 goes on to
    // index 50.
    EXPECT_EQ(a.DameBloque(19), 0);
    EXPECT_EQ(c.fichero->DameRegistro(1)->DameOndaTension1(127), 127);
    EXPECT_EQ(c.fichero->DameRegistro(1)->DameBloque(50), 0xBB);

    // Field numbers: 2N + 57 and 2N + 58 are the first samples of phase 2; the ratios follow the samples.
    struct Caso {
        int registro, campo;
        double valor;
    };
    // Voltage and current alternate from field 57, phase after phase. With N = 64 the samples end
    // at 440 and the numerator is 441; with N = 128 they end at 824 and the numerator is 825. The
    // same number can therefore mean different things: 441 in record 1 is sample 64 of the second
    // voltage, 100 + 64 = 164.
    for (const auto& e : {Caso{0, 57, 0}, Caso{0, 58, 0}, Caso{0, 59, 1}, Caso{0, 60, -1}, Caso{0, 185, -32768},
                          Caso{0, 186, -100}, Caso{0, 440, -263}, Caso{0, 442, 100}, Caso{0, 443, 25},
                          Caso{1, 313, 100}, Caso{1, 314, -100}, Caso{1, 825, 400}, Caso{1, 441, 164},
                          Caso{0, 10, 230}}) {
        // DameValor hands over a new value that the caller must delete, hence the unique_ptr. A
        // null pointer means that the record or field does not exist.
        std::unique_ptr<TValor> v(c.fichero->DameValor(e.registro, e.campo));
        ASSERT_TRUE(v) << e.campo;
        EXPECT_EQ(v->DameDouble(0), e.valor) << e.registro << " " << e.campo;
    }
    std::unique_ptr<TValor> bloque(c.fichero->DameValor(1, 828));
    int tamanyo = 0, numero = 0;
    bloque->DameTamanyo(&tamanyo, &numero);
    EXPECT_EQ(numero, 51);
    std::unique_ptr<TValor> check(c.fichero->DameValor(0, 445));
    EXPECT_TRUE(check);
    EXPECT_EQ(c.fichero->DameValor(0, 0), nullptr);
    EXPECT_EQ(c.fichero->DameValor(0, 446), nullptr);
    // 446 is past the last field of a kind-0 record but is still a sample in kind 1, so the upper
    // limit depends on the record.
    EXPECT_NE(std::unique_ptr<TValor>(c.fichero->DameValor(1, 446)), nullptr);
    EXPECT_EQ(c.fichero->DameValor(2, 10), nullptr);

    // A store goes where a read comes from.
    int16_t muestra = -7;
    TValor v(&muestra, 2, 1, TIPO_CORTO);
    // 2 * 128 + 58 = 314 is the first current sample of the second phase in a kind-1 record.
    c.fichero->ModValor(1, 2 * 128 + 58, &v);
    EXPECT_EQ(c.fichero->DameRegistro(1)->DameOndaCorriente2(0), -7);
    int32_t cinco = 5;
    TValor w(&cinco, 4, 1, TIPO_ENTERO);
    c.fichero->ModValor(0, 443, &w);
    EXPECT_EQ(c.fichero->DameRegistro(0)->FactorCorriente, 5);
    // 827 is the current factor in kind 1. In a kind-0 record it must be ignored and not land on
    // that record's own factor, which keeps its 5.
    c.fichero->ModValor(0, 827, &w); // beyond a kind-0 record
    EXPECT_EQ(c.fichero->DameRegistro(0)->FactorCorriente, 5);
}

TEST(J4iFile, ScalesKeepTheSampleFactor) {
    std::vector<J4iRecord> registros;
    // Record 2 is the odd one out with code 0. The load brings it to code 1 by dividing its
    // currents by 1000, while the sample factor of 40 stays as stored.
    const uint8_t codigos[] = {1, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        registros.push_back(registro(0, i));
        registros[i].base.currentScale = codigos[i];
        registros[i].currentFactor = 40;
    }
    // These values sit around the rounding limit: 1499 gives 1 and 1500 gives 2, but -1500 gives
    // -1, as a half goes upwards and not away from zero.
    registros[2].base.setField(20, 1499);
    registros[2].base.setField(21, 1500);
    registros[2].base.setField(22, -1500);
    registros[2].base.setField(53, 2500);
    registros[0].base.powerScale = 1;
    // Record 1 has power code 0 after a record of code 1. Its energy of 5500 splits into 5 whole
    // units and a remainder of 500, which replaces the 10 stored before.
    registros[1].base.setField(46, 5500);
    registros[1].base.setField(47, 10);
    auto c = cargarBytes(fxfix::j4iFile(registros));
    ASSERT_FALSE(c.fallo);
    const TRegJ4i& r2 = *c.fichero->DameRegistro(2);
    EXPECT_EQ(r2.DameCorriente(0), 1);
    EXPECT_EQ(r2.DameCorriente(1), 2);
    EXPECT_EQ(r2.DameCorriente(2), -1);
    EXPECT_EQ(r2.DameCodigo(1), 1);
    EXPECT_EQ(r2.FactorCorriente, 40);
    EXPECT_EQ(r2.DameNeutro(), 2500); // no record carries the neutral current
    EXPECT_FALSE(c.fichero->TieneNeutro());
    const TRegJ4i& r1 = *c.fichero->DameRegistro(1);
    EXPECT_EQ(r1.DameEnergiaActiva(0), 5);
    EXPECT_EQ(r1.DameEnergiaActiva(1), 500);
}

TEST(J4iFile, FailureIsRaisedWithTheLibraryTexts) {
    fxtest::TempDir dir;
    const auto ruta = (dir / "short.j4i").string();
    // Five bytes end before the kind byte at offset 12, so the size of the record cannot even be
    // known. The exception carries the same code 13 as the Fallo that Cargar returns for a corrupt
    // file.
    fxtest::writeFile(ruta, fxfix::Bytes(5, 1));
    TFileJ4i f(0, ruta);
    try {
        f.CargarFichero(ruta);
        FAIL() << "no exception";
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.NombreDll, "Harmonix");
        EXPECT_EQ(e.Codigo, 13);
        EXPECT_EQ(e.DescripcionError, "It has been detected one or more corrupt records");
        EXPECT_EQ(e.NombreFuncion, "LeerFichero(AnsiString,int)");
    }
}
