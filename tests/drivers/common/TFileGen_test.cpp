// What the table generator base answers about its logical table, whatever the format.
#include "drivers/common/TFileGen.h"

#include <gtest/gtest.h>

namespace {

// A format with a table of three pages: two named, of 5 and 2 variables, and one of no name or variables.
class Generador : public TFileGen {
public:
    // The total of 7 passed to Create is the sum of the two filled pages, 5 + 2. Page 2 is left as
    // Create made it, which gives the tests a page that exists but has no name, variables or code.
    explicit Generador(bool* destruido = nullptr, const char* nombre = nullptr) : destruido_(destruido) {
        tabla.Create(3, 7, nombre);
        TPagina p(5, 3, "Voltage");
        // Only variable 1 gets a name and a code; its neighbours stay unnamed for the test of
        // empty names.
        p.ObtVariable(1)->ModNombrevar("Phase 2");
        p.ObtVariable(1)->ValorVar = 65;
        tabla.ModPagina(&p, 0);
        TPagina q(2, 4, "Current");
        tabla.ModPagina(&q, 1);
    }
    // Reports its own run through the flag, so a test can tell that the derived destructor was
    // reached. The flag is optional.
    ~Generador() override {
        if (destruido_)
            *destruido_ = true;
    }
    // The overrides from here down do nothing: the tests ask only about the table, which the base
    // answers without a file.
    TFileMem* DameFichero() override { return nullptr; }
    TFileMem* ModFichero(TFileMem*) override { return nullptr; }
    void LeerValores(int, int, TValorMultiple*) override {}
    void LeerDefinicion(int, int, TValorMultiple*) override {}
    void LeerInfoRegistros(TValorMultiple*) override {}
    void LeerNombre(int, int, TValorMultiple*) override {}
    void LeerUnidades(int, int, TValorMultiple*) override {}
    void LeerTiempos(int, int, TValorMultiple*) override {}
    void LeerIntervalos(int, int, TValorMultiple*) override {}
    void LeerEtiquetas(int, int, TValorMultiple*) override {}
    void LeerDecimales(int, int, TValorMultiple*) override {}
    int Reservado1() override { return 0; }
    int Reservado2() override { return 0; }
    int Reservado3() override { return 0; }
    int Reservado4() override { return 0; }
    int Reservado5() override { return 0; }
    int Reservado6() override { return 0; }

private:
    // Not owned; the bool must outlive the generator, because the destructor writes to it.
    bool* destruido_;
};

} // namespace

TEST(TFileGen, PagesAndVariablesOfTheTable) {
    Generador g(nullptr, "/data/file.std-0");
    EXPECT_EQ(g.DameNumeroPaginas(), 3);
    EXPECT_EQ(g.DameNumeroTotalVariables(), 7);
    EXPECT_EQ(g.DameNombreTabla(), "/data/file.std-0");
    EXPECT_EQ(g.DameNombrePagina(1), "Current");
    EXPECT_EQ(g.DameNumeroVariables(0), 5);
    // A page without variables answers 0; -1 is kept for a page that does not exist.
    EXPECT_EQ(g.DameNumeroVariables(2), 0);
    EXPECT_EQ(g.DameNombreVariable(0, 1), "Phase 2");
    EXPECT_EQ(g.DameCodigoVariable(0, 1), 65);
    EXPECT_EQ(g.DameCodigoPagina(1), 4);
    EXPECT_EQ(g.DameCodigoPagina(2), 0);
}

TEST(TFileGen, QuestionsOutsideTheTable) {
    // The object is const, so this also fails to compile if one of these questions stops being a
    // const method.
    const Generador g;
    // 3 is the first index past the three pages.
    for (int pagina : {3, -1, 1000}) {
        EXPECT_EQ(g.DameNombrePagina(pagina), "") << pagina;
        EXPECT_EQ(g.DameNumeroVariables(pagina), -1) << pagina;
        EXPECT_EQ(g.DameCodigoPagina(pagina), -1) << pagina;
        EXPECT_EQ(g.DameNombreVariable(pagina, 0), "") << pagina;
        EXPECT_EQ(g.DameCodigoVariable(pagina, 0), -1) << pagina;
    }
    EXPECT_EQ(g.DameCodigoVariable(0, 99), -1);
    EXPECT_EQ(g.DameCodigoVariable(0, -1), -1);
    // An empty name can mean "unnamed" or "not there"; only the numeric answers, with their -1,
    // tell the two apart.
    EXPECT_EQ(g.DameNombreVariable(0, 0), "") << "a variable without a name";
    EXPECT_EQ(g.DameNombrePagina(2), "") << "a page without a name";
    EXPECT_EQ(g.DameNombreTabla(), "") << "a table without a name";
}

TEST(TFileGen, DeletedThroughTheBase) {
    bool destruido = false;
    TFileGen* g = new Generador(&destruido);
    // The pointer has the base type, so the derived destructor runs only because the base's
    // destructor is virtual.
    delete g;
    EXPECT_TRUE(destruido);
}
