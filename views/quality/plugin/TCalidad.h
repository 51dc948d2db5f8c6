#pragma once
// The quality study's plug-in object. Built by the factory it is a builder: it checks the open files, runs
// the input form and, when the form leaves a request, creates the study object. The study object gathers the
// chosen variables from their drivers, merges them onto one time axis, opens the result window and lives as
// long as it does (command 1234 hands it to the monitor server).

#include "framework/driver/DrivFlexBasico.h"

#include <map>
#include <memory>
#include <string>

class CFusion;
class Tabla;
class ServidorMonitores;
class TValorMultiple;
class TWMiCalidadTension;

class TCalidad : public DrivFlexBasico {
public:
    // The builder.
    TCalidad(ServidorMonitores* monitores, DrivFlex* lista);
    // The study object over a request of the input form; `titulo` becomes its description.
    TCalidad(TValorMultiple* parametros, ServidorMonitores* monitores, int, const std::string& titulo,
             DrivFlex* lista);
    ~TCalidad() override;

    int GenerarListaComandos() override;
    // The property pages: 0 General, 1 Voltage, 2 Flicker, 3 Harmonic, 4 Unbalance; page -1 holds OK (0) and
    // Cancel (1). Every setting forwards to the result window, which recalculates.
    void GenerarTablas();
    int SetProperty(int pagina, int propiedad, const char* texto) override;
    int GetProperty(int pagina, int propiedad, std::string* texto) override;
    int SetProperty(int pagina, int propiedad, int valor) override;
    int GetProperty(int pagina, int propiedad, int* valor) override;
    void SetComandos(int comando, int* hecho) override;
    void SalvarVariables() override;
    void RecuperarVariables() override;
    void AplicarPropiedades();
    // Every setting from the window, as the current and the saved value.
    void LeerPropiedades();
    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) override;

    // Whether an open file of the list can be studied (kinds 6, 7, 9, 10, 13).
    static bool HayFicherosValidos(DrivFlex* lista);
    void SeleccionarEstudio(TValorMultiple* parametros, DrivFlex* lista);
    static bool HaySeleccion(TValorMultiple* parametros);
    // Keeps of the request, in the merge's order, the triplets of the variables the merge holds.
    static void FiltrarVariables(TValorMultiple* parametros, const CFusion& fusion);

    std::string TituloEstudio;
    TCalidad* Estudio = nullptr;
    TWMiCalidadTension* Ventana = nullptr;

private:
    ServidorMonitores* monitores_ = nullptr;
    std::unique_ptr<Tabla> comandos_;
    // The settings by "page:property" as texts, and the copy the last OK kept.
    std::map<std::string, std::string> actual_, guardado_;
    std::string descripcionGuardada_;
};
