/*
 * Runs the property side of a driver object: it turns a logical table into property pages, reads
 * and writes the three values of page 0 and keeps a restore point of them. Edits go straight to
 * the object; confirming copies the current values into the restore point and cancelling writes
 * the saved ones back. A negative page number turns a property read into a button press. Page 0
 * answers nothing until ConstruirTablas has added it.
 */
#include "drivers/common/TDFichero.h"

#include "drivers/common/TFileGen.h"
#include "drivers/common/TFileMem.h"
#include "framework/values/TTablaLogica.h"
#include "platform/strings.h"

namespace fx::filedriver {

namespace {
constexpr int kTextoDescripcion = 1210;
constexpr int kTextoAlias = 1220;
constexpr int kTextoComandos = 1300;
constexpr int kTextoAceptar = 1310;
constexpr int kTextoCancelar = 1320;
constexpr int kCategoriaAjustes = 5;
constexpr int kControlBoton = 3;
constexpr size_t kBufferTexto = 38; // resource texts are read into 38-character buffers


// The three properties of page 0 that carry values.
enum : int { kPropDescripcion = 0, kPropAlias = 1, kPropNombre = 2 };
} // namespace

TablaFichero::TablaFichero(const TTablaLogica& tabla, int pagina) {
    const TPagina* p = tabla.ObtPagina(pagina);
    if (!p)
        return;
    EntrarPagina(p->Nombrepag ? p->Nombrepag->c_str() : "", p->NumVariables(), p->ValorPag);
    for (int j = 0; j < p->NumVariables(); ++j) {
        const TVariable* v = p->ObtVariable(j);
        // A missing or unnamed variable still gets a property, with an empty name, so that
        // property j keeps matching variable j.
        EntrarPropiedad(j, 1, 1, 0, v && v->Nombrevar ? v->Nombrevar->c_str() : "", 0, 0, 0, 0, nullptr);
    }
}

TablaComandosFichero::TablaComandosFichero(const fx::strings::Table& t) {
    EntrarPagina(t.load(kTextoComandos, kBufferTexto).c_str(), 2, kCategoriaAjustes);
    EntrarPropiedad(kBotonAceptar, 1, 1, kControlBoton, t.load(kTextoAceptar, kBufferTexto).c_str(), 0, 0, 0, 0,
                    nullptr);
    EntrarPropiedad(kBotonCancelar, 1, 1, kControlBoton, t.load(kTextoCancelar, kBufferTexto).c_str(), 0, 0, 0, 0,
                    nullptr);
}

// The table of texts is kept by reference and read again in ConstruirTablas, so it must outlive
// this object.
TDFichero::TDFichero(void* servidor, const fx::strings::Table& textos, int tipo) : textos_(textos) {
    Servidor = servidor;
    TipoObjeto = tipo;
    SetDescripcion(textos.load(kTextoDescripcion, kBufferTexto).c_str());
    SetAlias(textos.load(kTextoAlias, kBufferTexto).c_str());
}

// comandos_ is destroyed before the base part, so the base's pointer to it is cleared first.
TDFichero::~TDFichero() { TablaComandos = nullptr; }

void TDFichero::SalvarVariables() {
    aliasGuardado_ = Alias();
    descripcionGuardada_ = Descripcion();
    TFileGen* g = Generador();
    TFileMem* f = g ? g->DameFichero() : nullptr;
    nombreGuardado_ = f ? f->DameNombre() : std::string();
}

void TDFichero::RecuperarVariables() {
    if (Descripcion() != descripcionGuardada_)
        SetDescripcion(descripcionGuardada_.c_str());
    if (Alias() != aliasGuardado_)
        SetAlias(aliasGuardado_.c_str());
    // A restore point taken without a file holds no name to go back to.
    if (!nombreGuardado_.empty())
        ModNombre(nombreGuardado_.c_str());
}

void TDFichero::SetComandos(int boton, int* hecho) {
    int h = 0;
    if (boton == kBotonAceptar) {
        SalvarVariables();
        h = 1;
    } else if (boton == kBotonCancelar) {
        RecuperarVariables();
        h = 1;
    }
    if (hecho)
        *hecho = h;
}

void TDFichero::ModNombre(const char* nombre) {
    TFileGen* g = Generador();
    TFileMem* f = g ? g->DameFichero() : nullptr;
    if (f && nombre && f->DameNombre() != nombre)
        f->ModNombre(nombre);
}

int TDFichero::SetProperty(int pagina, int propiedad, const char* texto) {
    if (pagina != 0 || GetPagesNumber() == 0 || propiedad < 0 || propiedad >= GetPropertyNumber(0))
        return 0;
    // Properties from 3 on pass the range test but match no case, and the result is 0 either way,
    // so the caller cannot tell whether anything changed.
    switch (propiedad) {
    case kPropDescripcion: SetDescripcion(texto); break;
    case kPropAlias: SetAlias(texto); break;
    case kPropNombre: ModNombre(texto); break;
    }
    return 0;
}

int TDFichero::GetProperty(int pagina, int propiedad, std::string* texto) {
    // On this path propiedad is the button number and texto is not touched, so it may be null.
    if (pagina < 0) {
        int hecho = 0;
        SetComandos(propiedad, &hecho);
        return 0;
    }
    if (!texto || pagina != 0 || GetPagesNumber() == 0 || propiedad < 0 || propiedad >= GetPropertyNumber(0))
        return 0;
    switch (propiedad) {
    case kPropDescripcion: *texto = Descripcion(); break;
    case kPropAlias: *texto = Alias(); break;
    // This is the restore point's name, so a name just set shows here only after the next
    // SalvarVariables.
    case kPropNombre: *texto = DameNombre(); break;
    }
    return 0;
}

int TDFichero::SetProperty(int, int, int) { return 0; }

int TDFichero::GetProperty(int pagina, int propiedad, int* valor) {
    // SetComandos writes 1 or 0 into valor; for page 0 and up valor stays as it was.
    if (pagina < 0)
        SetComandos(propiedad, valor);
    return 0;
}

int TDFichero::GenerarTablas(TTablaLogica* tabla) {
    ConstruirTablas(tabla);
    return 0;
}

void TDFichero::ConstruirTablas(const TTablaLogica* tabla) {
    VaciarTablas();
    comandos_ = std::make_unique<TablaComandosFichero>(textos_);
    TablaComandos = comandos_.get();
    if (!tabla)
        return;
    for (int i = 0; i < tabla->NumPaginas; ++i) {
        // pagina lives for one pass only, so AddTabla must not hold on to its address.
        const TablaFichero pagina(*tabla, i);
        AddTabla(&pagina);
    }
}

void TDFichero::VaciarTablas() {
    Paginas.clear();
    // The raw pointer is cleared before its owner frees the page.
    TablaComandos = nullptr;
    comandos_.reset();
}


} // namespace fx::filedriver
