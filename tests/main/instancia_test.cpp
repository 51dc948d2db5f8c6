#include "main/instancia.h"

#include "main/traspaso.h"
#include "platform/files.h"
#include "tests/support/fxtest.h"

#include <QLocalServer>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace fx::fluxara;
using V = std::vector<std::string>;

TEST(InstanciaUnica, OneHolderOfTheLockAtATime) {
    fxtest::TempDir dir;
    auto primera = std::make_unique<InstanciaUnica>(dir.path().string());
    InstanciaUnica segunda(dir.path().string());
    EXPECT_TRUE(primera->primera());
    EXPECT_FALSE(segunda.primera());
    primera->soltar();
    InstanciaUnica tercera(dir.path().string());
    EXPECT_TRUE(tercera.primera());
}

TEST(InstanciaUnica, FolderForTheUserAlone) {
    const std::string carpeta = carpetaInstancia();
    ASSERT_FALSE(carpeta.empty());
    EXPECT_EQ(carpeta, std::string(std::getenv("XDG_RUNTIME_DIR")) + "/fluxara");
    struct stat st {};
    ASSERT_EQ(::stat(carpeta.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder others may enter is not taken.
    fxtest::TempDir otro;
    std::filesystem::create_directories(otro / "fluxara");
    ::chmod((otro / "fluxara").c_str(), 0755);
    const std::string antes = std::getenv("XDG_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", otro.path().c_str(), 1);
    EXPECT_NE(carpetaInstancia(), (otro / "fluxara").string());
    setenv("XDG_RUNTIME_DIR", antes.c_str(), 1);
}

TEST(InstanciaUnica, FailedWriteSendsNoTrigger) {
    fxtest::TempDir dir;
    InstanciaUnica primera(dir.path().string()); // holds the lock
    QLocalServer servidor;
    ASSERT_TRUE(servidor.listen(QString::fromStdString(primera.rutaSocket())));
    InstanciaUnica segunda(dir.path().string());
    ASSERT_FALSE(segunda.primera());

    const int codigo =
        entregarASegundaInstancia(segunda, V{"a.STD", "4"}, "/w", (dir / "no" / "ACTIONS.LIS").string());
    EXPECT_EQ(codigo, 1);
    EXPECT_FALSE(servidor.waitForNewConnection(0)); // nobody connected
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

TEST(InstanciaUnica, NoFirstInstanceAnsweringIsAnError) {
    fxtest::TempDir dir;
    InstanciaUnica primera(dir.path().string()); // holds the lock, never listens
    InstanciaUnica segunda(dir.path().string());
    std::string error;
    EXPECT_FALSE(segunda.avisar(InstanciaUnica::Aviso::Alzar, nullptr, &error, 100));
    EXPECT_NE(error.find("does not answer"), std::string::npos);
}
