/*
 * Works out which pages and variables an STD file offers and publishes them as a logical table. A
 * fixed table maps descriptor codes to cells of a grid of categories and slots. Construir marks
 * the cells the header describes, adds those that can be calculated or summarised, and only then
 * counts them and numbers the occupied categories as pages. The look-ups translate between page
 * and variable indices, which skip empty cells, and categories and slots, which are fixed. They
 * depend on those final counts, so cells must not change after Construir.
 */
#include "drivers/std/catalogue/stdcatalogue.h"

#include "drivers/common/drivercommands.h"
#include "drivers/std/reader/TFileSTD.h"
#include "drivers/std/reader/stdformat.h"
#include "drivers/std/reader/stdrecords.h"
#include "drivers/std/catalogue/stdtextos.h"
#include "drivers/std/reader/textos.h"
#include "framework/values/TTablaLogica.h"
#include "framework/values/TValor.h"
#include "platform/numbers.h"
#include "platform/strings.h"

#include <bitset>

namespace fx::stdfile {

namespace {

// A run of consecutive codes (or array sub-codes) on consecutive slots of one category.
struct Tramo {
    // Both ends belong to the run, and posicion is the slot of desde; the slots of the other codes
    // follow from their distance to it.
    int16_t desde, hasta;
    int8_t categoria, posicion;
    bool array = false;
    bool fueraDeLimites = false; // maps only when the out-of-limits counters are published
};

constexpr bool A = true;  // array sub-codes
constexpr bool L = true;  // out-of-limits counters

// Each entry gives first code, last code, category and first slot: {905, 964, 23, 3} puts code 905
// on slot 3 and code 964 on slot 62 of category 23. A new run must not overlap another in codes or
// in slots, since the later entry would replace the earlier in the look-ups.
constexpr Tramo kTramos[] = {
    {0, 7, 0, 0},       {56, 58, 0, 8},       {1006, 1008, 0, 11},  {1015, 1015, 0, 14},
    {100, 107, 1, 0},   {156, 158, 1, 8},     {1106, 1108, 1, 11},  {1115, 1115, 1, 14},
    {200, 207, 2, 0},   {256, 258, 2, 8},     {1206, 1208, 2, 11},  {1215, 1215, 2, 14},
    {8, 11, 3, 0},      {59, 59, 3, 4},       {108, 111, 4, 0},     {159, 159, 4, 4},
    {208, 211, 5, 0},   {259, 259, 5, 4},
    {12, 19, 6, 0},     {112, 119, 7, 0},     {212, 219, 8, 0},
    {20, 27, 9, 0},     {120, 127, 10, 0},    {220, 227, 11, 0},
    {28, 35, 12, 0},    {128, 135, 13, 0},    {228, 235, 14, 0},
    {36, 43, 15, 0},    {136, 143, 16, 0},    {236, 243, 17, 0},
    {44, 44, 18, 0},    {144, 144, 18, 1},    {244, 244, 18, 2},
    {55, 55, 18, 3},    {155, 155, 18, 4},    {255, 255, 18, 5},
    {1009, 1011, 19, 0}, {45, 45, 19, 3},
    {46, 51, 20, 0},
    {52, 54, 21, 0},    {152, 154, 21, 3},    {252, 254, 21, 6},
    {1012, 1014, 21, 9}, {1112, 1114, 21, 12}, {1212, 1214, 21, 15},
    {60, 62, 22, 0},
    {63, 65, 23, 0},    {905, 964, 23, 3},
    {66, 80, 24, 0},    {81, 81, 25, 0},      {182, 184, 26, 0},
    {85, 99, 27, 0},    {331, 333, 27, 15},
    {501, 549, 28, 2},  {551, 599, 29, 2},    {601, 649, 30, 2},
    {651, 699, 31, 2},  {701, 749, 32, 2},    {751, 799, 33, 2},
    {1000, 1001, 36, 0}, {1100, 1101, 36, 2}, {1200, 1201, 36, 4},
    {146, 151, 38, 0},  {246, 251, 39, 0},
    {500, 500, 40, 0},  {550, 550, 40, 1},    {600, 600, 40, 2},
    {650, 650, 40, 3},  {700, 700, 40, 4},    {750, 750, 40, 5},
    {809, 811, 41, 0},  {812, 814, 41, 3, false, L},
    {803, 805, 42, 0},  {806, 808, 42, 3, false, L},
    {817, 820, 45, 0},
    {1109, 1111, 46, 0}, {145, 145, 46, 3},   {1209, 1211, 47, 0},  {245, 245, 47, 3},
    {1300, 1349, 48, 0}, {1350, 1399, 49, 0}, {1400, 1449, 50, 0},
    {1450, 1499, 51, 0}, {1500, 1549, 52, 0}, {1550, 1599, 53, 0},
    {6, 54, 67, 0, A},  {55, 103, 68, 0, A},  {104, 142, 69, 0, A}, {144, 153, 69, 39, A},
    {825, 828, 70, 0},  {851, 854, 70, 4},    {829, 832, 71, 0},    {855, 858, 71, 4},
    {833, 836, 72, 0},  {859, 862, 72, 4},    {837, 840, 73, 0},    {863, 866, 73, 4},
    {841, 843, 74, 0},  {867, 869, 74, 3},    {844, 846, 75, 0},    {870, 872, 75, 3},
    {848, 850, 76, 0},  {879, 879, 76, 3},    {874, 876, 76, 4},    {880, 880, 76, 7},
    {847, 847, 77, 0},  {873, 873, 77, 1},
    {877, 878, 78, 0},  {881, 889, 78, 2},
    {1029, 1029, 79, 0}, {1129, 1129, 79, 1}, {1229, 1229, 79, 2},
    {312, 312, 80, 0},
    {154, 155, 81, 0, A},
};

// The table as look-ups both ways, built once.
struct Mapa {
    // Codes and array sub-codes are numbered separately, so number 6 is one thing as a code and
    // another as a sub-code. The pointers refer to kTramos, which lives as long as the program.
    const Tramo* codigos[4096] = {};
    const Tramo* arrays[256] = {};
    int16_t inverso[kCategorias][kPosiciones];

    // The inverse is filled with -1 first because 0 is a real code, that of category 0, slot 0.
    Mapa() {
        for (auto& fila : inverso)
            for (auto& c : fila)
                c = -1;
        for (const Tramo& t : kTramos)
            for (int c = t.desde; c <= t.hasta; ++c) {
                (t.array ? arrays[c] : codigos[c]) = &t;
                inverso[t.categoria][t.posicion + c - t.desde] = static_cast<int16_t>(c);
            }
    }
};

const Mapa& mapa() {
    // Built on the first call and only read afterwards; the language makes that first construction
    // happen once even with several threads.
    static const Mapa m;
    return m;
}

bool dentro(int categoria, int posicion) {
    return categoria >= 0 && categoria < kCategorias && posicion >= 0 && posicion < kPosiciones;
}

} // namespace

// Finds the run that holds the descriptor's code and adds the code's distance from the run's start
// to its first slot. Code 1007 lies in the run 1006 to 1008 that starts at slot 11 of category 0,
// so it lands on slot 12. The descriptor 0x3000, codes without a run, and out-of-limits counters
// when these are not wanted give an empty cell.
Celda MapearDescriptor(int descriptor, bool fueraDeLimites) {
    const uint16_t d = static_cast<uint16_t>(descriptor);
    if (d == 0x3000)
        return {};
    const bool array = tipoDe(d) == kArrayCorto;
    const Tramo* t = array ? mapa().arrays[subcodigoDe(d)] : mapa().codigos[codigoDe(d)];
    if (!t || (t->fueraDeLimites && !fueraDeLimites))
        return {};
    const int codigo = array ? subcodigoDe(d) : codigoDe(d);
    return {t->categoria, t->posicion + codigo - t->desde};
}

// For the array categories 67 to 69 and 81 the answer is a sub-code, not a code, and the caller
// has to know which. Cells that no descriptor fills, such as those of categories 34, 35 and 37,
// give -1, as do positions outside the grid.
int CategoriaACodigo(int categoria, int posicion) {
    return dentro(categoria, posicion) ? mapa().inverso[categoria][posicion] : -1;
}

// Gives the text identifier of a slot's name, or -1 when it has none. It works by slot and not by
// variable index, so a name does not depend on which other slots the file fills.
int RecursoNombreVariable(int c, int s) {
    if (!dentro(c, s))
        return -1;
    // The base is added to the slot itself, not to its distance from desde: slots 8 to 10 with
    // base 31061 give 31069 to 31071. Moving a run to other slots therefore means changing its
    // base too.
    auto tramo = [s](int desde, int hasta, int base) { return s >= desde && s <= hasta ? base + s : -1; };
    auto primero = [](std::initializer_list<int> ids) {
        for (int id : ids)
            if (id >= 0)
                return id;
        return -1;
    };
    switch (c) {
    case 0: case 1: case 2:
        // Slots 11 to 13 come out at 31003 to 31005, the same names as slots 0 to 2.
        return primero({tramo(0, 7, 31003), tramo(8, 10, 31061), tramo(11, 13, 30992), s == 14 ? 31174 : -1});
    case 3: case 4: case 5:
        return primero({tramo(0, 3, 31011), s == 4 ? 31175 : -1});
    case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17:
        return tramo(0, 7, 31015);
    case 18:
        return s <= 5 ? 31023 + s % 3 : -1;
    case 19:
        return primero({tramo(0, 2, 31007), s == 3 ? 31169 : -1});
    case 20: case 38: case 39:
        return tramo(0, 5, 31026);
    case 21:
        return tramo(0, 17, 31176);
    case 22:
        return tramo(0, 2, 31007);
    case 23:
        return primero({tramo(0, 2, 31011), tramo(3, 62, 31227)});
    case 24:
        return tramo(0, 14, 31035);
    case 25:
        return s == 0 ? 31050 : -1;
    case 26:
        return tramo(0, 2, 31011);
    case 27:
        return primero({tramo(0, 14, 31051), tramo(15, 17, 31057)});
    case 28: case 29: case 30: case 31: case 32: case 33:
        return tramo(2, 50, 31073);
    case 34:
        return primero({tramo(0, 1, 31125), tramo(2, 3, 31226)});
    case 35:
        return primero({tramo(0, 1, 31134), tramo(2, 3, 31147), tramo(4, 5, 31168), s == 6 ? 31290 : -1});
    case 36:
        return tramo(0, 5, 31136);
    case 37:
        return primero({tramo(0, 1, 31147), s == 2 ? 31223 : -1, s == 3 ? 31224 : -1});
    case 40:
        return tramo(0, 5, 31160);
    case 41: case 42:
        return tramo(0, 5, 31127);
    case 45:
        return tramo(0, 3, 31007);
    case 46:
        return primero({tramo(0, 2, 31032), s == 3 ? 31170 : -1});
    case 47:
        return primero({tramo(0, 2, 31166), s == 3 ? 31171 : -1});
    case 48: case 49: case 50: case 51: case 52: case 53:
        return tramo(0, 49, 31075);
    case 54: case 55: case 56: case 57: case 79:
        return tramo(0, 2, 31007);
    case 58: case 59: case 60: case 61: case 62: case 63: case 64: case 65: case 66: case 67: case 68: case 69:
        return tramo(0, 48, 31075);
    case 70: case 71: case 72: case 73:
        return tramo(0, 7, 31194);
    case 74: case 75:
        // Slot 3 jumps to 31206, passing over 31205, which category 76 uses for its own slot 3.
        return primero({tramo(0, 2, 31202), tramo(3, 5, 31203)});
    case 76:
        return tramo(0, 7, 31202);
    case 77:
        return tramo(0, 1, 31210);
    case 78:
        return tramo(0, 10, 31212);
    case 80:
        return s == 0 ? 31225 : -1;
    case 81:
        return tramo(0, 1, 31226);
    default:
        return -1;
    }
}

// A position outside the grid reads as absent, so callers such as DameVariable need no range check
// of their own.
int TCatalogoSTD::DameCelda(int categoria, int posicion) const {
    return dentro(categoria, posicion)
               ? celdas_[static_cast<size_t>(categoria) * kPosiciones + static_cast<size_t>(posicion)]
               : kAusente;
}

int TCatalogoSTD::ContarPosiciones(int categoria) const {
    // Only the low 24 bits count, so anything in the top byte is ignored. A category of -1 becomes
    // 16777215, fails the range test and counts 0.
    const int c = categoria & 0xFFFFFF;
    return c < kCategorias ? cuenta_[static_cast<size_t>(c)] : 0;
}

bool TCatalogoSTD::CategoriaOcupada(int categoria) const {
    return categoria >= 0 && categoria < kCategorias && cuenta_[static_cast<size_t>(categoria)] > 0;
}

// Turns a variable index into its slot; DameVariable goes the other way. With slots 0, 2 and 5
// occupied, n = 1 gives slot 2. n goes down only at occupied slots, because the test before it
// cuts the expression short.
int TCatalogoSTD::DamePosicion(int categoria, int n) const {
    if (categoria < 0 || categoria >= kCategorias || n < 0)
        return -1;
    for (int s = 0; s < kPosiciones; ++s)
        if (DameCelda(categoria, s) != kAusente && n-- == 0)
            return s;
    return -1;
}

int TCatalogoSTD::DameCategoria(int pagina) const {
    // The special page numbers pass through unchanged, so a caller can switch on one value for
    // both kinds of page.
    if (pagina >= 1000 || pagina < -1)
        return pagina;
    return pagina >= 0 && pagina < paginas_ ? orden_[static_cast<size_t>(pagina)] : -1;
}

int SubcodigoHistograma(int fase, int i) {
    switch (fase) {
    case 0:
        return i + 6;
    case 1:
        return i + 55;
    default:
        // Sub-code 143 is not a histogram (Construir reads it as the neutral's wave form), so the
        // run skips it: order index 38 gives 142 and 39 gives 144, matching the two runs of
        // category 69 in kTramos.
        return i > 38 ? i + 105 : i + 104;
    }
}

bool TCatalogoSTD::EsPagina(int pagina) const {
    namespace fd = fx::filedriver;
    switch (pagina) {
    case fd::kPaginaNinguna:
    case fd::kPaginaPeriodo:
    case fd::kPaginaOrdenes:
    case fd::kPaginaUnidades:
    case fd::kPaginaTextos:
    case fd::kPaginaFases:
    case fd::kPaginaMaximaDemanda:
    case fd::kPaginaArmonicos:
        return true;
    default:
        return pagina >= 0 && pagina < paginas_;
    }
}

bool TCatalogoSTD::EsPropiedad(int pagina, int propiedad) const {
    if (!EsPagina(pagina))
        return false;
    // A special page has no count of slots to compare with, so it accepts whatever property it is
    // given.
    if (pagina < 0 || pagina >= paginas_)
        return true;
    return propiedad < cuenta_[static_cast<size_t>(orden_[static_cast<size_t>(pagina)])];
}

int TCatalogoSTD::DamePagina(int categoria) const {
    if (!CategoriaOcupada(categoria))
        return -1;
    // The page is the number of occupied categories below this one, which agrees with orden_
    // because Construir numbers pages in ascending category order. With 0, 3 and 18 occupied,
    // category 18 is page 2.
    int pagina = 0;
    for (int c = 0; c < categoria; ++c)
        pagina += CategoriaOcupada(c);
    return pagina;
}

int TCatalogoSTD::DameVariable(int categoria, int posicion) const {
    if (DameCelda(categoria, posicion) == kAusente)
        return -1;
    int variable = 0;
    for (int s = 0; s < posicion; ++s)
        variable += DameCelda(categoria, s) != kAusente;
    return variable;
}

// Raises the variable total only when the cell was empty, so marking a cell again changes its kind
// but not the count.
void TCatalogoSTD::marcar(int c, int s, int valor) {
    int& x = celda(c, s);
    if (x == kAusente)
        ++variables_;
    x = valor;
}

TCatalogoSTD TCatalogoSTD::Construir(const TFileSTD& fichero, bool ignorarCalculadas) {
    TCatalogoSTD cat;
    const TCabSTD* cab = fichero.DameCabecera();
    if (!cab)
        return cat;
    cat.fueraDeLimites_ = fichero.DameFueraDeLimites();
    const int i477 = cab->BuscarCodigo(477);
    if (i477 >= 0)
        cat.porcentaje_ = static_cast<int>(aEntero64(cab->DameDouble(i477)));

    // Kept beside the cells because some codes have no run in kTramos and would otherwise be lost:
    // 800 to 802 and 902 to 904, and array sub-codes 0 to 5, 143 and 156 to 161. The flags below
    // are worked out from these sets.
    std::bitset<4096> codigos;
    std::bitset<256> arrays;
    for (int i = 0; i < cab->DameNumeroDescriptoresRegistro(); ++i) {
        const int d = cab->DameDescriptorRegistro(i);
        if (d == 0x3000)
            continue;
        if (tipoDe(static_cast<uint16_t>(d)) == kArrayCorto)
            arrays.set(subcodigoDe(static_cast<uint16_t>(d)));
        else
            codigos.set(codigoDe(static_cast<uint16_t>(d)));
        const Celda celda = cat.CodigoACategoria(d);
        if (celda.valida() && cat.celda(celda.categoria, celda.posicion) == kAusente)
            cat.marcar(celda.categoria, celda.posicion, kPresente);
    }

    Banderas& b = cat.banderas_;
    auto algunArray = [&arrays](int desde, int hasta) {
        for (int s = desde; s <= hasta; ++s)
            if (arrays.test(static_cast<size_t>(s)))
                return true;
        return false;
    };
    b.HayOnda = algunArray(0, 5) || algunArray(156, 161);
    // Wave-form arrays are not enough here: with a point count of 0 the wave form is still listed,
    // but nothing derived from it.
    b.HayTHD = b.HayArmonicos = b.HayRMS = b.HayOnda && fichero.DamePuntosOnda() != 0;
    b.HayInterarmonicos = algunArray(156, 161);
    b.HayArmonicosNeutro = b.HayOndaNeutro = arrays.test(143);
    // Six blocks of 50 codes, 1300 to 1349 for k = 0 up to 1550 to 1599 for k = 5; one code
    // present is enough to set the block's flag.
    for (int k = 0; k < 6; ++k)
        for (int c = 1300 + 50 * k; c < 1350 + 50 * k && !b.HayMaxArmonicos[k]; ++c)
            b.HayMaxArmonicos[k] = codigos.test(static_cast<size_t>(c));
    b.HayKdV = codigos.test(800) && codigos.test(801);
    b.HayKaV = codigos.test(800) && codigos.test(802);
    b.HayKdI = codigos.test(902) && codigos.test(903);
    b.HayKaI = codigos.test(902) && codigos.test(904);

    // The statistics pages exist for every recorded order whose histogram the records carry; their cells are
    // not counted with the variables.
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 49; ++i) {
            const int subcodigo = SubcodigoHistograma(p, i);
            if (cat.celda(48 + p, i) == kAusente || !arrays.test(static_cast<size_t>(subcodigo)))
                continue;
            // For p = 1 and i = 4, slot 4 of category 49 and sub-code 59 together fill slot 4 of
            // categories 59, 62 and 65, and slot 1 of category 54. Writing the cells directly,
            // without marcar, is what keeps them out of variables_.
            cat.celda(58 + p, i) = cat.celda(61 + p, i) = cat.celda(64 + p, i) = kPresente;
            cat.celda(54, p) = kPresente;
        }

    if (!ignorarCalculadas)
        cat.completarCalculadas();
    cat.completarResumenes(fichero);

    // Must come after the last cell is marked. cuenta_ takes in the statistics cells too, so the
    // pages can hold more variables than variables_ says.
    for (int c = 0; c < kCategorias; ++c) {
        int n = 0;
        for (int s = 0; s < kPosiciones; ++s)
            n += cat.celda(c, s) != kAusente;
        cat.cuenta_[static_cast<size_t>(c)] = static_cast<int16_t>(n);
        if (n > 0)
            cat.orden_[static_cast<size_t>(cat.paginas_++)] = static_cast<int16_t>(c);
    }
    return cat;
}

// Marks the cells whose values can be worked out from others; no value is computed here. The order
// of the rules matters, since later ones take cells marked by earlier ones as sources: phase
// voltages give slot 7, that and the current's slot 3 give the apparent power, and that in turn
// the power factor. A recorded cell is never replaced.
void TCatalogoSTD::completarCalculadas() {
    auto hay = [this](int c, int s) { return celda(c, s) != kAusente; };
    // A cell the file lacks is calculated when all its sources are there.
    auto regla = [&](int c, int s, std::initializer_list<std::pair<int, int>> fuentes) {
        if (hay(c, s))
            return;
        for (const auto& f : fuentes)
            if (!hay(f.first, f.second))
                return;
        marcar(c, s, kCalculada);
    };

    for (int c = 0; c <= 2; ++c) { // voltages: phase-to-phase and phase three-phase values
        regla(c, 3, {{c, 0}, {c, 1}, {c, 2}});
        regla(c, 7, {{c, 4}, {c, 5}, {c, 6}});
    }
    for (int c = 3; c <= 5; ++c) // currents
        regla(c, 3, {{c, 0}, {c, 1}, {c, 2}});
    for (int c = 6; c <= 14; ++c) { // powers: sum of the + and of the - of each phase
        regla(c, 6, {{c, 0}, {c, 2}, {c, 4}});
        regla(c, 7, {{c, 1}, {c, 3}, {c, 5}});
    }

    // Apparent power from voltage and current: 19 average, 46 maximum, 47 minimum.
    const int aparente[3] = {19, 46, 47};
    for (int k = 0; k < 3; ++k) {
        const int a = aparente[k], v = k, i = 3 + k;
        if (hay(a, 3))
            continue;
        // The three-phase voltage and current are enough by themselves, so a file that records no
        // single phases still gets this total.
        if ((hay(v, 7) && hay(i, 3)) ||
            (hay(v, 4) && hay(v, 5) && hay(v, 6) && hay(i, 0) && hay(i, 1) && hay(i, 2)))
            marcar(a, 3, kCalculada);
    }
    for (int k = 0; k < 3; ++k)
        for (int p = 0; p < 3; ++p)
            regla(aparente[k], p, {{k, 4 + p}, {3 + k, p}});

    // Power factor from the active (6..8), inductive (9..11) and capacitive (12..14) powers and the apparent one.
    for (int k = 0; k < 3; ++k) {
        const int f = 15 + k, p = 6 + k, l = 9 + k, c = 12 + k, s = aparente[k];
        // Slots 0, 2 and 4 belong to the three phases, while the apparent power keeps its phases
        // in slots 0, 1 and 2. The odd slots have no rule and appear only when the file records
        // them.
        regla(f, 0, {{p, 0}, {s, 0}, {c, 0}, {l, 0}});
        regla(f, 2, {{p, 2}, {l, 2}, {c, 2}, {s, 1}});
        regla(f, 4, {{p, 4}, {l, 4}, {c, 4}, {s, 2}});
    }
    for (int k = 0; k < 3; ++k)
        regla(15 + k, 6, {{6 + k, 6}, {9 + k, 6}, {12 + k, 6}, {aparente[k], 3}});

    // Plt of each phase from its Pst.
    for (int k = 0; k < 3; ++k)
        if (hay(23, k))
            marcar(55, k, kCalculada);
}

// Fills categories that no descriptor maps to, from the flags and the kind of file. The order of
// the entries in each array is the slot order, and RecursoNombreVariable names the slots by it, so
// the two must change together.
void TCatalogoSTD::completarResumenes(const TFileSTD& fichero) {
    const Banderas& b = banderas_;
    const bool desequilibrio[4] = {b.HayKdV, b.HayKaV, b.HayKdI, b.HayKaI};
    for (int s = 0; s < 4; ++s)
        if (desequilibrio[s])
            marcar(34, s, kPresente);
    for (int k = 0; k < 6; ++k)
        if (b.HayMaxArmonicos[k])
            marcar(k < 3 ? 56 : 57, k % 3, kPresente);
    const bool armonicos[7] = {b.HayArmonicos, b.HayTHD,          b.HayOnda,          b.HayRMS,
                               b.HayOndaNeutro, b.HayArmonicosNeutro, b.HayInterarmonicos};
    for (int s = 0; s < 7; ++s)
        if (armonicos[s])
            marcar(35, s, kPresente);
    if (fichero.EsFicheroEventos()) {
        for (int s : {0, 1, 3})
            marcar(37, s, kPresente);
        if (fichero.TieneDatosExtra())
            marcar(37, 2, kPresente);
    }
}

std::string TCatalogoSTD::NombreVariable(int categoria, int n) const {
    const int s = DamePosicion(categoria, n);
    if (s < 0)
        return {};
    const int id = RecursoNombreVariable(categoria, s);
    std::string nombre = id >= 0 ? fx::rekord::textos().load(id, 59) : std::string();
    const int p = porcentaje_;
    // Percentages outside 1 to 99 add no suffix. With 5, slots 2 and 6 of categories 70 to 73 end
    // in [5 %] and slots 1 and 5 in [95 %], while categories 74 to 77 show [5 %] on every slot.
    if (p > 0 && p < 100) {
        auto sufijo = [](int x) { return " [" + fx::numbers::formatInt(x) + " %]"; };
        if (categoria >= 70 && categoria <= 73) {
            if (s == 2 || s == 6)
                nombre += sufijo(p);
            else if (s == 1 || s == 5)
                nombre += sufijo(100 - p);
        } else if (categoria >= 74 && categoria <= 77) {
            nombre += sufijo(p);
        }
    }
    if (DameCelda(categoria, s) == kCalculada)
        nombre += " ~";
    return nombre;
}

void TCatalogoSTD::Publicar(TTablaLogica& tabla, const std::string& nombreTabla) const {
    tabla.Create(paginas_, variables_, nombreTabla.c_str());
    const auto& textos = fx::rekord::textos();
    for (int i = 0; i < paginas_; ++i) {
        const int c = orden_[static_cast<size_t>(i)];
        const int n = cuenta_[static_cast<size_t>(c)];
        TPagina pagina(n, 3, nullptr);
        for (int v = 0; v < n; ++v) {
            TVariable* variable = pagina.ObtVariable(v);
            variable->ModNombrevar(NombreVariable(c, v).c_str());
            // Packs category and slot into one number, the same index DameCelda uses; dividing by
            // kPosiciones gives back the category, and the remainder the slot.
            variable->ValorVar = c * kPosiciones + DamePosicion(c, v);
        }
        // The title goes by category and not by page index, so a page keeps its name whatever
        // other pages the file has.
        pagina.ModNombrepag(textos.load(fx::rekord::kTextoPagina + c, 59).c_str());
        tabla.ModPagina(&pagina, i);
    }
}

} // namespace fx::stdfile
