/*
 * Implements the base window of the viewers, which can stand alone, sit in an MDI workspace or run
 * modally. The constructor registers services on the shell, and EjecutarServicio carries them out
 * when their codes come in. Closing runs through closeEvent to FormClose, which releases the data
 * object and then sends the shell notice 404; the destructor does this work if no close came
 * first. cerrada_ keeps that sequence to one run. hideEvent is what ends the local event loop of a
 * modal run.
 */
#include "framework/viewers/Lensbase/TViewerG.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TValorMultiple.h"
#include "framework/viewers/Lensbase/Excepciones.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QEventLoop>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <cmath>
#include <cstdint>
#include <optional>

namespace {

const char* const kPropiedadTag = "Tag";

bool esNumero(int tipo) {
    switch (tipo) {
    case TIPO_ENTERO:
    case TIPO_ENTERO_SIN_SIGNO:
    case TIPO_BYTE:
    case TIPO_CORTO:
    case TIPO_CORTO_SIN_SIGNO:
    case TIPO_FLOTANTE:
    case TIPO_DOBLE:
        return true;
    default:
        return false;
    }
}

// The number a parameter holds, truncated towards zero; none when it holds no number (a text's characters are
// no number).
std::optional<int> enteroParam(const Comando* comando, int posicion) {
    const TValor* p = comando ? (*comando)[posicion] : nullptr;
    // A null command, an absent parameter and a non-numeric type all end as VALOR_INEXISTENTE, so
    // one test below covers them.
    const double v = p && esNumero(p->DameTipo()) ? p->DameDouble(0) : VALOR_INEXISTENTE;
    if (v == VALOR_INEXISTENTE || !std::isfinite(v) || v <= INT32_MIN - 1.0 || v >= INT32_MAX + 1.0)
        return std::nullopt;
    return static_cast<int>(v);
}

QMdiArea* areaMdi(QWidget* propietario) {
    // Climbs from the owner itself upwards and takes the nearest area, also one that is the
    // central widget of a main window on the way.
    for (QWidget* w = propietario; w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QMdiArea*>(w)) return area;
        if (auto* ventana = qobject_cast<QMainWindow*>(w))
            if (auto* area = qobject_cast<QMdiArea*>(ventana->centralWidget())) return area;
    }
    return nullptr;
}

} // namespace

TViewerG::TViewerG(QWidget* propietario, DrivFlex* shell, DrivFlex* datos)
    : QWidget(propietario, Qt::Window), datos_(datos), shell_(shell), propietario_(propietario) {
    setObjectName(QStringLiteral("ViewerG"));
    setProperty(kPropiedadTag, tag_);
    resize(544, 372);
    if (!shell_) return;
    shell_->IncRef();
    // The codes registered here must match the cases of EjecutarServicio. 404 is absent because it
    // travels the other way, from this form to the shell.
    shell_->EntrarServicio(402, "Cambiar Titulo", "Nos da el resultado de la interficie con el usuario", 4,
                           1);
    shell_->EntrarParametro(402, "Titulo", "Texto a usar", 0x2000, 0);
    shell_->EntrarServicio(403, "Cambiar Etiqueta", "Nos da el resultado de la interficie con el usuario", 4,
                           1);
    shell_->EntrarParametro(403, "Etiqueta", "Texto a usar", 0x2000, 0);
    shell_->EntrarServicio(405, "Cambiar la pestaña activa",
                           "Pone como pestaña activa la indicada en el parámetro", 1, 1);
    shell_->EntrarParametro(405, "Tab", "Pestaña a mostrar", 0, 0);
}

TViewerG::~TViewerG() {
    // Nothing is left to do after FormClose, or for a form that does not use it.
    if (!conFormClose_ || cerrada_) return;
    cerrada_ = true;
    fx::viewers::protegido([&] { datos_.soltar(); });
    // Nothing may leave a destructor; a shell that no longer hears the notice has let go of us already.
    try {
        avisarCierre();
    } catch (...) {
    }
}

void TViewerG::soloColocar() {
    if (!parentWidget()) return;
    const Qt::WindowFlags flags = windowFlags();
    // Passing the flags keeps the form a window; setParent without them would reset them.
    // propietario_ is kept, so LanzarModal can still centre over the owner.
    setParent(nullptr, flags);
}

void TViewerG::setTag(int tag) {
    tag_ = tag;
    setProperty(kPropiedadTag, tag);
    // Inside an MDI area the sub-window carries the same tag, so both have to change together.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->setProperty(kPropiedadTag, tag);
}

void TViewerG::hacerHijaMdi() {
    QMdiArea* area = areaMdi(propietario_);
    if (!area) return;
    // The size is read before the form is placed in the sub-window, which may resize it.
    // expandedTo takes the larger of each dimension: a hint of 300 by 400 with a form of 544 by
    // 372 gives 544 by 400.
    const QSize tamanyo = size();
    QMdiSubWindow* sub = area->addSubWindow(this);
    // Closing the sub-window deletes it, and the form with it as its child.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setProperty(kPropiedadTag, tag_);
    sub->resize(sub->sizeHint().expandedTo(tamanyo));
}

int TViewerG::GestionarFlujo(int, Comando*, TValorMultiple*) {
    return 0;
}

int TViewerG::GestionarInterrupcion(int, Comando*, TValorMultiple*, int, ObjGen*) {
    return 0;
}

int TViewerG::EjecutarServicio(int codigo, Comando* comando, TValorMultiple*) {
    switch (codigo) {
    case 402:
        setWindowTitle(QString::fromStdString(DrivFlex::textParam(comando, 0)));
        break;
    case 403:
        CambiarEtiqueta(DrivFlex::textParam(comando, 0));
        break;
    case 405:
        if (const auto pestanya = enteroParam(comando, 0)) CambiarPestanya(*pestanya);
        break;
    default:
        break;
    }
    return 0;
}

void TViewerG::CambiarEtiqueta(const std::string& texto) {
    // The label is shown as the window title, so service 403 has the same effect here as 402.
    setWindowTitle(QString::fromStdString(texto));
}

void TViewerG::Lanzar() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // A settings or list window opens at its own size over the workspace, also where a maximised view would
        // pass its state on to the next window activated.
        QMdiArea* area = sub->mdiArea();
        // The area's earlier setting is remembered and put back after showing, since other
        // sub-windows depend on it too.
        const bool antes = area && area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
        if (area) area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
        sub->show();
        if (sub->isMaximized()) sub->showNormal();
        if (area) area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, antes);
    }
    show();
}

int TViewerG::LanzarModal() {
    setWindowModality(Qt::ApplicationModal);
    // Cancel is set beforehand, so a form closed without a choice answers Cancel.
    ModalResult = kResultadoCancelar;
    if (propietario_ && !parentWidget()) {
        const QWidget* sobre = propietario_->window();
        move(sobre->frameGeometry().center() - rect().center());
    }
    show();
    // If the form was already hidden again during show(), no later hide event would end the loop,
    // so it is not started.
    if (isVisible()) {
        QEventLoop bucle;
        bucleModal_ = &bucle;
        // The form may be destroyed while the loop runs; the guard then turns null and no member
        // may be touched, not even bucleModal_.
        QPointer<TViewerG> vive(this);
        bucle.exec(QEventLoop::DialogExec);
        if (!vive) return kResultadoCancelar;
        bucleModal_ = nullptr;
    }
    return ModalResult;
}

void TViewerG::Cerrar() {
    close();
}

void TViewerG::closeEvent(QCloseEvent* evento) {
    // FormClose runs while the form still exists, before the sub-window's close can lead to its
    // deletion.
    if (conFormClose_ && !cerrada_) FormClose();
    evento->accept();
    // The sub-window goes with its form (it does not ask the form again: the form is closing).
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
}

void TViewerG::hideEvent(QHideEvent* evento) {
    QWidget::hideEvent(evento);
    // Minimising is no end of the run.
    if (bucleModal_ && !evento->spontaneous()) bucleModal_->quit();
}

void TViewerG::FormClose() {
    if (cerrada_) return;
    // Set before the release, so a close triggered from within it returns at once.
    cerrada_ = true;
    fx::viewers::protegido([&] { datos_.soltar(); });
    // The shell hears of it even when the data object failed to go: it must not keep a form that has gone.
    fx::viewers::protegido([&] { avisarCierre(); });
}

void TViewerG::avisarCierre() {
    if (!shell_) return;
    // The notice carries no parameters, and whatever the shell answers is dropped with this local
    // list.
    TValorMultiple resultados;
    Comando aviso(404);
    shell_->ProgCom(&aviso, &resultados, 0, nullptr);
}

namespace fx::viewers {

void lanzarVisor(fx::ViewerForm* forma) {
    // A null form or one of another class fails the cast and is ignored; the modal variant answers
    // Cancel for it.
    if (auto* visor = dynamic_cast<TViewerG*>(forma)) visor->Lanzar();
}

int lanzarVisorModal(fx::ViewerForm* forma) {
    auto* visor = dynamic_cast<TViewerG*>(forma);
    return visor ? visor->LanzarModal() : TViewerG::kResultadoCancelar;
}

} // namespace fx::viewers
