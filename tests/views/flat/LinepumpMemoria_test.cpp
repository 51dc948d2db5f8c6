// The memory the text export needs over the real STD driver, counted by this program's own operator new: the
// export of a recording holds a piece of it at a time, so a long recording needs no more than a short one.
#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tools/stdgen/stdgen.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>

namespace {

std::atomic<int64_t> vivos{0};
std::atomic<int64_t> pico{0};

void* contar(void* p) {
    if (p == nullptr) return nullptr;
    const int64_t v = vivos += static_cast<int64_t>(malloc_usable_size(p));
    for (int64_t m = pico.load(); v > m && !pico.compare_exchange_weak(m, v);) {
    }
    return p;
}

void soltar(void* p) {
    if (p == nullptr) return;
    vivos -= static_cast<int64_t>(malloc_usable_size(p));
    std::free(p);
}

void* reservar(std::size_t n) {
    void* p = contar(std::malloc(n ? n : 1));
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* reservarAlineado(std::size_t n, std::align_val_t a) {
    const std::size_t al = static_cast<std::size_t>(a);
    void* p = contar(std::aligned_alloc(al, (n + al - 1) / al * al));
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

} // namespace

void* operator new(std::size_t n) { return reservar(n); }
void* operator new[](std::size_t n) { return reservar(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return contar(std::malloc(n ? n : 1)); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return contar(std::malloc(n ? n : 1)); }
void* operator new(std::size_t n, std::align_val_t a) { return reservarAlineado(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return reservarAlineado(n, a); }
void operator delete(void* p) noexcept { soltar(p); }
void operator delete[](void* p) noexcept { soltar(p); }
void operator delete(void* p, std::size_t) noexcept { soltar(p); }
void operator delete[](void* p, std::size_t) noexcept { soltar(p); }
void operator delete(void* p, std::align_val_t) noexcept { soltar(p); }
void operator delete[](void* p, std::align_val_t) noexcept { soltar(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { soltar(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { soltar(p); }

namespace {

struct Medida {
    double picoMB = 0;    // above what was held before the export
    double valoresMB = 0; // of the general table's values as doubles
    int64_t registros = 0;
};

// A recording of ten-minute records without harmonics, opened by Rekord.qlx and exported by the automation entry
// of Linepump.qlx; the peak of the memory held while it exports.
Medida exportar(const std::filesystem::path& dir, int64_t registros) {
    Medida m;
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = registros;
    o.armonicos = 0;
    fx::stdgen::Resumen resumen;
    std::string error;
    const std::string ruta = (dir / "LARGA.STD").string();
    EXPECT_TRUE(fx::stdgen::generar(o, ruta, resumen, error)) << error;
    fx::loader::Library rekord = fx::loader::Library::load("Rekord.qlx");
    fx::loader::Library linepump = fx::loader::Library::load("Linepump.qlx");
    EXPECT_TRUE(rekord) << rekord.status().message;
    EXPECT_TRUE(linepump) << linepump.status().message;
    if (!rekord || !linepump) return m;
    DrivFlex* d = rekord.entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica)(nullptr, nullptr, nullptr);
    d->SetAlias("LARGA.STD");
    {
        const TValor t(ruta.c_str(), 1, static_cast<int>(ruta.size() + 1), TIPO_TEXTO);
        Comando c(10000);
        c.EntrarParam(&t);
        TValorMultiple r;
        d->ProgCom(&c, &r, 0, nullptr);
    }
    {
        Comando c(600);
        const int32_t cero = 0;
        const TValor t(&cero, 4, 1, TIPO_ENTERO);
        c.EntrarParam(&t);
        TValorMultiple r;
        d->ProgCom(&c, &r, 0, nullptr);
        r.Posicionar(0);
        m.valoresMB = double(r.DameNumero() / 2) * double(resumen.registros) * 8 / 1048576;
    }
    const auto producto = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    const std::optional<std::string> antes = producto.readString("EXPORTPATH");
    std::filesystem::create_directories(dir / "salida");
    producto.writeString("EXPORTPATH", (dir / "salida").string());
    TValorMultiple peticion;
    fx::enterWords(&peticion, {0, 0, d->handle(), 0, 0});
    const int64_t base = vivos.load();
    pico = base;
    DrivFlex* e =
        linepump.entry<std::remove_pointer_t<FabricaEntradas>>(kSimboloFabricaEntradas)(nullptr, nullptr, &peticion);
    m.picoMB = double(pico.load() - base) / 1048576;
    if (e->DecRef()) delete e;
    if (d->DecRef()) delete d;
    if (antes) producto.writeString("EXPORTPATH", *antes);
    else producto.deleteValue("EXPORTPATH");
    m.registros = resumen.registros;
    EXPECT_GT(std::filesystem::file_size(dir / "salida" / "LARGA_STD.TXT"), uint64_t(registros) * 300);
    return m;
}

} // namespace

// A month and four months of ten-minute records, with their Pst and so their Plt: the export of either holds
// under 6 MB, less than half of what the longer one's general table alone takes as doubles, and the longer needs
// less than half a megabyte more than the shorter.
TEST(LinepumpMemoria, TheExportOfALongRecordingHoldsNoMoreThanThatOfAShortOne) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fxtest::TempDir dir;
    const Medida mes = exportar(dir.path(), 4380);
    const Medida cuatro = exportar(dir.path(), 4 * 4380);
    std::printf("peak %.1f MB for %lld records, %.1f MB for %lld (values %.1f MB)\n", mes.picoMB,
                static_cast<long long>(mes.registros), cuatro.picoMB, static_cast<long long>(cuatro.registros),
                cuatro.valoresMB);
    EXPECT_GT(cuatro.valoresMB, 12.0);
    EXPECT_LT(mes.picoMB, 6.0);
    EXPECT_LT(cuatro.picoMB, 6.0);
    EXPECT_LT(cuatro.picoMB, mes.picoMB + 0.5);
}
