// The study object's property pages: five pages over the result window's parameters and a command page whose
// OK keeps the values and whose Cancel brings the saved ones back.
#include "framework/driver/Tabla.h"
#include "views/quality/ParametrosCalidad.h"
#include "views/quality/forms/TWMiCalidadTension.h"
#include "views/quality/plugin/TCalidad.h"
#include "views/shared/FicheroFiltros.h"
#include "views/shared/forms/TextosFiltros.h"

#include <cstring>
#include <vector>

namespace {

using namespace fx::quality;

std::string texto(int id) {
    return fx::views::textosLibreria().text(id);
}

Option opcion(int id, int valor) {
    Option o{};
    std::strncpy(o.Texto, texto(id).c_str(), sizeof o.Texto - 1);
    o.Valor = valor;
    return o;
}

std::vector<Option> siNo() {
    return {opcion(30613, 0), opcion(30612, 1)};
}

void entrarPropiedad(Tabla& t, int i, int nombre, const std::vector<Option>& opciones = {}) {
    t.EntrarPropiedad(i, 1, 1, 0, texto(nombre).c_str(), 0, 0, 0, static_cast<int>(opciones.size()),
                      opciones.empty() ? nullptr : opciones.data());
}

// The text accessors of the voltage, flicker, harmonics and unbalance pages: the window's getter and setter.
struct AccesoTexto {
    int pagina, propiedad;
    std::string (*dame)(TValorMultiple&);
    void (*mod)(TValorMultiple&, char*);
};

template <void (*F)(TValorMultiple&, const char*)> void conTexto(TValorMultiple& p, char* t) {
    F(p, t);
}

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

const AccesoNumero kNumeros[] = {
    {0, 2, DameAgrupacion, ModAgrupacion},
    {1, 6, DameEventosTension, ModEventosTension},
    {2, 3, DameEventosFlicker, ModEventosFlicker},
    {3, 1, DameFiltro, ModFiltro},
    {3, 2, DameOrdenArmonicos, ModOrdenArmonicos},
    {3, 3, DameEventosArmonicos, ModEventosArmonicos},
    {4, 2, DameEventosDesequilibrio, ModEventosDesequilibrio},
};

std::string clave(int pagina, int propiedad) {
    return std::to_string(pagina) + ":" + std::to_string(propiedad);
}

} // namespace

void TCalidad::GenerarTablas() {
    bool completo = true;
    std::vector<Option> filtros;
    for (const FiltroListado& f : LeerFiltros(kFicheroFiltros, completo)) {
        Option o{};
        std::strncpy(o.Texto, f.nombre.c_str(), sizeof o.Texto - 1);
        o.Valor = static_cast<int32_t>(filtros.size());
        filtros.push_back(o);
    }
    comandos_ = std::make_unique<Tabla>();
    comandos_->EntrarPagina(texto(1300).c_str(), 0, 5);
    comandos_->EntrarPropiedad(0, 1, 1, 3, texto(1310).c_str(), 0, 0, 0, 0, nullptr);
    comandos_->EntrarPropiedad(1, 1, 1, 3, texto(1320).c_str(), 0, 0, 0, 0, nullptr);
    TablaComandos = comandos_.get();

    Tabla general, tension, flicker, armonicos, desequilibrio;
    general.EntrarPagina(texto(30628).c_str(), 0, 5);
    entrarPropiedad(general, 0, 30714);
    entrarPropiedad(general, 1, 30715);
    entrarPropiedad(general, 2, 30610,
                    {opcion(1750, 0), opcion(1751, 1), opcion(1752, 2), opcion(1753, 3), opcion(1754, 4),
                     opcion(30611, 5)});
    entrarPropiedad(general, 3, 30716);
    tension.EntrarPagina(texto(30623).c_str(), 0, 5);
    const int kTension[] = {30600, 30601, 30602, 30603, 30641, 30642};
    for (int i = 0; i < 6; ++i)
        entrarPropiedad(tension, i, kTension[i]);
    entrarPropiedad(tension, 6, 30704, siNo());
    flicker.EntrarPagina(texto(30624).c_str(), 0, 5);
    entrarPropiedad(flicker, 0, 30620);
    entrarPropiedad(flicker, 1, 30621);
    entrarPropiedad(flicker, 2, 30622);
    entrarPropiedad(flicker, 3, 30646, siNo());
    armonicos.EntrarPagina(texto(30631).c_str(), 0, 5);
    entrarPropiedad(armonicos, 0, 30630);
    entrarPropiedad(armonicos, 1, 43221, filtros);
    entrarPropiedad(armonicos, 2, 30666, {opcion(30664, 0), opcion(30665, 1)});
    entrarPropiedad(armonicos, 3, 30705, siNo());
    desequilibrio.EntrarPagina(texto(30686).c_str(), 0, 5);
    entrarPropiedad(desequilibrio, 0, 30683);
    entrarPropiedad(desequilibrio, 1, 30684);
    entrarPropiedad(desequilibrio, 2, 30679, siNo());
    for (const Tabla* t : {&general, &tension, &flicker, &armonicos, &desequilibrio})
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
    SalvarVariables();
}

int TCalidad::SetProperty(int pagina, int propiedad, const char* t) {
    const std::string nuevo = t ? t : "";
    if (pagina == 0 && propiedad == 0) {
        SetDescripcion(nuevo.substr(0, 255).c_str());
        return 1;
    }
    const std::string k = clave(pagina, propiedad);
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
        if (nuevo.empty() && pagina != 1) return 1;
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
        Ventana->Recalcular(pagina == 0 && propiedad == 2);
        return 1;
    }
    return 0;
}

int TCalidad::GetProperty(int pagina, int propiedad, std::string* t) {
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

void TCalidad::SalvarVariables() {
    guardado_ = actual_;
    descripcionGuardada_ = Descripcion();
}

void TCalidad::RecuperarVariables() {
    SetDescripcion(descripcionGuardada_.c_str());
    if (actual_ == guardado_) return;
    actual_ = guardado_;
    AplicarPropiedades();
}

void TCalidad::AplicarPropiedades() {
    if (!Ventana) return;
    TValorMultiple& p = Ventana->Estudio.Parametros;
    Ventana->setWindowTitle(QString::fromStdString(actual_[clave(0, 1)]));
    for (const AccesoTexto& a : kTextos) {
        std::string v = actual_[clave(a.pagina, a.propiedad)];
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
