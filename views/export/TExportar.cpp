/*
 * Turns a choice of series into exports. Three factories build a TExportar, gather series by
 * different routes and hand them to CrearExportaciones, which has them divided into groups. Each
 * group arrives at DestinoExportaciones::hacer and goes on to Exportar, which makes a further,
 * short-lived TExportar, looks up the exporter of the data kind and runs it. Objects live by
 * reference count: when DecRef reports the last reference gone, the server destroys the object, or
 * a plain delete does when there is no server.
 */
#include "views/export/TExportar.h"

#include "framework/driver/Tabla.h"
#include "framework/monitors/ServidorMonitores.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "views/export/Elector.h"
#include "views/export/RegistroExportadores.h"
#include "views/export/TextosOutmill.h"
#include "views/shared/EntregaVistas.h"
#include "views/shared/ReunionSeries.h"
#include "views/shared/SeleccionSeries.h"
#include "views/shared/TablaComandosRS.h"
#include "views/shared/forms/TTWLevels.h"

namespace {

using fx::exportar::textosOutmill;

// Both codes are registered with EntrarServicio and tested again in GestionarEncuesta, so the two
// places must agree.
constexpr int kServicioImprimir = 800;
constexpr int kServicioCierre = 1234;

// Columns of one kind go into one file whatever their units.
bool cualquierUnidad(std::string_view, std::string_view) {
    return true;
}

// Receives the groups that CrearGraficas forms. Its pointers are borrowed, and it lives only as
// long as the call of CrearExportaciones.
class DestinoExportaciones : public fx::views::DestinoReparto {
public:
    DestinoExportaciones(ServidorMonitores* servidor, DrivFlex* lista) : servidor_(servidor), lista_(lista) {}

    void hacer(fx::views::ColumnasSeries& grupo) override { TExportar::Exportar(servidor_, grupo, lista_); }
    void avisarEjes() override {}
    bool elegirNiveles(TValorMultiple& definiciones) override {
        // A single definition has no other levels to differ from, so no dialog is built. Only a
        // refusal from the chooser answers false.
        if (definiciones.ObtNumArrays() < 2) return true;
        TTWLevels dialogo(nullptr, &definiciones, textosOutmill(), fx::exportar::kTextosNiveles);
        if (!dialogo.HayVariosNiveles()) return true;
        return fx::exportar::elector().niveles(dialogo, &definiciones);
    }

private:
    ServidorMonitores* servidor_;
    DrivFlex* lista_;
};

// Releases one reference of each driver; the last one deletes it.
struct Liberar {
    // A reference, not a copy, so that drivers added to the vector after this guard was made are
    // released too.
    std::vector<DrivFlex*>& drivers;
    ~Liberar() { fx::views::LiberarDrivers(drivers); }
};

} // namespace

TExportar::TExportar(ServidorMonitores* servidor, DrivFlex* lista) : servidor_(servidor), lista_(lista) {
    Servidor = servidor;
}

TExportar::~TExportar() = default;

void TExportar::registrarImprimir() {
    EntrarServicio(kServicioImprimir, "Imprimir", "Nos Imprime la exportacion", 1, 1);
}

TExportar* TExportar::CrearSelector(ServidorMonitores* servidor, DrivFlex* lista) {
    // Held by a unique_ptr so that an exception while choosing, reading or exporting frees it;
    // release() hands it to the caller.
    std::unique_ptr<TExportar> t(new TExportar(servidor, lista));
    TValorMultiple seleccion;
    fx::views::SeleccionarVariables(
        &seleccion, servidor, lista, fx::exportar::formaPrincipal(), textosOutmill(),
        {fx::exportar::kTextoSinLensdock, fx::exportar::kFuncionSeleccionar, fx::exportar::kTextoSinElementos,
         fx::exportar::kTextoAviso, fx::exportar::kTextoSelector});
    // Created after the choice, so that the busy state covers reading and exporting but not the
    // time the user spends selecting.
    fx::messages::Busy espera;
    t->registrarImprimir();
    // With nothing selected the caller still gets an object with its print service, but no export
    // runs.
    if (fx::views::HaySeleccion(seleccion)) {
        fx::views::SeriesReunidas r;
        fx::views::LeerDatos(&seleccion, lista, r, fx::views::Fuentes::PorMiembros);
        t->CrearExportaciones(r);
    }
    return t.release();
}

TExportar* TExportar::CrearLista(ServidorMonitores* servidor, TValorMultiple* series) {
    // This route has no driver list, so its exports receive a null one.
    std::unique_ptr<TExportar> t(new TExportar(servidor, nullptr));
    fx::messages::Busy espera;
    t->registrarImprimir();
    fx::views::SeriesReunidas r;
    fx::views::LeerDatosLista(series, r, true);
    t->CrearExportaciones(r);
    return t.release();
}

TExportar* TExportar::CrearSeleccion(ServidorMonitores* servidor, DrivFlex* lista,
                                     TValorMultiple* seleccion) {
    std::unique_ptr<TExportar> t(new TExportar(servidor, lista));
    fx::messages::Busy espera;
    t->registrarImprimir();
    fx::views::SeriesReunidas r;
    fx::views::LeerDatosSeleccion(seleccion, lista, r, fx::views::Fuentes::PorMiembros);
    t->CrearExportaciones(r);
    return t.release();
}

void TExportar::CrearExportaciones(fx::views::SeriesReunidas& reunidas) {
    DestinoExportaciones destino(servidor_, lista_);
    fx::views::CrearGraficas(reunidas, destino, &cualquierUnidad, {true});
}

void TExportar::Exportar(ServidorMonitores* servidor, fx::views::ColumnasSeries& grupo, DrivFlex* lista) {
    // Because `soltar` is declared ahead of the other guards it is destroyed after them: retained
    // drivers are released first, and the object that the context points to goes last.
    auto* objeto = new TExportar(servidor, lista);
    // The object's own reference goes on every way out: the object is gone when Exportar ends.
    struct Soltar {
        TExportar* o;
        ~Soltar() {
            if (!o->DecRef()) return;
            if (o->servidor_)
                o->servidor_->Destruyeme(o, true);
            else
                delete o;
        }
    } soltar{objeto};
    objeto->registrarImprimir();
    objeto->GenerarListaComandos();
    objeto->GenerarTablas(nullptr);

    TValorMultiple& definiciones = grupo[fx::views::kDefiniciones];
    int tipo = -1;
    // Ends with the kind of the last definition. Without definitions it stays -1, for which propio
    // has no exporter.
    for (int i = 0; i < definiciones.ObtNumArrays(); ++i)
        tipo = fx::views::TipoDato(definiciones, i);
    const fx::exportar::CrearExportador crear = fx::exportar::exportadorDeTipo(tipo);
    if (!crear) return;
    std::vector<DrivFlex*> retenidos;
    // Declared after `retenidos` so that it runs while the vector still exists.
    Liberar liberar{retenidos};
    fx::exportar::ContextoExportacion contexto{fx::exportar::formaPrincipal(), objeto, servidor, lista,
                                               &retenidos};
    // The export happens inside the exporter's constructor, so the result is dropped at once,
    // before `liberar` releases the drivers it may have retained.
    crear(contexto, grupo).reset();
}

int TExportar::GenerarListaComandos() {
    EntrarServicio(kServicioCierre, "Aviso de que la pantalla del viewer se cierra",
                   "Nos transmite por encuesta el telegrama delimitando la respuesta con un caracter final",
                   4, 1);
    return 0;
}

int TExportar::GenerarTablas(TTablaLogica*) {
    // comandos_ owns the table and TablaComandos only points to it. A repeated call deletes the
    // old table, so both must be set together.
    comandos_ = std::make_unique<TablaComandosRS>(textosOutmill());
    TablaComandos = comandos_.get();
    return 0;
}

// A print request answers 1 without further work. The closing notice gives up one reference and
// may destroy this object, so no member may be touched after that branch; the final return uses a
// constant.
int TExportar::GestionarEncuesta(int codigo, Comando*, TValorMultiple*) {
    if (codigo == kServicioImprimir) return 1;
    if (codigo == kServicioCierre && DecRef()) {
        if (servidor_)
            servidor_->Destruyeme(this, true);
        else
            delete this;
    }
    return 0;
}

void TExportar::SetComandos(int codigo, int* valor) {
    // Checked before the code, so without a place for the answer nothing is saved or restored.
    // Code 0 saves and code 1 restores, each answering 1; other codes answer 0.
    if (!valor) return;
    *valor = 0;
    if (codigo == 0) {
        SalvarVariables();
        *valor = 1;
    } else if (codigo == 1) {
        RecuperarVariables();
        *valor = 1;
    }
}
