// The export packs as the text export reads them (600-606).
#include "tests/drivers/std/reports/informestest.h"


#include <gtest/gtest.h>

#include <stdexcept>

using namespace informestest;
using fx::stdfile::InformesSTD;

namespace {

using Enteros = std::vector<int32_t>;

Enteros pack(const InformesSTD& i, int n) {
    TValorMultiple r;
    i.LeerPropiedadesPack(n, r);
    if (r.ObtNumArrays() == 0)
        return {-999};
    EXPECT_EQ(tipo(r), TIPO_ENTERO);
    return enteros(r);
}

std::string nombrePack(const InformesSTD& i, int n) {
    TValorMultiple r;
    i.LeerNombrePack(n, r);
    return r.ObtNumArrays() == 1 ? cadena(r) : "<none>";
}

// Page 13000 with each property.
Enteros armonicos(std::initializer_list<int> propiedades, int mas = 0) {
    // mas is the phase index added to each property: {5000, 8000} with 2 gives 13000, 5002, 13000,
    // 8002.
    Enteros v;
    for (int p : propiedades) {
        v.push_back(13000);
        v.push_back(p + mas);
    }
    return v;
}

TEST(InformePacks, AntesDeCargarUnoSolo) {
    InformesSTD i;
    EXPECT_EQ(i.DameNumeroPacks(), 1);
    EXPECT_EQ(i.DameNumeroTablas(), 0);
}

TEST(InformePacks, CuantosSegunLosArmonicosDelFichero) {
    struct Caso {
        std::vector<int> arrays;
        int packs;
    };
    // One pack is always counted, array 0 adds 3, 143 adds 1 and 156 adds 3, so {0, 143, 156}
    // gives 1 + 3 + 1 + 3 = 8. 143 counts without the phase arrays too: 1 + 1 = 2.
    for (const Caso& k : {Caso{{}, 1}, Caso{{0}, 4}, Caso{{0, 143}, 5}, Caso{{0, 156}, 7}, Caso{{0, 143, 156}, 8},
                          Caso{{143}, 2}}) {
        Cargado c = cargar(fichero({4}, {}, k.arrays));
        EXPECT_EQ(c.informes.DameNumeroPacks(), k.packs) << k.arrays.size();
    }
    Cargado c = cargar(fichero({4}, {}, {0, 143, 156}));
    c.informes.Vaciar();
    EXPECT_EQ(c.informes.DameNumeroPacks(), 1);
}

TEST(InformePacks, DatosGeneralesYArmonicosPorFase) {
    // Pages: 0 voltage, 1 frequency (two variables), 2 the harmonics summary, which no pack lists.
    Cargado c = cargar(fichero({4, 44, 55}, {}, {0, 143, 156}));
    // The list is pairs of page and property: -2/3 for the period, -4 with 1 to 4 for the unit
    // columns, then the file's own 0/0, 1/0 and 1/1.
    EXPECT_EQ(pack(c.informes, 0), (Enteros{-2, 3, -4, 1, -4, 2, -4, 3, -4, 4, 0, 0, 1, 0, 1, 1}));
    // Each voltage property has its current 3 above it, as 5000 and 5003. Adding the phase index
    // keeps the pair: for phase 3 they become 5002 and 5005.
    const auto fase = {5000, 8000, 5003, 8003, 6000, 6003, 7000, 7003, 3000, 3003, 2000, 2003};
    EXPECT_EQ(pack(c.informes, 1), armonicos(fase));
    EXPECT_EQ(pack(c.informes, 3), armonicos(fase, 2));
    // The neutral has one property per quantity, 6 above the base, and none from the 2000 series.
    EXPECT_EQ(pack(c.informes, 4), armonicos({5006, 8006, 6006, 7006, 3006}));
    // The 1000 series takes the place of 5000, and the 8000 and 3000 series are left out.
    const auto inter = {1000, 1003, 6000, 6003, 7000, 7003, 2000, 2003};
    EXPECT_EQ(pack(c.informes, 5), armonicos(inter));
    EXPECT_EQ(pack(c.informes, 7), armonicos(inter, 2));
    for (int n : {-1, 8, 100})
        EXPECT_EQ(pack(c.informes, n), Enteros{-999}) << n;

    EXPECT_EQ(nombrePack(c.informes, 0), "General Data");
    EXPECT_EQ(nombrePack(c.informes, 2), "Harmonics phase 2");
    EXPECT_EQ(nombrePack(c.informes, 4), "Neutral current harmonics");
    EXPECT_EQ(nombrePack(c.informes, 5), "Interharmonics phase 1");
    EXPECT_EQ(nombrePack(c.informes, 7), "Interharmonics phase 3");
    EXPECT_EQ(nombrePack(c.informes, 8), "<none>");
    EXPECT_EQ(nombrePack(c.informes, -1), "<none>");
}

TEST(InformePacks, SinArmonicosDelNeutroElCuatroEsElPrimeroDeInterarmonicos) {
    Cargado c = cargar(fichero({4}, {}, {0, 156}));
    const auto inter = {1000, 1003, 6000, 6003, 7000, 7003, 2000, 2003};
    // Without sub-code 143 there is no neutral pack, so the interharmonics move from 5-7 down to
    // 4-6 and number 7 has nothing.
    EXPECT_EQ(pack(c.informes, 4), armonicos(inter));
    EXPECT_EQ(pack(c.informes, 6), armonicos(inter, 2));
    EXPECT_EQ(pack(c.informes, 7), Enteros{-999});
    EXPECT_EQ(nombrePack(c.informes, 4), "Interharmonics phase 1");
    EXPECT_EQ(nombrePack(c.informes, 6), "Interharmonics phase 3");

    Cargado d = cargar(fichero({4}));
    // This file has a single pack, but the name does not depend on that count: 3 still names a
    // harmonics phase and 4 gives the general name.
    EXPECT_EQ(nombrePack(d.informes, 4), "General Data");
    EXPECT_EQ(nombrePack(d.informes, 3), "Harmonics phase 3");
}

std::string columna(int pagina, int propiedad) {
    TValorMultiple r;
    fx::stdfile::LeerNombreColumna(
        pagina, propiedad, [](int p) { return "P" + std::to_string(p); },
        [](int p, int q) { return "V" + std::to_string(p) + "." + std::to_string(q); }, r);
    EXPECT_EQ(r.ObtNumArrays(), 1);
    return cadena(r);
}

TEST(InformeColumnas, NombresPorPagina) {
    // The negative pages tried here have names of their own, with nothing from the two functions.
    // Pages -3 and -1 give an empty text, which is still appended as a value.
    EXPECT_EQ(columna(-2, 7), "Period");
    EXPECT_EQ(columna(-4, 1), "Unit V");
    EXPECT_EQ(columna(-4, 2), "Unit A");
    EXPECT_EQ(columna(-4, 3), "Unit W");
    EXPECT_EQ(columna(-4, 0), "Unit An");
    EXPECT_EQ(columna(-4, 9), "Unit An");
    EXPECT_EQ(columna(-3, 0), "");
    EXPECT_EQ(columna(-1, -1), "");
    EXPECT_EQ(columna(2, 5), "P2/V2.5");
    // The name follows the setting at the time of the call. 6004 is 6003 + 1, the current of phase
    // 2, named with d for 1 and THD for 0.
    ajuste("UNIDADDISTORSION", 1);
    EXPECT_EQ(columna(13000, 6004), "d In phase 2");
    ajuste("UNIDADDISTORSION", 0);
    EXPECT_EQ(columna(13000, 6004), "THD In phase 2");
}

TEST(InformeColumnas, UnaPaginaQueNoExisteFallaComoLasPaginasDelDriver) {
    TValorMultiple r;
    bool propiedad = false;
    // The page's name is asked for first. Its exception must come through before the second
    // function runs or anything is appended, so r stays empty.
    EXPECT_THROW(fx::stdfile::LeerNombreColumna(
                     7, 0, [](int) -> std::string { throw std::out_of_range("page"); },
                     [&](int, int) {
                         propiedad = true;
                         return std::string();
                     },
                     r),
                 std::out_of_range);
    EXPECT_FALSE(propiedad);
    EXPECT_EQ(r.ObtNumArrays(), 0);
}

TEST(InformeColumnas, NombresDeLosArmonicos) {
    struct Caso {
        int propiedad, d;
        const char* nombre;
    };
    // The thousands pick the quantity; the rest is 0 to 2 for Vn, 3 to 5 for In and 6 for the
    // neutral, so 6001 is THD, Vn, phase 2. The 1000 and 2000 series have no neutral, and 4999 and
    // 9000 are in no series: all four give an empty name. A d of 1 or 3 alike turns THD into d.
    for (const Caso& k : {Caso{5000, 0, "Harmonics Vn phase 1"}, Caso{5005, 0, "Harmonics In phase 3"},
                          Caso{8003, 0, "Disphase In phase 1"}, Caso{6001, 0, "THD Vn phase 2"},
                          Caso{6001, 1, "d Vn phase 2"}, Caso{7002, 0, "RMS Vn phase 3"},
                          Caso{3004, 0, "Fundamental In phase 2"}, Caso{2000, 0, "Fundamental disphase Vn phase 1"},
                          Caso{2003, 0, "Fundamental disphase In phase 1"},
                          Caso{1005, 0, "Interharmonics In phase 3"}, Caso{3006, 0, "Neutral current fundamental"},
                          Caso{5006, 0, "Neutral current harmonics"}, Caso{6006, 0, "Neutral current THD"},
                          Caso{6006, 3, "Neutral current d"}, Caso{7006, 0, "Neutral current RMS"},
                          Caso{8006, 0, "Neutral current disphase"}, Caso{2006, 0, ""}, Caso{1006, 0, ""},
                          Caso{9000, 0, ""}, Caso{4999, 0, ""}})
        EXPECT_EQ(fx::stdfile::NombreColumnaArmonicos(k.propiedad, k.d), k.nombre) << k.propiedad << " " << k.d;
}

TEST(InformeColumnas, Clases) {
    // Pages: 0 voltage, 1 the distribution curve of L1, 2 leakages.
    fxfix::StdFile f = fichero({4}, {}, {6, 154});
    Cargado c = cargar(f);
    struct Caso {
        int pagina, propiedad, clase;
    };
    // Page -4 outweighs the property: 5003 gives 7 there. On page 0 the property 5001 is still
    // class 2, but 1003 falls back to 1, while on page 13000 it gives 5. 1007 is past the named
    // properties of its series and gives 1.
    for (const Caso& k : {Caso{-4, 1, 7}, Caso{-4, 5003, 7}, Caso{1, 0, 4}, Caso{2, 0, 4}, Caso{13000, 5002, 2},
                          Caso{13000, 8006, 3}, Caso{13000, 1003, 5}, Caso{13000, 3000, 1}, Caso{0, 1003, 1},
                          Caso{0, 5001, 2}, Caso{0, 0, 1}, Caso{-2, 3, 1}, Caso{13000, 1007, 1}})
        EXPECT_EQ(fx::stdfile::ClaseColumna(*c.gen, k.pagina, k.propiedad), k.clase)
            << k.pagina << " " << k.propiedad;
}

} // namespace
