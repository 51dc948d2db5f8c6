// A table written on a full disk, new or appended to: the table of that name stays byte for byte, the failure
// names the file and the system's reason, nothing is left beside it, a table only read needs no room, and once
// there is room the same write gives every row, read back by Debian's python3-dbf.
#include "platform/dbf/Tabla.h"
#include "tests/comms/convert/small_disk.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::vector<fx::dbf::Campo> kCampos = {{"Data", 'D', 8, 0}, {"Time", 'C', 8, 0}, {"Ckwh_1", 'N', 20, 0}};

std::vector<std::string> fila(int n) { return {"20150331", "23:45:00", std::to_string(n)}; }

// The records python3-dbf reads, one line each.
std::vector<std::string> registros(const fs::path& tabla) {
    std::string out;
    const std::string cmd = std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/views/flat/dbf_lector.py '" +
                            tabla.string() + "' 2>&1";
    EXPECT_EQ(fxtest::run(cmd, &out), 0) << out;
    std::vector<std::string> l;
    std::istringstream in(out);
    for (std::string s; std::getline(in, s);)
        if (s.rfind("record ", 0) == 0) l.push_back(s);
    return l;
}

std::vector<std::string> nombres(const fs::path& carpeta) {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(carpeta)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}

enum class Cuando { AntesDeAbrir, TrasAbrir };

} // namespace

TEST(TablaLlena, TheOlderTableStaysWholeAndTheFailureSaysWhy) {
    struct Caso {
        const char* nombre;
        bool anyadir; // abrir and append, else crear over it
        Cuando lleno;
    };
    for (const Caso& c : {Caso{"new over the older", false, Cuando::AntesDeAbrir},
                          Caso{"new, full once created", false, Cuando::TrasAbrir},
                          Caso{"appended, full before the open", true, Cuando::AntesDeAbrir},
                          Caso{"appended, full once opened", true, Cuando::TrasAbrir}}) {
        SCOPED_TRACE(c.nombre);
        fxtest::TempDir dir;
        const fs::path carpeta = dir / "j.smith" / "Field data";
        fs::create_directories(carpeta);
        fxtest::SmallDisk disco(carpeta);
        if (!disco.mounted()) GTEST_SKIP() << "no right to mount a small file system here";
        const fs::path ruta = carpeta / "1503HK7.dbf";
        {
            fx::dbf::Tabla t;
            ASSERT_TRUE(t.crear(ruta.string(), kCampos));
            for (int n = 0; n < 20; ++n) ASSERT_TRUE(t.anyadir(fila(n)));
            ASSERT_TRUE(t.cerrar()) << t.error();
        }
        const fxtest::Bytes antes = fxtest::readFile(ruta);

        const auto escribir = [&](bool lleno) {
            fx::dbf::Tabla t;
            if (lleno && c.lleno == Cuando::AntesDeAbrir) disco.fill();
            bool bien = c.anyadir ? t.abrir(ruta.string()) : t.crear(ruta.string(), kCampos);
            if (lleno && c.lleno == Cuando::TrasAbrir) disco.fill();
            // More rows than a page of the stream holds, so that they reach the disk before the close.
            for (int n = 100; bien && n < 400; ++n) bien = t.anyadir(fila(n));
            if (t.abierta()) bien = t.cerrar() && bien;
            if (lleno) {
                EXPECT_FALSE(bien);
                EXPECT_FALSE(t.ajena());
                EXPECT_NE(t.error().find(ruta.string()), std::string::npos) << t.error();
                EXPECT_NE(t.error().find(std::strerror(ENOSPC)), std::string::npos) << t.error();
            } else {
                EXPECT_TRUE(bien) << t.error();
            }
        };
        escribir(true);
        EXPECT_EQ(fxtest::readFile(ruta), antes);
        EXPECT_EQ(nombres(carpeta), (std::vector<std::string>{"1503HK7.dbf", "filler"}));
        if (c.anyadir) {
            // Read without a row appended, it needs no room: nothing is written.
            fx::dbf::Tabla t;
            ASSERT_TRUE(t.abrir(ruta.string())) << t.error();
            EXPECT_EQ(t.leer(19, 2), "19");
            EXPECT_TRUE(t.cerrar()) << t.error();
            EXPECT_EQ(fxtest::readFile(ruta), antes);
        }
        disco.empty();
        escribir(false);
        const auto leidos = registros(ruta);
        ASSERT_EQ(leidos.size(), c.anyadir ? 320u : 300u);
        EXPECT_EQ(leidos.front(), c.anyadir ? "record 2015-03-31;23:45:00;0" : "record 2015-03-31;23:45:00;100");
        EXPECT_EQ(leidos.back(), "record 2015-03-31;23:45:00;399");
        EXPECT_EQ(nombres(carpeta), std::vector<std::string>{"1503HK7.dbf"});
    }
}

// Appending replaces the table by a whole copy: it keeps its own mode, and a file that is no table is refused as
// foreign and left as it is.
TEST(TablaLlena, AnAppendedTableKeepsItsModeAndAForeignFileIsLeftAlone) {
    fxtest::TempDir dir;
    const fs::path ruta = dir / "1503HK7.dbf";
    {
        fx::dbf::Tabla t;
        ASSERT_TRUE(t.crear(ruta.string(), kCampos));
        ASSERT_TRUE(t.cerrar());
    }
    fs::permissions(ruta, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fx::dbf::Tabla t;
    ASSERT_TRUE(t.abrir(ruta.string())) << t.error();
    ASSERT_TRUE(t.anyadir(fila(1)));
    ASSERT_TRUE(t.cerrar()) << t.error();
    EXPECT_EQ(fs::status(ruta).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(registros(ruta), std::vector<std::string>{"record 2015-03-31;23:45:00;1"});

    const fs::path ajena = dir / "notes.dbf";
    fxtest::writeText(ajena, "a text of the user's, no table at all");
    EXPECT_FALSE(t.abrir(ajena.string()));
    EXPECT_TRUE(t.ajena());
    EXPECT_EQ(fxtest::readText(ajena), "a text of the user's, no table at all");
    EXPECT_EQ(nombres(dir.path()), (std::vector<std::string>{"1503HK7.dbf", "notes.dbf"}));
}
