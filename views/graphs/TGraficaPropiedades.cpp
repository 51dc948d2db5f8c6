// The property pages and settings of a per-graph object: what the configuration viewer shows and edits, the
// registry values the chart windows share, and OK/Cancel.
#include "views/graphs/TGrafica.h"

#include "framework/driver/Tabla.h"
#include "platform/chart/propiedades.h"
#include "platform/chart/pegrp.h"
#include "platform/settings.h"
#include "views/shared/ReglasGrafica.h"
#include "views/graphs/TWGraficaGenerica.h"
#include "views/graphs/TextosPlotmill.h"
#include "views/shared/forms/ListaFuentes.h"

#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using fx::graphs::textosPlotmill;

// Opened in the user scope. Series colours, line types, the three chart colours and the fonts are
// read from it and written to it.
const char* const kProducto = "Software\\Tessaly\\Fluxara";

// These follow the order of the AddTabla calls in GenerarTablas; moving a page there means
// renumbering here.
constexpr int kPaginaGeneral = 0, kPaginaSalidas = 1, kPaginaColores = 2, kPaginaTipos = 3;
// Counted in bytes, without the terminating zero, since cortar measures the string's size.
constexpr int kMaxSubtitulo = 99, kMaxTitulo = 46, kMaxDescripcion = 255, kMaxPaso = 15;
// The plotting method of each chart type.
constexpr int kMetodos[5] = {0, 17, 2, 1, 3};
// Indexed by cursor_, in the order of the cursor options on the outputs page: option 0 sends mode
// 2, option 3 sends mode 0.
constexpr int kModosCursor[4] = {2, 1, 3, 0};
constexpr int kPropiedadFuente[3] = {2445, 2485, 2525};
const char* const kValorFuente[3] = {"Main Font", "Subtitle Font", "Label Font"};
const char* const kValorColor3[3] = {"Desk Color", "Back Color", "Text Color"};
constexpr int kPropiedadColor3[3] = {fx::chart::kColorEscritorio, fx::chart::kColorFondo, fx::chart::kColorTexto};
constexpr int kAnotaciones = 2624;

std::string texto(int id) { return textosPlotmill().text(id); }

// The structure starts zeroed and strncpy stops one byte short of the end, so a text that is too
// long is cut but still terminated.
Option opcion(const std::string& t, int v) {
    Option o{};
    std::strncpy(o.Texto, t.c_str(), sizeof o.Texto - 1);
    o.Valor = v;
    return o;
}

// Values count from 0 in the order of the list, whatever the identifiers are: for the grouping
// entry 50058 gives 0 and 50064, the sixth, gives 5.
std::vector<Option> opciones(std::initializer_list<int> ids) {
    std::vector<Option> v;
    int i = 0;
    for (int id : ids)
        v.push_back(opcion(texto(id), i++));
    return v;
}

// Leaving out 50031 closes the gap in the numbering. With it there are 17 colours, 0 to 16, and
// 50032 is number 5; without it there are 16 and 50032 is number 4. A series colour number
// therefore cannot be used as a desk, background or text colour number.
std::vector<Option> colores(bool conGrisOscuro) {
    std::vector<Option> v;
    int i = 0;
    for (int id = 50027; id <= 50043; ++id)
        if (conGrisOscuro || id != 50031)
            v.push_back(opcion(texto(id), i++));
    return v;
}

std::vector<Option> tiposLinea() {
    std::vector<Option> v;
    for (int id = 50044; id <= 50050; ++id)
        v.push_back(opcion(texto(id), id - 50044));
    return v;
}

// The option's value is the position in ListaFuentes, which is also what fuentes_ and the settings
// hold.
std::vector<Option> fuentes() {
    std::vector<Option> v;
    const auto& l = fx::views::ListaFuentes();
    for (size_t i = 0; i < l.size(); ++i)
        v.push_back(opcion(l[i], static_cast<int>(i)));
    return v;
}

// An entry without options passes a count of 0 and a null pointer. AjustarPaginas uses access 0
// for entries that the chart's kind does not offer.
void entrar(Tabla& t, int i, int acceso, int control, const std::string& nombre, const std::vector<Option>& o) {
    t.EntrarPropiedad(i, 1, acceso, control, nombre.c_str(), 0, 0, 0, static_cast<int>(o.size()),
                      o.empty() ? nullptr : o.data());
}

// Cuts to n bytes without splitting a UTF-8 character; null gives an empty string. If the first
// dropped byte is a continuation byte, the cut moves back to the start of its character. With n =
// 46 and a two-byte character at positions 45 and 46, s[46] is a continuation byte, so n becomes
// 45 and the whole character goes.
std::string cortar(const char* t, size_t n) {
    std::string s = t ? t : "";
    if (s.size() > n) {
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
            --n;
        s.resize(n);
    }
    return s;
}

std::string numerado(int id, int n) {
    char b[100];
    std::snprintf(b, sizeof b, "%s %d", texto(id).c_str(), n);
    return b;
}

// Kinds whose grouping entry stays open; for the others AjustarPaginas re-enters it with access 0
// and no options.
bool agrupable(int tipo) {
    for (int k : {0, 1, 4, 5, 10, 11, 14, 19})
        if (tipo == k)
            return true;
    return false;
}

// Kinds that have neither a chart type entry nor the pages of series colours and line types. Kind
// 18 is one of them although it is not in agrupable.
bool esEvento(int tipo) { return tipo == 10 || tipo == 11 || tipo == 18 || tipo == 19; }

} // namespace

// Builds the full set of pages before the chart's kind is known; AjustarPaginas trims it
// afterwards. The entry numbers given here are the ones the switches in SetProperty and
// GetProperty answer to, so both have to change together.
int TGrafica::GenerarTablas(TTablaLogica*) {
    comandos_ = std::make_unique<Tabla>();
    comandos_->EntrarPagina(texto(1300).c_str(), 0, 5);
    entrar(*comandos_, 0, 1, 3, texto(1310), {});
    entrar(*comandos_, 1, 1, 3, texto(1320), {});
    // This is a bare pointer, so comandos_ has to keep the table alive as long as the object uses
    // it.
    TablaComandos = comandos_.get();

    Tabla general;
    general.EntrarPagina(texto(50008).c_str(), 0, 5);
    entrar(general, 0, 1, 0, texto(50000), {});
    entrar(general, 1, 1, 0, texto(50009), {});
    entrar(general, 2, 1, 0, texto(50010), {});
    entrar(general, 3, 1, 0, texto(50063), opciones({50058, 50059, 50060, 50061, 50062, 50064}));
    entrar(general, 4, 1, 0, texto(62027), {});
    AddTabla(&general);

    Tabla salidas;
    salidas.EntrarPagina(texto(50002).c_str(), 0, 5);
    entrar(salidas, 0, 1, 0, texto(50003), opciones({50004, 50005, 50006, 50007, 50053}));
    entrar(salidas, 1, 1, 0, texto(50020), opciones({50021, 50022, 50023, 50024}));
    // The second option has value 1, the one value for which SetAnotaciones shows the annotations.
    entrar(salidas, 2, 1, 0, texto(50054), opciones({1400, 1401}));
    // Entries 3 to 5 are the desk, background and text colours and 6 to 8 the main, subtitle and
    // label fonts, in the order of colores3_ and fuentes_.
    for (int k = 0; k < 3; ++k)
        entrar(salidas, 3 + k, 1, 0, texto(50055 + k), colores(true));
    const std::vector<Option> f = fuentes();
    for (int k = 0; k < 3; ++k)
        entrar(salidas, 6 + k, 1, 0, texto(50065 + k), f);
    AddTabla(&salidas);

    Tabla c1;
    c1.EntrarPagina(texto(50051).c_str(), 0, 5);
    // A single entry for now, as the series count is not known yet; AjustarPaginas enters one per
    // series, starting again at index 0.
    entrar(c1, 0, 1, 0, texto(50051), colores(false));
    AddTabla(&c1);
    Tabla c2;
    c2.EntrarPagina(texto(50052).c_str(), 0, 5);
    entrar(c2, 0, 1, 0, texto(50052), tiposLinea());
    AddTabla(&c2);
    // Until this is set, the property methods answer that there is nothing.
    tablas_ = true;
    return 0;
}

void TGrafica::AjustarPaginas() {
    const int t = ajustes_.tipo;
    if (!agrupable(t))
        entrar(*Paginas[kPaginaGeneral], 3, 0, 0, texto(50063), {});
    if (esEvento(t)) {
        entrar(*Paginas[kPaginaSalidas], 0, 0, 0, texto(50003), {});
        // The higher index goes first, so that removing one page cannot shift the other before its
        // turn.
        DeleteTabla(kPaginaTipos);
        DeleteTabla(kPaginaColores);
        // Makes SetProperty and GetProperty refuse the two deleted pages.
        tipoVisible_ = false;
        return;
    }
    const std::vector<Option> c = colores(false), l = tiposLinea();
    for (int i = 0; i < ajustes_.numSeries; ++i) {
        // Entry i belongs to series i of colores_ and tipos_, but the label counts from 1: the
        // first series reads as number 1.
        entrar(*Paginas[kPaginaColores], i, 1, 0, numerado(50025, i + 1), c);
        entrar(*Paginas[kPaginaTipos], i, 1, 0, numerado(50026, i + 1), l);
    }
}

// Fills in the defaults first and then lays the stored settings over them, so a key that cannot be
// opened still leaves a complete set. Needs ajustes_.numSeries, and the list sizes set here are
// the bounds that the series setters check.
void TGrafica::LeerPropiedades() {
    const int n = std::max(ajustes_.numSeries, 0);
    colores_.resize(n);
    tipos_.resize(n);
    // Beyond the twelfth series the defaults come round again.
    for (int i = 0; i < n; ++i) {
        colores_[i] = fx::graphs::kColoresDefecto[i % 12];
        tipos_[i] = fx::graphs::kTiposDefecto[i % 12];
    }
    colores3_[0] = fx::graphs::kEscritorioDefecto;
    colores3_[1] = fx::graphs::kFondoDefecto;
    colores3_[2] = fx::graphs::kTextoDefecto;
    std::fill(std::begin(fuentes_), std::end(fuentes_), -1);

    const fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kProducto);
    if (k.isOpen()) {
        // Reads one value, or takes the default if the key is new or lacks it, and writes the
        // result back. After the first run the key therefore holds a full set of entries.
        auto valor = [&](const std::string& nombre, int defecto) {
            int v = defecto;
            if (!k.createdNow())
                if (std::optional<int32_t> r = k.readDword(nombre))
                    v = *r;
            k.writeDword(nombre, v);
            return v;
        };
        // All twelve pairs are read whatever the series count, so the key gets every entry even
        // from a chart with two series. Series 13 (i = 12) takes Color1 and Tipo1 again.
        int leidos[12], tipos[12];
        for (int i = 0; i < 12; ++i) {
            leidos[i] = valor("Color" + std::to_string(i + 1), fx::graphs::kColoresDefecto[i]);
            tipos[i] = valor("Tipo" + std::to_string(i + 1), fx::graphs::kTiposDefecto[i]);
        }
        for (int i = 0; i < n; ++i) {
            colores_[i] = leidos[i % 12];
            tipos_[i] = tipos[i % 12];
        }
        for (int j = 0; j < 3; ++j)
            colores3_[j] = valor(kValorColor3[j], colores3_[j]);
        // Here -1 stands for no font chosen, and it is stored as such; the default picked below
        // stays out of the key.
        for (int j = 0; j < 3; ++j)
            fuentes_[j] = valor(kValorFuente[j], -1);
    }
    // A font left to the suite: all three take the default, chosen again at each construction.
    if (fuentes_[0] == -1 || fuentes_[1] == -1 || fuentes_[2] == -1)
        std::fill(std::begin(fuentes_), std::end(fuentes_), fx::views::FuenteDefecto(fx::views::ListaFuentes()));
    coloresGuardados_ = colores_;
    tiposGuardados_ = tipos_;
}

// Takes the snapshot that RecuperarVariables goes back to. It runs at construction and on OK,
// after which Cancel has nothing earlier to return to. It copies the members as they stand and
// does not ask the chart.
void TGrafica::SalvarVariables() {
    tipoGuardado_ = tipo_;
    cursorGuardado_ = cursor_;
    agrupacionGuardada_ = agrupacion_;
    anotacionesGuardadas_ = anotaciones_;
    std::copy(std::begin(colores3_), std::end(colores3_), colores3Guardados_);
    std::copy(std::begin(fuentes_), std::end(fuentes_), fuentesGuardadas_);
    coloresGuardados_ = colores_;
    tiposGuardados_ = tipos_;
    subtituloGuardado_ = Alias();
    descripcionGuardada_ = Descripcion();
    tituloGuardado_ = titulo_;
    hayTituloGuardado_ = hayTitulo_;
    pasoGuardado_ = paso_;
}

// Puts back the last snapshot. The differences are gathered in cambio so that the chart is updated
// in one pass at the end. The setters write colours, line types and fonts to the settings at once,
// and AplicarPropiedades also writes the restored values back there.
void TGrafica::RecuperarVariables() {
    bool cambio = false;
    auto volver = [&cambio](int& v, int guardado) {
        if (v != guardado) {
            v = guardado;
            cambio = true;
        }
    };
    volver(tipo_, tipoGuardado_);
    volver(cursor_, cursorGuardado_);
    volver(agrupacion_, agrupacionGuardada_);
    volver(anotaciones_, anotacionesGuardadas_);
    for (int j = 0; j < 3; ++j) {
        volver(colores3_[j], colores3Guardados_[j]);
        volver(fuentes_[j], fuentesGuardadas_[j]);
    }
    if (colores_ != coloresGuardados_ || tipos_ != tiposGuardados_) {
        colores_ = coloresGuardados_;
        tipos_ = tiposGuardados_;
        cambio = true;
    }
    // The description is not drawn on the chart, so it does not count as a change.
    DrivFlexBasico::SetDescripcion(descripcionGuardada_.c_str());
    // The chart's subtitle follows the restored one too.
    if (Alias() != subtituloGuardado_) {
        // Goes to the base method because the saved text was already cut when it was set; the
        // chart is then updated here.
        DrivFlexBasico::SetAlias(subtituloGuardado_.c_str());
        if (ventana_) {
            PEszset(grafico(), fx::chart::kSubtitulo, subtituloGuardado_.c_str());
            Refrescar();
        }
    }
    if (hayTitulo_ != hayTituloGuardado_ || titulo_ != tituloGuardado_) {
        titulo_ = tituloGuardado_;
        hayTitulo_ = hayTituloGuardado_;
        cambio = true;
    }
    // The step is not part of AplicarPropiedades, so the window gets it directly.
    if (paso_ != pasoGuardado_) {
        paso_ = pasoGuardado_;
        if (ventana_)
            ventana_->SetPaso(paso_);
    }
    if (cambio)
        AplicarPropiedades();
}

// Code 0 accepts and code 1 cancels, matching the entries of the command page. The result is 1
// when a command ran and 0 for other codes.
void TGrafica::SetComandos(int codigo, int* valor) {
    if (!valor)
        return;
    *valor = 0;
    if (codigo == 0) {
        SalvarVariables();
        *valor = 1;
    } else if (codigo == 1) {
        RecuperarVariables();
        *valor = 1;
    }
}

int TGrafica::SetProperty(int pagina, int propiedad, const char* t) {
    if (!tablas_ || pagina != kPaginaGeneral)
        return 0;
    switch (propiedad) {
    // The description is cut here, while SetAlias, SetTitulo and SetPaso cut their own text. Entry
    // 3, the grouping, is a number and belongs to the other overload.
    case 0: SetDescripcion(cortar(t, kMaxDescripcion).c_str()); return 1;
    case 1: SetAlias(t); return 1;
    case 2: SetTitulo(t); return 1;
    case 4: SetPaso(t); return 1;
    default: return 0;
    }
}

int TGrafica::GetProperty(int pagina, int propiedad, std::string* t) {
    if (!t)
        return 0;
    t->clear();
    if (!tablas_)
        return 0;
    // A negative page means the command page, with propiedad as the command code. Asking for such
    // a value runs the command, so this read can save or restore the settings.
    if (pagina < 0) {
        int r = 0;
        SetComandos(propiedad, &r);
        return r;
    }
    if (pagina != kPaginaGeneral)
        return 0;
    switch (propiedad) {
    case 0: *t = Descripcion(); return 1;
    case 1: *t = DameSubtitulo(); return 1;
    case 2: *t = DameTitulo(); return 1;
    case 4: *t = DamePaso(); return 1;
    default: return 0;
    }
}

// A result of 1 means that the entry exists, not that the value was taken: SetFuente, for one,
// ignores an index outside the font list and the answer is still 1.
int TGrafica::SetProperty(int pagina, int propiedad, int v) {
    if (!tablas_)
        return 0;
    if (pagina == kPaginaGeneral && propiedad == 3) {
        SetAgrupacion(v);
        return 1;
    }
    if (pagina == kPaginaSalidas) {
        // The viewer passes the entry's own index (not its row among the shown ones).
        switch (propiedad) {
        case 0: SetTipoGrafica(v); return 1;
        case 1: SetTipoCursor(v); return 1;
        case 2: SetAnotaciones(v); return 1;
        case 3: SetColorEscritorio(v); return 1;
        case 4: SetColorFondo(v); return 1;
        case 5: SetColorTexto(v); return 1;
        case 6: SetFuentePrincipal(v); return 1;
        case 7: SetFuenteSubtitulo(v); return 1;
        case 8: SetFuenteEtiquetas(v); return 1;
        default: return 0;
        }
    }
    // The list size is the bound, so an entry without a series behind it is refused.
    if (tipoVisible_ && pagina == kPaginaColores && propiedad >= 0 && propiedad < static_cast<int>(colores_.size())) {
        SetColorSerie(propiedad, v);
        return 1;
    }
    if (tipoVisible_ && pagina == kPaginaTipos && propiedad >= 0 && propiedad < static_cast<int>(tipos_.size())) {
        SetTipoLinea(propiedad, v);
        return 1;
    }
    return 0;
}

int TGrafica::GetProperty(int pagina, int propiedad, int* v) {
    if (!v)
        return 0;
    *v = -1;
    if (!tablas_)
        return 0;
    // Runs the command as the text overload does, but its outcome goes into *v and the return
    // value is 1 even for an unknown code.
    if (pagina < 0) {
        SetComandos(propiedad, v);
        return 1;
    }
    if (pagina == kPaginaGeneral && propiedad == 3) {
        *v = agrupacion_;
        return 1;
    }
    if (pagina == kPaginaSalidas) {
        // Same order as the cases of SetProperty for this page; a new entry has to be added in
        // both places and in the bound below.
        const int valores[9] = {tipo_, cursor_, anotaciones_, colores3_[0], colores3_[1], colores3_[2],
                                fuentes_[0], fuentes_[1], fuentes_[2]};
        if (propiedad < 0 || propiedad > 8)
            return 0;
        *v = valores[propiedad];
        return 1;
    }
    if (tipoVisible_ && pagina == kPaginaColores && propiedad >= 0 && propiedad < static_cast<int>(colores_.size())) {
        *v = colores_[propiedad];
        return 1;
    }
    if (tipoVisible_ && pagina == kPaginaTipos && propiedad >= 0 && propiedad < static_cast<int>(tipos_.size())) {
        *v = tipos_[propiedad];
        return 1;
    }
    return 0;
}

// Without a window there is no chart and the handle is 0, so the callers check ventana_ before
// using it.
int32_t TGrafica::grafico() const { return ventana_ ? ventana_->DameHandleGrafica() : 0; }

// The chart has to take in the changed properties and rebuild its image before the widget
// repaints; update alone would show the old image.
void TGrafica::Refrescar() {
    if (!ventana_)
        return;
    PEreinitialize(grafico());
    PEresetimage(grafico(), 0, 0);
    ventana_->update();
}

void TGrafica::SetAlias(const char* t) {
    const std::string nuevo = cortar(t, kMaxSubtitulo);
    // Compares after cutting: a text that differs only beyond byte 99 is no change and causes no
    // redraw.
    if (nuevo == Alias())
        return;
    DrivFlexBasico::SetAlias(nuevo.c_str());
    if (!t || !ventana_)
        return;
    PEszset(grafico(), fx::chart::kSubtitulo, nuevo.c_str());
    Refrescar();
}

// While there is a window its chart holds the valid subtitle, and the stored one is refreshed from
// it on each read. The base SetAlias is used because this class's own would send the text back to
// the chart and redraw.
std::string TGrafica::DameSubtitulo() {
    if (ventana_) {
        char b[256] = {};
        PEszget(grafico(), fx::chart::kSubtitulo, b, sizeof b - 1);
        DrivFlexBasico::SetAlias(b);
    }
    return Alias();
}

std::string TGrafica::DameTitulo() {
    // A removed title is not read back from the chart, so the answer stays empty until SetTitulo
    // gives a new one.
    if (hayTitulo_ && ventana_) {
        char b[549] = {};
        PEszget(grafico(), fx::chart::kTitulo, b, sizeof b - 1);
        titulo_ = b;
    }
    return hayTitulo_ ? titulo_ : std::string();
}

void TGrafica::SetTitulo(const char* t) {
    if (!t) {
        hayTitulo_ = false;
        titulo_.clear();
        return;
    }
    const std::string nuevo = cortar(t, kMaxTitulo);
    // No title and an empty title are different states: after a removal titulo_ is empty, yet
    // setting "" must still count as a change.
    if (hayTitulo_ && nuevo == titulo_)
        return;
    titulo_ = nuevo;
    hayTitulo_ = true;
    if (ventana_) {
        PEszset(grafico(), fx::chart::kTitulo, titulo_.c_str());
        Refrescar();
    }
}

// The window's own figure replaces the text that was typed, so a later SetPaso is compared with
// what the chart really uses.
std::string TGrafica::DamePaso() {
    if (ventana_)
        paso_ = std::to_string(ventana_->DamePaso());
    return paso_;
}

void TGrafica::SetPaso(const char* t) {
    const std::string nuevo = cortar(t, kMaxPaso);
    if (nuevo == paso_)
        return;
    paso_ = nuevo;
    if (ventana_)
        ventana_->SetPaso(paso_);
}

int TGrafica::DameColorSerie(int i) const {
    return i >= 0 && i < static_cast<int>(colores_.size()) ? colores_[i] : -1;
}
int TGrafica::DameTipoLinea(int i) const { return i >= 0 && i < static_cast<int>(tipos_.size()) ? tipos_[i] : -1; }

void TGrafica::SetTipoGrafica(int t) {
    if (t == tipo_)
        return;
    tipo_ = t;
    if (!ventana_)
        return;
    // kEjeActual picks the axis that the next style applies to, so the two calls belong together.
    // Counting down leaves axis 0 as the current one. Type 1, for example, sends style 17 to every
    // axis.
    for (int n = ventana_->DameNumeroEjes() - 1; n >= 0; --n) {
        PEnset(grafico(), fx::chart::kEjeActual, n);
        if (t >= 0 && t < 5)
            PEnset(grafico(), fx::chart::kEstiloEje, kMetodos[t]);
    }
    Refrescar();
}

void TGrafica::SetTipoCursor(int k) {
    if (k == cursor_)
        return;
    cursor_ = k;
    if (!ventana_)
        return;
    if (k >= 0 && k < 4)
        PEnset(grafico(), fx::chart::kModoCursor, kModosCursor[k]);
    Refrescar();
}

void TGrafica::SetAgrupacion(int v) {
    int nivel = v;
    // A value from 100 up carries the level plus 100 and also becomes the saved one, so Cancel
    // keeps it: 102 sets level 2 in both places. The saved level is updated even if the current
    // one is already the same.
    if (v >= 100) {
        nivel = v - 100;
        agrupacionGuardada_ = nivel;
    }
    if (nivel == agrupacion_)
        return;
    agrupacion_ = nivel;
    if (ventana_)
        ventana_->Agrupar(nivel);
}

void TGrafica::SetColorSerie(int i, int c) {
    if (i < 0 || i >= static_cast<int>(colores_.size()) || colores_[i] == c)
        return;
    colores_[i] = c;
    // Stored at once, without waiting for OK. If the key cannot be opened, the colour still holds
    // for this chart.
    if (const fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kProducto))
        k.writeDword("Color" + std::to_string(i + 1), c);
    if (!ventana_)
        return;
    const int n = static_cast<int>(colores_.size());
    // The chart takes the colours as one array, so the present ones are read, a single element is
    // replaced and the whole array goes back. If ColorSerie has no colour for c, the series keeps
    // the one it shows.
    std::vector<int32_t> actuales(n, 0);
    PEvget(grafico(), fx::chart::kColoresSeries, actuales.data(), n);
    if (const std::optional<int32_t> color = fx::graphs::ColorSerie(c))
        actuales[i] = *color;
    PEvset(grafico(), fx::chart::kColoresSeries, actuales.data(), n);
    ventana_->CargarGrafica(actuales.data());
}

void TGrafica::SetTipoLinea(int i, int t) {
    if (i < 0 || i >= static_cast<int>(tipos_.size()) || tipos_[i] == t)
        return;
    tipos_[i] = t;
    if (const fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kProducto))
        k.writeDword("Tipo" + std::to_string(i + 1), t);
    if (!ventana_)
        return;
    const int n = static_cast<int>(tipos_.size());
    // Read, change one and write back, as in SetColorSerie; a type without a chart equivalent
    // leaves the line as it is.
    std::vector<int32_t> actuales(n, 0);
    PEvget(grafico(), fx::chart::kTiposLinea, actuales.data(), n);
    if (const std::optional<int32_t> tipo = fx::graphs::TipoLinea(t))
        actuales[i] = *tipo;
    PEvset(grafico(), fx::chart::kTiposLinea, actuales.data(), n);
    Refrescar();
}

void TGrafica::SetAnotaciones(int v) {
    if (v == anotaciones_)
        return;
    anotaciones_ = v;
    if (!ventana_)
        return;
    // Holds at least one element, so that the pointer is valid even without series. A v other than
    // 1 passes a count of 0, which leaves no series annotated.
    const std::vector<int32_t> todas(std::max<size_t>(colores_.size(), 1), -1);
    PEvset(grafico(), kAnotaciones, todas.data(), v == 1 ? static_cast<int32_t>(colores_.size()) : 0);
    Refrescar();
}

void TGrafica::SetColor3(int k, int c) {
    if (c == colores3_[k])
        return;
    colores3_[k] = c;
    if (const fx::settings::Key key = fx::settings::Key::create(fx::settings::Scope::User, kProducto))
        key.writeDword(kValorColor3[k], c);
    // The range 0 to 16 matches the 17 options that colores(true) offers.
    if (!ventana_ || c < 0 || c > 16)
        return;
    const int32_t color = fx::graphs::ColorEscritorio(c);
    PEnset(grafico(), kPropiedadColor3[k], color);
    // The window keeps the background colour itself and reloads its chart with it; for the desk
    // and text colours a redraw is enough.
    if (k == 1) {
        ventana_->SetColorFondo(color);
        ventana_->CargarGrafica(nullptr);
    } else {
        Refrescar();
    }
}

void TGrafica::SetColorEscritorio(int c) { SetColor3(0, c); }
void TGrafica::SetColorFondo(int c) { SetColor3(1, c); }
void TGrafica::SetColorTexto(int c) { SetColor3(2, c); }

void TGrafica::SetFuente(int k, int f) {
    const auto& lista = fx::views::ListaFuentes();
    // Rejected before anything is stored, so an index outside the font list reaches neither
    // fuentes_ nor the settings.
    if (f == fuentes_[k] || f < 0 || f >= static_cast<int>(lista.size()))
        return;
    fuentes_[k] = f;
    if (const fx::settings::Key key = fx::settings::Key::create(fx::settings::Scope::User, kProducto))
        key.writeDword(kValorFuente[k], f);
    if (!ventana_)
        return;
    PEszset(grafico(), kPropiedadFuente[k], lista[f].c_str());
    Refrescar();
}

void TGrafica::SetFuentePrincipal(int f) { SetFuente(0, f); }
void TGrafica::SetFuenteSubtitulo(int f) { SetFuente(1, f); }
void TGrafica::SetFuenteEtiquetas(int f) { SetFuente(2, f); }

// Sends every setting to the chart without comparing, and writes the shared ones back to the
// settings key. Without a window it does neither.
void TGrafica::AplicarPropiedades() {
    if (!ventana_)
        return;
    const int32_t h = grafico();
    for (int n = ventana_->DameNumeroEjes() - 1; n >= 0; --n) {
        PEnset(h, fx::chart::kEjeActual, n);
        if (tipo_ >= 0 && tipo_ < 5)
            PEnset(h, fx::chart::kEstiloEje, kMetodos[tipo_]);
    }
    if (cursor_ >= 0 && cursor_ < 4)
        PEnset(h, fx::chart::kModoCursor, kModosCursor[cursor_]);
    const fx::settings::Key key = fx::settings::Key::create(fx::settings::Scope::User, kProducto);
    const int n = static_cast<int>(colores_.size());
    // Starts from the chart's own colours, so a series whose number has no colour keeps what it
    // shows.
    std::vector<int32_t> actuales(n, 0);
    PEvget(h, fx::chart::kColoresSeries, actuales.data(), n);
    for (int i = 0; i < n; ++i) {
        if (const std::optional<int32_t> c = fx::graphs::ColorSerie(colores_[i]))
            actuales[i] = *c;
        // Series beyond the twelfth go back to the entry they were read from: i = 12 writes
        // Color1.
        if (key)
            key.writeDword("Color" + std::to_string(i % 12 + 1), colores_[i]);
    }
    PEvset(h, fx::chart::kColoresSeries, actuales.data(), n);
    ventana_->CargarGrafica(actuales.data());
    const std::vector<int32_t> todas(std::max(n, 1), -1);
    PEvset(h, kAnotaciones, todas.data(), anotaciones_ == 1 ? n : 0);
    for (int k = 0; k < 3; ++k) {
        if (colores3_[k] >= 0 && colores3_[k] <= 16)
            PEnset(h, kPropiedadColor3[k], fx::graphs::ColorEscritorio(colores3_[k]));
        if (key)
            key.writeDword(kValorColor3[k], colores3_[k]);
    }
    const auto& lista = fx::views::ListaFuentes();
    // Positions without a usable font are skipped in both the chart and the settings.
    for (int k = 0; k < 3; ++k)
        if (fuentes_[k] >= 0 && fuentes_[k] < static_cast<int>(lista.size())) {
            PEszset(h, kPropiedadFuente[k], lista[fuentes_[k]].c_str());
            if (key)
                key.writeDword(kValorFuente[k], fuentes_[k]);
        }
    std::vector<int32_t> tipos(n, 0);
    PEvget(h, fx::chart::kTiposLinea, tipos.data(), n);
    for (int i = 0; i < n; ++i) {
        if (const std::optional<int32_t> t = fx::graphs::TipoLinea(tipos_[i]))
            tipos[i] = *t;
        if (key)
            key.writeDword("Tipo" + std::to_string(i % 12 + 1), tipos_[i]);
    }
    PEvset(h, fx::chart::kTiposLinea, tipos.data(), n);
    // A removed title is sent as an empty text, which clears the one the chart still shows.
    PEszset(h, fx::chart::kTitulo, hayTitulo_ ? titulo_.c_str() : "");
    PEszset(h, fx::chart::kSubtitulo, Alias().c_str());
    // Here -1 means that no grouping level has been set, so the window keeps its own.
    if (agrupacion_ != -1)
        ventana_->Agrupar(agrupacion_);
    // One redraw for the whole batch, which is why the steps above set properties directly instead
    // of calling the setters.
    Refrescar();
}
