#pragma once
// The viewers shell's contracts: with its callers (the factory, viewer numbers, commands) and with the viewer
// libraries (the entry points and what a viewer form offers the shell). Kept free of Qt: the shell's logic
// does not see widgets, only this interface, which a viewer form implements. Beside the plug-in framework,
// because the monitor server, the viewers and the view plug-ins all speak it.

#include "framework/driver/Fabricas.h"

class Comando;
class DrivFlex;
class ObjGen;
class TValorMultiple;

namespace fx {

// What the shell asks of a viewer form.
class ViewerForm {
public:
    virtual ~ViewerForm() = default;
    virtual int GestionarFlujo(int codigo, Comando* comando, TValorMultiple* resultados) = 0;
    virtual int GestionarInterrupcion(int codigo, Comando* comando, TValorMultiple* resultados, int entero,
                                      ObjGen* llamador) = 0;
    // The commands that reach the form through the shell (402, 403, 405, 400, 406, ...).
    virtual int EjecutarServicio(int codigo, Comando* comando, TValorMultiple* resultados) = 0;
    // Closes the window as its close button would: its close handler announces the closing (404) to the
    // shell.
    virtual void Cerrar() = 0;
};

} // namespace fx

extern "C" {

// "_DameViewer" (modeless) and "_DameMViewer" (modal) of a viewer library: (owner widget, data object,
// shell). The form takes a reference on the shell and on the data object and registers its commands on the
// shell.
typedef fx::ViewerForm* (*CreadorViewer)(void* propietario, DrivFlex* datos, DrivFlex* shell);
// "_Lanzar": shows the form modelessly.
typedef void (*LanzadorViewer)(fx::ViewerForm* forma);
// "_LanzarModal": runs the form modally; answers its modal result.
typedef int (*LanzadorViewerModal)(fx::ViewerForm* forma);

} // extern "C"

namespace fx::viewers {

inline constexpr const char* kLibreria = "Lensdock.qlx";
inline constexpr const char* kCatalogo = "Viewers.beg";

inline constexpr const char* kSimboloDameViewer = "_DameViewer";
inline constexpr const char* kSimboloDameMViewer = "_DameMViewer";
inline constexpr const char* kSimboloDameViewerP = "_DameViewerP";
inline constexpr const char* kSimboloDameMViewerP = "_DameMViewerP";
inline constexpr const char* kSimboloLanzarModal = "_LanzarModal";
inline constexpr const char* kSimboloLanzar = "_Lanzar";

// Viewer numbers; a negative number asks for the modal variant.
inline constexpr int kVisorVariables = -3;
inline constexpr int kVisorFicheros = 4;
inline constexpr int kVisorConfiguracion = 5;
inline constexpr int kVisorSeleccion = -6;

// Commands of a shell.
inline constexpr int kDameResultados = 400;
inline constexpr int kCambiarTitulo = 402;
inline constexpr int kCambiarEtiqueta = 403;
inline constexpr int kAvisoCierre = 404; // the form's closing notice
inline constexpr int kCambiarPestanya = 405;
inline constexpr int kMultiseleccion = 406;

} // namespace fx::viewers
