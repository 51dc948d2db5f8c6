/*
 * Runs the main window: the menus, the tool bar and the MDI area with the views, while nucleo_
 * holds the program's logic. crearComponentes makes the actions and buttons under names, and the
 * other methods look them up by name. Files come from the dialog, a drop or the recent-files menu;
 * each of these routes calls SincronizarFicheros, then AbrirFicheros, and on success offers the
 * wizard, whose choice can open a view. The visibility of Abrir1 doubles as the mark of the
 * complete or reduced state. The command line is processed after the first show, and closing ends
 * in nucleo_.cerrar.
 */
#include "main/TFluxaraWin.h"

#include "framework/driver/DrivFlex.h"
#include "main/TFluxara.h"
#include "main/TWWizzard.h"
#include "main/acciones.h"
#include "main/automatizacion.h"
#include "main/catalogo.h"
#include "main/excepciones.h"
#include "platform/oem/oem.h"
#include "main/textos.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/ui/icons.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>

using fx::fluxara::Posicion;
using fx::fluxara::textos;

namespace {
// Captions are read into buffers of 38 bytes.
constexpr size_t kLargoRotulo = 38;
// Kinds of MDI children (their "Tag"): the view windows of the plug-ins and the list viewer.
constexpr int kTagVista = 2;
constexpr int kTagListaFicheros = 3;
const char* const kPropiedadTag = "Tag";

QString rotulo(int id) { return QString::fromStdString(textos().load(id, kLargoRotulo)); }

struct Item {
    const char* nombre;
    int texto; // string id; 0 for a separator
};

// The view buttons, by the Graf.feg id they serve.
const char* const kBotonesVista[] = {"ToolButton9", "ToolButton10", "ToolButton11",
                                     "ToolButton12", "ToolButton16", "ToolButton2"};

// Hidden in the state Reducido, shown in Completo (the other items keep their state).
const char* const kItemsCompletos[] = {"Abrir1", "ExportFile1", "ListaFicheros1", "N1", "N2", "N3", "N4",
                                       "N6", "BarradeHerramientas1", "Unidades"};
// This list is longer by ExportDBF, Dialmark1 and EquiposPortatiles. Those are hidden without
// condition, but MostrarMenus shows them again only if their own checks pass, so they must not be
// added to kItemsCompletos.
const char* const kItemsReducidos[] = {"Abrir1", "ExportDBF", "Dialmark1", "EquiposPortatiles", "ExportFile1",
                                       "ListaFicheros1", "N1", "N2", "N3", "N4", "N6", "BarradeHerramientas1",
                                       "Unidades"};

// A file of the program folder that can be opened for reading.
bool legible(std::string_view nombre) {
    // An empty path or a negative size counts as not legible; a file of size 0 passes.
    const std::string ruta = fx::files::programFile(nombre);
    return !ruta.empty() && fx::files::fileSize(ruta) >= 0;
}

// The communications program is offered when it is installed beside this one and the system scope marks its
// installation (read only: a user's program never creates machine-wide keys).
bool ExisteDialmark() {
    if (!legible("dialmark"))
        return false;
    auto clave = fx::settings::Key::open(fx::settings::Scope::Machine, fx::fluxara::kClaveFluxara);
    // The value only has to exist: neither its type nor its content matters. A key that cannot be
    // opened counts as not installed.
    return clave && clave.type("Dialmark") != fx::settings::Type::Missing;
}

bool ExistePortatiles() { return legible("Fieldkit.qlx"); }

// "Files STD (*.STD)|*.STD|...|All Files (*.*)|*.*" as the name filters of a Qt file dialog.
QStringList filtrosDialogo(const std::string& filtro) {
    // The parts come in pairs of caption and pattern; a last part without a partner is dropped. Qt
    // reads the patterns from the parentheses, so they are added when the caption lacks them:
    // "Text|*.TXT" becomes "Text (*.TXT)", while "Files STD (*.STD)|*.STD" keeps its caption as it
    // is.
    const QStringList partes = QString::fromStdString(filtro).split(QLatin1Char('|'));
    QStringList filtros;
    for (int i = 0; i + 1 < partes.size(); i += 2) {
        const QString patron = QLatin1Char('(') + partes[i + 1] + QLatin1Char(')');
        filtros << (partes[i].endsWith(patron) ? partes[i] : partes[i] + QLatin1Char(' ') + patron);
    }
    return filtros;
}

std::string rutaNativa(const QString& ruta) { return QFile::encodeName(ruta).toStdString(); }

// A path as a menu caption: '&' would be taken for an accelerator.
QString comoRotulo(const std::string& ruta) {
    return QFile::decodeName(QByteArray::fromStdString(ruta)).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The wizard's choices that open views, by the tool button whose caption they open.
const char* const kBotonDeOrden[] = {"ToolButton10", "ToolButton9", "ToolButton16",
                                     "ToolButton11", "ToolButton12", "ToolButton2"};
} // namespace

TFluxaraWin::TFluxaraWin(std::vector<std::string> argumentos, fx::fluxara::Componentes& componentes,
                         int periodoSplash_ms, QWidget* propietario)
    : QMainWindow(propietario), nucleo_(*this, componentes, std::move(argumentos)) {
    // The widgets come first, because methods such as TraducirMenus and construirMenusVistas look
    // their items up in acciones_ and botones_. The splash period has to be set before construir
    // runs; its answer is kept in construida_.
    crearComponentes();
    new AccionesVentana(*this, componentes);
    nucleo_.setPeriodoSplash(periodoSplash_ms);
    construida_ = nucleo_.construir(this);
}

// closeEvent may have called cerrar already, so cerrar has to bear a second call.
TFluxaraWin::~TFluxaraWin() { nucleo_.cerrar(); }

void TFluxaraWin::crearComponentes() {
    setObjectName(QStringLiteral("TFluxaraWin"));
    setWindowIcon(fx::ui::programIcon(fx::ui::Program::Fluxara));
    setMinimumSize(320, 200);
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MDIArea"));
    mdi_->setBackground(Qt::white);
    setCentralWidget(mdi_);

    // The string id serves here only to tell a separator (0) from a command. The caption is set
    // later by TraducirMenus from its own table, so a new command needs an entry there too. Names
    // must be unique across all menus, since they are the keys of acciones_.
    auto nuevaAccion = [this](QMenu* menu, const Item& item) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(item.nombre));
        if (item.texto == 0)
            a->setSeparator(true);
        menu->addAction(a);
        acciones_[item.nombre] = a;
        return a;
    };
    auto nuevoMenu = [this](const char* nombre) {
        auto* m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(nombre));
        menuBar()->addMenu(m);
        return m;
    };

    Ficheros1 = nuevoMenu("Ficheros1");
    for (const Item& i : {Item{"Abrir1", 63025}, Item{"Dialmark1", 1707}, Item{"EquiposPortatiles", 61043},
                          Item{"N3", 0}, Item{"PrinterSetUp1", 63009}, Item{"N4", 0}, Item{"ExportFile1", 63014},
                          Item{"N1", 0}, Item{"ListaFicheros1", 63005}, Item{"N2", 0}, Item{"Exit1", 63015}})
        nuevaAccion(Ficheros1, i);
    // The program's own keys first, then the desktop's standard ones for the same commands; where the desktop's
    // scheme names none (a Windows-like one has no Quit) the usual Linux key.
    auto teclas = [this](const char* nombre, QKeySequence propia, QKeySequence::StandardKey estandar,
                         QKeySequence habitual) {
        QList<QKeySequence> lista;
        if (!propia.isEmpty())
            lista << propia;
        // The order matters, as Qt shows the first shortcut of the list in the menu. Exit1 gets
        // F10, then the desktop's keys for Quit, or Ctrl+Q if it names none. The contains check
        // below keeps a key from being listed twice, as when F1 is both About1's own key and the
        // desktop's help key.
        QList<QKeySequence> delEscritorio = QKeySequence::keyBindings(estandar);
        if (delEscritorio.isEmpty())
            delEscritorio << habitual;
        for (const QKeySequence& k : delEscritorio)
            if (!lista.contains(k))
                lista << k;
        accion(nombre)->setShortcuts(lista);
    };
    teclas("Abrir1", {}, QKeySequence::Open, Qt::CTRL | Qt::Key_O);
    teclas("PrinterSetUp1", {}, QKeySequence::Print, Qt::CTRL | Qt::Key_P);
    teclas("Exit1", Qt::Key_F10, QKeySequence::Quit, Qt::CTRL | Qt::Key_Q);
    connect(accion("Exit1"), &QAction::triggered, this, &QWidget::close);

    Graficas2 = nuevoMenu("Graficas2");

    Options1 = nuevoMenu("Options1");
    for (const Item& i : {Item{"BarradeHerramientas1", 63035}, Item{"N6", 0}, Item{"Unidades", 61050},
                          Item{"Idioma1", 63003}, Item{"ExportDBF", 63053}, Item{"N8", 0},
                          Item{"DescartarIncompletos", fx::fluxara::txt::kDescartarIncompletos},
                          Item{"ExportFolder", fx::fluxara::txt::kCarpetaExportacion}})
        nuevaAccion(Options1, i);
    accion("BarradeHerramientas1")->setCheckable(true);
    accion("BarradeHerramientas1")->setChecked(true);
    accion("DescartarIncompletos")->setCheckable(true);
    accion("DescartarIncompletos")->setChecked(true);

    Windows1 = nuevoMenu("Windows1");
    for (const Item& i : {Item{"Cascada1", 63020}, Item{"Tile1", 63013}, Item{"ArrangeIcons1", 63022},
                          Item{"MinimizeAll1", 63006}, Item{"CloseAll1", 63034}})
        nuevaAccion(Windows1, i);

    Help1 = nuevoMenu("Help1");
    nuevaAccion(Help1, {"About1", 63002});
    nuevaAccion(Help1, {"Help2", 63023});
    teclas("About1", Qt::Key_F1, QKeySequence::HelpContents, Qt::Key_F1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    nuevaAccion(PopupMenu1, {"ListaFicheroa1", 63005});
    nuevaAccion(PopupMenu1, {"AbrirFichero1", 63024});
    mdi_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mdi_, &QWidget::customContextMenuRequested, this, [this](const QPoint& donde) {
        if (menuContextual_)
            PopupMenu1->popup(mdi_->mapToGlobal(donde));
    });

    ToolBar1 = addToolBar(QString());
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setIconSize(QSize(22, 22));
    ToolBar1->setMovable(false);
    // botones_ keeps the action that addWidget returns, not the button. A widget in a QToolBar has
    // to be shown and hidden through that action, which is what verBoton does.
    auto nuevoBoton = [this](const char* nombre, const QIcon& icono) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setMinimumSize(25, 25);
        b->setIcon(icono);
        botones_[nombre] = ToolBar1->addWidget(b);
    };
    using fx::ui::icon;
    const std::pair<const char*, QIcon> kBarra[] = {
        {"ToolButton1", icon("document-open")},
        {"Print", icon("document-print")},
        {"", {}},
        {"ToolButton15", icon("view-list-details")},
        {"ToolButton4", icon("document-save-as")},
        {"", {}},
        {"ToolButton9", icon("x-office-spreadsheet")},
        {"ToolButton10", icon("office-chart-line")},
        {"ToolButton16", icon("text-x-generic")},
        {"ToolButton11", icon("office-chart-bar")},
        {"ToolButton12", icon("security-high")},
        {"ToolButton2", icon("document-export")},
        {"", {}},
        {"ToolButton14", fx::ui::programIcon(fx::ui::Program::Dialmark)},
        {"ToolButton17", icon("drive-removable-media")}};
    for (const auto& [nombre, icono] : kBarra) {
        if (*nombre)
            nuevoBoton(nombre, icono);
        else
            ToolBar1->addSeparator();
    }
    // The menu items share the pictures of their buttons.
    for (const auto& [nombre, deBoton] : {std::pair{"Abrir1", "ToolButton1"}, std::pair{"AbrirFichero1", "ToolButton1"},
                                        std::pair{"PrinterSetUp1", "Print"}, std::pair{"ListaFicheros1", "ToolButton15"},
                                        std::pair{"ListaFicheroa1", "ToolButton15"},
                                        std::pair{"ExportFile1", "ToolButton4"}, std::pair{"Dialmark1", "ToolButton14"},
                                        std::pair{"EquiposPortatiles", "ToolButton17"}})
        accion(nombre)->setIcon(boton(deBoton)->icon());
    accion("Exit1")->setIcon(icon("application-exit"));
    accion("About1")->setIcon(icon("help-contents"));
    accion("Help2")->setIcon(icon("help-about"));
    accion("Unidades")->setIcon(icon("configure"));
    auto sigue = [this](const char* nombreBoton, const char* nombreAccion) {
        connect(boton(nombreBoton), &QToolButton::clicked, accion(nombreAccion), &QAction::trigger);
    };
    sigue("ToolButton1", "Abrir1");
    sigue("Print", "PrinterSetUp1");
    sigue("ToolButton15", "ListaFicheros1");
    sigue("ToolButton4", "ExportFile1");
    sigue("ToolButton14", "Dialmark1");
    sigue("ToolButton17", "EquiposPortatiles");

    connect(accion("Abrir1"), &QAction::triggered, this, &TFluxaraWin::Abrir1Click);
    connect(accion("AbrirFichero1"), &QAction::triggered, this, &TFluxaraWin::Abrir1Click);
    connect(accion("ListaFicheros1"), &QAction::triggered, this, &TFluxaraWin::ListaFicheros1Click);
    connect(accion("ListaFicheroa1"), &QAction::triggered, this, &TFluxaraWin::ListaFicheros1Click);
}

// An unknown name throws here, whereas boton answers a null pointer for one.
QAction* TFluxaraWin::accion(const char* nombre) const { return acciones_.at(nombre); }

QToolButton* TFluxaraWin::boton(const char* nombre) const {
    return ToolBar1->findChild<QToolButton*>(QString::fromLatin1(nombre));
}

void TFluxaraWin::verBoton(const char* nombre, bool visible) { botones_.at(nombre)->setVisible(visible); }

// No separate flag holds the state: OcultarMenus hides Abrir1 and MostrarMenus shows it. Hiding
// that item for another reason would also make the window refuse dropped files.
bool TFluxaraWin::completo() const { return accion("Abrir1")->isVisible(); }

void TFluxaraWin::TraducirMenus() {
    setWindowTitle(QString::fromStdString(fx::fluxara::TextoMarca(fx::fluxara::oem::kProducto)));
    Ficheros1->setTitle(rotulo(63000));
    Graficas2->setTitle(rotulo(63001));
    Options1->setTitle(rotulo(63008));
    Windows1->setTitle(rotulo(63018));
    Help1->setTitle(rotulo(63002));
    static const std::pair<const char*, int> kRotulos[] = {
        {"Abrir1", 63025},         {"PrinterSetUp1", 63009}, {"ExportFile1", 63014},
        {"ListaFicheros1", 63005}, {"Exit1", 63015},         {"BarradeHerramientas1", 63035},
        {"Unidades", 61050},       {"Idioma1", 63003},       {"ExportDBF", 63053},
        {"Cascada1", 63020},       {"Tile1", 63013},         {"ArrangeIcons1", 63022},
        {"MinimizeAll1", 63006},   {"CloseAll1", 63034},     {"About1", 63002},
        {"Help2", 63023},          {"ListaFicheroa1", 63005}, {"AbrirFichero1", 63024},
        {"DescartarIncompletos", fx::fluxara::txt::kDescartarIncompletos},
        {"ExportFolder", fx::fluxara::txt::kCarpetaExportacion}};
    for (const auto& [nombre, id] : kRotulos)
        accion(nombre)->setText(rotulo(id));
    // The same two texts serve below as tool tips, where no accelerator is wanted, so the '&' is
    // added only for the menu.
    accion("Dialmark1")->setText(QStringLiteral("&") + rotulo(fx::fluxara::txt::kModuloComunicaciones));
    accion("EquiposPortatiles")->setText(QStringLiteral("&") + rotulo(fx::fluxara::txt::kEquiposPortatiles));

    static const std::pair<const char*, int> kPistas[] = {
        {"ToolButton1", 63026},  {"Print", 63044},        {"ToolButton15", 63045}, {"ToolButton4", 63029},
        {"ToolButton9", 63036},  {"ToolButton10", 63037}, {"ToolButton16", 63050}, {"ToolButton11", 63040},
        {"ToolButton12", 63043}, {"ToolButton2", 63056},  {"ToolButton14", fx::fluxara::txt::kModuloComunicaciones},
        {"ToolButton17", fx::fluxara::txt::kEquiposPortatiles}};
    for (const auto& [nombre, id] : kPistas) {
        QToolButton* b = boton(nombre);
        b->setToolTip(rotulo(id));
        // A view button's caption names its Graf.feg entry and comes from there.
        if (std::find(std::begin(kBotonesVista), std::end(kBotonesVista), std::string_view(nombre)) ==
            std::end(kBotonesVista))
            b->setText(rotulo(id));
    }

    verBoton("ToolButton14", ExisteDialmark());
    // This asks the tool bar's action, not the button widget. The action keeps its own visible
    // flag, so the answer is right even while the tool bar or the whole window is not on screen.
    accion("Dialmark1")->setVisible(botones_.at("ToolButton14")->isVisible());
    verBoton("ToolButton17", ExistePortatiles());
    accion("EquiposPortatiles")->setVisible(botones_.at("ToolButton17")->isVisible());
}

// Enters the reduced state. The menus Ficheros1, Options1 and Windows1 stay, but Ficheros1 keeps
// little more than the printer and exit commands. Without Abrir1, completo answers false from here
// on.
void TFluxaraWin::OcultarMenus() {
    if (menuUltimos_)
        menuUltimos_->menuAction()->setVisible(false);
    ToolBar1->setVisible(false);
    Graficas2->menuAction()->setVisible(false);
    Help1->menuAction()->setVisible(false);
    for (const char* nombre : kItemsReducidos)
        accion(nombre)->setVisible(false);
    menuContextual_ = false;
}

void TFluxaraWin::MostrarMenus() {
    if (menuUltimos_)
        menuUltimos_->menuAction()->setVisible(true);
    menuContextual_ = true;
    ToolBar1->setVisible(true);
    Graficas2->menuAction()->setVisible(true);
    Help1->menuAction()->setVisible(true);
    // These three items depend on what is installed or can be loaded, so they are checked again at
    // each call instead of being shown with the list below.
    accion("ExportDBF")->setVisible(CargarExportDBF());
    verBoton("ToolButton14", ExisteDialmark());
    accion("Dialmark1")->setVisible(botones_.at("ToolButton14")->isVisible());
    verBoton("ToolButton17", ExistePortatiles());
    accion("EquiposPortatiles")->setVisible(botones_.at("ToolButton17")->isVisible());
    for (const char* nombre : kItemsCompletos)
        accion(nombre)->setVisible(true);
}

bool TFluxaraWin::CargarExportDBF() { return nucleo_.CargarExportDBF(); }

void TFluxaraWin::CerrarVistas() {
    // The list is a copy, so closing children does not disturb the loop. A child without a numeric
    // Tag leaves ok false and stays open.
    const QList<QMdiSubWindow*> hijas = mdi_->subWindowList();
    for (QMdiSubWindow* hija : hijas) {
        bool ok = false;
        int tag = hija->property(kPropiedadTag).toInt(&ok);
        if (ok && (tag == kTagVista || tag == kTagListaFicheros))
            hija->close();
    }
}

void TFluxaraWin::Alzar() {
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

bool TFluxaraWin::descartarIncompletos() const { return accion("DescartarIncompletos")->isChecked(); }

void TFluxaraWin::DialogoAbrir() {
    QFileDialog dialogo(this);
    dialogo.setObjectName(QStringLiteral("OpenDialog1"));
    dialogo.setFileMode(QFileDialog::ExistingFiles);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filtros = filtrosDialogo(nucleo_.TablaFicheros() ? nucleo_.TablaFicheros()->DameFiltro()
                                                                       : fx::fluxara::textos().text(
                                                                             fx::fluxara::txt::kTodosFicheros));
    dialogo.setNameFilters(filtros);
    // Filter numbers count from 1: the second filter is stored as 2 and read back as filtros[1]. A
    // number outside the list, such as 0 or one left from a longer list, selects nothing and the
    // dialog keeps its default.
    const int indice = nucleo_.UltimoFiltro(-1);
    if (indice >= 1 && indice <= filtros.size())
        dialogo.selectNameFilter(filtros[indice - 1]);
    if (!carpetaAbrir_.isEmpty())
        dialogo.setDirectory(carpetaAbrir_);
    const bool elegidos = dialogo.exec() == QDialog::Accepted;
    // This runs after a cancelled dialog too, and in any case before AbrirFicheros, the order that
    // SoltarFicheros and Action1Execute also keep.
    nucleo_.SincronizarFicheros();
    const QStringList ficheros = elegidos ? dialogo.selectedFiles() : QStringList();
    if (ficheros.isEmpty())
        return;
    carpetaAbrir_ = dialogo.directory().absolutePath();
    nucleo_.UltimoFiltro(static_cast<int>(filtros.indexOf(dialogo.selectedNameFilter())) + 1);
    std::vector<std::string> rutas;
    for (const QString& f : ficheros)
        rutas.push_back(rutaNativa(f));
    if (nucleo_.AbrirFicheros(rutas, descartarIncompletos()))
        MostrarAsistente();
}

void TFluxaraWin::SoltarFicheros(const std::vector<std::string>& rutas) {
    // dropEvent passes its files on without a look at the state, so the reduced state is enforced
    // here.
    if (!completo())
        return;
    MostrarMenus();
    nucleo_.SincronizarFicheros();
    if (nucleo_.AbrirFicheros(rutas, descartarIncompletos()))
        MostrarAsistente();
}

void TFluxaraWin::dragEnterEvent(QDragEnterEvent* evento) {
    if (completo() && evento->mimeData()->hasUrls())
        evento->acceptProposedAction();
}

void TFluxaraWin::dropEvent(QDropEvent* evento) {
    std::vector<std::string> rutas;
    for (const QUrl& url : evento->mimeData()->urls())
        if (url.isLocalFile())
            rutas.push_back(rutaNativa(url.toLocalFile()));
    evento->acceptProposedAction();
    SoltarFicheros(rutas);
}

void TFluxaraWin::MostrarAsistente() {
    if (nucleo_.cerrado() || !fx::fluxara::OfrecerAsistente())
        return;
    TWWizzard asistente(this);
    if (asistente.exec() == QDialog::Accepted)
        ejecutarOrdenAsistente(asistente.comando());
    // The "do not show" mark is stored after a cancel as well, and only once the chosen command
    // has run.
    fx::fluxara::GuardarNoMostrarAsistente(asistente.noMostrar());
}

void TFluxaraWin::ejecutarOrdenAsistente(int orden) {
    // The order is an index into kBotonDeOrden, and the button's caption is the view's name. Order
    // 0 gives ToolButton10, which stands at position 1 of kBotonesVista and so carries the name of
    // the Graf.feg entry with id 1. If no entry filled the caption, AbrirVista reports that no
    // library was found.
    if (orden >= 0 && orden < static_cast<int>(std::size(kBotonDeOrden)))
        AbrirVista(boton(kBotonDeOrden[orden])->text());
    else if (orden == TWWizzard::ListaFicheros)
        ListaFicheros1Click();
    else if (orden == TWWizzard::Imprimir)
        PrinterSetUp1Click();
}

namespace {
// What an automation run asks of the window.
fx::fluxara::VentanaAcciones accionesVentana(TFluxaraWin& v) {
    // The functions hold a reference to the window, so they must not outlive it; both callers here
    // pass them on for one call.
    return {[&v] { v.MostrarMenus(); }, [&v] { v.MostrarAsistente(); }, [&v] { return v.descartarIncompletos(); }};
}
} // namespace

void TFluxaraWin::ProcesarParametros() { fx::fluxara::ProcesarParametros(nucleo_, accionesVentana(*this)); }

void TFluxaraWin::Action1Execute() {
    auto* item = qobject_cast<QAction*>(sender());
    if (!item)
        return;
    // The path is taken from the item's data, not from its caption, where each '&' is doubled. It
    // is copied before the files are opened, because the recent-files menu and this item may be
    // replaced meanwhile.
    const std::string ruta = item->data().toByteArray().toStdString();
    nucleo_.SincronizarFicheros();
    if (nucleo_.AbrirFicheros({ruta}, descartarIncompletos()))
        MostrarAsistente();
}

void TFluxaraWin::AbrirVista(const QString& nombre) {
    const fx::fluxara::TFileTipe* vistas = nucleo_.TablaGraficas();
    // A missing table and an unknown name both give a null factory and end in the message below.
    FabricaObjeto fabrica = vistas ? vistas->BuscarFabrica(nombre.toStdString()) : nullptr;
    if (!fabrica) {
        // Graf.feg keeps no entry whose library is missing: say so, or the choice would seem to have worked.
        std::fprintf(stderr, "fluxara: no view library is installed for \"%s\"\n", nombre.toUtf8().constData());
        return;
    }
    fx::fluxara::protegido([&] {
        // The view goes to soltar at once: this window keeps no pointer to it.
        DrivFlex* vista = fabrica(nullptr, nucleo_.Monitores(), nucleo_.ListaDrivers());
        fx::fluxara::soltar(vista);
    });
}

void TFluxaraWin::ListaFicheros1Click() {
    FabricaVisor visores = nucleo_.FabricaViewers();
    if (!visores)
        return;
    fx::fluxara::protegido([&] {
        constexpr int kListaFicheros = 4;
        DrivFlex* visor = visores(nucleo_.Monitores(), static_cast<QWidget*>(this), kListaFicheros,
                                  nucleo_.ListaDrivers());
        fx::fluxara::soltar(visor);
    });
}

void TFluxaraWin::PrinterSetUp1Click() { AccionesVentana::Imprimir(*mdi_); }

bool TFluxaraWin::EjecutarAcciones(const std::string& lista) {
    return fx::fluxara::EjecutarAcciones(nucleo_, accionesVentana(*this), lista);
}

void TFluxaraWin::showEvent(QShowEvent* evento) {
    QMainWindow::showEvent(evento);
    // Show events come again whenever the window is hidden and shown, but the command line must be
    // processed once. The zero timer runs FormShow from the event loop, and having this as its
    // context drops the call if the window is destroyed first.
    if (!mostradaUnaVez_) {
        mostradaUnaVez_ = true;
        // After the show has completed, as the form's show handler runs.
        QTimer::singleShot(0, this, [this] { FormShow(); });
    }
}

void TFluxaraWin::FormShow() {
    ProcesarParametros();
    // Read only after ProcesarParametros, which may run commands that ask for the window to close.
    // In that case mostrada is not emitted.
    if (nucleo_.CerrarAlMostrar) {
        close();
        return;
    }
    const QList<QMdiSubWindow*> hijas = mdi_->subWindowList();
    if (hijas.size() == 1 && mdi_->activeSubWindow())
        mdi_->activeSubWindow()->showMaximized();
    emit mostrada();
}

void TFluxaraWin::resizeEvent(QResizeEvent* evento) {
    QMainWindow::resizeEvent(evento);
    FormResize();
}

void TFluxaraWin::FormResize() {
    // A window that has closed offers nothing more.
    if (nucleo_.cerrado())
        return;
    if (nucleo_.PrimerRedimensionado && mdi_->subWindowList().size() > 1)
        mdi_->cascadeSubWindows();
    // Both flags are cleared before the wizard opens. Its exec runs an event loop of its own, in
    // which another resize can call this method again; with the flag still set, a second wizard
    // would open over the first.
    const bool asistente = nucleo_.AsistentePendiente;
    nucleo_.PrimerRedimensionado = false;
    nucleo_.AsistentePendiente = false;
    if (asistente)
        MostrarAsistente();
}

void TFluxaraWin::closeEvent(QCloseEvent* evento) {
    // The close is not open to refusal: the core shuts down first and the event is then accepted.
    // From here on FormResize and MostrarAsistente do nothing.
    nucleo_.cerrar();
    evento->accept();
}

void TFluxaraWin::mostrarSplash() {
    splash_ = new TFluxara(this);
    splash_->show();
    // repaint draws at once, without waiting for the event loop, which may not run while the main
    // window is being built.
    splash_->repaint();
}

void TFluxaraWin::quitarSplash() {
    // Deleting a null pointer does nothing, so a call without a splash, or a second call, has no
    // effect.
    delete splash_;
    splash_ = nullptr;
}

void TFluxaraWin::crearMenuUltimosFicheros() {
    if (menuUltimos_) {
        // Its item may be the one whose click is running.
        Ficheros1->removeAction(menuUltimos_->menuAction());
        menuUltimos_->deleteLater();
        menuUltimos_ = nullptr;
    }
    const fx::fluxara::TLastOpenFiles& ultimos = nucleo_.UltimosFicheros();
    if (ultimos.entradas() < 1)
        return;
    menuUltimos_ = new QMenu(rotulo(63054), this);
    menuUltimos_->setObjectName(QStringLiteral("SubMenu"));
    // The highest number comes first in the menu. An entry that cannot be read is left out, and
    // the object names of the others keep their own numbers, so File3 may be followed by File1.
    for (int n = ultimos.entradas(); n >= 1; --n) {
        std::string ruta;
        if (!ultimos.Leer(n, ruta))
            continue;
        QAction* item = menuUltimos_->addAction(comoRotulo(ruta));
        item->setObjectName(QStringLiteral("File%1").arg(n));
        item->setData(QByteArray::fromStdString(ruta));
        connect(item, &QAction::triggered, this, &TFluxaraWin::Action1Execute);
    }
    const QList<QAction*> items = Ficheros1->actions();
    // The submenu goes in just after the first item, Abrir1. value(1) gives null if there is no
    // second item, and insertMenu then appends.
    Ficheros1->insertMenu(items.value(1), menuUltimos_);
    menuUltimos_->menuAction()->setVisible(completo());
}

void TFluxaraWin::construirMenusVistas(const fx::fluxara::TFileTipe& graficas) {
    // The view buttons start hidden, and only those with a matching entry come back. Entries are
    // appended to the menus without clearing them, so a second call would list them twice.
    for (const char* nombre : kBotonesVista)
        verBoton(nombre, false);
    if (graficas.entradas().empty()) {
        Graficas2->setEnabled(false);
        return;
    }
    PopupMenu1->addSeparator();
    for (const fx::fluxara::TipoFichero& e : graficas.entradas()) {
        const QString nombre = QString::fromStdString(e.nombre);
        QAction* enMenu = Graficas2->addAction(nombre);
        QAction* enContexto = PopupMenu1->addAction(nombre);
        enMenu->setData(nombre);
        enContexto->setData(nombre);
        // The id is the position in kBotonesVista: id 0 fills ToolButton9 and id 5 fills
        // ToolButton2. An entry with an id outside 0 to 5 is offered in the two menus only.
        if (e.id >= 0 && e.id < static_cast<int>(std::size(kBotonesVista))) {
            QToolButton* b = boton(kBotonesVista[e.id]);
            b->setText(nombre);
            verBoton(kBotonesVista[e.id], true);
        }
    }
}

void TFluxaraWin::aceptarFicherosSoltados() { setAcceptDrops(true); }

void TFluxaraWin::colocar(const Posicion& p) {
    // A maximized position sets only the window state; its corners are not applied.
    if (p.maximizada()) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    setWindowState(Qt::WindowNoState);
    move(p.x1, p.y1);
    // The position holds two corners, not a size: (100, 50) and (900, 650) make a window of 800 by
    // 600.
    resize(p.x2 - p.x1, p.y2 - p.y1);
}

Posicion TFluxaraWin::posicionParaGuardar() {
    fx::fluxara::Rectangulo escritorio;
    if (QScreen* pantalla = QGuiApplication::primaryScreen()) {
        // The virtual geometry spans all the screens of the desktop, so a window on a second
        // screen also lies within it. Without a screen the rectangle keeps its initial value.
        const QRect r = pantalla->virtualGeometry();
        escritorio = {r.x(), r.y(), r.width(), r.height()};
    }
    // x and y include the window frame, while width and height do not. colocar restores with move
    // and resize, which measure the same way, so both sides must be changed together.
    return fx::fluxara::posicionAGuardar({x(), y(), width(), height()}, isMaximized(), isMinimized(), escritorio);
}

void TFluxaraWin::marcarDescartarIncompletos(bool marcado) {
    accion("DescartarIncompletos")->setText(rotulo(fx::fluxara::txt::kDescartarIncompletos));
    // setChecked emits toggled if the state changes, but not triggered, so a handler of triggered
    // does not see this call.
    accion("DescartarIncompletos")->setChecked(marcado);
}

void TFluxaraWin::rotularCarpetaExportacion() {
    accion("ExportFolder")->setText(rotulo(fx::fluxara::txt::kCarpetaExportacion));
}

// Waits without blocking the program: timers, painting and other events go on, so code of this
// window can run during the call. User input is held back until the wait is over, and a click
// cannot start a command in the middle of it.
void TFluxaraWin::esperar(int espera_ms) {
    QEventLoop bucle;
    QTimer::singleShot(espera_ms, &bucle, &QEventLoop::quit);
    bucle.exec(QEventLoop::ExcludeUserInputEvents);
}
