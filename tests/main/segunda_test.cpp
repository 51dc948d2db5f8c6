// A second start of the real program hands over to a first instance served by this test process.
#include "main/instancia.h"

#include "main/automatizacion.h"
#include "main/lectorlista.h"
#include "main/lineas.h"
#include "main/traspaso.h"
#include "platform/files.h"
#include "tests/support/fxtest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

using namespace fx::fluxara;

namespace {
// The first instance of the test process and what it was asked to do.
struct Primera {
    Primera() : instancia(carpetaInstancia()) {
        EXPECT_TRUE(instancia.primera());
        EXPECT_TRUE(instancia.escuchar());
        instancia.atender([this] { ++alzadas; },
                          [this](const std::string& lista) {
                              listas.push_back(fx::files::readAll(lista).value_or("<none>"));
                              if (alCorrer)
                                  alCorrer();
                          },
                          rutaAcciones());
    }
    InstanciaUnica instancia;
    int alzadas = 0;
    std::vector<std::string> listas;
    std::function<void()> alCorrer; // runs inside each list's run

    // The lists run after their senders were answered: until `n` have run (the deadline only guards the test).
    void esperarListas(size_t n) {
        QDeadlineTimer guarda(60000);
        while (listas.size() < n && !guarda.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
};

// The real program started as a second instance, waited for while this process serves it.
struct Segunda {
    explicit Segunda(const QStringList& argumentos, const std::string& carpeta = fxtest::root().string()) {
        proceso.setWorkingDirectory(QString::fromStdString(carpeta));
        proceso.setProgram(QStringLiteral(FXTEST_BIN_DIR "/fluxara"));
        proceso.setArguments(argumentos);
        proceso.start();
    }
    int esperar() {
        QDeadlineTimer plazo(60000);
        while (proceso.state() != QProcess::NotRunning && !plazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_EQ(proceso.state(), QProcess::NotRunning);
        EXPECT_EQ(proceso.exitStatus(), QProcess::NormalExit) << proceso.readAllStandardError().toStdString();
        return proceso.exitCode();
    }
    QProcess proceso;
};
} // namespace

TEST(SegundaInstancia, HandsItsArgumentsOverOnce) {
    Primera primera;
    fxtest::TempDir trabajo;
    Segunda segunda({"rel/a.STD", "4", "1", "2", "3", "/m/b.STD", "2"}, trabajo.path().string());
    EXPECT_EQ(segunda.esperar(), 0);
    EXPECT_EQ(primera.alzadas, 1);
    primera.esperarListas(1);
    ASSERT_EQ(primera.listas.size(), 1u);
    EXPECT_EQ(primera.listas[0], "\"" + (trabajo / "rel/a.STD").string() + "\" 4 1 2 3 \r\n\"/m/b.STD\" 2 \r\n");
}

TEST(SegundaInstancia, WithoutArgumentsOnlyRaises) {
    Primera primera;
    Segunda segunda({});
    EXPECT_EQ(segunda.esperar(), 0);
    EXPECT_EQ(primera.alzadas, 1);
    EXPECT_TRUE(primera.listas.empty());
    EXPECT_TRUE(fx::files::readAll(rutaAcciones()) == std::nullopt);
}

TEST(SegundaInstancia, TwoStartsAtOnceBothRunTheirLists) {
    Primera primera;
    Segunda una({"/m/uno.STD", "4"});
    Segunda otra({"/m/dos.STD", "2"});
    EXPECT_EQ(una.esperar(), 0);
    EXPECT_EQ(otra.esperar(), 0);
    primera.esperarListas(2);
    ASSERT_EQ(primera.listas.size(), 2u);
    std::sort(primera.listas.begin(), primera.listas.end());
    EXPECT_EQ(primera.listas[0], "\"/m/dos.STD\" 2 \r\n");
    EXPECT_EQ(primera.listas[1], "\"/m/uno.STD\" 4 \r\n");
}

TEST(SegundaInstancia, AFifoNamedAsTheListIsRefusedWithoutFreezing) {
    Primera primera;
    fxtest::TempDir trabajo;
    const std::string fifo = (trabajo / "f.ACTIONS.LIS").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Segunda segunda({QString::fromStdString(fifo)});
    EXPECT_EQ(segunda.esperar(), 1);
    EXPECT_TRUE(primera.listas.empty());
}

// Paths of up to 1999 characters reach the first instance whole, as its list reader reads them; what it could not
// take whole is refused by the second instance with exit 1 and a message, and nothing is handed over.
TEST(SegundaInstancia, LongPathsArriveWholeAndTooLongOnesAreRefused) {
    Primera primera;
    const std::string largo = "/m/" + std::string(296, 'a') + ".std"; // 303 characters
    Segunda una({QString::fromStdString(largo), "4", "1", "2", "3", "4"});
    EXPECT_EQ(una.esperar(), 0);
    primera.esperarListas(1);
    ASSERT_EQ(primera.listas.size(), 1u);
    LectorLista lista(primera.listas[0], static_cast<size_t>(kLargoLinea));
    std::string linea;
    ASSERT_TRUE(LeerLinea(lista, linea));
    const LineaAccion l = interpretarLinea(linea);
    EXPECT_EQ(l.ruta, largo);
    EXPECT_EQ(l.codigo, "4");
    EXPECT_EQ(l.registro, 4);

    fxtest::TempDir trabajo;
    fxtest::writeText(trabajo / "jobs.ACTIONS.LIS", "\"/m/" + std::string(kLargoLinea, 'b') + ".std\" 4\r\n");
    const std::string demasiado = "/m/" + std::string(kLargoRuta, 'c') + ".std";
    for (const QStringList& argumentos :
         {QStringList{QString::fromStdString(demasiado)},
          QStringList{QString::fromStdString((trabajo / "jobs.ACTIONS.LIS").string())}}) {
        Segunda otra(argumentos);
        EXPECT_EQ(otra.esperar(), 1);
        EXPECT_NE(otra.proceso.readAllStandardError().indexOf("cannot"), -1);
    }
    EXPECT_EQ(primera.listas.size(), 1u);
}

// The second start ends once the first has taken its list, not when the list has run: the run here waits for the
// second process to end (the guard only keeps the test from hanging, as it did when the second waited).
TEST(SegundaInstancia, EndsOnceTheListIsTakenNotWhenItHasRun) {
    Primera primera;
    Segunda segunda({"/m/a.STD", "4"});
    bool terminadaAntes = false;
    primera.alCorrer = [&] {
        QDeadlineTimer guarda(60000);
        while (segunda.proceso.state() != QProcess::NotRunning && !guarda.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        terminadaAntes = segunda.proceso.state() == QProcess::NotRunning;
    };
    EXPECT_EQ(segunda.esperar(), 0);
    primera.esperarListas(1);
    ASSERT_EQ(primera.listas.size(), 1u);
    EXPECT_EQ(primera.listas[0], "\"/m/a.STD\" 4 \r\n");
    EXPECT_TRUE(terminadaAntes);
    // The taken copy is gone after its run, and the hand-over list is free for the next start.
    EXPECT_FALSE(fx::files::readAll(rutaAcciones()));
}
