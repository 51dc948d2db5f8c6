// The main window of fluxara with the program folder's real Xbasepump.qlx over a recording of the sample generator
// opened by the real STD driver and its device event log opened by the real EVE driver: the "&Export to DBF" entry
// lists the recording alone and writes its monthly tables, which Debian's python3-dbf reads back.
#include "main/TFluxaraWin.h"
#include "platform/ui/CajaMensajes.h"
#include "main/nucleo.h"

#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tools/stdgen/stdgen.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What python3-dbf reads of a table: "fields ..." then "record ..." lines.
std::vector<std::string> leer(const fs::path& tabla) {
    std::string out;
    const std::string cmd = std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/views/flat/dbf_lector.py " +
                            tabla.string() + " 2>&1";
    EXPECT_EQ(fxtest::run(cmd, &out), 0) << cmd << "\n" << out;
    std::vector<std::string> l;
    std::istringstream in(out);
    for (std::string s; std::getline(in, s);) l.push_back(s);
    return l;
}

class XbasepumpPrograma : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* necesario :
             {"Rekord.qlx", "Incidex.qlx", "Lensdock.qlx", "Folderscan.qlx", "Xbasepump.qlx", "Graf.feg"})
            if (!fs::exists(fs::path(FXTEST_BIN_DIR) / necesario)) GTEST_SKIP() << necesario << " is not built";
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara")
            .writeDword("NOVERWIZZARD", 1);
        // The target folder starts in the documents folder of this test's own home.
        const char* home = std::getenv("HOME");
        if (home) homeAntes = home;
        setenv("HOME", casa.path().c_str(), 1);
        fs::create_directories(documentos());
    }
    void TearDown() override {
        if (!homeAntes.empty()) setenv("HOME", homeAntes.c_str(), 1);
    }
    fs::path documentos() const { return casa / "Documents"; }

    std::string grabar(const char* nombre, fx::stdgen::Options o) {
        fx::stdgen::Resumen resumen;
        std::string error;
        const std::string ruta = (dir / nombre).string();
        EXPECT_TRUE(fx::stdgen::generar(o, ruta, resumen, error)) << error;
        return ruta;
    }

    fxtest::TempDir dir, casa;
    std::string homeAntes;
    fx::fluxara::Componentes componentes;
};

} // namespace

TEST_F(XbasepumpPrograma, TheMenuEntryWritesTheMonthlyTablesOfARecording) {
    fx::stdgen::Options o;
    o.periodo = 3600;
    o.registros = 24 * 33; // 30 January to 2 March 2024 by the hour
    o.armonicos = 0;
    o.anyo = 2024;
    o.mes = 1;
    o.dia = 30;
    o.eve = (dir / "B.EVE").string();
    const std::string a = grabar("A.STD", o);

    TFluxaraWin w({a, o.eve}, componentes, 0);
    ASSERT_TRUE(w.construida());
    w.show();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    // Both open: the event log has nothing to export, so the list shows one row.
    ASSERT_EQ(w.nucleo().FicherosAbiertos, (std::vector<std::string>{a, o.eve}));
    QAction* entrada = w.findChild<QAction*>(QStringLiteral("ExportDBF"));
    ASSERT_NE(entrada, nullptr);
    ASSERT_TRUE(entrada->isVisible());
    EXPECT_EQ(entrada->text(), QStringLiteral("&Export to DBF"));

    // The list with the recording chosen already, then the names dialog with identifier TS, the program's own
    // box saying where the tables went, then the list again, closed.
    CajaMensajes caja;
    fx::messages::Sink* sumidero = fx::messages::install(&caja);
    QString aviso, rotuloAviso;
    std::vector<std::string> vistos;
    QStringList filas;
    int imagen = -1;
    bool conIcono = false;
    bool elegida = false;
    // Each dialog is answered once, by a queued click: the watcher must have returned before the next modal
    // loop starts, or its timer would not fire inside it.
    QPointer<QWidget> atendido;
    auto pulsar = [](QWidget* m, const char* boton) {
        if (auto* b = m->findChild<QPushButton*>(QLatin1String(boton)))
            QMetaObject::invokeMethod(b, &QPushButton::click, Qt::QueuedConnection);
    };
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || m == atendido) return;
        atendido = m;
        if (auto* c = qobject_cast<QMessageBox*>(m)) {
            vistos.push_back("caja");
            aviso = c->text();
            rotuloAviso = c->windowTitle();
            QMetaObject::invokeMethod(c->button(QMessageBox::Ok), &QPushButton::click, Qt::QueuedConnection);
            return;
        }
        const std::string nombre = m->objectName().toStdString();
        // The names dialog is modal again for a moment after the box, before it closes.
        if (nombre == "WSelNameDir" && !vistos.empty() && vistos.back() == "caja") return;
        vistos.push_back(nombre);
        if (nombre == "WExportDBF" && vistos.size() == 1) {
            auto* l = m->findChild<QTreeWidget*>(QStringLiteral("Lista"));
            for (int i = 0; i < l->topLevelItemCount(); ++i) filas << l->topLevelItem(i)->text(0);
            if (l->topLevelItemCount() == 0) {
                pulsar(m, "Cancelar");
                return;
            }
            imagen = l->topLevelItem(0)->data(0, Qt::UserRole + 1).toInt();
            conIcono = !l->topLevelItem(0)->icon(0).isNull();
            elegida = l->topLevelItem(0)->isSelected();
            pulsar(m, "BExportar");
        } else if (nombre == "WSelNameDir") {
            m->findChild<QLineEdit*>(QStringLiteral("Identificador"))->setText(QStringLiteral("TS"));
            pulsar(m, "BAceptar");
        } else {
            pulsar(m, "Cancelar");
        }
    });
    vigia.start(0);
    entrada->trigger();
    vigia.stop();
    fx::messages::install(sumidero);
    EXPECT_EQ(vistos, (std::vector<std::string>{"WExportDBF", "WSelNameDir", "caja", "WExportDBF"}));
    EXPECT_EQ(filas, QStringList{QStringLiteral("A.STD")});
    EXPECT_TRUE(elegida);
    EXPECT_EQ(aviso, QString::fromStdString("Export to DBF done. Tables written: 3\nFolder: " + documentos().string()));
    EXPECT_EQ(rotuloAviso, QStringLiteral("Information"));
    EXPECT_EQ(imagen, 0);
    EXPECT_TRUE(conIcono);

    const std::vector<std::pair<const char*, size_t>> meses = {
        {"2401TSXX.DBF", 2 * 24}, {"2402TSXX.DBF", 29 * 24}, {"2403TSXX.DBF", 2 * 24}};
    std::vector<std::string> escritas;
    for (const auto& e : fs::directory_iterator(documentos())) escritas.push_back(e.path().filename().string());
    std::sort(escritas.begin(), escritas.end());
    EXPECT_EQ(escritas, (std::vector<std::string>{"2401TSXX.DBF", "2402TSXX.DBF", "2403TSXX.DBF"}));
    for (const auto& [nombre, registros] : meses) {
        ASSERT_TRUE(fs::exists(documentos() / nombre)) << nombre;
        const std::vector<std::string> l = leer(documentos() / nombre);
        ASSERT_FALSE(l.empty()) << nombre;
        EXPECT_EQ(l[0].rfind("fields data D;time C(8);ck", 0), 0u) << l[0];
        EXPECT_EQ(l.size() - 1, registros) << nombre;
    }
    w.CerrarVistas();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
