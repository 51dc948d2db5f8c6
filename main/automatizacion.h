#pragma once
// The automation: lists of lines and the command line's groups of six arguments, each naming a file and what to
// make of it (a table, a graph, a data table, a text export, or only the open file), handed to the view plug-ins
// through their "_DameObjeto1".

#include "main/lineas.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fx::fluxara {

class NucleoPrincipal;

// What a run asks of the main window.
struct VentanaAcciones {
    std::function<void()> mostrarMenus;
    std::function<void()> mostrarAsistente;
    std::function<bool()> descartarIncompletos; // the check of DescartarIncompletos
};

// One run: the view libraries it loads (each once, on the first line that needs it) and the entries it collects.
class Automatizacion {
public:
    Automatizacion(NucleoPrincipal& nucleo, VentanaAcciones ventana);
    ~Automatizacion();
    Automatizacion(const Automatizacion&) = delete;
    Automatizacion& operator=(const Automatizacion&) = delete;

    // Runs one line under the error display's guard. False for a "CLOSE" line: the libraries are freed and the
    // collected entries dropped.
    bool ejecutar(const LineaAccion& linea);
    // The open-file limit was reached: no further line is to run.
    bool parada() const { return parada_; }
    // The end of a run read to its end: the wizard rule, then one call of the tables factory and one of the graphs
    // factory with everything collected, then the libraries freed.
    void terminar();

private:
    struct Vista;
    enum Cual { Tablas, Graficas, DatosTabla, Exportar, kVistas };
    void accionVista(Cual cual, const LineaAccion& linea);
    void exportar(const LineaAccion& linea);
    void abrirSimple(const std::string& ruta);
    // The position of the line's file in the driver list after the open-or-reload step; -1 when it was not opened.
    int abrir(const std::string& ruta, bool simple);
    void entrada(Cual cual, int posicion, const std::vector<int32_t>& palabras);
    void llamar(Cual cual);
    void liberar();

    NucleoPrincipal& nucleo_;
    VentanaAcciones ventana_;
    std::unique_ptr<Vista[]> vistas_;
    bool parada_ = false;
    bool menusMostrados_ = false; // by a plain open of this run: once is enough, each looks for three programs
};

// Runs a list file; false when it cannot be read (reported on standard error) or a "CLOSE" line ended it.
bool EjecutarAcciones(NucleoPrincipal& nucleo, VentanaAcciones ventana, const std::string& lista);

// The start-up arguments: a list, groups of six, or files to open; sets CerrarAlMostrar when they end the run.
void ProcesarParametros(NucleoPrincipal& nucleo, VentanaAcciones ventana);

} // namespace fx::fluxara
