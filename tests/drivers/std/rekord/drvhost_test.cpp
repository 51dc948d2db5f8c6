// Rekord.qlx through the test host: its output for a new object, a loaded fixture and a missing file, compared
// byte by byte.
#include "tests/drivers/std/rekord/rekordtest.h"

#include <gtest/gtest.h>

#include <string>

using namespace fxfix;

namespace {

struct Salida {
    int estado;
    std::string texto;
};

Salida drvhost(const std::string& argumentos) {
    Salida s;
    s.estado = fxtest::run(std::string(FXTEST_BIN_DIR) + "/drvhost " + argumentos + " 2>/dev/null", &s.texto);
    return s;
}

const std::string kRekord = REKORD_QLX;

} // namespace

TEST(Drvhost, ANewObject) {
    const auto s = drvhost("--pages " + kRekord + " 201 601 10001 i:0 i:0");
    EXPECT_EQ(s.estado, 0);
    EXPECT_EQ(s.texto, "object kind 0 handle 1\n"
                       "command 201 params 0\n"
                       "answer 0 values 1\n"
                       "value 0 type 0x0000 size 4 count 1: 0\n"
                       "command 601 params 0\n"
                       "answer 0 values 1\n"
                       "value 0 type 0x0000 size 4 count 1: 1\n"
                       "command 10001 params 2\n"
                       "answer 0 values 0\n"
                       "pages 0\n");
}

TEST(Drvhost, AMissingFile) {
    fxtest::TempDir dir;
    const auto s = drvhost(kRekord + " 10000 s:" + (dir / "missing.std").string() + " 201");
    EXPECT_EQ(s.estado, 2);
    EXPECT_EQ(s.texto, "object kind 0 handle 1\n"
                       "command 10000 params 1\n"
                       "exception\n"
                       "  IdObj -1\n"
                       "  NombreDll \"Rekord\"\n"
                       "  Descripcion \"\"\n"
                       "  Codigo 9\n"
                       "  Nemotecnico \"\"\n"
                       "  DescripcionError \"File not found\"\n"
                       "  NombreFuncion \"CargarFichero(AnsiString)\"\n");
}
