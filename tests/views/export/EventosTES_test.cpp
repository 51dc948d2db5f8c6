// The TES event export: a block per event (its line, the header, its samples in three phase columns), the
// settings from the view, the registry or the settings dialog, written and read back as bytes.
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

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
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

st::Key producto() {
    return st::Key::create(st::Scope::User, "Software\\Tessaly\\Fluxara");
}

// One event of a TES column: its start, labels and samples (one stamp each).
struct Evento {
    TTiempo inicio;
    double valor, duracion_ms;
    int fase;
    double medio, previo;
    std::vector<std::pair<TTiempo, double>> muestras;
};

struct ColTES {
    std::string nombre = "TES (FILE1)";
    std::string unidad = "V";
    std::vector<Evento> eventos;
    int decimales = 2;
};

ColTES col(std::vector<Evento> e) {
    ColTES c;
    c.eventos = std::move(e);
    return c;
}

ColumnasSeries columnas(const std::vector<ColTES>& cols, std::vector<int32_t> estado = {}) {
    ColumnasSeries c;
    for (size_t i = 0; i < cols.size(); ++i) {
        const ColTES& x = cols[i];
        std::vector<TTiempo> tiempos, inicios;
        std::vector<double> valores, intervalos;
        std::vector<double> etiquetas[6];
        for (const Evento& e : x.eventos) {
            intervalos.push_back(static_cast<double>(valores.size()));
            for (const auto& [ts, v] : e.muestras) {
                tiempos.push_back(ts);
                valores.push_back(v);
            }
            intervalos.push_back(static_cast<double>(valores.size()) - 1);
            inicios.push_back(e.inicio);
            const double l[6] = {e.valor, e.duracion_ms, double(e.fase), e.medio, e.previo, 0};
            for (int k = 0; k < 6; ++k)
                etiquetas[k].push_back(l[k]);
        }
        c[kValores].EntrarValor(valores.data(), 8, static_cast<int>(valores.size()), TIPO_DOBLE);
        c[kTiempos].EntrarValor(tiempos.data(), sizeof(TTiempo), static_cast<int>(tiempos.size()), TIPO_TIEMPO);
        texto(c[kUnidades], x.unidad);
        texto(c[kNombres], x.nombre);
        std::vector<int32_t> def(13, 0);
        def[1] = 18;
        def[6] = 100;  // interruption 10 %
        def[7] = 900;  // sag 90 %
        def[8] = 1100; // overvoltage 110 %
        c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
        c[kIntervalos].EntrarValor(intervalos.data(), 8, static_cast<int>(intervalos.size()), TIPO_DOBLE);
        c[kTiemposPagina].EntrarValor(inicios.data(), sizeof(TTiempo), static_cast<int>(inicios.size()),
                                      TIPO_TIEMPO);
        for (auto& e : etiquetas)
            c[kEtiquetas].EntrarValor(e.data(), 8, static_cast<int>(e.size()), TIPO_DOBLE);
        std::vector<int32_t> fuente = {0, static_cast<int32_t>(i), 0};
        if (i == 0) fuente.insert(fuente.end(), estado.begin(), estado.end());
        fx::enterWords(&c[kFuentes], fuente);
        const int32_t dec = x.decimales;
        c[kDecimales].EntrarValor(&dec, 4, 1, TIPO_ENTERO);
    }
    return c;
}

TTiempo ms(int segundo, int milisegundo) {
    return t(2003, 3, 15, 12, 30, segundo, milisegundo);
}

// The example sag: phase 2, 80 ms, 62.4 % with Vm 71.0 % and Va 99.8 %, two samples.
Evento hueco() {
    return {ms(5, 120), 62.4, 80, 2, 71.0, 99.8, {{ms(5, 120), 146.31}, {ms(5, 130), 143.90}}};
}

// An event of `fase` starting at second `s`, one sample `v`.
Evento evento(int fase, int s, double v, double valor = 50.0) {
    const TTiempo inicio = t(2003, 3, 15, 12, 30, s);
    return {inicio, valor, 40, fase, 60.0, 99.0, {{inicio, v}}};
}

const char* const kCabecera = "Date;Time;Phase 1 (V);Phase 2 (V);Phase 3 (V)\r\n";

class ExportTES : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        producto().deleteSubKey("PROPIEDADESTES");
        for (const char* v : {"COMPACTAR", "HISTERESIS", "VERTRIFASICOS"})
            producto().deleteValue(v);
    }
    std::string exportar(const std::vector<ColTES>& cols, std::vector<int32_t> estado = {}) {
        std::filesystem::remove(carpeta / "out.txt");
        elector.ruta = (carpeta / "out.txt").string();
        ColumnasSeries c = columnas(cols, estado);
        exportadorDeTipo(18)({nullptr, nullptr}, c);
        return std::filesystem::exists(carpeta / "out.txt") ? fxtest::readText(carpeta / "out.txt") : "<none>";
    }
    // Ticks the dialog's boxes and types the hysteresis, then OK.
    void elegir(bool compactar, const char* histeresis, bool trifasicos) {
        elector.ajustar = [=](QDialog& d) {
            d.findChild<QCheckBox*>(QStringLiteral("Compactar"))->setChecked(compactar);
            d.findChild<QLineEdit*>(QStringLiteral("Histeresis"))->setText(QString::fromLatin1(histeresis));
            d.findChild<QCheckBox*>(QStringLiteral("CBTrifasicos"))->setChecked(trifasicos);
            d.findChild<QPushButton*>(QStringLiteral("Aceptar"))->click();
        };
    }

    fxtest::TempDir carpeta;
    ElectorGuion elector;
    fx::messages::Recorder mensajes;
};

} // namespace

TEST_F(ExportTES, TheExampleBlockAndTheStoredChoices) {
    const std::string f = exportar({col({hueco()})});
    EXPECT_EQ(f, std::string("Sag (Phase 2), 15/03/2003 12:30:05.120 (80 ms), 62.4% (Vm 71.0%, Va 99.8%)\r\n") +
                     kCabecera + "15/03/2003;12:30:05,120;?;146,31;?\r\n15/03/2003;12:30:05,130;?;143,90;?\r\n");
    ASSERT_EQ(elector.peticiones.size(), 1u);
    EXPECT_EQ(elector.peticiones[0].titulo, "TES (FILE1)");
    EXPECT_EQ(elector.dialogosAjustes, 1);
    // OK stored the three choices under the product key and made the display values present.
    EXPECT_EQ(producto().readDword("COMPACTAR"), 1);
    EXPECT_EQ(producto().readDword("HISTERESIS"), 20);
    EXPECT_EQ(producto().readDword("VERTRIFASICOS"), 0);
    EXPECT_EQ(producto().open("PROPIEDADESTES").readDword("COLORP3"), 2);
    EXPECT_EQ(producto().open("PROPIEDADESTES").readDword("TIPOLI"), 4);
    EXPECT_FALSE(producto().open("PROPIEDADESTES").readDword("COMPACTAR"));

    // The kinds, and the unit of the first column in every header.
    const std::string v = exportar({col({evento(1, 0, 1.0, 120.0), evento(3, 10, 2.0, 5.0)}),
                                    ColTES{"TES (FILE1)", "kV", {evento(2, 20, 3.0, 95.0)}, 2}});
    EXPECT_NE(v.find("Overvoltage (Phase 1), 15/03/2003 12:30:00 (40 ms), 120.0%"), std::string::npos) << v;
    EXPECT_NE(v.find("Interruption (Phase 3), 15/03/2003 12:30:10 (40 ms), 5.0%"), std::string::npos) << v;
    // 95 % lies nearer the sag level than the overvoltage level.
    EXPECT_NE(v.find("Sag (Phase 2), 15/03/2003 12:30:20 (40 ms), 95.0%"), std::string::npos) << v;
    EXPECT_EQ(v.find("kV"), std::string::npos);
    EXPECT_EQ(elector.peticiones.back().titulo, "FILE1");
}

// Read back with Python's csv under every separator the format step offers: the event's title one field, the
// header and every sample row as wide as each other, each value under its phase.
TEST_F(ExportTES, EveryRowReadsUnderItsHeadingsWithEverySeparator) {
    for (const char separador : {',', ';', ' ', '|', '\t'}) {
        SCOPED_TRACE(std::string("separator '") + separador + "'");
        const char decimal = separador == ',' ? '.' : ',';
        elector.formatoElegido->separador = separador;
        elector.formatoElegido->separadorDecimal = decimal;
        ASSERT_NE(exportar({col({hueco()})}), "<none>");
        const std::string salida = fxtest::exportar::leidoConCsv((carpeta / "out.txt").string(), separador);
        const std::string d(1, decimal);
        EXPECT_EQ(salida, "Sag (Phase 2), 15/03/2003 12:30:05.120 (80 ms), 62.4% (Vm 71.0%, Va 99.8%)\n"
                          "Date|Time|Phase 1 (V)|Phase 2 (V)|Phase 3 (V)\n"
                          "15/03/2003|12:30:05" + d + "120|?|146" + d + "31|?\n"
                          "15/03/2003|12:30:05" + d + "130|?|143" + d + "90|?\n");
    }
}

TEST_F(ExportTES, ThreePhaseOverlapsAndCrowdedStamps) {
    const std::vector<ColTES> tres = {col({evento(1, 0, 1.0), evento(2, 0, 2.0), evento(3, 0, 3.0)})};
    elegir(true, "20", true);
    EXPECT_EQ(exportar(tres), std::string("Sag (III), 15/03/2003 12:30:00 (40 ms), 50.0% (Vm 60.0%, Va 99.0%)\r\n") +
                                  kCabecera + "15/03/2003;12:30:00;1,00;2,00;3,00\r\n");
    EXPECT_EQ(producto().readDword("VERTRIFASICOS"), 1);

    // Without compaction nor the three-phase view, the event of phase 1 shows the overlapping phase 2 event
    // and the event of phase 2 the samples of phase 1 (stamps with milliseconds: a start without them has no
    // length to overlap with).
    elegir(false, "20", false);
    Evento largo = evento(1, 0, 1.0);
    largo.inicio = largo.muestras[0].first = ms(0, 0);
    largo.duracion_ms = 2000;
    largo.muestras.push_back({ms(1, 0), 1.5});
    Evento corto = evento(2, 1, 7.0);
    corto.inicio = corto.muestras[0].first = ms(1, 0);
    const std::string f = exportar({col({largo, corto})});
    const std::string filas = "15/03/2003;12:30:00,000;1,00;?;?\r\n15/03/2003;12:30:01,000;1,50;7,00;?\r\n";
    EXPECT_EQ(f, std::string("Sag (Phase 1), 15/03/2003 12:30:00.000 (2000 ms), 50.0% (Vm 60.0%, Va 99.0%)\r\n") +
                     kCabecera + filas + "Sag (Phase 2), 15/03/2003 12:30:01.000 (40 ms), 50.0% (Vm 60.0%, Va 99.0%)\r\n" +
                     kCabecera + filas);

    // Four samples of one stamp: the fourth opens a second row of the same time.
    std::vector<Evento> cuatro = {evento(1, 0, 1.0), evento(2, 0, 2.0), evento(3, 0, 3.0)};
    for (Evento& e : cuatro)
        e.inicio = e.muestras[0].first = ms(0, 0);
    cuatro[0].muestras.push_back({ms(0, 0), 1.1});
    const std::string g = exportar({col(cuatro)});
    const std::string bloque = g.substr(0, g.find("Sag (Phase 2)"));
    EXPECT_EQ(bloque.substr(bloque.find(kCabecera) + std::string(kCabecera).size()),
              "15/03/2003;12:30:00,000;1,10;2,00;?\r\n15/03/2003;12:30:00,000;?;?;3,00\r\n");
}

TEST_F(ExportTES, TheViewsEventAndSettings) {
    const std::vector<ColTES> cols = {
        col({evento(1, 0, 1.0), evento(2, 0, 2.0), evento(3, 0, 3.0), evento(1, 30, 4.0)})};
    producto().writeDword("COMPACTAR", 0);
    producto().writeDword("VERTRIFASICOS", 1);
    struct Caso {
        std::vector<int32_t> estado;
        const char* primera; // the event line, up to its values
    };
    const Caso casos[] = {
        {{5, -3}, "Sag (Phase 1), 15/03/2003 12:30:00 (40 ms)"},
        {{5, 99}, "Sag (Phase 1), 15/03/2003 12:30:30 (40 ms)"},
        {{5, 2, 1100, 900, 100}, "Sag (Phase 3), 15/03/2003 12:30:00 (40 ms)"},
        // More than ten numbers: the view's three-phase events.
        {{5, 0, 1100, 900, 100, 1, 20, 1}, "Sag (III), 15/03/2003 12:30:00 (40 ms)"},
    };
    for (const Caso& c : casos) {
        const std::string f = exportar(cols, c.estado);
        EXPECT_EQ(f.substr(0, f.find(", 50.0%")), c.primera) << c.estado[1];
        // One block, ending with its rows' line ends; no dialog.
        EXPECT_EQ(f.find("Sag", 1), std::string::npos);
    }
    EXPECT_EQ(elector.dialogosAjustes, 0);
    EXPECT_EQ(producto().readDword("COMPACTAR"), 0);
    EXPECT_EQ(producto().readDword("VERTRIFASICOS"), 1);
    EXPECT_FALSE(producto().readDword("HISTERESIS"));

    // No event: the view's request writes an empty file, as does the export of every event.
    EXPECT_EQ(exportar({ColTES{}}, {5, 0}), "");
    EXPECT_EQ(exportar({ColTES{}}), "");

    // Settings that cannot be stored: the export goes on with the defaults.
    const std::string antes = std::getenv("FLUXARA_CONFIG_HOME");
    setenv("FLUXARA_CONFIG_HOME", "/dev/null/config", 1);
    const std::string f = exportar(cols);
    setenv("FLUXARA_CONFIG_HOME", antes.c_str(), 1);
    EXPECT_EQ(f.substr(0, f.find(", 50.0%")), "Sag (Phase 1), 15/03/2003 12:30:00 (40 ms)");
}

TEST_F(ExportTES, CancelAndBadInputWriteNothing) {
    producto().writeDword("COMPACTAR", 0);
    elector.ajustar = [](QDialog& d) {
        d.findChild<QCheckBox*>(QStringLiteral("Compactar"))->setChecked(true);
        d.findChild<QPushButton*>(QStringLiteral("Cancelar"))->click();
    };
    EXPECT_EQ(exportar({col({hueco()})}), "<none>");
    EXPECT_EQ(producto().readDword("COMPACTAR"), 0);
    elector.ajustar = nullptr;
    elector.ruta.reset();
    ColumnasSeries c = columnas({col({hueco()})});
    exportadorDeTipo(18)({nullptr, nullptr}, c);
    EXPECT_EQ(elector.dialogosAjustes, 1);

    // A record whose samples run past the column's: a message naming the column and no file.
    ColumnasSeries d = columnas({col({hueco()})});
    const double fuera[2] = {0, 5};
    d[kIntervalos].DeleteAll();
    d[kIntervalos].EntrarValor(fuera, 8, 2, TIPO_DOBLE);
    elector.ruta = (carpeta / "out.txt").string();
    exportadorDeTipo(18)({nullptr, nullptr}, d);
    EXPECT_FALSE(std::filesystem::exists(carpeta / "out.txt"));
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_NE(mensajes.messages[0].text.find("TES (FILE1)"), std::string::npos);
}

TEST_F(ExportTES, TheDialogReadsTheHysteresisItsOwnWay) {
    struct Caso {
        const char* tecleado;
        int32_t guardado;
    };
    for (const Caso c : {Caso{"250abc", 250}, {"abc", 0}, {"-5", 0}, {"12000", 12000}}) {
        std::vector<int32_t> r(25, 0);
        r[22] = 1;
        r[23] = 20;
        TValorMultiple lista;
        fx::enterWords(&lista, r);
        TWConfigurarExportarTES d(nullptr, &lista, textosOutmill());
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Histeresis"))->text(), QStringLiteral("20"));
        d.findChild<QLineEdit*>(QStringLiteral("Histeresis"))->setText(QString::fromLatin1(c.tecleado));
        d.findChild<QPushButton*>(QStringLiteral("Aceptar"))->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        lista.Posicionar(0);
        EXPECT_EQ(fx::wordsOf(&lista)[23], c.guardado) << c.tecleado;
        EXPECT_EQ(producto().readDword("HISTERESIS"), c.guardado) << c.tecleado;
    }

    // Cancel changes neither the record nor the registry.
    producto().deleteValue("HISTERESIS");
    std::vector<int32_t> r(25, 0);
    TValorMultiple lista;
    fx::enterWords(&lista, r);
    TWConfigurarExportarTES d(nullptr, &lista, textosOutmill());
    d.findChild<QLineEdit*>(QStringLiteral("Histeresis"))->setText(QStringLiteral("77"));
    d.findChild<QCheckBox*>(QStringLiteral("CBTrifasicos"))->setChecked(true);
    d.findChild<QPushButton*>(QStringLiteral("Cancelar"))->click();
    lista.Posicionar(0);
    EXPECT_EQ(fx::wordsOf(&lista), r);
    EXPECT_FALSE(producto().readDword("HISTERESIS"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Properties"));
    EXPECT_EQ(d.findChild<QCheckBox*>(QStringLiteral("CBTrifasicos"))->text(), QStringLiteral("See triphasic events"));

    const QString carpeta = QStringLiteral(FXTEST_BUILD_DIR "/screenshots");
    QDir().mkpath(carpeta);
    d.show();
    EXPECT_TRUE(d.grab().save(carpeta + QStringLiteral("/TWConfigurarExportarTES.png")));
    d.hide();
}
