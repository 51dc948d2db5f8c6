#pragma once
// The configuration viewer: a settings window for any plug-in object. Each of the object's pages of category
// 5 is a tab and each shown property a row (its name and a drop-down list of its options or a text field);
// every change goes back to the object at once, and the object's command page gives the buttons. What the
// window shows, what it rebuilds after a change and which buttons close it, the object decides.
//
// Controls made at run time, for those who look for them by name: "PageControl" (the tabs), in tab k the
// sheet "TabSheet<k>" with row r as "Panel<r>" (the name) and "ComboBox<r>" or "Edit<r>" (the input); the
// command buttons "BitBtn<i>".

#include "framework/viewers/Lensbase/TViewerG.h"

#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;

class TConfViewer : public TViewerG {
    Q_OBJECT

public:
    // The page category shown.
    static constexpr int kCategoria = 5;

    // An MDI child of the owner's MDI area, visible. Throws TSYExcepcion (category 7) without a data object.
    TConfViewer(QWidget* propietario, DrivFlex* shell, DrivFlex* datos);
    ~TConfViewer() override;

    // Tab `pestanya` becomes the active one when it exists; answers whether it did.
    int CambiarPestanya(int pestanya) override;

    virtual void CrearBotones();
    // After a list change that asks for it: the whole window, or the page, from the object's current answers.
    virtual void RehacerViewer(int pagina, int fila);
    virtual void RehacerPagina(int pagina, int fila);
    virtual void MontarViewer();
    virtual void MontarPagina(int pagina, int pestanya);
    // Take the rows (or the whole window) down. The kept row is the one whose change started the rebuild:
    // every control goes once the events under way are over.
    virtual void DesmontarPagina(int pagina, int paginaGuardada, int filaGuardada);
    virtual void DesmontarViewer(int paginaGuardada, int filaGuardada);

public slots:
    // A drop-down list changed: the object gets the chosen index, then the window or the page is rebuilt as
    // the property's control kind asks (2 the window, 1 the page).
    void ComboBoxChange(int indice);
    // Focus left a text field: the object gets the text, and the field shows what the object answers then.
    void EditExit();
    // A command button: the window closes when the object answers it with a value that is not 0.
    void BitBtnClick();

private:
    enum TipoEntrada { kLista = 1, kTexto = 2 };

    struct Fila {
        QLabel* panel;
        QWidget* entrada;
        int propiedad; // the property the row was built for
        int control;   // its control kind
        TipoEntrada tipo;
    };
    struct Pestanya {
        int pagina; // the object's page this tab shows
        QScrollArea* hoja;
        QWidget* contenido = nullptr;
        QVBoxLayout* filas = nullptr;
        std::vector<Fila> lista;
    };

    // The tab and row of an input control; false when it is none of ours.
    bool buscarFila(const QObject* control, Pestanya** pestanya, int* fila);
    Pestanya* pestanyaDePagina(int pagina);
    void quitarControl(QWidget* control);

    QVBoxLayout* disposicion_;
    QTabWidget* PageControl = nullptr;
    std::vector<Pestanya> pestanyas_;
    QWidget* panelBotones_ = nullptr;
    std::vector<QPushButton*> botones_;
};
