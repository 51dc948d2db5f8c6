#pragma once
// HOME pointed at a fresh folder while it lives, with no documents folder in it yet ($HOME/Documents), for the
// prints and saves that default to the user's documents.

#include "tests/support/fxtest.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fxtest {

struct CasaPrueba {
    TempDir dir;
    std::string antes;
    bool habia = false;
    CasaPrueba() {
        const char* h = std::getenv("HOME");
        habia = h != nullptr;
        antes = h ? h : "";
        setenv("HOME", dir.path().c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
    }
    ~CasaPrueba() {
        if (habia)
            setenv("HOME", antes.c_str(), 1);
        else
            unsetenv("HOME");
    }
    CasaPrueba(const CasaPrueba&) = delete;
    CasaPrueba& operator=(const CasaPrueba&) = delete;
    std::filesystem::path documentos() const { return dir / "Documents"; }
};

} // namespace fxtest
