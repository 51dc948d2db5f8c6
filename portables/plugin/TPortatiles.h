#pragma once
// The portable-devices plug-in object: its constructor runs the device search and the window of the device found.

#include "framework/driver/DrivFlexBasico.h"

#include <string>

namespace fieldkit {

class TCommPar;

class TPortatiles : public DrivFlexBasico {
public:
    TPortatiles();
    ~TPortatiles() override;

    void SetAlias(const char* texto) override;
    void SetDescripcion(const char* texto) override;
    void SalvarVariables() override;
    void RecuperarVariables() override;
    void SetComandos(int codigo, int* valor) override;

    // The device kind found (0 none, 1 XJ4, 2 clamp, 3 Tervana, -1 cancelled) with its line settings.
    static int Buscar(TCommPar& found);
    static void AbrirXJ4(const TCommPar& settings);
    static void AbrirPinza(const TCommPar& settings);
    static void AbrirTervana(const TCommPar& settings);

private:
    std::string aliasGuardado_;
    std::string descripcionGuardada_;
};

} // namespace fieldkit
