#pragma once
// The list viewer, the main program's "Files" window: the open files as the driver list holds them, the
// active one between "<" and ">". The buttons are the driver list's command page (OK, Cancel, Activate,
// Close); activating and closing edit a working copy, which OK applies to the driver list. Every 500 ms the
// window compares the driver list with what it last read and rebuilds itself when the list has changed,
// dropping edits not yet applied.
//
// The command buttons are made at run time, named "BitBtn<i>".

#include "framework/viewers/Lensbase/TViewerG.h"
#include "platform/timer.h"

#include <string>
#include <vector>

class QGridLayout;
class QListWidget;
class QPushButton;

class TSourceViewer : public TViewerG {
    Q_OBJECT

public:
    // The page category of the elements.
    static constexpr int kCategoria = 4;
    static constexpr int kPeriodo_ms = 500;

    // An MDI child of the owner's MDI area (tag 3), visible. Throws TSYExcepcion without a data object
    // (category 7) or when it has no page of elements (category 3).
    TSourceViewer(QWidget* propietario, DrivFlex* shell, DrivFlex* datos);

    int CambiarPestanya(int) override { return 0; }
    // Rebuilds the window from the data object, dropping the edits.
    virtual void RefrescarLista();
    // One button per entry of the data object's command page.
    virtual void CrearBotones();

public slots:
    // OK applies the edits and closes, Cancel closes, Activate marks the first selected entry active, Close
    // takes the selected entries out.
    void BitBtnClick();
    void ListBox1DblClick();
    void TimerTimer();
    void FormClose() override;

private:
    struct Entrada {
        std::string nombre;
        DrivFlex* driver;
        int id; // the entry's index in the snapshot, which identifies it in the working list
    };
    struct Lectura {
        std::vector<Entrada> entradas;
        int activo = -1;
    };

    // The elements of the data object's element pages, in order; throws when it has none of those pages.
    Lectura Leer();
    bool Cambiado();
    void Redibujar(int elegido);
    int Buscar(int id) const;
    void Aceptar();
    void Activar();
    void Quitar();

    QListWidget* ListBox1;
    QGridLayout* rejilla_;
    std::vector<QPushButton*> botones_;
    fx::Timer Timer;
    bool enTimer_ = false;

    // As the data object was at the last rebuild.
    std::vector<Entrada> instantanea_;
    int activoInstantanea_ = -1;
    // What the user edits.
    std::vector<Entrada> trabajo_;
    int activoTrabajo_ = -1;
};
