/*
 * Loads the folder-scan list driver from its shared library and drives it as a host would:
 * numbered commands go in through ProgCom, button presses through Comand, and page 0 of the
 * property interface shows the elements and which one is active. Each test gets a fresh list from
 * the library's factory. The elements are reference-counted DriverContado objects that log their
 * destruction in fxtest::bajas, so a test can tell exactly when the list let go of one.
 */
#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValorMultiple.h"
#include "framework/viewers/Folderscan/Folderscan.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "tests/framework/monitors/DriverContado.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using fxtest::destruido;
using fxtest::DriverContado;
namespace fs = fx::folderscan;

class DriverListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is shared by the whole process and the tests reuse ids 1 to 3, so an entry left
        // by an earlier test would make destruido() answer true too soon.
        fxtest::bajas().clear();
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        libreria = fx::loader::Library::load(fs::kLibreria);
        ASSERT_TRUE(libreria) << libreria.status().message;
        auto fabrica = libreria.entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica);
        ASSERT_NE(fabrica, nullptr);
        lista = fabrica(nullptr, nullptr, nullptr);
        ASSERT_NE(lista, nullptr);
    }
    void TearDown() override {
        // DecRef answers true when the last reference has gone and leaves the deletion to the
        // caller. The null check covers a SetUp that stopped at an assertion and a test that
        // destroyed the list itself.
        if (lista && lista->DecRef()) delete lista;
    }

    // Sends one command with at most one parameter. A caller that passes no results object gets a
    // local one, so ProgCom always has somewhere to write.
    int enviar(int codigo, const TValor* parametro = nullptr, TValorMultiple* resultados = nullptr) {
        Comando c(codigo);
        if (parametro) c.EntrarParam(parametro);
        TValorMultiple propios;
        return lista->ProgCom(&c, resultados ? resultados : &propios, 0, nullptr);
    }
    int enviarEntero(int codigo, int32_t v) {
        const TValor p(&v, 4, 1, TIPO_ENTERO);
        return enviar(codigo, &p);
    }
    // The list takes a reference of its own for each entry; the caller keeps the one it had.
    void entrar(DrivFlex* d) {
        TValor p;
        fx::enterObject(&p, d);
        enviar(fs::kEntrarElemento, &p);
    }
    // A driver the list alone holds.
    DriverContado* nuevo(int id) {
        auto* d =
            new DriverContado(id, "C:/DATA/F" + std::to_string(id) + ".STD", "file " + std::to_string(id));
        entrar(d);
        // The driver starts with one reference and the list adds a second, so this drop goes from
        // 2 to 1 and must answer false. Dropping before entering would bring the count to zero
        // first. The returned pointer owns nothing and is good only until the list removes the
        // element.
        EXPECT_FALSE(d->DecRef());
        return d;
    }
    // Finds the position whose range query answers true, or -1 if there is none. The loop runs on
    // after a hit so that a second active element is reported.
    int activo() {
        int encontrado = -1;
        for (int i = 0; i < lista->GetPropertyNumber(0); ++i)
            if (lista->GetPropertyRange(0, i, nullptr, nullptr)) {
                EXPECT_EQ(encontrado, -1) << "two active elements";
                encontrado = i;
            }
        return encontrado;
    }
    uint32_t cuenta() {
        TValorMultiple r;
        enviar(fs::kNumeroElementos, nullptr, &r);
        r.Posicionar(0);
        EXPECT_EQ(r.DameTipo(), TIPO_ENTERO_SIN_SIGNO);
        return static_cast<uint32_t>(r.DameDouble(0));
    }

    // As a member it outlives TearDown, so the list is deleted while its library object still
    // exists.
    fx::loader::Library libreria;
    DrivFlex* lista = nullptr;
};

TEST_F(DriverListTest, AskingAnEmptyListGivesOneNullObject) {
    TValorMultiple r;
    const int32_t cero = 0;
    const TValor p(&cero, 4, 1, TIPO_ENTERO);
    enviar(fs::kDameElemento, &p, &r);
    ASSERT_EQ(r.ObtNumArrays(), 1);
    r.Posicionar(0);
    EXPECT_EQ(r.DameTipo(), TIPO_OBJETO);
    int tamanyo = 0, numero = 0;
    r.DameTamanyo(&tamanyo, &numero);
    EXPECT_EQ(tamanyo, 4);
    EXPECT_EQ(numero, 1);
    // Starts at a value other than zero, so the final 0 must have come from the result.
    int32_t handle = -1;
    std::memcpy(&handle, r.DamePuntero(), 4);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(cuenta(), 0u);
}

TEST_F(DriverListTest, TheNewestElementIsActiveAndRemovalsMoveTheMark) {
    for (int id : {1, 2, 3})
        nuevo(id);
    EXPECT_EQ(cuenta(), 3u);
    EXPECT_EQ(activo(), 2);
    // Drivers 1, 2, 3 sit at positions 0, 1, 2 with the mark on 2. Taking out position 0 shifts
    // the rest down, so the mark must follow driver 3 to position 1.
    enviarEntero(fs::kBorrarElemento, 0); // below the active one
    EXPECT_TRUE(destruido(1));
    EXPECT_EQ(activo(), 1);
    // Removing the active element by its position leaves no mark at all, even though driver 2
    // remains.
    enviarEntero(fs::kBorrarElemento, 1); // the active one
    EXPECT_TRUE(destruido(3));
    EXPECT_EQ(activo(), -1);
    EXPECT_EQ(cuenta(), 1u);

    enviarEntero(fs::kActivarElemento, 0);
    EXPECT_EQ(activo(), 0);
    // With one element left the valid range is just 0, so these fall below it, right after it and
    // far beyond it.
    for (int fuera : {-1, 1, 7}) {
        enviarEntero(fs::kActivarElemento, fuera);
        enviarEntero(fs::kBorrarElemento, fuera);
    }
    EXPECT_EQ(activo(), 0);
    EXPECT_EQ(cuenta(), 1u);
}

TEST_F(DriverListTest, PositionsAreTruncatedNumbersAndNoValueIsNoPosition) {
    for (int id : {1, 2, 3})
        nuevo(id);
    // The mark stands on 2 after three entries. Rounding 1.9 would give 2 and hide the difference;
    // truncation moves the mark to 1.
    const double uno = 1.9;
    const TValor doble(&uno, 8, 1, TIPO_DOBLE);
    enviar(fs::kActivarElemento, &doble);
    EXPECT_EQ(activo(), 1);
    // A value that holds no number (DameDouble's "no value") does not stand for position 0.
    const uint8_t bytes[4] = {};
    const TValor sinNumero(bytes, 4, 1, TIPO_ARRAY_CARACTER);
    enviar(fs::kBorrarElemento, &sinNumero);
    EXPECT_EQ(cuenta(), 3u);
}

TEST_F(DriverListTest, RemovingTheActiveElementMarksTheFirst) {
    for (int id : {1, 2, 3})
        nuevo(id);
    // Unlike removal by position, this command passes the mark on to position 0.
    enviar(fs::kBorrarElementoActivo);
    EXPECT_TRUE(destruido(3));
    EXPECT_EQ(activo(), 0);
    // The same position twice empties the list: driver 1 goes first, then driver 2, which has
    // moved down to 0.
    enviarEntero(fs::kBorrarElemento, 0);
    enviarEntero(fs::kBorrarElemento, 0);
    EXPECT_EQ(activo(), -1);
    enviar(fs::kBorrarElementoActivo); // nothing active: nothing happens
    EXPECT_EQ(cuenta(), 0u);
}

TEST_F(DriverListTest, TheButtonMaskShapesTheCommandPage) {
    struct Boton {
        const char* texto;
        int control;
    };
    struct Caso {
        int pedida;
        std::vector<Boton> botones;
    };
    // Three buttons are there whatever the mask, and each set bit among the low eight may add
    // others: 16 adds "C&lose", 255 gives all eight. The cases run on one list, so a mask must
    // replace the one before it; the last goes from eight buttons back to four.
    const Caso casos[] = {
        {0, {{"&OK", 3}, {"&Cancel", 3}, {"Ac&tivate", 2}}},
        {16, {{"&OK", 3}, {"&Cancel", 3}, {"Ac&tivate", 2}, {"C&lose", 3}}},
        {255,
         {{"&OK", 3},
          {"&Cancel", 3},
          {"Ac&tivate", 2},
          {"Configure", 3},
          {"C&lose", 3},
          {"Copy", 3},
          {"Move", 2},
          {"Paste", 2}}},
        {0x100 | 16, {{"&OK", 3}, {"&Cancel", 3}, {"Ac&tivate", 2}, {"C&lose", 3}}}, // no button above bit 7
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pedida);
        enviarEntero(fs::kConfigurarBotones, c.pedida);
        EXPECT_EQ(lista->GetPageName(-1), "Commands");
        ASSERT_EQ(lista->GetPropertyNumber(-1), static_cast<int>(c.botones.size()));
        for (size_t i = 0; i < c.botones.size(); ++i) {
            EXPECT_EQ(lista->GetPropertyName(-1, int(i)), c.botones[i].texto);
            EXPECT_EQ(lista->GetPropertyControl(-1, int(i)), c.botones[i].control);
        }
    }
}

TEST_F(DriverListTest, TheButtonsOfTheMainProgramActOnTheList) {
    enviarEntero(fs::kConfigurarBotones, fs::kBotonesPrograma);
    for (int id : {1, 2, 3})
        nuevo(id);
    // The first argument is the button's index on the command page and the third the element's
    // position. OK and Cancel answer 1 and 2, while buttons that act on the list answer 0.
    EXPECT_EQ(lista->Comand(0, 0, 0), 1); // OK
    EXPECT_EQ(lista->Comand(1, 0, 0), 2); // Cancel
    EXPECT_EQ(lista->Comand(2, 0, 0), 0); // Activate
    EXPECT_EQ(activo(), 0);
    // Position 1 holds driver 2, so that is the one destroyed.
    EXPECT_EQ(lista->Comand(3, 0, 1), 0); // Close
    EXPECT_TRUE(destruido(2));
    EXPECT_EQ(cuenta(), 2u);
    EXPECT_EQ(lista->Comand(3, 0, 5), 0); // out of range: nothing
    EXPECT_EQ(lista->Comand(9, 0, 0), 0);
    EXPECT_EQ(cuenta(), 2u);
}

TEST_F(DriverListTest, TheElementPageNamesTheFilesByTheirAliases) {
    nuevo(1);
    nuevo(2);
    EXPECT_EQ(lista->GetPagesNumber(), 1);
    EXPECT_EQ(lista->GetPageName(0), "Objects");
    EXPECT_EQ(lista->GetPageCat(0), fs::kCategoriaElementos);
    ASSERT_EQ(lista->GetPropertyNumber(0), 2);
    EXPECT_EQ(lista->GetPropertyName(0, 1), "C:/DATA/F2.STD");
    EXPECT_EQ(lista->GetPropertyControl(0, 1), 3);
    // The old content shows whether the query writes: a valid position replaces it, and position
    // -1 further down must clear it.
    std::string texto = "stale";
    lista->GetProperty(0, 0, &texto);
    EXPECT_EQ(texto, "file 1");
    EXPECT_EQ(lista->GetPropertyOption(0, 1, 4), "file 2");
    // Outside the list the element queries answer nothing.
    EXPECT_EQ(lista->GetPropertyName(0, 2), "");
    lista->GetProperty(0, -1, &texto);
    EXPECT_EQ(texto, "");
    EXPECT_EQ(lista->GetPropertyOption(0, 2, 0), "");
}

TEST_F(DriverListTest, OneDriverEnteredTwiceIsTwoElementsWithTwoReferences) {
    auto* d = new DriverContado(1);
    entrar(d);
    entrar(d);
    // One reference from construction and two from the entries make 3; this leaves 2, one for each
    // element, so only the second removal destroys the driver.
    EXPECT_FALSE(d->DecRef()); // the test's own reference
    EXPECT_EQ(cuenta(), 2u);
    enviarEntero(fs::kBorrarElemento, 0);
    EXPECT_FALSE(destruido(1));
    EXPECT_EQ(lista->GetPropertyNumber(0), 1);
    enviarEntero(fs::kBorrarElemento, 0);
    EXPECT_TRUE(destruido(1));
}

TEST_F(DriverListTest, AnElementHandedOutCarriesItsOwnReference) {
    nuevo(1);
    TValorMultiple r;
    const int32_t cero = 0;
    const TValor p(&cero, 4, 1, TIPO_ENTERO);
    enviar(fs::kDameElemento, &p, &r);
    r.Posicionar(0);
    // The result carries a reference for the receiver. After the list drops its own, the driver
    // lives on that one, and the receiver must release and delete it.
    DrivFlex* d = fx::driverOf(&r);
    ASSERT_NE(d, nullptr);
    enviarEntero(fs::kBorrarElemento, 0);
    EXPECT_FALSE(destruido(1));
    ASSERT_TRUE(d->DecRef());
    delete d;
}

TEST_F(DriverListTest, DestroyingTheListReleasesExactlyItsOwnReferences) {
    nuevo(1);
    // Keeps the reference from construction, so the list's destructor brings this driver from 2 to
    // 1 while drivers 1 and 3 go from 1 to 0.
    auto* visto = new DriverContado(2); // also held by a view
    entrar(visto);
    nuevo(3);
    ASSERT_TRUE(lista->DecRef());
    delete lista;
    // Keeps TearDown from releasing the list a second time.
    lista = nullptr;
    ASSERT_EQ(fxtest::bajas().size(), 2u);
    EXPECT_EQ(fxtest::bajas()[0].id, 1);
    EXPECT_EQ(fxtest::bajas()[1].id, 3);
    ASSERT_TRUE(visto->DecRef());
    delete visto;
}

TEST_F(DriverListTest, ANullOrVanishedDriverIsRefused) {
    auto* ido = new DriverContado(9);
    TValor stale;
    // The value is filled while the driver lives and used after it is deleted, so the list must
    // find out that the object has gone.
    fx::enterObject(&stale, ido);
    delete ido;
    TValor nulo;
    fx::enterObject(&nulo, nullptr);
    for (const TValor* p : {&nulo, &stale}) {
        try {
            enviar(fs::kEntrarElemento, p);
            ADD_FAILURE() << "a driver that is not there was entered";
        } catch (const TSYExcepcion& e) {
            EXPECT_EQ(e.Codigo, 7);
            EXPECT_EQ(e.DescripcionError, "INVALID PARAMETERS: Incorrect parameters ");
            EXPECT_EQ(e.NombreFuncion, "ProgCom");
        }
    }
    EXPECT_EQ(cuenta(), 0u);
}

} // namespace
