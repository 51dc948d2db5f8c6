/*
 * Runs a quality study from the request to the result window. The builder constructor lets the
 * user fill a request in the input form and, if it holds anything, creates a second TCalidad over
 * it. That one asks each driver for its series, merges them through CFusion, trims the request to
 * what the merge holds and hands the lists to the window. The order matters: the lists are
 * gathered in step, merged, then shared, and the settings are read only once the window exists.
 * From then on the object answers print and close requests by their service codes.
 */
#include "views/quality/plugin/TCalidad.h"

#include "framework/monitors/ServidorMonitores.h"
#include "framework/values/Comando.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "views/quality/ParametrosCalidad.h"
#include "views/quality/forms/TWCalidadIn.h"
#include "views/quality/forms/TWMiCalidadTension.h"
#include "views/quality/plugin/TiemposCompartidos.h"
#include "views/shared/CFusion.h"
#include "views/shared/CListasFicheros.h"
#include "views/shared/forms/TextosFiltros.h"

#include <QApplication>
#include <QMdiArea>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

constexpr int kImprimir = 800;
constexpr int kCerrar = 1234;
// A request array starts with this many header words; after them come triplets of page, property
// and driver handle.
constexpr int kCabecera = 21;
constexpr int kTipoVista = 5;
constexpr int kTxtAviso = 400, kTxtSinFicheros = 31509;
constexpr const char* kClave = "Software\\Tessaly\\Fluxara";
constexpr const char* kPrioridad = "ARMPRIORITY";

// "ARMPRIORITY" is 0 exactly while the study asks the drivers for data, also when one of them throws.
class PrioridadArmonicos {
public:
    PrioridadArmonicos() { escribir(0); }
    ~PrioridadArmonicos() { escribir(1); }
    PrioridadArmonicos(const PrioridadArmonicos&) = delete;
    PrioridadArmonicos& operator=(const PrioridadArmonicos&) = delete;

private:
    static void escribir(int32_t v) {
        // If the key cannot be created nothing is written and the study goes on.
        if (fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kClave))
            k.writeDword(kPrioridad, v);
    }
};

// Returns a copy of array k, so moving the list's position afterwards does not disturb the caller.
// An array whose elements are not 4 bytes wide, or that has no data, gives an empty vector, which
// the callers' loops pass over.
std::vector<int32_t> palabras(TValorMultiple& l, int k) {
    l.Posicionar(k);
    int talla = 0, n = 0;
    const auto* w = static_cast<const int32_t*>(l.DamePuntero(&talla, &n));
    if (!w || talla != 4 || n < 0) return {};
    return std::vector<int32_t>(w, w + n);
}

// Whether every triplet of the request names one driver, and no page and property twice.
bool unFichero(TValorMultiple& parametros) {
    int32_t driver = 0;
    std::vector<std::pair<int32_t, int32_t>> vistos;
    for (int a = 0; a < parametros.ObtNumArrays(); ++a) {
        const std::vector<int32_t> w = palabras(parametros, a);
        // The bound drops an incomplete last triplet: with 27 words t takes 21 and 24, two
        // triplets, while with 26 words only 21 passes, since 24 + 2 is not below 26.
        for (size_t t = kCabecera; t + 2 < w.size(); t += 3) {
            // Driver 0 stands for "none seen yet", so the first triplet sets the handle that the
            // rest are compared with.
            if (driver != 0 && w[t + 2] != driver) return false;
            driver = w[t + 2];
            const std::pair<int32_t, int32_t> variable{w[t], w[t + 1]};
            if (std::find(vistos.begin(), vistos.end(), variable) != vistos.end()) return false;
            vistos.push_back(variable);
        }
    }
    return true;
}

std::string texto(int id) {
    return fx::views::textosLibreria().text(id);
}

} // namespace

TCalidad::TCalidad(ServidorMonitores* monitores, DrivFlex* lista) : monitores_(monitores) {
    Servidor = monitores;
    TValorMultiple parametros;
    SeleccionarEstudio(&parametros, lista);
    const fx::messages::Busy ocupado;
    EntrarServicio(kImprimir, "Imprimir", "Nos Imprime la grafica", 1, 1);
    // Without a request Estudio stays null and the builder has opened nothing.
    if (HaySeleccion(&parametros)) Estudio = new TCalidad(&parametros, monitores, 1, TituloEstudio, lista);
}

TCalidad::TCalidad(TValorMultiple* parametros, ServidorMonitores* monitores, int, const std::string& titulo,
                   DrivFlex* lista)
    : monitores_(monitores) {
    Servidor = monitores;
    TipoObjeto = kTipoVista;
    EntrarServicio(kImprimir, "Imprimir", "Nos Imprime la grafica", 1, 1);
    GenerarListaComandos();
    GenerarTablas();
    SetDescripcion(titulo.substr(0, 255).c_str());

    TValorMultiple valores, tiempos, tiemposRegistro, unidades, nombres, definiciones, decimales, marcas;
    CFusion fusion(lista);
    // The merge lays a device's files end to end by their stamps: they are shared only where it has nothing to
    // lay, one file whose variables are each asked once.
    TiemposCompartidos compartidos;
    // Decided before any driver is asked, because Anotar already empties repeated entries while
    // the answers come in.
    const bool compartir = unFichero(*parametros);
    {
        // The block ends the guard's life before the merge starts, so the value goes back to 1 as
        // soon as the last driver has answered.
        const PrioridadArmonicos prioridad;
        for (int a = 0; a < parametros->ObtNumArrays(); ++a) {
            const std::vector<int32_t> w = palabras(*parametros, a);
            for (size_t t = kCabecera; t + 2 < w.size(); t += 3) {
                DrivFlex* d = DrivFlex::fromHandle(w[t + 2]);
                if (!d) continue;
                const int p = w[t], q = w[t + 1];
                const int antes = valores.ObtNumArrays();
                EnviarEnteros(d, 10001, {p, q}, valores);
                // A driver that adds no values array is skipped before the variable is entered in
                // the merge or its other lists are asked for, so no variable is registered without
                // values.
                if (valores.ObtNumArrays() == antes) continue;
                fusion.AnadirVariable(p, q, d);
                // The counts are taken before asking, so Anotar looks only at the entries this
                // answer added.
                const int tiemposAntes = tiempos.ObtNumArrays(), registroAntes = tiemposRegistro.ObtNumArrays();
                EnviarEnteros(d, 10002, {p, q}, tiempos);
                if (compartir) compartidos.Anotar(d, tiempos, tiemposAntes);
                EnviarEnteros(d, 10002, {-1, q}, tiemposRegistro);
                if (compartir) compartidos.Anotar(d, tiemposRegistro, registroAntes);
                EnviarEnteros(d, 10003, {p, q}, unidades);
                EnviarEnteros(d, 10004, {p, q}, nombres);
                EnviarEnteros(d, 10013, {p, q}, definiciones);
                EnviarEnteros(d, 10021, {p, q}, decimales);
                EnviarEnteros(d, 10020, {}, marcas);
            }
        }
    }
    // The position in this array is the slot number given to EntrarLista. Slots 6 and 7 have no
    // list in this study, and their nulls keep decimales at 8 and marcas at 9.
    TValorMultiple* ranuras[] = {&valores,      &tiempos, &tiemposRegistro, &unidades,  &nombres,
                                 &definiciones, nullptr,  nullptr,          &decimales, &marcas};
    for (int k = 0; k < CFusion::kRanuras; ++k)
        if (ranuras[k]) fusion.EntrarLista(ranuras[k], k);
    fusion.Fusionar(true);
    // Sharing comes after the merge because the noted positions are looked up again here, and
    // before the window is built, so that the window receives lists whose emptied entries are
    // filled again.
    compartidos.Compartir();
    FiltrarVariables(parametros, fusion);

    // Each study variable reads the marks of the series it came from: a series gives several variables (a
    // harmonics triplet six) but one marks entry.
    TValorMultiple marcasVariables;
    for (int v = 0; v < fusion.NumeroVariables(); ++v) {
        const int entradas = fusion.DameNumeroEntradas(v, CFusion::kValores);
        const int fuente = fusion.DameNumeroEntradas(v, CFusion::kMarcas) > 0
                               ? fusion.DamePosicion(v, CFusion::kMarcas)
                               : -1;
        // Writes one marks entry for each values entry: a variable with six values entries gets
        // the same marks six times. Where there is no source an empty byte entry takes the place,
        // so later variables do not slide onto the wrong marks.
        for (int e = 0; e < entradas; ++e) {
            if (fuente >= 0 && fuente < marcas.ObtNumArrays()) {
                marcas.Posicionar(fuente);
                int talla = 0, n = 0;
                const void* m = marcas.DamePuntero(&talla, &n);
                marcasVariables.EntrarValor(m, talla, n, marcas.DameTipo());
            } else {
                marcasVariables.EntrarValor(nullptr, 1, 0, TIPO_BYTE);
            }
        }
    }
    // The series gathered here are the window's alone: moved in, not held twice.
    marcas.DeleteAll();
    Ventana = new TWMiCalidadTension(nullptr, this, &valores, &tiempos, &tiemposRegistro, &unidades, &nombres,
                                     &definiciones, &decimales, &marcasVariables, parametros, true);
    Ventana->show();
    // Needs Ventana, which is why it comes last; before that it would return without reading
    // anything.
    LeerPropiedades();
}

TCalidad::~TCalidad() {
    // The base class is destroyed after comandos_ has freed the table, so the pointer is cleared
    // here and cannot be found dangling.
    TablaComandos = nullptr;
}

int TCalidad::GenerarListaComandos() {
    EntrarServicio(kCerrar, "Aviso de que la pantalla del viewer se cierra",
                   "Nos transmite por encuesta el telegrama delimitando la respuesta con un caracter final",
                   4, 1);
    return 0;
}

int TCalidad::GestionarEncuesta(int codigo, Comando*, TValorMultiple*) {
    if (codigo == kImprimir) {
        if (Ventana) Ventana->Imprimir();
        return 1;
    }
    if (codigo == kCerrar) {
        // Cleared first, so that the property methods, which test Ventana, no longer reach a
        // closing window. Nothing of this object is touched after Destruyeme.
        Ventana = nullptr;
        if (DecRef() && monitores_) monitores_->Destruyeme(this, false);
    }
    return 0;
}

bool TCalidad::HayFicherosValidos(DrivFlex* lista) {
    if (!lista) return false;
    for (int i = 0; i < lista->GetPagesNumber(); ++i) {
        if (lista->GetPageCat(i) != 4) continue;
        for (int j = 0; j < lista->GetPropertyNumber(i); ++j) {
            DrivFlex* d = CListasFicheros::DameElemento(lista, j);
            if (d && ClasificacionCalidad::Familia(d->TipoObjeto) >= 0) return true;
        }
    }
    return false;
}

namespace {
// The program's main window (the one that holds the workspace), for the study's form to open over it.
QWidget* ventanaPrincipal() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->findChild<QMdiArea*>() != nullptr) return w;
    return nullptr;
}
} // namespace

// Both early returns leave `parametros` as it was, so the builder's empty list stays empty and no
// study is opened. The result of exec is not looked at: what the form leaves in the list decides.
void TCalidad::SeleccionarEstudio(TValorMultiple* parametros, DrivFlex* lista) {
    if (!HayFicherosValidos(lista)) {
        fx::messages::show(texto(kTxtSinFicheros), texto(kTxtAviso), fx::messages::Kind::Warning);
        return;
    }
    TWCalidadIn forma(ventanaPrincipal(), lista, parametros);
    if (forma.Ficheros().NumeroFicheros() == 0) {
        fx::messages::show(texto(kTxtSinFicheros), texto(kTxtAviso), fx::messages::Kind::Warning);
        return;
    }
    forma.exec();
    TituloEstudio = forma.Titulo;
}

bool TCalidad::HaySeleccion(TValorMultiple* parametros) {
    if (!parametros || parametros->ObtNumArrays() < 1) return false;
    parametros->Posicionar(0);
    int talla = 0, cuenta = 0;
    // Only the first array is examined; a request whose first array is empty counts as no
    // selection.
    return parametros->DamePuntero(&talla, &cuenta) != nullptr && cuenta != 0;
}

void TCalidad::FiltrarVariables(TValorMultiple* parametros, const CFusion& fusion) {
    struct Triplete {
        int array;
        int32_t pagina, propiedad, driver;
    };
    std::vector<Triplete> tripletes;
    std::vector<std::vector<int32_t>> nuevos;
    for (int a = 0; a < 4 && a < parametros->ObtNumArrays(); ++a) {
        const std::vector<int32_t> w = palabras(*parametros, a);
        // Each array keeps its header even if all its triplets are dropped; the min covers an
        // array shorter than the header.
        nuevos.emplace_back(w.begin(), w.begin() + std::min<size_t>(w.size(), kCabecera));
        for (size_t t = kCabecera; t + 2 < w.size(); t += 3)
            tripletes.push_back({a, w[t], w[t + 1], w[t + 2]});
    }
    size_t n = 0;
    for (int k = 0; k < fusion.NumeroVariables(); ++k) {
        DrivFlex* d = fusion.DameDriver(k);
        const int32_t h = d ? d->handle() : 0;
        // The cursor n only moves forward, so the merge must hold its variables in the request's
        // order. For a request A, B, C and a merge with A and C, B is passed over and A and C are
        // kept. A variable not found from n onwards ends the filtering, and the triplets after the
        // last match are dropped.
        while (n < tripletes.size() &&
               !(tripletes[n].pagina == fusion.DamePagina(k) &&
                 tripletes[n].propiedad == fusion.DamePropiedad(k) && tripletes[n].driver == h))
            ++n;
        if (n == tripletes.size()) break;
        nuevos[tripletes[n].array].insert(nuevos[tripletes[n].array].end(),
                                          {tripletes[n].pagina, tripletes[n].propiedad, tripletes[n].driver});
        ++n;
    }
    // The list can be emptied now because headers and triplets were copied out above. The rebuilt
    // arrays keep their original order.
    parametros->DeleteAll();
    for (const std::vector<int32_t>& w : nuevos)
        parametros->EntrarValor(w.data(), 4, static_cast<int>(w.size()), TIPO_ENTERO);
}
