#include "tests/drivers/std/reports/informestest.h"

#include "framework/values/TValor.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace informestest {

namespace {

// 16 words: 2^5 bytes.
constexpr int kPotenciaArray = 5;

template <class T>
std::vector<T> elementos(TValorMultiple& r, int i) {
    r.Posicionar(i);
    std::vector<T> v;
    // The position is read back to see that it landed on i; an i at or past the count gives an
    // empty vector.
    if (r.DondeEstoy() != i || r.ObtNumArrays() <= i)
        return v;
    const auto* p = static_cast<const uint8_t*>(r.DamePuntero());
    if (!p)
        return v;
    // Whole elements only: the division drops a remainder, so 10 bytes read as int32_t give 2
    // elements.
    v.resize(r.DameBytes() / sizeof(T));
    // data() of an empty vector may be null, which memcpy does not allow even for zero bytes.
    if (!v.empty())
        std::memcpy(v.data(), p, v.size() * sizeof(T));
    return v;
}

} // namespace

fxfix::StdFile fichero(const std::vector<int>& codigos, std::vector<fxfix::HeaderValue> cabecera,
                       const std::vector<int>& arrays) {
    fxfix::StdFile f = namestest::fichero(std::move(cabecera), codigos);
    for (int s : arrays)
        f.variables.push_back(fxfix::arrayDesc(fxfix::WORDS, kPotenciaArray, s));
    fxfix::Words onda(16);
    // The wave repeats -1000, 0, 1000, 2000 four times.
    for (int k = 0; k < 16; ++k)
        onda[k] = static_cast<int16_t>(1000 * ((k % 4) - 1));
    // Each record gets one wave per descriptor added above, after its scalar values, so values and
    // variables stay in step.
    for (auto& r : f.records)
        r.values.insert(r.values.end(), arrays.size(), fxfix::Value(onda));
    return f;
}

void GeneradorEspia::LeerUnidades(int pagina, int propiedad, TValorMultiple* r) {
    unidades.push_back({pagina, propiedad});
    const std::string t = "u" + std::to_string(pagina) + ":" + std::to_string(propiedad);
    r->EntrarValor(t.c_str(), 1, static_cast<int>(t.size()) + 1, TIPO_TEXTO);
    // A cell's unit should come out as one value: unidad fails if this second text is passed on
    // too.
    r->EntrarValor("x", 1, 2, TIPO_TEXTO);
}

void GeneradorEspia::LeerDecimales(int pagina, int propiedad, TValorMultiple* r) {
    decimales.push_back({pagina, propiedad});
    const int32_t q = 7;
    r->EntrarValor(&q, 4, 1, TIPO_ENTERO);
}

void GeneradorEspia::LeerValores(int pagina, int propiedad, TValorMultiple* r) {
    valores.push_back({pagina, propiedad});
    const double d[2] = {double(pagina), double(propiedad)};
    r->EntrarValor(d, 8, 2, TIPO_DOBLE);
    r->EntrarValor(d, 8, 1, TIPO_DOBLE);
}

Cargado cargar(const fxfix::StdFile& f) {
    fxtest::TempDir dir;
    const std::string ruta = (dir / "FILE.STD").string();
    fxtest::writeFile(ruta, fxfix::build(f));
    Cargado c;
    // The generator is held by pointer, so its address stays the same when Cargado is moved.
    c.gen = std::make_unique<GeneradorEspia>(ruta);
    c.informes.Construir(*c.gen);
    return c;
}

std::string texto(TValorMultiple& r, int i) {
    const auto b = elementos<char>(r, i);
    return std::string(b.begin(), b.end());
}
std::vector<int32_t> enteros(TValorMultiple& r, int i) { return elementos<int32_t>(r, i); }
std::vector<double> dobles(TValorMultiple& r, int i) { return elementos<double>(r, i); }

int tipo(TValorMultiple& r, int i) {
    r.Posicionar(i);
    return r.DondeEstoy() == i && r.ObtNumArrays() > i ? r.DameTipo() : -1;
}

int numero(TValorMultiple& r, int i) {
    r.Posicionar(i);
    return r.DondeEstoy() == i && r.ObtNumArrays() > i ? r.DameNumero() : -1;
}

std::string cadena(TValorMultiple& r, int i) {
    EXPECT_EQ(tipo(r, i), TIPO_TEXTO);
    std::string t = texto(r, i);
    EXPECT_FALSE(t.empty()) << "a text without its terminator";
    // The expectations above do not return, so back() must be kept from an empty string.
    if (!t.empty()) {
        EXPECT_EQ(t.back(), '\0');
        t.pop_back();
    }
    return t;
}

std::string etiqueta(Cargado& c, int tabla, int grupo, int columna, int fila) {
    TValorMultiple r;
    c.informes.LeerEtiqueta(*c.gen, tabla, grupo, columna, fila, r);
    EXPECT_EQ(r.ObtNumArrays(), 1);
    return r.ObtNumArrays() == 1 ? cadena(r) : "<none>";
}

std::vector<int32_t> caracteristicas(Cargado& c, int tabla, int grupo, int columna, int fila) {
    TValorMultiple r;
    c.informes.LeerCaracteristicas(tabla, grupo, columna, fila, r);
    EXPECT_EQ(r.ObtNumArrays(), 1);
    return enteros(r);
}

std::string unidad(Cargado& c, int tabla, int grupo, int columna, int fila) {
    TValorMultiple r;
    c.informes.LeerUnidad(*c.gen, tabla, grupo, columna, fila, r);
    EXPECT_EQ(r.ObtNumArrays(), 1);
    return r.ObtNumArrays() == 1 ? cadena(r) : "<none>";
}

std::string nombre(Cargado& c, int tabla) {
    TValorMultiple r;
    c.informes.LeerNombre(tabla, r);
    return r.ObtNumArrays() == 1 ? cadena(r) : "<none>";
}

std::vector<int32_t> columnas(Cargado& c, int tabla, int grupo) {
    TValorMultiple r;
    c.informes.LeerColumnas(tabla, grupo, r);
    EXPECT_EQ(r.ObtNumArrays(), 1);
    return enteros(r);
}

std::vector<int32_t> filas(Cargado& c, int tabla, int grupo) {
    TValorMultiple r;
    c.informes.LeerFilas(tabla, grupo, r);
    EXPECT_EQ(r.ObtNumArrays(), 1);
    return enteros(r);
}

int grupos(Cargado& c, int tabla) {
    TValorMultiple r;
    c.informes.LeerNumeroGrupos(tabla, r);
    const auto v = enteros(r);
    return v.size() == 1 ? v[0] : -1;
}

void ajuste(const char* nombre, int32_t valor) {
    auto clave = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    // On failure ASSERT_TRUE leaves only ajuste; the calling test runs on.
    ASSERT_TRUE(clave.writeDword(nombre, valor));
}

} // namespace informestest
