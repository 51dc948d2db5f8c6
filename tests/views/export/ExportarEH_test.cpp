// The events-history export over event pages built as the gathering hands them over, with a scripted
// chooser: the file's bytes, the settings from a table window or from the settings dialog, the page written,
// a failed write, and the file read back by Python's csv. Also the export's settings dialog.
#include "views/export/TWConfigurarExportarEH.h"
#include "views/export/TWMiExportarEH.h"

#include "framework/driver/DrivFlexBasico.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/PaginaEventos.h"
#include "tests/views/export/Kit.h"
#include "views/export/RegistroExportadores.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace fx::views;
using fx::exportar::Formato;
using fxtest::exportar::ElectorGuion;

namespace {

class Dueno : public DrivFlexBasico {
public:
    int SetProperty(int pagina, int propiedad, int valor) override {
        llamadas.push_back({pagina, propiedad, valor});
        return 0;
    }
    using DrivFlexBasico::SetProperty;
    std::vector<std::vector<int>> llamadas;
};

TTiempo at(int s, int ms = 0) { return fxtest::instante(s, ms); }
using Registro = fxtest::RegistroEvento;
const auto pagina = fxtest::paginaEventos;

fx::settings::Key producto() {
    return fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
}

// A filtered 105.27 % event, an incomplete sag of phase 2, a swell of phase 3, an interruption; a second
// interval from 100 s with one sag, and a phase-4 record.
const std::vector<Registro> kRegistros = {
    {at(0, 120), 105.27, 250, 1, 104, 99.94}, {at(1), 50, -300, 2}, {at(2), 120, 1500, 3},
    {at(3), 5, 60000, 1},                     {at(100), 60, 10, 3}, {at(101), 50, 10, 4},
};

class ExportarEH : public ::testing::Test {
protected:
    void SetUp() override {
        producto().deleteSubKey("PROPIEDADESTH");
        producto().deleteValue("COMPACTAR");
        producto().deleteValue("HISTERESIS");
        elector.formatoElegido = Formato{};
        elector.ruta = (carpeta / "out.txt").string();
    }
    void TearDown() override {
        fx::exportar::TWMiExportarEH::dialogoAjustes = original;
        if (dueno->DecRef()) delete dueno;
    }
    std::string exportar(ColumnasSeries c) {
        fx::exportar::exportadorDeTipo(10)({nullptr, dueno}, c);
        return std::filesystem::exists(carpeta / "out.txt") ? fxtest::readText(carpeta / "out.txt") : "<none>";
    }
    // The dialog as the user leaves it: the record unchanged, `vista` replaced when not -1.
    void dialogo(bool acepta, int32_t vista = -1) {
        fx::exportar::TWMiExportarEH::dialogoAjustes = [this, acepta, vista](TValorMultiple* l, int32_t s, int32_t h,
                                                                             int32_t i) {
            niveles = {s, h, i};
            ++dialogos;
            l->Posicionar(0);
            int t = 0, n = 0;
            if (vista != -1) static_cast<int32_t*>(l->DamePuntero(&t, &n))[5] = vista;
            return acepta;
        };
    }

    fxtest::TempDir carpeta;
    ElectorGuion elector;
    Dueno* dueno = new Dueno;
    fx::messages::Recorder mensajes;
    std::vector<int32_t> niveles;
    int dialogos = 0;
    decltype(fx::exportar::TWMiExportarEH::dialogoAjustes) original = fx::exportar::TWMiExportarEH::dialogoAjustes;
};

} // namespace

// Durations keep '.' (only the value texts take the decimal character).
TEST_F(ExportarEH, MainProgramExportWritesEveryVisibleEventOfEveryInterval) {
    dialogo(true);
    const std::string f = exportar(pagina(kRegistros, {at(0), at(3), at(100), at(101)}, {0, 0, 0}));
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(niveles, (std::vector<int32_t>{1100, 900, 100}));
    EXPECT_EQ(elector.peticiones.at(0).titulo, "Events (Meter 7)");
    EXPECT_EQ(f, "Date;Time;Event;Duration;Phase 1;Phase 2;Phase 3\r\n"
                 "10/05/2024;10:00:00,120;Ok;250.0 ms;105,3% (Vm 104,0%, Va 99,9%);;\r\n"
                 "10/05/2024;10:00:01,000;Sag;>300.0 ms;;50,0% (Vm 100,0%, Va 100,0%);\r\n"
                 "10/05/2024;10:00:02,000;Overvoltage;1 s 500.0 ms;;;120,0% (Vm 100,0%, Va 100,0%)\r\n"
                 "10/05/2024;10:00:03,000;Interruption;1 min;5,0% (Vm 100,0%, Va 100,0%);;\r\n"
                 "10/05/2024;10:01:40,000;Sag;10.0 ms;;;60,0% (Vm 100,0%, Va 100,0%)\r\n");
    // Python's csv reads one row per visible event, seven fields each.
    std::string salida;
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/views/export/csv_lector.py " +
                              (carpeta / "out.txt").string() + " ';'",
                          &salida),
              0);
    EXPECT_EQ(std::count(salida.begin(), salida.end(), '\n'), 6);
    EXPECT_NE(salida.find("10/05/2024|10:00:00,120|Ok|250.0 ms|105,3% (Vm 104,0%, Va 99,9%)||\n"), std::string::npos);
}

// A cell that holds the separator is quoted, so that Python's csv reads every row with the header's seven
// fields and the value text whole; cells without it stay as they are.
TEST_F(ExportarEH, CellsThatHoldTheSeparatorAreQuoted) {
    struct Caso {
        char separador, decimal;
        const char* linea; // the swell's line as written
    };
    const Caso casos[] = {
        {',', '.', "10/05/2024,10:00:02.000,Overvoltage,1 s 500.0 ms,,,\"120.0% (Vm 100.0%, Va 100.0%)\"\r\n"},
        {';', ',', "10/05/2024;10:00:02,000;Overvoltage;1 s 500.0 ms;;;120,0% (Vm 100,0%, Va 100,0%)\r\n"},
        {' ', '.', "10/05/2024 10:00:02.000 Overvoltage \"1 s 500.0 ms\"   \"120.0% (Vm 100.0%, Va 100.0%)\"\r\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(1, c.separador));
        dialogo(true);
        Formato g;
        g.separador = c.separador;
        g.separadorDecimal = c.decimal;
        elector.formatoElegido = g;
        const std::string f = exportar(pagina(kRegistros, {at(0), at(3), at(100), at(101)}, {0, 0, 0}));
        EXPECT_NE(f.find(c.linea), std::string::npos) << f;
        std::string salida;
        ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR +
                                  "/tests/views/export/csv_lector.py " + (carpeta / "out.txt").string() + " '" +
                                  c.separador + "'",
                              &salida),
                  0);
        int filas = 0;
        for (size_t p = 0, q; (q = salida.find('\n', p)) != std::string::npos; p = q + 1, ++filas)
            EXPECT_EQ(std::count(salida.begin() + long(p), salida.begin() + long(q), '|'), 6) << salida.substr(p, q - p);
        EXPECT_EQ(filas, 6);
        const std::string valor = std::string("120") + c.decimal + "0% (Vm 100" + c.decimal + "0%, Va 100" + c.decimal +
                                  "0%)\n";
        EXPECT_NE(salida.find("|Overvoltage|1 s 500.0 ms|||" + valor), std::string::npos) << salida;
    }
}

TEST_F(ExportarEH, DialogViewPhasesThreePhaseAndOneColumn) {
    // Phases 1 and 2 shown: the header ends with Phase 2, every line keeps three value fields.
    dialogo(true, 0x3F);
    std::string f = exportar(pagina(kRegistros, {at(0), at(101)}, {0, 0, 0}));
    EXPECT_EQ(f.substr(0, f.find("\r\n")), "Date;Time;Event;Duration;Phase 1;Phase 2");
    EXPECT_EQ(std::count(f.begin(), f.end(), '\n'), 4);
    EXPECT_NE(f.find("Sag;>300.0 ms;;50,0% (Vm 100,0%, Va 100,0%);\r\n"), std::string::npos);
    EXPECT_EQ(fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\PROPIEDADESTH")
                  .readDword("VER"),
              127); // the dialog stores what it changes, not the exporter

    // Three-phase view, one-column dates, '.' decimals.
    dialogo(true, 0xFF);
    Formato g;
    g.unaColumna = true;
    g.separador = ',';
    g.separadorDecimal = '.';
    elector.formatoElegido = g;
    f = exportar(pagina(kRegistros, {at(0), at(101)}, {0, 0, 0}));
    EXPECT_EQ(f.substr(0, f.find("\r\n")), "Date Time,Event,Duration,Phase III");
    EXPECT_NE(f.find("\r\n10/05/2024 10:00:02.000,Overvoltage,1 s 500.0 ms,\"120.0% (Vm 100.0%, Va 100.0%)\"\r\n"),
              std::string::npos);

    // Cancel in the dialog writes nothing.
    std::filesystem::remove(carpeta / "out.txt");
    dialogo(false);
    EXPECT_EQ(exportar(pagina(kRegistros, {at(0), at(101)}, {0, 0, 0})), "<none>");
}

TEST_F(ExportarEH, TableWindowExportWritesItsPageWithItsSettings) {
    ASSERT_TRUE(fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\PROPIEDADESTH")
                    .writeDword("VER", 0x7F & ~1)); // no overvoltages
    dialogo(true);
    // The table's record: file intervals, page 1; levels 110/90/10, compacted, hysteresis 20, not three-phase.
    const std::string f = exportar(pagina(kRegistros, {at(0), at(3), at(100), at(101)},
                                          {0, 0, 0, 5, 1, 1100, 900, 100, 1, 20, 0}));
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(dueno->llamadas, (std::vector<std::vector<int>>{{0, 3, 5}}));
    EXPECT_EQ(f, "Date;Time;Event;Duration;Phase 1;Phase 2;Phase 3\r\n"
                 "10/05/2024;10:01:40,000;Sag;10.0 ms;;;60,0% (Vm 100,0%, Va 100,0%)\r\n");
    EXPECT_FALSE(producto().readDword("COMPACTAR").has_value());
}

TEST_F(ExportarEH, UnwritableFolderKeepsTheOlderFileAndNamesIt) {
    dialogo(true);
    fxtest::writeText(carpeta / "out.txt", "old");
    elector.ruta = (carpeta / "missing" / "out.txt").string();
    exportar(pagina(kRegistros, {at(0), at(101)}, {0, 0, 0}));
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_NE(mensajes.messages[0].text.find((carpeta / "missing" / "out.txt").string()), std::string::npos);
    EXPECT_EQ(fxtest::readText(carpeta / "out.txt"), "old");
    // The same file failing at its replacement: named, and its older bytes stay.
    mensajes.messages.clear();
    elector.ruta = (carpeta / "out.txt").string();
    fx::files::testing::setBeforeRenameHook([](const std::string& temporal) {
        if (temporal.find("out.txt") != std::string::npos) ::unlink(temporal.c_str());
    });
    exportar(pagina(kRegistros, {at(0), at(101)}, {0, 0, 0}));
    fx::files::testing::setBeforeRenameHook(nullptr);
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_NE(mensajes.messages[0].text.find((carpeta / "out.txt").string()), std::string::npos);
    EXPECT_EQ(fxtest::readText(carpeta / "out.txt"), "old");
    // Cancel in the save dialog: no further step.
    elector.ruta = std::nullopt;
    exportar(pagina(kRegistros, {at(0), at(101)}, {0, 0, 0}));
    EXPECT_EQ(elector.formatos, 2);
}

TEST_F(ExportarEH, SettingsDialogKeepsLevelsStrictAndAlwaysGoesOn) {
    TValorMultiple ajustes;
    const std::vector<int32_t> r{1100, 900, 100, 1, 20, 127};
    ajustes.EntrarValor(r.data(), 4, 6, 0);
    auto palabras = [&ajustes] {
        ajustes.Posicionar(0);
        int t = 0, n = 0;
        const auto* p = static_cast<const int32_t*>(ajustes.DamePuntero(&t, &n));
        return std::vector<int32_t>(p, p + 6);
    };
    {
        // OK without a change: OK, nothing stored.
        TWConfigurarExportarEH d(nullptr, &ajustes, 1100, 900, 100);
        EXPECT_EQ(d.windowTitle().toStdString(), "Properties for events historic list");
        d.findChild<QPushButton*>(QStringLiteral("Aceptar"))->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_FALSE(fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\PROPIEDADESTH")
                         .readDword("VER")
                         .has_value());
    }
    {
        TWConfigurarExportarEH d(nullptr, &ajustes, 1100, 900, 100);
        auto* s = d.findChild<QLineEdit*>(QStringLiteral("USobretension"));
        s->setText(QStringLiteral("105,0"));
        auto* h = d.findChild<QLineEdit*>(QStringLiteral("UHueco"));
        h->setText(QStringLiteral("95"));
        auto* i = d.findChild<QLineEdit*>(QStringLiteral("UInterrupcion"));
        i->setText(QStringLiteral("9a")); // refused: the last valid text stays
        EXPECT_EQ(i->text().toStdString(), "10.0");
        d.findChild<QCheckBox*>(QStringLiteral("CBVerOk"))->click();
        d.findChild<QPushButton*>(QStringLiteral("Aceptar"))->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(palabras(), (std::vector<int32_t>{1100, 900, 100, 1, 20, 127 & ~8}));
        EXPECT_EQ(fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\PROPIEDADESTH")
                      .readDword("VER"),
                  127 & ~8);
    }
}
