// The tolerance-curve export: events counted inside and outside the ITIC or SEMI F47 curve, one line per
// interval, the settings from the view, the registry or the settings dialog, written and read back as bytes.
#include "views/export/DialogosEventos.h"
#include "views/export/RegistroExportadores.h"
#include "views/export/TextosOutmill.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/TTiempo.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/export/Kit.h"
#include "views/shared/ColumnasSeries.h"
#include "views/shared/CurvasTolerancia.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace fx::exportar;
using namespace fx::views;
using fxtest::exportar::ElectorGuion;
using fxtest::exportar::t;
using fxtest::exportar::texto;

namespace {

namespace st = fx::settings;

// The user's settings key of the program. The compaction and hysteresis values stand directly in
// it; the curve export keeps its other settings in the subkey given by `propia`.
st::Key producto() {
    return st::Key::create(st::Scope::User, "Software\\Tessaly\\Fluxara");
}
st::Key propia() {
    return producto().create("PROPIEDADESECBEMA");
}

// One entry: start, value [%], duration [ms], phase.
struct Entrada {
    // The duration is given in milliseconds, while the export writes sums in seconds with four
    // decimals: 2500 becomes "2,5000 s".
    TTiempo inicio;
    double valor, duracion_ms;
    int fase = 1;
};

struct ColCurva {
    std::string nombre = "Curves (FILE1)";
    std::vector<Entrada> entradas;
    std::vector<TTiempo> intervalos; // default: first and last start
};

ColCurva col(std::vector<Entrada> e) {
    ColCurva c;
    c.entradas = std::move(e);
    return c;
}

ColumnasSeries columnas(const std::vector<ColCurva>& cols, std::vector<int32_t> estado = {}) {
    ColumnasSeries c;
    for (size_t i = 0; i < cols.size(); ++i) {
        const ColCurva& x = cols[i];
        std::vector<TTiempo> tiempos;
        // The labels are kept by kind, not by entry: four arrays, each as long as the values.
        std::vector<double> valores, etiquetas[4];
        for (const Entrada& e : x.entradas) {
            tiempos.push_back(e.inicio);
            valores.push_back(e.valor);
            // The order counts: duration first, then phase. The last two labels are the same for
            // every entry.
            const double l[4] = {e.duracion_ms, double(e.fase), 60.0, 99.0};
            for (int k = 0; k < 4; ++k)
                etiquetas[k].push_back(l[k]);
        }
        c[kValores].EntrarValor(valores.data(), 8, static_cast<int>(valores.size()), TIPO_DOBLE);
        c[kTiempos].EntrarValor(tiempos.data(), sizeof(TTiempo), static_cast<int>(tiempos.size()), TIPO_TIEMPO);
        texto(c[kUnidades], "%");
        texto(c[kNombres], x.nombre);
        std::vector<int32_t> def(13, 0);
        // The type is 19, the one `exportar` asks for. The levels are in tenths of a percent: 100,
        // 900 and 1100 are 10, 90 and 110 %.
        def[1] = 19;
        def[6] = 100;
        def[7] = 900;
        def[8] = 1100;
        c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
        std::vector<TTiempo> iv = x.intervalos;
        // The test for entries keeps `front()` and `back()` off an empty vector; a column without
        // entries then has no interval either.
        if (iv.empty() && !tiempos.empty()) iv = {tiempos.front(), tiempos.back()};
        c[kIntervalos].EntrarValor(iv.data(), sizeof(TTiempo), static_cast<int>(iv.size()), TIPO_TIEMPO);
        // Four entries per column here against one in the other lists, so the labels of column i
        // start at entry 4 * i.
        for (auto& e : etiquetas)
            c[kEtiquetas].EntrarValor(e.data(), 8, static_cast<int>(e.size()), TIPO_DOBLE);
        std::vector<int32_t> fuente = {0, static_cast<int32_t>(i), 0};
        // Only the first column carries the view state, after its three source words. Without a
        // state the export takes its settings from the registry and shows the settings dialog.
        if (i == 0) fuente.insert(fuente.end(), estado.begin(), estado.end());
        fx::enterWords(&c[kFuentes], fuente);
    }
    return c;
}

TTiempo dia(int mes, int d, int h = 10, int m = 0, int s = 0) {
    return t(2003, mes, d, h, m, s);
}

// The Part's example: three OK events on phase 1 (0.32 s), one on phase 3 (0.04 s), one not OK on phase 1.
std::vector<Entrada> ejemplo() {
    // The OK events of phase 1 last 100 + 100 + 120 ms = 0,3200 s. The counts are the same under
    // ITIC and SEMI F47, so a change of curve shows in the headings alone. The first and last
    // starts are the ends of the ungrouped interval.
    return {{dia(3, 2), 80, 100}, {dia(3, 5), 80, 100},        {dia(3, 10), 80, 120},
            {dia(3, 12), 75, 40, 3}, {dia(3, 28, 17, 45, 12), 50, 2500}};
}

const char* const kCabeceraITIC = "Date;Time;ITIC/CBEMA - OK events;ITIC/CBEMA - Not OK events\r\n";
// The interval's title fills the Date field and brings its own separator. The Time field after it
// stays empty, so the expected lines go on with another ';'.
const char* const kSinGrupo = "No group [02/03/2003 10:00:00] - [28/03/2003 17:45:12];";

class ExportCurvas : public ::testing::Test {
protected:
    // The settings outlast a test, so each one starts without them; values left by an earlier test
    // would change the curve, the phases or the sums expected here.
    void SetUp() override {
        producto().deleteSubKey("PROPIEDADESECBEMA");
        for (const char* v : {"COMPACTAR", "HISTERESIS"})
            producto().deleteValue(v);
    }
    std::string exportar(const std::vector<ColCurva>& cols, std::vector<int32_t> estado = {}) {
        std::filesystem::remove(carpeta / "out.txt");
        elector.ruta = (carpeta / "out.txt").string();
        ColumnasSeries c = columnas(cols, estado);
        exportadorDeTipo(19)({nullptr, nullptr}, c);
        return std::filesystem::exists(carpeta / "out.txt") ? fxtest::readText(carpeta / "out.txt") : "<none>";
    }

    fxtest::TempDir carpeta;
    ElectorGuion elector;
    fx::messages::Recorder mensajes;
};

} // namespace

TEST(CurvasTolerancia, BothSidesOfEveryBreakOfBothCurves) {
    using fx::views::curvas::Clasificar;
    using P = fx::views::curvas::Prueba;
    // Time in seconds, value in percent, then the answer expected of curve 1 (ITIC) and of curve 2
    // (SEMI F47).
    struct Caso {
        double t_s, v;
        P itic, semi;
    };
    // A break belongs to the span that ends there. For ITIC 70 % is inside at 0.5 s, but 79 % is
    // outside at 0.51 s; 80 % is inside at 10 s and 89 % outside at 10.1 s. The rows at 0.1 s and
    // 1 s tell the curves apart: both are outside ITIC and inside SEMI F47.
    const Caso casos[] = {
        {0.01, 0, P::Dentro, P::Dentro},     {0.02, 120, P::Dentro, P::Dentro}, {0.021, 69, P::Fuera, P::Dentro},
        {0.1, 60, P::Fuera, P::Dentro},     {0.2, 50, P::Fuera, P::Fuera},     {0.21, 70, P::Dentro, P::Fuera},
        {0.5, 70, P::Dentro, P::Fuera},     {0.51, 79, P::Fuera, P::Fuera},    {1, 115, P::Fuera, P::Dentro},
        {10, 80, P::Dentro, P::Fuera},      {10.1, 89, P::Fuera, P::Fuera},    {11, 95, P::Dentro, P::Dentro},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(Clasificar(1, c.t_s, c.v), c.itic) << c.t_s << " s " << c.v << " %";
        EXPECT_EQ(Clasificar(2, c.t_s, c.v), c.semi) << c.t_s << " s " << c.v << " %";
    }
    // 10 ms at 0 %: within both curves' first span.
    EXPECT_EQ(Clasificar(2, 0.01, 0), P::Dentro);
    // Numbers that are no known curve answer neither inside nor outside; the export then leaves
    // both cells empty.
    EXPECT_EQ(Clasificar(0, 1, 50), P::SinPrueba);
    EXPECT_EQ(Clasificar(7, 1, 50), P::SinPrueba);
}

TEST_F(ExportCurvas, TheExampleLineAndTheCells) {
    // Only the sum is set. The curve and the phases come from the defaults, which give ITIC and
    // one count per phase. A phase without events writes a bare 0, with no duration.
    propia().writeDword("SUMARDURACIONES", 1);
    EXPECT_EQ(exportar({col(ejemplo())}),
              std::string(kCabeceraITIC) + kSinGrupo + ";3 (0,3200 s), 0, 1 (0,0400 s);1 (2,5000 s), 0, 0\r\n");
    EXPECT_EQ(elector.peticiones.at(0).titulo, "Curves (FILE1)");
    // Without a view state the settings dialog is shown once per export.
    EXPECT_EQ(elector.dialogosAjustes, 1);

    struct Caso {
        int32_t fases, sumar;
        const char *ok, *noOk;
    };
    // `fases` is one bit: 1, 2 and 4 pick a single phase, 8 lists the three, 16 adds them up and
    // 32 joins events with the same start. In the example no two events share a start, so 32
    // counts 4 and 1, as 16 does. The sum for 16 is 0,3200 + 0,0400 = 0,3600 s. A cell without
    // events stays empty instead of showing 0.
    const Caso casos[] = {
        {1, 0, "3", "1"},
        {2, 0, "", ""},
        {4, 1, "1 (0,0400 s)", ""},
        {8, 0, "3, 0, 1", "1, 0, 0"},
        {16, 0, "4", "1"},
        {16, 1, "4 (0,3600 s)", "1 (2,5000 s)"},
        {32, 0, "4", "1"},
    };
    for (const Caso& c : casos) {
        // Both values are written for every case, so none depends on the case before it.
        propia().writeDword("FASES", c.fases);
        propia().writeDword("SUMARDURACIONES", c.sumar);
        EXPECT_EQ(exportar({col(ejemplo())}),
                  std::string(kCabeceraITIC) + kSinGrupo + ";" + c.ok + ";" + c.noOk + "\r\n")
            << c.fases << " " << c.sumar;
    }

    // Curves without an inside test: named CBEMA, both cells empty on every line.
    propia().writeDword("FASES", 8);
    for (int32_t curva : {0, 7}) {
        propia().writeDword("CURVA", curva);
        EXPECT_EQ(exportar({col(ejemplo())}),
                  std::string("Date;Time;CBEMA - OK events;CBEMA - Not OK events\r\n") + kSinGrupo + ";;\r\n");
        // Accepting the dialog unchanged leaves a curve number it cannot show as it was.
        EXPECT_EQ(propia().readDword("CURVA"), curva);
    }
    // The loop over the cases ended with the sum at 0, so this line has counts without durations.
    propia().writeDword("CURVA", 2);
    EXPECT_EQ(exportar({col(ejemplo())}),
              std::string("Date;Time;SEMI F47 - OK events;SEMI F47 - Not OK events\r\n") + kSinGrupo +
                  ";3, 0, 1;1, 0, 0\r\n");
    // No entries: the header alone.
    EXPECT_EQ(exportar({ColCurva{}}), "Date;Time;SEMI F47 - OK events;SEMI F47 - Not OK events\r\n");
}

// Read back with Python's csv under every separator the format step offers: one group or several, the title
// stands in Date with Time empty and the OK and not OK counts under their own headings.
TEST_F(ExportCurvas, EveryRowReadsUnderItsHeadingsWithEverySeparator) {
    // Under 8 a cell reads "3, 0, 1" and so holds a comma and spaces itself. With ',' or ' '
    // between fields it comes back as one field only if it was written in quotes.
    propia().writeDword("FASES", 8);
    propia().writeDword("SUMARDURACIONES", 0);
    std::vector<Entrada> dos = ejemplo();
    // 50 % for 300 ms is outside the curve: a second not OK event on phase 1, in April, so that
    // grouping by months gives two intervals.
    dos.push_back({t(2003, 4, 2, 8), 50, 300});
    for (const char separador : {',', ';', ' ', '|', '\t'}) {
        SCOPED_TRACE(std::string("separator '") + separador + "'");
        elector.formatoElegido->separador = separador;
        // The decimal separator must differ from the field separator, so a comma between fields
        // goes with a decimal point.
        elector.formatoElegido->separadorDecimal = separador == ',' ? '.' : ',';
        // An empty `vista` takes the ungrouped path through the settings dialog; {0, 0} takes the
        // first month from a view.
        struct Caso {
            std::vector<int32_t> vista;
            const char* filas;
        } const casos[] = {
            {{}, "No group [02/03/2003 10:00:00] - [02/04/2003 08:00:00]||3, 0, 1|2, 0, 0\n"},
            {{0, 0}, "Months (1/2) [03/2003]||3, 0, 1|1, 0, 0\n"},
        };
        for (const Caso& c : casos) {
            // Stops the test when there is no file, since the reader below needs one.
            ASSERT_NE(exportar({col(dos)}, c.vista), "<none>");
            const std::string salida = fxtest::exportar::leidoConCsv((carpeta / "out.txt").string(), separador);
            EXPECT_EQ(salida, std::string("Date|Time|ITIC/CBEMA - OK events|ITIC/CBEMA - Not OK events\n") + c.filas);
        }
    }
}

TEST_F(ExportCurvas, TheViewsIntervalAndGrouping) {
    std::vector<Entrada> dos = ejemplo();
    dos.push_back({t(2003, 4, 2, 8), 50, 300});
    // The window grouped by months shows April: only its event counts, and the line has no final line end.
    EXPECT_EQ(exportar({col(dos)}, {0, 1}), std::string(kCabeceraITIC) + "Months (2/2) [04/2003];;;1, 0, 0");
    // The state starts with the grouping and the index of the interval, counted from 0: {0, 0} is
    // the first month, titled "1/2". Groupings 2, 4 and 5 further down are days, no group and the
    // file's own intervals.
    EXPECT_EQ(exportar({col(dos)}, {0, 0}),
              std::string(kCabeceraITIC) + "Months (1/2) [03/2003];;3, 0, 1;1, 0, 0");
    // With a view state the settings come from the view, so no settings dialog is shown.
    EXPECT_EQ(elector.dialogosAjustes, 0);
    // The file's own intervals.
    EXPECT_EQ(exportar({ColCurva{"Curves (FILE1)", dos, {dia(3, 2), dia(3, 10), dia(3, 12), t(2003, 4, 2, 8)}}},
                       {5, 1}),
              std::string(kCabeceraITIC) + "Default (2/2) [12/03/2003 10:00:00] - [02/04/2003 08:00:00];;0, 0, 1;2, 0, 0");

    // Phases 32 from a view of twelve numbers: the three sags of one start are one three-phase event.
    const std::vector<Entrada> tres = {{dia(3, 2), 50, 100, 1}, {dia(3, 2), 50, 100, 2}, {dia(3, 2), 50, 100, 3}};
    // After grouping and index come the three levels, compaction with its 20 ms, the three-phase
    // switch and the curve. With the switch at 1 the three sags count as one event; the next call
    // differs only in that number and lists them by phase as "1, 1, 1".
    EXPECT_EQ(exportar({col(tres)}, {4, 0, 1100, 900, 100, 1, 20, 1, 1}),
              std::string(kCabeceraITIC) + "No group [02/03/2003 10:00:00] - [02/03/2003 10:00:00];;;1");
    EXPECT_EQ(exportar({col(tres)}, {4, 0, 1100, 900, 100, 1, 20, 0, 1}),
              std::string(kCabeceraITIC) + "No group [02/03/2003 10:00:00] - [02/03/2003 10:00:00];;;1, 1, 1");

    // Two columns whose events interleave: each event once, in its own day.
    const ColCurva a = col({{dia(3, 1), 80, 100}, {dia(3, 3), 80, 100}});
    // The second column's days, 2 and 4 March, fall between those of the first, 1 and 3 March. An
    // export that took the columns one after the other would get the order of the four intervals
    // wrong.
    const ColCurva b{"Curves (FILE2)", {{dia(3, 2), 50, 2000}, {dia(3, 4), 80, 100}}, {}};
    const char* const lineas[4] = {"Days (1/4) [01/03/2003];;1, 0, 0;", "Days (2/4) [02/03/2003];;;1, 0, 0",
                                   "Days (3/4) [03/03/2003];;1, 0, 0;", "Days (4/4) [04/03/2003];;1, 0, 0;"};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(exportar({a, b}, {2, k}), std::string(kCabeceraITIC) + lineas[k]);
    // With several columns the title is the file name from the first one's parentheses.
    EXPECT_EQ(elector.peticiones.back().titulo, "FILE1");
    // The view's settings leave the registry alone, but for the sum of durations.
    EXPECT_FALSE(propia().readDword("FASES"));
    EXPECT_FALSE(producto().readDword("COMPACTAR"));
    EXPECT_EQ(propia().readDword("SUMARDURACIONES"), 0);
}

TEST_F(ExportCurvas, TheSettingsDialog) {
    // The list is set to its first entry before its words are read.
    auto registro = [](TValorMultiple& l) {
        l.Posicionar(0);
        return fx::wordsOf(&l);
    };
    // The dialog works on the caller's list through a plain pointer. In the blocks below the list
    // is declared before the dialog, so it is destroyed after it.
    auto crear = [](const std::vector<int32_t>& r) {
        auto l = std::make_unique<TValorMultiple>();
        fx::enterWords(l.get(), r);
        return l;
    };
    {
        // OK without a change: accepted, nothing written.
        auto l = crear({1100, 900, 100, 8, 1, 20, 0, 1});
        // The record holds the three levels, the phase bit, compaction, hysteresis, the sum and
        // the curve, in that order. The last five are the words the dialog's controls can change.
        TWConfigurarExportarCBEMA d(nullptr, l.get(), textosOutmill());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Setup for event curves"));
        EXPECT_EQ(d.findChild<QRadioButton*>(QStringLiteral("RBITIC"))->text(), QStringLiteral("ITIC/CBEMA"));
        d.findChild<QPushButton*>(QStringLiteral("Aceptar"))->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_TRUE(producto().open("PROPIEDADESECBEMA").valueNames().empty());
        EXPECT_FALSE(producto().readDword("COMPACTAR"));
    }
    {
        // Curve 0 shows no choice; several phase bits show the lowest; choosing ITIC replaces the curve.
        auto l = crear({1100, 900, 100, 8 | 16, 1, 20, 0, 0});
        // 8 | 16 has two bits set; the lowest, 8, decides which phase button is checked, and OK
        // then stores 8 alone.
        TWConfigurarExportarCBEMA d(nullptr, l.get(), textosOutmill());
        auto* itic = d.findChild<QRadioButton*>(QStringLiteral("RBITIC"));
        auto* semi = d.findChild<QRadioButton*>(QStringLiteral("RBSEMIF47"));
        EXPECT_FALSE(itic->isChecked());
        EXPECT_FALSE(semi->isChecked());
        // `isHidden` and not `!isVisible`: the dialog has not been shown yet, so every control in
        // it would count as not visible.
        EXPECT_TRUE(d.findChild<QRadioButton*>(QStringLiteral("RBCBEMA"))->isHidden());
        EXPECT_TRUE(d.findChild<QRadioButton*>(QStringLiteral("RBFase123"))->isChecked());
        itic->setChecked(true);
        d.findChild<QLineEdit*>(QStringLiteral("Histeresis"))->setText(QStringLiteral("12000"));
        d.findChild<QCheckBox*>(QStringLiteral("Sumar"))->setChecked(true);
        d.findChild<QPushButton*>(QStringLiteral("Aceptar"))->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // OK changes the caller's list as well as the registry: the phases go from 24 to 8, the
        // hysteresis from 20 to 12000, the sum and the curve from 0 to 1. The levels and the
        // compaction stay.
        EXPECT_EQ(registro(*l), (std::vector<int32_t>{1100, 900, 100, 8, 1, 12000, 1, 1}));
        EXPECT_EQ(propia().readDword("CURVA"), 1);
        EXPECT_EQ(propia().readDword("FASES"), 8);
        EXPECT_EQ(propia().readDword("SUMARDURACIONES"), 1);
        EXPECT_EQ(producto().readDword("HISTERESIS"), 12000);
        // The curve goes into this export's own key and not into the one with the similar name.
        EXPECT_FALSE(producto().open("PROPIEDADESTCBEMA").readDword("CURVA"));

        const QString carpeta = QStringLiteral(FXTEST_BUILD_DIR "/screenshots");
        // The folder has to exist first, because `save` does not create it and would answer false.
        QDir().mkpath(carpeta);
        d.show();
        EXPECT_TRUE(d.grab().save(carpeta + QStringLiteral("/TWConfigurarExportarCBEMA.png")));
        d.hide();
    }
    // Cancel in the export writes nothing.
    elector.ajustar = [](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("Cancelar"))->click(); };
    // No view state is passed, so the settings dialog comes up and the script presses Cancel; the
    // export ends there without a file.
    EXPECT_EQ(exportar({col(ejemplo())}), "<none>");
}
