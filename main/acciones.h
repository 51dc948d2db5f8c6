#pragma once
// The commands of the main window's menus, context menu and tool bar that the window does not carry itself:
// the plug-ins of one use (text export, portable devices), the DBF export, printing the active view, the
// communications program, the Windows menu and the option dialogs. Made by the window, connected by the names of
// its items.

#include <QObject>

#include <memory>

class QMdiArea;
class TFluxaraWin;

namespace fx::help {
class File;
}

namespace fx::fluxara {
class Componentes;
class NucleoPrincipal;
} // namespace fx::fluxara

// A view window (Tag 2) answers its plug-in object, with one added reference, through the invokable
// "DameGrafica" (graph, energy and data table windows), "DameTabla" (table windows) or "DameCalidad" (the quality
// result window) of its widget: `Q_INVOKABLE void* DameGrafica()`.
inline constexpr const char* kOperacionesVista[] = {"DameGrafica", "DameTabla", "DameCalidad"};

class AccionesVentana : public QObject {
    Q_OBJECT
public:
    AccionesVentana(TFluxaraWin& ventana, fx::fluxara::Componentes& componentes);
    ~AccionesVentana() override;

    // Prints the active view: 800 to its plug-in object; 30006 without an active window, 30200 for a window that
    // is not a view.
    static void Imprimir(QMdiArea& area);

public slots:
    void ExportFile1Click();
    void EquiposPortatilesClick();
    void ExportDBFClick();
    void Dialmark1Click();
    void Windows1Click();
    void ActivateWindow();
    void MinimizeAll1Click();
    void CloseAll1Click();
    void BarradeHerramientas1Click();
    void Idioma1Click();
    void UnidadesClick();
    void Help2Click();
    void About1Click();
    void DescartarIncompletosClick();
    void ExportFolderClick();

private:
    // Loads a library of one use, runs its factory with (0, server, `datos`), releases the object and frees
    // the library unless the object outlived the release.
    void usarUnaVez(const char* biblioteca, bool conListaDrivers);

    TFluxaraWin& ventana_;
    fx::fluxara::NucleoPrincipal& nucleo_;
    fx::fluxara::Componentes& componentes_;
    std::unique_ptr<fx::help::File> ayuda_; // made at the first request: a new language takes a restart
};
