#pragma once
// The text export's object: it writes the export tables of open measurement files to delimited text files,
// one text file per measurement file, all inside its constructor. The automation constructor exports every
// file of a request without a question; the menu constructor asks which open files, and for a single file
// which table, file name and format (the questions go through DialogosLinepump).
//
// Output goes to a temporary file as it is made, which replaces the target file once complete, so a failure
// leaves an older file as it was. A table is read a range of records at a time (the drivers that answer whole
// series are read whole), so memory does not grow with the recording.

#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/TTiempo.h"
#include "platform/files.h"
#include "views/flat/DialogosLinepump.h"
#include "views/flat/FormatoTexto.h"
#include "views/shared/CListaEventos.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TValorMultiple;

class TExport : public DrivFlexBasico {
public:
    // Automation: one value per file, five int32 words with the driver's handle third.
    TExport(DrivFlex* servidor, TValorMultiple* peticion);
    // Menu: the user picks open files of `lista`.
    TExport(DrivFlex* servidor, DrivFlex* lista);
    ~TExport() override;

    void SalvarVariables() override;
    void RecuperarVariables() override;

    // The whole text of one measurement file written to `ruta`.
    void ExportarFichero(DrivFlex* driver, const std::string& ruta);

    // The pieces, each appending to `out` (Windows-1252 bytes, CR LF line ends).
    void EscribirTabla(std::string& out, int tabla, const std::vector<int32_t>& columnas);
    void EscribirPropiedades(std::string& out, char separador);
    bool SonEventos(const std::vector<int32_t>& columnas);
    // The event table of the table's first valid column with the given options.
    void ExportarEventos(std::string& out, const std::vector<int32_t>& columnas, const fx::flat::OpcionesEventos& o);
    void CargarEventos(const std::vector<double>& magnitudes, const std::vector<TTiempo>& inicios,
                       const std::vector<int32_t>& definicion, TValorMultiple& etiquetas);
    void EscribirEventos(std::string& out);

    bool EsPlt(int pagina, int propiedad);
    bool HayPlt();
    bool PrepararPlt();

    // Options and settings in the registry, each missing value created with its default.
    static fx::flat::OpcionesEventos LeerOpcionesEventos();
    static void GuardarOpcionesEventos(const fx::flat::OpcionesEventos& o);
    static fx::flat::AjustesPlt LeerFlicker();

    // PXO availability: a plain STD file and "HASPXOEXPORT" 1 in the machine settings.
    bool HayExportacionPXO();

    fx::flat::FormatoTexto Formato;
    CListaEventos Eventos;

private:
    // The Plt of a Pst series a piece at a time: the settings and the Pst, stamps and flags of the last records
    // of the window before the next piece.
    struct CalculoPlt {
        int n = 0; // records a window
        int fase = 0;
        fx::flat::AjustesPlt ajustes;
        std::vector<double> pst;
        std::vector<TTiempo> t;
        std::vector<unsigned char> marcas;
        bool conMarcas = true; // every record so far had its flags
        // The Pst of the next records in `valores` becomes their Plt; `tiempos` and `marcasPieza` are the stamps
        // and flags of the same records.
        void Pieza(std::vector<double>& valores, const TTiempo* tiempos, size_t numTiempos,
                   const std::vector<unsigned char>& marcasPieza);
    };
    CalculoPlt PrepararCalculoPlt(int pagina, int propiedad);
    // The record flags (10020) of [primero, primero + cuantos), or of every record (cuantos < 0).
    std::vector<unsigned char> Marcas(int64_t primero, int64_t cuantos);

    struct Columna {
        int p = 0;
        int q = 0;
        int tipo = 1;
        bool esTexto = false;
        bool leida = false;  // its first answer came
        bool entera = false; // `valores` holds the whole series, else the records from `desde`
        // `entera` taken from a range's answer longer than its ranges name: perhaps only the series' first values
        bool prefijo = false;
        std::unique_ptr<CalculoPlt> plt; // a Plt column read a piece at a time
        size_t desde = 0;
        std::vector<double> valores;
        std::string texto;
        std::vector<double> rangos; // (first, last) value index pairs of the records from `rangosDesde`
        size_t rangosDesde = 0;
        size_t pares = 0;           // pairs the last answer gave
        bool rangosEnteros = false; // `rangos` holds every record's
        int numRangos = 0;          // of the first two records: 0 none, 1 one for the series, 2 one a record
        int64_t ancho = 0;          // one a record: the values of the widest record, which the header covers
        int decimales = 0;
        std::string nombre;
    };

    void Inicio(DrivFlex* servidor);
    void HacerActual(DrivFlex* driver, bool prestado);
    void ExportarRapido(const std::vector<int>& posiciones);
    void ExportarUno(int posicion);
    std::vector<int32_t> ElegirTabla(int& indice);
    void ExportarCabecera();
    void ExportarPXO();
    bool TransformarCodigo(int tabla, int propiedad, int& pagina, int& prop);
    DrivFlex* DriverDeLista(int posicion);
    void LeerTiempos();
    // The value ranges of records [primero, primero + cuantos), or of all (cuantos < 0).
    void LeerRangos(Columna& c, int64_t primero, int64_t cuantos);
    // c.ancho from every record's range, read a piece at a time; then the ranges of the first two records again.
    void MedirAncho(Columna& c);
    // The values of a column for records [primero, primero + cuantos), or all of them (cuantos < 0); `sellos` are
    // the stamps of those records.
    void LeerColumna(Columna& c, int64_t primero, int64_t cuantos, const std::vector<TTiempo>& sellos);
    // The whole series of c when its values were a range's answer taken as the whole (c.prefijo).
    void LeerEntera(Columna& c);
    void Fallo(int idTexto, const std::string& detalle) const;
    void Escribir(const std::string& ruta, const std::string& bytes) const;
    [[noreturn]] void FalloEscritura(const std::string& ruta, const std::string& error) const;
    // Writes `ruta` through `escribir` a block at a time, into a temporary file that replaces it once complete.
    void EscribirEn(const std::string& ruta, const std::function<void(std::string&)>& escribir);
    // Hands `out` to the file being exported (when there is one) once it holds a block, or always.
    void Vaciar(std::string& out, bool siempre);
    static constexpr size_t kBloqueSalida = 1 << 20;
    static constexpr size_t kValoresBloque = 1 << 18;

    DrivFlex* Monitores = nullptr;
    DrivFlex* FicheroActual = nullptr;
    DrivFlex* ListaFicheros = nullptr;
    std::vector<TTiempo> Tiempos;
    std::string AliasSalvado;
    std::string DescripcionSalvada;
    int base_ = 0;               // the suffix base of numbered sub-columns
    std::string nombrePar_;      // the name of the last first column of a pair
    fx::files::NewFile* salida_ = nullptr; // the file ExportarFichero writes
    std::string rutaSalida_;
};
