#pragma once
// The main window: an MDI parent that owns everything the program keeps for its run (through its core) and
// offers it through its menus, context menu and tool bar.

#include "main/nucleo.h"

#include <QMainWindow>

#include <map>
#include <string>
#include <vector>

class QAction;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;
class TFluxara;

class TFluxaraWin : public QMainWindow, private fx::fluxara::VentanaPrincipal {
    Q_OBJECT
public:
    // Builds the whole window, in the order of its core. `periodoSplash_ms`: the splash's minimum period.
    TFluxaraWin(std::vector<std::string> argumentos, fx::fluxara::Componentes& componentes,
                int periodoSplash_ms = fx::fluxara::NucleoPrincipal::kPeriodoSplash_ms,
                QWidget* propietario = nullptr);
    ~TFluxaraWin() override;

    // False when the program cannot run (no driver list); the reason has been shown.
    bool construida() const { return construida_; }
    fx::fluxara::NucleoPrincipal& nucleo() { return nucleo_; }
    bool ArgumentosSinCodigo() const { return nucleo_.ArgumentosSinCodigo(); }
    QMdiArea* areaMdi() const { return mdi_; }
    // Menu state Completo (the item Abrir1 is visible).
    bool completo() const;

    void TraducirMenus();
    void OcultarMenus();
    void MostrarMenus();
    bool CargarExportDBF();
    void CerrarVistas();

    // The Open dialog: the chosen files through the open road, then the start wizard when one was new.
    void DialogoAbrir();
    // Files dropped on the window (paths as the file system spells them); ignored in the reduced menus.
    void SoltarFicheros(const std::vector<std::string>& rutas);
    // Offers the start wizard (unless NOVERWIZZARD says not to) and runs the chosen command.
    void MostrarAsistente();
    // The start-up arguments, once the window is shown.
    void ProcesarParametros();
    // The check of the menu item DescartarIncompletos, with which files are opened.
    bool descartarIncompletos() const;

public slots:
    // A second instance asked for the window: restore it and bring it forward.
    void Alzar();
    // Runs an automation list; false when it ended the program's run (a CLOSE line or an unreadable list).
    bool EjecutarAcciones(const std::string& lista);

    // An item of the recent-files submenu (the sender): opens or reloads its file.
    void Action1Execute();
    // Opens the view-catalogue entry of that name.
    void AbrirVista(const QString& nombre);
    void ListaFicheros1Click();
    void PrinterSetUp1Click();
    void Abrir1Click() { DialogoAbrir(); }

signals:
    // Kept by tests and tools that watch the start-up.
    void mostrada();

protected:
    void showEvent(QShowEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void dragEnterEvent(QDragEnterEvent* evento) override;
    void dropEvent(QDropEvent* evento) override;

private:
    // VentanaPrincipal
    void mostrarSplash() override;
    void quitarSplash() override;
    void traducirMenus() override { TraducirMenus(); }
    void crearMenuUltimosFicheros() override;
    void ocultarMenus() override { OcultarMenus(); }
    void mostrarMenus() override { MostrarMenus(); }
    void construirMenusVistas(const fx::fluxara::TFileTipe& graficas) override;
    void aceptarFicherosSoltados() override;
    void colocar(const fx::fluxara::Posicion& posicion) override;
    fx::fluxara::Posicion posicionParaGuardar() override;
    void marcarDescartarIncompletos(bool marcado) override;
    void rotularCarpetaExportacion() override;
    void cerrarVistas() override { CerrarVistas(); }
    void esperar(int espera_ms) override;

    void crearComponentes();
    QAction* accion(const char* nombre) const;
    QToolButton* boton(const char* nombre) const;
    void verBoton(const char* nombre, bool visible);
    void FormShow();
    void FormResize();
    void ejecutarOrdenAsistente(int orden);

    fx::fluxara::NucleoPrincipal nucleo_;
    QMdiArea* mdi_ = nullptr;
    QMenu* Ficheros1 = nullptr;
    QMenu* Graficas2 = nullptr;
    QMenu* Options1 = nullptr;
    QMenu* Windows1 = nullptr;
    QMenu* Help1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* menuUltimos_ = nullptr;
    QToolBar* ToolBar1 = nullptr;
    std::map<std::string, QAction*> acciones_;
    std::map<std::string, QAction*> botones_; // the tool bar's action of each button
    TFluxara* splash_ = nullptr;
    bool construida_ = false;
    bool menuContextual_ = false;
    bool mostradaUnaVez_ = false;
    QString carpetaAbrir_; // where the Open dialog's last choice was made, for the rest of the run
};
