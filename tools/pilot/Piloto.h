#pragma once
// Drives the real main window of fluxara in this process as a person does: the menus' actions, the picker and
// the dialogs answered as they come up, the real message boxes clicked; and checks what every window and
// dialog shows. The end-to-end tests and the run command's demo use it.

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class TFluxaraWin;

namespace fx::pilot {

// One line per fault, naming the window and the control.
using Faltas = std::vector<std::string>;

// Every visible button, label, group box, tab, column heading and the window's title has a text, and none is
// a bare identifier or holds an unreplaced "%" placeholder. `conTitulo` false: the caption is empty by
// design; `valores`: the object-name prefixes of the labels that show values, which may be empty.
Faltas revisarTextos(const QWidget* ventana, bool conTitulo = true, const std::vector<QString>& valores = {});

// Every chart of the window: every point of its series and bars and every annotated curve lies inside its
// axis ranges, a curve's points off the frame by half their mark; its x axis shows at least two readable
// labels, each matching the pattern `etiquetasX` when one is given; no axis labels a date before 1901 (a
// point number read as a date).
Faltas revisarGraficos(const QWidget* ventana, const QString& etiquetasX = {});

// Every visible tool bar of the window is drawn in the style's colours, not dark as a chart's ground.
Faltas revisarBarras(const QWidget* ventana);
// Every visible button of its visible tool bars shows a picture (the style draws it, and it is not blank).
Faltas revisarIconos(const QWidget* ventana);
// No column of a shown table or list cuts its heading or the text of its first row.
Faltas revisarColumnas(const QWidget* ventana);

// A modal dialog's answer: `acepta` recognises the dialog, `responder` acts on it as a person would (it must
// close it, or open the next dialog that closes it).
struct Respuesta {
    std::string nombre; // for the faults
    std::function<bool(QWidget*)> acepta;
    std::function<void(QWidget*)> responder;
    bool conTitulo = true;
};

// While it lives: the program's message boxes are the real ones; every modal dialog or message box that comes
// up is checked (revisarTextos) and handed to the first waiting answer that recognises it, which is then used
// up. A dialog that no answer recognises is noted and closed.
class Conductor {
public:
    Conductor();
    ~Conductor();
    Conductor(const Conductor&) = delete;
    Conductor& operator=(const Conductor&) = delete;

    void esperar(Respuesta r);
    // The answers not used yet, by name.
    std::vector<std::string> pendientes() const;
    // Drops the answers not used, so that a step that went wrong leaves none waiting for the next.
    void olvidar();
    // The faults the checks found, and the dialogs nobody expected.
    Faltas& faltas();
    // The message boxes shown, as "caption: text".
    const std::vector<std::string>& mensajes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// The answers of the usual dialogs.
// The variable picker: on file `fichero` (its name as listed), page `pagina`, the variables named (all when
// none), added and accepted.
Respuesta elegirVariables(std::string fichero, std::string pagina, std::vector<std::string> variables = {});
// The same over several files in turn, each file's variables added to one selection: one table of them all.
struct Eleccion {
    std::string fichero, pagina;
    std::vector<std::string> variables; // all when none
};
Respuesta elegirVariables(std::vector<Eleccion> elecciones);
// A dialog of class or object name `dialogo`: a click on its button of object name or text `boton` (after
// `antes`, when given).
Respuesta pulsar(std::string dialogo, std::string boton, std::function<void(QWidget*)> antes = {});
// A message box whose text holds `contiene`: its first button (OK, Yes).
Respuesta aceptarMensaje(std::string contiene = {});
// A dialog of class or object name `dialogo`, rejected (Cancel, Escape).
Respuesta cancelar(std::string dialogo, bool conTitulo = true);

// The file `fichero` typed into a save dialog (for a print, the one that stands in for a printer), or a print
// dialog's printer turned to that PDF file.
Respuesta guardarEn(const std::filesystem::path& fichero);
// The folder `carpeta` chosen in a folder dialog.
Respuesta elegirCarpeta(const std::filesystem::path& carpeta);
// The energy study's counters dialog: the first file's active energy added, then OK; then its counter.
Respuesta elegirEnergias();
Respuesta elegirContador();

// A click on the entry `entrada` (its text, without "&") of the main window's menu of object name `menu`.
bool elegirMenu(TFluxaraWin& w, const char* menu, const QString& entrada);
// A click on the action of object name `accion` of window `ventana`; false when it has none or it is
// disabled.
bool pulsarAccion(QWidget* ventana, const char* accion);

// The widgets of the workspace's windows, oldest first.
std::vector<QWidget*> ventanas(TFluxaraWin& w);
// Runs the posted events and timers for a while.
void procesar(int vueltas = 20);

} // namespace fx::pilot
