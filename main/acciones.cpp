/*
 * Connects the main window's menu items and buttons, looked up by object name, to handlers that
 * open dialogs, start a helper program, store user settings or run plug-ins. Plug-in objects are
 * reference counted: whoever obtains one here gives its reference back, and a library may be freed
 * only when no object made by it is left. Calls into plug-ins go through the guarded call, so that
 * a failure there is dealt with at that point. The list of open windows in the Windows menu is
 * rebuilt each time that menu is about to show, and its entries lead back to their windows through
 * the action's data.
 */
#include "main/acciones.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TValorMultiple.h"
#include "main/TAboutBox.h"
#include "main/TBrowseFolder.h"
#include "main/TFIdiomas.h"
#include "main/TFluxaraWin.h"
#include "main/TWUnidades.h"
#include "main/excepciones.h"
#include "main/nucleo.h"
#include "platform/oem/oem.h"
#include "main/registro.h"
#include "main/textos.h"
#include "platform/files.h"
#include "platform/help.h"
#include "platform/loader.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/strings.h"

#include <QAction>
#include <QDesktopServices>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <vector>

using fx::fluxara::textos;

namespace {
constexpr int kTagVista = 2;
constexpr int kNadaQueImprimir = 30006;
constexpr int kNoSoportada = 30200;
constexpr int kSinDialmark = 45003;
constexpr int kLargoDialmark = 198;
constexpr int kAviso = 400;
constexpr int kReiniciar = 61007;
constexpr int kImprimir = 800;
constexpr int kAyudaNoInstalada = 61080;
// The Windows menu's own commands come before the windows.
constexpr int kComandosVentanas = 5;

// A buffer of 0 takes the text through text(); another value loads it with that buffer length.
void error(int id, size_t buffer = 0) {
    const std::string texto = buffer ? textos().load(id, buffer) : textos().text(id);
    fx::messages::show(texto, textos().text(fx::fluxara::txt::kError), fx::messages::Kind::Error);
}

QAction* accion(QObject& ventana, const char* nombre) {
    return ventana.findChild<QAction*>(QString::fromLatin1(nombre));
}

// The plug-in object of a view window, with one added reference; null when the window has none. A window that is
// its own frame (the energy chart) answers for itself, the others through the widget their frame holds.
DrivFlex* objetoDeVista(QMdiSubWindow& hija) {
    for (QWidget* w : {static_cast<QWidget*>(&hija), hija.widget()}) {
        for (const char* operacion : kOperacionesVista) {
            // Asking the meta-object first passes over null widgets and missing operations
            // quietly; invoking a method that does not exist would make Qt print a warning.
            if (!w || w->metaObject()->indexOfMethod((std::string(operacion) + "()").c_str()) < 0)
                continue;
            void* objeto = nullptr;
            // The direct connection runs the method at once, which the returned pointer needs: a
            // queued call cannot give a value back. A successful call ends the search even if the
            // object it answers is null.
            if (QMetaObject::invokeMethod(w, operacion, Qt::DirectConnection, Q_RETURN_ARG(void*, objeto)))
                return static_cast<DrivFlex*>(objeto);
        }
    }
    return nullptr;
}

// Libraries whose objects are still in use. Unloading one would take away the code behind those
// objects' methods, so they stay here until the static vector is destroyed at the end of the
// program.
std::vector<fx::loader::Library>& sobrevivientes() {
    static std::vector<fx::loader::Library> bibliotecas;
    return bibliotecas;
}

// The Tag of a window, -1 when it has none.
int tag(const QWidget& w) {
    bool ok = false;
    const int t = w.property("Tag").toInt(&ok);
    return ok ? t : -1;
}
} // namespace

// Needs a window whose menus, tool buttons and MDI area already exist, since the lookups happen
// once, here. As a child of the window it is deleted along with it.
AccionesVentana::AccionesVentana(TFluxaraWin& ventana, fx::fluxara::Componentes& componentes)
    : QObject(&ventana), ventana_(ventana), nucleo_(ventana.nucleo()), componentes_(componentes) {
    setObjectName(QStringLiteral("Acciones"));
    const std::pair<const char*, void (AccionesVentana::*)()> kAcciones[] = {
        {"ExportFile1", &AccionesVentana::ExportFile1Click},
        {"EquiposPortatiles", &AccionesVentana::EquiposPortatilesClick},
        {"ExportDBF", &AccionesVentana::ExportDBFClick},
        {"Dialmark1", &AccionesVentana::Dialmark1Click},
        {"MinimizeAll1", &AccionesVentana::MinimizeAll1Click},
        {"CloseAll1", &AccionesVentana::CloseAll1Click},
        {"BarradeHerramientas1", &AccionesVentana::BarradeHerramientas1Click},
        {"Idioma1", &AccionesVentana::Idioma1Click},
        {"Unidades", &AccionesVentana::UnidadesClick},
        {"Help2", &AccionesVentana::Help2Click},
        {"About1", &AccionesVentana::About1Click},
        {"DescartarIncompletos", &AccionesVentana::DescartarIncompletosClick},
        {"ExportFolder", &AccionesVentana::ExportFolderClick},
    };
    // A name without an item is skipped silently, so renaming an item in the window leaves its
    // command dead without an error.
    for (const auto& [nombre, manejador] : kAcciones)
        if (QAction* a = accion(ventana_, nombre))
            connect(a, &QAction::triggered, this, manejador);
    if (QAction* a = accion(ventana_, "PrinterSetUp1"))
        connect(a, &QAction::triggered, &ventana_, &TFluxaraWin::PrinterSetUp1Click);
    QMdiArea* area = ventana_.areaMdi();
    if (QAction* a = accion(ventana_, "Cascada1"))
        connect(a, &QAction::triggered, area, &QMdiArea::cascadeSubWindows);
    if (QAction* a = accion(ventana_, "Tile1"))
        connect(a, &QAction::triggered, area, &QMdiArea::tileSubWindows);
    if (QAction* a = accion(ventana_, "ArrangeIcons1"))
        connect(a, &QAction::triggered, area, &QMdiArea::tileSubWindows);
    if (auto* menu = ventana_.findChild<QMenu*>(QStringLiteral("Windows1")))
        connect(menu, &QMenu::aboutToShow, this, &AccionesVentana::Windows1Click);
    // The view catalogue's entries in the Graphs menu and the context menu, and the view buttons.
    for (const char* nombre : {"Graficas2", "PopupMenu1"})
        if (auto* menu = ventana_.findChild<QMenu*>(QString::fromLatin1(nombre)))
            connect(menu, &QMenu::triggered, this, [this](QAction* item) {
                // Entries that open a view carry its name as a string; the other items of these
                // menus have their own handlers and must not be taken for views.
                if (item->data().typeId() == QMetaType::QString)
                    ventana_.AbrirVista(item->data().toString());
            });
    // These buttons carry no data: the text shown at the moment of the click is passed as the
    // view's name, so changing a caption also changes what is asked for.
    for (const char* nombre : {"ToolButton9", "ToolButton10", "ToolButton11", "ToolButton12", "ToolButton16",
                               "ToolButton2"})
        if (auto* b = ventana_.findChild<QToolButton*>(QString::fromLatin1(nombre)))
            connect(b, &QToolButton::clicked, this, [this, b] { ventana_.AbrirVista(b->text()); });
}

// Defined here, where fx::help::File is a complete type; the header only declares it, and the
// unique_ptr could not delete it there.
AccionesVentana::~AccionesVentana() = default;

void AccionesVentana::Imprimir(QMdiArea& area) {
    QMdiSubWindow* activa = area.activeSubWindow();
    if (!activa) {
        error(kNadaQueImprimir);
        return;
    }
    // The tag is tested first, so a window that is not a view is never asked for an object. A view
    // that yields none gets the same message.
    DrivFlex* objeto = tag(*activa) == kTagVista ? objetoDeVista(*activa) : nullptr;
    if (!objeto) {
        error(kNoSoportada);
        return;
    }
    fx::fluxara::protegido([&] {
        Comando imprimir(kImprimir);
        TValorMultiple resultados;
        objeto->ProgCom(&imprimir, &resultados, 0, nullptr);
    });
    // Gives back the reference that objetoDeVista obtained; without this each print would leave
    // the view's object with one holder too many.
    fx::fluxara::soltar(objeto);
}

void AccionesVentana::usarUnaVez(const char* biblioteca, bool conListaDrivers) {
    // Declared outside the guarded block because its fate is decided after the object's: it is
    // either moved to the survivors or freed below.
    fx::loader::Library lib;
    void* entrada = componentes_.cargar(biblioteca, kSimboloFabrica, lib, nullptr);
    if (!entrada)
        return;
    const bool hecho = fx::fluxara::protegido([&] {
        auto fabrica = reinterpret_cast<FabricaObjeto>(entrada);
        DrivFlex* objeto = fabrica(nullptr, nucleo_.Monitores(), conListaDrivers ? nucleo_.ListaDrivers() : nullptr);
        // DecRef tells whether this was the last reference, and the deletion is then left to the
        // caller. It has to happen while the library is still loaded, since the destructor's code
        // lives there.
        const bool ultimo = objeto && objeto->DecRef();
        if (ultimo)
            delete objeto;
        // An object that still has holders keeps its library for the rest of the run.
        if (objeto && !ultimo)
            sobrevivientes().push_back(std::move(lib));
    });
    // A library moved to the survivors must not be freed here, which the loaded test rules out.
    // When the factory answers null, nothing was moved and the library is freed as usual. After a
    // failure inside the block it is not handed to liberar.
    if (hecho && lib.isLoaded())
        componentes_.liberar(lib, biblioteca);
}

void AccionesVentana::ExportFile1Click() { usarUnaVez("Linepump.qlx", true); }

void AccionesVentana::EquiposPortatilesClick() { usarUnaVez("Fieldkit.qlx", false); }

// Unlike the plug-ins of one use, this library belongs to the core, so it is neither loaded nor
// freed here. The command does nothing when the library or its factory is absent.
void AccionesVentana::ExportDBFClick() {
    const fx::loader::Library& dbf = nucleo_.bibliotecaExportDBF();
    auto* fabrica = dbf.isLoaded() ? dbf.entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica) : nullptr;
    if (!fabrica)
        return;
    fx::fluxara::protegido([&] {
        DrivFlex* objeto = fabrica(nullptr, nucleo_.Monitores(), nucleo_.ListaDrivers());
        // The factory call does the whole job; the object it leaves is not needed afterwards.
        fx::fluxara::soltar(objeto);
    });
}

void AccionesVentana::Dialmark1Click() {
    // By its absolute path in the program folder only: never a program of the current folder or of PATH.
    const std::string ruta = fx::files::programFile("dialmark");
    // An empty path is caught before any start is tried and shares the message of a failed start.
    // Started detached, the program keeps running after this one ends.
    if (ruta.empty() || !QProcess::startDetached(QString::fromStdString(ruta), {}))
        error(kSinDialmark, kLargoDialmark);
}

void AccionesVentana::Windows1Click() {
    // The sender is the menu when its signal made the call; a direct call has none, hence the
    // lookup by name.
    auto* menu = qobject_cast<QMenu*>(sender());
    if (!menu)
        menu = ventana_.findChild<QMenu*>(QStringLiteral("Windows1"));
    if (!menu)
        return;
    const QList<QAction*> items = menu->actions();
    // Drops what the previous opening added, the separator included: with three windows listed
    // there are 5 + 1 + 3 items, and indexes 5 to 8 go. The loop walks a copy of the list, so
    // removals do not shift the indexes. A command added to the fixed part must be counted in
    // kComandosVentanas, or it would be removed here.
    for (int i = kComandosVentanas; i < items.size(); ++i) {
        menu->removeAction(items[i]);
        items[i]->deleteLater();
    }
    // This order ends with the window activated last, which is why the loop below runs backwards
    // and ticks the last index: of three windows, index 2 comes first with the mark.
    const QList<QMdiSubWindow*> hijas = ventana_.areaMdi()->subWindowList(QMdiArea::ActivationHistoryOrder);
    if (hijas.isEmpty())
        return;
    menu->addSeparator()->setObjectName(QStringLiteral("SeparadorVentanas"));
    // The active window first, as the platform lists MDI children.
    for (int i = static_cast<int>(hijas.size()) - 1; i >= 0; --i) {
        QAction* item = menu->addAction(hijas[i]->windowTitle());
        // Stored as a plain QObject pointer, the type ActivateWindow asks the variant for; another
        // type here would give it null.
        item->setData(QVariant::fromValue(static_cast<QObject*>(hijas[i])));
        item->setCheckable(true);
        item->setChecked(i == hijas.size() - 1);
        connect(item, &QAction::triggered, this, &AccionesVentana::ActivateWindow);
    }
}

void AccionesVentana::ActivateWindow() {
    auto* item = qobject_cast<QAction*>(sender());
    auto* hija = item ? qobject_cast<QMdiSubWindow*>(item->data().value<QObject*>()) : nullptr;
    if (hija && ventana_.areaMdi()->subWindowList().contains(hija)) {
        // Takes the window out of its minimised or maximised state before it is activated.
        hija->showNormal();
        ventana_.areaMdi()->setActiveSubWindow(hija);
    }
}

void AccionesVentana::MinimizeAll1Click() {
    // Twice: the list can change its order while windows are minimised.
    for (int vuelta = 0; vuelta < 2; ++vuelta)
        for (QMdiSubWindow* hija : ventana_.areaMdi()->subWindowList())
            hija->showMinimized();
}

void AccionesVentana::CloseAll1Click() { ventana_.CerrarVistas(); }

void AccionesVentana::BarradeHerramientas1Click() {
    auto* barra = ventana_.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    if (!barra)
        return;
    barra->setVisible(!barra->isVisible());
    // The trigger may have flipped the mark by itself, so it is set again from the visibility the
    // bar really has.
    if (QAction* a = accion(ventana_, "BarradeHerramientas1"))
        a->setChecked(barra->isVisible());
}

void AccionesVentana::Idioma1Click() {
    int resultado = 0;
    {
        // The inner block destroys the dialog before the restart question appears and before the
        // window is closed; only its result is carried out.
        TFIdiomas dialogo(&ventana_);
        dialogo.exec();
        resultado = dialogo.resultado();
    }
    if (resultado != TFIdiomas::Cambiado)
        return;
    if (fx::messages::askYesNo(textos().text(kReiniciar), textos().text(kAviso), fx::messages::Kind::Warning)) {
        // Set ahead of close(), so that whatever runs during the closing already finds it.
        // Answering no leaves the program running without a restart.
        nucleo_.ReiniciarAlCerrar = true;
        ventana_.close();
    }
}

void AccionesVentana::UnidadesClick() {
    // The dialog's result is not needed, because it stores the chosen units itself on OK.
    TWUnidades dialogo(&ventana_);
    dialogo.exec();
}

void AccionesVentana::Help2Click() {
    TAboutBox caja(&ventana_);
    caja.exec();
}

void AccionesVentana::About1Click() {
    // The help object is made once and reused, together with the file path and texts it was given
    // at that time.
    if (!ayuda_) {
        const std::string nombre = textos().text(fx::fluxara::txt::kFicheroAyuda);
        std::string ruta = nombre.empty() ? std::string() : fx::files::programFile(nombre);
        // When the file is not found, the path it would have in the program folder is used, so the
        // help object still receives a full name. An empty name leaves the path empty.
        if (ruta.empty() && !nombre.empty())
            ruta = fx::files::programFolder() + "/" + nombre;
        ayuda_ = std::make_unique<fx::help::File>(
            ruta, [](const std::string& r) { QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(r))); },
            textos().text(kAyudaNoInstalada), fx::fluxara::TextoMarca(fx::fluxara::oem::kProducto));
    }
    ayuda_->show(0);
}

void AccionesVentana::DescartarIncompletosClick() {
    QAction* a = accion(ventana_, "DescartarIncompletos");
    if (!a)
        return;
    // The item is checkable: the trigger has already flipped its mark.
    fx::settings::Key::create(fx::settings::Scope::User, fx::fluxara::kClaveFluxara)
        .writeDword("DESCARTARINCOMPLETOS", a->isChecked() ? 1 : 0);
}

void AccionesVentana::ExportFolderClick() {
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, fx::fluxara::kClaveFluxara);
    TBrowseFolder dialogo(&ventana_);
    // Without a stored folder both this choice and the text export start in the user's documents folder.
    std::string inicio = fx::files::documentsFolder();
    // A key created just now cannot hold a folder, so the read is skipped. Whenever no value is
    // found, the default is written at once, and it therefore stays stored even if the dialog is
    // then cancelled.
    if (auto guardada = clave.createdNow() ? std::nullopt : clave.readString("EXPORTPATH"))
        inicio = *guardada;
    else
        clave.writeString("EXPORTPATH", inicio);
    dialogo.PonerCarpeta(QString::fromStdString(inicio));
    // An accepted dialog with no folder chosen counts as a cancel, so an empty path never replaces
    // the stored one.
    if (dialogo.exec() == QDialog::Accepted && !dialogo.carpeta().isEmpty())
        clave.writeString("EXPORTPATH", dialogo.carpeta().toStdString());
}
