// The stamps a study's variables share: the repeats of one driver's answer read the block kept first, another
// driver's or other stamps keep their own, and a shared entry rewritten or a list copied leaves the rest whole.
#include "views/quality/plugin/TiemposCompartidos.h"

#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "tests/views/quality/Estudio.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void entrar(TValorMultiple& l, const std::vector<TTiempo>& t) {
    l.EntrarValor(t.data(), sizeof(TTiempo), static_cast<int>(t.size()), TIPO_TIEMPO);
}

std::vector<TTiempo> leer(TValorMultiple& l, int i) {
    l.Posicionar(i);
    int talla = 0, n = 0;
    const auto* p = static_cast<const TTiempo*>(l.DamePuntero(&talla, &n));
    return p ? std::vector<TTiempo>(p, p + n) : std::vector<TTiempo>();
}

const void* bloque(TValorMultiple& l, int i) {
    l.Posicionar(i);
    return l.DamePuntero();
}

TEST(TiemposCompartidos, RepeatsOfOneDriverReadOneBlock) {
    const std::vector<TTiempo> a = fxtest::serie(fxtest::T(2024, 1, 1), 60, 1000);
    std::vector<TTiempo> b = a;
    b[999].SumarSegundos(1);
    auto* uno = reinterpret_cast<DrivFlex*>(0x10);
    auto* otro = reinterpret_cast<DrivFlex*>(0x20);
    TValorMultiple tiempos, registro;
    TiemposCompartidos c;
    // Driver one: a, a, b (the last stamp differs), and a again in the page -1 list; driver two: a.
    for (const std::vector<TTiempo>* t : std::vector<const std::vector<TTiempo>*>{&a, &a, &b}) {
        entrar(tiempos, *t);
        c.Anotar(uno, tiempos, tiempos.ObtNumArrays() - 1);
    }
    entrar(tiempos, a);
    c.Anotar(otro, tiempos, 3);
    entrar(registro, a);
    c.Anotar(uno, registro, 0);
    EXPECT_EQ(leer(tiempos, 1), std::vector<TTiempo>()); // emptied until the lists are merged
    c.Compartir();

    ASSERT_EQ(tiempos.ObtNumArrays(), 4);
    ASSERT_EQ(registro.ObtNumArrays(), 1);
    EXPECT_EQ(bloque(tiempos, 0), bloque(tiempos, 1));
    EXPECT_EQ(bloque(tiempos, 0), bloque(registro, 0));
    EXPECT_NE(bloque(tiempos, 2), bloque(tiempos, 0));
    EXPECT_NE(bloque(tiempos, 3), bloque(tiempos, 0));
    for (int i : {0, 1, 3})
        EXPECT_EQ(leer(tiempos, i), a) << i;
    EXPECT_EQ(leer(tiempos, 2), b);
    EXPECT_EQ(leer(registro, 0), a);
    tiempos.Posicionar(1);
    EXPECT_EQ(tiempos.DameBytes(), a.size() * sizeof(TTiempo));
    EXPECT_EQ(tiempos.DameTipo(), TIPO_TIEMPO);

    // A copy of the list holds bytes of its own; an entry rewritten takes its own block, the others stay.
    TValorMultiple copia(tiempos);
    EXPECT_NE(bloque(copia, 1), bloque(tiempos, 1));
    EXPECT_EQ(leer(copia, 1), a);
    tiempos.Posicionar(0);
    tiempos.ObtArray()->EntrarValor(b.data(), sizeof(TTiempo), static_cast<int>(b.size()), TIPO_TIEMPO);
    EXPECT_EQ(leer(tiempos, 0), b);
    EXPECT_EQ(leer(tiempos, 1), a);
    EXPECT_EQ(leer(registro, 0), a);
    tiempos.Posicionar(1);
    tiempos.ObtArray()->DeleteAll();
    EXPECT_EQ(leer(registro, 0), a);
}

} // namespace
