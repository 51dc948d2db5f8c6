#pragma once
// Loading fixture files through the analyser parsers, and the open failures every parser shares.

#include "drivers/analyser/common/analyserfile.h"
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

namespace analysertest {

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
