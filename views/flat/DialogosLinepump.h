#pragma once
// The questions the text export asks the user, behind one interface: the plug-in installs the forms, tests a
// double. Texts are UTF-8.

#include <string>
#include <vector>

class DrivFlex;

namespace fx::flat {

struct FormatoTexto;

// The event options of the event tables.
struct OpcionesEventos {
    bool ConCompactacion = true;
    bool ConTrifasicos = true;
    int Histeresis = 20; // [ms]
};

// What the user types in for the PXO layout's supply block.
struct DatosPXO {
    std::string EquipoNumero, Intervalo, DiaInicio, HoraInicio, Tension, CodigoCliente, Corriente,
        FactorCorreccion, VNominal;
};

// The Plt settings as the Plt dialog shows them.
struct AjustesPlt {
    int Maximo = -1;   // [thousandths], -1 none
    int Ventana = 7200; // [s]
    int Descartar = 0;
};

class DialogosLinepump {
public:
    virtual ~DialogosLinepump();

    // The open files to export: their positions in the driver list, or {-1} when cancelled.
    virtual std::vector<int> ElegirFicheros(DrivFlex* servidor, DrivFlex* lista) = 0;
    // The position chosen among `opciones` (the single-choice list); -1 when cancelled.
    virtual int ElegirOpcion(const std::string& pregunta, const std::vector<std::string>& opciones) = 0;
    // The file to write, from a proposed name (the save dialog); empty when cancelled.
    virtual std::string GuardarComo(const std::string& propuesto) = 0;
    // The export format dialog with its groups enabled as asked; false when not accepted.
    virtual bool ElegirFormato(bool fechaHora, bool decimal, bool separador, FormatoTexto& formato) = 0;
    // The event options dialog over the stored options; false when cancelled (it stores them on OK).
    virtual bool ElegirOpcionesEventos(OpcionesEventos& opciones) = 0;
    // The Plt dialog over the stored settings; false when cancelled (it stores them on OK).
    virtual bool ConfigurarPlt(const AjustesPlt& ajustes) = 0;
    // The PXO supply data; false when cancelled.
    virtual bool PedirDatosPXO(DatosPXO& datos) = 0;
};

// The installed dialogs (null until the plug-in or a test installs them). Answers the previous ones.
DialogosLinepump* instalarDialogos(DialogosLinepump* d);
DialogosLinepump* dialogosLinepump();

} // namespace fx::flat
