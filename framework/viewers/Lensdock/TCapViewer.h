#pragma once
// The shell of one viewer window: a DrivFlex that owns the form a viewer library made over a data object,
// shows it, and carries the caller's commands to it.

#include "framework/driver/DrivFlexBasico.h"
#include "framework/viewers/Lensdock/Catalogo.h"

namespace fx::viewers {

class TCapViewer : public DrivFlexBasico {
public:
    // An empty shell for viewer |numero| (modal when negative). `monitores`: the monitor server that deletes
    // the shell once its modeless window has closed, or null (the shell then deletes itself).
    TCapViewer(DrivFlex* monitores, int numero);
    // Closes a window that is still open; a modal form is destroyed here, a modeless one frees itself.
    ~TCapViewer() override;

    // Makes the form through the viewer library; throws TSYExcepcion (category 3) for a number outside the
    // table or a viewer that has no creator.
    void CrearForma(void* propietario, DrivFlex* datos);

    // Shows the form: modal: runs it and answers its result; modeless: 0.
    int Activar() override;
    int GestionarFlujo(int codigo, Comando* comando, TValorMultiple* resultados) override;
    int GestionarInterrupcion(int codigo, Comando* comando, TValorMultiple* resultados, int entero,
                              ObjGen* llamador) override;
    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) override;

private:
    // The form has closed: its reference on the shell goes, and a shell nobody holds any more goes to the
    // monitor server, or without one deletes itself from the event loop.
    void FormaCerrada();
    [[noreturn]] void Fallo(int idTexto) const;

    int numero_;
    bool modal_;
    fx::ViewerForm* forma_ = nullptr;
    bool listo_ = false;       // from the form's creation until it announces its closing
    bool destruyendo_ = false; // the closing notice of a form closed by the destructor drops nothing
    FilaViewer fila_;
};

} // namespace fx::viewers
