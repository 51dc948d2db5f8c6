#include "framework/viewers/Lensdock/TCapViewer.h"

#include "framework/driver/TextosComunes.h"
#include "framework/monitors/ServidorMonitores.h"
#include "platform/strings.h"
#include "platform/timer.h"

#include <climits>
#include <cstdlib>
#include <vector>

namespace fx::viewers {

namespace {

const fx::strings::Table& textos() {
    // Our own texts and the error texts every library of the suite carries.
    static const std::vector<fx::strings::Entry> entradas = fx::driver::withCommonTexts({
        {0, "Lensdock"},
        {20000, "Creadora del TCapViewer(i,DrivFlex*)"},
    });
    static const fx::strings::Table tabla(kLibreria, entradas.data(), entradas.size());
    return tabla;
}

constexpr int kCategoriaNoSoportado = 3;
constexpr int kFnCreadora = 20000;
constexpr int kTxtNoSoportada = 30200;
constexpr int kTxtVersionErronea = 30201;

} // namespace

TCapViewer::TCapViewer(DrivFlex* monitores, int numero)
    : numero_(numero == INT_MIN ? INT_MAX : std::abs(numero)), modal_(numero < 0) {
    SetAlias("CapViewer");
    Servidor = monitores;
}

TCapViewer::~TCapViewer() {
    destruyendo_ = true;
    if (forma_ && listo_) forma_->Cerrar();
    // A modal form belongs to its shell, also when it never announced its closing.
    if (forma_ && modal_) delete forma_;
    forma_ = nullptr;
}

void TCapViewer::Fallo(int idTexto) const {
    fx::driver::lanzarDe(textos(), kCategoriaNoSoportado, idTexto, kFnCreadora);
}

void TCapViewer::CrearForma(void* propietario, DrivFlex* datos) {
    const FilaViewer* fila = filaViewer(numero_);
    if (!fila) Fallo(kTxtVersionErronea);
    CreadorViewer creador = modal_ ? fila->dameMViewer : fila->dameViewer;
    if (!creador) Fallo(kTxtNoSoportada);
    fila_ = *fila;
    forma_ = creador(propietario, datos, this);
    if (!forma_) Fallo(kTxtNoSoportada);
    listo_ = true;
    EntrarServicio(kAvisoCierre, "Aviso de que la pantalla del viewer se cierra",
                   "Nos transmite por encuesta el telegrama delimitando la respuesta con un caracter final",
                   4, SERVICIO_ENCUESTA);
}

int TCapViewer::Activar() {
    if (modal_) {
        if (!fila_.lanzarModal) Fallo(kTxtNoSoportada);
        const int resultado = fila_.lanzarModal(forma_);
        // The modal run is over: a form that did not announce its closing has closed all the same.
        FormaCerrada();
        return resultado;
    }
    if (!fila_.lanzar) Fallo(kTxtNoSoportada);
    // A closed modeless form has freed itself.
    if (listo_) fila_.lanzar(forma_);
    return 0;
}

void TCapViewer::FormaCerrada() {
    if (!listo_) return;
    listo_ = false;
    if (destruyendo_) return;
    if (!DecRef()) return;
    if (auto* monitores = dynamic_cast<ServidorMonitores*>(static_cast<DrivFlex*>(Servidor))) {
        monitores->Destruyeme(this, false);
        return;
    }
    // No monitor server to hand it to: it goes once the form's close handler, which sent the notice, has
    // returned. By handle, so that nothing is deleted twice.
    fx::Timer::singleShot(0, [handle = handle()] { delete ObjGen::fromHandle(handle); });
}

int TCapViewer::GestionarFlujo(int codigo, Comando* comando, TValorMultiple* resultados) {
    return modal_ ? forma_->GestionarFlujo(codigo, comando, resultados) : 1;
}

int TCapViewer::GestionarInterrupcion(int codigo, Comando* comando, TValorMultiple* resultados, int entero,
                                      ObjGen* llamador) {
    return modal_ ? forma_->GestionarInterrupcion(codigo, comando, resultados, entero, llamador) : 1;
}

int TCapViewer::GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) {
    if (codigo == kAvisoCierre) {
        FormaCerrada();
        return 1;
    }
    // A modal form still answers after its window closed (the caller collects its results then).
    if (listo_ || modal_) return forma_->EjecutarServicio(codigo, comando, resultados);
    return 1;
}

} // namespace fx::viewers
