#pragma once
// The selection viewer: a small modal dialog that lets the user pick one element, or several, from the
// element page (category 4) of a plug-in object; in this system the open files of the driver list. The caller
// switches it to multiple choice with 406 before running it and collects the chosen positions with 400
// afterwards.

#include "framework/viewers/Lensbase/TViewerG.h"

#include <cstdint>
#include <vector>

class QCheckBox;
class QListWidget;
class QPushButton;

class TSelViewer : public TViewerG {
    Q_OBJECT

public:
    // The page category shown.
    static constexpr int kCategoria = 4;

    // Throws TSYExcepcion without a data object (category 7) or when it has no element to choose (category
    // 14).
    TSelViewer(QWidget* propietario, DrivFlex* shell, DrivFlex* datos);
    ~TSelViewer() override;

    int CambiarPestanya(int) override { return 0; }
    // 400 (the chosen positions) and 406 (multiple choice); other codes go to the base and answer 1.
    int EjecutarServicio(int codigo, Comando* comando, TValorMultiple* resultados) override;

public slots:
    void Button1Click();
    void Button2Click();
    void SelectAllCBClick();
    void ListBox1DblClick();
    void ListBox1KeyPress(int tecla);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void RegistrarServicios();
    void MontarSelViewer();
    // 406.
    void Multiseleccion();
    // 400: appends one int32 array (the chosen positions, ascending; or -1).
    void DameResultados(TValorMultiple* resultados);

    QListWidget* ListBox1;
    QPushButton* Button1;
    QPushButton* Button2;
    QCheckBox* SelectAllCB;

    // The second reference the dialog holds on its data object, for as long as it lives.
    fx::viewers::Referencia datos2_;
    std::vector<int32_t> respuesta_;
    bool aceptado_ = false;
};
