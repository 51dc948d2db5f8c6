// The study parameters as the property pages read and write them.
#include "views/quality/ParametrosCalidad.h"

#include "framework/values/TValorMultiple.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace fx::quality;

// Four entries of 21 words: voltage share 95, band 7/10, Vn 230.0 V, marking thresholds 10/-1.
TValorMultiple parametros() {
    TValorMultiple p;
    for (int u = 0; u < 4; ++u) {
        std::vector<int32_t> w(21, 0);
        if (u == 0) {
            w[1] = 95;
            w[2] = 7;
            w[3] = 10;
            w[4] = 2300;
            w[5] = 10;
            w[6] = -1;
        }
        // All four entries start with grouping 2, so finding 5 later shows that each one was
        // rewritten.
        w[20] = 2;
        p.EntrarValor(w.data(), 4, 21, TIPO_ENTERO);
    }
    return p;
}

// Each case starts from a fresh set, so a refused text shows as the word's starting value: 95, 7
// or 10 in the voltage entry, 0 in the flicker entry. An empty share is not refused; it is stored
// as 0.
TEST(ParametrosCalidad, SettersTestTheirTexts) {
    struct Caso {
        const char* nombre;
        void (*mod)(TValorMultiple&, const char*);
        const char* texto;
        int elemento, entrada;
        int32_t esperado;
    };
    // Band and threshold check each other: with the threshold at 10 a lower band of 8 passes and
    // 10 does not, and with the band at 7 a threshold of 12 passes and 5 does not. A threshold of
    // 0 is stored as -1, which means off. The window needs two digits a part: 02:00:00 gives 2 *
    // 3600 = 7200.
    const Caso casos[] = {
        {"share 100", ModOkTension, "100", 0, 1, 100},
        {"share 1000", ModOkTension, "1000", 0, 1, 95},
        {"share 95%", ModOkTension, "95%", 0, 1, 95},
        {"share 9.5", ModOkTension, "9.5", 0, 1, 95},
        {"share empty", ModOkTension, "", 0, 1, 0},
        {"lower band under its threshold", ModMinimoTension, "8", 0, 2, 8},
        {"lower band at its threshold", ModMinimoTension, "10", 0, 2, 7},
        {"upper band without threshold", ModMaximoTension, "100", 0, 3, 100},
        {"threshold off", ModMarcaMinimoTension, "0", 0, 5, -1},
        {"threshold within the band", ModMarcaMinimoTension, "5", 0, 5, 10},
        {"threshold above the band", ModMarcaMinimoTension, "12", 0, 5, 12},
        {"window two hours", ModVentanaPlt, "02:00:00", 1, 3, 7200},
        {"window one-digit hour", ModVentanaPlt, "2:00:00", 1, 3, 0},
        {"window hour 24", ModVentanaPlt, "24:00:00", 1, 3, 0},
        {"window minute 60", ModVentanaPlt, "00:60:00", 1, 3, 0},
        {"flicker share", ModOkFlicker, "90", 1, 1, 90},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        TValorMultiple p = parametros();
        k.mod(p, k.texto);
        EXPECT_EQ(Entrada(p, k.elemento, k.entrada), k.esperado);
    }
}

TEST(ParametrosCalidad, DecimalSettersRewriteTheSeparator) {
    struct Caso {
        const char* nombre;
        void (*mod)(TValorMultiple&, char*);
        std::string texto, despues;
        int elemento, entrada;
        int32_t esperado;
    };
    // The stored words are scaled integers: 230,5 V times 10 is 2305, a Plt of 1 times 1000 is
    // 1000, and an unbalance of 2,5 times 10 is 25.
    const Caso casos[] = {
        {"nominal 230,5", ModTensionNominal, "230,5", "230.5", 0, 4, 2305},
        {"nominal a million", ModTensionNominal, "1000000", "1000000", 0, 4, 2300},
        {"nominal two separators", ModTensionNominal, "2,3.0", "2.3.0", 0, 4, 2300},
        {"Plt 1", ModMaximoPlt, "1", "1", 1, 2, 1000},
        {"Plt 10", ModMaximoPlt, "10", "10", 1, 2, 0},
        {"unbalance 2,5", ModMaximoDesequilibrio, "2,5", "2.5", 3, 2, 25},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        TValorMultiple p = parametros();
        // The setters write into the text they are given, so each case needs a writable,
        // zero-terminated copy. The comma becomes a point even when the value is then refused:
        // 2,3.0 comes back as 2.3.0 while the word keeps 2300.
        std::vector<char> texto(k.texto.begin(), k.texto.end());
        texto.push_back('\0');
        k.mod(p, texto.data());
        EXPECT_EQ(std::string(texto.data()), k.despues);
        EXPECT_EQ(Entrada(p, k.elemento, k.entrada), k.esperado);
    }
}

TEST(ParametrosCalidad, GettersAndTheGrouping) {
    TValorMultiple p = parametros();
    EXPECT_EQ(DameTensionNominal(p), "230.0");
    EXPECT_EQ(DameMarcaMaximoTension(p), "");
    EXPECT_EQ(DameMarcaMinimoTension(p), "10");
    PonerEntrada(p, 1, 3, 7200);
    EXPECT_EQ(DameVentanaPlt(p), "02:00:00");
    PonerEntrada(p, 1, 2, 1000);
    EXPECT_EQ(DameMaximoPlt(p), "1.00");
    PonerEntrada(p, 0, 1, 123456); // a stored value no text buffer would hold
    EXPECT_EQ(DameOkTension(p), "123456");
    ModAgrupacion(p, 5);
    for (int e = 0; e < 4; ++e)
        EXPECT_EQ(Entrada(p, e, 20), 5);
    EXPECT_EQ(DameAgrupacion(p), 5);
    // Entries run from 0 to 3 and words from 0 to 20, so 4 and 21 are the first indexes out of
    // range.
    EXPECT_FALSE(PonerEntrada(p, 4, 0, 1));
    EXPECT_FALSE(PonerEntrada(p, 0, 21, 1));
}

} // namespace
