#pragma once
// A DrivFlex whose operations left open by the framework answer neutrally: nothing happens, and every answer
// is 0 (the output arguments are left as they were). A subclass overrides only what it does.

#include "framework/driver/DrivFlex.h"
#include "platform/export.h"

class FX_EXPORT DrivFlexBasico : public DrivFlex {
public:
    ~DrivFlexBasico() override;

    int Activar() override;
    int Parar() override;
    int Ejecutar(void* datos, int entero) override;
    int Callback(int codigo, void* datos) override;
    int SetProperty(int pagina, int propiedad, const char* texto) override;
    int GetProperty(int pagina, int propiedad, std::string* texto) override;
    int SetProperty(int pagina, int propiedad, int valor) override;
    int GetProperty(int pagina, int propiedad, int* valor) override;

    int ActivarCom(int codigo) override;
    int EliminarCom(int codigo) override;
    int EstatProg() override;
    int GenerarListaComandos() override;
    void SalvarVariables() override;
    void RecuperarVariables() override;
    void SetComandos(int codigo, int* valor) override;

    int GestionarFlujo(int codigo, Comando* comando, TValorMultiple* resultados) override;
    int GestionarInterrupcion(int codigo, Comando* comando, TValorMultiple* resultados, int entero,
                              ObjGen* llamador) override;
    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) override;
};
