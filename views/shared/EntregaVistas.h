#pragma once
// What the chart and table windows (and the exports) share about the objects they hold and hand on: one
// reference on each distinct driver of their source words, released at close; the close notice to the owning
// plug-in object; and the hand-over of the shown series to another view plug-in through its "_DameObjeto2".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class DrivFlex;
class TValorMultiple;

namespace fx::loader {
class Library;
}

namespace fx::views {

// Releases one reference of `d` (null does nothing), deleting it when that was the last.
void Soltar(DrivFlex* d);

// One reference on every distinct live driver that word 2 of the source words names; stale handles are skipped.
// Answers the drivers held, each once.
std::vector<DrivFlex*> RetenerDrivers(TValorMultiple& fuentes);
// Releases what RetenerDrivers took and empties the list.
void LiberarDrivers(std::vector<DrivFlex*>& drivers);

// Sends the close notice 1234 to the owning object and forgets it (the object may be gone once it has it).
void AvisarCierre(DrivFlex*& propietario);

// The owning object's side: its close-notice service (1234), which its window sends.
void RegistrarAvisoCierre(DrivFlex& objeto);
// Its answer to the print (800) and close-notice requests, 0 to any other code. `imprimir` prints the window,
// false when there is none (a builder); the notice forgets the window (`olvidar`) and drops the window's
// reference, and the last one calls `soltar`, after which nothing touches the object.
int EncuestaVista(DrivFlex& objeto, int codigo, const std::function<bool()>& imprimir,
                  const std::function<void()>& olvidar, const std::function<void()>& soltar);

// The hand-over list: for each of the first `cuantas` source words (all when negative), page, property and
// handle followed by `nivel` and `intervalo`.
void DescriptoresEntrega(TValorMultiple& fuentes, int cuantas, int nivel, int intervalo, TValorMultiple& lista);

// Loads `libreria` into `lib` once (from the program folder) and hands `lista` to its "_DameObjeto2" with the
// monitor server and the driver list; the object answered is released at once. False when the library or its
// entry is missing.
bool EntregarSeleccion(fx::loader::Library& lib, const char* libreria, DrivFlex* monitores, DrivFlex* listaDrivers,
                       TValorMultiple& lista);

// Loads the viewers shell into `lib` once and opens its list configurator over `fuente` under `padre`, titled
// `titulo` (402). Null with `falta` set when the shell or its entry is missing; null alone when the shell made
// no viewer.
DrivFlex* AbrirConfigurador(fx::loader::Library& lib, void* padre, DrivFlex* fuente, const std::string& titulo,
                            bool& falta);

} // namespace fx::views
