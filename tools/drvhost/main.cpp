// drvhost: loads a plug-in library, makes its object with a factory and sends it commands through ProgCom,
// printing every answer in the format of README.md.
#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Also the exit status when the library does not load, the factory is not found or it returns no
// object.
constexpr int kSalidaUso = 1;
constexpr int kSalidaExcepcion = 2;
// For a std::exception that reaches `main`; a TSYExcepcion ends with kSalidaExcepcion instead.
constexpr int kSalidaOtroError = 3;

const char* const kUso =
    "usage: drvhost [--factory NAME] [--alias TEXT] [--pages] [--state] LIBRARY [CODE [PARAM...]]...\n"
    "  PARAM: i:N int32, u:N uint32, s:TEXT text, d:X double, f:X float, b:N uint8, w:N int16,\n"
    "         a:N,N,... int32 array, o:self | o:N object handle, e: empty value\n";

// One command code with the parameters that follow it. They stay text until the command runs,
// because "o:self" needs the handle of an object that does not exist while the command line is
// read.
struct Orden {
    int codigo = 0;
    std::vector<std::string> textos; // the parameters as given
};

struct Opciones {
    std::string biblioteca;
    std::string fabrica = kSimboloFabrica;
    std::optional<std::string> alias;
    bool paginas = false;
    bool estado = false;
    std::vector<Orden> ordenes;
};

// Ends the process through std::exit, which runs no destructors of local objects. `leerOpciones`
// therefore tries every parameter before an object exists that would have to be released.
[[noreturn]] void uso(const std::string& motivo)
{
    std::fprintf(stderr, "drvhost: %s\n%s", motivo.c_str(), kUso);
    std::exit(kSalidaUso);
}

// Bytes as a quoted text: printable ASCII as is, '"' and '\\' escaped, everything else as \xNN.
std::string citado(std::string_view bytes)
{
    std::string s = "\"";
    // The bytes must be unsigned: as a negative char, 0xE9 would be widened and print as
    // \xFFFFFFE9 instead of \xE9.
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            s += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        }
    }
    return s + "\"";
}

// to_chars gives the shortest text that reads back as the same value of type T. A float 0.1 prints
// as 0.1; widened to double first, it would print as 0.10000000149011612.
template <class T>
std::string numeroCorto(T v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Copies the bytes out, since `p` may not be aligned for T and reading through a cast pointer
// would be undefined.
template <class T>
T leer(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The elements of a value, by type; `bytes` is what the block really holds.
std::string elementos(int tipo, int tamanyo, const uint8_t* datos, size_t bytes)
{
    std::string s;
    // Walks the block in steps of `paso` and leaves out an incomplete last element: 10 bytes in
    // steps of 4 print two elements. The test for a step of zero keeps the loop from running
    // forever.
    auto lista = [&](size_t paso, auto&& uno) {
        for (size_t i = 0; paso > 0 && i + paso <= bytes; i += paso) {
            s += ' ';
            s += uno(datos + i);
        }
    };
    switch (tipo) {
    case TIPO_ENTERO:
    case TIPO_REAL:
        lista(4, [](const uint8_t* p) { return std::to_string(leer<int32_t>(p)); });
        break;
    case TIPO_ENTERO_SIN_SIGNO:
        lista(4, [](const uint8_t* p) { return std::to_string(leer<uint32_t>(p)); });
        break;
    case TIPO_OBJETO:
        // The handle is looked up at the moment of printing, so "live" or "none" tells whether it
        // leads to an object then.
        lista(4, [](const uint8_t* p) {
            const int32_t h = leer<int32_t>(p);
            return "object " + std::to_string(h) + (DrivFlex::fromHandle(h) ? " live" : " none");
        });
        break;
    case TIPO_BYTE:
        lista(1, [](const uint8_t* p) { return std::to_string(*p); });
        break;
    case TIPO_CORTO:
    case TIPO_ARRAY_CORTO:
        lista(2, [](const uint8_t* p) { return std::to_string(leer<int16_t>(p)); });
        break;
    case TIPO_CORTO_SIN_SIGNO:
        lista(2, [](const uint8_t* p) { return std::to_string(leer<uint16_t>(p)); });
        break;
    case TIPO_FLOTANTE:
        lista(4, [](const uint8_t* p) { return numeroCorto(leer<float>(p)); });
        break;
    case TIPO_DOBLE:
        lista(8, [](const uint8_t* p) { return numeroCorto(leer<double>(p)); });
        break;
    case TIPO_TEXTO: {
        // Every byte: a text may carry zeros before its terminator (the information bytes of 10020 do).
        const std::string_view todo(reinterpret_cast<const char*>(datos), bytes);
        // back() needs at least one byte; `imprimirValor` does not call this function for an empty
        // block.
        if (todo.back() != '\0')
            s = " unterminated " + citado(todo);
        else
            s = " text " + citado(todo.substr(0, todo.size() - 1));
        break;
    }
    case TIPO_ARRAY_CARACTER:
        s = " chars " + citado(std::string_view(reinterpret_cast<const char*>(datos), bytes));
        break;
    case TIPO_VACIO:
        break;
    default: {
        // Time stamps and anything else: each element's bytes in hexadecimal.
        const size_t paso = tamanyo > 0 ? size_t(tamanyo) : 1;
        lista(paso, [&](const uint8_t* p) {
            std::string h;
            for (size_t k = 0; k < paso; ++k) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%02x", p[k]);
                h += hex;
            }
            return h;
        });
    }
    }
    return s;
}

// Prints one result on one line: the declared type, element size and count, then the elements. The
// header shows the declaration even when the block holds less or nothing.
void imprimirValor(int indice, TValor* v)
{
    int tamanyo = 0;
    int numero = 0;
    v->DameTamanyo(&tamanyo, &numero);
    const auto* datos = static_cast<const uint8_t*>(v->DamePuntero());
    const size_t declarados = tamanyo > 0 && numero > 0 ? size_t(tamanyo) * size_t(numero) : 0;
    // The smaller of the declared and the held size limits the reading. Three elements of 4 bytes
    // declare 12; if the block holds 8, two are printed and nothing past its end is read. A null
    // pointer counts as no bytes.
    const size_t bytes = datos ? std::min(declarados, v->DameBytes()) : 0;
    // Even with every number at its longest the header takes 69 characters, so it is not cut.
    char cabecera[96];
    std::snprintf(cabecera, sizeof cabecera, "value %d type 0x%04X size %d count %d:", indice,
                  static_cast<unsigned>(v->DameTipo()), tamanyo, numero);
    std::printf("%s%s\n", cabecera, bytes ? elementos(v->DameTipo(), tamanyo, datos, bytes).c_str() : "");
}

// The texts pass through `citado`, so a line break inside one prints as \x0A and each field keeps
// to its own line.
void imprimirExcepcion(const TSYExcepcion& e)
{
    std::printf("exception\n");
    std::printf("  IdObj %d\n", e.IdObj);
    std::printf("  NombreDll %s\n", citado(e.NombreDll).c_str());
    std::printf("  Descripcion %s\n", citado(e.Descripcion).c_str());
    std::printf("  Codigo %d\n", e.Codigo);
    std::printf("  Nemotecnico %s\n", citado(e.Nemotecnico).c_str());
    std::printf("  DescripcionError %s\n", citado(e.DescripcionError).c_str());
    std::printf("  NombreFuncion %s\n", citado(e.NombreFuncion).c_str());
}

// Walks pages, their properties and the options of each, all numbered from 0. The counts come from
// the object itself, so the output shows the pages as the commands before it left them.
void imprimirPaginas(DrivFlex* o)
{
    const int n = o->GetPagesNumber();
    std::printf("pages %d\n", n);
    for (int p = 0; p < n; ++p) {
        const int propiedades = o->GetPropertyNumber(p);
        std::printf("page %d category %d properties %d name %s\n", p, o->GetPageCat(p), propiedades,
                    citado(o->GetPageName(p)).c_str());
        for (int q = 0; q < propiedades; ++q) {
            int bajo = 0;
            int alto = 0;
            const int r1 = o->GetPropertyRange(p, q, &bajo, &alto);
            const int opciones = o->GetPropertyOptionsNumber(p, q);
            std::printf("  property %d access %d control %d range %d %d %d options %d name %s\n", q,
                        o->GetPropertyAcces(p, q), o->GetPropertyControl(p, q), r1, alto, bajo, opciones,
                        citado(o->GetPropertyName(p, q)).c_str());
            for (int k = 0; k < opciones; ++k)
                std::printf("    option %d %s\n", k, citado(o->GetPropertyOption(p, q, k)).c_str());
        }
    }
}

// A command-line parameter as a value; `yo` is the handle of the object under test.
TValor parametro(const std::string& texto, int32_t yo)
{
    const size_t dos = texto.find(':');
    // The first colon must directly follow a single letter. Later colons belong to the body, so
    // "s:a:b" is the text "a:b".
    if (dos != 1)
        uso("bad parameter '" + texto + "'");
    const char letra = texto[0];
    const std::string cuerpo = texto.substr(2);
    // A number that does not fit its type is refused, never sent wrapped or rounded to infinity.
    auto entero = [&](std::string_view t, int64_t minimo, int64_t maximo) {
        const auto v = fx::numbers::parseInt(t);
        if (!v)
            uso("bad number in '" + texto + "'");
        if (*v < minimo || *v > maximo)
            uso("number out of range in '" + texto + "'");
        return *v;
    };
    // `tope`: the first magnitude that no longer rounds to a finite number of the type.
    auto real = [&](double tope) {
        const auto v = fx::numbers::parseDouble(cuerpo);
        if (!v)
            uso("bad number in '" + texto + "'");
        if (!std::isfinite(*v) || std::fabs(*v) >= tope)
            uso("number out of range in '" + texto + "'");
        return *v;
    };
    auto int32 = [&](std::string_view t) {
        return static_cast<int32_t>(entero(t, INT32_MIN, INT32_MAX));
    };
    switch (letra) {
    case 'i': {
        const auto v = int32(cuerpo);
        return TValor(&v, 4, 1, TIPO_ENTERO);
    }
    case 'u': {
        const auto v = static_cast<uint32_t>(entero(cuerpo, 0, UINT32_MAX));
        return TValor(&v, 4, 1, TIPO_ENTERO_SIN_SIGNO);
    }
    case 'b': {
        const auto v = static_cast<uint8_t>(entero(cuerpo, 0, UINT8_MAX));
        return TValor(&v, 1, 1, TIPO_BYTE);
    }
    case 'w': {
        const auto v = static_cast<int16_t>(entero(cuerpo, INT16_MIN, INT16_MAX));
        return TValor(&v, 2, 1, TIPO_CORTO);
    }
    case 'd': {
        // With infinity as the limit the magnitude test lets every finite double through; the
        // isfinite test refuses the rest.
        const double v = real(std::numeric_limits<double>::infinity());
        return TValor(&v, 8, 1, TIPO_DOBLE);
    }
    case 'f': {
        // This limit lies halfway between FLT_MAX and the next power of two, and a tie there
        // rounds to infinity, so the limit itself is refused. Values slightly above FLT_MAX but
        // below the limit still round down to FLT_MAX.
        const auto v = static_cast<float>(real(0x1.ffffffp+127)); // FLT_MAX plus half its last step
        return TValor(&v, 4, 1, TIPO_FLOTANTE);
    }
    case 's':
        // The count includes the terminating zero: "s:abc" has 4 elements and "s:" has 1.
        return TValor(cuerpo.c_str(), 1, static_cast<int>(cuerpo.size() + 1), TIPO_TEXTO);
    case 'a': {
        std::vector<int32_t> v;
        size_t desde = 0;
        // The comparison includes the end of the text, so the piece after a trailing comma is also
        // parsed, as an empty number. For "1,20" the pieces start at 0 and 2; the last one sets
        // `desde` to 5, past the size of 4, and the loop ends.
        while (desde <= cuerpo.size()) {
            const size_t coma = std::min(cuerpo.find(',', desde), cuerpo.size());
            v.push_back(int32(std::string_view(cuerpo).substr(desde, coma - desde)));
            desde = coma + 1;
        }
        return TValor(v.data(), 4, static_cast<int>(v.size()), TIPO_ENTERO);
    }
    case 'o': {
        // "self" becomes the handle passed in, so a command can receive the very object it is sent
        // to.
        const auto h = cuerpo == "self" ? yo : int32(cuerpo);
        return TValor(&h, 4, 1, TIPO_OBJETO);
    }
    case 'e':
        if (!cuerpo.empty())
            uso("an empty value takes nothing after 'e:'");
        return TValor();
    }
    uso("bad parameter '" + texto + "'");
}

// Decides where a new command begins: a bare number is a code, whereas a parameter has its letter
// and colon in front. A number meant as a parameter therefore needs its prefix.
bool esCodigo(const std::string& s)
{
    return fx::numbers::parseInt32(s).has_value();
}

// Reads options up to the first argument that is not one, takes that as the library, and splits
// the rest into commands: "LIB 7 i:5 s:x 8" gives code 7 with two parameters and code 8 with none.
// Options have to come before the library; after it they are taken for parameters and refused.
Opciones leerOpciones(int argc, char** argv)
{
    Opciones o;
    int i = 1;
    auto siguiente = [&](const char* opcion) {
        if (i + 1 >= argc)
            uso(std::string(opcion) + " needs a value");
        // Moves `i` onto the value, and the loop's own step then goes past it.
        return std::string(argv[++i]);
    };
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--factory")
            o.fabrica = siguiente("--factory");
        else if (a == "--alias")
            o.alias = siguiente("--alias");
        else if (a == "--pages")
            o.paginas = true;
        else if (a == "--state")
            o.estado = true;
        else if (a == "--help" || a == "-h") {
            std::printf("%s", kUso);
            std::exit(0);
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-')
            uso("unknown option " + a);
        else
            break;
    }
    if (i >= argc)
        uso("no library");
    o.biblioteca = argv[i++];
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (esCodigo(a)) {
            o.ordenes.push_back({*fx::numbers::parseInt32(a), {}});
        } else {
            if (o.ordenes.empty())
                uso("parameter '" + a + "' before any command code");
            parametro(a, 0); // refused here, before anything is loaded
            o.ordenes.back().textos.push_back(a);
        }
    }
    return o;
}

// The object of the named factory, called with the signature of its role (Fabricas.h).
DrivFlex* crear(const fx::loader::Library& lib, const std::string& nombre)
{
    fx::loader::Status estado;
    void* f = lib.find(nombre.c_str(), &estado);
    if (!f) {
        std::fprintf(stderr, "drvhost: %s\n", estado.message.c_str());
        std::exit(kSalidaUso);
    }
    // The name alone decides the signature used for the call, as the symbol itself carries no
    // type. Any name other than these two is called as a FabricaObjeto, so a factory with
    // different parameters must get a branch of its own here.
    if (nombre == kSimboloFabricaEntradas) {
        // Lives only until the factory returns, as does `seleccion` below.
        TValorMultiple entradas;
        return reinterpret_cast<FabricaEntradas>(f)(nullptr, nullptr, &entradas);
    }
    if (nombre == kSimboloFabricaSeleccion) {
        TValorMultiple seleccion;
        return reinterpret_cast<FabricaSeleccion>(f)(nullptr, nullptr, nullptr, &seleccion);
    }
    return reinterpret_cast<FabricaObjeto>(f)(nullptr, nullptr, nullptr);
}

// Loads the library, makes the object, sends the commands in order and prints the pages last.
// Exceptions from the plug-in are not caught here: they pass to `main`, so one failing command
// ends the run, and the later commands and the pages are skipped.
int ejecutar(const Opciones& op)
{
    // The plug-in's own folder stands for the program folder, where it would find its shipped files.
    std::error_code ec;
    const auto ruta = std::filesystem::absolute(op.biblioteca, ec);
    // Set before the load, so that code run by the library while loading, and later by the
    // factory, already finds the folder in place.
    fx::files::setProgramFolder(ruta.parent_path().string());
    fx::loader::Library lib = fx::loader::Library::load(ruta.filename().string());
    if (!lib) {
        std::fprintf(stderr, "drvhost: cannot load %s: %s\n", ruta.c_str(), lib.status().message.c_str());
        return kSalidaUso;
    }
    DrivFlex* objeto = crear(lib, op.fabrica);
    if (!objeto) {
        std::fprintf(stderr, "drvhost: %s answered no object\n", op.fabrica.c_str());
        return kSalidaUso;
    }
    // Released however the run ends. With --state the release tells whether the host held the only reference.
    struct Soltar {
        DrivFlex* o;
        bool informar;
        ~Soltar()
        {
            const bool borrado = o->DecRef();
            if (informar) {
                std::printf("release %s\n", borrado ? "deleted" : "kept");
                std::fflush(stdout);
            }
            // DecRef answers true when no reference is left, and the deletion is then up to the
            // caller; with references remaining the object must stay.
            if (borrado)
                delete o;
        }
    } soltar{objeto, op.estado};
    const auto estado = [&] {
        if (op.estado)
            std::printf("state kind %d pages %d alias %s description %s\n", objeto->TipoObjeto,
                        objeto->GetPagesNumber(), citado(objeto->Alias()).c_str(),
                        citado(objeto->Descripcion()).c_str());
    };

    std::printf("object kind %d handle %d\n", objeto->TipoObjeto, objeto->handle());
    // The alias goes in before the first state line, which therefore already shows it.
    if (op.alias)
        objeto->SetAlias(op.alias->c_str());
    estado();
    for (const Orden& orden : op.ordenes) {
        Comando comando(orden.codigo);
        for (const auto& t : orden.textos) {
            // Converted again now that the object has a handle, which "o:self" stands for.
            const TValor v = parametro(t, objeto->handle());
            comando.EntrarParam(&v);
        }
        std::printf("command %d params %d\n", orden.codigo, comando.NumParametros());
        // Flushed before the call, so that the output still names the command if the plug-in
        // brings the process down.
        std::fflush(stdout);
        TValorMultiple resultados;
        const int respuesta = objeto->ProgCom(&comando, &resultados, 0, nullptr);
        std::printf("answer %d values %d\n", respuesta, resultados.ObtNumArrays());
        for (int i = 0; i < resultados.ObtNumArrays(); ++i) {
            // `Posicionar` selects the array that `ObtArray` then returns, so it has to come first
            // in each round.
            resultados.Posicionar(i);
            imprimirValor(i, resultados.ObtArray());
        }
        estado();
    }
    if (op.paginas)
        imprimirPaginas(objeto);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Outside the try block: errors in the command line end the process in `uso` with status 1.
    const Opciones op = leerOpciones(argc, argv);
    try {
        const int r = ejecutar(op);
        std::fflush(stdout);
        return r;
    } catch (const TSYExcepcion& e) {
        // Both TSYExcepcion handlers go on to the end of the function, which flushes and returns
        // status 2.
        imprimirExcepcion(e);
    } catch (TSYExcepcion* e) {
        imprimirExcepcion(*e);
        // An exception thrown as a pointer belongs to whoever catches it, so it is deleted once
        // printed.
        delete e;
    } catch (const std::exception& e) {
        // The answers printed so far go out before the message on stderr, which keeps the two in
        // order when both streams end in the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "drvhost: %s\n", e.what());
        return kSalidaOtroError;
    }
    std::fflush(stdout);
    return kSalidaExcepcion;
}
