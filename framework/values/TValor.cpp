/*
 * Manages the block of bytes behind a typed value, which is either the value's own allocation or a
 * read-only block shared through Compartido. Data is copied in through copiar, which settles who
 * owns the block, and the type, element size and count are stored after it. DameDouble reads
 * elements by type, bounded by the bytes really held. Config adds two integers to such a value,
 * and the conversion of TReal used by DameDouble is here too.
 */
#include "framework/values/TValor.h"

#include "framework/values/Config.h"
#include "framework/values/TReal.h"
#include "framework/values/TSYExcepcion.h"

#include <algorithm>
#include <cstring>

TVal::~TVal() = default;

namespace {

// A plug-in's bad shape is a parameter error as any other the framework raises (category 7), so the guards
// around every plug-in call show it instead of the program ending.
constexpr int kCategoriaParametros = 7;
constexpr const char* kParametrosIncorrectos = "INVALID PARAMETERS: Incorrect parameters ";

// The callers run straight on into their arithmetic after this call, so it must not return.
[[noreturn]] void rechazar(const char* funcion) {
    TSYExcepcion::LanzarExcepcion("", kCategoriaParametros, kParametrosIncorrectos, funcion);
}

// The byte count of tamanyo x numero, in a width where it cannot overflow.
std::size_t bytesOf(int tamanyo, int numero, const char* funcion) {
    // The limit of 255 comes from the uint8_t field Tamanyo, where 256 would be stored as 0.
    if (tamanyo < 0 || tamanyo > 255 || numero < 0)
        rechazar(funcion);
    return static_cast<std::size_t>(tamanyo) * static_cast<std::size_t>(numero);
}

// For a shape that a value already holds: it does not throw, and a negative count means no bytes.
std::size_t bytesOf(uint8_t tamanyo, int32_t numero) {
    return numero > 0 ? static_cast<std::size_t>(tamanyo) * static_cast<std::size_t>(numero) : 0;
}

template <typename T>
bool readAt(const void* datos, std::size_t bloque, std::size_t indice, double& out) {
    // The limit is the bytes held, not the declared count: 10 bytes hold two int32, so index 2 is
    // refused. memcpy is used because the block need not be aligned for T.
    if (indice >= bloque / sizeof(T))
        return false;
    T v;
    std::memcpy(&v, static_cast<const uint8_t*>(datos) + indice * sizeof(T), sizeof(T));
    out = static_cast<double>(v);
    return true;
}

// The element types that DameDouble reads at any count.
bool readScalar(int tipo, const void* datos, std::size_t bloque, std::size_t indice, double& out) {
    switch (tipo) {
    case TIPO_ENTERO: return readAt<int32_t>(datos, bloque, indice, out);
    case TIPO_ENTERO_SIN_SIGNO: return readAt<uint32_t>(datos, bloque, indice, out);
    // Text below is read as character codes, not parsed: the character 5 gives 53.
    case TIPO_TEXTO: return readAt<int8_t>(datos, bloque, indice, out);
    case TIPO_BYTE: return readAt<uint8_t>(datos, bloque, indice, out);
    case TIPO_CORTO: return readAt<int16_t>(datos, bloque, indice, out);
    case TIPO_CORTO_SIN_SIGNO: return readAt<uint16_t>(datos, bloque, indice, out);
    case TIPO_FLOTANTE: return readAt<float>(datos, bloque, indice, out);
    case TIPO_DOBLE: return readAt<double>(datos, bloque, indice, out);
    default: return false;
    }
}

} // namespace

TValor::TValor() = default;

TValor::TValor(const void* datos, int tamanyo, int numero, int tipo) {
    if (!datos)
        return;
    const std::size_t bytes = bytesOf(tamanyo, numero, "TValor(void*,int,int,int)");
    // A shape of zero bytes leaves Datos null here, while EntrarValor with a non-null source gets
    // an empty but non-null block from copiar.
    if (bytes != 0)
        copiar(bytes, datos, bytes);
    Tipo = static_cast<uint16_t>(tipo);
    Tamanyo = static_cast<uint8_t>(tamanyo);
    Numero = numero;
}

TValor::TValor(const TValor& otro) : TVal(otro) { *this = otro; }

TValor::~TValor() {
    if (!Compartido)
        delete[] static_cast<uint8_t*>(Datos);
}

TValor& TValor::operator=(const TValor& otro) {
    if (&otro == this)
        return *this;
    // Through the virtual operations, so that a list gives the value under its cursor.
    const int tipo = otro.DameTipo();
    const void* datos = otro.DamePuntero();
    int tamanyo = 0, numero = 0;
    otro.DameTamanyo(&tamanyo, &numero);
    // Copies only the bytes the source really holds and pads up to its shape. The copy has its own
    // block even when the source reads a shared one.
    if (datos)
        copiar(otro.DameBytes(), datos, bytesOf(static_cast<uint8_t>(tamanyo), numero));
    else
        DeleteAll();
    // A list not standing on a value answers -1, which becomes 0xFFFF, the empty type.
    Tipo = static_cast<uint16_t>(tipo);
    Tamanyo = static_cast<uint8_t>(tamanyo);
    Numero = numero;
    return *this;
}

void TValor::DameTamanyo(int* tamanyo, int* numero) const {
    if (tamanyo)
        *tamanyo = Tamanyo;
    if (numero)
        *numero = Numero;
}

void* TValor::DamePuntero(int* tamanyo, int* numero) {
    DameTamanyo(tamanyo, numero);
    return Datos;
}

void TValor::soltarCompartido() {
    // Datos must be cleared too, never deleted: this may have been the last holder, and the memory
    // then goes with it.
    Compartido.reset();
    Datos = nullptr;
    Bloque = 0;
}

void TValor::CompartirBloque(std::shared_ptr<const void> bloque, std::size_t bytes, int tamanyo, int numero,
                             int tipo) {
    const std::size_t forma = bytesOf(tamanyo, numero, "CompartirBloque(shared_ptr,size_t,int,int,int)");
    if (bloque && bytes < forma) {
        copiar(bytes, bloque.get(), forma);
    } else {
        // bloque is held by value, so it survives even when it is the very block released here.
        // The qualified call keeps an override in a derived class from running.
        TValor::DeleteAll();
    }
    if (bloque && bytes >= forma) {
        Datos = const_cast<void*>(bloque.get()); // read-only: every write takes a block of its own first
        Bloque = bytes;
        // Moved last, because Datos is taken from bloque.get() above.
        Compartido = std::move(bloque);
    }
    Tipo = static_cast<uint16_t>(tipo);
    Tamanyo = static_cast<uint8_t>(tamanyo);
    Numero = numero;
}

void TValor::copiar(std::size_t bytes, const void* origen, std::size_t forma) {
    // Never written in place: the source may be the shared block, which lives through the copy.
    const std::shared_ptr<const void> compartido = std::move(Compartido);
    // Datos pointed into the shared block, so it is cleared before the code below could delete it
    // or write to it. The local pointer keeps that block alive until the return.
    if (compartido) {
        Datos = nullptr;
        Bloque = 0;
    }
    if (!origen) {
        // Nothing to copy from: the value keeps its shape without a block, as its source had.
        DeleteAll();
        return;
    }
    // Readers of DamePuntero take size x count bytes for granted: a shorter copy is padded with zeros.
    const std::size_t bloque = std::max(bytes, forma);
    // A block of the right size is reused, with memmove since the source may overlap it. Otherwise
    // the new block is allocated before the old one is freed.
    if (!Datos || Bloque != bloque) {
        uint8_t* nuevo = new uint8_t[bloque];
        if (bytes != 0)
            std::memcpy(nuevo, origen, bytes); // before the old block goes: the source may be it
        delete[] static_cast<uint8_t*>(Datos);
        Datos = nuevo;
        Bloque = bloque;
    } else if (bytes != 0) {
        std::memmove(Datos, origen, bytes);
    }
    // Six bytes copied for a shape of 8 leave the last two as zeros.
    std::memset(static_cast<uint8_t*>(Datos) + bytes, 0, bloque - bytes);
}

void TValor::CopiarContenido(int bytes, const void* origen) {
    if (bytes < 0)
        rechazar("CopiarContenido(int,void*)");
    // The present size and count give the least block length, so a short copy still fills the
    // declared shape. A null origen drops the block and keeps the shape.
    copiar(static_cast<std::size_t>(bytes), origen, bytesOf(Tamanyo, Numero));
}

void TValor::EntrarValor(const void* datos, int tamanyo, int numero, int tipo) {
    const std::size_t bytes = bytesOf(tamanyo, numero, "EntrarValor(void*,int,int,int)");
    // The shape is checked and the data copied before the fields change, so a rejected shape
    // leaves the value as it was.
    copiar(bytes, datos, bytes);
    Tamanyo = static_cast<uint8_t>(tamanyo);
    Numero = numero;
    Tipo = static_cast<uint16_t>(tipo);
}

void TValor::EntrarValor(const void* datos, int tamanyo, int numero) { EntrarValor(datos, tamanyo, numero, Tipo); }

// Releases only the block. Type, size and count stay, so DameNumero can still answer a count while
// DamePuntero is null.
void TValor::DeleteAll() {
    if (Compartido)
        return soltarCompartido();
    delete[] static_cast<uint8_t*>(Datos);
    Datos = nullptr;
    Bloque = 0;
}

std::size_t TValor::DameBytes() const { return Datos ? Bloque : 0; }

double TValor::DameDouble(int posicion) const {
    double v = VALOR_INEXISTENTE;
    if (!Datos)
        return v;
    // A single element is read whatever the position. Only the types of readScalar count here, so
    // TIPO_REAL and the two array types answer VALOR_INEXISTENTE.
    if (Numero == 1) {
        if (!readScalar(Tipo, Datos, Bloque, 0, v))
            v = VALOR_INEXISTENTE;
        return v;
    }
    if (posicion < 0 || posicion >= Numero)
        return VALOR_INEXISTENTE;
    const auto i = static_cast<std::size_t>(posicion);
    bool ok;
    switch (Tipo) {
    case TIPO_ARRAY_CORTO: ok = readAt<int16_t>(Datos, Bloque, i, v); break;
    case TIPO_ARRAY_CARACTER: ok = readAt<int8_t>(Datos, Bloque, i, v); break;
    // The first two int32 form one number, so each valid position gives the same answer: 12 and
    // 345 give 12.345.
    case TIPO_REAL: {
        TReal r;
        ok = Bloque >= 2 * sizeof(int32_t);
        if (ok) {
            std::memcpy(&r.Entero, Datos, sizeof(int32_t));
            std::memcpy(&r.Milesimas, static_cast<const uint8_t*>(Datos) + sizeof(int32_t), sizeof(int32_t));
            v = r.RealToFloat();
        }
        break;
    }
    default: ok = readScalar(Tipo, Datos, Bloque, i, v); break;
    }
    return ok ? v : VALOR_INEXISTENTE;
}

// Each part keeps its own sign: -1 and -500 give -1.5, while -1 and 500 give -0.5.
double TReal::RealToFloat() const { return Entero + Milesimas * 0.001; }

Config::Config() = default;

// With null datos the base stays empty and its type is TIPO_VACIO, not TIPO_CONFIG; the two
// integers are set all the same.
Config::Config(int configA, int configB, const void* datos, int tamanyo, int numero)
    : TValor(datos, tamanyo, numero, TIPO_CONFIG), ConfigA(configA), ConfigB(configB) {}

Config::Config(const Config& otro) : TValor(otro), ConfigA(otro.ConfigA), ConfigB(otro.ConfigB) {}

Config& Config::operator=(const Config& otro) {
    TValor::operator=(otro);
    ConfigA = otro.ConfigA;
    ConfigB = otro.ConfigB;
    return *this;
}

Config::~Config() {
    ConfigA = 0;
    ConfigB = 0;
}
