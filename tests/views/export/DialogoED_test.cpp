// The events-duration export's settings dialog driven by its control names: the checks of the intervals and
// bands as the user edits them, the values the edits and arrows give, and what OK writes to the two parameter
// files and the registry (nothing when nothing changed; both files when one is missing; a Warning naming the
// file and the old bytes kept when a write fails).
#include "views/export/DialogosEventos.h"

#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/eventsettings/AyudaDialogos.h"
#include "views/export/TextosOutmill.h"
#include "views/shared/eventsettings/TUpDown.h"
#include "views/shared/FicherosFXR.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace fxr = fx::views::fxr;
using fxtest::dialogos::clave;
using fxtest::dialogos::control;
using fxtest::dialogos::escribir;
using fxtest::dialogos::ini;

const fx::strings::Table& textos() {
    return fx::exportar::textosOutmill();
}

// The exporter's settings list: levels 110/90/10 %, "Phase 1 + 2 + 3", compaction at 20 ms, no sums.
struct Ajustes {
    Ajustes() {
        const std::vector<int32_t> r = {1100, 900, 100, 16, 1, 20, 0};
        lista.EntrarValor(r.data(), 4, int(r.size()), 0);
    }
    int32_t operator[](int i) {
        lista.Posicionar(0);
        return static_cast<const int32_t*>(lista.DamePuntero())[i];
    }
    TValorMultiple lista;
};

std::string ruta(const char* f) {
    return fx::files::dataFile(f);
}
std::string leer(const char* f) {
    return fxtest::readText(ruta(f));
}

QString celda(QTableWidget* t, int f, int c) {
    return t->item(f, c) ? t->item(f, c)->text() : QString();
}

void pulsar(QWidget* d, const char* boton) {
    control<QPushButton>(d, boton)->click();
}

// An interval typed into the edits, the units by index (0 ms, 1 s, ... 4 days).
void intervalo(QWidget* d, const char* desde, int unidadDesde, const char* hasta, int unidadHasta) {
    escribir(d, "EDesde", QString::fromLatin1(desde));
    control<QComboBox>(d, "CBUnidadesDesde")->setCurrentIndex(unidadDesde);
    escribir(d, "EHasta", QString::fromLatin1(hasta));
    control<QComboBox>(d, "CBUnidadesHasta")->setCurrentIndex(unidadHasta);
}

void banda(QWidget* d, const char* desde, const char* hasta) {
    escribir(d, "EDesdeUmbral", QString::fromLatin1(desde));
    escribir(d, "EHastaUmbral", QString::fromLatin1(hasta));
}

const std::string kUnIntervalo = "1,0,0,500,0,100\r\n"; // [0 ms, 500 ms)
const std::string kUnaBanda = "1,0,1000\r\n";           // [0.0 %, 10.0 %)

class DialogoED : public ::testing::Test {
protected:
    void SetUp() override {
        clave().deleteSubKey("PROPIEDADESTD");
        for (const char* v : {"COMPACTAR", "HISTERESIS"})
            clave().deleteValue(v);
        ficheros(kUnIntervalo, kUnaBanda);
    }
    void TearDown() override { fx::files::testing::setBeforeRenameHook(nullptr); }
    static void ficheros(const std::string& intervalos, const std::string& umbrales) {
        fxtest::writeText(ruta(fxr::kIntervalos), intervalos);
        fxtest::writeText(ruta(fxr::kUmbrales), umbrales);
    }
    std::vector<std::string> vistos() const {
        std::vector<std::string> v;
        for (const auto& m : mensajes.messages)
            v.push_back(m.text);
        return v;
    }

    fx::messages::Recorder mensajes{fx::messages::Answer::Ok};
};

} // namespace

TEST_F(DialogoED, OkChecksTheIntervalsAndBandsAsEdited) {
    struct Caso {
        const char* que;
        std::function<void(QWidget*)> editar;
        int mensaje; // 0: accepted
        std::string intervalos, umbrales; // the files after OK
    };
    const Caso casos[] = {
        {"deleting the only interval",
         [](QWidget* d) {
             control<QTableWidget>(d, "ListaIntervalos")->setCurrentCell(0, 0);
             pulsar(d, "BEliminar");
         },
         45004, kUnIntervalo, kUnaBanda},
        {"the only interval deleted by its key",
         [](QWidget* d) {
             auto* t = control<QTableWidget>(d, "ListaIntervalos");
             t->setCurrentCell(0, 0);
             t->setFocus();
             QTest::keyClick(t, Qt::Key_Delete);
             EXPECT_EQ(t->rowCount(), 0);
         },
         45004, kUnIntervalo, kUnaBanda},
        // The new row takes the share the selected row shows: 100 and 100 become 50 and 50.
        {"[500 ms, 1 s) after [0, 500 ms)",
         [](QWidget* d) {
             intervalo(d, "500", 0, "1", 1);
             pulsar(d, "BNuevo");
         },
         0, "2,0,0,500,0,50,500,0,1,1,50\r\n", kUnaBanda},
        {"[400 ms, 1 s) after [0, 500 ms)",
         [](QWidget* d) {
             intervalo(d, "400", 0, "1", 1);
             pulsar(d, "BNuevo");
         },
         45006, kUnIntervalo, kUnaBanda},
        {"[1 s, 1 s)",
         [](QWidget* d) {
             intervalo(d, "1", 1, "1", 1);
             pulsar(d, "BModificar");
         },
         45005, kUnIntervalo, kUnaBanda},
        {"a band from 90.0 to 90.0",
         [](QWidget* d) {
             banda(d, "90.0", "90.0");
             pulsar(d, "BNuevoUmbral");
         },
         45008, kUnIntervalo, kUnaBanda},
        {"[5.0, 90.0) after [0.0, 10.0)",
         [](QWidget* d) {
             banda(d, "5.0", "90.0");
             pulsar(d, "BNuevoUmbral");
         },
         45009, kUnIntervalo, kUnaBanda},
        {"[10.0, 90.0) after [0.0, 10.0)",
         [](QWidget* d) {
             banda(d, "10.0", "90.0");
             pulsar(d, "BNuevoUmbral");
         },
         0, kUnIntervalo, "2,0,1000,1000,9000\r\n"},
        // Rows dragged by their headers: intervals out of order are refused, bands go in the order shown.
        {"[500 ms, 1 s) dragged above [0, 500 ms)",
         [](QWidget* d) {
             intervalo(d, "500", 0, "1", 1);
             pulsar(d, "BNuevo");
             auto* t = control<QTableWidget>(d, "ListaIntervalos");
             t->verticalHeader()->moveSection(1, 0);
             EXPECT_EQ(celda(t, 0, 0), QStringLiteral("500 Miliseconds"));
         },
         45006, kUnIntervalo, kUnaBanda},
        {"[10.0, 90.0) dragged above [0.0, 10.0)",
         [](QWidget* d) {
             banda(d, "10.0", "90.0");
             pulsar(d, "BNuevoUmbral");
             control<QTableWidget>(d, "ListaUmbrales")->verticalHeader()->moveSection(1, 0);
         },
         0, kUnIntervalo, "2,1000,9000,0,1000\r\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        ficheros(kUnIntervalo, kUnaBanda);
        mensajes.messages.clear();
        Ajustes a;
        TWConfigurarExportarED d(nullptr, &a.lista, 1100, 900, 100, textos());
        d.show();
        c.editar(&d);
        pulsar(&d, "Aceptar");
        if (c.mensaje != 0) {
            EXPECT_TRUE(d.isVisible()); // the dialog stays open, the edits kept
            EXPECT_EQ(vistos(), std::vector<std::string>{textos().text(c.mensaje)});
        } else {
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_TRUE(vistos().empty());
        }
        EXPECT_EQ(leer(fxr::kIntervalos), c.intervalos);
        EXPECT_EQ(leer(fxr::kUmbrales), c.umbrales);
    }
    // The export's own text of 45008.
    EXPECT_EQ(textos().text(45008),
              "There are one or more incorrect thresholds. First value must be lower than second value.");
}

TEST_F(DialogoED, EditsArrowsDefaultBandsAndTenthsWritten) {
    ficheros("3,0,0,100,0,30,100,0,1,1,30,1,1,1,2,30\r\n", kUnaBanda);
    Ajustes a;
    TWConfigurarExportarED d(nullptr, &a.lista, 1100, 900, 100, textos());
    // The export's dialog holds a band's lower bound, the one that is in, in "From".
    EXPECT_EQ(control<QLabel>(&d, "LDesdeUmbral")->text(), QStringLiteral("From (>=)"));
    EXPECT_EQ(control<QLabel>(&d, "LHastaUmbral")->text(), QStringLiteral("To (<)"));
    EXPECT_EQ(celda(control<QTableWidget>(&d, "ListaUmbrales"), 0, 0), QStringLiteral("0.0"));
    EXPECT_EQ(celda(control<QTableWidget>(&d, "ListaUmbrales"), 0, 1), QStringLiteral("10.0"));
    EXPECT_EQ(control<QLineEdit>(&d, "EDesdeUmbral")->text(), QStringLiteral("0.0"));
    EXPECT_EQ(control<QLineEdit>(&d, "EHastaUmbral")->text(), QStringLiteral("10.0"));
    QTableWidget* i = control<QTableWidget>(&d, "ListaIntervalos");
    // 12000 days are stored as 9999; 12000 seconds stay.
    i->setCurrentCell(2, 0);
    intervalo(&d, "12000", 1, "12000", 4);
    pulsar(&d, "BModificar");
    EXPECT_EQ(celda(i, 2, 0), QStringLiteral("12000 Seconds"));
    EXPECT_EQ(celda(i, 2, 1), QStringLiteral("9999 Days"));

    // A typed value steps from itself; beyond 999.9 the arrow gives the maximum.
    escribir(&d, "EDesdeUmbral", QStringLiteral("50.5"));
    control<TUpDown>(&d, "UDDesdeUmbral")->Arriba();
    EXPECT_EQ(control<QLineEdit>(&d, "EDesdeUmbral")->text(), QStringLiteral("50.6"));
    escribir(&d, "EHastaUmbral", QStringLiteral("1200"));
    control<TUpDown>(&d, "UDHastaUmbral")->Arriba();
    EXPECT_EQ(control<QLineEdit>(&d, "EHastaUmbral")->text(), QStringLiteral("999.9"));

    // Default bands from the levels 100, 900 and 1100.
    pulsar(&d, "BDefault");
    QTableWidget* u = control<QTableWidget>(&d, "ListaUmbrales");
    ASSERT_EQ(u->rowCount(), 4);
    const char* const esperadas[4][2] = {{"0.0", "10.0"}, {"10.0", "90.0"}, {"90.0", "110.0"}, {"110.0", "999.9"}};
    for (int f = 0; f < 4; ++f)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(celda(u, f, c), QString::fromLatin1(esperadas[f][c])) << f << c;

    // 10.1 % is written as 1010 hundredths.
    u->setCurrentCell(0, 0);
    banda(&d, "0.0", "10.1");
    pulsar(&d, "BModificarUmbral");
    u->setCurrentCell(1, 0);
    banda(&d, "10.1", "90.0");
    pulsar(&d, "BModificarUmbral");
    pulsar(&d, "Aceptar");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(leer(fxr::kUmbrales), "4,0,1010,1010,9000,9000,11000,11000,99990\r\n");
    EXPECT_EQ(leer(fxr::kIntervalos), "3,0,0,100,0,33,100,0,1,1,33,12000,1,9999,4,34\r\n");
}

TEST_F(DialogoED, OkWritesOnlyWhatChanged) {
    // Untouched: OK goes on, both files keep their bytes and times, the settings their bytes.
    {
        const auto tiempos = std::pair{fs::last_write_time(ruta(fxr::kIntervalos)),
                                       fs::last_write_time(ruta(fxr::kUmbrales))};
        const auto antes = ini();
        Ajustes a;
        TWConfigurarExportarED d(nullptr, &a.lista, 1100, 900, 100, textos());
        pulsar(&d, "Aceptar");
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(leer(fxr::kIntervalos), kUnIntervalo);
        EXPECT_EQ(leer(fxr::kUmbrales), kUnaBanda);
        EXPECT_EQ(fs::last_write_time(ruta(fxr::kIntervalos)), tiempos.first);
        EXPECT_EQ(fs::last_write_time(ruta(fxr::kUmbrales)), tiempos.second);
        EXPECT_EQ(ini(), antes);
    }
    // The bands the events-duration graph writes (from the top down, a final ",") pass unchanged.
    {
        const std::string grafica = fxr::TextoUmbralesGrafica(1100, 900, 100, true, true, true);
        ficheros(kUnIntervalo, grafica);
        Ajustes a;
        TWConfigurarExportarED d(nullptr, &a.lista, 1100, 900, 100, textos());
        pulsar(&d, "Aceptar");
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_TRUE(vistos().empty());
        EXPECT_EQ(leer(fxr::kUmbrales), grafica);
        EXPECT_FALSE(clave("PROPIEDADESTD").readDword("FASES"));
    }
    // Shares that add up to 0 (as a file may hold them) become equal shares, the last taking the rest.
    {
        ficheros("3,0,0,1,1,0,1,1,2,1,0,2,1,3,1,0\r\n", kUnaBanda);
        Ajustes a;
        TWConfigurarExportarED d(nullptr, &a.lista, 1100, 900, 100, textos());
        pulsar(&d, "Aceptar");
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(leer(fxr::kIntervalos), "3,0,0,1,1,33,1,1,2,1,33,2,1,3,1,34\r\n");
    }
    // A file gone by the time of OK: both files and the four values are written.
    {
        ficheros(kUnIntervalo, kUnaBanda);
        Ajustes a;
        TWConfigurarExportarED d(nullptr, &a.lista, 1100, 900, 100, textos());
        fs::remove(ruta(fxr::kIntervalos));
        pulsar(&d, "Aceptar");
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(leer(fxr::kIntervalos), kUnIntervalo);
        EXPECT_EQ(leer(fxr::kUmbrales), kUnaBanda);
        EXPECT_EQ(clave("PROPIEDADESTD").readDword("FASES"), 16);
        EXPECT_EQ(clave("PROPIEDADESTD").readDword("SUMARDURACIONES"), 0);
        EXPECT_EQ(clave().readDword("COMPACTAR"), 1);
        EXPECT_EQ(clave().readDword("HISTERESIS"), 20);
    }
}

namespace {
// The band file's rename fails; every other file is written.
void perderUmbrales(const std::string& temporal) {
    if (temporal.find(fxr::kUmbrales) != std::string::npos) ::unlink(temporal.c_str());
}
} // namespace

TEST_F(DialogoED, AFailedWriteNamesTheFileAndKeepsItsOldBytes) {
    const std::string bandas = "1,0,9000\r\n";
    ficheros(kUnIntervalo, bandas);
    Ajustes a;
    TWConfigurarExportarED d(nullptr, &a.lista, 1100, 900, 100, textos());
    d.show();
    control<QCheckBox>(&d, "Sumar")->click();
    banda(&d, "0.0", "80.0");
    pulsar(&d, "BModificarUmbral");
    fx::files::testing::setBeforeRenameHook(perderUmbrales);
    pulsar(&d, "Aceptar");
    fx::files::testing::setBeforeRenameHook(nullptr);
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].caption, "Warning");
    EXPECT_NE(mensajes.messages[0].text.find(ruta(fxr::kUmbrales)), std::string::npos) << mensajes.messages[0].text;
    EXPECT_EQ(mensajes.messages[0].kind, fx::messages::Kind::Warning);
    // Nothing stored: both files as they were, the record and the registry untouched, the dialog open.
    EXPECT_EQ(leer(fxr::kUmbrales), bandas);
    EXPECT_EQ(leer(fxr::kIntervalos), kUnIntervalo);
    EXPECT_EQ(a[6], 0);
    EXPECT_FALSE(clave("PROPIEDADESTD").readDword("SUMARDURACIONES"));
    EXPECT_TRUE(d.isVisible());
}
