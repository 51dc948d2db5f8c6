#pragma once
// The variable viewer: the modal dialog in which the user picks which variables of which open files a view
// shows. It lists the open files of the driver list (or the groups of files of one device), the chosen file's
// pages of measured variables and the chosen page's variables, and collects the choices as lines of file,
// page and variable. After OK, command 400 answers them as (driver-list position, page, variable) triples.

#include "framework/viewers/Lensbase/TViewerG.h"
#include "platform/settings.h"
#include "views/shared/CListasFicheros.h"

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QTimeEdit;

class TMVarViewer : public TViewerG {
    Q_OBJECT

public:
    // The page category listed: pages of measured variables.
    static constexpr int kCategoria = 3;
    // The kinds the viewer leaves out of the file lists (11 and 12).
    static constexpr uint16_t kMascara = CListasFicheros::kSin12 | CListasFicheros::kSin11;

    // Hidden until run. Throws TSYExcepcion (category 7) without a driver list; with no file to choose from
    // it shows a warning, and the dialog is then not run (HayElementos).
    TMVarViewer(QWidget* propietario, DrivFlex* shell, DrivFlex* datos);

    // Whether the file lists hold a file to choose from.
    bool HayElementos() const { return hayElementos_; }

    int CambiarPestanya(int) override { return 0; }
    // 400 answers the selection (nothing when it is empty); other codes go to the base.
    int EjecutarServicio(int codigo, Comando* comando, TValorMultiple* resultados) override;
    virtual void RegistrarServicios();

public slots:
    void CBFicherosClick();
    void ComboBox1Change();
    void LBPaginasClick();
    void LBPropiedadesDblClick();
    // Add: a line per marked variable of the chosen page.
    void Button4Click();
    // Erase: the marked lines.
    void Button3Click();
    void Button1Click();
    void Button2Click();
    void FormClose() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // Files, then the rest; answers whether the file lists hold a file.
    bool Rellenar();
    void MostrarTiempos();
    void MostrarPaginas();
    void MostrarVariables();
    void DameResultados(TValorMultiple* resultados) const;
    bool agrupado() const;
    void vaciarSeleccion();

    QCheckBox* CBFicheros;
    QComboBox* ComboBox1;
    QLabel* LDesde;
    QLabel* LHasta;
    QDateEdit* IniDate;
    QTimeEdit* IniTime;
    QDateEdit* EndDate;
    QTimeEdit* EndTime;
    QLabel* Label2;
    QLabel* Label3;
    QListWidget* LBPaginas;
    QListWidget* LBPropiedades;
    QPushButton* Button4;
    QLabel* LSelected;
    QListWidget* ListBox1;
    QPushButton* Button3;
    QPushButton* Button1;
    QPushButton* Button2;

    fx::settings::Key clave_;
    CListasFicheros listas_;
    DrivFlex* driverActual_ = nullptr;
    // Parallel to the lines of ListBox1: (file or group index, page, variable) and whether it names a group.
    std::vector<std::array<int, 3>> seleccion_;
    std::vector<bool> grupos_;
    bool aceptado_ = false;
    bool hayElementos_ = false;
};
