// The events-duration export: per group one line of the events counted by duration interval and voltage band
// of the two parameter files, the grouping, the settings from the view, the registry or the settings dialog,
// written and read back as bytes.
#include "views/export/RegistroExportadores.h"

#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/TTiempo.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/export/Kit.h"
#include "views/shared/ColumnasSeries.h"
#include "views/export/TextosOutmill.h"
#include "views/shared/CListaEventos.h"
#include "views/shared/EventosRegistros.h"
#include "views/shared/FicherosFXR.h"
#include "views/shared/IntervalosGrafica.h"
#include "views/shared/ConteoEventos.h"

#include <QDialog>
#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace fx::exportar;
using namespace fx::views;
using fxtest::exportar::ElectorGuion;
using fxtest::exportar::t;
using fxtest::exportar::texto;

namespace {

namespace st = fx::settings;
namespace fxr = fx::views::fxr;

// COMPACTAR and HISTERESIS lie directly under this per-user key. FASES and SUMARDURACIONES lie one
// level down, in the subkey of propia().
st::Key producto() {
    return st::Key::create(st::Scope::User, "Software\\Tessaly\\Fluxara");
}
// Goes through create on each call, so a test can write here straight after SetUp has deleted the
// subkey.
st::Key propia() {
    return producto().create("PROPIEDADESTD");
}

// One record: time, value [%], duration [ms], phase.
struct Registro {
    TTiempo tiempo;
    double valor, duracion_ms;
    // Records given with three values are on phase 1, so the week and interval cases expect their
    // events in the first of the three counts, as in "2, 0, 0".
    int fase = 1;
};

// Builds the column set the exporter takes, with one position per record in the values, the stamps
// and each label array. The records must be in time order, because the default interval runs from
// the first to the last. `estado` stands for the state a view passes on; left empty, the settings
// come from the registry and the dialog.
ColumnasSeries columnas(const std::vector<Registro>& registros, std::vector<int32_t> estado = {},
                        std::vector<TTiempo> intervalos = {}) {
    ColumnasSeries c;
    std::vector<TTiempo> tiempos;
    std::vector<double> valores, etiquetas[4];
    for (const Registro& r : registros) {
        tiempos.push_back(r.tiempo);
        valores.push_back(r.valor);
        // The labels go in as duration, phase and two values that are the same for every record;
        // no text expected in these tests depends on those two.
        const double l[4] = {r.duracion_ms, double(r.fase), 60.0, 99.0};
        for (int k = 0; k < 4; ++k)
            etiquetas[k].push_back(l[k]);
    }
    c[kValores].EntrarValor(valores.data(), 8, static_cast<int>(valores.size()), TIPO_DOBLE);
    c[kTiempos].EntrarValor(tiempos.data(), sizeof(TTiempo), static_cast<int>(tiempos.size()), TIPO_TIEMPO);
    texto(c[kUnidades], "%");
    texto(c[kNombres], "Events (FILE1)");
    // Word 1 repeats the type number that exportar() asks the exporter for. Words 6 to 8 are
    // levels in tenths of a percent: 100 is 10 %, 900 is 90 %, 1100 is 110 %.
    std::vector<int32_t> def(13, 0);
    def[1] = 11;
    def[6] = 100;
    def[7] = 900;
    def[8] = 1100;
    c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
    // Without intervals from the caller, one interval spans all records. The check for empty
    // stamps is needed because front() and back() are undefined on an empty vector.
    if (intervalos.empty() && !tiempos.empty()) intervalos = {tiempos.front(), tiempos.back()};
    c[kIntervalos].EntrarValor(intervalos.data(), sizeof(TTiempo), static_cast<int>(intervalos.size()),
                               TIPO_TIEMPO);
    // The four arrays enter the same column one after the other, so their order here is what tells
    // duration from phase.
    for (auto& e : etiquetas)
        c[kEtiquetas].EntrarValor(e.data(), 8, static_cast<int>(e.size()), TIPO_DOBLE);
    // Three words come before the view's state, so two words of `estado` make five in all and
    // eight make eleven, the length at which the view's own compaction settings count.
    std::vector<int32_t> fuente = {0, 0, 0};
    fuente.insert(fuente.end(), estado.begin(), estado.end());
    fx::enterWords(&c[kFuentes], fuente);
    return c;
}

// The export object as a test sees it: the grouping mode it answers for property 3 of page 0.
class Objeto : public DrivFlexBasico {
public:
    using DrivFlexBasico::GetProperty;
    // Returns 1 when it has answered and 0 otherwise, leaving *valor untouched. With `modo`
    // negative it answers nothing, and the export then writes a single "No group" line.
    int GetProperty(int pagina, int propiedad, int* valor) override {
        if (pagina != 0 || propiedad != 3 || modo < 0) return 0;
        *valor = modo;
        return 1;
    }
    // The modes used here: 0 month, 1 week, 2 day, 3 hour, 4 no group, 5 recording intervals.
    int modo = -1;
};

// Two days: three sags of 0.5, 0.6 and 0.7 s on 3 May 2005, one of 120 ms on phase 1 on 4 May.
std::vector<Registro> dosDias() {
    // The 500 ms sag lies exactly on the limit of the two default intervals. It counts in the
    // second, since the first is open at its end.
    return {{t(2005, 5, 3, 8), 50, 500, 1},
            {t(2005, 5, 3, 12), 50, 600, 2},
            {t(2005, 5, 3, 16), 50, 700, 3},
            {t(2005, 5, 4, 9), 50, 120, 1}};
}

// Follows from the two files SetUp writes: one column per interval and band. The last interval
// closes with "]", while the one before it and the band end with ")". The decimal comma comes from
// the format chosen by default.
const char* const kCabecera = "Date;Time;[0 ms To 500 ms) - [0,0% To 90,0%);[500 ms To 1 min] - [0,0% To 90,0%)\r\n";

// Each test sets the registry, the two parameter files, the grouping mode and the scripted
// answers, then calls exportar() and compares the whole text. Registry and parameter files outlive
// a test, so SetUp puts both back to a known state.
class ExportED : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings stored by an earlier test or run would otherwise decide the phase choice, the
        // sums and the compaction.
        producto().deleteSubKey("PROPIEDADESTD");
        for (const char* v : {"COMPACTAR", "HISTERESIS"})
            producto().deleteValue(v);
        // An interval is start, unit, end, unit, with units 0 ms, 1 s, 2 min and 3 h, so {500, 0,
        // 1, 2} runs from 500 ms to 1 min. Band limits are in hundredths of a percent: 9000 is 90
        // %.
        ficheros({{0, 0, 500, 0, 50}, {500, 0, 1, 2, 50}}, {{0, 9000}});
    }
    void TearDown() override {
        // The object is reference counted: the fixture gives up its reference and deletes the
        // object only if DecRef reports that it may.
        if (objeto->DecRef()) delete objeto;
    }
    // Replaces both files, so a test can call it again to swap the limits before its next export.
    static void ficheros(const std::vector<fxr::Intervalo>& i, const std::vector<std::pair<int32_t, int32_t>>& b) {
        fxtest::writeText(fx::files::dataFile(fxr::kIntervalos), fxr::TextoIntervalos(i));
        fxtest::writeText(fx::files::dataFile(fxr::kUmbrales), fxr::TextoUmbrales(b));
    }
    std::string exportar(ColumnasSeries c) {
        std::filesystem::remove(carpeta / "out.txt");
        elector.ruta = (carpeta / "out.txt").string();
        exportadorDeTipo(11)({nullptr, objeto}, c);
        return std::filesystem::exists(carpeta / "out.txt") ? fxtest::readText(carpeta / "out.txt") : "<none>";
    }

    fxtest::TempDir carpeta;
    // Plays the user: `ruta` answers the file choice, `formatoElegido` the format step and
    // `ajustar` works the settings dialog, while `peticiones` and `dialogosAjustes` record what
    // was asked.
    ElectorGuion elector;
    Objeto* objeto = new Objeto;
    fx::messages::Recorder mensajes;
};

} // namespace

TEST_F(ExportED, TheExampleGroupedByDays) {
    propia().writeDword("FASES", 16);
    propia().writeDword("SUMARDURACIONES", 1);
    objeto->modo = 2;
    const std::string antes = fxtest::readText(fx::files::dataFile(fxr::kIntervalos));
    std::string dialogo;
    // Runs while the settings dialog is open and has to press a button to finish it. The object
    // name is kept so that the check after the export fails if no dialog came up.
    elector.ajustar = [&](QDialog& d) {
        dialogo = d.objectName().toStdString();
        // This local hides the fixture's `carpeta`: the picture goes to the build folder and
        // outlasts the temporary one.
        const QString carpeta = QStringLiteral(FXTEST_BUILD_DIR "/screenshots");
        QDir().mkpath(carpeta);
        d.show();
        EXPECT_TRUE(d.grab().save(carpeta + QStringLiteral("/TWConfigurarExportarED.png")));
        d.hide();
        d.findChild<QPushButton*>(QStringLiteral("Aceptar"))->click();
    };
    // Phase choice 16 puts the three phases in one count, and the sum is 0.5 + 0.6 + 0.7 = 1.8 s.
    // Time stays empty after the title and a cell without events is an empty field, hence the
    // three semicolons.
    EXPECT_EQ(exportar(columnas(dosDias())), std::string(kCabecera) +
                                                 "Days (1/2) [03/05/2005];;;3 (1,8000 s)\r\n"
                                                 "Days (2/2) [04/05/2005];;1 (0,1200 s);\r\n");
    EXPECT_EQ(dialogo, "WConfigurarExportarED");
    EXPECT_EQ(elector.peticiones.at(0).titulo, "Events (FILE1)");
    // OK without a change: the files and the settings as they were.
    EXPECT_EQ(fxtest::readText(fx::files::dataFile(fxr::kIntervalos)), antes);
    EXPECT_EQ(propia().readDword("FASES"), 16);
    // SetUp deleted this value, so the 1 was stored by the dialog's OK.
    EXPECT_EQ(producto().readDword("COMPACTAR"), 1);

    std::string salida;
    // The quotes keep the shell from taking the semicolon as the end of the command. A failed
    // script stops the test, as its output would mean nothing.
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/views/export/csv_lector.py " +
                              (carpeta / "out.txt").string() + " ';'",
                          &salida),
              0);
    EXPECT_EQ(salida, "Date|Time|[0 ms To 500 ms) - [0,0% To 90,0%)|[500 ms To 1 min] - [0,0% To 90,0%)\n"
                      "Days (1/2) [03/05/2005]|||3 (1,8000 s)\nDays (2/2) [04/05/2005]||1 (0,1200 s)|\n");

    // Cancel writes nothing.
    elector.ajustar = [](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("Cancelar"))->click(); };
    EXPECT_EQ(exportar(columnas(dosDias())), "<none>");
}

// The view's state takes the place of the registry's phase choice 16, which would give a single
// count per cell. In the hysteresis case the joined sag runs from 3 May 08:00 to the end of the
// 120 ms sag of 4 May 09:00: 25 h are 90000 s, plus 0.12 s gives 90000,1200.
TEST_F(ExportED, TheViewsGroupAndSettings) {
    propia().writeDword("FASES", 16);
    propia().writeDword("SUMARDURACIONES", 1);
    // Fewer than eleven words: compaction, 20 ms and the three phases apart; the line has no final line end.
    EXPECT_EQ(exportar(columnas(dosDias(), {2, 1})), std::string(kCabecera) + "Days (2/2) [04/05/2005];;1 (0,1200 s), 0, 0;");
    // A group index below zero gives the first group.
    EXPECT_EQ(exportar(columnas(dosDias(), {2, -4})),
              std::string(kCabecera) + "Days (1/2) [03/05/2005];;;1 (0,5000 s), 1 (0,6000 s), 1 (0,7000 s)");
    // Eleven words with the three-phase flag: phase choice 32.
    EXPECT_EQ(exportar(columnas(dosDias(), {2, 0, 1100, 900, 100, 1, 20, 1})),
              std::string(kCabecera) + "Days (1/2) [03/05/2005];;;3 (1,8000 s)");
    // Eleven words without it: choice 8; a two-day hysteresis joins phase 1's two sags into one of a day,
    // longer than every interval: the last one counts it.
    EXPECT_EQ(exportar(columnas(dosDias(), {2, 0, 1100, 900, 100, 1, 2 * 86400 * 1000, 0})),
              std::string(kCabecera) + "Days (1/2) [03/05/2005];;;1 (90000,1200 s), 1 (0,6000 s), 1 (0,7000 s)");
    // With a state from the view no dialog opens and the registry stays as it was, COMPACTAR still
    // absent.
    EXPECT_EQ(elector.dialogosAjustes, 0);
    EXPECT_EQ(propia().readDword("FASES"), 16);
    EXPECT_FALSE(producto().readDword("COMPACTAR"));
}

TEST_F(ExportED, CellsByPhaseChoiceWithTheDecimalComma) {
    // One interval [0 ms, 1 min), one band [0 %, 90 %): every counted event falls in the one cell.
    ficheros({{0, 0, 1, 2, 100}}, {{0, 9000}});
    // Phase 2 sums 60 + 63.4 = 123.4 ms, written 0,1234 s; phase 3 has 2500 ms, written 2,5000 s.
    const std::vector<Registro> dosYUna = {{t(2005, 5, 3, 8), 50, 60, 2},
                                           {t(2005, 5, 3, 12), 50, 63.4, 2},
                                           {t(2005, 5, 3, 16), 50, 2500, 3}};
    // 500 + 250 + 750 ms make 1.5 s. The events lie hours apart, so choices 16 and 32 must give
    // the same cell.
    const std::vector<Registro> unaPorFase = {{t(2005, 5, 3, 8), 50, 500, 1},
                                              {t(2005, 5, 3, 12), 50, 250, 2},
                                              {t(2005, 5, 3, 16), 50, 750, 3}};
    // 95 % lies above the only band, so the cell must be empty and not "0, 0, 0".
    const std::vector<Registro> fuera = {{t(2005, 5, 3, 8), 95, 500, 1}, {t(2005, 5, 3, 16), 95, 500, 2}};
    const std::vector<Registro> fase2 = {{t(2005, 5, 3, 8), 50, 500, 2}, {t(2005, 5, 3, 16), 50, 500, 2}};
    struct Caso {
        const char* que;
        // A reference, so the record lists above must outlive the table.
        const std::vector<Registro>& registros;
        int32_t fases, sumar;
        const char* celda;
    } const casos[] = {
        {"choice 8", dosYUna, 8, 0, "0, 2, 1"},
        {"choice 8 with sums", dosYUna, 8, 1, "0, 2 (0,1234 s), 1 (2,5000 s)"},
        {"choice 16, one event per phase", unaPorFase, 16, 1, "3 (1,5000 s)"},
        {"choice 32, one event per phase", unaPorFase, 32, 1, "3 (1,5000 s)"},
        {"no event in the cell", fuera, 8, 1, ""},
        {"choice 1, events on phase 2 only", fase2, 1, 0, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        propia().writeDword("FASES", c.fases);
        propia().writeDword("SUMARDURACIONES", c.sumar);
        // Every case starts at 08:00 and ends at 16:00: one line titled with both.
        EXPECT_EQ(exportar(columnas(c.registros)),
                  std::string("Date;Time;[0 ms To 1 min] - [0,0% To 90,0%)\r\n"
                              "No group [03/05/2005 08:00:00] - [03/05/2005 16:00:00];;") +
                      c.celda + "\r\n");
    }
}

TEST_F(ExportED, TitlesGroupsAndBounds) {
    // The sags of dosDias() last 120 to 700 ms, below the first interval's 1500 ms, so both cells
    // stay empty. The heading splits 1500 ms into 1 s 500 ms.
    ficheros({{1500, 0, 2, 1, 50}, {1, 2, 1, 3, 50}}, {{1000, 9000}});
    // Stays set for the rest of the test, so every later heading has a decimal point.
    elector.formatoElegido->separadorDecimal = '.';
    const std::string f = exportar(columnas(dosDias()));
    EXPECT_EQ(f, "Date;Time;[1 s 500 ms To 2 s) - [10.0% To 90.0%);[1 min To 1 h] - [10.0% To 90.0%)\r\n"
                 "No group [03/05/2005 08:00:00] - [04/05/2005 09:00:00];;;\r\n");

    // Weeks from Monday: a Sunday and the next Monday split, Monday to Sunday stay.
    ficheros({{0, 0, 1, 2, 100}}, {{0, 9000}});
    objeto->modo = 1;
    const std::vector<Registro> semanas = {{t(2005, 5, 1, 8), 50, 100}, {t(2005, 5, 2, 8), 50, 100},
                                           {t(2005, 5, 8, 8), 50, 100}};
    // The title carries the day of the group's first record, not the Monday of its week: 1 May
    // 2005 is a Sunday.
    EXPECT_EQ(exportar(columnas(semanas)), "Date;Time;[0 ms To 1 min] - [0.0% To 90.0%)\r\n"
                                           "Weeks (1/2) [01/05/2005];;1, 0, 0\r\n"
                                           "Weeks (2/2) [02/05/2005];;2, 0, 0\r\n");
    // A Monday and the Tuesday eight days later: a later weekday, yet another week.
    const std::vector<Registro> ocho = {{t(2005, 5, 2, 8), 50, 100}, {t(2005, 5, 10, 8), 50, 100}};
    EXPECT_EQ(exportar(columnas(ocho)), "Date;Time;[0 ms To 1 min] - [0.0% To 90.0%)\r\n"
                                        "Weeks (1/2) [02/05/2005];;1, 0, 0\r\n"
                                        "Weeks (2/2) [10/05/2005];;1, 0, 0\r\n");
    // Two recording intervals: two groups, each titled with its first and last record.
    objeto->modo = 5;
    const std::vector<Registro> dos = {{t(2005, 1, 31, 23), 50, 100}, {t(2005, 2, 1, 0), 50, 100},
                                       {t(2005, 2, 1, 5), 50, 100}};
    // The stamps are pairs of start and end: 23:00 to 00:00 holds two records, 05:00 to 05:00
    // holds one.
    EXPECT_EQ(exportar(columnas(dos, {}, {t(2005, 1, 31, 23), t(2005, 2, 1, 0), t(2005, 2, 1, 5), t(2005, 2, 1, 5)})),
              "Date;Time;[0 ms To 1 min] - [0.0% To 90.0%)\r\n"
              "Default (1/2) [31/01/2005 23:00:00] - [01/02/2005 00:00:00];;2, 0, 0\r\n"
              "Default (2/2) [01/02/2005 05:00:00] - [01/02/2005 05:00:00];;1, 0, 0\r\n");
    // 31 January 23:00 and 1 February 00:00 split by month, day and hour.
    for (int modo : {0, 2, 3}) {
        objeto->modo = modo;
        const std::string g = exportar(columnas(dos));
        EXPECT_NE(g.find("(1/"), std::string::npos) << modo;
        // In each of the three modes the 23:00 record stands alone in its group, so a line with a
        // single event must appear.
        EXPECT_NE(g.find(";;1, 0, 0\r\n"), std::string::npos) << modo << g;
    }
    // No records: no file.
    EXPECT_EQ(exportar(columnas({})), "<none>");
}

// Read back with Python's csv under every separator the format step offers, with either decimal: the title
// stands in Date with Time empty, each phase's counts whole under their own heading, every row as wide as the
// header.
TEST_F(ExportED, EveryRowReadsUnderItsHeadingsWithEverySeparator) {
    // Choice 8 writes a cell as "1, 0, 0", with commas and spaces inside it. Under those two
    // separators the cell reads back as one field only if the export protects it.
    propia().writeDword("FASES", 8);
    propia().writeDword("SUMARDURACIONES", 0);
    for (const char separador : {',', ';', ' ', '|', '\t'})
        for (const char decimal : {'.', ','}) {
            if (separador == decimal) continue; // the format step warns of that one
            SCOPED_TRACE(std::string("separator '") + separador + "' decimal '" + decimal + "'");
            elector.formatoElegido->separador = separador;
            elector.formatoElegido->separadorDecimal = decimal;
            const std::string d(1, decimal);
            // The text read back is joined with bars whatever the file's separator, so only the
            // decimal sign varies here.
            const std::string cabecera = "Date|Time|[0 ms To 500 ms) - [0" + d + "0% To 90" + d +
                                         "0%)|[500 ms To 1 min] - [0" + d + "0% To 90" + d + "0%)\n";
            struct Caso {
                int modo;
                const char* filas;
            } const casos[] = {
                {4, "No group [03/05/2005 08:00:00] - [04/05/2005 09:00:00]||1, 0, 0|1, 1, 1\n"},
                {2, "Days (1/2) [03/05/2005]|||1, 1, 1\nDays (2/2) [04/05/2005]||1, 0, 0|\n"},
            };
            for (const Caso& c : casos) {
                objeto->modo = c.modo;
                ASSERT_NE(exportar(columnas(dosDias())), "<none>");
                const std::string salida = fxtest::exportar::leidoConCsv((carpeta / "out.txt").string(), separador);
                EXPECT_EQ(salida, cabecera + c.filas) << c.modo;
            }
        }
}

// Counts the same random events twice, through the export and through the counting functions
// called directly, and compares them day by day. Both sides must use the same levels, 20 ms
// hysteresis, compaction and phase choice 8, which are what a state of two words gives the export.
TEST_F(ExportED, OnePassCountsEqualARecountPerGroup) {
    // No band covers 90 % to 110 %, so some of the random events belong to no cell.
    ficheros({{0, 0, 100, 0, 25}, {100, 0, 1, 1, 25}, {1, 1, 10, 1, 25}, {10, 1, 1, 3, 25}},
             {{0, 1000}, {1000, 7000}, {7000, 9000}, {11000, 20000}});
    // The fixed seed gives the same events on every run.
    std::mt19937 azar(11);
    std::vector<Registro> rs;
    TTiempo x = t(2005, 5, 1, 0);
    for (int k = 0; k < 400; ++k) {
        // Steps of 0 to 89 minutes keep the stamps in order and may repeat one. 400 of them
        // average about 12 days, enough for the check on more than ten groups.
        x.SumarMinutos(static_cast<int>(azar() % 90));
        // Values run from 0 to 129.9 %, durations from 0 to 19999 ms, phases from 1 to 3. The
        // braces fix the order of the draws from left to right.
        rs.push_back({x, double(azar() % 1300) / 10.0, double(azar() % 20000), 1 + int(azar() % 3)});
    }
    // The same events, grouped and counted page by page as the duration table counts them.
    fx::views::eventos::RegistrosEventos r;
    for (const Registro& y : rs) {
        r.tiempos.push_back(y.tiempo);
        r.valores.push_back(y.valor);
        r.duraciones.push_back(y.duracion_ms);
        r.fases.push_back(y.fase);
    }
    CListaEventos lista;
    fx::views::eventos::CrearEventos(lista, r, 1100, 900, 100);
    lista.SetHisteresis(20);
    lista.Compactar();
    std::vector<fxr::Intervalo> intervalos;
    std::vector<fxr::Banda> bandas;
    // Reads back the files written above, so the recount starts from the same limits as the
    // export.
    ASSERT_TRUE(fxr::LeerIntervalos(intervalos));
    ASSERT_TRUE(fxr::LeerUmbrales(bandas));
    const fx::tables::UbicadorRegistros u(r.tiempos, r.fases);
    const std::vector<Limite> dias = LimitesPorNivel(r.tiempos.data(), static_cast<int>(r.tiempos.size()), 2);
    ASSERT_GT(dias.size(), 10u);
    for (size_t g = 0; g < dias.size(); ++g) {
        fx::tables::Conteo c, todos;
        c.Iniciar(static_cast<int>(bandas.size()), static_cast<int>(intervalos.size()));
        // A second count with one band and two columns: column 0 takes the events that fall in
        // some cell, column 1 the rest.
        todos.Iniciar(1, 2);
        fx::tables::ContarPagina(lista, u, dias[g].primero, dias[g].ultimo, c, [&](const CEvento& e) {
            return fx::tables::ClasificarED(bandas, intervalos, e.ValorExtremo, e.Duracion);
        });
        fx::tables::ContarPagina(lista, u, dias[g].primero, dias[g].ultimo, todos, [&](const CEvento& e) {
            // A negative index means that no band or no interval holds the event.
            const auto [b, i] = fx::tables::ClasificarED(bandas, intervalos, e.ValorExtremo, e.Duracion);
            return std::array<int, 2>{0, b >= 0 && i >= 0 ? 0 : 1};
        });
        std::string esperado;
        // Intervals outside, bands inside: the order of the columns in the file.
        for (size_t i = 0; i < intervalos.size(); ++i)
            for (size_t b = 0; b < bandas.size(); ++b)
                esperado += ';' + fx::tables::TextoCelda(c, int(b), int(i), 8, false, textosOutmill());
        const std::string f = exportar(columnas(rs, {2, static_cast<int32_t>(g)}));
        const std::string linea = f.substr(f.find("\r\n") + 2);
        // Cuts after the title's "];". The semicolon that ends the empty Time field stays, so each
        // cell has one in front, as in `esperado`.
        const std::string celdas = linea.substr(linea.find("];") + 2);
        EXPECT_EQ(celdas, esperado) << g;
        // Every event of the day is in one cell or in none.
        int enCeldas = 0;
        for (int32_t n : c.cuentas)
            enCeldas += n;
        // Each column holds three counts, one per phase: 0 to 2 are the events in a cell, 3 to 5
        // those outside.
        const int fuera = todos.cuentas[3] + todos.cuentas[4] + todos.cuentas[5];
        const int total = fuera + todos.cuentas[0] + todos.cuentas[1] + todos.cuentas[2];
        EXPECT_EQ(enCeldas + fuera, total) << g;
        int leidos = 0;
        // Without sums the numbers in the cells are all counts, so adding them gives the day's
        // events: "0, 2, 1" adds 3. stoi reports the digits it used, and `p` moves past them to
        // the next number.
        for (size_t p = 0; (p = celdas.find_first_of("0123456789", p)) != std::string::npos;) {
            size_t fin = 0;
            leidos += std::stoi(celdas.substr(p), &fin);
            p += fin;
        }
        EXPECT_EQ(leidos, enCeldas) << g;
    }
}
