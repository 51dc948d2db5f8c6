#pragma once
// Loading fixture files through the analyser parsers, and the open failures every parser shares.

#include "drivers/analyser/common/analyserfile.h"
#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <grp.h>
#include <variant>
#include <vector>

namespace analysertest {

// A command parameter: an integer or a text.
using Param = std::variant<int32_t, std::string>;

// Sends a command through ProgCom and answers what it appended.
inline TValorMultiple enviar(DrivFlex* d, int codigo, const std::vector<Param>& params = {}) {
    Comando c(codigo);
    for (const auto& p : params) {
        if (const auto* i = std::get_if<int32_t>(&p)) {
            TValor v(i, 4, 1, TIPO_ENTERO);
            c.EntrarParam(&v);
        } else {
            const auto& s = std::get<std::string>(p);
            TValor v(s.c_str(), 1, int(s.size()) + 1, TIPO_TEXTO);
            c.EntrarParam(&v);
        }
    }
    TValorMultiple r;
    d->ProgCom(&c, &r, 0, nullptr);
    return r;
}

// One driver object of a plug-in class, released at the end.
template <class Driver>
struct Objeto {
    Driver* d = new Driver(nullptr);
    ~Objeto() {
        if (d->DecRef())
            delete d;
    }
    TValorMultiple enviar(int codigo, const std::vector<Param>& params = {}) const {
        return analysertest::enviar(d, codigo, params);
    }
};

// What answer i holds.
inline std::vector<int32_t> enteros(TValorMultiple& r, int i = 0) {
    r.Posicionar(i);
    const auto* p = static_cast<const int32_t*>(r.DamePuntero());
    return p ? std::vector<int32_t>(p, p + r.DameNumero()) : std::vector<int32_t>();
}

inline std::vector<double> dobles(TValorMultiple& r, int i = 0) {
    r.Posicionar(i);
    const auto* p = static_cast<const double*>(r.DamePuntero());
    return p ? std::vector<double>(p, p + r.DameNumero()) : std::vector<double>();
}

// Every byte of a text answer, the terminator included.
inline std::string texto(TValorMultiple& r, int i = 0) {
    r.Posicionar(i);
    const auto* p = static_cast<const char*>(r.DamePuntero());
    return p ? std::string(p, size_t(r.DameNumero())) : "<none>";
}

// Descriptors the process holds now.
inline int descriptoresAbiertos() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// The texts of each open failure, through any parser's Cargar(path) -> Fallo.
template <class Parser>
void comprobarAperturas() {
    using fx::analyser::Fallo;
    fxtest::TempDir dir;
    const int antes = descriptoresAbiertos();
    auto cargar = [](const std::string& ruta) {
        Parser p(0, ruta);
        return p.Cargar(ruta);
    };
    EXPECT_EQ(cargar((dir / "none").string()), (Fallo{9, 50003, 20000}));
    EXPECT_EQ(cargar(dir.path().string()), (Fallo{9, 50000, 20000}));

    fxtest::writeFile(dir / "f", fxtest::Bytes(2000, 0));
    rlimit limite{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limite), 0);
    rlimit ninguno = limite;
    ninguno.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &ninguno), 0);
    const Fallo sinDescriptores = cargar((dir / "f").string());
    setrlimit(RLIMIT_NOFILE, &limite);
    EXPECT_EQ(sinDescriptores, (Fallo{9, 50002, 20000}));

    const auto ruta = (dir / "locked").string();
    fxtest::writeFile(ruta, fxtest::Bytes(2000, 0));
    ASSERT_EQ(chmod(ruta.c_str(), 0), 0);
    // Root may read any file: the load runs in a child that has given root up.
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        if (fxtest::isRoot() && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        _exit(cargar(ruta) == Fallo{9, 50000, 20000} ? 0 : 1);
    }
    int estado = 0;
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0) << "2: root could not be given up; 1: the load answered other than 50000";
    EXPECT_EQ(descriptoresAbiertos(), antes);
}

} // namespace analysertest
