// What a loaded STD file answers besides its raw values: its kind, period and milliseconds, event values, the
// maximum-demand text, wave-form points, transformer ratios and the extra blocks.
#include "tests/drivers/std/stdtest.h"

#include "drivers/common/sinvalor.h"
#include "drivers/std/catalogue/stdqueries.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fxfix;
using stdtest::cargar;
using stdtest::ficheroSimple;
using fx::filebase::kSinValor;

namespace {

uint32_t tw(int h, int m, int s = 0) { return timeWord(2023, 1, 1, h, m, s); }

void ponerAjuste(const char* nombre, int valor) {
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").writeDword(nombre, valor);
}

// An empty optional means that the value is missing, which tells a stored 0 from one that was not
// written.
std::optional<int32_t> leerAjuste(const char* nombre) {
    return fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").readDword(nombre);
}

// An event file: record codes 342 and 344, header codes 338, 340 and 341.
StdFile ficheroEventos() {
    // Codes 342 and 344 with the three thresholds make an event file, so a test that replaces
    // `variables` has to keep both for the file to stay one. Records are left to the caller, with
    // their values in the order of `variables`.
    StdFile f;
    f.header = {{desc(U16, 300), 2000}, {desc(U16, 338), 110}, {desc(U16, 340), 90}, {desc(U16, 341), 10}};
    f.variables = {desc(U32, 313), desc(U16, 342), desc(U16, 343), desc(U16, 344)};
    return f;
}

// Built byte by byte because the expected texts contain zeros, where a string made from a plain
// literal would stop.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int x : b)
        s.push_back(static_cast<char>(x));
    return s;
}

std::string le32(uint32_t v) { return bytes({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24)}); }

} // namespace

TEST(Consultas, FileKinds) {
    struct Caso {
        const char* nombre;
        std::vector<uint16_t> variables;
        std::vector<HeaderValue> cabecera;
        bool eventos, extra, codigos1300, semanal;
    };
    const std::vector<HeaderValue> umbrales = {{desc(U16, 338), 1}, {desc(U16, 340), 1}, {desc(U16, 341), 1}};
    auto con = [&umbrales](std::vector<HeaderValue> h) {
        h.insert(h.end(), umbrales.begin(), umbrales.end());
        return h;
    };
    // The near misses carry the rules: without 341 a file is no event file, extra data needs an
    // event file and a code 489 of 1 (2 does not count), and the statistics kind falls away when
    // 1700 alone is missing. The kinds can overlap, as in events with extra data.
    const Caso casos[] = {
        {"plain", {desc(U16, 4)}, {}, false, false, false, false},
        {"events", {desc(U16, 342), desc(U16, 344)}, con({}), true, false, false, false},
        {"events without 341", {desc(U16, 342), desc(U16, 344)}, {umbrales[0], umbrales[1]}, false, false, false,
         false},
        {"events, extra data", {desc(U16, 342), desc(U16, 344)}, con({{desc(U16, 489), 1}}), true, true, false,
         false},
        {"extra data type 2", {desc(U16, 342), desc(U16, 344)}, con({{desc(U16, 489), 2}}), true, false, false,
         false},
        {"extra data without events", {desc(U16, 4)}, {{desc(U16, 489), 1}}, false, false, false, false},
        {"statistics",
         {desc(U16, 1300), desc(U16, 1450), desc(U16, 1600), desc(U16, 1650), desc(U16, 1700)}, {}, false, false,
         true, false},
        {"statistics without 1700", {desc(U16, 1300), desc(U16, 1450), desc(U16, 1600), desc(U16, 1650)}, {},
         false, false, false, false},
        {"weekly", {desc(U16, 877), desc(U16, 878), desc(U16, 879), desc(U16, 880)}, {}, false, false, false, true},
    };
    for (const Caso& c : casos) {
        StdFile f = ficheroSimple(0);
        f.variables = {desc(U32, 313)};
        f.variables.insert(f.variables.end(), c.variables.begin(), c.variables.end());
        f.header.insert(f.header.end(), c.cabecera.begin(), c.cabecera.end());
        f.records = {Record({tw(0, 0)})};
        auto l = cargar(f);
        ASSERT_EQ(l.fallo, 0) << c.nombre;
        EXPECT_EQ(l.fichero->EsFicheroEventos(), c.eventos) << c.nombre;
        EXPECT_EQ(l.fichero->TieneDatosExtra(), c.extra) << c.nombre;
        EXPECT_EQ(l.fichero->TieneCodigos1300(), c.codigos1300) << c.nombre;
        EXPECT_EQ(l.fichero->EsFicheroSemanal(), c.semanal) << c.nombre;
    }
    // Nothing has been loaded into this object; the queries must answer false even without a
    // header or descriptors.
    TFileSTD vacio(0, "none.std");
    EXPECT_FALSE(vacio.EsFicheroEventos() || vacio.TieneDatosExtra() || vacio.TieneCodigos1300());
}

TEST(Consultas, PeriodInMillisecondsAndAsARecordValue) {
    StdFile f = ficheroSimple(3, 10);
    // -200 stands for a period of 200 ms. The sign is passed on unchanged, both by DamePeriodo and
    // as the record value at index -2.
    f.header.push_back({desc(S32, 310), -200});
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    EXPECT_EQ(c.fichero->DamePeriodo(), -200) << "minus the period in milliseconds";
    TValor v;
    c.fichero->DameValorRegistro(v, 1, -2);
    EXPECT_EQ(v.DameTipo(), TIPO_ENTERO);
    EXPECT_EQ(v.DameDouble(0), -200);

    // Without a period there is nothing to give.
    auto u = cargar(ficheroSimple(1));
    // A value that cannot be given leaves the TValor untouched, so its type remains TIPO_VACIO; a
    // caller has to check the type before it takes a number.
    TValor intacto;
    u.fichero->DameValorRegistro(intacto, 0, -2);
    EXPECT_EQ(intacto.DameTipo(), TIPO_VACIO);
}

TEST(Consultas, MillisecondsFrom474OrHalfCycles) {
    struct Caso {
        const char* nombre;
        std::vector<uint16_t> variables;
        std::vector<Value> valores;
        int ms;
    };
    // Code 474 wins unless it is -1; then the half cycles of 362 are turned into time by 343, in
    // tenths of a hertz. One half cycle lasts 5000 / 343 ms, so 25 of them at 500 make 250. The
    // result may reach a second or more, as 100 half cycles give 1000. With two 474 columns the
    // last one counts, whereas IndiceCodigo finds the first descriptor of a code.
    const Caso casos[] = {
        {"474", {desc(S16, 474), desc(U16, 362), desc(U16, 343)}, {250, 100, 500}, 250},
        {"474 is -1", {desc(S16, 474), desc(U16, 362), desc(U16, 343)}, {-1, 25, 500}, 250},
        {"362 at 50.0 Hz", {desc(U16, 362), desc(U16, 343)}, {100, 500}, 1000},
        {"frequency 0", {desc(U16, 362), desc(U16, 343)}, {100, 0}, -1},
        {"no frequency", {desc(U16, 362)}, {100}, -1},
        {"the last 474 counts", {desc(S16, 474), desc(S16, 474)}, {10, 20}, 20},
        {"none", {desc(U16, 4)}, {1}, -1},
    };
    for (const Caso& c : casos) {
        StdFile f = ficheroSimple(0);
        f.variables = {desc(U32, 313)};
        f.variables.insert(f.variables.end(), c.variables.begin(), c.variables.end());
        std::vector<Value> valores = {tw(1, 0)};
        valores.insert(valores.end(), c.valores.begin(), c.valores.end());
        f.records = {Record(valores)};
        auto l = cargar(f);
        ASSERT_EQ(l.fallo, 0) << c.nombre;
        EXPECT_EQ(l.fichero->DameMilisegundos(0), c.ms) << c.nombre;
    }
}

TEST(Consultas, RecordTimesAndValuesOutOfRange) {
    auto c = cargar(ficheroSimple(2));
    // Records are ten minutes apart, so record 1 is at 00:10. An index past either end gives time
    // 0 instead of failing.
    EXPECT_EQ(c.fichero->DameTiempoRegistro(1), tw(0, 10));
    EXPECT_EQ(c.fichero->DameTiempoRegistro(2), 0u);
    EXPECT_EQ(c.fichero->DameTiempoRegistro(-1), 0u);
    EXPECT_EQ(c.fichero->DameMilisegundos(5), -1);
    EXPECT_EQ(c.fichero->DameValorCodigo(1, 4), 2301);
    EXPECT_EQ(c.fichero->DameValorCodigo(1, 5), VALOR_INEXISTENTE);
    EXPECT_EQ(c.fichero->DameValorCodigo(2, 4), VALOR_INEXISTENTE);

    TValor v;
    c.fichero->LeerValor(0, 1, v);
    EXPECT_EQ(v.DameTipo(), TIPO_DOBLE);
    EXPECT_EQ(v.DameDouble(0), 2300);
    // Pairs of record and index. Records 2 and -1 lie outside the two loaded, index 2 is past the
    // last variable, and 1000 sits just below the event values, which begin at 1001.
    for (auto [registro, indice] : {std::pair{2, 1}, {-1, 1}, {0, 2}, {0, -3}, {0, 1000}}) {
        TValor intacto;
        c.fichero->LeerValor(registro, indice, intacto);
        EXPECT_EQ(intacto.DameTipo(), TIPO_VACIO) << registro << " " << indice;
    }
}

// The top nibble of code 342 is the phase less one and picks the reference 386 + nibble; the
// lowest nibble is the type, and the bit 0x0100 negates the duration. Codes 345 to 348 are the
// maximum, minimum, average and previous voltage.
TEST(Consultas, EventValues) {
    StdFile f = ficheroEventos();
    // Rated voltages per phase: 386 + phase.
    f.header.push_back({desc(U16, 386), 2300});
    f.header.push_back({desc(U16, 387), 2000});
    f.variables = {desc(U32, 313), desc(U16, 342), desc(U16, 343), desc(U16, 344), desc(U16, 345),
                   desc(U16, 346), desc(U16, 347), desc(U16, 348)};
    f.records = {
        // Phase 2 (nibble 1), type 0: a sag measured by its minimum.
        Record({tw(1, 0), 0x1000, 500, 100, 2100, 1000, 1500, 2000}),
        // Phase 1, type 3, the sign nibble set: a swell measured by its maximum, duration negated.
        Record({tw(1, 1), 0x0103, 500, 250, 2530, 2200, 2400, 2300}),
        // Frequency 0: no duration.
        Record({tw(1, 2), 0x0001, 0, 100, 2300, 2300, 2300, 2300}),
    };
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    const TFileSTD& s = *c.fichero;
    struct Caso {
        int registro, tipo;
        double esperado;
    };
    // Kinds 0 to 5 are extreme, duration, phase, average, previous and type. Record 0 is measured
    // against 2000: 1000 gives 50 % and 1500 gives 75 %, and its 100 half cycles at 50.0 Hz last
    // 1000 ms. Record 1 is measured against 2300, so 2530 gives 110 %. Kind 6 and record 3 do not
    // exist and give kSinValor.
    const Caso casos[] = {
        {0, 0, 50},    {0, 1, 1000},  {0, 2, 2}, {0, 3, 75}, {0, 4, 100},   {0, 5, 0},
        {1, 0, 110},   {1, 1, -2500}, {1, 2, 1}, {1, 3, 2400.0 / 23}, {1, 5, 3},
        {2, 1, kSinValor}, {2, 6, kSinValor}, {3, 0, kSinValor},
    };
    for (const Caso& k : casos)
        EXPECT_NEAR(s.CalcularValorEvento(k.registro, k.tipo), k.esperado, 1e-9) << k.registro << " " << k.tipo;

    // Through LeerValor, as doubles at 1001-1006.
    for (int b = 1001; b <= 1006; ++b) {
        TValor v;
        s.LeerValor(0, b, v);
        EXPECT_EQ(v.DameTipo(), TIPO_DOBLE);
        EXPECT_DOUBLE_EQ(v.DameDouble(0), s.CalcularValorEvento(0, b - 1001));
    }
}

// Whole ratios come out exact: a swell at 110 % must reach an inclusive limit as 110, not 110.00000000000001.
TEST(Consultas, EventPercentagesOfWholeRatiosAreExact) {
    struct Caso {
        uint32_t referencia; // 386 (plain) or 363 (squared)
        bool cuadrados;
        uint32_t maximo;     // 345 (plain) or 382 (squared)
        double esperado;     // [%]
    };
    // The squared pairs go through a root: 253 x 253 / (230 x 230) = 64009 / 52900 = 1.21, whose
    // root 1.1 gives 110. The plain pairs are direct ratios, 8096 / 7360 = 1.1.
    const Caso casos[] = {
        {7360, false, 8096, 110},  {7360, false, 3680, 50},  {7360, false, 6624, 90},
        {2300, false, 2760, 120},  {230 * 230, true, 253 * 253, 110}, {230 * 230, true, 207 * 207, 90},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::to_string(k.maximo) + "/" + std::to_string(k.referencia));
        StdFile f = ficheroEventos();
        if (k.cuadrados) {
            f.header.push_back({desc(U32, 363), int(k.referencia)});
            f.variables = {desc(U32, 313), desc(U16, 342), desc(U16, 343), desc(U16, 344), desc(S32, 382),
                           desc(S32, 383), desc(S32, 384), desc(S32, 385)};
        } else {
            f.header.push_back({desc(U16, 386), int(k.referencia)});
            f.variables = {desc(U32, 313), desc(U16, 342), desc(U16, 343), desc(U16, 344), desc(U16, 345),
                           desc(U16, 346), desc(U16, 347), desc(U16, 348)};
        }
        // Phase 1, type 3: measured by its maximum.
        f.records = {Record({tw(1, 0), 0x0003, 500, 100, int(k.maximo), int(k.maximo), int(k.maximo), int(k.maximo)})};
        auto c = cargar(f);
        ASSERT_EQ(c.fallo, 0);
        // EXPECT_EQ and not EXPECT_NEAR: a tolerance would hide the last-digit error that puts a
        // value beyond an inclusive limit.
        EXPECT_EQ(c.fichero->CalcularValorEvento(0, 0), k.esperado);
    }
}

TEST(Consultas, EventValuesOfSquaredReferencesAndAlternativeCodes) {
    StdFile f = ficheroEventos();
    // 363 (squared rated voltage of phase 1) comes before 386, and makes the magnitudes square roots.
    f.header.push_back({desc(U32, 363), 10000});
    f.header.push_back({desc(U16, 386), 1});
    f.variables = {desc(U32, 313), desc(U16, 342), desc(U16, 343), desc(U16, 344), desc(S32, 382),
                   desc(S32, 383), desc(S32, 384), desc(S32, 385)};
    f.records = {Record({tw(1, 0), 0x0001, 500, 10, 12100, 2500, -100, 0})};
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    EXPECT_NEAR(c.fichero->CalcularValorEvento(0, 0), 50, 1e-9) << "the minimum of 382-385";
    EXPECT_EQ(c.fichero->CalcularValorEvento(0, 3), 0) << "a negative ratio is 0";
    EXPECT_EQ(c.fichero->CalcularValorEvento(0, 4), 0);

    // A reference of 0 counts as 1; no reference at all gives no value.
    StdFile g = ficheroEventos();
    g.header.push_back({desc(U16, 386), 0});
    g.variables = {desc(U32, 313), desc(U16, 342), desc(U16, 345), desc(U16, 346), desc(U16, 344)};
    // The order here is 342, 345, 346, 344, so the minimum is 2, which against a reference taken
    // as 1 is 200 %. The 0x1000 of the second record asks for code 387, which the header lacks.
    g.records = {Record({tw(1, 0), 0x0000, 3, 2, 1}), Record({tw(1, 1), 0x1000, 3, 2, 1})};
    auto d = cargar(g);
    ASSERT_EQ(d.fallo, 0);
    EXPECT_NEAR(d.fichero->CalcularValorEvento(0, 0), 200, 1e-9);
    EXPECT_EQ(d.fichero->CalcularValorEvento(1, 0), kSinValor) << "phase 2 has no rated voltage";
    EXPECT_EQ(d.fichero->CalcularValorEvento(0, 1), kSinValor) << "no frequency";
}

TEST(Consultas, MaximumDemandText) {
    StdFile f = ficheroSimple(0);
    f.header.push_back({desc(S16, 321), -3}); // current in mA
    f.header.push_back({desc(S16, 322), 0});  // power in W
    f.variables = {desc(U32, 313),  desc(U32, 1002), desc(S32, 1003), desc(S32, 1004), desc(S32, 1005),
                   desc(U32, 1102), desc(S32, 1103), desc(S32, 1104), desc(U32, 1202), desc(S32, 1205)};
    const uint32_t d1 = timeWord(2022, 12, 31, 23, 45, 0), d2 = tw(0, 15), d3 = tw(0, 30);
    // Group 1 shows its first value, 1500, although two more follow; group 2 has 0 in 1103 and
    // goes on to 1104; group 3 has only 1205.
    f.records = {Record({tw(1, 0), d1, 1500, 9, 9, d2, 0, 2500, d3, 77}),
                 Record({tw(1, 10), 0, 1500, 0, 0, d2, 0, 0, 0, 0})};
    ponerAjuste("UNIDADW", 4); // kW
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    // Each group is its date, a digit for the group, a digit for the kind of value, the number and
    // a signed exponent byte, closed by a bar. kW has exponent 3, so 1500 W becomes 1 and 2500 W
    // becomes 2; 0xFD is -3, the exponent of header code 321.
    const std::string esperado = le32(d1) + "10" + le32(1) + bytes({3, '|'}) + // 1500 W in kW, truncated
                                 le32(d2) + "21" + le32(2) + bytes({3, '|'}) + // the 1104 kind, 2500 W
                                 le32(d3) + "32" + le32(77) + bytes({0xFD, '|', 0}); // mA as they stand
    EXPECT_EQ(c.fichero->TextoMaximaDemanda(0), esperado);
    // Group 2 has a date but only zeros, so it ends at the last kind: "22", the number 0 and the
    // current's exponent. The dates of groups 1 and 3 are 0.
    EXPECT_EQ(c.fichero->TextoMaximaDemanda(1), "|" + le32(d2) + "22" + le32(0) + bytes({0xFD, '|', '|', 0}))
        << "a group without a date is only its separator";
    EXPECT_EQ(leerAjuste("UNIDADA"), 0) << "a missing unit choice is created";
    EXPECT_EQ(leerAjuste("UNIDADW"), 4);

    TValor v;
    c.fichero->LeerValor(0, 1525, v);
    int tamanyo = 0, numero = 0;
    v.DameTamanyo(&tamanyo, &numero);
    EXPECT_EQ(v.DameTipo(), TIPO_TEXTO);
    ASSERT_EQ(numero, static_cast<int>(esperado.size())) << "the closing zero is counted";
    // The length is passed because the text holds zero bytes, at which a plain C string would end.
    EXPECT_EQ(std::string(static_cast<const char*>(v.DamePuntero()), esperado.size()), esperado);

    auto sin = cargar(ficheroSimple(1));
    // Without the group codes three bars remain; the length of 4 takes the closing zero into the
    // string.
    EXPECT_EQ(sin.fichero->TextoMaximaDemanda(0), std::string("|||\0", 4));
}

TEST(Consultas, WaveFormPointsScaledByTheirFactors) {
    StdFile f = ficheroSimple(0);
    f.header.push_back({desc(U16, 373), 5});   // current L1 factor
    f.header.push_back({desc(S16, 468), -2});  // current increase exponent
    f.variables = {desc(U32, 313), arrayDesc(WORDS, 5, 3), arrayDesc(WORDS, 5, 0)};
    // Point i is i x 10 - 50, so point 2 is -30 and point 15 is 100. Both arrays hold the same
    // points, which leaves the scaling as their one difference: array 3 has factor 5 at exponent
    // -2, so -30 becomes -1.5, while array 0 has no factor.
    Words puntos(16);
    for (int i = 0; i < 16; ++i)
        puntos[i] = int16_t(i * 10 - 50);
    f.records = {Record({tw(1, 0), puntos, puntos})};
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    EXPECT_NEAR(c.fichero->DameArmonico(3, 0, 2), -30 * 5 * 0.01, 1e-12);
    EXPECT_EQ(c.fichero->DameArmonico(0, 0, 2), -30) << "no factor: the raw point";
    EXPECT_EQ(c.fichero->DameArmonico(3, 0, 16), kSinValor);
    EXPECT_EQ(c.fichero->DameArmonico(4, 0, 0), kSinValor) << "absent array";
    EXPECT_EQ(c.fichero->DameArmonico(3, 1, 0), kSinValor) << "absent record";
    const auto todos = c.fichero->DameArmonicos(3, 0);
    ASSERT_EQ(todos.size(), 16u);
    EXPECT_NEAR(todos[15], 100 * 0.05, 1e-12);
}

TEST(Consultas, TransformerRatiosAndNominalVoltage) {
    struct Caso {
        const char* nombre;
        std::vector<HeaderValue> cabecera;
        double primario, secundario, nominal;
    };
    // The nominal voltage is code 301 x 10^(code 492) x primary / secondary: 1100 x 0.1 x 25000 /
    // 100 = 27500. Code 377 gives the secondary in tenths, 1100 for 110. A secondary of 0 gives a
    // nominal voltage of 0 instead of a division by zero, and a header with none of these codes
    // gives -0.1, so the result need not be positive.
    const Caso casos[] = {
        {"defaults", {}, 1, 1, -0.1},
        {"316/317 and 301", {{desc(U32, 316), 25000}, {desc(U16, 317), 100}, {desc(U16, 301), 1100},
                             {desc(S16, 492), -1}}, 25000, 100, 27500},
        {"377 in tenths", {{desc(U16, 377), 1100}, {desc(U16, 301), 110}, {desc(S16, 492), 0}}, 1, 110, 1},
        {"secondary 0", {{desc(U16, 317), 0}, {desc(U16, 301), 2300}}, 1, 0, 0},
    };
    for (const Caso& k : casos) {
        StdFile f = ficheroSimple(1);
        f.header.insert(f.header.end(), k.cabecera.begin(), k.cabecera.end());
        auto c = cargar(f);
        ASSERT_EQ(c.fallo, 0) << k.nombre;
        EXPECT_EQ(c.fichero->DamePrimarioTension(), k.primario) << k.nombre;
        EXPECT_EQ(c.fichero->DameSecundarioTension(), k.secundario) << k.nombre;
        EXPECT_NEAR(c.fichero->DameTensionNominal(), k.nominal, 1e-9) << k.nombre;
        EXPECT_EQ(c.fichero->DameSecundarioCorriente(), 5) << k.nombre;
        EXPECT_EQ(c.fichero->DameSecundarioNeutro(), 5) << k.nombre;
    }
}

namespace {
// An event file with extra blocks: phase 2 (factor 368 = 2 at exponent 467 = -1) and a ratio of 20000 / 100.
StdFile ficheroExtra(std::vector<Record> registros) {
    StdFile f = ficheroEventos();
    f.header.push_back({desc(U16, 489), 1});
    f.header.push_back({desc(U16, 368), 2});
    f.header.push_back({desc(S16, 467), -1});
    f.header.push_back({desc(U16, 316), 20000});
    f.header.push_back({desc(U16, 317), 100});
    // The descriptor of 896 goes last, so the fifth value of a record is the byte length of its
    // extra block and has to match what withExtra attaches.
    f.variables.push_back(desc(U16, 896));
    f.records = std::move(registros);
    return f;
}

Bytes bloque(std::initializer_list<std::pair<int, Words>> grupos) {
    Bytes b;
    for (const auto& [tipo, muestras] : grupos) {
        // The kind takes the top two bits and the count the other fourteen, high byte first: kind
        // 2 with the one sample -400 is 80 01 FE 70. A kind above 3 or more than 16383 samples
        // would not fit.
        const int palabra = tipo << 14 | int(muestras.size());
        b.push_back(uint8_t(palabra >> 8));
        b.push_back(uint8_t(palabra));
        for (int16_t m : muestras) {
            b.push_back(uint8_t(uint16_t(m) >> 8));
            b.push_back(uint8_t(m));
        }
    }
    b.insert(b.end(), {0, 0, 0, 0});
    return b;
}

std::string texto(const TTiempo& t) { return t.ObtTexto(' ', '.', '-', ':', 2); }
} // namespace

TEST(Consultas, ExtraBlocksSamplesAndTimes) {
    // Kinds 0 and 1 lie before and from the start of the event, kinds 2 and 3 before and from its
    // end. With a start at 12:00:00.000 and an end at 12:00:01.000, the samples 100 and 200 fall
    // 20 and 10 ms before the start, and -400 falls 10 ms before the end.
    const Bytes b = bloque({{0, {100, 200}}, {1, {300}}, {2, {-400}}, {3, {500, 600}}});
    const Bytes sinFrecuencia = bloque({{1, {7}}});
    auto c = cargar(ficheroExtra({Record({tw(12, 0), 0x1000, 500, 100, int(b.size())}).withExtra(b),
                                  Record({tw(12, 1), 0x1000, 0, 100, int(sinFrecuencia.size())})
                                      .withExtra(sinFrecuencia)}));
    ASSERT_EQ(c.fallo, 0);
    const TFileSTD& s = *c.fichero;
    ASSERT_TRUE(s.TieneDatosExtra());
    EXPECT_EQ(s.DameNumeroMuestrasExtra(0), 6);

    std::vector<double> muestras;
    s.DameMuestrasExtra(0, muestras);
    // The 0x1000 in code 342 is phase 2 and so selects factor 368; 200 x 2 x 0.1 = 40 turns the
    // first sample, 100, into 4000.
    const double k = 200 * 2 * 0.1; // ratio x factor x 10^exponent
    ASSERT_EQ(muestras.size(), 6u);
    const double esperadas[] = {100, 200, 300, -400, 500, 600};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(muestras[i], esperadas[i] * k, 1e-9) << i;

    // 100 half cycles at 50.0 Hz: the event lasts 1000 ms; one half cycle is 10 ms.
    std::vector<TTiempo> tiempos;
    ASSERT_TRUE(s.DameTiemposExtra(tiempos, TTiempo(2023, 1, 1, 12, 0, 0, 0), 0));
    std::vector<std::string> textos;
    for (const auto& t : tiempos)
        textos.push_back(texto(t));
    EXPECT_EQ(textos, (std::vector<std::string>{"2023-01-01 11:59:59.980", "2023-01-01 11:59:59.990",
                                                 "2023-01-01 12:00:00.000", "2023-01-01 12:00:00.990",
                                                 "2023-01-01 12:00:01.000", "2023-01-01 12:00:01.010"}));
    tiempos.clear();
    ASSERT_TRUE(s.DameTiemposExtra(tiempos, TTiempo(2023, 1, 1, 12, 0, 0, -1), 0));
    EXPECT_EQ(texto(tiempos[0]), "2023-01-01 11:59:59.980") << "a start without milliseconds counts from .000";

    // Frequency 0: samples, but no times to place them.
    EXPECT_EQ(s.DameNumeroMuestrasExtra(1), 1);
    tiempos.clear();
    EXPECT_FALSE(s.DameTiemposExtra(tiempos, TTiempo(2023, 1, 1, 12, 1, 0, 0), 1));
    EXPECT_TRUE(tiempos.empty());
    EXPECT_EQ(s.DameNumeroMuestrasExtra(2), 0);
}

TEST(Consultas, ExtraBlockCountsAreBoundedByTheBlock) {
    // A group that claims 50 samples in a block that holds 2: only those are read.
    Bytes b = {0x00, 50, 0x00, 0x01, 0x00, 0x02, 0, 0, 0, 0};
    // The block is ten bytes long; less the group's word that leaves eight, or four samples: 1, 2,
    // 0 and 0. The count and the samples read have to agree.
    auto c = cargar(ficheroExtra({Record({tw(12, 0), 0x0000, 500, 10, int(b.size())}).withExtra(b)}));
    ASSERT_EQ(c.fallo, 0);
    EXPECT_EQ(c.fichero->DameNumeroMuestrasExtra(0), 4) << "the 4 closing bytes are the last samples there are";
    std::vector<double> m;
    c.fichero->DameMuestrasExtra(0, m);
    EXPECT_EQ(m.size(), 4u);
}

TEST(Consultas, SampleTimesOfOneCycle) {
    StdFile f = ficheroSimple(0);
    f.variables = {desc(U32, 313), desc(U16, 343)};
    f.records = {Record({tw(8, 0), 500}), Record({tw(8, 1), 0})};
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    std::vector<TTiempo> t;
    // The step is a whole cycle, 20 ms at 50.0 Hz, twice that of the extra blocks. From .990 the
    // second sample crosses into the next second.
    c.fichero->DameTiemposMuestras(t, TTiempo(2023, 1, 1, 8, 0, 0, 990), 0, 3);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(texto(t[1]), "2023-01-01 08:00:01.010");
    EXPECT_EQ(texto(t[2]), "2023-01-01 08:00:01.030");
    // The call appends: the three stamps from above stay in front, and t[4] is the second sample
    // of record 1.
    c.fichero->DameTiemposMuestras(t, TTiempo(2023, 1, 1, 8, 1, 0, 0), 1, 2);
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(texto(t[4]), "2023-01-01 08:01:00.000") << "no frequency: every sample at the start";
}

TEST(Consultas, EngineeringExponents) {
    // From -6 to 6 an exponent is raised to the next multiple of 3, so -5 gives -3 and 1 gives 3.
    // Below that range it is held at -6, while above it the exponent passes through unchanged, as
    // 7 does.
    const std::pair<int, int> casos[] = {{-9, -6}, {-7, -6}, {-6, -6}, {-5, -3}, {-4, -3}, {-3, -3}, {-2, 0},
                                         {-1, 0},  {0, 0},   {1, 3},   {2, 3},   {3, 3},   {4, 6},   {5, 6},
                                         {6, 6},   {7, 7},   {1000, 1000}};
    for (auto [e, esperado] : casos)
        EXPECT_EQ(TFileSTD::AjustarExponente(e), esperado) << e;
}

TEST(Consultas, CodeIndexTakesTheFirstDescriptorAndKeepsArraysApart) {
    StdFile f = ficheroSimple(0);
    // Code 4 appears twice as a plain value, at 1 and 3, and twice as an array, at 2 and 4; each
    // lookup gives the first of its own sort, and -1 when there is none.
    f.variables = {desc(U32, 313), desc(U16, 4), arrayDesc(WORDS, 2, 4), desc(U16, 4), arrayDesc(WORDS, 2, 4)};
    f.records = {Record({tw(0, 0), 1, Words{0, 0}, 2, Words{0, 0}})};
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    EXPECT_EQ(c.fichero->IndiceCodigo(4), 1);
    EXPECT_EQ(c.fichero->IndiceArray(4), 2);
    EXPECT_EQ(c.fichero->IndiceCodigo(313), 0);
    EXPECT_EQ(c.fichero->IndiceCodigo(5), -1);
    EXPECT_EQ(c.fichero->IndiceCodigo(-1), -1);
    EXPECT_EQ(c.fichero->IndiceArray(300), -1);
    // BuscarDescriptor tells the two sorts apart by its second argument: here -1 gives the index
    // of the plain value and 14 that of the array.
    EXPECT_EQ(c.fichero->BuscarDescriptor(4, -1, true), c.fichero->IndiceCodigo(4));
    EXPECT_EQ(c.fichero->BuscarDescriptor(4, 14, true), c.fichero->IndiceArray(4));
}
