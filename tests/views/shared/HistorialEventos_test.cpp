// The events-history rules shared by the table and the export: duration and value texts, which events a view
// shows and under which category, the phase columns, the printed lines and the hand-over records.
#include "views/shared/HistorialEventos.h"

#include "platform/settings.h"
#include "platform/strings.h"
#include "views/shared/CListaEventos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hi = fx::views::historial;

namespace {

// The expected strings in the tests below are built from these texts, such as "250.0 ms" from
// entry 50560, so changing one here changes what they must expect.
const fx::strings::Entry kTextos[] = {{50560, "ms"},
                                      {50574, "s"},
                                      {50575, "min"},
                                      {50576, "h"},
                                      {62101, "Thresholds filter"},
                                      {62141, "Events compacted using hysteresis"},
                                      {62142, "Events not compacted"},
                                      {62143, "Displayed data"},
                                      {62157, "Overvoltages"},
                                      {62158, "Sags"},
                                      {62159, "Interruptions"},
                                      {62160, "Filtered"}};
// Built on the first call and shared by the tests after that.
const fx::strings::Table& textos() {
    static const fx::strings::Table t("Prueba.qlx", kTextos);
    return t;
}

// Makes a complete event with its extreme value in percent. Phase 0 is used for the three-phase
// cases. Duration, mean and previous value are left for the test to set.
CEvento evento(double v, int fase, char tipo = 'H') {
    CEvento e;
    e.ValorExtremo = v;
    e.Fase = static_cast<uint8_t>(fase);
    e.Tipo = static_cast<uint8_t>(tipo);
    e.Completo = 1;
    return e;
}

// Levels are in tenths of a percent, so 1100, 900 and 100 mean 110 %, 90 % and 10 %. After them
// come compaction on, a hysteresis of 20 ms and the view bits given by the caller.
hi::AjustesEH niveles(int32_t vista) { return {1100, 900, 100, 1, 20, vista}; }

} // namespace

// Parts that are zero are left out: 7260 s gives "2 h 1 min", without seconds. 3725.5 s splits
// into 3600 + 120 + 5 + 0.5, hence "1 h 2 min 5 s 500.0 ms". Zero itself still prints "0.0 ms"
// rather than an empty text.
TEST(HistorialEventos, DurationTexts) {
    const struct {
        double s;
        const char* texto;
    } casos[] = {{0.25, "250.0 ms"},   {3725.5, "1 h 2 min 5 s 500.0 ms"}, {60, "1 min"}, {5.5, "5 s 500.0 ms"},
                 {5, "5 s"},           {0, "0.0 ms"},                      {3600, "1 h"}, {61.25, "1 min 1 s 250.0 ms"},
                 {7260, "2 h 1 min"}};
    for (const auto& c : casos)
        EXPECT_EQ(hi::TextoDuracion(c.s, textos()), c.texto) << c.s;
    // The overload for events takes its duration in milliseconds, not seconds, and puts ">" before
    // it when the event is not complete.
    CEvento e = evento(50, 1);
    e.Duracion = 250;
    e.Completo = 0;
    EXPECT_EQ(hi::TextoDuracion(e, textos()), ">250.0 ms");
}

// Values are rounded to one decimal, so 105.27 becomes 105.3 and 99.94 becomes 99.9. The character
// passed replaces the point in all three numbers; without it a point is used.
TEST(HistorialEventos, ValueTextUsesTheDecimalCharacter) {
    CEvento e = evento(105.27, 1);
    e.ValorMedio = 104;
    e.ValorPrevio = 99.94;
    EXPECT_EQ(hi::TextoValores(e, ','), "105,3% (Vm 104,0%, Va 99,9%)");
    EXPECT_EQ(hi::TextoValores(e), "105.3% (Vm 104.0%, Va 99.9%)");
}

// The limits themselves count as crossed: 110 is an overvoltage, 90 a sag and 10 an interruption,
// while 95 falls between them and is Otro. The three-phase view differs at the lowest level, where
// 10 with type 'H' stays a sag.
TEST(HistorialEventos, VisibilityAndCategoryOverTheViewBits) {
    using C = hi::Categoria;
    const struct {
        double v;
        int fase;
        char tipo;
        bool trifasico;
        C categoria;
        int32_t bit; // the category bit that hides it
    } casos[] = {
        {110, 1, 'S', false, C::Sobretension, hi::kVerS},  {95, 2, 'H', false, C::Otro, hi::kVerFiltrados},
        {90, 3, 'H', false, C::Hueco, hi::kVerH},           {10.5, 1, 'H', false, C::Hueco, hi::kVerH},
        {10, 1, 'H', false, C::Interrupcion, hi::kVerI},    {5, 2, 'I', false, C::Interrupcion, hi::kVerI},
        {10, 0, 'H', true, C::Hueco, hi::kVerH},            {5, 0, 'I', true, C::Interrupcion, hi::kVerI},
        {120, 0, 'S', true, C::Sobretension, hi::kVerS},   {100, 0, 'S', true, C::Otro, hi::kVerFiltrados},
    };
    for (const auto& c : casos) {
        const CEvento e = evento(c.v, c.fase, c.tipo);
        // 127 sets the four category bits and the three phase bits, so each later check clears
        // just one bit and shows what that bit alone does.
        EXPECT_EQ(hi::CategoriaEvento(niveles(127), e, c.trifasico), c.categoria) << c.v;
        EXPECT_TRUE(hi::EventoVisible(niveles(127), e, c.trifasico)) << c.v;
        EXPECT_FALSE(hi::EventoVisible(niveles(127 & ~c.bit), e, c.trifasico)) << c.v;
        // Only the event's own phase bit hides it, and none in the three-phase view.
        for (int f = 1; f <= 3; ++f)
            EXPECT_EQ(hi::EventoVisible(niveles(127 & ~hi::verFase(f)), e, c.trifasico), c.trifasico || f != c.fase)
                << c.v << " " << f;
    }
}

// 0x5F is 127 without 0x20, the bit of phase 2. Phases 1 and 3 remain and take columns 0 and 1,
// and the hidden phase gives -1. 0xFF adds the three-phase bit 0x80, which leaves no phase columns
// although the phase bits are set.
TEST(HistorialEventos, PhaseColumns) {
    EXPECT_EQ(hi::FasesMostradas(niveles(0x5F)), (std::vector<int>{1, 3}));
    EXPECT_EQ(hi::ColumnaFase(niveles(0x5F), 3), 1);
    EXPECT_EQ(hi::ColumnaFase(niveles(0x5F), 2), -1);
    EXPECT_TRUE(hi::FasesMostradas(niveles(0xFF)).empty());
}

TEST(HistorialEventos, PrintedLinesAndHandOverRecords) {
    EXPECT_EQ(hi::TextoCompactacion(niveles(127), textos()),
              "Events compacted using hysteresis (20 ms), Thresholds filter (110.0%, 90.0%, 10.0%)");
    // With compaction off the hysteresis is not printed, even though the settings still hold 20.
    EXPECT_EQ(hi::TextoCompactacion({1105, 905, 5, 0, 20, 127}, textos()),
              "Events not compacted, Thresholds filter (110.5%, 90.5%, 0.5%)");
    EXPECT_EQ(hi::TextoDatos(niveles(127), textos()), "Displayed data: Overvoltages, Sags, Interruptions, Filtered");
    // Of the category bits, 0x72 keeps only the one for sags.
    EXPECT_EQ(hi::TextoDatos(niveles(0x72), textos()), "Displayed data: Sags");
    const hi::AjustesEH a{1200, 950, 50, 1, 35, 0xDF};
    // The graph record puts the hysteresis right after the levels and carries the whole view word.
    // The export record has compaction before hysteresis and no view word, so the two layouts
    // cannot be swapped.
    EXPECT_EQ(hi::RegistroGrafica({4, 7, 99}, 2, 3, a), (std::vector<int32_t>{4, 7, 99, 2, 3, 1200, 950, 50, 35, 0xDF, 1}));
    // Only the first three words of the source are taken over; the trailing 5, 5 are dropped.
    EXPECT_EQ(hi::RegistroExportacion({4, 7, 99, 5, 5}, 2, 3, a),
              (std::vector<int32_t>{4, 7, 99, 2, 3, 1200, 950, 50, 1, 35, 1}));
    EXPECT_EQ(hi::RegistroEvento(1007, 2, 99, 6, a), (std::vector<int32_t>{1007, 2, 99, 0, 6, 1200, 950, 50, 1, 35, 1}));
}

TEST(HistorialEventos, SettingsFromRegistryOrCaller) {
    namespace st = fx::settings;
    const st::Key producto = st::Key::create(st::Scope::User, "Software\\Tessaly\\Fluxara");
    // Removes what an earlier run may have stored, so that the first read has to fall back on the
    // defaults.
    producto.deleteSubKey("PROPIEDADESTH");
    producto.deleteValue("COMPACTAR");
    producto.deleteValue("HISTERESIS");
    // The levels sit in words 6 to 8 from lowest to highest, the reverse of their order in the
    // settings.
    const std::vector<int32_t> def{0, 0, 0, 0, 0, 0, 100, 900, 1100};
    hi::AjustesEH a = hi::LeerConfiguracion({0, 0, 0}, def);
    EXPECT_EQ(hi::Palabras(a), (std::vector<int32_t>{1100, 900, 100, 1, 20, 127}));
    // Reading also stores the defaults it used, so the values are there after the first call.
    EXPECT_EQ(producto.readDword("COMPACTAR"), 1);
    EXPECT_EQ(producto.readDword("HISTERESIS"), 20);
    // Opened only after that first read, because the subkey was deleted above and the read puts it
    // back.
    const st::Key th = st::Key::open(st::Scope::User, "Software\\Tessaly\\Fluxara\\PROPIEDADESTH");
    EXPECT_EQ(th.readDword("VER"), 127);
    // 0x3F | 0x80 is 0xBF: one of the lower seven bits is off and the three-phase bit is on. Both
    // must come through the next read.
    ASSERT_TRUE(th.writeDword("VER", 0x3F | 0x80));
    ASSERT_TRUE(producto.writeDword("HISTERESIS", 40));
    EXPECT_EQ(hi::Palabras(hi::LeerConfiguracion({0, 0, 0}, def)), (std::vector<int32_t>{1100, 900, 100, 1, 40, 0xBF}));
    // A caller's 11 words: its levels, compaction, hysteresis and three-phase bit, the other bits from "VER".
    producto.deleteValue("HISTERESIS");
    // The last word is 0, so the three-phase bit is cleared from the stored 0xBF, which leaves
    // 0x3F.
    a = hi::LeerConfiguracion({0, 0, 0, 4, 0, 1200, 950, 50, 0, 30, 0}, def);
    EXPECT_EQ(hi::Palabras(a), (std::vector<int32_t>{1200, 950, 50, 0, 30, 0x3F}));
    // Settings that come from a caller are not written back, so the deleted value stays absent.
    EXPECT_FALSE(producto.readDword("HISTERESIS").has_value());
}
