/*
 * Keeps a process-wide table from handles to live objects, filled by the constructor and emptied
 * by the destructor, so values can carry a number and resolve it later. The table has its own
 * lock, while reference counts are atomics in each object. Reaching zero deletes nothing here:
 * DecRef only tells its caller to do it.
 */
#include "framework/driver/ObjGen.h"

#include "framework/driver/textos.h"
#include "framework/values/TValor.h"
#include "platform/strings.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace {

constexpr size_t kMaxTexto = 255;    // alias and description [characters]
constexpr size_t kBufferString = 257; // a string of up to 256 characters is loaded whole

// Live objects by handle. Never destroyed, so that objects outliving static destruction still unregister.
class Registro {
public:
    int32_t alta(ObjGen* objeto)
    {
        std::lock_guard lock(mutex_);
        // Handles still in use are skipped, which matters once the counter wraps: after 2147483647
        // comes 1, or 2 if 1 is still alive.
        do {
            siguiente_ = siguiente_ == std::numeric_limits<int32_t>::max() ? 1 : siguiente_ + 1;
        } while (vivos_.count(siguiente_) != 0);
        vivos_.emplace(siguiente_, objeto);
        return siguiente_;
    }
    void baja(int32_t handle)
    {
        std::lock_guard lock(mutex_);
        vivos_.erase(handle);
    }
    ObjGen* buscar(int32_t handle)
    {
        if (handle <= 0)
            return nullptr;
        std::lock_guard lock(mutex_);
        auto it = vivos_.find(handle);
        return it == vivos_.end() ? nullptr : it->second;
    }

private:
    std::mutex mutex_;
    std::unordered_map<int32_t, ObjGen*> vivos_;
    int32_t siguiente_ = 0;
};

Registro& registro()
{
    static Registro* r = new Registro;
    return *r;
}

std::string recortado(const char* texto)
{
    return texto ? std::string(fx::strings::utf8Prefix(texto, kMaxTexto)) : std::string();
}

} // namespace

ObjGen::ObjGen() : handle_(registro().alta(this)) {}

ObjGen::~ObjGen() noexcept(false)
{
    registro().baja(handle_);
}

// Adds no reference, and the lock covers only the lookup; the caller needs something else keeping
// the object alive while it uses the pointer.
ObjGen* ObjGen::fromHandle(int32_t handle)
{
    return registro().buscar(handle);
}

std::string ObjGen::Alias() const
{
    return alias_;
}

std::string ObjGen::Descripcion() const
{
    return descripcion_;
}

void ObjGen::SetAlias(const char* texto)
{
    alias_ = recortado(texto);
}

void ObjGen::SetDescripcion(const char* texto)
{
    descripcion_ = recortado(texto);
}

std::string ObjGen::TomarString(const fx::strings::Table* modulo, int id)
{
    return (modulo ? *modulo : fx::driver::textos()).load(id, kBufferString);
}

void ObjGen::FechaArray(TValor* valor, char* buffer, int longitud)
{
    if (!valor || !buffer || longitud <= 0)
        return;
    int tamanyo = 0;
    int numero = 0;
    const auto* datos = static_cast<const uint8_t*>(valor->DamePuntero(&tamanyo, &numero));
    // Only the int32 elements the block really holds are read.
    long n = 0;
    if (datos && numero > 0)
        n = static_cast<long>(std::min<size_t>(static_cast<size_t>(numero), valor->DameBytes() / 4));
    // Each field takes three characters, two digits and a separator or the final zero, so six
    // fields need 18. A shorter buffer is left untouched.
    if (3 * n > longitud)
        return;
    auto elemento = [&](long i) {
        int32_t v;
        std::memcpy(&v, datos + 4 * i, 4);
        return v;
    };
    // Two digits come out right only for values from 0 to 99.
    auto dosCifras = [&](long pos, int32_t v, char separador) {
        buffer[pos] = static_cast<char>('0' + v / 10);
        buffer[pos + 1] = static_cast<char>('0' + v % 10);
        buffer[pos + 2] = separador;
    };
    if (n == 0) {
        buffer[0] = '\0';
        return;
    }
    const long fechas = std::min(n, 3L);
    for (long i = 0; i < fechas; ++i)
        dosCifras(3 * i, elemento(i), '/');
    // With three dates this turns the slash at index 8 into the space before the hour, which
    // starts at 9. With two dates and no hours, the final zero overwrites it at index 5.
    buffer[3 * fechas - 1] = ' ';
    const long horas = std::min(n, 6L) - fechas;
    for (long j = 0; j < horas; ++j)
        dosCifras(9 + 3 * j, elemento(3 + j), ':');
    // The zero replaces the separator after the last field; 3 x n <= longitud keeps it inside the buffer.
    buffer[horas > 0 ? 9 + 3 * horas - 1 : 3 * fechas - 1] = '\0';
}

void ObjGen::IncRef()
{
    // Relaxed order is enough because the caller already holds a reference, so the count cannot
    // reach zero meanwhile.
    referencias_.fetch_add(1, std::memory_order_relaxed);
}

bool ObjGen::DecRef()
{
    // fetch_sub answers the count before the subtraction, so 1 means the last reference.
    // Acquire-release makes the other holders' writes visible to the thread that deletes.
    return referencias_.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

namespace fx {

void enterObject(TValor* destino, const ObjGen* objeto)
{
    if (!destino)
        return;
    const int32_t handle = objeto ? objeto->handle() : 0;
    destino->EntrarValor(&handle, 4, 1, TIPO_OBJETO);
}

ObjGen* objectOf(const TValor* valor)
{
    // The type is checked first so that an ordinary integer is not looked up as a handle.
    if (!valor || valor->DameTipo() != TIPO_OBJETO)
        return nullptr;
    const auto* datos = static_cast<const uint8_t*>(valor->DamePuntero());
    if (!datos || valor->DameBytes() < 4)
        return nullptr;
    int32_t handle;
    // Copied bytewise, so the data need not be aligned for an int32_t.
    std::memcpy(&handle, datos, 4);
    return ObjGen::fromHandle(handle);
}

} // namespace fx
