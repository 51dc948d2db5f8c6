// The suite's exception crosses a dlopen'ed library boundary and is caught as itself.
#include "framework/values/TSYExcepcion.h"
#include "tests/framework/values/excepcion_campos.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <stdexcept>
#include <typeinfo>

namespace {

// Owns one dlopen handle. RTLD_NOW makes an unresolved function fail here at load instead of in
// the middle of a test, and RTLD_LOCAL keeps the library's symbols from serving libraries loaded
// later.
struct Library {
    Library() : handle(dlopen(VALUES_THROWER, RTLD_NOW | RTLD_LOCAL)) {
        if (!handle)
            throw std::runtime_error(dlerror());
    }
    ~Library() { close(); }
    void close() {
        if (handle)
            dlclose(handle);
        // Lets a test close early: the destructor then finds null and does not close twice.
        handle = nullptr;
    }
    // F is the function's type, void() by default. The pointer is good only until close().
    template <typename F = void()>
    F* fn(const char* name) const {
        auto* f = reinterpret_cast<F*>(dlsym(handle, name));
        if (!f)
            throw std::runtime_error(name);
        return f;
    }
    void* handle;
};

// Has to match, field by field, what thrower_by_value throws.
const TSYExcepcion kCompleta(42, "Rekord", "Lectura de registros", 13, "STD_INT", "CORRUPT FILE: wrong checksum",
                             "LeerRegistro");

} // namespace

TEST(TSYExcepcionAcrossLibraries, OneTypeIdentityInEveryLibrary) {
    Library lib;
    // Compares addresses, which is stricter than comparing type_info with ==: both sides must
    // share one single object.
    EXPECT_EQ(lib.fn<const std::type_info*()>("thrower_type")(), &typeid(TSYExcepcion));
}

TEST(TSYExcepcionAcrossLibraries, CaughtByValueWithAllFieldsAndACopyOutlivesIt) {
    Library lib;
    auto raise = lib.fn("thrower_by_value");
    std::unique_ptr<TSYExcepcion> copia;
    try {
        raise();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcatch-value"
    } catch (TSYExcepcion e) { // by value, as the suite's catch sites do
#pragma GCC diagnostic pop
        expectCampos(e, kCompleta);
        // Made from a pointer to the local e, which dies with this handler.
        copia = std::make_unique<TSYExcepcion>(&e);
    } catch (...) {
        FAIL() << "the exception was not caught as TSYExcepcion";
    }
    ASSERT_NE(copia, nullptr);
    // The raising library is gone and the thrown object destroyed: the copy owns its texts.
    lib.close();
    expectCampos(*copia, kCompleta);
}

TEST(TSYExcepcionAcrossLibraries, ShortFormLeavesTheOtherFieldsEmpty) {
    Library lib;
    auto raise = lib.fn("thrower_short_form");
    try {
        raise();
        FAIL() << "nothing was thrown";
    } catch (const TSYExcepcion& e) {
        expectCampos(e, TSYExcepcion(-1, "Rekord", "", 9, "", "ERROR OF FILES", "AbrirFichero"));
    }
}

TEST(TSYExcepcionAcrossLibraries, CaughtAsAPointer) {
    Library lib;
    auto raise = lib.fn("thrower_pointer");
    std::unique_ptr<TSYExcepcion> owned;
    try {
        raise();
    } catch (TSYExcepcion* e) {
        // The catcher owns an exception thrown as a pointer; unique_ptr frees it even if a check
        // fails.
        owned.reset(e);
    } catch (...) {
        FAIL() << "the pointer was not caught as TSYExcepcion*";
    }
    ASSERT_NE(owned, nullptr);
    // The object must stay readable after its library is closed, so its texts can not be pointers
    // into that library.
    lib.close();
    expectCampos(*owned, TSYExcepcion(7, "Lensdock", "Visor", 3, "CMD", "ERRONEOUS COMMAND", "ProgCom"));
}
