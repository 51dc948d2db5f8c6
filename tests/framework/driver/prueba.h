/*
 * Funnels the three Gestionar* entry points into one overridable hook, atender, tagged with the
 * route taken, so a test scripts its replies in a single method. Callback bypasses the hook: it
 * shares llamadas and ultimoCodigo with it but leaves ultimaVia and parametros alone.
 */
#pragma once
// A plain DrivFlex for the tests and the test plug-in: handlers record what reached them, the getters
// answer empty.

#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/Comando.h"

#include <string>

class DrivPrueba : public DrivFlexBasico {
public:
    ~DrivPrueba() override { delete TablaComandos; }

    int Callback(int codigo, void*) override
    {
        ++llamadas;
        ultimoCodigo = codigo;
        return 0;
    }
    int GetProperty(int, int, std::string* texto) override
    {
        texto->clear();
        return 0;
    }
    int GetProperty(int, int, int* valor) override
    {
        *valor = 0;
        return 0;
    }

    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) override
    {
        return atender("encuesta", codigo, comando, resultados);
    }
    int GestionarFlujo(int codigo, Comando* comando, TValorMultiple* resultados) override
    {
        return atender("flujo", codigo, comando, resultados);
    }
    int GestionarInterrupcion(int codigo, Comando* comando, TValorMultiple* resultados, int,
                              ObjGen*) override
    {
        return atender("interrupcion", codigo, comando, resultados);
    }

    // The test's own handler; by default it answers the code.
    virtual int atender(const char* via, int codigo, Comando* comando, TValorMultiple*)
    {
        ultimaVia = via;
        ultimoCodigo = codigo;
        // Needs a real command. The initial -1 tells "never reached" from a command that came with
        // 0 parameters.
        parametros = comando->NumParametros();
        ++llamadas;
        return codigo;
    }

    // Takes ownership: the table held before is deleted, so pass a heap object, do not delete it
    // afterwards and do not pass the one already installed.
    void ponerComandos(Tabla* tabla)
    {
        delete TablaComandos;
        TablaComandos = tabla;
    }
    using DrivFlex::Servidor;

    std::string ultimaVia;
    int ultimoCodigo = 0;
    int parametros = -1;
    int llamadas = 0;
};
