#include "drivers/std/plugin/TDFicheroSTD.h"

#include "drivers/std/catalogue/TFileGenSTD.h"
#include "drivers/std/reader/TFileSTD.h"
#include "drivers/std/plugin/TablaFicheroSTD.h"
#include "drivers/std/reader/textos.h"
#include "framework/values/TTablaLogica.h"
#include "platform/strings.h"

namespace fx::rekord {

namespace {
constexpr size_t kBufferTexto = 38; // the initial description and alias are read into 38-character buffers
} // namespace

TDFicheroSTD::TDFicheroSTD(void* servidor) {
    Servidor = servidor;
    SetDescripcion(textos().load(kTextoDescripcion, kBufferTexto).c_str());
    SetAlias(textos().load(kTextoAlias, kBufferTexto).c_str());
    SalvarVariables();
    GenerarListaComandos();
}

TDFicheroSTD::~TDFicheroSTD() {
    TablaComandos = nullptr;
}

int TDFicheroSTD::GenerarListaComandos() {
    fx::filedriver::registrar(*this, fx::filedriver::servicios(fx::filedriver::kOrdenSTD, "STD"));
    return 0;
}

// --- restore point and the command page ---

void TDFicheroSTD::SalvarVariables() {
    aliasGuardado_ = Alias();
    descripcionGuardada_ = Descripcion();
    rutaGuardada_ = generador_ ? generador_->Fichero().DameNombre() : std::string();
}

void TDFicheroSTD::RecuperarVariables() {
    if (Descripcion() != descripcionGuardada_)
        SetDescripcion(descripcionGuardada_.c_str());
    if (Alias() != aliasGuardado_)
        SetAlias(aliasGuardado_.c_str());
    // A restore point taken without a file holds no path to go back to: the loaded file keeps its own.
    if (generador_ && !rutaGuardada_.empty())
        ModRuta(rutaGuardada_.c_str());
}

void TDFicheroSTD::SetComandos(int boton, int* hecho) {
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

void TDFicheroSTD::ModRuta(const char* ruta) {
    if (!generador_ || !ruta)
        return;
    TFileSTD& f = generador_->Fichero();
    if (f.DameNombre() != ruta)
        f.ModNombre(ruta);
}

// --- property access ---

namespace {
// The three properties of page 0 that carry values.
enum : int { kPropDescripcion = 0, kPropAlias = 1, kPropRuta = 2 };
} // namespace

int TDFicheroSTD::SetProperty(int pagina, int propiedad, const char* texto) {
    if (pagina != 0 || GetPagesNumber() == 0 || propiedad < 0 || propiedad >= GetPropertyNumber(0))
        return 0;
    switch (propiedad) {
    case kPropDescripcion:
        SetDescripcion(texto);
        break;
    case kPropAlias:
        SetAlias(texto);
        break;
    case kPropRuta:
        ModRuta(texto);
        break;
    }
    return 0;
}

int TDFicheroSTD::GetProperty(int pagina, int propiedad, std::string* texto) {
    if (pagina < 0) {
        int hecho = 0;
        SetComandos(propiedad, &hecho);
        return 0;
    }
    if (!texto || pagina != 0 || GetPagesNumber() == 0 || propiedad < 0 || propiedad >= GetPropertyNumber(0))
        return 0;
    switch (propiedad) {
    case kPropDescripcion:
        *texto = Descripcion();
        break;
    case kPropAlias:
        *texto = Alias();
        break;
    case kPropRuta:
        *texto = DameRuta();
        break;
    }
    return 0;
}

int TDFicheroSTD::SetProperty(int, int, int) {
    return 0;
}

int TDFicheroSTD::GetProperty(int pagina, int propiedad, int* valor) {
    if (pagina < 0)
        SetComandos(propiedad, valor);
    return 0;
}

// --- pages ---

int TDFicheroSTD::GenerarTablas(TTablaLogica* tabla) {
    ConstruirTablas(tabla ? *tabla : TTablaLogica());
    return 0;
}

void TDFicheroSTD::ConstruirTablas(const TTablaLogica& tabla) {
    Paginas.clear();
    comandos_ = std::make_unique<TablaComandosFicheroSTD>();
    TablaComandos = comandos_.get();
    for (int i = 0; i < tabla.NumPaginas; ++i) {
        const TablaFicheroSTD pagina(tabla, i);
        AddTabla(&pagina);
    }
}

void TDFicheroSTD::Descargar() {
    generador_.reset();
    Paginas.clear();
    TablaComandos = nullptr;
    comandos_.reset();
    informes_.Vaciar();
    TipoObjeto = 0;
}

} // namespace fx::rekord
