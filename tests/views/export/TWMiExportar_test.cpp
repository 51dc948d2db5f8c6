// The exporter base (period labels, level steps), the grouping of rows into intervals and the generic
// measurement export, written and read back as bytes.
#include "views/export/RegistroExportadores.h"
#include "views/export/TWExportarMedida.h"

#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/TTiempo.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "tests/support/fxtest.h"
#include "tests/views/export/Kit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace fx::exportar;
using namespace fx::views;
using fxtest::exportar::Col;
using fxtest::exportar::columnas;
using fxtest::exportar::ElectorGuion;
using fxtest::exportar::filas;
using fxtest::exportar::t;
using fxtest::exportar::texto;

namespace {

// The owner an exporter reports its level to.
class Dueno : public DrivFlexBasico {
public:
    // Keeps the three arguments as one entry in call order, so a test can compare the whole
    // history with a single nested vector, as {0, 3, 104}.
    int SetProperty(int pagina, int propiedad, int valor) override {
        llamadas.push_back({pagina, propiedad, valor});
        return 0;
    }
    using DrivFlexBasico::SetProperty;
    std::vector<std::vector<int>> llamadas;
};

struct Propietario {
    // The new object starts with a reference that belongs to this struct. DecRef answers true when
    // none is left, and just then the object is deleted. A test that is given a further reference
    // has to drop it before the end, or the object outlives the struct.
    Dueno* d = new Dueno;
    ~Propietario() {
        if (d->DecRef()) delete d;
    }
};

class Base : public TWExportarGenerica {
public:
    // Copies the chosen format straight into the exporter's fields, so labels can be tried without
    // a dialog or a file. The fields are set once here, which is why a test that needs another
    // format builds another object.
    Base(DrivFlex* padre, Formato f) : TWExportarGenerica({nullptr, padre}) {
        Separador = f.separador;
        SeparadorDecimal = f.separadorDecimal;
        SeparadorFecha = f.separadorFecha;
        SeparadorHora = f.separadorHora;
        UnaColumna = f.unaColumna;
        FormatoFecha = f.orden;
    }
    // Does nothing: these tests look at labels and level steps, which need no rows.
    void Agrupar(int) override {}
};

// Separators stay at the defaults of Formato. The expected texts rest on them: ';' between
// columns, ',' for decimals, '/' in dates and ':' in times.
Formato formato(bool unaColumna = false, int orden = 0) {
    Formato f;
    f.unaColumna = unaColumna;
    f.orden = orden;
    return f;
}

// Exports the columns as the generic exporter; the file's bytes, "<none>" when there is no file.
class ExportGenerica : public ::testing::Test {
protected:
    // Runs the exporter registered as type 0 on the columns and reads back what it wrote. The path
    // is set on each call, so a path chosen earlier by the test is replaced. The folder lasts as
    // long as the test, so after a first export a call that writes nothing returns the bytes
    // already there. An empty estado stands for no view state.
    std::string exportar(const std::vector<Col>& cols, std::vector<int32_t> estado = {}) {
        elector.ruta = (carpeta / "out.txt").string();
        ColumnasSeries c = columnas(cols, estado);
        exportadorDeTipo(0)({nullptr, dueno.d}, c);
        return std::filesystem::exists(carpeta / "out.txt") ? fxtest::readText(carpeta / "out.txt")
                                                            : "<none>";
    }
    // Has a Python script parse the exported file, as a second opinion that does not share code
    // with the exporter. The separator is in single quotes because a bare ';' would end a shell
    // command. A non-zero exit code fails the test.
    std::string leerCsv(char separador) {
        std::string salida;
        EXPECT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR +
                                  "/tests/views/export/csv_lector.py " + (carpeta / "out.txt").string() +
                                  " '" + separador + "'",
                              &salida),
                  0);
        return salida;
    }

    fxtest::TempDir carpeta;
    // Answers the file and format questions in place of the dialogs: ruta and formatoElegido hold
    // the replies, with nullopt as a cancel, while peticiones and formatos record what was asked.
    // They carry over from one export to the next within a test.
    ElectorGuion elector;
    Propietario dueno;
    fx::messages::Recorder mensajes;
};

} // namespace

TEST(DameTextoTiempo, TheExamplesOfEveryLabelAndOrder) {
    Propietario p;
    const TTiempo marzo = t(2003, 3, 15, 12, 30, 0);
    // A tipo of -1 labels a single row with date and time; 1 to 4 cut the label at year, month,
    // day and hour. With two columns a label without a time still ends in the separator, so the
    // values after it stay in their column: type 3 gives "15/03/2003;" there and "15/03/2003" in
    // one column. A periodo of 86400 or 604800 seconds takes precedence over tipo, and a fraction
    // of a second is printed after the decimal separator.
    struct Caso {
        int tipo, orden;
        bool corchetes, unaColumna;
        int periodo;
        TTiempo cuando;
        const char* texto;
    } casos[] = {
        // The example table: rows and day labels in both layouts.
        {-1, 0, false, false, 0, marzo, "15/03/2003;12:30:00"},
        {-1, 0, false, false, 0, t(2003, 3, 15, 12, 30, 0, 250), "15/03/2003;12:30:00,250"},
        {3, 0, false, false, 0, marzo, "15/03/2003;"},
        {-1, 0, false, true, 0, marzo, "15/03/2003 12:30:00"},
        {3, 0, false, true, 0, marzo, "15/03/2003"},
        // Each label in each order; an order outside 0-3 as 0.
        {1, 0, true, false, 0, marzo, "[2003];"},
        {2, 0, false, false, 0, marzo, "03/2003;"},
        {2, 1, false, false, 0, marzo, "03/2003;"},
        {2, 2, false, false, 0, marzo, "2003/03;"},
        {2, 3, true, false, 0, marzo, "[2003/03];"},
        {2, 7, false, false, 0, marzo, "03/2003;"},
        {3, 1, false, false, 0, marzo, "03/15/2003;"},
        {3, 2, false, false, 0, marzo, "2003/03/15;"},
        {3, 3, false, false, 0, marzo, "2003/15/03;"},
        {3, 7, true, true, 0, marzo, "[15/03/2003]"},
        {4, 0, true, false, 0, marzo, "[15/03/2003 12];"},
        {4, 2, false, false, 0, marzo, "2003/03/15 12;"},
        {4, 3, false, true, 0, marzo, "2003/15/03 12"},
        {-1, 1, false, false, 0, marzo, "03/15/2003;12:30:00"},
        {-1, 2, true, false, 0, marzo, "[2003/03/15;12:30:00]"},
        {-1, 3, false, false, 0, marzo, "2003/15/03;12:30:00"},
        {-1, 7, false, false, 0, marzo, "15/03/2003;12:30:00"},
        // A day's period gives the day label whatever the type.
        {1, 0, false, false, 86400, marzo, "15/03/2003;"},
        {-1, 2, true, true, 86400, marzo, "[2003/03/15]"},
        // Weeks.
        {-1, 0, true, false, 604800, t(2003, 3, 19, 8), "[Week 12, 2003: From 17, March To 23, March];"},
        {-1, 0, false, true, 604800, t(2004, 1, 2), "Week 1, 2003 - 2004: From 29, December To 4, January"},
        // A date that does not exist gets its day label.
        {-1, 0, false, false, 604800, t(2024, 2, 30), "30/02/2024;"},
    };
    for (const Caso& c : casos) {
        Base b(p.d, formato(c.unaColumna, c.orden));
        EXPECT_EQ(b.DameTextoTiempo(c.cuando, c.tipo, c.corchetes, c.periodo, false), c.texto)
            << c.tipo << " order " << c.orden;
    }
    // A stamp that closes its week: 1 March 2004 labels the week of 29 February.
    Base b(p.d, formato(true));
    // 1 March 2004 is a Monday at 00:00. With the last argument true it counts as the end of its
    // period, so the label is the week from 23 to 29 February and not the one that starts that
    // day.
    EXPECT_EQ(b.DameTextoTiempo(t(2004, 3, 1), -1, false, 604800, true),
              "Week 9, 2004: From 23, February To 29, February");
    // The opposite case: with the last argument false, Monday 29 December 2003 belongs to the week
    // it opens. That week runs into January, so both years are named.
    EXPECT_EQ(b.DameTextoTiempo(t(2003, 12, 29), -1, false, 604800, false),
              "Week 1, 2003 - 2004: From 29, December To 4, January");
    // Making labels must not report anything to the owner.
    EXPECT_TRUE(p.d->llamadas.empty());
}

TEST(DameTextoTiempo, WeekNumbersAgreeWithPythonsIsoCalendar) {
    std::string salida;
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR +
                              "/tests/views/export/csv_lector.py semanas 1999 2032",
                          &salida),
              0);
    // The labels need no owner, so a null parent will do here.
    Base b(nullptr, formato(true));
    std::istringstream in(salida);
    int anyo, mes, dia, semana, n = 0;
    while (in >> anyo >> mes >> dia >> semana) {
        // Noon keeps the stamp well away from the day's edges, so the result does not hang on how
        // midnight is treated.
        const std::string e = b.DameTextoTiempo(t(anyo, mes, dia, 12), -1, false, 604800, false);
        // Finding the text at position 0 makes this a prefix test. The comma belongs to it:
        // without it "Week 1" would also match "Week 12".
        ASSERT_EQ(e.rfind("Week " + std::to_string(semana) + ",", 0), 0u)
            << anyo << "-" << mes << "-" << dia << " " << e;
        ++n;
    }
    // If the script printed little or nothing, the loop would pass without having compared much;
    // the count rules that out.
    EXPECT_GT(n, 1700);
}

TEST(CambiarAgrupacion, StepsWrapAndReportPlusOneHundred) {
    Propietario p;
    Base b(p.d, formato());
    // The first argument is a step and the second the present level: -1 goes down and -2 goes up,
    // within 0 to 4. Down from 0 wraps to 4, up from 4 wraps to 0, and a level beyond the range,
    // such as 7, also goes up to 0.
    EXPECT_EQ(b.CambiarAgrupacion(-1, 0), 4);
    EXPECT_EQ(b.CambiarAgrupacion(-2, 4), 0);
    EXPECT_EQ(b.CambiarAgrupacion(-2, 7), 0);
    EXPECT_EQ(b.CambiarAgrupacion(-1, 3), 2);
    // Each step is reported as property 3 of page 0 with 100 added to the new level, so level 4
    // arrives as 104.
    EXPECT_EQ(p.d->llamadas,
              (std::vector<std::vector<int>>{{0, 3, 104}, {0, 3, 100}, {0, 3, 100}, {0, 3, 102}}));
    p.d->llamadas.clear();
    // A first argument that is not a step is taken as the level itself: 3 comes back whatever the
    // present level, and the owner hears nothing.
    EXPECT_EQ(b.CambiarAgrupacion(3, 1), 3);
    EXPECT_TRUE(p.d->llamadas.empty());
    // The owner gets a reference of its own.
    EXPECT_EQ(b.DameExportar(), p.d);
    // Gives back the reference that DameExportar added. Otherwise the DecRef in Propietario would
    // not be the last one and the owner would not be deleted.
    p.d->DecRef();
}

TEST_F(ExportGenerica, RowsOfEachIntervalByLevelAndFileIntervals) {
    // Without a path the elector answers as if the user had cancelled; the cases below look at the
    // level and the row ranges, not at a file.
    elector.ruta.reset();
    // Levels 0 to 3 group by month, week, day and hour, 4 does not group and 5 uses the intervals
    // of the file. The latter come as start and end pairs, both ends included: 00:30 to 01:30 over
    // hourly rows from 00:00 holds just row 1, and 03:30 to 09:00 holds rows 4 and 5, leaving rows
    // 2 and 3 in no interval.
    struct Caso {
        const char* que;
        std::vector<TTiempo> tiempos;
        std::vector<TTiempo> intervalos;
        int nivel;
        // First and last row of each interval, counted from 0 with both included. nullopt means
        // that the rows are not divided, which differs from one interval that spans them, as {0,
        // 4} for five rows of one day.
        std::optional<std::vector<Limite>> filas;
    } casos[] = {
        {"one day by days", filas(5), {}, 2, std::vector<Limite>{{0, 4}}},
        {"Sunday 23:50 to Monday 00:10 by weeks",
         filas(3, 10, t(2024, 3, 10, 23, 50)),
         {},
         1,
         std::vector<Limite>{{0, 0}, {1, 2}}},
        {"eight days apart by weeks",
         {t(2024, 3, 5), t(2024, 3, 13)},
         {},
         1,
         std::vector<Limite>{{0, 0}, {1, 1}}},
        {"5 January and 5 February by weeks",
         {t(2024, 1, 5), t(2024, 2, 5)},
         {},
         1,
         std::vector<Limite>{{0, 0}, {1, 1}}},
        {"months",
         {t(2024, 1, 31, 23), t(2024, 2, 1), t(2024, 2, 29)},
         {},
         0,
         std::vector<Limite>{{0, 0}, {1, 2}}},
        {"hours", filas(4, 20, t(2024, 1, 1, 10, 20)), {}, 3, std::vector<Limite>{{0, 1}, {2, 3}}},
        {"no grouping", filas(4), {}, 4, std::nullopt},
        {"one file interval: every row", filas(4), {}, 5, std::nullopt},
        {"a closing stamp repeated over a run of rows",
         {t(2024, 1, 1, 0), t(2024, 1, 1, 1), t(2024, 1, 1, 1), t(2024, 1, 1, 1), t(2024, 1, 1, 2),
          t(2024, 1, 1, 3)},
         {t(2024, 1, 1, 0), t(2024, 1, 1, 1), t(2024, 1, 1, 2), t(2024, 1, 1, 3)},
         5,
         std::vector<Limite>{{0, 3}, {4, 5}}},
        {"rows end before the last interval closes",
         filas(4, 60, t(2024, 1, 1)),
         {t(2024, 1, 1, 0), t(2024, 1, 1, 1), t(2024, 1, 1, 2), t(2024, 1, 2)},
         5,
         std::vector<Limite>{{0, 1}, {2, 3}}},
        {"file intervals by time range",
         filas(6, 60, t(2024, 1, 1)),
         {t(2024, 1, 1, 0, 30), t(2024, 1, 1, 1, 30), t(2024, 1, 1, 3, 30), t(2024, 1, 1, 9)},
         5,
         std::vector<Limite>{{1, 1}, {4, 5}}},
    };
    for (const Caso& c : casos) {
        Col col;
        col.tiempos = c.tiempos;
        // The values play no part in the grouping; they are filled in so that there is one for
        // each stamp.
        col.valores.assign(c.tiempos.size(), 1.0);
        col.intervalos = c.intervalos;
        // The state is the level followed by the chosen interval, here the first one.
        ColumnasSeries cs = columnas({col}, {c.nivel, 0});
        TWExportarMedida e({nullptr, dueno.d}, cs, ReglasMedida{});
        EXPECT_EQ(e.DameNivelAgrupacion(), c.nivel) << c.que;
        EXPECT_EQ(e.DameFilasIntervalo(), c.filas) << c.que;
    }
}

TEST_F(ExportGenerica, TheThreeLineFileAndItsTitles) {
    Col a, b;
    a.tiempos = filas(1);
    a.valores = {230.1};
    b.nombre = "Voltage (Phase 2)";
    b.tiempos = filas(2);
    b.valores = {229.8, 230.0};
    // Both names share the text before the parentheses, so the headings keep just the inner part
    // plus the unit, and "Voltage" becomes the title. The first column has no second row, and its
    // gap at 12:40 is written as "?" to keep the line at four fields.
    EXPECT_EQ(exportar({a, b}), "Date;Time;Phase 1 (V);Phase 2 (V)\r\n"
                                "15/03/2003;12:30:00;230,1;229,8\r\n"
                                "15/03/2003;12:40:00;?;230,0\r\n");
    EXPECT_EQ(leerCsv(';'), "Date|Time|Phase 1 (V)|Phase 2 (V)\n15/03/2003|12:30:00|230,1|229,8\n"
                            "15/03/2003|12:40:00|?|230,0\n");
    ASSERT_EQ(elector.peticiones.size(), 1u);
    EXPECT_EQ(elector.peticiones[0].titulo, "Voltage");
    EXPECT_EQ(elector.peticiones[0].filtro, "Text file (*.txt *.TXT)");
    EXPECT_EQ(elector.peticiones[0].sufijo, "TXT");
    EXPECT_EQ(elector.formatos, 1);

    struct Caso {
        const char* que;
        std::vector<Col> cols;
        const char* titulo;
        const char* cabecera;
    };
    // Copies of one column, changed in name or unit alone, since the cases below compare titles
    // and headings and not the data.
    Col corriente = a, unaB = a, vacia = a, nombreSolo = a, tension = a;
    corriente.nombre = "Current (Phase 1)";
    corriente.unidad = "A";
    unaB.unidad = "?";
    vacia.unidad = "";
    nombreSolo.nombre = "Frequency";
    nombreSolo.unidad = " Hz";
    // Byte F3 is an accented o in Windows-1252. The escape ends at the "n" because that is not a
    // hexadecimal digit; a letter from a to f there would be read as part of the number.
    tension.nombre = "Tensi\xF3n (L1)";
    const Caso casos[] = {
        {"one column", {a}, "Voltage (Phase 1)", "Date;Time;Phase 1 (V)"},
        {"two variables",
         {a, corriente},
         "Export standard variables to...",
         "Date;Time;Voltage (Phase 1) (V);Current (Phase 1) (A)"},
        {"unit ? and an empty unit", {unaB, vacia}, "Voltage", "Date;Time;Phase 1;Phase 1"},
        {"a name without parentheses shares nothing",
         {nombreSolo, a},
         "Export standard variables to...",
         "Date;Time;Frequency;Voltage (Phase 1) (V)"},
        {"a Windows-1252 byte",
         {tension, corriente},
         "Export standard variables to...",
         "Date;Time;Tensi\xF3n (L1) (V);Current (Phase 1) (A)"},
    };
    for (const Caso& c : casos) {
        // Requests pile up over the whole test, so they are cleared to let index 0 mean this case.
        elector.peticiones.clear();
        const std::string f = exportar(c.cols);
        EXPECT_EQ(f.substr(0, f.find("\r\n")), c.cabecera) << c.que;
        ASSERT_EQ(elector.peticiones.size(), 1u);
        // The dialog title is expected in UTF-8, while the heading checked above keeps the
        // Windows-1252 bytes as they came.
        EXPECT_EQ(elector.peticiones[0].titulo, fx::strings::cp1252ToUtf8(c.titulo)) << c.que;
    }
}

TEST_F(ExportGenerica, PeriodLabelsStateAndEveryRowWithoutState) {
    // Daily data: the date and the empty time column.
    Col dia;
    dia.tiempos = {t(2003, 3, 15), t(2003, 3, 16)};
    dia.valores = {230.1, 231};
    dia.periodo = 86400;
    EXPECT_EQ(exportar({dia}), "Date;Time;Phase 1 (V)\r\n15/03/2003;;230,1\r\n16/03/2003;;231,0\r\n");
    // Weekly data closing their period: Monday 00:00 is the week before.
    Col semana = dia;
    // Both stamps are Mondays at 00:00. With fin set they close their week, so 11 March gives week
    // 10, from 4 to 10 March.
    semana.tiempos = {t(2024, 3, 11), t(2024, 3, 18)};
    semana.periodo = 604800;
    semana.fin = 1;
    Formato una;
    una.unaColumna = true;
    una.separador = ',';
    una.separadorDecimal = '.';
    elector.formatoElegido = una;
    EXPECT_EQ(exportar({semana}), "Date Time,Phase 1 (V)\r\n"
                                  "Week 10, 2024: From 4, March To 10, March,230.1\r\n"
                                  "Week 11, 2024: From 11, March To 17, March,231.0\r\n");
    // The format stays with the elector until changed, so the default is put back for the exports
    // that follow.
    elector.formatoElegido = Formato{};

    // Three days by days: a saved interval beyond the last writes the last, a saved -1 steps to hours.
    Col tres;
    tres.tiempos = {t(2024, 1, 1, 10), t(2024, 1, 2, 10), t(2024, 1, 3, 10), t(2024, 1, 3, 11)};
    tres.valores = {1, 2, 3, 4};
    // Level 2 splits the rows into three days, numbered 0 to 2. Interval 9 is brought back to 2,
    // which holds the two rows of 3 January.
    EXPECT_EQ(exportar({tres}, {2, 9}),
              "Date;Time;Phase 1 (V)\r\n03/01/2024;10:00:00;3,0\r\n03/01/2024;11:00:00;4,0\r\n");
    dueno.d->llamadas.clear();
    // Level -1 is taken as a step down from no grouping, which lands on hours. Interval 1 is then
    // the second hour that has rows, 10:00 on 2 January.
    EXPECT_EQ(exportar({tres}, {-1, 1}), "Date;Time;Phase 1 (V)\r\n02/01/2024;10:00:00;2,0\r\n");
    // The step reports 103 first, and the plain level 3 follows; the order is part of the check.
    EXPECT_EQ(dueno.d->llamadas, (std::vector<std::vector<int>>{{0, 3, 103}, {0, 3, 3}}));
    // Without a view state every row of every file interval is written.
    tres.intervalos = {t(2024, 1, 1, 10), t(2024, 1, 1, 10), t(2024, 1, 2, 10), t(2024, 1, 3, 11)};
    EXPECT_EQ(exportar({tres}),
              "Date;Time;Phase 1 (V)\r\n01/01/2024;10:00:00;1,0\r\n02/01/2024;10:00:00;2,0\r\n"
              "03/01/2024;10:00:00;3,0\r\n03/01/2024;11:00:00;4,0\r\n");
}

TEST_F(ExportGenerica, CancelAFailedWriteAndTheLocaleLeaveNothingBehind) {
    Col a;
    a.tiempos = filas(2);
    // The first value shows rounding to two decimals, 230.126 to 230,13; the second is written as
    // "?" and not as a number.
    a.valores = {230.126, -9999.9};
    a.decimales = 2;
    fxtest::writeText(carpeta / "out.txt", "old");
    elector.ruta = std::nullopt;
    ColumnasSeries c = columnas({a});
    exportadorDeTipo(0)({nullptr, dueno.d}, c);
    // The path is asked for first, and after a cancel there the format question does not come up.
    EXPECT_EQ(elector.formatos, 0);
    EXPECT_EQ(fxtest::readText(carpeta / "out.txt"), "old");
    elector.ruta = (carpeta / "out.txt").string();
    elector.formatoElegido = std::nullopt;
    exportadorDeTipo(0)({nullptr, dueno.d}, c);
    // Cancelling at the second question also leaves the old text, so the file must not be opened
    // for writing before both answers are in.
    EXPECT_EQ(fxtest::readText(carpeta / "out.txt"), "old");
    EXPECT_TRUE(mensajes.messages.empty());

    // A folder that is not there: the message names the file; nothing is written.
    elector.formatoElegido = Formato{};
    elector.ruta = (carpeta / "missing" / "out.txt").string();
    exportadorDeTipo(0)({nullptr, dueno.d}, c);
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_NE(mensajes.messages[0].text.find((carpeta / "missing" / "out.txt").string()), std::string::npos);
    EXPECT_EQ(mensajes.messages[0].caption, "Warning");
    // The busy state has to end on the failure path too, not just after a successful write.
    EXPECT_FALSE(fx::messages::isBusy());

    // The same bytes under a decimal-comma locale.
    const std::string c_ = exportar({a});
    // setlocale returns null where this locale is not installed, and the comparison is then left
    // out. The locale belongs to the whole process, so "C" is set again before other tests run.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        EXPECT_EQ(exportar({a}), c_);
        std::setlocale(LC_ALL, "C");
    }
    EXPECT_EQ(c_, "Date;Time;Phase 1 (V)\r\n15/03/2003;12:30:00;230,13\r\n15/03/2003;12:40:00;?\r\n");
}

TEST_F(ExportGenerica, TheSaveDialogOpensInTheDocumentsFolder) {
    const char* home = std::getenv("HOME");
    // Copied into a string because the pointer from getenv may stop being valid once setenv
    // changes the variable.
    const std::string antes = home ? home : "";
    setenv("HOME", carpeta.path().c_str(), 1);
    Col a;
    a.tiempos = filas(1);
    a.valores = {1};
    exportar({a});
    // The first export found no Documents folder and fell back on the home folder; from here on
    // the folder exists and is preferred.
    std::filesystem::create_directory(carpeta / "Documents");
    exportar({a});
    // Restored before the assertions, since a failed ASSERT leaves the test at once and would keep
    // the temporary home for later tests.
    setenv("HOME", antes.c_str(), 1);
    ASSERT_EQ(elector.peticiones.size(), 2u);
    EXPECT_EQ(elector.peticiones[0].carpeta, carpeta.path().string());
    EXPECT_EQ(elector.peticiones[1].carpeta, (carpeta / "Documents").string());
}

TEST_F(ExportGenerica, TheExporterHoldsOneReferencePerDriverWhileItRuns) {
    auto* d = new fxtest::exportar::Driver("A.STD");
    Col a, b;
    a.tiempos = b.tiempos = filas(1);
    a.valores = b.valores = {1};
    ColumnasSeries c = columnas({a, b});
    // Replaces the sources that columnas entered with two entries, for columns 0 and 1, that name
    // the same driver. One driver behind two columns must be held once, not twice.
    c[kFuentes].DeleteAll();
    fx::enterWords(&c[kFuentes], {0, 0, d->handle()});
    fx::enterWords(&c[kFuentes], {0, 1, d->handle()});
    std::vector<DrivFlex*> retenidos;
    elector.ruta = (carpeta / "out.txt").string();
    exportadorDeTipo(0)({nullptr, dueno.d, nullptr, nullptr, &retenidos}, c);
    EXPECT_EQ(retenidos, (std::vector<DrivFlex*>{d}));
    // The reference now belongs to the ledger, so it outlives the exporter and the test has to
    // drop it. This count leaves out the creator's own reference, which the last line of the test
    // gives back.
    EXPECT_EQ(d->referencias, 1);
    d->DecRef();
    // Without a ledger the exporter gives its references back itself.
    exportadorDeTipo(0)({nullptr, dueno.d}, c);
    EXPECT_EQ(d->referencias, 0);
    if (d->DecRef()) delete d;
}

TEST(ElectorDialogos, TheFormatDialogAndTheSaveDialog) {
    // Closes the next modal dialog from inside its loop.
    auto luego = [](std::function<void(QWidget*)> hacer) {
        QTimer::singleShot(0, [hacer] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            hacer(w);
        });
    };
    luego([](QWidget* w) {
        EXPECT_EQ(w->objectName(), "ExpMenu");
        EXPECT_EQ(w->windowTitle(), "Choose delimiters");
        w->findChild<QAbstractButton*>("RadioGroup1_0")->click();
        w->findChild<QAbstractButton*>("RadioGroup2_1")->click();
        w->findChild<QAbstractButton*>("Button1")->click();
    });
    const std::optional<Formato> f = elector().formato();
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->separador, ',');
    EXPECT_EQ(f->separadorDecimal, '.');
    // The second button cancels, and the caller gets nullopt instead of a format.
    luego([](QWidget* w) { w->findChild<QAbstractButton*>("Button2")->click(); });
    EXPECT_FALSE(elector().formato().has_value());

    fxtest::TempDir carpeta;
    // Capturing carpeta by reference is sound because fichero does not return until the dialog has
    // closed.
    luego([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "V1 (FILE1)");
        EXPECT_EQ(d->directory().absolutePath().toStdString(), carpeta.path().string());
        // The name is given without an extension, so the ".TXT" in the expected path has to come
        // from the suffix in the request.
        d->selectFile(QString::fromStdString((carpeta / "rms").string()));
        // Called by name through the meta-object because accept is protected in QFileDialog.
        QMetaObject::invokeMethod(d, "accept");
    });
    const auto ruta =
        elector().fichero({"V1 (FILE1)", "Text file (*.txt *.TXT)", "TXT", carpeta.path().string()});
    ASSERT_TRUE(ruta.has_value());
    EXPECT_EQ(*ruta, (carpeta / "rms.TXT").string());
}
