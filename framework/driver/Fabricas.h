#pragma once
// The factories a plug-in library exports, one signature per role. Every argument is pointer-sized, so that a
// caller passing (0, server, 0) and a factory that ignores some of them agree on every platform.
//
// The symbol names begin with an underscore and a capital, which C++ reserves; a plug-in declares its factory
// under a name of its own and gives it the exported symbol with an asm label:
//
//     extern "C" FX_EXPORT DrivFlex* dameObjeto(void* propietario, DrivFlex* servidor, DrivFlex* datos)
//         __asm__("_DameObjeto");

class DrivFlex;
class TValorMultiple;

extern "C" {

// "_DameObjeto" of file drivers, view builders, exports, portable devices and the driver list: (owner, the
// monitor server, the driver list or null). Answers a new object holding one reference, or null.
typedef DrivFlex* (*FabricaObjeto)(void* propietario, DrivFlex* servidor, DrivFlex* datos);

// "_DameObjeto1" of the view plug-ins, for the automation: (owner, the monitor server, the view entries).
typedef DrivFlex* (*FabricaEntradas)(void* propietario, DrivFlex* servidor, TValorMultiple* entradas);

// "_DameObjeto2" of the view plug-ins, for other plug-ins: (owner, the monitor server, the calling object,
// the source records).
typedef DrivFlex* (*FabricaSeleccion)(void* propietario, DrivFlex* servidor, DrivFlex* llamador,
                                      TValorMultiple* seleccion);

// "_DameObjeto" of the viewers shell: (the monitor server, the owner widget, the viewer number, negative for
// the modal variant, the data object).
typedef DrivFlex* (*FabricaVisor)(DrivFlex* servidor, void* propietario, int numero, DrivFlex* datos);

} // extern "C"

inline constexpr const char* kSimboloFabrica = "_DameObjeto";
inline constexpr const char* kSimboloFabricaEntradas = "_DameObjeto1";
inline constexpr const char* kSimboloFabricaSeleccion = "_DameObjeto2";
