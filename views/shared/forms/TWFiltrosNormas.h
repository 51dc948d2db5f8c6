#pragma once
// The harmonic filter list dialog: the filters of the filter file under a first row "None"; Apply loads the
// chosen filter's limits, New and Modify open the editor, Delete removes a user filter after a question. Two
// display options (each shown only when the caller asks) and a highlight colour. The last choice is kept in
// HKCU Software\Tessaly\Fluxara\ARMONICOS when it closes with OK.

#include "platform/settings.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

class TWFiltrosNormas : public QDialog {
    Q_OBJECT
public:
    explicit TWFiltrosNormas(QWidget* propietario = nullptr);
    ~TWFiltrosNormas() override;

    // 0x00BBGGRR.
    void SetColorMalos(uint32_t color);
    void SetHayVerSoloMalos(bool b) { hayVerSoloMalos = b; }
    void SetHayResaltarMalos(bool b) { hayResaltarMalos = b; }
    void SetVerSoloMalos(bool b) { verSoloMalos = b; }
    void SetResaltarMalos(bool b) { resaltarMalos = b; }
    void SetFicheroNormas(const std::string& f) { fichero = f; }
    void SetFiltroSeleccionado(int fila) { seleccionado = fila; }

    int GetFiltroSeleccionado() const { return seleccionado; }
    bool GetVerSoloMalos() const { return verSoloMalos; }
    bool GetResaltarMalos() const { return resaltarMalos; }
    uint32_t GetColorMalos() const { return colorMalos; }
    int GetNFiltrosVn() const { return static_cast<int>(filtrosVn.size()); }
    int GetNFiltrosIn() const { return static_cast<int>(filtrosIn.size()); }
    double GetTHDVn() const { return thdVn; }
    double GetTHDIn() const { return thdIn; }
    // -1 outside 0 .. count - 1.
    double GetFiltroVn(int i) const;
    double GetFiltroIn(int i) const;
    // The name of the current row (Windows-1252 bytes); empty for row 0.
    std::string GetNormaSeleccionada() const;

    // The colour chooser (a colour dialog unless replaced): answers whether the user chose, and the colour.
    std::function<bool(uint32_t& color)> elegirColor;

public slots:
    void FormResize();
    void BAplicarClick();
    void BNuevaNormaClick();
    void BModificarNormaClick();
    void BEliminarClick();
    void PanelColorClick();
    void BCancelarClick();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    void LeerRegistro();
    void GuardarRegistro();
    void CargarLista();
    bool AplicarFiltro();
    bool LeerValoresFiltro();
    void EliminarFiltro();
    void QuitarFilaLista(int fila);
    void limpiarLimites();
    int filaActual() const;
    char tipoFila(int fila) const;
    void abrirEditor(bool nuevo);
    void pintarMuestra(uint32_t color);

    std::vector<char> tipos;
    std::vector<std::string> nombres; // row 0: the None row's text
    bool hayVerSoloMalos = false;
    bool hayResaltarMalos = false;
    std::string fichero;
    uint32_t colorMalos = 0;
    uint32_t colorElegido = 0;
    int seleccionado = 0;
    int malos = 0;
    int resaltar = 0;
    fx::settings::Key clave;
    bool verSoloMalos = false;
    bool resaltarMalos = false;
    std::vector<double> filtrosVn;
    std::vector<double> filtrosIn;
    double thdVn = -1;
    double thdIn = -1;
    bool cargada = false;

    QLabel* LTituloNormas;
    QTableWidget* ListaNormas;
    QPushButton* BAplicar;
    QPushButton* BNuevaNorma;
    QPushButton* BModificarNorma;
    QPushButton* BEliminar;
    QPushButton* BCancelar;
    QCheckBox* CHKRegistrosBuenos;
    QCheckBox* CHKResaltarMalos;
    QPushButton* PanelColor;
};
