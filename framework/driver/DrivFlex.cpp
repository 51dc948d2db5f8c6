/*
 * Holds what the plug-in objects have in common: copies of their property pages, a registry of
 * numbered services, and the dispatch of commands to handlers. A subclass registers services and
 * parameters first; ProgCom then looks up the command's code, checks its values against that
 * registration and calls the handler for the service's kind. Handlers read their values through
 * textParam, intParam and driverParam, which check type and size that ProgCom leaves open. The
 * functions at the end carry drivers between objects as int32 handles, resolved again at each use.
 */
#include "framework/driver/DrivFlex.h"

#include "framework/driver/textos.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <algorithm>
#include <cstring>

using namespace fx::driver;

namespace {

// The declared type that accepts integers only.
constexpr int kTipoSoloEntero = 5;

} // namespace

DrivFlex::DrivFlex() = default;

DrivFlex::~DrivFlex()
{
    // Popped one by one because clearing a vector does not promise last-first destruction.
    while (!ListaServicios.empty())
        ListaServicios.pop_back();
    IdServicios.clear();
    while (!Paginas.empty())
        Paginas.pop_back();
}

DrivFlex* DrivFlex::fromHandle(int32_t handle)
{
    // The cast gives null both for a handle without an object and for a live object that is not a
    // driver.
    return dynamic_cast<DrivFlex*>(ObjGen::fromHandle(handle));
}

// --- property pages ---

const Tabla* DrivFlex::pagina(int pagina, bool conComandos, int idFuncion)
{
    // Any negative page means the command table, but only for getters that pass `conComandos`; for
    // the others it falls to the range check below and throws as a missing page.
    if (pagina < 0 && conComandos) {
        if (!TablaComandos)
            lanzar(kCategoriaNoSoportado, kPaginaInexistente, kNoSoportada);
        return TablaComandos;
    }
    if (pagina < 0 || pagina >= static_cast<int>(Paginas.size()))
        lanzar(kCategoriaComandos, kPaginaInexistente, idFuncion);
    return Paginas[pagina].get();
}

// The page is checked first, so a bad page is reported under `idFuncionPagina` and
// `idFuncionPropiedad` is used only when the page exists but the property does not.
const Tabla::Propiedad* DrivFlex::propiedad(int pagina, int propiedad, bool conComandos, int idFuncionPagina,
                                            int idFuncionPropiedad)
{
    const Tabla::Propiedad* p = this->pagina(pagina, conComandos, idFuncionPagina)->DamePropiedad(propiedad);
    if (!p)
        lanzar(kCategoriaComandos, kPropiedadInexistente, idFuncionPropiedad);
    return p;
}

int DrivFlex::GetPagesNumber()
{
    return static_cast<int>(Paginas.size());
}

int DrivFlex::GetPropertyNumber(int pagina)
{
    return this->pagina(pagina, true, kFnGetPropertyNumber)->NumeroPropiedades();
}

std::string DrivFlex::GetPageName(int pagina)
{
    return this->pagina(pagina, true, kFnGetPageName)->Nombre();
}

int DrivFlex::GetPageCat(int pagina)
{
    return this->pagina(pagina, false, kFnGetPageCat)->Categoria();
}

std::string DrivFlex::GetPropertyName(int pagina, int propiedad)
{
    // A missing page names GetPropertyNumber, as every caller of the pages has always seen it.
    return this->propiedad(pagina, propiedad, true, kFnGetPropertyNumber, kFnGetPropertyName)->Nombre;
}

int DrivFlex::GetPropertyAcces(int pagina, int propiedad)
{
    return this->propiedad(pagina, propiedad, false, kFnGetPropertyAcces, kFnGetPropertyAcces)->Acceso;
}

int DrivFlex::GetPropertyControl(int pagina, int propiedad)
{
    return this->propiedad(pagina, propiedad, true, kFnGetPropertyControl, kFnGetPropertyControl)->Control;
}

int DrivFlex::GetPropertyRange(int pagina, int propiedad, int* bajo, int* alto)
{
    const auto* p = this->propiedad(pagina, propiedad, false, kFnGetPropertyRange, kFnGetPropertyRange);
    // Either output may be null when the caller wants only the returned R1.
    if (bajo)
        *bajo = p->R3;
    if (alto)
        *alto = p->R2;
    return p->R1;
}

int DrivFlex::GetPropertyOptionsNumber(int pagina, int propiedad)
{
    const auto* p =
        this->propiedad(pagina, propiedad, false, kFnGetPropertyOptionsNumber, kFnGetPropertyOptionsNumber);
    return static_cast<int>(p->Opciones.size());
}

std::string DrivFlex::GetPropertyOption(int pagina, int propiedad, int opcion)
{
    const auto* p = this->propiedad(pagina, propiedad, false, kFnGetPropertyOption, kFnGetPropertyOption);
    if (opcion < 0 || opcion >= static_cast<int>(p->Opciones.size()))
        lanzar(kCategoriaComandos, kPropiedadInexistente, kFnGetPropertyOption);
    const Option& o = p->Opciones[opcion];
    // The length is bounded by the field's size, so a text that fills it without a terminator is
    // not read beyond its end.
    return std::string(o.Texto, strnlen(o.Texto, sizeof o.Texto));
}

int DrivFlex::Comand(int, int, int)
{
    return 0;
}

void DrivFlex::AddTabla(const Tabla* tabla)
{
    if (tabla)
        Paginas.push_back(std::make_unique<Tabla>(*tabla));
}

void DrivFlex::DeleteTabla(int indice)
{
    if (indice >= 0 && indice < static_cast<int>(Paginas.size()))
        Paginas.erase(Paginas.begin() + indice);
}

// --- services ---

void DrivFlex::EntrarServicio(int codigo, const char* nombre, const char* descripcion, int valor, int tipo)
{
    if (codigo < 0)
        return;
    // Services and codes are two parallel lists joined by position: BuscarServicio uses an index
    // found in one to read the other, so whatever adds to or removes from one must do the same to
    // the other.
    ListaServicios.push_back(std::make_unique<Servicios>(nombre, descripcion, valor, tipo, 0));
    IdServicios.push_back(codigo);
}

void DrivFlex::EntrarParametro(int codigo, const char* nombre, const char* descripcion, int tipo, int opcional)
{
    if (Servicios* s = BuscarServicio(codigo)) {
        // This object lives only to the end of the block, so the service must not keep the pointer
        // it is given.
        const Parametro p(nombre, descripcion, tipo, opcional);
        s->AnadirParametro(&p);
    }
}

Servicios* DrivFlex::BuscarServicio(int codigo)
{
    for (size_t i = 0; i < IdServicios.size(); ++i)
        if (IdServicios[i] == codigo)
            return ListaServicios[i].get();
    return nullptr;
}

// The checks run in a fixed order: service, then parameters, then the links its kind needs. A
// handler therefore starts with a non-null command and results list, and an interrupt handler with
// a caller too. A null command fails like an unknown code.
int DrivFlex::ProgCom(Comando* comando, TValorMultiple* resultados, int entero, ObjGen* llamador)
{
    Servicios* servicio = comando ? BuscarServicio(comando->Codigo) : nullptr;
    if (!servicio)
        lanzar(kCategoriaComandos, kFallanParametros, kProgCom);

    // Goes through the declared parameters, not the given ones: values beyond the declared count
    // reach the handler unchecked.
    for (int i = 0; i < servicio->NumParametros(); ++i) {
        const Parametro* declarado = servicio->DameParametro(i);
        const TValor* dado = (*comando)[i];
        if (!dado) {
            if (!declarado->Opcional())
                lanzar(kCategoriaComandos, kParametrosIncorrectos, kProgCom);
            continue;
        }
        const int t = dado->DameTipo();
        const int d = declarado->Tipo();
        if (t == d)
            continue;
        // The strict case: a text given where type 5 is declared throws here, while the same text
        // against another declared type would pass on to the handler.
        if (d == kTipoSoloEntero) {
            if (t != TIPO_ENTERO)
                lanzar(kCategoriaComandos, kParametrosIncorrectos, kProgCom);
            continue;
        }
        // A value of another type is let through: the handler reads it with the checks of textParam & co.
        if (t == TIPO_VACIO && !declarado->Opcional())
            lanzar(kCategoriaComandos, kFallanParametros, kProgCom);
    }

    const int codigo = comando->Codigo;
    switch (servicio->Tipo()) {
    case SERVICIO_ENCUESTA:
        if (!resultados)
            lanzar(kCategoriaComandos, kEnlaceIncorrecto, kProgCom);
        return GestionarEncuesta(codigo, comando, resultados);
    case SERVICIO_FLUJO:
        if (!resultados)
            lanzar(kCategoriaComandos, kEnlaceIncorrecto, kProgCom);
        return GestionarFlujo(codigo, comando, resultados);
    // Only this kind needs `llamador`; the other two ignore it and `entero`.
    case SERVICIO_INTERRUPCION:
        if (!resultados || !llamador)
            lanzar(kCategoriaComandos, kEnlaceIncorrecto, kProgCom);
        return GestionarInterrupcion(codigo, comando, resultados, entero, llamador);
    default:
        lanzar(kCategoriaComandos, kModoInexistente, kProgCom);
    }
}

// --- parameter readers ---

namespace {

// The parameter's data and how many bytes of it may be read; throws the bad-parameter error without data.
const uint8_t* datosParametro(const Comando* comando, int posicion, size_t* bytes)
{
    const TValor* p = comando ? (*comando)[posicion] : nullptr;
    const auto* datos = p ? static_cast<const uint8_t*>(p->DamePuntero()) : nullptr;
    if (!datos)
        lanzar(kCategoriaComandos, kParametrosIncorrectos, kProgCom);
    int tamanyo = 0;
    int numero = 0;
    p->DameTamanyo(&tamanyo, &numero);
    // Size and count must both be positive before the conversion to size_t, or a negative one
    // would become a huge length. The smaller of declared and held bytes wins: 10 declared over 6
    // held allows 6.
    const size_t declarados = tamanyo > 0 && numero > 0 ? size_t(tamanyo) * size_t(numero) : 0;
    *bytes = std::min(declarados, p->DameBytes());
    return datos;
}

// A missing parameter counts as empty, so callers that compare with a wanted type reject it
// without a null check of their own.
int tipoParametro(const Comando* comando, int posicion)
{
    const TValor* p = comando ? (*comando)[posicion] : nullptr;
    return p ? p->DameTipo() : TIPO_VACIO;
}

} // namespace

std::string DrivFlex::textParam(const Comando* comando, int posicion)
{
    if (tipoParametro(comando, posicion) != TIPO_TEXTO)
        lanzar(kCategoriaComandos, kParametrosIncorrectos, kProgCom);
    size_t bytes = 0;
    const auto* datos = datosParametro(comando, posicion, &bytes);
    // The terminator is searched only within the readable bytes. A text without one throws instead
    // of being cut, and an empty text needs at least its zero byte.
    const void* fin = std::memchr(datos, 0, bytes);
    if (!fin)
        lanzar(kCategoriaComandos, kParametrosIncorrectos, kProgCom);
    return std::string(reinterpret_cast<const char*>(datos), static_cast<const uint8_t*>(fin) - datos);
}

int32_t DrivFlex::intParam(const Comando* comando, int posicion)
{
    // The type is not looked at, only that four bytes are there; driverParam relies on this to
    // read a handle from an object value.
    size_t bytes = 0;
    const auto* datos = datosParametro(comando, posicion, &bytes);
    if (bytes < 4)
        lanzar(kCategoriaComandos, kParametrosIncorrectos, kProgCom);
    int32_t v;
    // Copied bytewise because the data pointer carries no promise of int32 alignment.
    std::memcpy(&v, datos, 4);
    return v;
}

DrivFlex* DrivFlex::driverParam(const Comando* comando, int posicion)
{
    // The type is checked before the handle is read, so a plain integer that happens to equal a
    // live handle is refused.
    if (tipoParametro(comando, posicion) != TIPO_OBJETO)
        lanzar(kCategoriaComandos, kParametrosIncorrectos, kProgCom);
    return fromHandle(intParam(comando, posicion));
}

// --- values that carry drivers ---

namespace fx {

DrivFlex* driverOf(const TValor* valor)
{
    return dynamic_cast<DrivFlex*>(objectOf(valor));
}

void enterWords(TValor* destino, const std::vector<int32_t>& palabras)
{
    // The count is in words, not bytes: three words go in as size 4, count 3, the form wordsOf
    // expects back.
    if (destino)
        destino->EntrarValor(palabras.data(), 4, static_cast<int>(palabras.size()), TIPO_ENTERO);
}

std::vector<int32_t> wordsOf(const TValor* valor)
{
    std::vector<int32_t> palabras;
    if (!valor || (valor->DameTipo() != TIPO_ENTERO && valor->DameTipo() != TIPO_ENTERO_SIN_SIGNO))
        return palabras;
    int tamanyo = 0;
    int numero = 0;
    valor->DameTamanyo(&tamanyo, &numero);
    const auto* datos = static_cast<const uint8_t*>(valor->DamePuntero());
    if (tamanyo != 4 || numero <= 0 || !datos)
        return palabras;
    // The count is cut to the whole words really held: a value declaring 5 words over 14 bytes
    // gives 3, and the copy below stays inside its data.
    palabras.resize(std::min<size_t>(size_t(numero), valor->DameBytes() / 4));
    std::memcpy(palabras.data(), datos, palabras.size() * 4);
    return palabras;
}

DrivFlex* entryDriver(const std::vector<int32_t>& palabras)
{
    // Word 2 is the third, so an entry needs at least three words. The handle is looked up anew on
    // each call, so the answer can turn null between calls and should be checked every time.
    return palabras.size() > size_t(kEntryDriverWord) ? DrivFlex::fromHandle(palabras[kEntryDriverWord])
                                                       : nullptr;
}

} // namespace fx
