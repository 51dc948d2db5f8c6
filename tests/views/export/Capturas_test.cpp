// The power-factor, RMS and THD exports, and the exports of captured records (waveforms, disturbances,
// current waveforms, bursts), written and read back as bytes.
#include "views/export/RegistroExportadores.h"

#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/TTiempo.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "tests/support/fxtest.h"
#include "tests/views/export/Kit.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

using namespace fx::exportar;
using namespace fx::views;
using fxtest::exportar::ElectorGuion;
using fxtest::exportar::t;
using fxtest::exportar::texto;

namespace {

// The default name carries its file in parentheses, which the exports take apart for headings and
// titles. `periodo` goes into the definition words as it stands; the daily power-factor case sets
// it to 86400.
struct Serie {
    std::string nombre = "V1 (FILE1)";
    std::string unidad = "V";
    std::vector<double> valores;
    std::vector<TTiempo> tiempos; // default: one stamp per value
    int decimales = 0;
    int periodo = 600;
};

// Columns of one kind; `limites` the first and last sample of each record (every series the same),
// `registros` the record stamps. Measurement kinds read `tiempos` as rows and take their intervals from them.
ColumnasSeries columnas(int tipo, const std::vector<Serie>& series, std::vector<double> limites = {},
                        std::vector<TTiempo> registros = {}, std::vector<int32_t> estado = {}) {
    ColumnasSeries c;
    for (size_t i = 0; i < series.size(); ++i) {
        const Serie& s = series[i];
        // A copy, so that the stamps filled in for a series without any stay out of the caller's
        // `series`. They run one second apart from 12:30:00 and start again at :00 after sixty
        // values.
        std::vector<TTiempo> tt = s.tiempos;
        if (tt.empty())
            for (size_t k = 0; k < s.valores.size(); ++k)
                tt.push_back(t(2003, 3, 15, 12, 30, static_cast<int>(k % 60)));
        // Each column gets one entry per series, in the same order, so entry i of every column
        // belongs to series i. An entry left out for one series would shift those after it.
        c[kValores].EntrarValor(s.valores.data(), 8, static_cast<int>(s.valores.size()), TIPO_DOBLE);
        c[kTiempos].EntrarValor(tt.data(), sizeof(TTiempo), static_cast<int>(tt.size()), TIPO_TIEMPO);
        texto(c[kUnidades], s.unidad);
        texto(c[kNombres], s.nombre);
        // Thirteen definition words, of which only the type [1] and the period [2] are set here;
        // the others stay 0.
        std::vector<int32_t> def(13, 0);
        def[1] = tipo;
        def[2] = s.periodo;
        c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
        if (tipo == 0 || tipo == 1 || tipo == 4 || tipo == 5) {
            // `front()` and `back()` need at least one stamp, so a series of these kinds must have
            // a value or a stamp of its own.
            const TTiempo iv[2] = {tt.front(), tt.back()};
            c[kIntervalos].EntrarValor(iv, sizeof(TTiempo), 2, TIPO_TIEMPO);
        } else {
            // The limits are sample indices but are entered as doubles, in pairs with both ends
            // included: {0, 2, 3, 5} is a record of samples 0 to 2 and one of samples 3 to 5.
            c[kIntervalos].EntrarValor(limites.data(), 8, static_cast<int>(limites.size()), TIPO_DOBLE);
        }
        c[kTiemposPagina].EntrarValor(registros.data(), sizeof(TTiempo), static_cast<int>(registros.size()),
                                      TIPO_TIEMPO);
        std::vector<int32_t> fuente = {0, static_cast<int32_t>(i), 0};
        // The view state follows the three source words of the first series only. With the state
        // {4, 7} the first series has 0, 0, 0, 4, 7 and the second 0, 1, 0.
        if (i == 0) fuente.insert(fuente.end(), estado.begin(), estado.end());
        fx::enterWords(&c[kFuentes], fuente);
        const int32_t dec = s.decimales;
        c[kDecimales].EntrarValor(&dec, 4, 1, TIPO_ENTERO);
    }
    return c;
}

// The 120 milliseconds come out as "12:30:00,120". That comma stands inside a field, so reading
// back with ';' also shows that it does not split the time.
const TTiempo kRegistro = t(2003, 3, 15, 12, 30, 0, 120);

// Each test gets its own folder, scripted file chooser, driver and message recorder. `exportar`
// runs one export and gives its bytes; `titulo` and `leerCsv` then look at that same export, so
// they must be called before the next one.
class Exportador : public ::testing::Test {
protected:
    // The driver is counted by references: the fixture gives up its own and deletes the object
    // only when `DecRef` answers true.
    ~Exportador() override {
        if (dueno->DecRef()) delete dueno;
    }
    // The file's bytes, "<none>" without a file.
    std::string exportar(int tipo, ColumnasSeries c) {
        std::filesystem::remove(carpeta / "out.txt");
        elector.ruta = (carpeta / "out.txt").string();
        // Cleared so that `titulo` reads the request of this export, and so that an empty list
        // means this export asked for no file.
        elector.peticiones.clear();
        exportadorDeTipo(tipo)({nullptr, dueno}, c);
        return std::filesystem::exists(carpeta / "out.txt") ? fxtest::readText(carpeta / "out.txt")
                                                            : "<none>";
    }
    std::string titulo() const {
        return elector.peticiones.empty() ? "<none>" : elector.peticiones[0].titulo;
    }
    // Runs the Python reader on the file of the last export with ';' as separator. Its output
    // joins the fields with '|' and ends each row with a line feed. A failing reader is reported
    // by the EXPECT, and the text it gave is still returned.
    std::string leerCsv() {
        std::string salida;
        EXPECT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR +
                                  "/tests/views/export/csv_lector.py " + (carpeta / "out.txt").string() +
                                  " ';'",
                              &salida),
                  0);
        return salida;
    }

    fxtest::TempDir carpeta;
    ElectorGuion elector;
    DrivFlex* dueno = new DrivFlexBasico;
    fx::messages::Recorder mensajes;
};

// A series for a one-row table: it has a single stamp, 12:30:00, however many values are passed.
// One decimal is the default here, against 0 in `Serie`, so 230.1 is written as "230,1".
Serie serie(std::string nombre, std::vector<double> v, std::string unidad = "V", int decimales = 1) {
    Serie s;
    s.nombre = std::move(nombre);
    s.valores = std::move(v);
    s.unidad = std::move(unidad);
    s.decimales = decimales;
    s.tiempos = {t(2003, 3, 15, 12, 30)};
    return s;
}

} // namespace

TEST_F(Exportador, RmsThdAndPowerFactorColumnsAndTitles) {
    // The RMS example: V3 holds no value and is left out.
    EXPECT_EQ(exportar(5, columnas(5, {serie("V1 (FILE1)", {230.1}), serie("V2 (FILE1)", {229.8}),
                                       serie("V3 (FILE1)", {-9999.9})})),
              "Date;Time;V1 (V);V2 (V)\r\n15/03/2003;12:30:00;230,1;229,8\r\n");
    EXPECT_EQ(titulo(), "RMS (FILE1)");
    EXPECT_EQ(leerCsv(), "Date|Time|V1 (V)|V2 (V)\n15/03/2003|12:30:00|230,1|229,8\n");

    struct Caso {
        const char* que;
        int tipo;
        std::vector<Serie> series;
        const char* cabecera;
        const char* titulo;
    };
    std::vector<Serie> siete;
    for (int i = 1; i <= 7; ++i)
        siete.push_back(serie("V" + std::to_string(i) + " (FILE1)", {1.0 * i}));
    // An empty unit is treated by kind: RMS writes "V1 ()", while the power factor takes the text
    // inside the parentheses of the name, "PF (Phase 1)" giving "Phase 1", and adds nothing.
    const Caso casos[] = {
        {"a seventh column is never written", 5, siete, "Date;Time;V1 (V);V2 (V);V3 (V);V4 (V);V5 (V);V6 (V)",
         "RMS (FILE1)"},
        {"an empty unit gives ()", 5, {serie("V1 (FILE1)", {1}, "")}, "Date;Time;V1 ()", "RMS (FILE1)"},
        {"unit ? adds nothing; the others keep their order",
         5,
         {serie("V1 (FILE1)", {-9999.9}), serie("V2 (FILE1)", {1}, "?"), serie("V3 (FILE1)", {2})},
         "Date;Time;V2;V3 (V)",
         "RMS (FILE1)"},
        {"THD of two files: whole names",
         4,
         {serie("THD V1 (FILE1)", {1}, "%"), serie("THD V1 (FILE2)", {2}, "%")},
         "Date;Time;THD V1 (FILE1) (%);THD V1 (FILE2) (%)",
         "THD"},
        {"power factor: no unit",
         1,
         {serie("PF (Phase 1)", {0.98}, "", 2), serie("PF (Phase 2)", {0.97}, "", 2)},
         "Date;Time;Phase 1;Phase 2",
         "PF"},
    };
    for (const Caso& c : casos) {
        const std::string f = exportar(c.tipo, columnas(c.tipo, c.series));
        EXPECT_EQ(f.substr(0, f.find("\r\n")), c.cabecera) << c.que;
        EXPECT_EQ(titulo(), c.titulo) << c.que;
    }
    // Daily power factor still gives the full date and time.
    Serie diario = serie("PF (Phase 1)", {0.98}, "", 2);
    // A stamp at midnight with a daily period: the time must still be written, as 00:00:00.
    diario.tiempos = {t(2003, 3, 15)};
    diario.periodo = 86400;
    EXPECT_EQ(exportar(1, columnas(1, {diario})), "Date;Time;Phase 1\r\n15/03/2003;00:00:00;0,98\r\n");
}

TEST_F(Exportador, WaveformRecordsSixLinesEach) {
    // Each signal holds its three phases one after the other. The six samples 0 to 5 are cut into
    // thirds of two: 325 and -12 for phase 1, -290 and 301 for phase 2, -35 and -289 for phase 3.
    Serie v, i;
    v.nombre = "Voltage wave (FILE1)";
    v.valores = {325, -12, -290, 301, -35, -289};
    i.nombre = "Current wave (FILE1)";
    i.unidad = "A";
    i.valores = {14, -1, -12, 13, -2, -12};
    EXPECT_EQ(exportar(2, columnas(2, {v, i}, {0, 5}, {kRegistro})),
              "15/03/2003;12:30:00,120;Voltage Phase 1 (V);325;-12\r\n"
              "15/03/2003;12:30:00,120;Voltage Phase 2 (V);-290;301\r\n"
              "15/03/2003;12:30:00,120;Voltage Phase 3 (V);-35;-289\r\n"
              "15/03/2003;12:30:00,120;Current Phase 1 (A);14;-1\r\n"
              "15/03/2003;12:30:00,120;Current Phase 2 (A);-12;13\r\n"
              "15/03/2003;12:30:00,120;Current Phase 3 (A);-2;-12\r\n");
    EXPECT_EQ(titulo(), "WAVE FORM (FILE1)");
    // `rfind` with position 0 can only match at the start, so this asks whether the text begins
    // with these rows.
    EXPECT_EQ(leerCsv().rfind("15/03/2003|12:30:00,120|Voltage Phase 1 (V)|325|-12\n15/03/2003|", 0), 0u);

    // Seven samples: two per signal, the seventh dropped; a unit "?" adds no parentheses.
    v.valores = {1, 2, 3, 4, 5, 6, 7};
    i.valores = {1, 2, 3, 4, 5, 6, 7};
    i.unidad = "?";
    // The thirds are whole numbers: 7 / 3 = 2 samples per line, so phase 3 ends with the value 6
    // and the last sample goes nowhere.
    std::string f = exportar(2, columnas(2, {v, i}, {0, 6}, {kRegistro}));
    EXPECT_NE(f.find(";Voltage Phase 3 (V);5;6\r\n"), std::string::npos) << f;
    EXPECT_NE(f.find(";Current Phase 1;1;2\r\n"), std::string::npos) << f;

    // Two records: with a view state only the shown one, an index past the last the last one.
    const std::vector<double> dos = {0, 2, 3, 5};
    const std::vector<TTiempo> sellos = {kRegistro, t(2003, 3, 15, 12, 40)};
    // The values are the number of their record, so a line shows which record it was taken from.
    // Each record has three samples, one per phase.
    v.valores = i.valores = {1, 1, 1, 2, 2, 2};
    f = exportar(2, columnas(2, {v, i}, dos, sellos));
    // 2 records x 2 signals x 3 phases = 12 lines.
    EXPECT_EQ(std::count(f.begin(), f.end(), '\n'), 12);
    // The state's second number is the index shown. The records are 0 and 1, so 7 falls back to
    // record 1, the one stamped 12:40 with the values 2.
    f = exportar(2, columnas(2, {v, i}, dos, sellos, {4, 7}));
    EXPECT_EQ(std::count(f.begin(), f.end(), '\n'), 6);
    EXPECT_EQ(f.rfind("15/03/2003;12:40:00;Voltage Phase 1 (V);2\r\n", 0), 0u) << f;
    // No records: an empty file.
    EXPECT_EQ(exportar(2, columnas(2, {v, i}, {}, {})), "");
    // The recorder is not cleared in this test, so this covers all the exports above: having no
    // records is no reason for a warning.
    EXPECT_TRUE(mensajes.messages.empty());
}

TEST_F(Exportador, SeriesMissingOrRangesPastTheirArraysAreRefused) {
    Serie v;
    v.valores = {1, 2, 3};
    struct Caso {
        const char* que;
        int tipo;
        ColumnasSeries c;
    };
    // Two samples against a range of 0 to 2: the range fits the voltage series but not the current
    // one, so checking the first series alone would let it through.
    Serie corta = v;
    corta.valores = {1, 2};
    Caso casos[] = {
        {"a waveform without its current series", 2, columnas(2, {v}, {0, 2}, {kRegistro})},
        {"three current-waveform series", 15, columnas(15, {v, v, v}, {0, 2}, {kRegistro})},
        {"a range past the second series", 2, columnas(2, {v, corta}, {0, 2}, {kRegistro})},
        {"a disturbance range past its array", 6, columnas(6, {v}, {1, 3}, {kRegistro})},
        {"a burst range past its stamps", 20,
         [&] {
             // The three values fit the range 0 to 2, but the stamps are replaced by two, so only
             // a check of the stamps finds index 2 out of reach.
             ColumnasSeries c = columnas(20, {v}, {0, 2}, {kRegistro});
             c[kTiempos].DeleteAll();
             const TTiempo dos[2] = {kRegistro, kRegistro};
             c[kTiempos].EntrarValor(dos, sizeof(TTiempo), 2, TIPO_TIEMPO);
             return c;
         }()},
        {"a record without its stamp", 6, columnas(6, {v}, {0, 0, 1, 2}, {kRegistro})},
        {"a negative index", 6, columnas(6, {v}, {-1, 2}, {kRegistro})},
    };
    for (Caso& c : casos) {
        // Cleared for each case, so that the count of one below belongs to this export alone.
        mensajes.messages.clear();
        EXPECT_EQ(exportar(c.tipo, std::move(c.c)), "<none>") << c.que;
        // ASSERT and not EXPECT, because the next line reads the first message and there must be
        // one.
        ASSERT_EQ(mensajes.messages.size(), 1u) << c.que;
        EXPECT_EQ(mensajes.messages[0].caption, "Warning");
        // The refusal comes before the file is asked for: the user sees the warning and no save
        // dialog.
        EXPECT_TRUE(elector.peticiones.empty()) << c.que;
    }
}

TEST_F(Exportador, DisturbancesWriteTheirDurationAndTitles) {
    Serie p;
    // Twenty samples over the range 0 to 19 are written as 10,0 Miliseconds, half a millisecond
    // per sample with both ends counted. The range 4 to 4 further down is one sample and gives
    // 0,5.
    p.valores.assign(20, 231.5);
    p.decimales = 1;
    const std::string f = exportar(6, columnas(6, {p}, {0, 19}, {kRegistro}));
    EXPECT_EQ(f.rfind("15/03/2003;12:30:00,120;V1 (FILE1) (V);10,0 Miliseconds;231,5;231,5;", 0), 0u) << f;
    // Date, time, name and duration take three separators between them, and each of the twenty
    // samples adds one before it.
    EXPECT_EQ(std::count(f.begin(), f.end(), ';'), 3 + 20);
    // One series gives its whole name to the title; with two, as below, the title takes the first
    // name without its file.
    EXPECT_EQ(titulo(), "V1 (FILE1) List");
    Serie q = p;
    q.nombre = "V2 (FILE1)";
    q.unidad = "?";
    EXPECT_EQ(exportar(6, columnas(6, {p, q}, {4, 4}, {kRegistro})),
              "15/03/2003;12:30:00,120;V1 (FILE1) (V);0,5 Miliseconds;231,5\r\n"
              "15/03/2003;12:30:00,120;V2 (FILE1);0,5 Miliseconds;231,5\r\n");
    EXPECT_EQ(titulo(), "V1 List");
    EXPECT_EQ(leerCsv(), "15/03/2003|12:30:00,120|V1 (FILE1) (V)|0,5 Miliseconds|231,5\n"
                         "15/03/2003|12:30:00,120|V2 (FILE1)|0,5 Miliseconds|231,5\n");
}

TEST_F(Exportador, CurrentWaveformsFourLinesWithTheNeutralsMiddleThird) {
    Serie fases, neutro;
    fases.nombre = "Current wave (FILE1)";
    fases.unidad = neutro.unidad = "A";
    // The phase series is cut into thirds, one line each. Of the neutral only the indices 3 to 5
    // are written, hence the values 40, 50 and 60, which stand out from those around them.
    fases.valores = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    neutro.nombre = "Neutral wave (FILE1)";
    neutro.valores = {-1, -2, -3, 40, 50, 60, -7, -8, -9};
    EXPECT_EQ(exportar(15, columnas(15, {fases, neutro}, {0, 8}, {t(2003, 3, 15, 12, 30)})),
              "15/03/2003;12:30:00;Current Phase 1 (A);1;2;3\r\n"
              "15/03/2003;12:30:00;Current Phase 2 (A);4;5;6\r\n"
              "15/03/2003;12:30:00;Current Phase 3 (A);7;8;9\r\n"
              "15/03/2003;12:30:00;Neutral current  (A);40;50;60\r\n");
    EXPECT_EQ(titulo(), "CURRENT WAVE FORMS (FILE1)");
    const std::string csv = leerCsv();
    EXPECT_NE(csv.find("\n15/03/2003|12:30:00|Neutral current  (A)|40|50|60\n"), std::string::npos) << csv;
}

TEST_F(Exportador, BurstsCountEveryFieldOfTheirDuration) {
    // A burst lasts from the stamp of its first sample to that of its last, whatever the number of
    // samples. From 10:00:00,000 to 10:01:02,500 that is 60000 + 2000 + 500 = 62500; an hour and
    // five seconds give 3600000 + 5000.
    struct Caso {
        TTiempo desde, hasta;
        const char* ms;
    } casos[] = {
        {t(2024, 1, 1, 10, 0, 0, 0), t(2024, 1, 1, 10, 0, 1, 250), "1250"},
        {t(2024, 1, 1, 10, 0, 0, 0), t(2024, 1, 1, 10, 1, 2, 500), "62500"},
        {t(2024, 1, 1, 10, 0, 0, 0), t(2024, 1, 1, 11, 0, 5, 0), "3605000"},
        {t(2024, 1, 1, 10, 0, 0), t(2024, 1, 1, 10, 0, 1), "1000"},
    };
    for (const Caso& c : casos) {
        Serie b;
        b.nombre = "Burst (FILE1)";
        b.valores = {1, 2};
        b.tiempos = {c.desde, c.hasta};
        const std::string f = exportar(20, columnas(20, {b}, {0, 1}, {c.desde}));
        // `substr(11)` drops the ten characters of the date and its separator. Taking the time
        // from the stamp's own text leaves it to the stamp whether milliseconds are shown.
        EXPECT_EQ(f, "01/01/2024;" + c.desde.ObtTexto(';', ',', '/', ':', 0).substr(11) +
                         ";Burst (FILE1) (V);" + c.ms + " Miliseconds;1;2\r\n")
            << c.ms;
    }
    EXPECT_EQ(titulo(), "Burst (FILE1) List");
    // Two series: two lines per record, each with the duration of its own stamps.
    Serie a, b;
    // Both series share the record stamps and the ranges 0 to 1 and 2 to 3, but A lasts 1 and 2
    // seconds and B 3 and 4, so a duration taken from the wrong series would show.
    a.nombre = "A (FILE1)";
    b.nombre = "B (FILE1)";
    a.valores = b.valores = {1, 2, 3, 4};
    a.tiempos = {t(2024, 1, 1, 10), t(2024, 1, 1, 10, 0, 1), t(2024, 1, 1, 11), t(2024, 1, 1, 11, 0, 2)};
    b.tiempos = {t(2024, 1, 1, 10), t(2024, 1, 1, 10, 0, 3), t(2024, 1, 1, 11), t(2024, 1, 1, 11, 0, 4)};
    const std::string f =
        exportar(20, columnas(20, {a, b}, {0, 1, 2, 3}, {t(2024, 1, 1, 10), t(2024, 1, 1, 11)}));
    EXPECT_EQ(f, "01/01/2024;10:00:00;A (FILE1) (V);1000 Miliseconds;1;2\r\n"
                 "01/01/2024;10:00:00;B (FILE1) (V);3000 Miliseconds;1;2\r\n"
                 "01/01/2024;11:00:00;A (FILE1) (V);2000 Miliseconds;3;4\r\n"
                 "01/01/2024;11:00:00;B (FILE1) (V);4000 Miliseconds;3;4\r\n");
    EXPECT_EQ(titulo(), "A List");
    // The same bytes under a decimal-comma locale.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        // Runs only where the system has this locale, since `setlocale` gives null otherwise.
        EXPECT_EQ(exportar(20, columnas(20, {a, b}, {0, 1, 2, 3}, {t(2024, 1, 1, 10), t(2024, 1, 1, 11)})),
                  f);
        // The locale belongs to the whole process, so it is put back before anything else runs.
        std::setlocale(LC_ALL, "C");
    }
    EXPECT_EQ(leerCsv().substr(0, 44), "01/01/2024|10:00:00|A (FILE1) (V)|1000 Milis");
}
