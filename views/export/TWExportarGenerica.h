#pragma once
// The base of every exporter. An exporter does its whole export inside its constructor: it asks for the file
// and the format (through the chooser, Elector.h), writes the file and is destroyed right after. The base
// holds the counts, the six format choices and the text of a row's stamp or of a period label.

#include "views/export/Elector.h"

#include <cstdint>
#include <string>
#include <vector>

class DrivFlex;
class ServidorMonitores;
class TTiempo;
class TValorMultiple;

namespace fx::exportar {

class EscritorTexto;

// What the export object hands every exporter besides the columns.
struct ContextoExportacion {
    void* propietario = nullptr; // the main form, owner of the dialogs
    DrivFlex* padre = nullptr;   // the export object (SetProperty goes there)
    ServidorMonitores* servidor = nullptr;
    DrivFlex* lista = nullptr; // stored, never read
    // Where RetenerDrivers notes the drivers it took a reference on; the export object releases them. Without
    // one the exporter releases them itself when it is destroyed.
    std::vector<DrivFlex*>* retenidos = nullptr;
};

class TWExportarGenerica {
public:
    explicit TWExportarGenerica(const ContextoExportacion& contexto);
    virtual ~TWExportarGenerica();
    TWExportarGenerica(const TWExportarGenerica&) = delete;
    TWExportarGenerica& operator=(const TWExportarGenerica&) = delete;

    // Adds a reference to the owner and answers it.
    DrivFlex* DameExportar();
    virtual void Agrupar(int nivel) = 0;

    // -1 steps the level down (0 wraps to 4), -2 up (4 and above wrap to 0), reporting level + 100 to the
    // owner as property 3 of page 0; any other action is answered unchanged.
    int CambiarAgrupacion(int accion, int nivel);
    // The text of a row's stamp (`tipo` -1) or of a period label (1 year, 2 month, 3 day, 4 hour; `periodo`
    // 604800 a week, 86400 a day whatever `tipo`), as the file's bytes.
    std::string DameTextoTiempo(const TTiempo& t, int tipo, bool conCorchetes, int periodo,
                                bool finDePeriodo) const;

    int DameIntervaloActual() const { return IntervaloActual; }
    int DameNumIntervalos() const { return NumIntervalos; }

protected:
    // The save step (title UTF-8) and the format step; false when cancelled.
    bool PedirFichero(const std::string& titulo);
    bool PedirFormato();
    // Under the wait cursor; false when the file could not be written (the message was shown).
    bool Guardar(const EscritorTexto& texto) const;
    // One reference on each distinct live driver of word 2 of the sources.
    void RetenerDrivers(TValorMultiple& fuentes);
    // The words of source 0 (empty when there is none).
    static std::vector<int32_t> PrimeraFuente(TValorMultiple& fuentes);

    ContextoExportacion contexto_;
    DrivFlex* Padre = nullptr;
    std::string Fichero; // chosen by PedirFichero
    int NumColumnas = 0;
    int NumFilas = 0;
    bool HayEstado = false;
    int NumIntervalos = 0;
    int IntervaloActual = 0;
    char Separador = ';';
    char SeparadorDecimal = ',';
    char SeparadorFecha = '/';
    char SeparadorHora = ':';
    bool UnaColumna = false;
    int FormatoFecha = 0;

private:
    std::vector<DrivFlex*> propios_; // when the context has no ledger
};

// A value as the file writes it: FormatearValor with `decimales`, every '.' and ',' then the decimal
// separator.
std::string TextoValor(double valor, int decimales, char separadorDecimal);

} // namespace fx::exportar
