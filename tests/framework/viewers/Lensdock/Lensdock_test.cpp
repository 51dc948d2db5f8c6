#include "framework/driver/Fabricas.h"
#include "framework/monitors/ServidorMonitores.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValorMultiple.h"
#include "framework/driver/Lensdock.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/clock.h"
#include "tests/framework/monitors/DriverContado.h"
#include "tests/framework/viewers/Lensdock/VisorFalso.h"
#include "tests/support/fxtest.h"

#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fxtest::DriverContado;

const char* const kFalsos[] = {"Varlens.qlx", "Listlens.qlx", "Setuplens.qlx", "Picklens.qlx",
                               "Mudolens.qlx"};
const char* const kNoSoportada = "ERRONEOUS COMMAND: This function is not supported by this object";
const char* const kVersionErronea =
    "ERRONEOUS COMMAND: No supported function. Possibly there is an erroneous version";

// What a failed call threw: the error text, or empty when nothing was thrown.
std::string fallo(const std::function<void()>& llamada) {
    try {
        llamada();
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, 3) << e.DescripcionError;
        EXPECT_EQ(e.NombreDll, "Lensdock");
        EXPECT_EQ(e.NombreFuncion, "Creadora del TCapViewer(i,DrivFlex*)");
        return e.DescripcionError;
    }
    return {};
}

int enviar(DrivFlex* objeto, int codigo, TValorMultiple* resultados, const char* texto = nullptr) {
    Comando c(codigo);
    if (texto) {
        const TValor t(texto, 1, static_cast<int>(std::strlen(texto)) + 1, TIPO_TEXTO);
        c.EntrarParam(&t);
    }
    return objeto->ProgCom(&c, resultados, 0, nullptr);
}

// Each test gets a program folder of its own with the shell and the fake viewer libraries.
class ViewersShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(fs::path(FXTEST_BIN_DIR) / "Lensdock.qlx", carpeta / "Lensdock.qlx");
        for (const char* f : kFalsos)
            fs::copy_file(fs::path(FXTEST_FAKE_VIEWERS) / f, carpeta / f);
        fx::files::setProgramFolder(carpeta.path().string());
        datos = new DriverContado(1);
    }
    void TearDown() override {
        // A shell that failed, closed or was released left nothing behind: the live-object check sees to that.
        // Every reference the viewers took on the data object has come back.
        EXPECT_TRUE(datos->DecRef());
        delete datos;
    }

    void catalogo(const std::string& texto) { fxtest::writeText(carpeta / "Viewers.beg", texto); }

    FabricaVisor fabrica() {
        if (!lensdock) lensdock = fx::loader::Library::load("Lensdock.qlx");
        return lensdock.entry<std::remove_pointer_t<FabricaVisor>>(kSimboloFabrica);
    }
    DrivFlex* crear(int numero, DrivFlex* monitores = nullptr) {
        return fabrica()(monitores, nullptr, numero, datos);
    }

    // The switches and counters of the fake library that serves a viewer.
    EstadoFalso* estado(const std::string& libreria) {
        auto& lib = librerias[libreria];
        if (!lib) lib = fx::loader::Library::load(libreria);
        return lib.entry<EstadoFalso*()>("_EstadoFalso")();
    }
    void cerrarVentana(const std::string& libreria, fx::ViewerForm* forma) {
        librerias[libreria].entry<void(fx::ViewerForm*)>("_CerrarFalso")(forma);
    }

    // Done with a shell: its window closes (a modal one by running it), then the caller lets go.
    void terminar(DrivFlex* shell, const std::string& libreria, bool modal) {
        if (modal)
            shell->Activar();
        else
            cerrarVentana(libreria, estado(libreria)->ultima);
        ASSERT_TRUE(shell->DecRef());
        delete shell;
    }

    // Which viewer numbers open a window of which library (null: none, the shell refuses with 30200).
    struct Caso {
        int numero;
        const char* libreria;
    };
    void comprobar(const std::vector<Caso>& casos) {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.numero);
            if (!c.libreria) {
                EXPECT_EQ(fallo([&] { crear(c.numero); }), kNoSoportada);
                continue;
            }
            EstadoFalso* e = estado(c.libreria);
            const int creados = e->creados;
            const int destruidos = e->destruidos;
            DrivFlex* shell = crear(c.numero);
            ASSERT_NE(shell, nullptr);
            EXPECT_EQ(shell->Alias(), "CapViewer");
            EXPECT_EQ(e->creados, creados + 1);
            terminar(shell, c.libreria, c.numero < 0);
            EXPECT_EQ(e->destruidos, destruidos + 1);
        }
    }

    fxtest::TempDir carpeta;
    fx::loader::Library lensdock;
    std::map<std::string, fx::loader::Library> librerias;
    DriverContado* datos = nullptr;
};

TEST_F(ViewersShellTest, WithoutACatalogueTheBuiltInListServes) {
    comprobar({
        {-3, "Varlens.qlx"},
        {4, "Listlens.qlx"},
        {5, "Setuplens.qlx"},
        {3, nullptr},  // the variable viewer has no modeless creator
        {-4, nullptr}, // nor the list viewer a modal one
        {0, nullptr},  // row 0 is empty
        {1, nullptr},  // Kolens and Marlens are not installed
        {2, nullptr},
        {-6, nullptr}, // the selection viewer comes only through a catalogue
    });
}

TEST_F(ViewersShellTest, NumbersOfTwentyOrMoreAreRefused) {
    for (int numero : {20, -20, 21, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(numero);
        EXPECT_EQ(fallo([&] { crear(numero); }), kVersionErronea);
    }
}

TEST_F(ViewersShellTest, CatalogueEntriesOutsideItsLimitsAreSkipped) {
    fxtest::writeText(carpeta / "Roto.qlx", "not a library");
    catalogo("x,6,Picklens.qlx\r\n"
             "v,+12,varlens.QLX\r\n" // numbers and names as an old catalogue writes them
             "nocomma a,7 a,8x,Varlens.qlx a,20,Varlens.qlx a,-1,Varlens.qlx a,9,\n"
             "a,10," +
             std::string(90, 'L') +
             ".qlx\n"                              // longer than 99 characters
             "a,11,Roto.qlx a,13,Absent.qlx\n"     // libraries that do not load
             "a,14,Listlens.qlx a,14,Absent.qlx\n" // a later entry that does not load empties the row
             "a,15,../Listlens.qlx\n"              // only a file of the program folder
             "\x1a"
             "a,16,Varlens.qlx\n"); // after the end of a text file
    comprobar({
        {-6, "Picklens.qlx"},
        {-12, "Varlens.qlx"},
        {15, "Listlens.qlx"},
        {-3, nullptr},
        {4, nullptr},
        {5, nullptr},
        {-7, nullptr},
        {-8, nullptr},
        {-9, nullptr},
        {-10, nullptr},
        {-11, nullptr},
        {-13, nullptr},
        {14, nullptr},
        {-16, nullptr},
    });
}

TEST_F(ViewersShellTest, TheShippedCatalogueOffersTheSelectionViewerBesideTheBuiltInOnes) {
    fs::copy_file(fs::path(FXTEST_BIN_DIR) / "Viewers.beg", carpeta / "Viewers.beg");
    comprobar({{-3, "Varlens.qlx"}, {4, "Listlens.qlx"}, {5, "Setuplens.qlx"}, {-6, "Picklens.qlx"}});
}

TEST_F(ViewersShellTest, ShowingWithoutTheLaunchEntryPointFails) {
    catalogo("m,7,Mudolens.qlx");
    for (int numero : {7, -7}) {
        SCOPED_TRACE(numero);
        DrivFlex* shell = crear(numero);
        EXPECT_EQ(fallo([&] { shell->Activar(); }), kNoSoportada);
        cerrarVentana("Mudolens.qlx", estado("Mudolens.qlx")->ultima);
        ASSERT_TRUE(shell->DecRef());
        delete shell;
    }
    EXPECT_EQ(estado("Mudolens.qlx")->destruidos, 2);
}

TEST_F(ViewersShellTest, AModalViewerAnswersAfterItsWindowClosed) {
    EstadoFalso* e = estado("Varlens.qlx");
    e->resultadoModal = 1;
    DrivFlex* shell = crear(fx::viewers::kVisorVariables);
    TValorMultiple r;
    EXPECT_EQ(enviar(shell, fx::viewers::kCambiarTitulo, &r, "Graph Selector"), 0);
    EXPECT_STREQ(e->titulo, "Graph Selector");

    EXPECT_EQ(shell->Activar(), 1);
    EXPECT_EQ(e->lanzadosModal, 1);
    EXPECT_EQ(e->lanzados, 0);
    EXPECT_EQ(e->cerrados, 1);
    EXPECT_EQ(e->destruidos, 0);

    ASSERT_EQ(enviar(shell, fx::viewers::kDameResultados, &r), 0);
    r.Posicionar(0);
    ASSERT_EQ(r.ObtNumArrays(), 1);
    EXPECT_EQ(r.DameDouble(0), kResultadoFalso);

    ASSERT_TRUE(shell->DecRef());
    delete shell;
    EXPECT_EQ(e->destruidos, 1);
}

TEST_F(ViewersShellTest, AModalFormThatNeverAnnouncesItsClosingGoesWithItsShell) {
    catalogo("p,6,Picklens.qlx");
    struct Caso {
        const char* nombre;
        bool silencioso;    // its close handler sends nothing
        bool modalNoCierra; // the run returns without a close (nothing to choose from)
    };
    for (const Caso& c : {Caso{"silent", true, false}, Caso{"not shown", false, true}}) {
        SCOPED_TRACE(c.nombre);
        EstadoFalso* e = estado("Picklens.qlx");
        e->silencioso = c.silencioso;
        e->modalNoCierra = c.modalNoCierra;
        const int destruidos = e->destruidos;
        DrivFlex* shell = crear(fx::viewers::kVisorSeleccion);
        shell->Activar();
        TValorMultiple r;
        enviar(shell, fx::viewers::kDameResultados, &r);
        EXPECT_EQ(r.ObtNumArrays(), 1);
        ASSERT_TRUE(shell->DecRef());
        delete shell;
        EXPECT_EQ(e->destruidos, destruidos + 1);
    }
}

TEST_F(ViewersShellTest, AClosedModelessViewerAnswersNothingAndGoesToTheMonitorServer) {
    fx::clock::Manual reloj;
    ServidorMonitores servidor(nullptr);
    EstadoFalso* e = estado("Listlens.qlx");

    DrivFlex* shell = crear(fx::viewers::kVisorFicheros, &servidor);
    EXPECT_EQ(shell->Activar(), 0);
    EXPECT_EQ(e->lanzados, 1);
    // The caller lets go at once: the window keeps its shell.
    EXPECT_FALSE(shell->DecRef());
    TValorMultiple r;
    EXPECT_EQ(enviar(shell, fx::viewers::kCambiarTitulo, &r, "Files"), 0);
    EXPECT_EQ(e->servicios, 1);

    const int32_t handle = shell->handle();
    reloj.advance(1000);
    cerrarVentana("Listlens.qlx", e->ultima);
    EXPECT_EQ(e->destruidos, 1); // the form freed itself
    ASSERT_EQ(ObjGen::fromHandle(handle), shell);

    EXPECT_EQ(enviar(shell, fx::viewers::kCambiarTitulo, &r, "Other"), 1);
    EXPECT_EQ(enviar(shell, fx::viewers::kDameResultados, &r), 1);
    EXPECT_EQ(shell->Activar(), 0);
    EXPECT_EQ(enviar(shell, fx::viewers::kAvisoCierre, &r), 1);
    EXPECT_EQ(e->servicios, 1);
    EXPECT_EQ(e->lanzados, 1);
    EXPECT_STREQ(e->titulo, "Files");
    EXPECT_EQ(r.ObtNumArrays(), 0);

    // One period after the close.
    reloj.advance(ServidorMonitores::kPeriodo_ms - 1);
    ASSERT_EQ(ObjGen::fromHandle(handle), shell);
    reloj.advance(1);
    EXPECT_EQ(ObjGen::fromHandle(handle), nullptr);
}

TEST_F(ViewersShellTest, AFailedCreationLeavesNothingBehind) {
    for (const char* libreria : {"Listlens.qlx", "Varlens.qlx"}) {
        SCOPED_TRACE(libreria);
        EstadoFalso* e = estado(libreria);
        e->fallarCreacion = 1;
        const int numero = std::string(libreria) == "Varlens.qlx" ? -3 : 4;
        try {
            crear(numero);
            ADD_FAILURE() << "the shell was made";
        } catch (const TSYExcepcion& ex) {
            EXPECT_EQ(ex.Codigo, 14);
            EXPECT_EQ(ex.DescripcionError, "There are no elements to select");
        }
        EXPECT_EQ(e->creados, 0);
    }
    // The shells the forms had taken a reference on are gone all the same (TearDown looks).
}

TEST_F(ViewersShellTest, DestroyingAShellClosesItsOpenWindow) {
    struct Caso {
        int numero;
        const char* libreria;
    };
    for (const Caso& c : {Caso{4, "Listlens.qlx"}, Caso{-3, "Varlens.qlx"}}) {
        SCOPED_TRACE(c.numero);
        EstadoFalso* e = estado(c.libreria);
        DrivFlex* shell = crear(c.numero);
        // As at shut-down, when the shell goes with its window still open.
        delete shell;
        EXPECT_EQ(e->cerrados, 1);
        EXPECT_EQ(e->destruidos, 1);
    }
}

} // namespace
