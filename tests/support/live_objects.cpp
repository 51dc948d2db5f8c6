#include "tests/support/live_objects.h"

#include "framework/driver/DrivFlexBasico.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <typeinfo>

namespace fxtest {

namespace {

// Made only for its handle: the next one the registry hands out.
class Marca final : public DrivFlexBasico {};

int32_t siguienteHandle() {
    Marca m;
    return m.handle();
}

std::set<int32_t>& permitidos() {
    static std::set<int32_t> p;
    return p;
}

std::string nombreClase(const ObjGen& o) {
    const char* crudo = typeid(o).name();
    int estado = 0;
    std::unique_ptr<char, void (*)(void*)> legible(abi::__cxa_demangle(crudo, nullptr, nullptr, &estado), std::free);
    return estado == 0 && legible ? legible.get() : crudo;
}

// Marks at each test's start and sweeps at its end. OnTestEnd comes after the fixture is destroyed and while
// the test still takes failures; listeners hear it in reverse order, so this one reports before the printer.
class Vigilante : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        permitidos().clear();
        vivos_ = std::make_unique<LiveObjects>();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (!vivos_) return;
        for (const auto& s : vivos_->survivors())
            ADD_FAILURE() << "a plug-in object outlived the test: " << s;
        vivos_.reset();
    }
    std::unique_ptr<LiveObjects> vivos_;
};

const bool instalado = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new Vigilante);
    return true;
}();

} // namespace

LiveObjects::LiveObjects() : desde_(siguienteHandle()) {}

std::vector<ObjGen*> LiveObjects::alive() const {
    std::vector<ObjGen*> r;
    const int32_t hasta = siguienteHandle();
    for (int32_t h = desde_ + 1; h < hasta; ++h)
        if (ObjGen* o = ObjGen::fromHandle(h)) r.push_back(o);
    return r;
}

std::vector<std::string> LiveObjects::survivors() const {
    std::vector<std::string> r;
    for (const ObjGen* o : alive())
        if (!permitidos().count(o->handle()))
            r.push_back("handle " + std::to_string(o->handle()) + ": " + nombreClase(*o) + " \"" + o->Alias() + "\"");
    return r;
}

void allowSurvivor(const ObjGen* objeto) {
    if (objeto) permitidos().insert(objeto->handle());
}

} // namespace fxtest
