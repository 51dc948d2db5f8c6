#pragma once
// A plug-in object for tests: does nothing, and tells when it is destroyed (into a shared log, with the
// time of the suite's clock).

#include "framework/driver/DrivFlexBasico.h"
#include "platform/clock.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fxtest {

struct Baja {
    int id;
    int64_t cuando_ms;
};

// Destructions in the order they happened.
inline std::vector<Baja>& bajas() {
    static std::vector<Baja> b;
    return b;
}

inline bool destruido(int id) {
    for (const auto& b : bajas())
        if (b.id == id) return true;
    return false;
}

class DriverContado : public DrivFlexBasico {
public:
    explicit DriverContado(int id, std::string alias = {}, std::string descripcion = {}) : id_(id) {
        SetAlias(alias.c_str());
        SetDescripcion(descripcion.c_str());
    }
    ~DriverContado() override {
        bajas().push_back({id_, fx::clock::now_ms()});
        if (alDestruir) alDestruir();
    }

    // Runs inside the destructor (to hand other objects over, or to fail).
    std::function<void()> alDestruir;

private:
    int id_;
};

} // namespace fxtest
