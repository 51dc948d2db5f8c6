/*
 * Bodies that touch neither argument nor state, so they accept null pointers and can be called in
 * any order.
 */
#include "framework/driver/DrivFlexBasico.h"

// Defined out of line as the first non-inline virtual, which under the Itanium C++ ABI places the
// vtable in this file.
DrivFlexBasico::~DrivFlexBasico() = default;

int DrivFlexBasico::Activar() { return 0; }
int DrivFlexBasico::Parar() { return 0; }
int DrivFlexBasico::Ejecutar(void*, int) { return 0; }
int DrivFlexBasico::Callback(int, void*) { return 0; }
// A subclass that overrides one SetProperty overload hides the others from calls made through its
// own type.
int DrivFlexBasico::SetProperty(int, int, const char*) { return 0; }
int DrivFlexBasico::GetProperty(int, int, std::string*) { return 0; }
int DrivFlexBasico::SetProperty(int, int, int) { return 0; }
int DrivFlexBasico::GetProperty(int, int, int*) { return 0; }

int DrivFlexBasico::ActivarCom(int) { return 0; }
int DrivFlexBasico::EliminarCom(int) { return 0; }
int DrivFlexBasico::EstatProg() { return 0; }
int DrivFlexBasico::GenerarListaComandos() { return 0; }
void DrivFlexBasico::SalvarVariables() {}
void DrivFlexBasico::RecuperarVariables() {}
void DrivFlexBasico::SetComandos(int, int*) {}

int DrivFlexBasico::GestionarFlujo(int, Comando*, TValorMultiple*) { return 0; }
int DrivFlexBasico::GestionarInterrupcion(int, Comando*, TValorMultiple*, int, ObjGen*) { return 0; }
int DrivFlexBasico::GestionarEncuesta(int, Comando*, TValorMultiple*) { return 0; }
