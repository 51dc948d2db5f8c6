#pragma once
// The filter file of the dialogs' tests: in the data folder, with an empty program folder.

#include "platform/files.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/Datos.h"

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
    static void borrar() { borrarDatos("FILTROS.NRM"); }
    static void escribir(const std::string& bytes) { escribirDatos("FILTROS.NRM", bytes); }
    static std::string leer() { return leerDatos("FILTROS.NRM"); }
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
