// The J4M parser: records from the layout's bytes, the checks, the scale normalisation and the failures.
#include "drivers/analyser/j4m/TFileJ4m.h"
#include "drivers/analyser/j4m/textos.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "tests/drivers/analyser/analysertest.h"
#include "tools/recordings/analyserfile.h"

#include <gtest/gtest.h>

#include <memory>

using fx::analyser::Fallo;
using fxfix::J4mRecord;

namespace {

// The parser is held by pointer so that it can be handed back to the test along with the result of
// its load.
struct Cargado {
    std::unique_ptr<TFileJ4m> fichero;
    Fallo fallo;
};

// Writes the bytes to a directory that goes out of scope on return, so the tests work on the
// records in memory and not on the file.
Cargado cargarBytes(const fxfix::Bytes& bytes) {
    fxtest::TempDir dir;
    const std::string ruta = (dir / "file.j4m").string();
    fxtest::writeFile(ruta, bytes);
    Cargado c;
    c.fichero = std::make_unique<TFileJ4m>(0, ruta);
    c.fallo = c.fichero->Cargar(ruta);
    return c;
}

// The smallest record that passes the corruption rule; the period has to be positive for that.
// Tests start from it and spoil one field at a time.
J4mRecord sano(int minuto = 0) {
    J4mRecord r;
    r.time = fxfix::timeWordZ(2023, 6, 1, 10, minuto, 0);
    r.period = 600;
    r.setField(10, 230);
    return r;
}

// The index becomes the minute, which gives each record its own increasing stamp; n should
// therefore not exceed 60.
std::vector<J4mRecord> sanos(int n) {
    std::vector<J4mRecord> v;
    for (int i = 0; i < n; ++i)
        v.push_back(sano(i));
    return v;
}

} // namespace

TEST(J4mFile, TimeWordsKeepEveryDate) {
    struct Caso {
        uint8_t b[4];
        uint32_t palabra;
    };
    // The bytes are read with the highest first. Just the two extreme words, 0x7FFFFFFF and
    // 0x80000000, mean "no time" and become 0. Measured values are stricter, as a field such as
    // 0x7F123456 already counts as missing, and using that rule for stamps would erase real dates.
    for (const auto& c : {Caso{{0x7F, 0xFF, 0xFF, 0xFF}, 0}, Caso{{0x80, 0x00, 0x00, 0x00}, 0},
                          Caso{{0x7F, 0x00, 0x00, 0x01}, 0x7F000001u}, Caso{{0x80, 0x12, 0x34, 0x56}, 0x80123456u}})
        EXPECT_EQ(TFileMem::LeerTiempo32(c.b), c.palabra);

    // Stamps whose packed first byte is 0x7F and 0x80 reach the records whole.
    auto registros = sanos(2);
    registros[0].time = fxfix::timeWordZ(2023, 12, 15, 8, 30, 0);
    registros[1].time = fxfix::timeWordZ(2024, 1, 10, 9, 45, 12);
    // Checks the premise first: if the packing changed, these dates would no longer start with the
    // two critical bytes and the rest would prove nothing.
    ASSERT_EQ(registros[0].time >> 24, 0x7Fu);
    ASSERT_EQ(registros[1].time >> 24, 0x80u);
    auto c = cargarBytes(fxfix::j4mFile(registros));
    ASSERT_FALSE(c.fallo);
    TTiempo t;
    t.DescomprimirFormatoZ(c.fichero->DameRegistro(0)->Tiempo, 1992);
    EXPECT_EQ(t.Anyo, 2023);
    EXPECT_EQ(t.Mes, 12);
    EXPECT_EQ(t.Dia, 15);
    t.DescomprimirFormatoZ(c.fichero->DameRegistro(1)->Tiempo, 1992);
    EXPECT_EQ(t.Anyo, 2024);
    EXPECT_EQ(t.Mes, 1);
    EXPECT_EQ(t.Dia, 10);
    EXPECT_EQ(t.Segundo, 12);
}

TEST(J4mFile, OpenFailures) { analysertest::comprobarAperturas<TFileJ4m>(); }

TEST(J4mFile, SizesAndCorruptRecords) {
    // A file with less than one 200-byte record counts as empty, code 9, and is kept apart from
    // code 13 for a corrupt record.
    const Fallo vacio{9, 50010, 20002}, corrupto{13, 50009, 20002};
    auto malo = sano();
    malo.period = 0;
    struct Caso {
        const char* nombre;
        fxfix::Bytes bytes;
        Fallo fallo;
        int registros;
    };
    fxfix::Bytes medio = fxfix::j4mFile(sanos(2));
    medio.insert(medio.end(), 50, 0xAB);
    // A corrupt record refuses the file when another record follows it, wherever it stands. As the
    // last or sole record it is accepted and counted, and an incomplete tail does no harm either.
    const Caso casos[] = {
        {"empty", {}, vacio, 0},
        {"one byte", fxfix::Bytes(1, 0), vacio, 0},
        {"199 bytes", fxfix::Bytes(199, 0), vacio, 0},
        {"a corrupt only record", fxfix::j4mFile({malo}), {}, 1},
        {"two records and 50 bytes", medio, {}, 2},
        {"a corrupt record first", fxfix::j4mFile({malo, sano(1), sano(2)}), corrupto, 0},
        {"a corrupt record in the middle", fxfix::j4mFile({sano(0), malo, sano(2)}), corrupto, 0},
        {"a corrupt record last", fxfix::j4mFile({sano(0), sano(1), malo}), {}, 3},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto cargado = cargarBytes(c.bytes);
        EXPECT_EQ(cargado.fallo, c.fallo);
        EXPECT_EQ(cargado.fichero->DameNumeroRegistros(), c.registros);
        // The count and the vector are checked separately, so a refused load must not leave
        // records behind in either of them.
        EXPECT_EQ(cargado.fichero->DameRegistros().size(), size_t(c.registros));
    }
}

// A file cut inside its last record opens with the whole ones, and a warning naming the file tells the bytes
// left out; a file read whole says nothing.
TEST(J4mFile, TheUserIsToldWhatTheLoadLeftOut) {
    fxfix::Bytes medio = fxfix::j4mFile(sanos(2));
    medio.insert(medio.end(), 50, 0xAB);
    fx::messages::Recorder mensajes;
    // The same two records are loaded with and without the 50 extra bytes, so the message can only
    // come from the tail.
    for (const auto& [bytes, omitidos] : {std::pair{fxfix::j4mFile(sanos(2)), 0}, std::pair{medio, 50}}) {
        fxtest::TempDir dir;
        const std::string ruta = (dir / "file.j4m").string();
        fxtest::writeFile(ruta, bytes);
        TFileJ4m f(0, ruta);
        mensajes.messages.clear();
        ASSERT_NO_THROW(f.CargarFichero(ruta));
        EXPECT_EQ(f.DameNumeroRegistros(), 2);
        if (omitidos == 0) {
            EXPECT_TRUE(mensajes.messages.empty());
            continue;
        }
        ASSERT_EQ(mensajes.messages.size(), 1u);
        EXPECT_EQ(mensajes.messages[0].caption, "Records left out");
        EXPECT_EQ(mensajes.messages[0].text,
                  ruta + ":\nThe file ends inside a record: its last 50 bytes were left out.");
    }
}

TEST(J4mFile, CorruptRecordRule) {
    struct Caso {
        const char* nombre;
        // A plain function pointer is enough because the lambdas capture nothing. Each one changes
        // a single field, so a failure points at one rule.
        void (*cambiar)(J4mRecord&);
        bool corrupto;
    };
    // The power scale accepts 16 but neither 2 nor 17, so it is a set of codes and not a range.
    // The period is a signed word: 0xFFFF is -1 and fails like 0.
    const Caso casos[] = {
        {"sound", [](J4mRecord&) {}, false},
        {"record code 1", [](J4mRecord& r) { r.code = 1; }, true},
        {"record code 0xFF", [](J4mRecord& r) { r.code = 0xFF; }, false},
        {"current scale 2", [](J4mRecord& r) { r.currentScale = 2; }, true},
        {"power scale 2", [](J4mRecord& r) { r.powerScale = 2; }, true},
        {"power scale 17", [](J4mRecord& r) { r.powerScale = 17; }, true},
        {"power scale 16", [](J4mRecord& r) { r.powerScale = 16; }, false},
        {"period 0", [](J4mRecord& r) { r.period = 0; }, true},
        {"period -1", [](J4mRecord& r) { r.period = 0xFFFF; }, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        J4mRecord r = sano();
        c.cambiar(r);
        // The sound record behind it is needed, because a corrupt record in last place would be
        // accepted and the load would show nothing.
        auto cargado = cargarBytes(fxfix::j4mFile({r, sano(1)}));
        EXPECT_EQ(bool(cargado.fallo), c.corrupto);
        fxfix::Bytes b;
        fxfix::appendJ4m(b, r);
        TRegJ4m reg;
        // Decodes the same bytes without a file, so the rule itself is tested apart from where the
        // record stands.
        fx::j4m::Decodificar(b.data(), reg);
        EXPECT_EQ(fx::j4m::RegistroCorrupto(reg), c.corrupto);
    }
}

TEST(J4mFile, FieldsDecodeFromTheLayout) {
    J4mRecord r = sano();
    r.code = 0xFF;
    r.direction = 3;
    r.second = 0xFFFE;
    r.kind = 9;
    const uint8_t cinco[5] = {1, 2, 3, 4, 250};
    std::copy(std::begin(cinco), std::end(cinco), r.reserved);
    // Each field gets a value that tells its number, t * 1000 - 7, so a reader that is off by one
    // field shows which one it took: 28993 can only be field 29.
    for (int t = 10; t <= 54; ++t)
        r.setField(t, t * 1000 - 7);
    r.field(11) = 0x7F123456; // missing values
    // Both ends count as missing: a first byte of 0x7F or of 0x80 makes the value 0. An ordinary
    // negative such as -5 in field 13 must survive.
    r.field(12) = 0x80000001;
    r.setField(13, -5);
    r.flags = 0x01;
    r.last = 0x42;
    auto c = cargarBytes(fxfix::j4mFile({r}));
    ASSERT_FALSE(c.fallo);
    const TRegJ4m& reg = *c.fichero->DameRegistro(0);
    EXPECT_EQ(reg.DameCodigo(0), 255);
    EXPECT_EQ(reg.Sentido, 3);
    EXPECT_EQ(reg.Periodo, 600);
    EXPECT_EQ(reg.Segunda, -2);
    EXPECT_EQ(reg.Tipo, 9);
    EXPECT_EQ(reg.DameTension(0), 9993);
    EXPECT_EQ(reg.DameTension(1), 0);
    EXPECT_EQ(reg.DameTension(2), 0);
    EXPECT_EQ(reg.DameTension(3), -5);
    EXPECT_EQ(reg.DameCorrienteMin(2), 29 * 1000 - 7);
    EXPECT_EQ(reg.DameEnergiaReactivaC(1), 51 * 1000 - 7);
    EXPECT_EQ(reg.DameFrecuencia(), 52 * 1000 - 7);
    // Valores starts at field 10, so index 44 is field 54.
    EXPECT_EQ(reg.Valores[44], 54 * 1000 - 7);
    EXPECT_EQ(reg.Flags, 1);
    EXPECT_EQ(reg.Ultimo, 0x42);
    // Bit 0 of the flags, set above, is what tells that the file has a neutral current.
    EXPECT_TRUE(c.fichero->TieneNeutro());
    // Readers outside their groups give 0, writers change nothing.
    EXPECT_EQ(reg.DameEnergiaActiva(2), 0);
    TRegJ4m copia = reg;
    // The maxima end at index 2. A write at index 3 must be dropped and not spill into the minima,
    // so the first minimum has to keep its value.
    copia.ModTensionMax(3, 1);
    EXPECT_EQ(copia.DameTensionMin(0), reg.DameTensionMin(0));

    // Through the values: a code byte is a signed byte, field 9 its five bytes, field 7 a signed word.
    std::unique_ptr<TValor> v(c.fichero->DameValor(0, 2));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->DameDouble(0), -1.0);
    v.reset(c.fichero->DameValor(0, 9));
    int tamanyo = 0, numero = 0;
    v->DameTamanyo(&tamanyo, &numero);
    // Size and count are multiplied, so the check is about the five bytes as a whole and not about
    // how they are divided into elements.
    EXPECT_EQ(tamanyo * numero, 5);
    EXPECT_EQ(static_cast<const uint8_t*>(v->DamePuntero())[4], 250);
    v.reset(c.fichero->DameValor(0, 7));
    EXPECT_EQ(v->DameTipo(), TIPO_CORTO);
    EXPECT_EQ(v->DameDouble(0), -2.0);
    // Fields run from 1 to 56 and this file has the single record 0. Outside these limits the
    // answer is a null pointer and not an exception.
    EXPECT_EQ(c.fichero->DameValor(0, 0), nullptr);
    EXPECT_EQ(c.fichero->DameValor(0, 57), nullptr);
    EXPECT_EQ(c.fichero->DameValor(1, 10), nullptr);

    // A store round-trips and a field 55 with bit 0 joins the neutral current.
    const uint8_t bytes9[5] = {9, 8, 7, 6, 5};
    TValor nueve(bytes9, 1, 5, TIPO_TEXTO);
    c.fichero->ModValor(0, 9, &nueve);
    EXPECT_EQ(c.fichero->DameRegistro(0)->DameReservado(4), 5);
    int32_t mil = 1000;
    TValor entero(&mil, 4, 1, TIPO_ENTERO);
    // Field 53 is the neutral current, so a value stored by field number must appear in the named
    // accessor.
    c.fichero->ModValor(0, 53, &entero);
    EXPECT_EQ(c.fichero->DameRegistro(0)->DameNeutro(), 1000);
}

TEST(J4mFile, FieldTypeOutsideTheRecordIsRaised) {
    // Nothing is loaded: the three methods work on the record and the field number they are given,
    // so no file is needed.
    TFileJ4m f(0, "x");
    TRegJ4m r;
    TValor v;
    int a, b, t;
    struct Caso {
        int tipo;
        int funcion;
    };
    // Runs the call and compares the whole exception. The function name is part of it, which is
    // how the three methods can be told apart although code and text are the same.
    auto comprobar = [](auto&& llamada, const char* funcion) {
        try {
            llamada();
            ADD_FAILURE() << "no exception";
        } catch (const TSYExcepcion& e) {
            EXPECT_EQ(e.Codigo, 7);
            EXPECT_EQ(e.NombreDll, "Meanfile");
            EXPECT_EQ(e.DescripcionError, "Invalid offset for J4M file");
            EXPECT_EQ(e.NombreFuncion, funcion);
        }
    };
    // These are the numbers just outside 1 to 56, and a negative one. At this level they raise an
    // exception, whereas DameValor answers with a null pointer.
    for (int tipo : {0, 57, -1}) {
        SCOPED_TRACE(tipo);
        comprobar([&] { f.CalcularSizeNumeroTipo(tipo, &a, &b, &t); }, "CalcularSizeNumeroTipo(int,int*,int*,int*)");
        comprobar([&] { f.CazarValor(&r, tipo, &v); }, "CazarValor(TRegJ4m*,int,TValor*)");
        comprobar([&] { f.MemorizarValor(&r, tipo, &v); }, "MemorizarValor(TRegJ4m*,int,TValor*)");
    }
    struct Forma {
        int tipo, tamanyo, numero, clase;
    };
    // For each field the size of an element, their number and the type: field 9 is five elements
    // of one byte, field 6 one element of two.
    for (const auto& e : {Forma{1, 4, 1, 0}, Forma{6, 2, 1, 0x4000}, Forma{9, 1, 5, 0x2000}, Forma{55, 1, 1, 0x2000},
                          Forma{54, 4, 1, 0}, Forma{8, 1, 1, 0x2000}}) {
        f.CalcularSizeNumeroTipo(e.tipo, &a, &b, &t);
        EXPECT_EQ(a, e.tamanyo) << e.tipo;
        EXPECT_EQ(b, e.numero) << e.tipo;
        EXPECT_EQ(t, e.clase) << e.tipo;
    }
    // A code byte of 0xFF: 255 by the accessor, -1 through the value.
    r.ModCodigo(1, 0xFF);
    EXPECT_EQ(r.DameCodigo(1), 255);
    // Code k is field k + 2, so field 3 reads the code that was stored at index 1.
    f.CazarValor(&r, 3, &v);
    EXPECT_EQ(v.DameDouble(0), -1.0);
}

TEST(J4mFile, CurrentScales) {
    auto registros = sanos(4);
    // Record 2 arrives with code 0 between records of code 1, so it is the one to be divided by
    // 1000; the 7 in the others has to stay.
    const uint8_t codigos[] = {1, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        registros[i].currentScale = codigos[i];
        registros[i].setField(20, 7);
    }
    // Halves are rounded upwards: 1500 gives 2, yet -1500 gives -1. 1499 gives 1 and 2600 gives 3.
    registros[2].setField(20, 1499);
    registros[2].setField(21, 1500);
    registros[2].setField(22, -1500);
    registros[2].setField(29, 2600);
    registros[2].setField(53, 4321);
    auto c = cargarBytes(fxfix::j4mFile(registros));
    ASSERT_FALSE(c.fallo);
    const TRegJ4m& r2 = *c.fichero->DameRegistro(2);
    EXPECT_EQ(r2.DameCorriente(0), 1);
    EXPECT_EQ(r2.DameCorriente(1), 2);
    EXPECT_EQ(r2.DameCorriente(2), -1);
    EXPECT_EQ(r2.DameCorrienteMin(2), 3);
    // The code must change together with the values; otherwise a later step could divide the
    // record a second time.
    EXPECT_EQ(r2.DameCodigo(1), 1);
    EXPECT_EQ(r2.DameNeutro(), 4321); // the file carries no neutral current
    for (int i : {0, 1, 3})
        EXPECT_EQ(c.fichero->DameRegistro(i)->DameCorriente(0), 7);

    // With a field 55 bit 0 anywhere the neutral current is rescaled too.
    registros[3].flags = 0x01;
    c = cargarBytes(fxfix::j4mFile(registros));
    // The bit is set in record 3, but record 2 is the one rescaled, 4321 to 4: one flagged record
    // speaks for the whole file.
    EXPECT_EQ(c.fichero->DameRegistro(2)->DameNeutro(), 4);

    // A larger code later moves every earlier record.
    auto subida = sanos(3);
    // 2500 and 3499 both round to 3, while the 9 in record 2 is already in the larger scale.
    // Records read earlier have to be converted when the higher code turns up.
    subida[0].setField(24, 2500);
    subida[1].setField(24, 3499);
    subida[2].currentScale = 1;
    subida[2].setField(24, 9);
    c = cargarBytes(fxfix::j4mFile(subida));
    EXPECT_EQ(c.fichero->DameRegistro(0)->DameCorrienteMax(0), 3);
    EXPECT_EQ(c.fichero->DameRegistro(1)->DameCorrienteMax(0), 3);
    EXPECT_EQ(c.fichero->DameRegistro(2)->DameCorrienteMax(0), 9);
    EXPECT_EQ(c.fichero->DameRegistro(0)->DameCodigo(1), 1);
}

TEST(J4mFile, PowerScales) {
    // Codes 0, 0, 1: records 0 and 1 move to kilo when record 2 is reached.
    auto a = sanos(3);
    a[2].powerScale = 1;
    // An energy is a pair: field 46 holds the whole part and field 47 the remainder. 123456
    // becomes 123 and 456, and the 789 stored before is lost.
    a[0].setField(46, 123456);
    a[0].setField(47, 789);
    a[0].setField(30, 2500);
    a[1].setField(33, -2500);
    // Powers have no remainder field, so they are rounded: 2500 gives 3, -2500 gives -2 and
    // 1999999 gives 2000.
    a[1].setField(41, 1999999);
    auto c = cargarBytes(fxfix::j4mFile(a));
    ASSERT_FALSE(c.fallo);
    const TRegJ4m& r0 = *c.fichero->DameRegistro(0);
    EXPECT_EQ(r0.DameEnergiaActiva(0), 123);
    EXPECT_EQ(r0.DameEnergiaActiva(1), 456);
    EXPECT_EQ(r0.DamePotActiva(0), 3);
    EXPECT_EQ(r0.DameCodigo(2), 1);
    EXPECT_EQ(c.fichero->DameRegistro(1)->DamePotActiva(3), -2);
    EXPECT_EQ(c.fichero->DameRegistro(1)->DamePotReactivaC(3), 2000);

    // Codes 1, 0: record 1 comes down to kilo.
    auto b = sanos(2);
    b[0].powerScale = 1;
    b[1].setField(46, 5500);
    b[1].setField(47, 10);
    // Both parts keep the sign: -5500 becomes -5 and -500, so adding the parts gives the value
    // back.
    b[1].setField(48, -5500);
    c = cargarBytes(fxfix::j4mFile(b));
    EXPECT_EQ(c.fichero->DameRegistro(1)->DameEnergiaActiva(0), 5);
    EXPECT_EQ(c.fichero->DameRegistro(1)->DameEnergiaActiva(1), 500);
    EXPECT_EQ(c.fichero->DameRegistro(1)->DameEnergiaReactivaL(0), -5);
    EXPECT_EQ(c.fichero->DameRegistro(1)->DameEnergiaReactivaL(1), -500);
    EXPECT_EQ(c.fichero->DameRegistro(1)->DameCodigo(2), 1);

    // The mega step: the remainder's rounded thousandths, so the energy stays whole + thousandths x 0.001.
    auto m = sanos(2);
    m[1].powerScale = 16;
    // Compare with field 46: 7654321 leaves 654.321 thousandths and gives 654, while 7654621
    // leaves 654.621 and gives 655. The whole part is 7 in both.
    m[0].setField(46, 7654321);
    m[0].setField(48, 7654621);
    m[0].setField(30, 1500000);
    c = cargarBytes(fxfix::j4mFile(m));
    const TRegJ4m& mega = *c.fichero->DameRegistro(0);
    EXPECT_EQ(mega.DameEnergiaActiva(0), 7);
    EXPECT_EQ(mega.DameEnergiaActiva(1), 654);
    EXPECT_EQ(mega.DameEnergiaReactivaL(1), 655);
    EXPECT_EQ(mega.DamePotActiva(0), 2);
    EXPECT_EQ(mega.DameCodigo(2), 16);
}

TEST(J4mFile, ListingAndPeriods) {
    auto registros = sanos(3);
    registros[1].period = 900;
    auto c = cargarBytes(fxfix::j4mFile(registros));
    ASSERT_FALSE(c.fallo);
    EXPECT_EQ(c.fichero->DamePeriodoMaximo(), 900);
    // A parser without records answers -1, which no sound record can have as its period.
    EXPECT_EQ(TFileJ4m(0, "x").DamePeriodoMaximo(), -1);
    TValorMultiple m;
    c.fichero->DameInfoCabecera(&m);
    // Texts and values alternate, five pairs in this order. The file size is three records of 200
    // bytes.
    const char* esperados[] = {"Type of control", "Checksum", "Register size (Bytes)", "200",
                               "Number of variables in each register", "62", "Number of registers", "3",
                               "File size (Bytes)", "600"};
    ASSERT_EQ(m.ObtNumArrays(), 10);
    for (int i = 0; i < 10; ++i) {
        m.Posicionar(i);
        int tamanyo = 0, numero = 0;
        m.DameTamanyo(&tamanyo, &numero);
        EXPECT_EQ(m.DameTipo(), TIPO_TEXTO);
        EXPECT_EQ(std::string(static_cast<const char*>(m.DamePuntero()), size_t(numero)), esperados[i]);
    }
}

TEST(J4mFile, FailureIsRaisedWithTheLibraryTexts) {
    fxtest::TempDir dir;
    const auto ruta = (dir / "short.j4m").string();
    // 150 bytes are less than one record, so the error is the one for an empty file and not the
    // one for a corrupt record.
    fxtest::writeFile(ruta, fxfix::Bytes(150, 1));
    TFileJ4m f(0, ruta);
    try {
        f.CargarFichero(ruta);
        FAIL() << "no exception";
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.NombreDll, "Meanfile");
        EXPECT_EQ(e.Codigo, 9);
        EXPECT_EQ(e.DescripcionError, "This file is empty");
        EXPECT_EQ(e.NombreFuncion, "LeerFichero(AnsiString,int)");
    }
    // The object outlives the exception and must be left without records.
    EXPECT_EQ(f.DameNumeroRegistros(), 0);
}
