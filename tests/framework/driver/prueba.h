#pragma once
// A DrivFlex with every operation the framework leaves to subclasses answered plainly, for the tests and the
// test plug-in. Handlers record what reached them.

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"

#include <string>

class DrivPrueba : public DrivFlex {
public:
    ~DrivPrueba() override { delete TablaComandos; }

    int Activar() override { return 0; }
    int Parar() override { return 0; }
    int Ejecutar(void*, int) override { return 0; }
    int Callback(int codigo, void*) override
    {
        ++llamadas;
        ultimoCodigo = codigo;
        return 0;
    }
    int SetProperty(int, int, const char*) override { return 0; }
    int GetProperty(int, int, std::string* texto) override
    {
        texto->clear();
        return 0;
    }
    int SetProperty(int, int, int) override { return 0; }
    int GetProperty(int, int, int* valor) override
    {
        *valor = 0;
        return 0;
    }
    int ActivarCom(int) override { return 0; }
    int EliminarCom(int) override { return 0; }
    int EstatProg() override { return 0; }
    int GenerarListaComandos() override { return 0; }
    void SalvarVariables() override {}
    void RecuperarVariables() override {}
    void SetComandos(int, int*) override {}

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
        parametros = comando->NumParametros();
        ++llamadas;
        return codigo;
    }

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
