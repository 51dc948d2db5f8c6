// The harmonics pages answer their own rows: what they are handed, and what their answer stops.
#include "drivers/std/series/stdnames.h"
#include "drivers/std/series/stdtimes.h"
#include "tests/drivers/std/names/namestest.h"

#include <gtest/gtest.h>

using namespace namestest;
using fx::stdfile::Lectura;

namespace {

// Claims category 35 (answering one marker integer) and lets everything else through; keeps what it was
// handed.
class Armonicas final : public fx::stdfile::LecturasArmonicas {
public:
    // Each read handed over, in call order, including those that are then declined.
    std::vector<Lectura> vistas;

    bool LeerNombre(const Lectura& l, TValorMultiple& r) override { return atender(l, r); }
    bool LeerUnidades(const Lectura& l, TValorMultiple& r) override { return atender(l, r); }
    bool LeerDecimales(const Lectura& l, TValorMultiple& r) override { return atender(l, r); }
    bool LeerTiempos(const Lectura& l, TValorMultiple& r) override { return atender(l, r); }
    bool LeerIntervalos(const Lectura& l, TValorMultiple& r) override { return atender(l, r); }
    bool LeerEtiquetas(const Lectura& l, TValorMultiple& r) override { return atender(l, r); }
    bool LeerDefinicion(const Lectura& l, TValorMultiple& r) override { return atender(l, r); }

private:
    // Shared by all seven reads. The result tells the caller whether the row has been answered:
    // after false, r must be untouched, because the general rules go on to fill the same object.
    bool atender(const Lectura& l, TValorMultiple& r) {
        // Recorded before the category is looked at, so the tests can also count the reads that
        // were let through.
        vistas.push_back(l);
        if (l.categoria != 35) return false;
        const int32_t marca = 35;
        r.EntrarValor(&marca, 4, 1, TIPO_ENTERO);
        return true;
    }
};

using Lector = void (*)(TFileGenSTD&, int, int, TValorMultiple&, fx::stdfile::LecturasArmonicas*);
// One free read function with its name for the failure messages. The flag says whether that read
// loads the user's choices afresh before it calls the hook.
struct Lectora {
    const char* nombre;
    Lector leer;
    bool recargaElecciones;
};
const Lectora kLectoras[] = {
    {"nombre", &fx::stdfile::LeerNombre, false},         {"unidades", &fx::stdfile::LeerUnidades, true},
    {"decimales", &fx::stdfile::LeerDecimales, true},    {"tiempos", &fx::stdfile::LeerTiempos, false},
    {"intervalos", &fx::stdfile::LeerIntervalos, false}, {"etiquetas", &fx::stdfile::LeerEtiquetas, true},
    {"definicion", &fx::stdfile::LeerDefinicion, false},
};

// Voltage L1 and a one-cycle voltage wave form: pages "Voltage" and "Harmonics".
fxfix::StdFile conOnda() {
    // The descriptor added to the variables and the value added to each record must match: 32
    // words are declared, so every record gets 32.
    fxfix::StdFile f = fichero({}, {4});
    f.variables.push_back(fxfix::arrayDesc(fxfix::WORDS, 6, 0)); // 32 words
    for (auto& r : f.records)
        r.values.push_back(fxfix::Words(32, 100));
    return f;
}

TEST(LecturasArmonicas, TheirRowsAreAnsweredByThemAndTheRestByTheGeneralRules) {
    auto g = generar(conOnda());
    ASSERT_GE(g->DamePagina(35), 0);
    // Set after the generator was built, so its stored choices still hold 0. Only units, decimals
    // and labels, which reload them, hand the hook a 4.
    ajuste("UNIDADV", 4);
    for (const Lectora& l : kLectoras) {
        Armonicas a;
        TValorMultiple propia;
        // Property 0 of the harmonics page. The hook must receive the page and property as asked,
        // plus the category and position they resolve to.
        l.leer(*g, g->DamePagina(35), 0, propia, &a);
        ASSERT_EQ(a.vistas.size(), 1u) << l.nombre;
        const Lectura& vista = a.vistas[0];
        EXPECT_EQ(vista.pagina, g->DamePagina(35));
        EXPECT_EQ(vista.propiedad, 0);
        EXPECT_EQ(vista.categoria, 35);
        EXPECT_EQ(vista.posicion, g->DamePosicion(35, 0));
        EXPECT_EQ(vista.elecciones.UNIDADV, l.recargaElecciones ? 4 : 0) << l.nombre;
        // A second array here would mean that the general rules ran on after the hook had
        // answered.
        ASSERT_EQ(propia.ObtNumArrays(), 1) << l.nombre; // only the hook's answer
        EXPECT_EQ(enteros(propia, 0), std::vector<int32_t>{35}) << l.nombre;

        // A read it lets through gets the general answer, the same as without a hook.
        const Celda v = celda(*g, 0, 4);
        TValorMultiple con, sin;
        l.leer(*g, v.pagina, v.variable, con, &a);
        l.leer(*g, v.pagina, v.variable, sin, nullptr);
        // The claimed read and the declined one make two; the read with a null hook has nothing to
        // record it.
        EXPECT_EQ(a.vistas.size(), 2u) << l.nombre;
        ASSERT_EQ(con.ObtNumArrays(), sin.ObtNumArrays()) << l.nombre;
        for (int i = 0; i < con.ObtNumArrays(); ++i) {
            EXPECT_EQ(tipo(con, i), tipo(sin, i)) << l.nombre;
            // Raw bytes are compared, so one check serves texts, integers and time stamps alike.
            EXPECT_EQ(crudo(con, i), crudo(sin, i)) << l.nombre;
        }
    }
}

TEST(LecturasArmonicas, TheGeneratorHandsItsOwnToEveryRead) {
    auto g = generar(conOnda());
    auto propias = std::make_unique<Armonicas>();
    // The generator takes ownership on the next line, so this plain pointer is kept to look at the
    // hook afterwards. It is valid only while g holds that hook.
    Armonicas* a = propias.get();
    g->ModLecturasArmonicas(std::move(propias));
    const int pagina = g->DamePagina(35);
    using Metodo = void (TFileGenSTD::*)(int, int, TValorMultiple*);
    const Metodo lecturas[] = {&TFileGenSTD::LeerNombre,     &TFileGenSTD::LeerUnidades,
                               &TFileGenSTD::LeerDecimales,  &TFileGenSTD::LeerTiempos,
                               &TFileGenSTD::LeerIntervalos, &TFileGenSTD::LeerEtiquetas,
                               &TFileGenSTD::LeerDefinicion};
    for (Metodo l : lecturas) {
        TValorMultiple r;
        (g.get()->*l)(pagina, 0, &r);
        ASSERT_EQ(r.ObtNumArrays(), 1);
        EXPECT_EQ(enteros(r, 0), std::vector<int32_t>{35});
    }
    // Every method reached the hook exactly once, so none of them answered by itself or asked
    // twice.
    EXPECT_EQ(a->vistas.size(), std::size(lecturas));
}

} // namespace
