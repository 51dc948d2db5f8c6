/*
 * Fills tables of named pages, each holding named variables, and reads them back by index, by name
 * and after the source is gone. driverTable hands over one table in three steps (shape, pages,
 * page names), and the first and last tests work on its result. The other tests build pages and
 * tables directly, to cover unset names, page assignment, growth and repeated creation. What ties
 * them together is ownership: the names and pages handed in are locals that change or die at once,
 * so the table has to hold its own copies.
 */
#include "framework/values/TTablaLogica.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Builds a table the way a file driver does: Create, a local page per index handed over, then the page names.
std::unique_ptr<TTablaLogica> driverTable() {
    auto t = std::make_unique<TTablaLogica>();
    t->Create(3, 64, "STD");
    // Page p gets p + 1 variables, so page 2 holds V2.0, V2.1 and V2.2. The differing counts
    // reveal a page stored under the wrong index.
    for (int p = 0; p < 3; ++p) {
        TPagina local(p + 1, 0, nullptr);
        for (int v = 0; v <= p; ++v) {
            char nombre[32];
            std::snprintf(nombre, sizeof nombre, "V%d.%d", p, v);
            local.ObtVariable(v)->ModNombrevar(nombre);
            // A variable that kept the pointer instead of the text would now read as a run of x.
            std::memset(nombre, 'x', sizeof nombre - 1); // the driver reuses its buffer at once
        }
        // The local page dies at the end of this pass, so ModPagina has to copy it together with
        // its variables.
        t->ModPagina(&local, p);
    }
    // The names go onto the pages the table holds, since the locals were built without a name and
    // no longer exist.
    const char* nombres[] = {"Voltage", "Current", "Power"};
    for (int p = 0; p < 3; ++p)
        t->ObtPagina(p)->ModNombrepag(nombres[p]);
    return t;
}

} // namespace

TEST(TTablaLogica, PagesAndVariablesByIndexAndName) {
    auto t = driverTable();
    EXPECT_EQ(t->NumPaginas, 3);
    EXPECT_EQ(t->ValorTabla, 64);
    EXPECT_EQ(t->Nomtabla, "STD");
    // Valid indexes run from 0 to the count minus one; both neighbours of that range answer null.
    EXPECT_EQ(t->ObtPagina(-1), nullptr);
    EXPECT_EQ(t->ObtPagina(3), nullptr);
    const TPagina* p2 = t->ObtPagina(2);
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p2->Nombrepag, "Power");
    EXPECT_EQ(p2->NumVariables(), 3);
    EXPECT_EQ(p2->Variables.size(), 3u);
    EXPECT_EQ(p2->ObtVariable(-1), nullptr);
    EXPECT_EQ(p2->ObtVariable(3), nullptr);
    EXPECT_EQ(p2->ObtVariable(1)->Nombrevar, "V2.1");

    char buf[16] = "";
    t->ObtNomtabla(buf, sizeof buf);
    EXPECT_STREQ(buf, "STD");
    p2->ObtVariable(2)->ObtNombrevar(buf, sizeof buf);
    EXPECT_STREQ(buf, "V2.2");
    // Three bytes hold two characters and the terminator, so V2.2 comes out as V2.
    char corto[3] = "zz";
    p2->ObtVariable(2)->ObtNombrevar(corto, sizeof corto); // cut to fit, terminated
    EXPECT_STREQ(corto, "V2");

    // Both fields start different from the source, so the copy has to overwrite the name and the
    // value.
    TVariable destino("old", 5);
    p2->ObtVariable(0, &destino);
    EXPECT_EQ(destino.Nombrevar, "V2.0");
    EXPECT_EQ(destino.ValorVar, 0);
    p2->ObtVariable(9, &destino); // bad index writes nothing
    p2->ObtVariable(0, nullptr);
    EXPECT_EQ(destino.Nombrevar, "V2.0");

    // Finding by name walks the lists the drivers publish.
    int found = -1;
    for (int i = 0; i < t->NumPaginas; ++i)
        if (t->ObtPagina(i)->Nombrepag == std::string("Current"))
            found = i;
    EXPECT_EQ(found, 1);
}

TEST(TTablaLogica, UnnamedVariablesLeaveTheBufferAlone) {
    TPagina p(3, 0, nullptr);
    EXPECT_EQ(p.NumVariables(), 3);
    EXPECT_FALSE(p.Nombrepag.has_value());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(p.ObtVariable(i)->Nombrevar.has_value());
        // An unset name is not an empty one: nothing is written, not even a terminator, so a
        // caller must initialise its buffer first.
        char buf[8] = "keep";
        p.ObtVariable(i)->ObtNombrevar(buf, sizeof buf);
        EXPECT_STREQ(buf, "keep");
    }
    // Passing null clears a name that was set.
    p.ModNombrepag("x");
    p.ModNombrepag(nullptr);
    EXPECT_FALSE(p.Nombrepag.has_value());
    p.ObtVariable(0)->ModNombrevar("a");
    p.ObtVariable(0)->ModNombrevar(nullptr);
    EXPECT_FALSE(p.ObtVariable(0)->Nombrevar.has_value());
}

TEST(TTablaLogica, AssigningAPageReplacesItsVariables) {
    TPagina dos(2, 7, "dos");
    dos.ObtVariable(1)->ModNombrevar("b");
    // Five variables replaced by two: leftovers of the old page would show in the count.
    TPagina cinco(5, 1, "cinco");
    cinco = dos;
    EXPECT_EQ(cinco.NumVariables(), 2);
    EXPECT_EQ(cinco.ValorPag, 7);
    EXPECT_EQ(cinco.Nombrepag, "dos");
    EXPECT_EQ(cinco.ObtVariable(1)->Nombrevar, "b");
    cinco = cinco;
    EXPECT_EQ(cinco.NumVariables(), 2);

    TVariable v("nuevo", 3);
    // With two variables only index 0 exists; index 2 and the null source are ignored.
    cinco.ModVariable(&v, 0);
    cinco.ModVariable(&v, 2);
    cinco.ModVariable(nullptr, 0);
    EXPECT_EQ(cinco.ObtVariable(0)->Nombrevar, "nuevo");
    EXPECT_EQ(cinco.ObtVariable(0)->ValorVar, 3);
    EXPECT_EQ(dos.ObtVariable(0)->Nombrevar, std::nullopt); // the source is untouched
    cinco.AfegVariable();
    EXPECT_EQ(cinco.NumVariables(), 3);
    EXPECT_FALSE(cinco.ObtVariable(2)->Nombrevar.has_value());
}

TEST(TTablaLogica, AfegPaginaAndCreateTwice) {
    TTablaLogica t(12, 22, "doce");
    for (int i = 0; i < 12; ++i) {
        TPagina p(i, 0, nullptr);
        t.ModPagina(&p, i);
        t.ObtPagina(i)->ModNombrepag(std::to_string(i).c_str());
    }
    // Growing must keep the twelve filled pages; the new one lands at index 12, unnamed and empty.
    t.AfegPagina();
    EXPECT_EQ(t.NumPaginas, 13);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(t.ObtPagina(i)->Nombrepag, std::to_string(i));
        EXPECT_EQ(t.ObtPagina(i)->NumVariables(), i);
    }
    EXPECT_FALSE(t.ObtPagina(12)->Nombrepag.has_value());
    EXPECT_EQ(t.ObtPagina(12)->NumVariables(), 0);

    TPagina p;
    t.ModPagina(&p, 13); // bad index
    t.ModPagina(nullptr, 0);
    EXPECT_EQ(t.ObtPagina(0)->Nombrepag, "0");

    // Each Create discards the earlier shape, and the null name of the second clears "segunda".
    t.Create(2, 60, "segunda");
    t.Create(4, 61, nullptr);
    EXPECT_EQ(t.NumPaginas, 4);
    EXPECT_EQ(t.ValorTabla, 61);
    EXPECT_FALSE(t.Nomtabla.has_value());
    EXPECT_EQ(t.ObtPagina(4), nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t.ObtPagina(i)->NumVariables(), 0);
    t.Create(-3, 0, "neg"); // no pages
    EXPECT_EQ(t.NumPaginas, 0);
    EXPECT_EQ(t.ObtPagina(0), nullptr);
}

TEST(TTablaLogica, ACopyStaysValidAfterTheSourceIsFreed) {
    auto t = driverTable();
    // Three ways to copy are tried: construction, assignment and the page out-parameter. The
    // source is freed before the reads, so a shared pointer would be left dangling.
    TTablaLogica copia(*t);
    TTablaLogica asignada;
    asignada = *t;
    TPagina pagina;
    t->ObtPagina(1, &pagina);
    t.reset();
    for (const TTablaLogica* c : {&copia, &asignada}) {
        EXPECT_EQ(c->NumPaginas, 3);
        EXPECT_EQ(c->Nomtabla, "STD");
        EXPECT_EQ(c->ObtPagina(2)->ObtVariable(2)->Nombrevar, "V2.2");
        EXPECT_EQ(c->ObtPagina(0)->Nombrepag, "Voltage");
    }
    EXPECT_EQ(pagina.Nombrepag, "Current");
    EXPECT_EQ(pagina.ObtVariable(1)->Nombrevar, "V1.1");
}
