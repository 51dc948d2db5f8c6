#pragma once
// The base form of every generic viewer window. It binds the window to the shell that owns it (the viewers
// shell's TCapViewer, through which the caller's commands arrive) and to the data object it shows, registers
// the commands every viewer understands (title, label, active tab) and announces its closing to the shell.

#include "framework/viewers/Lensbase/Referencia.h"
#include "framework/driver/Lensdock.h"

#include <QPointer>
#include <QWidget>

#include <string>

class DrivFlex;
class QEventLoop;

class TViewerG : public QWidget, public fx::ViewerForm {
    Q_OBJECT

public:
    // Modal results.
    static constexpr int kResultadoAceptar = 1;
    static constexpr int kResultadoCancelar = 2; // also the window's close box

    // `propietario`: the owner widget (null: none); an MDI child goes into its MDI area. Holds a reference on
    // `datos` until it closes and one on `shell` for its whole life (the shell drops it at the closing
    // notice), and registers 402, 403 and 405 on the shell.
    TViewerG(QWidget* propietario, DrivFlex* shell, DrivFlex* datos);
    // A window destroyed before it closed (its owner went first) still lets go of its data object and tells
    // the shell.
    ~TViewerG() override;

    // 405: makes tab `pestanya` the active one; answers whether it did.
    virtual int CambiarPestanya(int pestanya) = 0;
    int GestionarFlujo(int codigo, Comando* comando, TValorMultiple* resultados) override;
    int GestionarInterrupcion(int codigo, Comando* comando, TValorMultiple* resultados, int entero,
                              ObjGen* llamador) override;
    // 402 (caption), 403 (label), 405 (active tab); other codes do nothing. Answers 0. A text command whose
    // parameter is not a terminated text throws TSYExcepcion (category 7); 405 without a number does nothing.
    int EjecutarServicio(int codigo, Comando* comando, TValorMultiple* resultados) override;
    // Shows the window modelessly.
    virtual void Lanzar();
    // Runs the window modally; answers its modal result.
    virtual int LanzarModal();
    // 403: the base sets the caption.
    virtual void CambiarEtiqueta(const std::string& texto);
    void Cerrar() override;
    // A modal form is not its owner's Qt child: its shell owns it, and an owner destroyed before or during the
    // run must not take it along. The owner then only places the window.
    void soloColocar();

    int Tag() const { return tag_; }
    // Also on the MDI sub-window, where the main program looks for it.
    void setTag(int tag);

public slots:
    // The close handler: releases the data object and sends 404 to the shell; a TSYExcepcion of either is
    // shown, and the window closes all the same. Runs once; viewers run their own work first, then this.
    virtual void FormClose();

protected:
    void closeEvent(QCloseEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;

    // Puts the window into the MDI area of its owner (or of the owner's window), when it has one; otherwise
    // it stays a window of its own.
    void hacerHijaMdi();
    // Clears the inherited close handler: FormClose does not run for this viewer.
    void quitarFormClose() { conFormClose_ = false; }

    DrivFlex* Datos() const { return datos_.get(); }
    DrivFlex* Shell() const { return shell_; }

    int ModalResult = kResultadoCancelar;

private:
    // The closing notice to the shell (404).
    void avisarCierre();

    fx::viewers::Referencia datos_;
    DrivFlex* shell_;
    QPointer<QWidget> propietario_;
    int tag_ = 1;
    bool conFormClose_ = true;
    bool cerrada_ = false; // FormClose has run
    QEventLoop* bucleModal_ = nullptr;
};

namespace fx::viewers {

// The bodies of a viewer library's entry points (each library keeps its own extern "C" functions).
template <class Visor> fx::ViewerForm* crearVisor(void* propietario, DrivFlex* datos, DrivFlex* shell) {
    return new Visor(static_cast<QWidget*>(propietario), shell, datos);
}
// The body of "_DameMViewer": the form belongs to the shell alone (see soloColocar).
template <class Visor> fx::ViewerForm* crearVisorModal(void* propietario, DrivFlex* datos, DrivFlex* shell) {
    auto* visor = new Visor(static_cast<QWidget*>(propietario), shell, datos);
    visor->soloColocar();
    return visor;
}
// Shows a TViewerG modelessly; any other form is left alone.
void lanzarVisor(fx::ViewerForm* forma);
// Runs a TViewerG modally and answers its modal result; cancel for any other form.
int lanzarVisorModal(fx::ViewerForm* forma);

} // namespace fx::viewers
