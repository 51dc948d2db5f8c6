#pragma once
// The filter file of the dialogs' tests: in the data folder, with an empty program folder.

#include "platform/files.h"
#include "tests/support/fxtest.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace fxtest {

class FicheroFiltros : public ::testing::Test {
protected:
    void SetUp() override {
        fx::files::setProgramFolder(programa_.path().string());
        borrar();
    }
    void TearDown() override { borrar(); }
    // The file under any case of its name.
    static void borrar() {
        for (std::string r; !(r = fx::files::resolve(fx::files::dataFolder(), "FILTROS.NRM")).empty();)
            std::filesystem::remove(r);
    }
    static std::filesystem::path ruta() { return std::filesystem::path(fx::files::dataFolder()) / "FILTROS.NRM"; }
    static void escribir(const std::string& bytes) { fxtest::writeText(ruta(), bytes); }
    static std::string leer() {
        const std::string r = fx::files::resolve(fx::files::dataFolder(), "FILTROS.NRM");
        return r.empty() ? std::string("<missing>") : fxtest::readText(r);
    }
    TempDir programa_;
};

// Runs `accion` on the modal window of type W once it is shown (the caller then opens it).
template <class W> void cuandoSeAbra(std::function<void(W*)> accion) {
    QTimer::singleShot(0, [accion] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            accion(w);
            return;
        }
        ADD_FAILURE() << "no modal window of the expected type";
        if (QWidget* m = QApplication::activeModalWidget()) m->close();
    });
}

} // namespace fxtest
