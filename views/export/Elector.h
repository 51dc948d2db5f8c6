#pragma once
// Every modal step of an export goes through one chooser: the save dialog, the export format and the levels
// of an event group. The program uses the dialogs; tests install a chooser of their own and run headless.

#include <optional>
#include <string>

class QDialog;
class TTWLevels;
class TValorMultiple;

namespace fx::exportar {

// The six choices of the format step.
struct Formato {
    char separador = ';';
    char separadorDecimal = ',';
    char separadorFecha = '/';
    char separadorHora = ':';
    bool unaColumna = false; // date and time in one column, a blank between them
    int orden = 0;           // 0 d m y, 1 m d y, 2 y m d, 3 y d m
};

// Texts are UTF-8.
struct PeticionFichero {
    std::string titulo;
    std::string filtro; // "Text file (*.txt *.TXT)"
    std::string sufijo; // added to a name typed without one
    std::string carpeta;
};

class Elector {
public:
    virtual ~Elector();
    // The chosen path; nullopt when cancelled.
    virtual std::optional<std::string> fichero(const PeticionFichero& peticion) = 0;
    virtual std::optional<Formato> formato() = 0;
    // The levels dialog over an event group's definitions whose levels differ, shown modally: false when
    // cancelled. OK has written the chosen levels into the first definition.
    virtual bool niveles(TTWLevels& dialogo, TValorMultiple* definiciones) = 0;
    // The Plt settings dialog (maximum [thousandths], window [s], discard 1/0) shown modally over the given
    // values: false when cancelled; OK has replaced them and stored them in the FLICKER key.
    virtual bool flicker(int& maximo, int& ventana, int& ignorar) = 0;
    // An exporter's settings dialog shown modally: true when accepted (OK has stored its choices).
    virtual bool ajustes(QDialog& dialogo);
};

// The installed chooser, else the dialogs.
Elector& elector();
// Installs `e` (not owned; null: the dialogs again) and answers the previous one.
Elector* instalarElector(Elector* e);

// The main form (the owner of the export's dialogs), or null.
void* formaPrincipal();

// The user's documents folder, else the home folder.
std::string carpetaDocumentos();

} // namespace fx::exportar
