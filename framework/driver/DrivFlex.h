#pragma once
// The plug-in object: an ObjGen with property pages, numbered services and the command dispatcher ProgCom.
// Every plug-in library's object is a DrivFlex subclass; callers in other libraries hold DrivFlex pointers and
// use only the virtual operations below.

#include "framework/driver/ObjGen.h"
#include "framework/driver/Servicios.h"
#include "framework/driver/Tabla.h"
#include "platform/export.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Comando;
class TTablaLogica;
class TValorMultiple;

class FX_EXPORT DrivFlex : public ObjGen {
public:
    DrivFlex();
    // Deletes the services (last first), then the pages (last first). Not the command table: its owner, the
    // subclass, deletes it.
    ~DrivFlex() override;

    // Property pages. Page -1 (any negative page) is the command table for GetPropertyNumber, GetPageName,
    // GetPropertyName and GetPropertyControl; the other getters take it as a page that does not exist. Every
    // failure throws TSYExcepcion.
    int GetPagesNumber() override;
    int GetPropertyNumber(int pagina) override;
    std::string GetPageName(int pagina) override;
    int GetPageCat(int pagina) override;
    std::string GetPropertyName(int pagina, int propiedad) override;
    int GetPropertyAcces(int pagina, int propiedad) override;
    int GetPropertyControl(int pagina, int propiedad) override;
    int GetPropertyRange(int pagina, int propiedad, int* bajo, int* alto) override;
    int GetPropertyOptionsNumber(int pagina, int propiedad) override;
    // An option index outside the property's options throws like a missing property.
    std::string GetPropertyOption(int pagina, int propiedad, int opcion) override;
    int Comand(int boton, int segundo, int posicion) override;

    // The dispatcher: finds the service of comando->Codigo, checks the parameters against its registration
    // and answers what the handler of the service's kind answers. `entero` and `llamador` are for interrupt
    // services only.
    virtual int ProgCom(Comando* comando, TValorMultiple* resultados, int entero, ObjGen* llamador);
    virtual int ActivarCom(int codigo) = 0;
    virtual int EliminarCom(int codigo) = 0;
    virtual int EstatProg() = 0;
    // Registers the subclass's services; constructors call it.
    virtual int GenerarListaComandos() = 0;

    virtual void* DameImMenu() { return nullptr; }
    virtual void* DameImPanelNorm() { return nullptr; }
    virtual void* DameImPanelAct() { return nullptr; }
    virtual void* DameIcono() { return nullptr; }
    virtual void* DameCursor() { return nullptr; }
    virtual void LoadFromFile(const char*) {}
    virtual void SaveToFile(const char*) {}
    virtual void SalvarVariables() = 0;
    virtual void RecuperarVariables() = 0;
    virtual void SetComandos(int codigo, int* valor) = 0;

    virtual int GestionarFlujo(int codigo, Comando* comando, TValorMultiple* resultados) = 0;
    virtual int GestionarInterrupcion(int codigo, Comando* comando, TValorMultiple* resultados, int entero,
                                      ObjGen* llamador) = 0;
    virtual int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) = 0;

    virtual int Reservado() { return 0; }
    // Overridden by plug-ins to build their command table and pages; a file driver passes its logical table.
    virtual int GenerarTablas(TTablaLogica*) { return 0; }

    // Service registry. A negative code registers nothing; a code registered twice is found by its first
    // registration only.
    void EntrarServicio(int codigo, const char* nombre, const char* descripcion, int valor, int tipo);
    // Joins the first service of the code; dropped when there is none.
    void EntrarParametro(int codigo, const char* nombre, const char* descripcion, int tipo, int opcional);
    Servicios* BuscarServicio(int codigo);

    // Appends a copy (as a plain Tabla); the caller keeps its page. Null adds nothing.
    void AddTabla(const Tabla* tabla);
    // Removes and deletes page `indice`; later pages move down. Out of range does nothing.
    void DeleteTabla(int indice);

    // Parameter readers for handlers, so that no handler reads past a parameter's data. Each throws the
    // dispatcher's bad-parameter error (category 7, "INVALID PARAMETERS: Incorrect parameters ", "ProgCom")
    // when the parameter is missing or unfit.
    // A text: type 0x2000 with its terminator inside the count; answers the characters before the first zero.
    static std::string textParam(const Comando* comando, int posicion);
    // The first 32-bit integer of the parameter's data (of any type holding at least four bytes).
    static int32_t intParam(const Comando* comando, int posicion);
    // The live driver a type 240 parameter names; null when it names none (the handler decides what that is).
    static DrivFlex* driverParam(const Comando* comando, int posicion);

    // The live DrivFlex of a handle; null when there is none.
    static DrivFlex* fromHandle(int32_t handle);

protected:
    std::vector<std::unique_ptr<Tabla>> Paginas;
    // The page answered as -1; created and deleted by the subclass.
    Tabla* TablaComandos = nullptr;
    // Never read or written here: subclasses keep the object given to their factory.
    void* Servidor = nullptr;
    std::vector<std::unique_ptr<Servicios>> ListaServicios;
    std::vector<int32_t> IdServicios;

private:
    const Tabla* pagina(int pagina, bool conComandos, int idFuncion);
    const Tabla::Propiedad* propiedad(int pagina, int propiedad, bool conComandos, int idFuncionPagina,
                                      int idFuncionPropiedad);
};

namespace fx {

// The live driver a value of type 240 names; null otherwise (see fx::objectOf).
FX_EXPORT DrivFlex* driverOf(const TValor* valor);

// View entries and source records: arrays of int32 words (page, property, driver, then the caller's own
// words), the driver's handle in word 2.
inline constexpr int kEntryDriverWord = 2;
// Puts the words into `destino` as a value of type 0, element size 4 (sets a TValor, appends to a list).
FX_EXPORT void enterWords(TValor* destino, const std::vector<int32_t>& palabras);
// The words of an int32 array value (type 0 or 0x1000, element size 4); empty for anything else.
FX_EXPORT std::vector<int32_t> wordsOf(const TValor* valor);
// The live driver of an entry's word 2; null when the entry is shorter or the driver is gone.
FX_EXPORT DrivFlex* entryDriver(const std::vector<int32_t>& palabras);

} // namespace fx
