// Display names: the file's name and the page and variable names of the logical table.
#include "drivers/std/reader/TFileSTD.h"
#include "drivers/std/series/stdnames.h"
#include "tests/drivers/std/names/namestest.h"

#include <gtest/gtest.h>

using namespace namestest;
using fx::stdfile::LeerNombre;

namespace {

// Phase voltages L1-L3 and current L1 of two ten-minute records.
fxfix::StdFile tensiones() {
    fxfix::StdFile f;
    // Record values are matched to `variables` by position, so the time word of code 313 comes
    // first and each record lists its voltages and current in the order of the descriptors.
    f.header = {{fxfix::desc(fxfix::U16, 300), 2000}};
    f.variables = {fxfix::desc(fxfix::U32, 313), fxfix::desc(fxfix::U16, 4), fxfix::desc(fxfix::U16, 5),
                   fxfix::desc(fxfix::U16, 6), fxfix::desc(fxfix::U16, 8)};
    f.records = {fxfix::Record({tw(2023, 5, 1, 0, 0, 0), 2300, 2310, 2320, 50}),
                 fxfix::Record({tw(2023, 5, 1, 0, 10, 0), 2301, 2311, 2321, 51})};
    return f;
}

TEST(NombreFichero, TakesTheTextAfterTheLastSeparatorOfEitherKind) {
    struct Caso {
        const char* ruta;
        const char* nombre;
    };
    const Caso casos[] = {
        {"C:\\MEDIDAS\\FILE.STD", "FILE.STD"},
        {"/home/u/data/FILE.STD", "FILE.STD"},
        {"C:\\a/b\\FILE.STD", "FILE.STD"},
        {"D:/a\\b/FILE.STD", "FILE.STD"},
        {"FILE.STD", "FILE.STD"},
        {"dir/", ""},
    };
    // The failure message carries the path, since several cases share one expected name. "dir/"
    // ends in a separator, so the text after it is empty and not "dir".
    for (const Caso& c : casos)
        EXPECT_EQ(fx::stdfile::NombreFichero(c.ruta), c.nombre) << c.ruta;
}

TEST(FormasNombre, XFandFPV) {
    EXPECT_EQ(fx::stdfile::FormaXF("Harmonics", "FILE.STD"), "Harmonics (FILE.STD)");
    EXPECT_EQ(fx::stdfile::FormaFPV("FILE.STD", "Voltage", "Phase 1"), "FILE.STD (Voltage: Phase 1)");
}

TEST(LeerNombre, FPVWithTheFileNameWhateverTheSeparatorsOfItsPath) {
    auto g = generar(tensiones());
    const Celda v1 = celda(*g, 0, 4);
    for (const char* ruta : {"", "C:\\MEDIDAS\\FILE.STD", "/srv/medidas/FILE.STD", "FILE.STD"}) {
        // The empty path skips the renaming, so the first pass reads the name from the path that
        // `generar` used; the later passes change the stored name and must give the same text.
        if (*ruta) g->Fichero().ModNombre(ruta);
        TValorMultiple r;
        LeerNombre(*g, v1.pagina, v1.variable, r);
        ASSERT_EQ(r.ObtNumArrays(), 1) << ruta;
        EXPECT_EQ(tipo(r, 0), TIPO_TEXTO);
        // Without a terminating zero: the count is the text's length.
        EXPECT_EQ(texto(r, 0), "FILE.STD (Voltage: Phase 1)") << ruta;
        // 8 characters of FILE.STD plus 19 of " (Voltage: Phase 1)" make 27; a counted closing
        // zero would make it 28.
        EXPECT_EQ(numero(r, 0), 27);
    }
}

TEST(LeerNombre, CalculatedVariablesAndOtherPagesKeepTheirTableNames) {
    auto g = generar(tensiones(), "week.std");
    struct Caso {
        int categoria, posicion;
        const char* nombre;
    };
    // Slot 7 is calculated, as the fixture stores voltages L1-L3 alone; slot 0 of category 3 is
    // the stored current, code 8.
    const Caso casos[] = {
        {0, 7, "week.std (Voltage: Triphasic ~)"},
        {3, 0, "week.std (Current: L1)"},
    };
    for (const Caso& c : casos) {
        const Celda v = celda(*g, c.categoria, c.posicion);
        TValorMultiple r;
        LeerNombre(*g, v.pagina, v.variable, r);
        EXPECT_EQ(texto(r, 0), c.nombre);
    }
}

} // namespace
