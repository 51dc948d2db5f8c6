/*
 * Gives the table windows their common body: toolbar, popup menu, subtitle, list, colours, page
 * step and navigation. A derived table sets the headings with PonerColumnas and the row count with
 * PonerFilas; the list then asks ModeloTabla for cells, and the model asks the window's
 * DameElemento for whole rows, so no table text is stored up front. The navigation buttons change
 * intervalo and call Redibujar, which the derived table answers by loading the page.
 * DistribuirColumnas does the layout by hand, so it has to run after anything that changes the
 * size, the toolbar's visibility or whether the subtitle is empty.
 */
#include "views/tables/TWTablaGenerica.h"

#include "framework/driver/DrivFlex.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/ui/columns.h"
#include "platform/ui/icons.h"
#include "views/shared/ReglasGrafica.h"
#include "views/shared/forms/MarcoVista.h"
#include "views/tables/ReglasTabla.h"
#include "views/tables/TextosGridmill.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QToolBar>

#include <algorithm>

namespace fx::tables {

// The list asks its window for each row it paints; the last row filled is kept, as the view asks cell by cell.
class ModeloTabla : public QAbstractTableModel {
public:
    explicit ModeloTabla(TWTablaGenerica* v) : QAbstractTableModel(v), ventana(v) {}

    // The table is flat: a valid parent is a cell, and cells have no children.
    int rowCount(const QModelIndex& padre) const override { return padre.isValid() ? 0 : filas; }
    int columnCount(const QModelIndex& padre) const override {
        return padre.isValid() ? 0 : static_cast<int>(titulos.size());
    }
    QVariant headerData(int seccion, Qt::Orientation o, int rol) const override {
        if (o == Qt::Horizontal && rol == Qt::DisplayRole && seccion >= 0 && seccion < static_cast<int>(titulos.size()))
            return QString::fromStdString(titulos[seccion]);
        return {};
    }
    QVariant data(const QModelIndex& i, int rol) const override {
        if (!i.isValid() || (rol != Qt::DisplayRole && rol != kRolImagen))
            return {};
        // One DameElemento call serves all the cells of a row as long as the requests stay on that
        // row.
        const TWTablaGenerica::Fila* f = fila(i.row());
        if (f == nullptr)
            return {};
        if (rol == kRolImagen)
            return f->imagen;
        if (i.column() == 0)
            return QString::fromStdString(f->texto);
        // Column 0 is the row's own text, so cell n of the row is shown in column n + 1. A row
        // with fewer cells than headings shows blanks in the rest.
        const size_t c = static_cast<size_t>(i.column() - 1);
        return c < f->celdas.size() ? QString::fromStdString(f->celdas[c]) : QString();
    }

    void ponerTitulos(const std::vector<std::string>& t) {
        beginResetModel();
        titulos = t;
        ultima = -1;
        endResetModel();
    }
    // The reset makes the view drop its selection and ask for the rows again, even when the count
    // is the same, which a change of page needs. A negative count is taken as 0.
    void ponerFilas(int n) {
        beginResetModel();
        filas = std::max(0, n);
        ultima = -1;
        endResetModel();
    }
    // The pointer refers to the single kept row, so it must be used before another row is asked
    // for.
    const TWTablaGenerica::Fila* fila(int r) const {
        if (r != ultima) {
            cache = {};
            if (!ventana->DameElemento(r, cache))
                return nullptr;
            ultima = r;
        }
        return &cache;
    }
    // Makes the next request go to the window again without resetting the model, so the selection
    // and the scroll position stay.
    void olvidar() { ultima = -1; }

    static constexpr int kRolImagen = Qt::UserRole + 1;

private:
    TWTablaGenerica* ventana;
    std::vector<std::string> titulos;
    int filas = 0;
    mutable int ultima = -1;
    mutable TWTablaGenerica::Fila cache;
};

} // namespace fx::tables

namespace {

const char* const kProducto = "Software\\Tessaly\\Fluxara";
const char* const kPropiedades = "Software\\Tessaly\\Fluxara\\PROPIEDADESTD";
const char* const kPropiedadTag = "Tag";
constexpr int kTextoDividirGraficas = 50068;

QString q(const std::string& s) { return QString::fromStdString(s); }

// The low byte is red and the third one blue: 0x102030 gives red 0x30, green 0x20 and blue 0x10.
QColor color(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// A value over its default, written back; one outside [minimo, maximo] keeps the default.
int32_t leerEscribir(const fx::settings::Key& k, const char* nombre, int32_t defecto, int32_t minimo, int32_t maximo) {
    // The write is done even if nothing was wrong, so the key ends up holding the value in force.
    // With limits 0 and 999, a stored 5000 is replaced by the default, not by 999.
    int32_t v = k.dword(nombre, defecto);
    if (v < minimo || v > maximo)
        v = defecto;
    k.writeDword(nombre, v);
    return v;
}

} // namespace

TWTablaGenerica::TWTablaGenerica(QWidget* owner, DrivFlex* tabla_, const fx::strings::Table& textos_)
    : QWidget(nullptr), textos(textos_), tabla(tabla_) {
    setObjectName(QStringLiteral("WTablaGenerica"));
    resize(543, 363);
    setMinimumSize(200, 150);
    setProperty(kPropiedadTag, kTagVista);

    // The bar and the menu are filled before InicializarTextos, which looks up their actions by
    // name to set texts and hints.
    Botones = fx::views::nuevaBarra(this);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));

    auto nuevo = [this](QWidget* donde, const char* nombre, const char* icono, void (TWTablaGenerica::*slot)()) {
        return fx::views::nuevaAccion(this, donde, nombre, icono, slot);
    };
    using T = TWTablaGenerica;
    fx::views::inicioBarraVista(this, Botones);
    nuevo(Botones, "MegaConfig", "view-filter", &T::MegaConfigClick);
    nuevo(Botones, "Grafica", "office-chart-line", &T::GraficaPopUpClick);
    nuevo(Botones, "Exportar", "document-export", &T::ExportarPopUpClick);
    Botones->setContextMenuPolicy(Qt::CustomContextMenu);
    // The bar, the window and the list each ask for a custom menu, so a right click on any of the
    // three opens this same one.
    connect(Botones, &QWidget::customContextMenuRequested, this, [this] { PopupMenu1->popup(QCursor::pos()); });

    nuevo(PopupMenu1, "configurar1", "configure", &T::configurar1Click);
    nuevo(PopupMenu1, "megaconfigurar1", "view-filter", &T::megaconfigurar1Click)
        ->setText(QStringLiteral("&Filtro Norma"));
    nuevo(PopupMenu1, "GraficaPopUp", "office-chart-line", &T::GraficaPopUpClick);
    nuevo(PopupMenu1, "ExportarPopUp", "document-export", &T::ExportarPopUpClick)->setText(QStringLiteral("&Export"));
    fx::views::finMenuVista(this, PopupMenu1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this] { PopupMenu1->popup(QCursor::pos()); });

    Subtitulo = new QLabel(this);
    Subtitulo->setObjectName(QStringLiteral("Subtitulo"));
    Subtitulo->setAlignment(Qt::AlignCenter);
    Subtitulo->setAutoFillBackground(true);
    QFont negrita = Subtitulo->font();
    negrita.setBold(true);
    negrita.setPixelSize(15);
    Subtitulo->setFont(negrita);
    // The height is taken after the bold font is set, as the size hint depends on it, and stays
    // fixed so that DistribuirColumnas can rely on it even while the label is hidden.
    Subtitulo->setFixedHeight(Subtitulo->sizeHint().height() + 6);

    Lista = new QTableView(this);
    Lista->setObjectName(QStringLiteral("Lista"));
    // The model is a child of the window and calls back into it, so it lives no longer than the
    // window does.
    modelo = new fx::tables::ModeloTabla(this);
    Lista->setModel(modelo);
    Lista->setFrameShape(QFrame::NoFrame);
    Lista->setShowGrid(true);
    Lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lista->verticalHeader()->hide();
    Lista->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Lista->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Lista->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Lista, &QWidget::customContextMenuRequested, this, [this] { PopupMenu1->popup(QCursor::pos()); });
    connect(Lista, &QAbstractItemView::doubleClicked, this, [this] { DobleClick(); });

    Salvar = fx::views::dialogoBMP(this);

    InicializarTextos();

    // The widget is created without a parent; it gets its place from owner here, once its contents
    // are built.
    fx::views::colocarVista(this, owner, kTagVista, QSize(543, 363));
}

TWTablaGenerica::~TWTablaGenerica() { BorrarObjetos(); }

void* TWTablaGenerica::DameTabla() {
    if (tabla == nullptr)
        return nullptr;
    // The reference is added on behalf of the caller, who has to release it when done. Without a
    // table the answer is null and nothing is counted.
    tabla->IncRef();
    return tabla;
}

QAction* TWTablaGenerica::accion(const char* nombre) const { return fx::views::accionDe(this, nombre); }

void TWTablaGenerica::sugerencia(const char* nombre, const std::string& texto) {
    fx::views::sugerenciaDe(this, nombre, texto);
}

bool TWTablaGenerica::InicializarTextos() {
    // Besides the buttons and items of every view window.
    static constexpr fx::views::TextoAccion kTextos[] = {
        {"Exportar", 62030, nullptr, 0},
        {"Grafica", 63037, "GraficaPopUp", 30010},
        {nullptr, 0, "VerToolBar", 30009},
    };
    fx::views::ponerTextos(this, textos, kTextos);
    // The step is read before the hints are written, because they show its value.
    LeerPaso();
    ActualizarHintsPaso();
    return true;
}

bool TWTablaGenerica::GuardarBMP(int destino, const std::string& fichero) {
    // The list's client area: the rows and the column headings over them, without frame or scroll bars.
    QRect area = Lista->viewport()->geometry();
    // The vertical header is hidden by the constructor and so adds nothing; a derived table that
    // shows it would get it in the picture. Visibility is asked relative to the list, so it does
    // not depend on the window being on screen.
    for (QWidget* cabecera : {static_cast<QWidget*>(Lista->horizontalHeader()), static_cast<QWidget*>(Lista->verticalHeader())})
        if (cabecera->isVisibleTo(Lista)) area = area.united(cabecera->geometry());
    // The conversion drops the alpha channel, leaving 24 bits per pixel for both the file and the
    // clipboard.
    const QImage imagen = Lista->grab(area).toImage().convertToFormat(QImage::Format_RGB888);
    if (destino == 0)
        return imagen.save(q(fichero), "BMP");
    if (destino == 1) {
        QApplication::clipboard()->setImage(imagen);
        return true;
    }
    return false;
}

void TWTablaGenerica::BorrarObjetos() {
    // Objects go from the last to the first and before the libraries are freed: one whose code
    // lives in a library could not be destroyed after its unloading.
    while (!objetos.empty())
        objetos.pop_back();
    libViewers.free();
    libGraficas.free();
    libTablas.free();
    libExportar.free();
}

std::string TWTablaGenerica::TextoIntervalo(const TTiempo& t, int tipo, bool corchetes, int segundos,
                                            bool diaAnterior) const {
    return fx::tables::TextoIntervalo(t, tipo, corchetes, segundos, diaAnterior, textos);
}

void TWTablaGenerica::SetPaso(const std::string& texto) {
    // Text that gives no number leaves the step, the hints and the stored value as they were.
    const std::optional<int> p = fx::graphs::PasoDeTexto(texto);
    if (!p || *p > 1000)
        return;
    paso = *p;
    ActualizarHintsPaso();
    GuardarPaso();
}

void TWTablaGenerica::ActualizarHintsPaso() {
    // A step of 10 ends the two hints in (-10) and (+10).
    sugerencia("PreviousRudo", textos.text(62025) + " (-" + std::to_string(paso) + ")");
    sugerencia("NextRudo", textos.text(62026) + " (+" + std::to_string(paso) + ")");
}

int32_t TWTablaGenerica::LeerPaso() {
    // The default is set first, so the step is usable even when the key cannot be opened and the
    // answer is 0.
    paso = fx::graphs::kPasoDefecto;
    const fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kProducto);
    if (!k.isOpen())
        return 0;
    paso = leerEscribir(k, "PASOS", fx::graphs::kPasoDefecto, 0, 999);
    return 1;
}

int32_t TWTablaGenerica::GuardarPaso() {
    const fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kProducto);
    // Answers 1 only if the key was opened and the value written; on a failure the step still
    // holds for this window.
    return k.isOpen() && k.writeDword("PASOS", paso) ? 1 : 0;
}

void TWTablaGenerica::LeerPropiedades() {
    const fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kPropiedades);
    int32_t escritorio = fx::graphs::kEscritorioDefecto, fondo = fx::graphs::kFondoDefecto,
            texto = fx::graphs::kTextoDefecto;
    if (k.isOpen()) {
        // Negative colours are out of range, so they go back to the default, and the key is
        // corrected with it. If the key does not open, the three defaults are used and nothing is
        // written.
        escritorio = leerEscribir(k, "Desk Color", escritorio, 0, INT32_MAX);
        fondo = leerEscribir(k, "Back Color", fondo, 0, INT32_MAX);
        texto = leerEscribir(k, "Text Color", texto, 0, INT32_MAX);
    }
    SetColorFondo(fx::graphs::ColorEscritorio(fondo));
    SetColorEscritorio(fx::graphs::ColorEscritorio(escritorio));
    SetColorTexto(fx::graphs::ColorEscritorio(texto));
}

// Sets both palettes from the three colours together, so each setter can call it after changing
// its own. The text colour is shared by the rows and the subtitle, while the subtitle's background
// takes the desk colour; that one shows because the label fills its own background.
void TWTablaGenerica::aplicarColores() {
    QPalette p = Lista->palette();
    p.setColor(QPalette::Base, color(colorFondo));
    p.setColor(QPalette::Text, color(colorTexto));
    Lista->setPalette(p);
    QPalette s = Subtitulo->palette();
    s.setColor(QPalette::Window, color(colorEscritorio));
    s.setColor(QPalette::WindowText, color(colorTexto));
    Subtitulo->setPalette(s);
}

void TWTablaGenerica::SetColorFondo(int32_t c) {
    colorFondo = c;
    aplicarColores();
}

void TWTablaGenerica::SetColorEscritorio(int32_t c) {
    colorEscritorio = c;
    aplicarColores();
}

void TWTablaGenerica::SetColorTexto(int32_t c) {
    colorTexto = c;
    aplicarColores();
}

void TWTablaGenerica::DistribuirColumnas(int numColumnas, const int* anchos) {
    int arriba = 0;
    // isHidden tells whether the bar was hidden on purpose; isVisible would also be false before
    // the window is first shown, and the layout made in a constructor would leave out the bar.
    if (!Botones->isHidden()) {
        arriba = Botones->sizeHint().height();
        Botones->setGeometry(0, 0, width(), arriba);
    }
    // arriba adds up the heights in use: with a bar of 30 and a subtitle of 25, a window 371 high
    // leaves the list at 55 with a height of 316. An empty subtitle takes no room, and the height
    // never goes below 0.
    Subtitulo->setGeometry(0, arriba, width(), Subtitulo->height());
    if (Subtitulo->text().isEmpty()) {
        Subtitulo->hide();
    } else {
        Subtitulo->show();
        arriba += Subtitulo->height();
    }
    Lista->setGeometry(0, arriba, width(), std::max(0, height() - arriba));
    // With no shares given the column widths stay as they are; the callers that change the layout
    // alone use this.
    if (anchos == nullptr)
        return;
    // While this flag is set, tables that test it in DameElemento answer no rows, so none are
    // computed for widths still changing. It has to be cleared before the columns are widened to
    // their contents below, which needs the rows again.
    actualizando = true;
    Lista->setUpdatesEnabled(false);
    Lista->horizontalScrollBar()->setValue(0);
    // The list may have no width yet, in which case the window's own is shared out.
    const int w = Lista->viewport()->width() > 0 ? Lista->viewport()->width() : width();
    const std::vector<int> c = fx::tables::AnchosColumnas(w, numColumnas, anchos);
    for (int i = 0; i < static_cast<int>(c.size()); ++i)
        Lista->setColumnWidth(i, c[i]);
    Lista->setUpdatesEnabled(true);
    actualizando = false;
    modelo->olvidar();
    // The shares of the width are a floor: a column never cuts what it shows (the list scrolls instead).
    fx::ui::widenColumnsToContents(Lista);
    Lista->viewport()->update();
}

std::vector<int> TWTablaGenerica::AnchosLista() const {
    std::vector<int> w;
    for (int i = 0; i < modelo->columnCount({}); ++i)
        w.push_back(Lista->columnWidth(i));
    return w;
}

int TWTablaGenerica::NumFilas() const { return modelo->rowCount({}); }

// Reads through the model, so the texts are those the list shows, and a row not yet kept is asked
// of the window.
std::vector<std::string> TWTablaGenerica::TextosFila(int r) {
    std::vector<std::string> t;
    for (int c = 0; c < modelo->columnCount({}); ++c)
        t.push_back(modelo->data(modelo->index(r, c), Qt::DisplayRole).toString().toStdString());
    return t;
}

void TWTablaGenerica::PonerColumnas(const std::vector<std::string>& titulos) { modelo->ponerTitulos(titulos); }

void TWTablaGenerica::PonerFilas(int n) {
    // New rows may hold longer texts than the old ones, so the columns are widened each time the
    // rows change.
    modelo->ponerFilas(n);
    fx::ui::widenColumnsToContents(Lista);
}

int TWTablaGenerica::ActualizarAgrupacion(int accion_, int nivel) {
    // Takes an action code or a level with the current level, and returns the resulting one, which
    // the caller has to keep; here it only drives the buttons, the hints and the message to the
    // table.
    const fx::graphs::Agrupacion a = fx::graphs::CambiarAgrupacion(accion_, nivel);
    accion("Group")->setEnabled(a.group);
    accion("Ungroup")->setEnabled(a.ungroup);
    auto hint = [this](const int ids[2]) {
        // A first id of 0 means no hint, and a second id of 0 means a hint of one text; otherwise
        // the two texts are joined with a space.
        if (ids[0] == 0)
            return std::string();
        // The graphs number "Divide by" apart; this table has it as its own.
        const int primero = ids[0] == kTextoDividirGraficas ? fx::tables::kTextoDividir : ids[0];
        return ids[1] == 0 ? textos.text(primero) : textos.text(primero) + " " + textos.text(ids[1]);
    };
    sugerencia("Group", hint(a.hintGroup));
    sugerencia("Ungroup", hint(a.hintUngroup));
    // The level is sent with 100 added, so level 5 goes out as 105.
    if (a.enviar && tabla != nullptr)
        tabla->SetProperty(0, 3, a.nivel + 100);
    return a.nivel;
}

bool TWTablaGenerica::ActualizarNavegacion() {
    // Must run after each change of intervalo or of the number of pages, or the four buttons would
    // reflect the old position.
    const fx::graphs::Navegacion n = fx::graphs::HabilitarIntervalos(numIntervalos, intervalo, ultimoIntervalo);
    accion("Previous")->setEnabled(n.previous);
    accion("Next")->setEnabled(n.next);
    accion("PreviousRudo")->setEnabled(n.previousRudo);
    accion("NextRudo")->setEnabled(n.nextRudo);
    return true;
}

void TWTablaGenerica::SetSubtitulo(const std::string& texto) {
    Subtitulo->setText(q(texto));
    // Laid out again because the label appears or disappears with its text; the column widths are
    // not touched.
    DistribuirColumnas(0, nullptr);
}

void TWTablaGenerica::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    // Only the widgets are placed here; a derived table applies its column shares in its own
    // handler, after calling this one.
    DistribuirColumnas(0, nullptr);
}

// A button and its menu item end in the same method, so a change in what a command does belongs
// there and not in these handlers.
void TWTablaGenerica::ExportBMPClick() { ExportarBMP(); }
void TWTablaGenerica::Exportar1Click() { ExportarBMP(); }
void TWTablaGenerica::PortapapelesClick() { CopiarPortapapeles(); }
void TWTablaGenerica::Portapapeles1Click() { CopiarPortapapeles(); }
void TWTablaGenerica::ConfigureClick() { Configurar(); }
void TWTablaGenerica::configurar1Click() { Configurar(); }
void TWTablaGenerica::MegaConfigClick() { Propiedades(); }
void TWTablaGenerica::megaconfigurar1Click() { Propiedades(); }
void TWTablaGenerica::GraficaPopUpClick() { MostrarGrafica(); }
void TWTablaGenerica::ExportarPopUpClick() { ExportarTabla(); }
void TWTablaGenerica::imprimir1Click() { Imprimir(); }
void TWTablaGenerica::PrintClick() { Imprimir(); }
// Agrupar receives a button code here and not a level, so an implementation has to tell the two
// apart, as ActualizarAgrupacion does through CambiarAgrupacion.
void TWTablaGenerica::GroupClick() { Agrupar(fx::graphs::kAgruparBoton); }
void TWTablaGenerica::UngroupClick() { Agrupar(fx::graphs::kDesagruparBoton); }

void TWTablaGenerica::PreviousClick() {
    // There is no limit check in the single steps: they count on ActualizarNavegacion having
    // disabled the button where there is no page to go to.
    --intervalo;
    ActualizarNavegacion();
    Redibujar(0);
}

void TWTablaGenerica::NextClick() {
    ++intervalo;
    ActualizarNavegacion();
    Redibujar(0);
}

void TWTablaGenerica::PreviousRudoClick() {
    // The large step stops at the first page: from page 3 with a step of 10 it goes to
    // primerIntervalo and not to -7.
    intervalo = std::max(intervalo - paso, primerIntervalo);
    ActualizarNavegacion();
    Redibujar(0);
}

void TWTablaGenerica::NextRudoClick() {
    // Likewise at the other end: from page 45 with a step of 10 and a last page of 49 it stops at
    // 49.
    intervalo = std::min(intervalo + paso, ultimoIntervalo);
    ActualizarNavegacion();
    Redibujar(0);
}

void TWTablaGenerica::VerToolBarClick() {
    // The bar is shown or hidden before the layout, which reads that state to decide where the
    // subtitle and the list begin.
    Botones->setVisible(accion("VerToolBar")->isChecked());
    DistribuirColumnas(0, nullptr);
}
