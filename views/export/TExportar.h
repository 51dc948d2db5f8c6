#pragma once
// The object of the advanced export plug-in Outmill in its two roles. A builder (made by one of the three
// factories) gathers the chosen variables from their file drivers, merges the files of one series and splits
// the columns by data kind into groups, one file each, all inside its construction; its caller releases it at
// once. An export object (TExportar::Exportar) writes one group through the exporter of its kind and is gone
// before Exportar returns, with every driver reference the exporter took released, also when it throws.

#include "framework/driver/DrivFlexBasico.h"
#include "views/shared/ColumnasSeries.h"

#include <memory>

class ServidorMonitores;
class Tabla;

namespace fx::views {
struct SeriesReunidas;
}

class TExportar : public DrivFlexBasico {
public:
    // `lista`: the driver list (the main program's open files).
    static TExportar* CrearSelector(ServidorMonitores* servidor, DrivFlex* lista);
    // Automation: entries of (absolute page, absolute property, driver handle, ...); each driver's own page
    // and property are written back into the caller's entry.
    static TExportar* CrearLista(ServidorMonitores* servidor, TValorMultiple* series);
    // Another plug-in's view: entries of (page, property, driver handle, the view's state ...).
    static TExportar* CrearSeleccion(ServidorMonitores* servidor, DrivFlex* lista, TValorMultiple* seleccion);

    // The export object of one group (its columns are read, and stay the caller's).
    static void Exportar(ServidorMonitores* servidor, fx::views::ColumnasSeries& grupo, DrivFlex* lista);

    ~TExportar() override;

    int GenerarListaComandos() override;
    int GenerarTablas(TTablaLogica*) override;
    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) override;
    void SetComandos(int codigo, int* valor) override;

private:
    TExportar(ServidorMonitores* servidor, DrivFlex* lista);
    void registrarImprimir();
    void CrearExportaciones(fx::views::SeriesReunidas& reunidas);

    ServidorMonitores* servidor_ = nullptr;
    DrivFlex* lista_ = nullptr;
    std::unique_ptr<Tabla> comandos_;
};
