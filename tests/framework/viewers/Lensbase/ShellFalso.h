#pragma once
// A viewers shell for the viewers' tests: it carries commands to its form as the real shell does, and counts
// the closing notices (404), on which it drops the form's reference.

#include "framework/values/Comando.h"
#include "framework/values/TValorMultiple.h"
#include "framework/driver/Lensdock.h"
#include "tests/framework/monitors/DriverContado.h"

#include <cstring>
#include <string>

namespace fxtest {

class ShellFalso : public DriverContado {
public:
    static constexpr int kId = -404; // in the log of destructions

    // Without `con404` the closing notice is an unregistered command, which the dispatcher refuses.
    explicit ShellFalso(bool con404 = true) : DriverContado(kId) {
        if (con404) EntrarServicio(404, "Aviso de que la pantalla del viewer se cierra", "", 4, 1);
    }

    fx::ViewerForm* forma = nullptr;
    int avisosCierre = 0;

    // Sends a command to the form through the dispatcher: without parameters, with a text or with a value.
    int enviar(int codigo, TValorMultiple* resultados) {
        Comando c(codigo);
        return ProgCom(&c, resultados, 0, nullptr);
    }
    int enviarTexto(int codigo, const std::string& texto) {
        Comando c(codigo);
        const TValor t(texto.c_str(), 1, static_cast<int>(texto.size()) + 1, 0x2000);
        c.EntrarParam(&t);
        TValorMultiple r;
        return ProgCom(&c, &r, 0, nullptr);
    }
    int enviarValor(int codigo, const TValor& valor) {
        Comando c(codigo);
        c.EntrarParam(&valor);
        TValorMultiple r;
        return ProgCom(&c, &r, 0, nullptr);
    }

    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) override {
        if (codigo == 404) {
            ++avisosCierre;
            DecRef(); // the form's reference; the test holds its own
            return 1;
        }
        return forma ? forma->EjecutarServicio(codigo, comando, resultados) : 1;
    }
};

} // namespace fxtest
