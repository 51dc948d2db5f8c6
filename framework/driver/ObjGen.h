#pragma once
// The object every library hands to another: reference-counted, with an alias, a description and a handle.
//
// Handles: wherever an object travels in a 32-bit field (a value of type 240, the driver word of a view entry
// or source record, a driver written as a number), the field holds the object's handle, never its address.
// A handle is positive, unique in the process and never reused while its object lives; resolving it after the
// object is gone gives null, so a stale field fails cleanly instead of being followed.

#include "platform/export.h"

#include <atomic>
#include <cstdint>
#include <string>

class TValor;
namespace fx::strings {
class Table;
}

class FX_EXPORT ObjGen {
public:
    ObjGen();
    // May throw, and so may every subclass's: a plug-in's destructor can fail in the commands it sends, and
    // whoever deletes it (the monitor server's timer) shows that instead of ending the program.
    virtual ~ObjGen() noexcept(false);
    ObjGen(const ObjGen&) = delete;
    ObjGen& operator=(const ObjGen&) = delete;

    virtual int Activar() = 0;
    virtual int Parar() = 0;
    virtual int Ejecutar(void* datos, int entero) = 0;
    virtual int Callback(int codigo, void* datos) = 0;

    virtual std::string Alias() const;
    virtual std::string Descripcion() const;
    // Cut to 255 characters (never inside a UTF-8 sequence); null empties.
    virtual void SetAlias(const char* texto);
    virtual void SetDescripcion(const char* texto);

    // String `id` of a library's string table (null: the driver framework's own), at most 256 characters. An
    // absent string gives an empty text.
    virtual std::string TomarString(const fx::strings::Table* modulo, int id);
    // The time stamp held in `valor` (int32 day, month, year, hour, minute, second) as "dd/mm/yy hh:mm:ss",
    // written only inside buffer[0 .. longitud - 1].
    virtual void FechaArray(TValor* valor, char* buffer, int longitud);

    // Property pages (DrivFlex answers them).
    virtual int GetPagesNumber() = 0;
    virtual int GetPropertyNumber(int pagina) = 0;
    virtual std::string GetPageName(int pagina) = 0;
    virtual int GetPageCat(int pagina) = 0;
    virtual std::string GetPropertyName(int pagina, int propiedad) = 0;
    virtual int GetPropertyAcces(int pagina, int propiedad) = 0;
    virtual int GetPropertyControl(int pagina, int propiedad) = 0;
    // Answers R1; writes R3 to *bajo and R2 to *alto (each when not null).
    virtual int GetPropertyRange(int pagina, int propiedad, int* bajo, int* alto) = 0;
    virtual int SetProperty(int pagina, int propiedad, const char* texto) = 0;
    virtual int GetProperty(int pagina, int propiedad, std::string* texto) = 0;
    virtual int SetProperty(int pagina, int propiedad, int valor) = 0;
    virtual int GetProperty(int pagina, int propiedad, int* valor) = 0;
    virtual int GetPropertyOptionsNumber(int pagina, int propiedad) = 0;
    virtual std::string GetPropertyOption(int pagina, int propiedad, int opcion) = 0;
    virtual int Comand(int boton, int segundo, int posicion) = 0;

    // Adds a reference. Thread-safe.
    virtual void IncRef();
    // Drops a reference; true when this call dropped the last one, and the caller then deletes the object.
    // Thread-safe: of two threads each dropping one of the last two references, exactly one gets true.
    virtual bool DecRef();

    // The kind code that file drivers set and views test (6 to 16 across the suite's drivers).
    int32_t TipoObjeto = 0;

    // This object's handle: positive, fixed for its life.
    int32_t handle() const { return handle_; }
    // The live object of a handle; null for 0, a negative number, or an object already destroyed.
    static ObjGen* fromHandle(int32_t handle);

private:
    int32_t handle_;
    std::atomic<int32_t> referencias_{1};
    std::string alias_;
    std::string descripcion_;
};

namespace fx {

// Puts the object's handle into `destino` as a value of type 240 (element size 4, count 1; handle 0 for null).
// Sets a TValor; appends to a TValorMultiple.
FX_EXPORT void enterObject(TValor* destino, const ObjGen* objeto);
// The live object a value of type 240 names (for a TValorMultiple, the value under its cursor); null when the
// value is null, of another type, too short, or names an object that is gone.
FX_EXPORT ObjGen* objectOf(const TValor* valor);

} // namespace fx
