#pragma once
// The data table's plug-in object: it finds the file and table to show, opens one TTabGrafica window and then
// lives as long as that window (the window's close sends 404, after which the monitor server deletes it).
// This class is Chartsheet's own; the graphs plug-in's TGrafica is another class in another library.

#include "framework/driver/DrivFlexBasico.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ServidorMonitores;
class TTabGrafica;
class TValorMultiple;

// The questions of the interactive construction, replaceable by tests: the file of the driver list (the
// selection viewer; negative for none) and the table (the single-choice list; -1 for none).
struct PreguntasChartsheet {
    std::function<int(DrivFlex* servidor, DrivFlex* lista)> elegirFichero;
    std::function<int(const std::string& pregunta, const std::vector<std::string>& opciones)> elegirTabla;
};
PreguntasChartsheet& preguntasChartsheet();

class TGrafica : public DrivFlexBasico {
public:
    // The view catalogue's entry: the user picks a file of `lista` and one of its tables.
    TGrafica(DrivFlex* servidor, DrivFlex* lista);
    // The automation's line "1": table code (word 0) and driver handle (word 2) of the request's first value.
    TGrafica(DrivFlex* servidor, TValorMultiple* peticion);
    ~TGrafica() override;

    int SetProperty(int pagina, int propiedad, const char* texto) override;
    int GetProperty(int pagina, int propiedad, std::string* texto) override;
    void SetAlias(const char* texto) override;
    int GenerarListaComandos() override;
    int GenerarTablas(TTablaLogica*) override;
    void SalvarVariables() override;
    void RecuperarVariables() override;
    void SetComandos(int codigo, int* valor) override;
    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) override;

    TTabGrafica* DameVentana() const { return Ventana; }

private:
    void Inicio(DrivFlex* servidor);
    void AbrirVentana(int grafica, DrivFlex* driver);

    std::string AliasSalvado;
    std::string DescripcionSalvada;
    DrivFlex* ListaFicheros = nullptr;
    TTabGrafica* Ventana = nullptr;
    ServidorMonitores* Monitores = nullptr;
    std::unique_ptr<Tabla> comandos_;
};
