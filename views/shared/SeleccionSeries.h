#pragma once
// The picker step of the view plug-ins' builders: the modal variable picker of the viewers shell over the open
// files, under the plug-in's own title.

class DrivFlex;
class ServidorMonitores;
class TValorMultiple;

namespace fx::strings {
class Table;
}

namespace fx::views {

// The plug-in's string ids of the picker step.
struct TextosSeleccion {
    int sinLensdock;  // exception text: the viewers shell is missing
    int funcion;      // exception function name
    int sinElementos; // message: no open element
    int aviso;        // its caption
    int titulo;       // the picker's title
};

// Whether some page of the driver list of `categoria` has a property.
bool HayElementos(DrivFlex* lista, int categoria);
// Whether the picker's first array is not empty.
bool HaySeleccion(TValorMultiple& seleccion);

// Runs the picker over `lista` with `propietario` (the main form) as owner and puts its result into
// `resultado`. Without the viewers shell: TSYExcepcion category 11 from `textos`; without an open element: the
// warning, and `resultado` stays empty.
void SeleccionarVariables(TValorMultiple* resultado, ServidorMonitores* servidor, DrivFlex* lista, void* propietario,
                          const fx::strings::Table& textos, const TextosSeleccion& ids);

} // namespace fx::views
