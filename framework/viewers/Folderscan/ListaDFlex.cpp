/*
 * Presents a list of reference-counted drivers as a property page and lets callers change it
 * through buttons and numbered services. Buttons arrive in Comand and services in
 * GestionarEncuesta; both end in the same helpers, Activo and Borrar, which keep activo_ either -1
 * or a valid index. The button mask ties the command page to Comand: the page shows the set bits
 * in order, and Comand counts them the same way to find what was pressed. The list takes one
 * reference when an element enters and gives it back when the element leaves or the list is
 * destroyed.
 */
#include "framework/viewers/Folderscan/ListaDFlex.h"

#include "framework/driver/TextosComunes.h"
#include "framework/values/Comando.h"
#include "framework/values/TValorMultiple.h"
#include "framework/viewers/Folderscan/Folderscan.h"
#include "platform/strings.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace fx::folderscan {

namespace {

const fx::strings::Table& textos() {
    // Our own texts and the error texts every library of the suite carries.
    static const std::vector<fx::strings::Entry> entradas = fx::driver::withCommonTexts({
        {0, "Base list"},
        {1000, "Objects"},
        {1300, "Commands"},
        {1310, "&OK"},
        {1320, "&Cancel"},
        {1330, "Configure"},
        {1350, "Ac&tivate"},
        {1360, "Copy"},
        {1370, "Paste"},
        {1380, "Move"},
        {20000, "ProgCom"},
        {20002, "C&lose"},
    });
    // The table is built from the entries' array, so the entries come first; as statics they are
    // also destroyed after it.
    static const fx::strings::Table tabla(kLibreria, entradas.data(), entradas.size());
    return tabla;
}

constexpr int kTxtObjetos = 1000;
constexpr int kTxtComandos = 1300;
constexpr size_t kBufferNombre = 38;

// The buttons of bits 0-7: text and control kind.
struct Boton {
    int idTexto;
    int control;
};
// Indexed by bit number, so the order must follow the kBoton constants: bit 4, for instance, is
// Close with text 20002.
constexpr Boton kBotones[8] = {{1310, 3},  {1320, 3}, {1350, 2}, {1330, 3},
                               {20002, 3}, {1360, 3}, {1380, 2}, {1370, 2}};

// Bits above 7 have no button; they are not counted either, so that every property of the page is one.
constexpr uint32_t kBitsConBoton = 0xFF;

// The first parameter's number truncated towards zero; none when it holds no number ("no value" included).
std::optional<int> leerEntero(const Comando* comando) {
    const TValor* p = (*comando)[0];
    const double v = p ? p->DameDouble(0) : VALOR_INEXISTENTE;
    // The limits are tested before the cast because converting an out-of-range double to int is
    // undefined. They lie one beyond the int range, since truncation brings fractions back:
    // 2147483647.9 passes and gives 2147483647.
    if (v == VALOR_INEXISTENTE || !std::isfinite(v) || v <= INT32_MIN - 1.0 || v >= INT32_MAX + 1.0)
        return std::nullopt;
    return static_cast<int>(v);
}

// A position: out of range (-1) when it is no number.
int leerPosicion(const Comando* comando) {
    // No list has an element at -1, so enRango turns a missing number into a request without
    // effect.
    return leerEntero(comando).value_or(-1);
}

} // namespace

TablaComandosLis::TablaComandosLis(int mascara) {
    const auto& t = textos();
    const uint32_t bits = static_cast<uint32_t>(mascara) & kBitsConBoton;
    // The page is declared with as many properties as there are set bits, and the loop must then
    // enter exactly that many. Mask 23 has bits 0, 1, 2 and 4, so four buttons go to positions 0
    // to 3.
    EntrarPagina(t.load(kTxtComandos, kBufferNombre).c_str(), std::popcount(bits), 5);
    int posicion = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (bits & (1u << bit))
            EntrarPropiedad(posicion++, 1, 1, kBotones[bit].control, t.text(kBotones[bit].idTexto).c_str(), 0,
                            0, 0, 0, nullptr);
}

ListaDFlex::ListaDFlex(void* servidor) {
    Servidor = servidor;
    // The command page starts from the default mask 7: OK, Cancel and Activate.
    ConstruirComandos(mascara_);
    GenerarListaComandos();
}

ListaDFlex::~ListaDFlex() {
    while (!elementos_.empty()) {
        DrivFlex* e = elementos_.front();
        // The element leaves the list before its reference is dropped, so the list no longer
        // contains it while its destructor runs.
        elementos_.erase(elementos_.begin());
        if (e->DecRef()) delete e;
    }
    // comandos_ is destroyed before the base class part, so the base must not be left with a
    // pointer to the freed table.
    TablaComandos = nullptr;
    activo_ = -1;
}

void ListaDFlex::ConstruirComandos(int mascara) {
    // The new page is complete before the old one is freed, so a constructor that throws leaves
    // the old page in use. TablaComandos does not own the table and has to be set again whenever
    // comandos_ changes.
    auto nueva = std::make_unique<TablaComandosLis>(mascara);
    comandos_ = std::move(nueva);
    TablaComandos = comandos_.get();
}

int ListaDFlex::GetPropertyNumber(int pagina) {
    return pagina < 0 ? DrivFlex::GetPropertyNumber(pagina) : static_cast<int>(elementos_.size());
}

std::string ListaDFlex::GetPageName(int pagina) {
    return pagina < 0 ? DrivFlex::GetPageName(pagina) : textos().load(kTxtObjetos, kBufferNombre);
}

int ListaDFlex::GetPageCat(int) {
    return kCategoriaElementos;
}

std::string ListaDFlex::GetPropertyName(int pagina, int propiedad) {
    if (pagina < 0) return DrivFlex::GetPropertyName(pagina, propiedad);
    return enRango(propiedad) ? elementos_[propiedad]->Alias() : std::string();
}

int ListaDFlex::GetPropertyControl(int pagina, int propiedad) {
    return pagina < 0 ? DrivFlex::GetPropertyControl(pagina, propiedad) : 3;
}

int ListaDFlex::GetPropertyRange(int, int propiedad, int*, int*) {
    // The bounds pointers are left untouched; the answer is only 1 for the active element and 0
    // for the others.
    return activo_ >= 0 && propiedad == activo_ ? 1 : 0;
}

int ListaDFlex::GetProperty(int, int propiedad, std::string* texto) {
    if (texto) *texto = enRango(propiedad) ? elementos_[propiedad]->Descripcion() : std::string();
    return 0;
}

int ListaDFlex::GetProperty(int, int, int* valor) {
    if (valor) *valor = 0;
    return 0;
}

std::string ListaDFlex::GetPropertyOption(int, int propiedad, int) {
    return enRango(propiedad) ? elementos_[propiedad]->Descripcion() : std::string();
}

void ListaDFlex::Activo(int posicion) {
    // A position outside the list keeps the current active element.
    if (enRango(posicion)) activo_ = posicion;
}

void ListaDFlex::Borrar(int posicion) {
    if (!enRango(posicion)) return;
    DrivFlex* e = elementos_[posicion];
    elementos_.erase(elementos_.begin() + posicion);
    // The active index keeps naming the same element: with 3 active, removing 1 makes it 2, and
    // removing 4 leaves it at 3. Removing the active element itself leaves none active.
    if (posicion == activo_)
        activo_ = -1;
    else if (posicion < activo_)
        --activo_;
    // The release comes last, when list and active index already agree again.
    if (e->DecRef()) delete e;
}

int ListaDFlex::Comand(int boton, int, int posicion) {
    // Button n is the n-th set bit of the mask.
    int bit = -1;
    // n counts the set bits passed so far. With mask 23, button 3 skips bits 0, 1 and 2 and lands
    // on bit 4, which is Close. A button beyond the last set bit leaves bit at -1 and does
    // nothing.
    for (int b = 0, n = 0; b < 32; ++b)
        if (static_cast<uint32_t>(mascara_) & (1u << b)) {
            if (n++ == boton) {
                bit = b;
                break;
            }
        }
    switch (bit) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        Activo(posicion);
        return 0;
    case 4:
        Borrar(posicion);
        return 0;
    // Configure, Copy, Move and Paste have no action here and answer 0.
    default:
        return 0;
    }
}

int ListaDFlex::GenerarListaComandos() {
    struct Servicio {
        int codigo;
        const char* nombre;
        const char* descripcion;
        const char* parametro;
        const char* descripcionParametro;
        int tipo;
    };
    static const Servicio kServicios[] = {
        {kActivarElemento, "Activar Elemento", "Pone un elemnto de la lista a activo", "Posicion",
         "Posicion del elemto en la lista", TIPO_ENTERO},
        {kBorrarElemento, "Borrar Elemento", "Nos lee un dato de manera continua", "Posicion",
         "Posicion del elemto en la lista", TIPO_ENTERO},
        {kEntrarElemento, "Entrar Elemento", "Nos lee un dato de manera continua", "Elemento",
         "Puntero a un drivFlex", TIPO_OBJETO},
        {kConfigurarBotones, "Configurar Botones", "Nos lee un dato de manera continua", "CntBut",
         "Control de los botones", TIPO_ENTERO},
        {kDameElemento, "Dame Elemento", "Nos lee un dato de manera continua", "Posicion",
         "Posicion del elemto en la lista", TIPO_ENTERO},
        {kBorrarElementoActivo, "Borrar elemento activo", "elimina el elemento actual", nullptr, nullptr, 0},
        {kNumeroElementos, "Numero elementos", "elimina el elemento actual", nullptr, nullptr, 0},
    };
    for (const auto& s : kServicios) {
        // Each code entered here needs its case in GestionarEncuesta; a code without one answers 0
        // and does nothing.
        EntrarServicio(s.codigo, s.nombre, s.descripcion, 1, SERVICIO_ENCUESTA);
        if (s.parametro) EntrarParametro(s.codigo, s.parametro, s.descripcionParametro, s.tipo, 0);
    }
    return 0;
}

int ListaDFlex::GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) {
    switch (codigo) {
    case kActivarElemento:
        Activo(leerPosicion(comando));
        break;
    case kBorrarElemento:
        Borrar(leerPosicion(comando));
        break;
    case kEntrarElemento: {
        DrivFlex* e = driverParam(comando, 0);
        // A null or stale driver is refused like any other unfit parameter.
        if (!e) fx::driver::lanzarDe(textos(), 7, 30004, 20000);
        // The reference is taken after push_back, so a failed allocation leaves no extra count
        // behind. The same driver may be entered twice and then holds two references, one for each
        // position.
        elementos_.push_back(e);
        e->IncRef();
        activo_ = static_cast<int>(elementos_.size()) - 1;
        break;
    }
    case kConfigurarBotones: {
        // The low three bits are forced on, so buttons 0 to 2 are OK, Cancel and Activate whatever
        // the caller sends: 16 becomes 23, and a missing number gives 7.
        mascara_ = leerEntero(comando).value_or(0) | 7;
        ConstruirComandos(mascara_);
        break;
    }
    case kDameElemento: {
        const int posicion = leerPosicion(comando);
        DrivFlex* e = enRango(posicion) ? elementos_[posicion] : nullptr;
        // This reference is for whoever receives the result; the list keeps its own. Outside the
        // list a null driver is entered instead.
        if (e) e->IncRef();
        fx::enterObject(resultados, e);
        break;
    }
    case kBorrarElementoActivo:
        if (enRango(activo_)) {
            Borrar(activo_);
            // Borrar has left no element active, so the first remaining one takes over. Service
            // kBorrarElemento does not do this.
            activo_ = elementos_.empty() ? -1 : 0;
        }
        break;
    case kNumeroElementos: {
        const uint32_t n = static_cast<uint32_t>(elementos_.size());
        resultados->EntrarValor(&n, 4, 1, TIPO_ENTERO_SIN_SIGNO);
        break;
    }
    default:
        break;
    }
    return 0;
}

} // namespace fx::folderscan
