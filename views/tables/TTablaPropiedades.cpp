// The property pages and settings of a per-table object: what the configuration viewer shows and edits, the
// colours the table windows share in the settings, and OK/Cancel.
#include "views/tables/TTabla.h"

#include "framework/driver/Tabla.h"
#include "platform/settings.h"
#include "views/shared/ReglasGrafica.h"
#include "views/shared/TablaComandosRS.h"
#include "views/tables/TWTablaGenerica.h"
#include "views/tables/TextosGridmill.h"

#include <QWidget>

#include <cstring>
#include <vector>

namespace {

const char* const kPropiedades = "Software\\Tessaly\\Fluxara\\PROPIEDADESTD";
const char* const kValorColor[3] = {"Desk Color", "Back Color", "Text Color"};
// Indices into the colour options of page 1, in the order of kValorColor: desk 7, back 7, text 0.
constexpr int kDefectoColor[3] = {7, 7, 0};
// The page numbers follow the order in which GenerarTablas adds the pages. Page -1 is not a page:
// reading it runs the command given as the property number.
constexpr int kPaginaGeneral = 0, kPaginaSalidas = 1, kPaginaComandos = -1;
constexpr size_t kMaxSubtitulo = 99, kMaxTitulo = 255, kMaxDescripcion = 255, kMaxPaso = 15;

std::string texto(int id) { return fx::tables::textosGridmill().text(id); }

// The option starts as all zeros, so copying one byte less than the field holds leaves a
// terminator after a long text.
Option opcion(const std::string& t, int v) {
    Option o{};
    std::strncpy(o.Texto, t.c_str(), sizeof o.Texto - 1);
    o.Valor = v;
    return o;
}

// Both ends are included and the value is the offset from the first id: 50027 to 50043 gives 17
// colours with values 0 to 16, the range SetColor and AplicarPropiedades test for.
std::vector<Option> opciones(int primero, int ultimo) {
    std::vector<Option> v;
    for (int id = primero; id <= ultimo; ++id)
        v.push_back(opcion(texto(id), id - primero));
    return v;
}

void entrar(Tabla& t, int i, int acceso, const std::string& nombre, const std::vector<Option>& o) {
    t.EntrarPropiedad(i, 1, acceso, 0, nombre.c_str(), 0, 0, 0, static_cast<int>(o.size()),
                      o.empty() ? nullptr : o.data());
}

// Cuts to n bytes without splitting a UTF-8 character. With n = 99 and a two-byte character at
// bytes 98 and 99, byte 99 is a continuation byte, so the cut moves back to 98. Null gives an
// empty text.
std::string cortar(const char* t, size_t n) {
    std::string s = t ? t : "";
    if (s.size() > n) {
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
            --n;
        s.resize(n);
    }
    return s;
}

fx::settings::Key clave() { return fx::settings::Key::create(fx::settings::Scope::User, kPropiedades); }

} // namespace

void aplicarColor(TWTablaGenerica* v, int k, int indice) {
    const int32_t c = fx::graphs::ColorEscritorio(indice);
    if (k == 0)
        v->SetColorEscritorio(c);
    else if (k == 1)
        v->SetColorFondo(c);
    else
        v->SetColorTexto(c);
}

// The property indices entered here are the numbers that SetProperty and GetProperty test, so they
// must change together. comandos_ owns the command table; TablaComandos just points to it.
int TTabla::GenerarTablas(TTablaLogica*) {
    comandos_ = std::make_unique<TablaComandosRS>(fx::tables::textosGridmill());
    TablaComandos = comandos_.get();
    Tabla general;
    general.EntrarPagina(texto(50008).c_str(), 5, 5);
    entrar(general, 0, 1, texto(50000), {});
    entrar(general, 1, 1, texto(50009), {});
    entrar(general, 2, 1, texto(50010), {});
    std::vector<Option> niveles;
    // 50063 is left out of the run because it names the property itself. Values are positions, so
    // 50064 becomes level 5.
    for (int id : {50058, 50059, 50060, 50061, 50062, 50064})
        niveles.push_back(opcion(texto(id), static_cast<int>(niveles.size())));
    entrar(general, 3, 1, texto(50063), niveles);
    entrar(general, 4, 1, texto(62027), {});
    AddTabla(&general);
    Tabla salidas;
    salidas.EntrarPagina(texto(50002).c_str(), 3, 5);
    for (int k = 0; k < 3; ++k)
        entrar(salidas, k, 1, texto(50055 + k), opciones(50027, 50043));
    AddTabla(&salidas);
    return 0;
}

// Enters property 3 again with access 0 and no options in place of the six levels. The page must
// exist, so GenerarTablas has to run first.
void TTabla::AjustarPaginaGeneral() { entrar(*Paginas[kPaginaGeneral], 3, 0, texto(50063), {}); }

void TTabla::LeerColores() {
    const fx::settings::Key k = clave();
    for (int i = 0; i < 3; ++i) {
        // The default is set before the key is tested, so a failed open still leaves usable
        // colours. A key created just now has nothing to read, and the write below stores the
        // defaults in it.
        colores_[i] = kDefectoColor[i];
        if (!k.isOpen())
            continue;
        if (!k.createdNow())
            colores_[i] = k.dword(kValorColor[i], kDefectoColor[i]);
        k.writeDword(kValorColor[i], colores_[i]);
    }
}

void TTabla::SalvarVariables() {
    agrupacionGuardada_ = agrupacion_;
    for (int k = 0; k < 3; ++k)
        coloresGuardados_[k] = colores_[k];
    descripcionGuardada_ = Descripcion();
    subtituloGuardado_ = Alias();
    tituloGuardado_ = titulo_;
    pasoGuardado_ = paso_;
}

void TTabla::RecuperarVariables() {
    // Gathers the changes that AplicarPropiedades can show. Description and step are not among
    // them, so they go to the window on the spot.
    bool aplicar = agrupacion_ != agrupacionGuardada_;
    agrupacion_ = agrupacionGuardada_;
    for (int k = 0; k < 3; ++k) {
        aplicar = aplicar || colores_[k] != coloresGuardados_[k];
        colores_[k] = coloresGuardados_[k];
    }
    if (Descripcion() != descripcionGuardada_) {
        DrivFlexBasico::SetDescripcion(descripcionGuardada_.c_str());
        if (ventana_)
            ventana_->SetDescripcion(descripcionGuardada_);
    }
    if (Alias() != subtituloGuardado_) {
        DrivFlexBasico::SetAlias(subtituloGuardado_.c_str());
        aplicar = true;
    }
    if (titulo_ != tituloGuardado_) {
        titulo_ = tituloGuardado_;
        aplicar = true;
    }
    if (paso_ != pasoGuardado_) {
        paso_ = pasoGuardado_;
        if (ventana_)
            ventana_->SetPaso(paso_);
    }
    if (aplicar)
        AplicarPropiedades();
}

// Colours go to the settings even without a window. An index outside 0 to 16 is stored but not
// shown.
void TTabla::AplicarPropiedades() {
    const fx::settings::Key k = clave();
    for (int i = 0; i < 3; ++i) {
        if (ventana_ && colores_[i] >= 0 && colores_[i] <= 16)
            aplicarColor(ventana_, i, colores_[i]);
        if (k.isOpen())
            k.writeDword(kValorColor[i], colores_[i]);
    }
    if (!ventana_)
        return;
    ventana_->setWindowTitle(QString::fromStdString(titulo_));
    ventana_->SetSubtitulo(Alias());
    if (agrupacion_ != -1)
        ventana_->Agrupar(agrupacion_);
}

// Code 0 makes the current values the new saved state, code 1 goes back to the saved ones. The
// answer is 1 for these two codes and 0 for others.
void TTabla::SetComandos(int codigo, int* valor) {
    int hecho = 0;
    if (codigo == 0) {
        SalvarVariables();
        hecho = 1;
    } else if (codigo == 1) {
        RecuperarVariables();
        hecho = 1;
    }
    if (valor)
        *valor = hecho;
}

// The text is cut before it is compared, so sending the same over-long text twice counts as no
// change. A null empties the stored text and leaves the window alone.
void TTabla::SetAlias(const char* t) {
    const std::string s = cortar(t, kMaxSubtitulo);
    if (s == Alias())
        return;
    DrivFlexBasico::SetAlias(s.c_str());
    if (t && ventana_)
        ventana_->SetSubtitulo(s);
}

void TTabla::SetDescripcion(const char* t) {
    const std::string s = cortar(t, kMaxDescripcion);
    if (s == Descripcion())
        return;
    DrivFlexBasico::SetDescripcion(s.c_str());
    if (t && ventana_)
        ventana_->SetDescripcion(s);
}

void TTabla::SetTitulo(const char* t) {
    const std::string s = cortar(t, kMaxTitulo);
    if (s == titulo_)
        return;
    titulo_ = s;
    if (t && ventana_)
        ventana_->setWindowTitle(QString::fromStdString(s));
}

void TTabla::SetPaso(const char* t) {
    if (!t)
        return;
    const std::string s = cortar(t, kMaxPaso);
    if (s == paso_)
        return;
    paso_ = s;
    if (ventana_)
        ventana_->SetPaso(s);
}

// A level of 100 or more also becomes the saved state, so Cancel does not undo it: 103 groups by
// level 3 and saves 3. This comes before the test for no change, so a level already in use is
// saved too.
void TTabla::SetAgrupacion(int nivel) {
    if (nivel >= 100) {
        nivel -= 100;
        agrupacionGuardada_ = nivel;
    }
    if (nivel == agrupacion_)
        return;
    agrupacion_ = nivel;
    if (ventana_)
        ventana_->Agrupar(nivel);
}

// The new colour is written to the settings at once, not at OK. On Cancel, RecuperarVariables has
// AplicarPropiedades write the old one back.
void TTabla::SetColor(int k, int indice) {
    if (k < 0 || k > 2 || indice == colores_[k])
        return;
    colores_[k] = indice;
    const fx::settings::Key c = clave();
    if (c.isOpen())
        c.writeDword(kValorColor[k], indice);
    if (ventana_ && indice >= 0 && indice <= 16)
        aplicarColor(ventana_, k, indice);
}

int TTabla::SetProperty(int pagina, int propiedad, const char* t) {
    if (pagina != kPaginaGeneral)
        return 0;
    switch (propiedad) {
    case 0: SetDescripcion(t); break;
    case 1: SetAlias(t); break;
    case 2: SetTitulo(t); break;
    case 4: SetPaso(t); break;
    default: return 0;
    }
    return 1;
}

// Reading texts 1, 2 and 4 also refreshes the object's copies, so a later SalvarVariables saves
// what the window shows. Without a window the answer is an empty text.
int TTabla::GetProperty(int pagina, int propiedad, std::string* t) {
    std::string r;
    if (pagina == kPaginaComandos) {
        int hecho = 0;
        SetComandos(propiedad, &hecho);
    } else if (pagina == kPaginaGeneral && ventana_) {
        // The window holds the texts; the object's copies follow it.
        switch (propiedad) {
        case 0:
            r = cortar(Descripcion().c_str(), kMaxDescripcion);
            break;
        case 1:
            // The base setter stores the text without sending it back to the window it came from.
            DrivFlexBasico::SetAlias(cortar(ventana_->findChild<QWidget*>(QStringLiteral("Subtitulo"))
                                                ->property("text").toString().toStdString().c_str(),
                                            kMaxSubtitulo)
                                         .c_str());
            r = Alias();
            break;
        case 2:
            titulo_ = cortar(ventana_->windowTitle().toStdString().c_str(), kMaxTitulo);
            r = titulo_;
            break;
        case 4:
            paso_ = std::to_string(ventana_->DamePaso());
            r = paso_;
            break;
        default: break;
        }
    }
    if (t)
        *t = r;
    return 1;
}

int TTabla::SetProperty(int pagina, int propiedad, int valor) {
    if (pagina == kPaginaGeneral && propiedad == 3)
        SetAgrupacion(valor);
    else if (pagina == kPaginaSalidas && propiedad >= 0 && propiedad <= 2)
        SetColor(propiedad, valor);
    else
        return 0;
    return 1;
}

// A property this overload does not know answers -1. For the command page, valor receives whether
// the command ran.
int TTabla::GetProperty(int pagina, int propiedad, int* valor) {
    int r = -1;
    if (pagina == kPaginaComandos) {
        SetComandos(propiedad, valor);
        return 1;
    }
    if (pagina == kPaginaGeneral && propiedad == 3)
        r = agrupacion_;
    else if (pagina == kPaginaSalidas && propiedad >= 0 && propiedad <= 2)
        r = colores_[propiedad];
    if (valor)
        *valor = r;
    return 1;
}
