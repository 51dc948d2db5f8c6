/*
 * Exercises a typed block of memory, a list of such blocks read through a cursor, and two small
 * companions, a configuration value and a fixed-point number. A value takes its bytes with an
 * element size, a count and a type code, and DameDouble turns one element into a double or answers
 * a marker for "no number". The list answers the same questions for the value under its cursor,
 * which stands past the end after filling, so Posicionar must come before reading. The later tests
 * are about ownership: copies hold their own bytes, moves hand over the very block, and a shared
 * block is left alone by a reader that writes.
 */
#include "framework/values/Config.h"
#include "framework/values/TReal.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Written out as a literal, so that the library's constant is checked against an independent
// number. It is an ordinary positive double, so a stored element of exactly this value cannot be
// told from a missing one.
constexpr double MISS = 2.2250738585072014e-308;

// Copies n raw bytes from p, which must have that many readable.
std::vector<uint8_t> bytesOf(const void* p, std::size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return {b, b + n};
}
// Gives the elements as raw bytes in the machine's own order. The callers name the type because it
// sets the width: elems<int16_t>({9}) makes two bytes, while deduction would take int and make
// four.
template <typename T>
std::vector<uint8_t> elems(std::initializer_list<T> v) {
    return bytesOf(std::data(v), v.size() * sizeof(T));
}

// One row of the table: the shape and bytes to store, the position to ask for and the answer
// expected.
struct Case {
    const char* what;
    int tipo;
    // The declared element size, which some rows set narrower than the type needs.
    int tamanyo;
    int numero;
    // Must hold at least tamanyo x numero bytes, since EntrarValor gets only a pointer and copies
    // that many.
    std::vector<uint8_t> datos;
    int posicion;
    double esperado;
};

} // namespace

TEST(TValorDameDouble, TypeCountPositionTable) {
    // A real is two int32, the whole part and the thousandths: 12 + 345 / 1000 = 12.345.
    const int32_t real[] = {12, 345};
    const uint32_t handle = 77;
    // Three rules interact here. A single element answers at any position, while several demand
    // one from 0 to count - 1. A real spreads over two elements, so both positions give the same
    // number. The array types answer only when there is more than one element. Types that are not
    // numbers give the marker whatever their shape.
    const std::vector<Case> cases = {
        // one element: the position is ignored
        {"int32 x1", 0, 4, 1, elems<int32_t>({-7}), 0, -7},
        {"int32 x1 far position", 0, 4, 1, elems<int32_t>({-7}), 99, -7},
        {"int32 x1 negative position", 0, 4, 1, elems<int32_t>({-7}), -1, -7},
        {"uint32 x1", 0x1000, 4, 1, elems<uint32_t>({4000000000u}), 0, 4000000000.0},
        {"text x1", 0x2000, 1, 1, elems<int8_t>({-3}), 0, -3},
        {"uint8 x1", 0x3000, 1, 1, elems<uint8_t>({200}), 5, 200},
        {"int16 x1 at 0", 0x4000, 2, 1, elems<int16_t>({-5}), 0, -5},
        {"int16 x1 at 7", 0x4000, 2, 1, elems<int16_t>({-5}), 7, -5},
        {"uint16 x1", 0x5000, 2, 1, elems<uint16_t>({65535}), 0, 65535},
        {"float x1", 0x6000, 4, 1, elems<float>({1.5f}), 0, 1.5},
        {"double x1", 0x7000, 8, 1, elems<double>({-3.25}), 0, -3.25},
        {"real x1 is no number", 0x8000, 8, 1, bytesOf(real, 8), 0, MISS},
        {"int16 array x1", 0xE000, 2, 1, elems<int16_t>({9}), 0, MISS},
        {"char array x1", 0xF000, 1, 1, elems<int8_t>({9}), 0, MISS},
        {"time stamps", 1, 14, 1, std::vector<uint8_t>(14, 1), 0, MISS},
        {"config", 3, 4, 1, elems<int32_t>({1}), 0, MISS},
        {"object handle", 240, 4, 1, bytesOf(&handle, 4), 0, MISS},
        {"empty type", 0xFFFF, 4, 1, elems<int32_t>({1}), 0, MISS},
        // several elements
        {"int32 x3 at 0", 0, 4, 3, elems<int32_t>({1, 2, 3}), 0, 1},
        {"int32 x3 at 2", 0, 4, 3, elems<int32_t>({1, 2, 3}), 2, 3},
        {"int32 x3 at -1", 0, 4, 3, elems<int32_t>({1, 2, 3}), -1, MISS},
        {"int32 x3 at 3", 0, 4, 3, elems<int32_t>({1, 2, 3}), 3, MISS},
        {"uint32 x2", 0x1000, 4, 2, elems<uint32_t>({0, 4294967295u}), 1, 4294967295.0},
        {"text x3 signed", 0x2000, 1, 3, elems<int8_t>({'A', -1, 0}), 1, -1},
        {"uint8 x2", 0x3000, 1, 2, elems<uint8_t>({1, 255}), 1, 255},
        {"int16 x2", 0x4000, 2, 2, elems<int16_t>({1, -32768}), 1, -32768},
        {"uint16 x2", 0x5000, 2, 2, elems<uint16_t>({1, 40000}), 1, 40000},
        {"float x2", 0x6000, 4, 2, elems<float>({1, -2.25f}), 1, -2.25},
        {"double x2", 0x7000, 8, 2, elems<double>({1, 1e300}), 1, 1e300},
        {"real x2 at 0", 0x8000, 4, 2, bytesOf(real, 8), 0, 12.345},
        {"real x2 at 1", 0x8000, 4, 2, bytesOf(real, 8), 1, 12.345},
        {"real x2 at 2", 0x8000, 4, 2, bytesOf(real, 8), 2, MISS},
        {"real x2 at -1", 0x8000, 4, 2, bytesOf(real, 8), -1, MISS},
        {"int16 array x3", 0xE000, 2, 3, elems<int16_t>({-1, -2, -3}), 2, -3},
        {"char array x2", 0xF000, 1, 2, elems<int8_t>({-100, 100}), 0, -100},
        {"time stamps x2", 1, 14, 2, std::vector<uint8_t>(28, 1), 1, MISS},
        {"handles x2", 240, 4, 2, elems<uint32_t>({1, 2}), 1, MISS},
        // elements wider than the block the value holds are never read
        {"double in 1-byte elements", 0x7000, 1, 3, elems<uint8_t>({1, 2, 3}), 0, MISS},
        {"double x1 in 1 byte", 0x7000, 1, 1, elems<uint8_t>({1}), 0, MISS},
        {"int32 in 2-byte elements, inside", 0, 2, 4, elems<int32_t>({5, 6}), 1, 6},
        {"int32 in 2-byte elements, past the block", 0, 2, 4, elems<int32_t>({5, 6}), 2, MISS},
        {"real in 1-byte elements", 0x8000, 1, 4, elems<uint8_t>({1, 2, 3, 4}), 0, MISS},
        // no block
        {"count 0", 0, 4, 0, {}, 0, MISS},
    };
    for (const Case& c : cases) {
        // Each value holds a block of exactly its bytes, so the sanitizer sees any read past it.
        auto datos = std::make_unique<uint8_t[]>(c.datos.size() + 1);
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!c.datos.empty())
            std::memcpy(datos.get(), c.datos.data(), c.datos.size());
        TValor v;
        v.EntrarValor(datos.get(), c.tamanyo, c.numero, c.tipo);
        const double got = v.DameDouble(c.posicion);
        EXPECT_EQ(got, c.esperado) << c.what;
        // The same row goes through a list, which has to forward the position unchanged.
        TValorMultiple lista;
        lista.EntrarValor(datos.get(), c.tamanyo, c.numero, c.tipo);
        // Filling leaves the cursor past the end, where any row would answer the marker.
        lista.Posicionar(0);
        EXPECT_EQ(lista.DameDouble(c.posicion), c.esperado) << c.what << " (through a list)";
    }
}

TEST(TValorDameDouble, MissingValuesAnswerTheSmallestPositiveDouble) {
    EXPECT_EQ(MISS, std::numeric_limits<double>::min());
    EXPECT_EQ(VALOR_INEXISTENTE, MISS);
    int32_t x[3] = {1, 2, 3};
    TValor v(x, 4, 3, 0);
    // DeleteAll drops the bytes but keeps the shape, so a count above zero does not prove that
    // there is anything to read.
    v.DeleteAll();
    EXPECT_EQ(v.DameNumero(), 3);
    EXPECT_EQ(v.DameDouble(0), MISS);
    // A shorter copy keeps the shape, and the block still holds size x count bytes: the rest reads as zero, as
    // every reader of DamePuntero takes that many bytes for granted.
    TValor w(x, 4, 3, 0);
    w.CopiarContenido(4, x);
    EXPECT_EQ(w.DameNumero(), 3);
    EXPECT_EQ(w.DameBytes(), 12u);
    EXPECT_EQ(w.DameDouble(0), 1);
    EXPECT_EQ(w.DameDouble(2), 0);
    // Assignment must carry the padded length of 12 and not just the 4 bytes that were supplied.
    TValor copia;
    copia = w;
    EXPECT_EQ(copia.DameBytes(), 12u);
    EXPECT_EQ(copia.DameDouble(0), 1);
    EXPECT_EQ(copia.DameDouble(1), 0);
    EXPECT_EQ(TValorMultiple().DameDouble(0), MISS);
}

TEST(TValor, ConstructionEdges) {
    int32_t x[10] = {};
    // Without data, the constructor ignores the claimed ten elements and gives the empty type with
    // count 0.
    TValor nulo(nullptr, 4, 10, 0);
    EXPECT_EQ(nulo.DameTipo(), 65535);
    EXPECT_EQ(nulo.DameNumero(), 0);
    EXPECT_EQ(nulo.DamePuntero(), nullptr);

    // A real pointer with count 0 is different: there is no block, but the element size and the
    // type are kept.
    TValor cero(x, 4, 0, 0);
    // Starting from -9 proves that the call writes both outputs even when it returns null.
    int tam = -9, num = -9;
    EXPECT_EQ(cero.DamePuntero(&tam, &num), nullptr);
    EXPECT_EQ(tam, 4);
    EXPECT_EQ(num, 0);
    EXPECT_EQ(cero.DameTipo(), 0);

    TValor vacio;
    EXPECT_EQ(vacio.DameTipo(), 65535);
    // For an empty value both outputs are written as 0, unlike the -1 a list writes when its
    // cursor is off its values.
    vacio.DameTamanyo(&tam, &num);
    EXPECT_EQ(tam, 0);
    EXPECT_EQ(num, 0);
}

// A plug-in's bad shape raises the suite's exception, which the guards around plug-in calls show, as a parameter
// error (category 7).
TEST(TValor, ElementSizesThatCannotBeHeldAreRefused) {
    // Larger than any size tried below, so a wrongly accepted call would still read inside the
    // array.
    uint8_t b[512] = {};
    int32_t one = 1;
    TValor v(&one, 4, 1, 0);
    TValorMultiple lista;
    // Each call is wrapped in a lambda, so it runs, and throws, inside the try of the loop below.
    const std::vector<std::pair<const char*, std::function<void()>>> casos = {
        {"size 256", [&] { TValor(b, 256, 1, 0); }},
        {"size -1", [&] { TValor(b, -1, 1, 0); }},
        {"count -1", [&] { TValor(b, 4, -1, 0); }},
        {"EntrarValor size 300", [&] { v.EntrarValor(b, 300, 1, 0); }},
        {"CopiarContenido -4", [&] { v.CopiarContenido(-4, b); }},
        {"a list's EntrarValor", [&] { lista.EntrarValor(b, 4, -2, 0); }},
    };
    for (const auto& [nombre, paso] : casos) {
        try {
            paso();
            ADD_FAILURE() << nombre << ": accepted";
        } catch (const TSYExcepcion& e) {
            EXPECT_EQ(e.Codigo, 7) << nombre;
            EXPECT_EQ(e.DescripcionError, "INVALID PARAMETERS: Incorrect parameters ") << nombre;
            EXPECT_FALSE(e.NombreFuncion.empty()) << nombre;
        }
    }
    // The refused call must not leave a half-made entry in the list.
    EXPECT_EQ(lista.ObtNumArrays(), 0);
    // The refused call left the value as it was.
    EXPECT_EQ(v.DameDouble(0), 1);
    // 255 is accepted where 256 was refused, so the limit lies between them. Two such elements
    // take 510 of the 512 bytes.
    TValor g(b, 255, 2, 0xF000);
    int tam = 0, num = 0;
    g.DameTamanyo(&tam, &num);
    EXPECT_EQ(tam, 255);
    EXPECT_EQ(num, 2);
}

TEST(TValor, EntrarValorCopiarContenidoAndAssignment) {
    int32_t a[3] = {1, 2, 3};
    TValor v;
    v.EntrarValor(a, 4, 3, 0);
    a[0] = 50; // the value owns a copy
    EXPECT_EQ(v.DameDouble(0), 1);
    // Kept to show below that storing the same number of bytes does not allocate a new block.
    const void* bloque = v.DamePuntero();
    int32_t b[3] = {7, 8, 9};
    v.EntrarValor(b, 4, 3); // same byte count: the block is reused and the type kept
    EXPECT_EQ(v.DamePuntero(), bloque);
    EXPECT_EQ(v.DameTipo(), 0);
    EXPECT_EQ(v.DameDouble(2), 9);

    v.CopiarContenido(0, b); // nothing copied; the shape stays and its bytes are zero
    // Zero bytes supplied is not the same as DeleteAll: the value still has a block, filled with
    // zeros.
    EXPECT_NE(v.DamePuntero(), nullptr);
    EXPECT_EQ(v.DameNumero(), 3);
    EXPECT_EQ(v.DameBytes(), 12u);
    EXPECT_EQ(v.DameDouble(0), 0);
    EXPECT_EQ(v.DameDouble(2), 0);
    const int32_t cuatro[4] = {50, 6, 7, 8};
    v.CopiarContenido(16, cuatro); // more than the shape: all of it is kept
    EXPECT_EQ(v.DameBytes(), 16u);
    EXPECT_EQ(v.DameDouble(0), 50);
    // The source is the block being replaced, so its bytes must be secured before it is freed or
    // cleared. Of the 16 bytes, the first 4 are kept and the rest is padded up to the shape's 12,
    // giving 50, 0, 0.
    v.CopiarContenido(4, v.DamePuntero()); // from its own block
    EXPECT_EQ(v.DameBytes(), 12u);
    EXPECT_EQ(v.DameDouble(0), 50);
    EXPECT_EQ(v.DameDouble(1), 0);

    auto fuente = std::make_unique<TValor>(b, 4, 3, 0x1000);
    TValor copia(*fuente);
    TValor asignado;
    asignado = *fuente;
    // Freeing the source before the checks exposes a copy that only borrowed its block.
    fuente.reset();
    for (const TValor* c : {&copia, &asignado}) {
        EXPECT_EQ(c->DameTipo(), 0x1000);
        EXPECT_EQ(c->DameNumero(), 3);
        EXPECT_EQ(c->DameDouble(1), 8);
    }
    // Assigning a value to itself must not free the bytes it is about to copy.
    asignado = asignado;
    EXPECT_EQ(asignado.DameDouble(1), 8);

    // A value without a block can still have a shape. Assigning it must drop the target's old
    // block and take over the count and type.
    TValor sinBloque(b, 4, 3, 0);
    sinBloque.DeleteAll();
    asignado = sinBloque;
    EXPECT_EQ(asignado.DamePuntero(), nullptr);
    EXPECT_EQ(asignado.DameNumero(), 3);
    EXPECT_EQ(asignado.DameTipo(), 0);
}

TEST(TValorMultiple, FilledListStandsOnePastTheEnd) {
    int32_t x = 5;
    double d = 2.5;
    char texto[] = "abc";
    TValorMultiple l;
    // Each call appends a value and moves the cursor one past it.
    l.EntrarValor(&x, 4, 1, 0);
    l.EntrarValor(&d, 8, 1, 0x7000);
    l.EntrarValor(texto, 1, 4, 0x2000);
    EXPECT_EQ(l.ObtNumArrays(), 3);
    EXPECT_EQ(l.DondeEstoy(), 3);
    // Off a value, type and count answer -1, which differs from the empty type 0xFFFF that an
    // existing value can have.
    EXPECT_EQ(l.DameTipo(), -1);
    EXPECT_EQ(l.DameNumero(), -1);
    EXPECT_EQ(l.DamePuntero(), nullptr);
    EXPECT_EQ(l.ObtArray(), nullptr);
    EXPECT_EQ(l.DameDouble(0), MISS);
    int tam = 9, num = 9;
    // This call overwrites both outputs with -1, whereas the pointer call below leaves them alone.
    l.DameTamanyo(&tam, &num);
    EXPECT_EQ(tam, -1);
    EXPECT_EQ(num, -1);
    // Reset first, because the previous call has just written -1 into both.
    tam = num = 9;
    EXPECT_EQ(l.DamePuntero(&tam, &num), nullptr);
    EXPECT_EQ(tam, 9); // writes nothing off a value
    EXPECT_EQ(num, 9);

    l.Posicionar(0);
    EXPECT_EQ(l.DameTipo(), 0);
    EXPECT_EQ(l.DameDouble(0), 5);
    l.Posicionar(2);
    // The four elements include the terminator, so the block can be read as a C string.
    EXPECT_STREQ(static_cast<const char*>(l.DamePuntero(&tam, &num)), "abc");
    EXPECT_EQ(tam, 1);
    EXPECT_EQ(num, 4);
    l.Posicionar(3); // out of range: the cursor stays
    EXPECT_EQ(l.DondeEstoy(), 2);
    l.Posicionar(-1);
    EXPECT_EQ(l.DondeEstoy(), 2);

    // The three-argument form keeps the new value's empty type.
    l.EntrarValor(&x, 4, 1);
    // The list now has four values, so the index refused above has become valid.
    l.Posicionar(3);
    EXPECT_EQ(l.DameTipo(), 0xFFFF);
}

TEST(TValorMultiple, DeleteClosesTheGapAndResetsTheCursor) {
    TValorMultiple l;
    // The address of the loop variable is enough, since the value copies the bytes at once.
    for (int32_t i : {10, 20, 30})
        l.EntrarValor(&i, 4, 1, 0);
    // Removing the middle value shifts 30 from index 2 to index 1, and the cursor goes from past
    // the end to 0.
    l.Delete(1);
    EXPECT_EQ(l.ObtNumArrays(), 2);
    EXPECT_EQ(l.DondeEstoy(), 0);
    EXPECT_EQ(l.DameDouble(0), 10);
    l.Posicionar(1);
    EXPECT_EQ(l.DameDouble(0), 30);
    // With two values left, both indexes are out of range; nothing is removed and the cursor stays
    // at 1.
    l.Delete(2);
    l.Delete(-1);
    EXPECT_EQ(l.ObtNumArrays(), 2);
    EXPECT_EQ(l.DondeEstoy(), 1);
    l.DeleteAll();
    EXPECT_EQ(l.ObtNumArrays(), 0);
    EXPECT_EQ(l.DondeEstoy(), 0);
    EXPECT_EQ(l.ObtArray(), nullptr);
}

TEST(TValorMultiple, AssignmentCopiesDeeply) {
    auto fuente = std::make_unique<TValorMultiple>();
    int32_t v[5] = {1, 2, 3, 4, 5};
    fuente->EntrarValor(v, 4, 5, 0);
    fuente->EntrarValor(v, 4, 2, 0x1000);
    // A value with no data keeps its type when it is entered this way, and the copies must show
    // that type as well.
    fuente->EntrarValor(nullptr, 0, 0, 0x2000);
    fuente->Posicionar(0);

    TValorMultiple destino;
    destino.EntrarValor(v, 4, 1, 0); // replaced
    // The old single value disappears. The target's cursor ends past its last value, as after
    // filling, so source and target both need Posicionar before the next read.
    destino = *fuente;
    EXPECT_EQ(fuente->DondeEstoy(), 2); // the reading left the source on its last value
    EXPECT_EQ(destino.ObtNumArrays(), 3);
    EXPECT_EQ(destino.DondeEstoy(), 3);

    // Construction is held to the same result as assignment, and the source is freed before either
    // copy is read.
    TValorMultiple construida(*fuente);
    fuente.reset();
    for (TValorMultiple* l : {&destino, &construida}) {
        l->Posicionar(0);
        EXPECT_EQ(l->DameNumero(), 5);
        EXPECT_EQ(l->DameDouble(4), 5);
        l->Posicionar(1);
        EXPECT_EQ(l->DameTipo(), 0x1000);
        EXPECT_EQ(l->DameDouble(1), 2);
        l->Posicionar(2);
        EXPECT_EQ(l->DameTipo(), 0x2000);
    }

    // The cursor is put on the second value first, so a self-assignment that refilled the list
    // would show by moving it.
    destino.Posicionar(1);
    destino = destino; // self-assignment changes nothing
    EXPECT_EQ(destino.ObtNumArrays(), 3);
    EXPECT_EQ(destino.DondeEstoy(), 1);
    EXPECT_EQ(destino.DameDouble(0), 1);
}

TEST(TValorMultiple, AValueAssignedFromAListTakesTheValueUnderItsCursor) {
    TValorMultiple l;
    int16_t s[3] = {-1, -2, -3};
    double d = 9.5;
    l.EntrarValor(s, 2, 3, 0x4000);
    l.EntrarValor(&d, 8, 1, 0x7000);
    // The cursor selects what the assignment takes; past the end, v would become empty.
    l.Posicionar(0);
    TValor v;
    v = l;
    EXPECT_EQ(v.DameTipo(), 0x4000);
    EXPECT_EQ(v.DameNumero(), 3);
    EXPECT_EQ(v.DameDouble(2), -3);

    // With no value under the cursor, the target is emptied and does not keep the three numbers
    // from before.
    TValorMultiple fuera;
    fuera.EntrarValor(&d, 8, 1, 0x7000); // the cursor is past the end
    v = fuera;
    EXPECT_EQ(v.DameTipo(), 0xFFFF);
    EXPECT_EQ(v.DamePuntero(), nullptr);
    EXPECT_EQ(v.DameDouble(0), MISS);

    // A value of the list assigned from the list itself.
    l.Posicionar(1);
    *l.ObtArray() = l;
    // The target is the very value being read, so its bytes must survive until they are copied.
    EXPECT_EQ(l.DameDouble(0), 9.5);
}

TEST(TValorMultiple, IntercambiarMovesTheValuesAndCursorsWithoutCopying) {
    const int32_t a[2] = {1, 2};
    const double b = 2.5;
    TValorMultiple x, y;
    x.EntrarValor(a, 4, 2, TIPO_ENTERO);
    x.EntrarValor(a, 4, 1, TIPO_ENTERO);
    x.Posicionar(1);
    y.EntrarValor(&b, 8, 1, TIPO_DOBLE);
    y.Posicionar(0);
    // Steps back only to note the address of the first block, then returns to index 1 so that the
    // cursor's move can be seen.
    x.Posicionar(0);
    const void* bloque = x.DamePuntero();
    x.Posicionar(1);
    x.Intercambiar(y);
    ASSERT_EQ(x.ObtNumArrays(), 1);
    ASSERT_EQ(y.ObtNumArrays(), 2);
    // Each cursor travels with its values: x had 1 and now has the 0 of y.
    EXPECT_EQ(x.DondeEstoy(), 0);
    EXPECT_EQ(x.DameDouble(0), 2.5);
    EXPECT_EQ(y.DondeEstoy(), 1);
    EXPECT_EQ(y.DameNumero(), 1);
    y.Posicionar(0);
    EXPECT_EQ(y.DamePuntero(), bloque); // the very block, not a copy
    EXPECT_EQ(y.DameDouble(1), 2);
    TValorMultiple vacia;
    // Swapping with an empty list is a cheap way to empty this one, and its values live on in the
    // other.
    y.Intercambiar(vacia);
    EXPECT_EQ(y.ObtNumArrays(), 0);
    EXPECT_EQ(y.DameTipo(), -1);
    EXPECT_EQ(vacia.ObtNumArrays(), 2);
}

// A list taking another's values appends those very blocks, its cursor as EntrarValor leaves it.
TEST(TValorMultiple, TomarAppendsTheOtherListsValuesWithoutCopying) {
    const int32_t a[2] = {1, 2};
    const double b = 2.5;
    TValorMultiple x, y;
    x.EntrarValor(a, 4, 2, TIPO_ENTERO);
    y.EntrarValor(&b, 8, 1, TIPO_DOBLE);
    y.EntrarValor(a, 4, 1, TIPO_ENTERO);
    // The cursor must be on the value before its block address can be noted.
    y.Posicionar(0);
    const void* bloque = y.DamePuntero();
    x.Tomar(y);
    // The giving list ends up empty, so nothing is owned twice.
    EXPECT_EQ(y.ObtNumArrays(), 0);
    EXPECT_EQ(y.DameTipo(), -1);
    // One value of its own plus two taken, in the order they had in y.
    ASSERT_EQ(x.ObtNumArrays(), 3);
    EXPECT_EQ(x.DondeEstoy(), 3);
    x.Posicionar(1);
    EXPECT_EQ(x.DamePuntero(), bloque);
    EXPECT_EQ(x.DameDouble(0), 2.5);
    x.Posicionar(2);
    EXPECT_EQ(x.DameTipo(), TIPO_ENTERO);
    EXPECT_EQ(x.DameDouble(0), 1);
}

// One value handed on: the very block moves, the other list keeps its positions with an empty value there.
TEST(TValorMultiple, TomarValorMovesOneValueAndKeepsThePositions) {
    const int32_t a[2] = {1, 2};
    const double b = 2.5;
    TValorMultiple x, y, anidada;
    x.EntrarValor(a, 4, 2, TIPO_ENTERO);
    y.EntrarValor(a, 4, 1, TIPO_ENTERO);
    y.EntrarValor(&b, 8, 1, TIPO_DOBLE);
    y.Posicionar(1);
    const void* bloque = y.DamePuntero();
    // The taken value goes to the end of x, whatever its index was in y.
    ASSERT_TRUE(x.TomarValor(y, 1));
    ASSERT_EQ(x.ObtNumArrays(), 2);
    EXPECT_EQ(x.DondeEstoy(), 2);
    x.Posicionar(1);
    EXPECT_EQ(x.DamePuntero(), bloque);
    EXPECT_EQ(x.DameTipo(), TIPO_DOBLE);
    EXPECT_EQ(x.DameDouble(0), 2.5);
    // The slot stays in place, so an index into y that was noted earlier still points at the same
    // value.
    ASSERT_EQ(y.ObtNumArrays(), 2);
    y.Posicionar(1);
    EXPECT_EQ(y.DamePuntero(), nullptr);
    EXPECT_EQ(y.DameNumero(), 0);
    y.Posicionar(0);
    EXPECT_EQ(y.DameDouble(0), 1);

    // Refused are an index equal to the count, a negative one, and a list taking from itself;
    // neither list changes.
    EXPECT_FALSE(x.TomarValor(y, 2));
    EXPECT_FALSE(x.TomarValor(y, -1));
    EXPECT_FALSE(x.TomarValor(x, 0));
    EXPECT_EQ(x.ObtNumArrays(), 2);
    EXPECT_EQ(y.ObtNumArrays(), 2);
}

// Values that read one shared block: it lives while any of them does, past its maker; a write of any kind gives
// the writer a block of its own and leaves the block and its other readers as they were; a copy holds its own
// bytes; a list hands such a value on without copying it.
TEST(TValor, ASharedBlockLivesWhileAnyReaderDoesAndIsNeverWrittenThrough) {
    const std::vector<int32_t> original = {1, 2, 3, 4};
    auto bloque = std::make_shared<const std::vector<int32_t>>(original);
    // The aliasing constructor keeps the vector alive while pointing at its elements, so a reader
    // needs to know nothing about the vector.
    std::shared_ptr<const void> datos(bloque, bloque->data());
    // Watches the vector without keeping it alive, to tell later whether it has been freed.
    const std::weak_ptr<const std::vector<int32_t>> vivo = bloque;
    bloque.reset(); // its maker lets it go: the readers keep it
    TValorMultiple lista;
    // The arguments after the block are its length in bytes, the element size, the count and the
    // type; 16 bytes are exactly 4 x 4.
    for (int k = 0; k < 3; ++k)
        lista.CompartirBloque(datos, 16, 4, 4, TIPO_ENTERO);
    TValor suelto;
    suelto.CompartirBloque(datos, 16, 4, 4, TIPO_ENTERO);
    EXPECT_EQ(lista.DondeEstoy(), 3);
    for (int k = 0; k < 3; ++k) {
        lista.Posicionar(k);
        EXPECT_EQ(lista.DamePuntero(), datos.get());
        EXPECT_EQ(lista.BloqueCompartido(), datos.get());
        EXPECT_EQ(lista.DameBytes(), 16u);
        EXPECT_EQ(lista.DameNumero(), 4);
        EXPECT_EQ(lista.DameTipo(), TIPO_ENTERO);
        EXPECT_EQ(lista.DameDouble(3), 4);
    }

    // Every way of writing, each on its own reader.
    const int32_t otros[4] = {9, 8, 7, 6};
    // The two cases that write a value's own bytes are the delicate ones: the source lies in the
    // shared block that the value is giving up at that moment.
    const std::vector<std::pair<const char*, std::function<void(TValor&)>>> escrituras = {
        {"EntrarValor", [&](TValor& v) { v.EntrarValor(otros, 4, 4, TIPO_ENTERO); }},
        {"EntrarValor of its own bytes", [](TValor& v) { v.EntrarValor(v.DamePuntero(), 4, 2); }},
        {"CopiarContenido", [&](TValor& v) { v.CopiarContenido(16, otros); }},
        {"CopiarContenido of its own bytes", [](TValor& v) { v.CopiarContenido(8, v.DamePuntero()); }},
        {"assignment", [&](TValor& v) { v = TValor(otros, 4, 4, TIPO_ENTERO); }},
        {"DeleteAll", [](TValor& v) { v.DeleteAll(); }},
    };
    for (const auto& [que, escribir] : escrituras) {
        SCOPED_TRACE(que);
        // A fresh reader for each case, so one way of writing cannot hide the effect of another.
        TValor v;
        v.CompartirBloque(datos, 16, 4, 4, TIPO_ENTERO);
        const std::vector<uint8_t> antes = bytesOf(v.DamePuntero(), 16);
        escribir(v);
        EXPECT_NE(v.DamePuntero(), datos.get());
        EXPECT_EQ(v.BloqueCompartido(), nullptr);
        // The readers in lista and suelto still use this block, so its content must not have
        // changed.
        EXPECT_EQ(bytesOf(datos.get(), 16), elems<int32_t>({1, 2, 3, 4}));
        // The case is recognised by the words in its label, so a renamed label would silently lose
        // this check. Both such cases keep 8 bytes: 2 elements of 4, and a length of 8.
        if (std::string_view(que).find("own bytes") != std::string_view::npos) {
            EXPECT_EQ(bytesOf(v.DamePuntero(), 8), std::vector<uint8_t>(antes.begin(), antes.begin() + 8));
        }
    }

    // A copy of a list or a value holds bytes of its own.
    TValorMultiple copia(lista);
    TValor otro(suelto);
    copia.Posicionar(1);
    EXPECT_NE(copia.DamePuntero(), datos.get());
    EXPECT_EQ(copia.BloqueCompartido(), nullptr);
    EXPECT_EQ(copia.DameDouble(2), 3);
    EXPECT_NE(otro.DamePuntero(), datos.get());
    EXPECT_EQ(otro.DameDouble(0), 1);

    // Handed on, the very block goes along; the last reader gone, the block goes.
    TValorMultiple recibe;
    ASSERT_TRUE(recibe.TomarValor(lista, 0));
    recibe.Posicionar(0);
    EXPECT_EQ(recibe.DamePuntero(), datos.get());
    // Releases the readers one after another; once datos is reset too, only the value in recibe
    // holds the block.
    lista.DeleteAll();
    suelto.DeleteAll();
    // The address is saved first, because datos no longer has it after the reset.
    const void* direccion = datos.get();
    datos.reset();
    EXPECT_FALSE(vivo.expired());
    recibe.Posicionar(0);
    EXPECT_EQ(recibe.DamePuntero(), direccion);
    EXPECT_EQ(recibe.DameDouble(1), 2);
    recibe.DeleteAll();
    EXPECT_TRUE(vivo.expired());

    // Fewer bytes than its shape: copied and padded, as EntrarValor pads; none at all: an empty value of that shape.
    auto corto = std::make_shared<const std::vector<int32_t>>(std::vector<int32_t>{5});
    TValor v;
    // The shape needs 3 x 4 = 12 bytes and only 4 are offered. Sharing would let a reader run past
    // the end, so the value makes a padded copy of its own.
    v.CompartirBloque(std::shared_ptr<const void>(corto, corto->data()), 4, 4, 3, TIPO_ENTERO);
    EXPECT_EQ(v.BloqueCompartido(), nullptr);
    EXPECT_EQ(v.DameBytes(), 12u);
    EXPECT_EQ(bytesOf(v.DamePuntero(), 12), elems<int32_t>({5, 0, 0}));
    v.CompartirBloque(nullptr, 0, 4, 3, TIPO_ENTERO);
    EXPECT_EQ(v.DamePuntero(), nullptr);
    EXPECT_EQ(v.DameNumero(), 3);
    // The shape is checked even when there is no block to hold.
    EXPECT_THROW(v.CompartirBloque(nullptr, 0, 4, -1, TIPO_ENTERO), TSYExcepcion);
}

TEST(Config, HoldsTypeThreeAndCopiesDeeply) {
    int32_t x[2] = {4, 5};
    auto c = std::make_unique<Config>(11, 22, x, 4, 2);
    // The copy must take both numbers as well as the block, and is read only after its source is
    // freed.
    Config copia(*c);
    c.reset();
    EXPECT_EQ(copia.DameTipo(), 3);
    EXPECT_EQ(copia.ConfigA, 11);
    EXPECT_EQ(copia.ConfigB, 22);
    EXPECT_EQ(copia.DameNumero(), 2);
    EXPECT_EQ(static_cast<const int32_t*>(copia.DamePuntero())[1], 5);
    // The type 3 comes with data; a default one has the empty type, as a plain value does.
    Config vacio;
    EXPECT_EQ(vacio.DameTipo(), 0xFFFF);
    EXPECT_EQ(vacio.ConfigA, 0);

    // Freed through the base as the lists free their values.
    std::unique_ptr<TValor> base = std::make_unique<Config>(1, 2, x, 4, 2);
    // Deleting through the base needs a virtual destructor in TValor; without one the behaviour is
    // undefined.
    base.reset();
}

TEST(TReal, WholeAndThousandths) {
    EXPECT_DOUBLE_EQ((TReal{12, 345}.RealToFloat()), 12.345);
    // Both parts carry the sign: -3 - 0.5 = -3.5, whereas a positive 500 would give -2.5.
    EXPECT_DOUBLE_EQ((TReal{-3, -500}.RealToFloat()), -3.5);
}
