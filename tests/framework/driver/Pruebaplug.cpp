// The test plug-in: a DrivFlex subclass in a library of its own, reached only through its factories and its
// virtual operations, as the suite's hosts reach every plug-in.
#include "tests/framework/driver/prueba.h"

#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValorMultiple.h"
#include "platform/export.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace {

// Registers commands 100 to 106, one settings page and one command table while it is being
// constructed, so a factory hands out an object that is ready for calls. A call then reaches
// atender with the code, the parameters and the result list; the case for that code reads its
// parameters, appends its answers to the list and returns an int, or throws. The factories at the
// end create the object with new and keep no pointer to it, so releasing it falls to the caller.
class Pruebaplug final : public DrivPrueba {
public:
    explicit Pruebaplug(DrivFlex* servidor)
    {
        Servidor = servidor;
        TipoObjeto = 42;
        SetDescripcion("Plug-in de prueba");
        // Inside this constructor the virtual calls resolve to this class's own versions, which is
        // why both can run here.
        GenerarListaComandos();
        GenerarTablas(nullptr);
    }

    int GenerarListaComandos() override
    {
        // Each code must match a case in atender. A service goes in before its parameters, because
        // a parameter for an unregistered code is dropped. Code 104 declares none, so the
        // dispatcher lets whatever it is given through to be mirrored.
        EntrarServicio(100, "Eco", "Devuelve el texto y su longitud", 1, 1);
        EntrarParametro(100, "Texto", "", TIPO_TEXTO, 0);
        EntrarServicio(101, "Suma", "Suma dos enteros", 1, 1);
        EntrarParametro(101, "A", "", TIPO_ENTERO, 0);
        EntrarParametro(101, "B", "", TIPO_ENTERO, 0);
        EntrarServicio(102, "Falla", "Lanza una excepcion", 1, 1);
        EntrarServicio(103, "Tipos", "Un valor de cada tipo", 1, 1);
        EntrarServicio(104, "Espejo", "Devuelve sus parametros", 1, 1);
        EntrarServicio(105, "Yo", "El objeto y su alias", 1, 1);
        EntrarServicio(106, "Ceros", "Textos con ceros dentro", 1, 1);
        return 0;
    }

    int GenerarTablas(TTablaLogica*) override
    {
        Tabla ajustes;
        ajustes.EntrarPagina("Ajustes", 1, 5);
        // The braces initialise both entries, so only the second one needs its Valor set.
        Option opciones[2] = {};
        std::strcpy(opciones[0].Texto, "No");
        std::strcpy(opciones[1].Texto, "Si");
        opciones[1].Valor = 1;
        ajustes.EntrarPropiedad(0, 1, 1, 0, "Activo", 0, 0, 0, 2, opciones);
        AddTabla(&ajustes);
        auto* comandos = new Tabla;
        comandos->EntrarPagina("Commands", 1, 5);
        comandos->EntrarPropiedad(0, 1, 1, 3, "&OK", 0, 0, 0, 0, nullptr);
        // This table is kept apart from the numbered pages: the host reads it as page -1, and
        // GetPagesNumber still answers 1.
        ponerComandos(comandos);
        return 0;
    }

    int atender(const char* via, int codigo, Comando* c, TValorMultiple* r) override
    {
        switch (codigo) {
        case 100: {
            // Read before anything is entered, so a parameter that is not a terminated text throws
            // while the result list is still empty.
            const std::string t = textParam(c, 0);
            // The count includes the terminator but the number below does not: "hola" goes in as 5
            // characters, followed by the integer 4.
            r->EntrarValor(t.c_str(), 1, static_cast<int>(t.size() + 1), TIPO_TEXTO);
            const int32_t n = static_cast<int32_t>(t.size());
            r->EntrarValor(&n, 4, 1, TIPO_ENTERO);
            return 0;
        }
        case 101: {
            const int32_t suma = intParam(c, 0) + intParam(c, 1);
            r->EntrarValor(&suma, 4, 1, TIPO_ENTERO);
            // The sum goes out twice: 2 and 40 give 42 in the list and 42 as the answer of
            // ProgCom.
            return suma;
        }
        case 102:
            // Control does not come back from this call, so the case needs no return. The host
            // finds 12 in IdObj and 9 in Codigo.
            TSYExcepcion::LanzarExcepcion(12, "Pruebaplug", "Un fallo \"a proposito\"", 9, "FALLO",
                                          "ERROR OF FILES: I can not write at disk", "Falla");
        case 103:
            tipos(r);
            return 0;
        case 104:
            for (int i = 0; i < c->NumParametros(); ++i)
                espejo((*c)[i], r);
            return c->NumParametros();
        case 105:
            fx::enterObject(r, this);
            r->EntrarValor(Alias().c_str(), 1, static_cast<int>(Alias().size() + 1), TIPO_TEXTO);
            return 0;
        case 106: // texts that carry zeros before their terminator
            // The counts decide how much is kept, not the first zero: 7 takes in both written
            // zeros, the \x01 and the four letters.
            r->EntrarValor("\0\x01info\0", 1, 7, TIPO_TEXTO);
            r->EntrarValor("a\0\0", 1, 3, TIPO_TEXTO);
            r->EntrarValor("x\0y", 1, 3, TIPO_TEXTO); // not terminated
            return 0;
        }
        return DrivPrueba::atender(via, codigo, c, r);
    }

private:
    static void espejo(const TValor* p, TValorMultiple* r)
    {
        int tamanyo = 0, numero = 0;
        p->DameTamanyo(&tamanyo, &numero);
        // A value without data still passes on its size and type, with a count of 0 and a non-null
        // pointer.
        if (p->DamePuntero())
            r->EntrarValor(p->DamePuntero(), tamanyo, numero, p->DameTipo());
        else
            r->EntrarValor("", tamanyo, 0, p->DameTipo());
    }

    void tipos(TValorMultiple* r)
    {
        const int32_t enteros[] = {-1, 0, 2147483647};
        r->EntrarValor(enteros, 4, 3, TIPO_ENTERO);
        // Above 2147483647, so a reader that took it as signed would get -294967296.
        const uint32_t sinSigno = 4000000000u;
        r->EntrarValor(&sinSigno, 4, 1, TIPO_ENTERO_SIN_SIGNO);
        // Ten characters and the terminator make 11. The single byte \xE9 is not valid UTF-8 here,
        // and the quotes, backslash and newline are there for code that has to escape them.
        r->EntrarValor("caf\xE9 \"1\"\\\n", 1, 11, TIPO_TEXTO);
        const uint8_t bytes[] = {0, 255};
        r->EntrarValor(bytes, 1, 2, TIPO_BYTE);
        const int16_t cortos[] = {-32768, 5};
        r->EntrarValor(cortos, 2, 2, TIPO_CORTO);
        const uint16_t cortosSinSigno[] = {65535};
        r->EntrarValor(cortosSinSigno, 2, 1, TIPO_CORTO_SIN_SIGNO);
        const float flotante = 0.1f;
        r->EntrarValor(&flotante, 4, 1, TIPO_FLOTANTE);
        const double dobles[] = {2.5, -1e-300, 1.0 / 3};
        r->EntrarValor(dobles, 8, 3, TIPO_DOBLE);
        const int32_t real[] = {12, 345};
        r->EntrarValor(real, 4, 2, TIPO_REAL);
        const int16_t arrayCorto[] = {-2, 3};
        r->EntrarValor(arrayCorto, 2, 2, TIPO_ARRAY_CORTO);
        r->EntrarValor("ABC", 1, 3, TIPO_ARRAY_CARACTER);
        const uint8_t tiempo[14] = {0x07, 0xE8, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        // One element of 14 bytes, not 14 elements of one.
        r->EntrarValor(tiempo, 14, 1, TIPO_TIEMPO);
        r->EntrarValor("", 0, 0, TIPO_VACIO);
        r->EntrarValor("abc", 1, 3, TIPO_TEXTO); // not terminated
        r->EntrarValor(bytes, 1, 2, 0x1234);
    }
};

} // namespace

// The __asm__ label fixes the exact symbol name that the host looks up. It sits on a separate
// declaration because GCC and Clang do not accept it on a definition, and the definitions below
// inherit it.
extern "C" FX_EXPORT DrivFlex* dameObjeto(void*, DrivFlex* servidor, DrivFlex*) __asm__("_DameObjeto");
extern "C" FX_EXPORT DrivFlex* dameObjeto1(void*, DrivFlex* servidor, TValorMultiple* entradas)
    __asm__("_DameObjeto1");

DrivFlex* dameObjeto(void*, DrivFlex* servidor, DrivFlex*)
{
    // The host casts the looked-up address to this type unchecked, so a signature that drifts must
    // stop the build here.
    static_assert(std::is_same_v<decltype(&dameObjeto), FabricaObjeto>);
    return new Pruebaplug(servidor);
}

DrivFlex* dameObjeto1(void*, DrivFlex* servidor, TValorMultiple* entradas)
{
    static_assert(std::is_same_v<decltype(&dameObjeto1), FabricaEntradas>);
    auto* o = new Pruebaplug(servidor);
    // A null list is told apart from an empty one: it gives "entradas -1", while two entries give
    // "entradas 2".
    const std::string alias = "entradas " + std::to_string(entradas ? entradas->ObtNumArrays() : -1);
    o->SetAlias(alias.c_str());
    return o;
}
