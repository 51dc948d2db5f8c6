// The study object's property pages: five pages over the result window's parameters and a command page whose
// OK keeps the values and whose Cancel brings the saved ones back.
#include "framework/driver/Tabla.h"
#include "views/quality/ParametrosCalidad.h"
#include "views/quality/forms/TWMiCalidadTension.h"
#include "views/quality/plugin/TCalidad.h"
#include "views/quality/plugin/TablasCalidad.h"
#include "views/shared/TablaComandosRS.h"
#include "views/shared/FicheroFiltros.h"
#include "views/shared/forms/TextosFiltros.h"

#include <cstring>
#include <vector>

namespace {

using namespace fx::quality;

// The text accessors of the voltage, flicker, harmonics and unbalance pages: the window's getter and setter.
struct AccesoTexto {
    int pagina, propiedad;
    std::string (*dame)(TValorMultiple&);
    void (*mod)(TValorMultiple&, char*);
};

// Fits a setter that takes const char* to the char* slot of AccesoTexto. The setter is a template
// argument, so each instance is a plain function whose address can sit in the table.
template <void (*F)(TValorMultiple&, const char*)> void conTexto(TValorMultiple& p, char* t) {
    F(p, t);
}

// Each row's page and property must match the index under which the page tables enter that
// property: {2, 2} here is the property entered as number 2 on the flicker page. A pair found in
// neither this table nor kNumeros is refused, apart from the description, title and step, which
// the methods handle by hand.
const AccesoTexto kTextos[] = {
    {1, 0, DameOkTension, conTexto<ModOkTension>},
    {1, 1, DameMinimoTension, conTexto<ModMinimoTension>},
    {1, 2, DameMaximoTension, conTexto<ModMaximoTension>},
    {1, 3, DameTensionNominal, ModTensionNominal},
    {1, 4, DameMarcaMinimoTension, conTexto<ModMarcaMinimoTension>},
    {1, 5, DameMarcaMaximoTension, conTexto<ModMarcaMaximoTension>},
    {2, 0, DameOkFlicker, conTexto<ModOkFlicker>},
    {2, 1, DameMaximoPlt, ModMaximoPlt},
    {2, 2, DameVentanaPlt, conTexto<ModVentanaPlt>},
    {3, 0, DameOkArmonicos, conTexto<ModOkArmonicos>},
    {4, 0, DameOkDesequilibrio, conTexto<ModOkDesequilibrio>},
    {4, 1, DameMaximoDesequilibrio, ModMaximoDesequilibrio},
};

struct AccesoNumero {
    int pagina, propiedad;
    int (*dame)(TValorMultiple&);
    void (*mod)(TValorMultiple&, int);
};

// The properties chosen from a list of options: the number that travels is the option's value, not
// its text.
const AccesoNumero kNumeros[] = {
    {0, 2, DameAgrupacion, ModAgrupacion},
    {1, 6, DameEventosTension, ModEventosTension},
    {2, 3, DameEventosFlicker, ModEventosFlicker},
    {3, 1, DameFiltro, ModFiltro},
    {3, 2, DameOrdenArmonicos, ModOrdenArmonicos},
    {3, 3, DameEventosArmonicos, ModEventosArmonicos},
    {4, 2, DameEventosDesequilibrio, ModEventosDesequilibrio},
};

// The key of a setting in actual_ and guardado_: page 3, property 1 gives "3:1".
std::string clave(int pagina, int propiedad) {
    return std::to_string(pagina) + ":" + std::to_string(propiedad);
}

} // namespace

// The filter names are collected in the order LeerFiltros returns them, and the harmonics page
// uses that position as the option's value. comandos_ owns the command table; TablaComandos is
// only a pointer to it, which the destructor clears.
void TCalidad::GenerarTablas() {
    bool completo = true;
    std::vector<std::string> filtros;
    for (const FiltroListado& f : LeerFiltros(kFicheroFiltros, completo))
        filtros.push_back(f.nombre);
    comandos_ = std::make_unique<TablaComandosRS>(fx::views::textosLibreria());
    TablaComandos = comandos_.get();
    const TablaCalidad general;
    const TablaCCalidad tension;
    const TablaC1Calidad flicker;
    const TablaC2Calidad armonicos(filtros);
    const TablaC3Calidad desequilibrio;
    // The casts give the braced list one element type. The order of the list is the page
    // numbering, 0 to 4, that the accessor tables and the property methods rely on.
    for (const Tabla* t : {static_cast<const Tabla*>(&general), static_cast<const Tabla*>(&tension),
                           static_cast<const Tabla*>(&flicker), static_cast<const Tabla*>(&armonicos),
                           static_cast<const Tabla*>(&desequilibrio)})
        AddTabla(t);
}

void TCalidad::LeerPropiedades() {
    if (!Ventana) return;
    TValorMultiple& p = Ventana->Estudio.Parametros;
    actual_.clear();
    actual_[clave(0, 1)] = Ventana->windowTitle().toStdString();
    actual_[clave(0, 3)] = std::to_string(Ventana->DamePaso());
    for (const AccesoTexto& a : kTextos)
        actual_[clave(a.pagina, a.propiedad)] = a.dame(p);
    for (const AccesoNumero& a : kNumeros)
        actual_[clave(a.pagina, a.propiedad)] = std::to_string(a.dame(p));
    // Saving straight after reading gives Cancel something to return to before the first OK.
    SalvarVariables();
}

// Returns 1 when the text was taken, and 0 when there is no window, the property is unknown or the
// text equals the current one. The description is handled first because it belongs to this object
// and needs no window.
int TCalidad::SetProperty(int pagina, int propiedad, const char* t) {
    const std::string nuevo = t ? t : "";
    if (pagina == 0 && propiedad == 0) {
        SetDescripcion(nuevo.substr(0, 255).c_str());
        return 1;
    }
    const std::string k = clave(pagina, propiedad);
    // The find comes before the [] so that an unknown key is not created in the map. Option
    // properties have a key too; a text sent to one of them passes here, matches no row of kTextos
    // and ends in the final return 0.
    if (!Ventana || actual_.find(k) == actual_.end() || actual_[k] == nuevo) return 0;
    if (pagina == 0 && propiedad == 1) {
        actual_[k] = nuevo.substr(0, 255);
        Ventana->setWindowTitle(QString::fromStdString(actual_[k]));
        return 1;
    }
    if (pagina == 0 && propiedad == 3) {
        actual_[k] = nuevo.substr(0, 15);
        Ventana->SetPaso(actual_[k].c_str());
        return 1;
    }
    for (const AccesoTexto& a : kTextos) {
        if (a.pagina != pagina || a.propiedad != propiedad) continue;
        // An empty text keeps the window's value.
        actual_[k] = nuevo.substr(0, pagina == 1 ? 15 : 46);
        // On pages 2 to 4 the empty text is recorded in actual_ but not passed on. Page 1 does
        // pass it on, so an empty voltage text reaches its setter.
        if (nuevo.empty() && pagina != 1) return 1;
        // The setters take a writable char*, so they get a zero-terminated copy and not the map's
        // own string.
        std::vector<char> b(actual_[k].begin(), actual_[k].end());
        b.push_back('\0');
        a.mod(Ventana->Estudio.Parametros, b.data());
        Ventana->Recalcular(false);
        return 1;
    }
    return 0;
}

int TCalidad::SetProperty(int pagina, int propiedad, int valor) {
    for (const AccesoNumero& a : kNumeros) {
        if (a.pagina != pagina || a.propiedad != propiedad) continue;
        const std::string k = clave(pagina, propiedad);
        if (!Ventana || actual_[k] == std::to_string(valor)) return 0;
        actual_[k] = std::to_string(valor);
        a.mod(Ventana->Estudio.Parametros, valor);
        // Only the grouping, property 2 of page 0, asks for the recalculation with true; the other
        // numbers pass false.
        Ventana->Recalcular(pagina == 0 && propiedad == 2);
        return 1;
    }
    return 0;
}

int TCalidad::GetProperty(int pagina, int propiedad, std::string* t) {
    // A negative page is the command page: reading its property runs the command of that number,
    // so this read has effects. The result is 1 for commands 0 and 1, otherwise 0.
    if (pagina < 0) {
        int hecho = 0;
        SetComandos(propiedad, &hecho);
        return hecho;
    }
    if (!t) return 0;
    if (pagina == 0 && propiedad == 0) {
        *t = Descripcion();
        return 1;
    }
    if (!Ventana) return 0;
    if (pagina == 0 && propiedad == 1)
        *t = Ventana->windowTitle().toStdString();
    else if (pagina == 0 && propiedad == 3)
        *t = std::to_string(Ventana->DamePaso());
    else {
        bool hay = false;
        for (const AccesoTexto& a : kTextos)
            if (a.pagina == pagina && a.propiedad == propiedad) {
                *t = a.dame(Ventana->Estudio.Parametros);
                hay = true;
            }
        if (!hay) return 0;
    }
    // Stores what was just read, so the next SetProperty compares against the window's present
    // value and not an older one.
    actual_[clave(pagina, propiedad)] = *t;
    return 1;
}

int TCalidad::GetProperty(int pagina, int propiedad, int* valor) {
    if (pagina < 0) {
        int hecho = 0;
        SetComandos(propiedad, &hecho);
        if (valor) *valor = hecho;
        return hecho;
    }
    for (const AccesoNumero& a : kNumeros)
        if (a.pagina == pagina && a.propiedad == propiedad && valor && Ventana) {
            *valor = a.dame(Ventana->Estudio.Parametros);
            return 1;
        }
    return 0;
}

void TCalidad::SetComandos(int comando, int* hecho) {
    if (hecho) *hecho = 0;
    if (comando == 0) SalvarVariables();
    if (comando == 1) RecuperarVariables();
    if ((comando == 0 || comando == 1) && hecho) *hecho = 1;
}

// The description is kept apart because it is not among the settings of actual_.
void TCalidad::SalvarVariables() {
    guardado_ = actual_;
    descripcionGuardada_ = Descripcion();
}

void TCalidad::RecuperarVariables() {
    SetDescripcion(descripcionGuardada_.c_str());
    // With no setting changed there is nothing to apply, which spares the window a full
    // recalculation. The description has already been restored by then.
    if (actual_ == guardado_) return;
    actual_ = guardado_;
    AplicarPropiedades();
}

// Pushes the whole of actual_ into the window. The setters run first and a single Recalcular(true)
// closes the pass, so the study is not recomputed once per setting.
void TCalidad::AplicarPropiedades() {
    if (!Ventana) return;
    TValorMultiple& p = Ventana->Estudio.Parametros;
    Ventana->setWindowTitle(QString::fromStdString(actual_[clave(0, 1)]));
    for (const AccesoTexto& a : kTextos) {
        std::string v = actual_[clave(a.pagina, a.propiedad)];
        // Same rule as in SetProperty: an empty text is passed on only for page 1; elsewhere the
        // window keeps its value.
        if (v.empty() && a.pagina != 1) continue;
        std::vector<char> b(v.begin(), v.end());
        b.push_back('\0');
        a.mod(p, b.data());
    }
    for (const AccesoNumero& a : kNumeros)
        a.mod(p, std::atoi(actual_[clave(a.pagina, a.propiedad)].c_str()));
    Ventana->SetPaso(actual_[clave(0, 3)].c_str());
    Ventana->Recalcular(true);
}
