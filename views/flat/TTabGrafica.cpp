/*
 * Shows one table of a driver in a window and prints it or exports its picture. The constructor
 * loads modelo_ from Fuente, and CrearControles then builds either one QTableView or a label for
 * each cell, depending on ModoRejilla. The scroll bars write their position into modelo_ and call
 * MostrarDatos, which reads the texts back out of it. Layout waits for the first paint and then
 * follows size changes. Printing runs one painting routine to count the pages and again to print
 * them. FormClose, reached from the close event or the destructor, sends Propietario code 404 and
 * releases what the window holds.
 */
#include "views/flat/TTabGrafica.h"

#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/driver/TextosComunes.h"
#include "framework/values/Comando.h"
#include "framework/values/TValorMultiple.h"
#include "framework/driver/Lensdock.h"
#include "platform/loader.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "views/flat/TMenuHead.h"
#include "views/flat/TextosChartsheet.h"
#include "views/shared/forms/ImagenVentana.h"
#include "views/shared/forms/ImpresionCeldas.h"
#include "views/shared/forms/ImpresionPDF.h"
#include "views/shared/forms/TMenuRang.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include <numeric>
#include <type_traits>

// A grid of texts (Windows-1252) whose first row is its heading.
class ModeloRejilla : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The reset makes an attached view forget its old rows and columns, which is needed because
    // the new grid may differ in both.
    void poner(std::vector<std::vector<std::string>> filas) {
        beginResetModel();
        filas_ = std::move(filas);
        endResetModel();
    }
    // The heading is not a data row: five stored rows give a count of 4, and data row 0 reads
    // filas_[1]. An empty grid gives 0 rather than -1.
    int rowCount(const QModelIndex& = {}) const override {
        return filas_.empty() ? 0 : static_cast<int>(filas_.size()) - 1;
    }
    // The heading row alone sets the number of columns. Cells that a longer row has beyond it are
    // not shown, and texto gives an empty text where a shorter row has none.
    int columnCount(const QModelIndex& = {}) const override {
        return filas_.empty() ? 0 : static_cast<int>(filas_.front().size());
    }
    QVariant data(const QModelIndex& i, int rol) const override {
        if (rol != Qt::DisplayRole || !i.isValid()) return {};
        return texto(static_cast<size_t>(i.row()) + 1, static_cast<size_t>(i.column()));
    }
    QVariant headerData(int s, Qt::Orientation o, int rol) const override {
        if (rol != Qt::DisplayRole || o != Qt::Horizontal) return QAbstractTableModel::headerData(s, o, rol);
        return texto(0, static_cast<size_t>(s));
    }

private:
    QString texto(size_t f, size_t c) const {
        if (f >= filas_.size() || c >= filas_[f].size()) return {};
        return QString::fromStdString(fx::strings::cp1252ToUtf8(filas_[f][c]));
    }
    std::vector<std::vector<std::string>> filas_;
};

namespace {

constexpr int kTagVista = 2;
constexpr int kAltoFila = 20;

QString q(int id) { return QString::fromStdString(fx::flat::textosChartsheet().text(id)); }

// Accepts the MDI area itself or a widget that contains one. A null result sends the constructor
// to its plain window branch.
QMdiArea* areaMdi(QWidget* owner) {
    if (owner == nullptr) return nullptr;
    if (auto* a = qobject_cast<QMdiArea*>(owner)) return a;
    return owner->findChild<QMdiArea*>();
}

// Codes 0, 1 and 2 give the same sides here as in ImprimirCeldaPanel, so screen and paper agree; a
// new code has to be added to both.
Qt::Alignment alineacion(int a) {
    return (a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

std::string elegirBMPDialogo(QWidget* ventana) {
    return ElegirFicheroGuardar(ventana, QStringLiteral("BMP (*.BMP *.bmp)")).toStdString();
}

// A panel cell on paper: alignment 0 left, 2 centred, else right, 25 units in from the edges.
void ImprimirCeldaPanel(QPainter& p, const QString& texto, int w, int h, int x, int y, int alineacion, bool negrita) {
    QFont f = p.font();
    f.setBold(negrita);
    p.setFont(f);
    // The metrics are taken for the paint device, so widths come out in its units. For a cell at x
    // 200, 1000 wide, with a text 400 wide, the text starts at 775 when right aligned, 225 when
    // left aligned and 500 when centred.
    const QFontMetrics m(f, p.device());
    const int tw = m.horizontalAdvance(texto);
    int izquierda = x + w - tw - 25;
    if (alineacion == 0) izquierda = x + 25;
    if (alineacion == 2) izquierda = x + (w - tw) / 2;
    // A text wider than its cell is cut at the cell's frame rather than run on over the next cell.
    p.save();
    p.setClipRect(QRect(x, y, w, h), Qt::IntersectClip);
    p.drawText(izquierda, y + (h - m.height()) / 2 + m.ascent(), texto);
    p.restore();
}

QString desdeCp1252(const std::string& s) { return QString::fromStdString(fx::strings::cp1252ToUtf8(s)); }

} // namespace

SalidasTabGrafica& salidasTabGrafica() {
    // One static instance returned by reference: replacing a member changes the dialog for all
    // windows of this class from then on.
    static SalidasTabGrafica s{ElegirImpresora, elegirBMPDialogo};
    return s;
}

TTabGrafica::TTabGrafica(QWidget* owner, int grafica, DrivFlex* fuente, DrivFlex* propietario)
    : QWidget(nullptr), Fuente(fuente), Propietario(propietario) {
    setObjectName(QStringLiteral("TabGrafica"));
    setProperty("Tag", kTagVista);
    setMinimumSize(200, 150);
    resize(576, 332);
    // Both references are taken before loading so that the catch block has a matching pair to give
    // back. A destructor does not run when its constructor throws, so a failed load has to be
    // undone here.
    Propietario->IncRef();
    Fuente->IncRef();
    try {
        fx::messages::Busy espera;
        modelo_.Cargar(Fuente, grafica, fx::flat::textosChartsheet());
    } catch (...) {
        cerrada_ = true;
        if (Fuente->DecRef()) delete Fuente;
        Propietario->DecRef();
        throw;
    }
    if (!modelo_.Titulo.empty()) setWindowTitle(QString::fromStdString(modelo_.Titulo));

    ScrollBar1 = new QScrollBar(Qt::Horizontal, this);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->setPageStep(10);
    // Positions are record indexes: 10 records give 0 to 9, and a table without records still gets
    // the valid range 0 to 0.
    ScrollBar1->setRange(0, std::max(0, modelo_.NumRegistros - 1));
    ScrollBar1->setValue(0);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TTabGrafica::ScrollBar1Change);

    // Printing, configuration and the picture outputs come with the window's output commands.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The object names tie each entry to its connect call below through findChild, so an entry
    // renamed here must be renamed there too. Text id 0 marks the separator.
    for (const auto& [nombre, texto] : {std::pair{"Imprimir1", 60006}, {"Configurar1", 30002}, {"N1", 0},
                                        {"Portapapeles1", 60022}, {"GuardarComoBMP1", 60021}}) {
        QAction* a = texto == 0 ? PopupMenu1->addSeparator() : PopupMenu1->addAction(q(texto));
        a->setObjectName(QLatin1String(nombre));
    }
    connect(PopupMenu1->findChild<QAction*>(QStringLiteral("Imprimir1")), &QAction::triggered, this, &TTabGrafica::Imprimir1Click);
    connect(PopupMenu1->findChild<QAction*>(QStringLiteral("Configurar1")), &QAction::triggered, this, &TTabGrafica::Configurar1Click);
    connect(PopupMenu1->findChild<QAction*>(QStringLiteral("Portapapeles1")), &QAction::triggered, this, &TTabGrafica::Portapapeles1Click);
    connect(PopupMenu1->findChild<QAction*>(QStringLiteral("GuardarComoBMP1")), &QAction::triggered, this, &TTabGrafica::GuardarComoBMP1Click);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

    setAutoFillBackground(true);
    CrearControles();
    // MostrarDatos and FormResize return at once while Listo is false, because they touch the
    // controls that CrearControles has only now made.
    Listo = true;
    if (!modelo_.ModoRejilla) {
        int sinFilas = 0;
        int filas = 0;
        for (const fx::flat::PackGraf& g : modelo_.Grupos) {
            if (g.Filas == 0) ++sinFilas;
            filas += g.Filas;
        }
        // The starting height follows the rows. Groups of 5, 0 and 3 rows take 160 pixels for rows
        // and one gap for the empty group; the scroll bar with its own gap and a fixed 40 come on
        // top.
        resize(width(), Separacion + ScrollBar1->sizeHint().height() + Separacion * sinFilas + kAltoFila * filas + 40);
    }
    MostrarDatos();

    if (QMdiArea* area = areaMdi(owner)) {
        // The sub-window would take the minimum size: it gets the size worked out above, within its frame.
        const QSize cliente = size();
        QMdiSubWindow* sub = area->addSubWindow(this);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setProperty("Tag", kTagVista);
        const QMargins m = sub->contentsMargins();
        sub->resize(cliente.width() + m.left() + m.right(), cliente.height() + m.top() + m.bottom());
    } else if (owner != nullptr) {
        // Qt::Window keeps this a separate window on screen, although the owner now destroys it
        // together with its other children.
        setParent(owner, Qt::Window);
    }
    setAttribute(Qt::WA_DeleteOnClose);
}

TTabGrafica::~TTabGrafica() { FormClose(); }

void* TTabGrafica::DameGrafica() {
    // The reference is added on the caller's behalf, so whoever receives the pointer has to
    // release it.
    Propietario->IncRef();
    return Propietario;
}

void TTabGrafica::CrearControles() {
    // MostrarDatos also fills datosRejilla_ in ModoCabecera and ModoTarifas, so those modes need
    // ModoRejilla set as well; otherwise the model does not exist.
    if (modelo_.ModoRejilla) {
        ScrollBar1->hide();
        rejilla_ = new QTableView(this);
        rejilla_->setObjectName(QStringLiteral("Rejilla"));
        rejilla_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        rejilla_->setSelectionMode(QAbstractItemView::SingleSelection);
        rejilla_->verticalHeader()->hide();
        rejilla_->verticalHeader()->setDefaultSectionSize(16);
        datosRejilla_ = new ModeloRejilla(rejilla_);
        rejilla_->setModel(datosRejilla_);
        return;
    }
    paneles_.resize(modelo_.Grupos.size());
    barras_.assign(modelo_.Grupos.size(), nullptr);
    for (size_t g = 0; g < modelo_.Grupos.size(); ++g) {
        const fx::flat::PackGraf& G = modelo_.Grupos[g];
        paneles_[g].resize(static_cast<size_t>(G.Filas));
        // Panels are stored by group, row and column, while their object names and the arguments
        // of Panel put the column before the row.
        for (int f = 0; f < G.Filas; ++f)
            for (size_t c = 0; c < G.Celdas.size(); ++c) {
                auto* p = new QLabel(this);
                p->setObjectName(QStringLiteral("Panel_%1_%2_%3").arg(g).arg(c).arg(f));
                p->setAlignment(alineacion(G.Celdas[c][static_cast<size_t>(f)].Alineacion));
                p->setContentsMargins(5, 0, 5, 0);
                paneles_[g][static_cast<size_t>(f)].push_back(p);
            }
        if (G.Barra) {
            auto* b = new QScrollBar(Qt::Vertical, this);
            b->setObjectName(QStringLiteral("BarraGrupo_%1").arg(g));
            // The Tag carries the group's index, which ScrollBarGroupChange reads to know whose
            // offset to move. Groups without a bar keep a null entry in barras_, so the loops over
            // it test the pointer first.
            b->setProperty("Tag", static_cast<int>(g));
            b->setRange(0, std::max(0, G.MaximoBarra));
            b->setPageStep(std::max(1, G.Paso - 1));
            connect(b, &QScrollBar::valueChanged, this, &TTabGrafica::ScrollBarGroupChange);
            barras_[g] = b;
        }
    }
}

// Gives null for an index outside the panels built. In grid mode that means every index, since
// paneles_ stays empty there.
QLabel* TTabGrafica::Panel(int grupo, int columna, int fila) const {
    if (grupo < 0 || static_cast<size_t>(grupo) >= paneles_.size()) return nullptr;
    const auto& filas = paneles_[static_cast<size_t>(grupo)];
    if (fila < 0 || static_cast<size_t>(fila) >= filas.size()) return nullptr;
    const auto& cols = filas[static_cast<size_t>(fila)];
    return columna >= 0 && static_cast<size_t>(columna) < cols.size() ? cols[static_cast<size_t>(columna)] : nullptr;
}

void TTabGrafica::MostrarDatos() {
    if (!Listo) return;
    if (modelo_.ModoCabecera) {
        datosRejilla_->poner(modelo_.RejillaCabecera());
        return;
    }
    if (modelo_.ModoTarifas) {
        datosRejilla_->poner(modelo_.RejillaTarifas());
        return;
    }
    // Must come before the reads below: the bar limits, the offsets and the event grid are all
    // taken from the model after this adjustment.
    modelo_.AjustarGrupos();
    if (modelo_.ModoRejilla) {
        datosRejilla_->poner(modelo_.RejillaEventos());
        return;
    }
    for (size_t g = 0; g < paneles_.size(); ++g) {
        if (QScrollBar* b = barras_[g]) {
            // Without the blocker, setMaximum or setValue could emit valueChanged, and
            // ScrollBarGroupChange would call MostrarDatos again from inside this loop.
            const QSignalBlocker bloqueo(b);
            b->setMaximum(std::max(0, modelo_.Grupos[g].MaximoBarra));
            b->setValue(modelo_.Grupos[g].Desplazamiento);
        }
        for (size_t f = 0; f < paneles_[g].size(); ++f)
            for (size_t c = 0; c < paneles_[g][f].size(); ++c) {
                const auto x = modelo_.TextoCelda(static_cast<int>(g), static_cast<int>(c), static_cast<int>(f),
                                                  modelo_.RegistroActual);
                QLabel* p = paneles_[g][f][c];
                p->setText(QString::fromStdString(fx::strings::cp1252ToUtf8(x.texto)));
                QFont letra = p->font();
                // Cells whose valor is false are shown in bold, the same rule PintarPaneles
                // follows on paper.
                letra.setBold(!x.valor);
                p->setFont(letra);
            }
    }
}

void TTabGrafica::ScrollBar1Change(int posicion) {
    modelo_.RegistroActual = posicion;
    MostrarDatos();
}

void TTabGrafica::ScrollBarGroupChange(int posicion) {
    // Works only as a slot: called directly there is no sender, g becomes -1 and nothing changes.
    const int g = sender() ? sender()->property("Tag").toInt() : -1;
    if (g < 0 || static_cast<size_t>(g) >= modelo_.Grupos.size()) return;
    modelo_.Grupos[static_cast<size_t>(g)].Desplazamiento = posicion;
    MostrarDatos();
}

void TTabGrafica::paintEvent(QPaintEvent* evento) {
    QWidget::paintEvent(evento);
    // Resize events that arrive before the first paint are ignored by FormResize, so the first
    // layout is made here. The flag is set before the call because FormResize tests it.
    if (!Pintado) {
        Pintado = true;
        FormResize();
    }
}

void TTabGrafica::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    FormResize();
}

void TTabGrafica::FormResize() {
    if (!Pintado || !Listo) return;
    if (modelo_.ModoRejilla) {
        if (width() != AnchoAnterior || height() != AltoAnterior) ColocarRejilla();
        AnchoAnterior = width();
        AltoAnterior = height();
        return;
    }
    // Columns go first: ColocarColumnas gives ScrollBar1 its height, which ColocarFilas then
    // counts as fixed space. Each of the two records the size it has handled, so changing only the
    // width leaves the rows alone.
    if (width() != AnchoAnterior) ColocarColumnas();
    if (height() != AltoAnterior) ColocarFilas();
}

void TTabGrafica::ColocarFilas() {
    if (height() == 0) return;
    int sinFilas = 0;
    int filas = 0;
    for (const fx::flat::PackGraf& g : modelo_.Grupos) {
        if (g.Filas == 0) ++sinFilas;
        filas += g.Filas;
    }
    // With no rows there is nothing to share the height among, and AltoAnterior stays unchanged.
    if (filas == 0) return;
    // The height that rows cannot use: 20 at the top, one gap for each group without rows, the
    // scroll bar with the gap above it, and 20 at the bottom.
    const int fijo = 20 + Separacion * sinFilas + ScrollBar1->height() + Separacion + 20;
    const std::vector<int> altos = fx::flat::AltosFilas(height(), fijo, filas);
    int y = 20;
    // altos has one height for each row of the whole window, so k runs on across the groups
    // instead of starting again. Only y changes along with it; x and width are read back from the
    // panels because ColocarColumnas sets them.
    size_t k = 0;
    for (size_t g = 0; g < modelo_.Grupos.size(); ++g) {
        const int arriba = y;
        if (modelo_.Grupos[g].Filas == 0) y += Separacion;
        for (auto& fila : paneles_[g]) {
            for (QLabel* p : fila) p->setGeometry(p->x(), y, p->width(), altos[k]);
            y += altos[k++];
        }
        if (QScrollBar* b = barras_[g]) b->setGeometry(b->x(), arriba, b->sizeHint().width(), y - arriba);
    }
    ScrollBar1->move(ScrollBar1->x(), y + Separacion);
    AltoAnterior = height();
}

void TTabGrafica::ColocarColumnas() {
    const int W = width() - (MargenIzq + MargenDer);
    for (size_t g = 0; g < modelo_.Grupos.size(); ++g) {
        const auto columnas = fx::flat::Columnas(modelo_.Grupos[g].Anchos, MargenIzq, W, width());
        // A panel without a matching entry in columnas keeps its old place. The vertical position
        // and height are passed through unchanged, which lets this method run without
        // ColocarFilas.
        for (auto& fila : paneles_[g])
            for (size_t c = 0; c < fila.size() && c < columnas.size(); ++c)
                fila[c]->setGeometry(columnas[c].first, fila[c]->y(), columnas[c].second, fila[c]->height());
        if (QScrollBar* b = barras_[g]) b->move(width() - MargenDer, b->y());
    }
    ScrollBar1->setGeometry(MargenIzq, ScrollBar1->y(), W, ScrollBar1->sizeHint().height());
    AnchoAnterior = width();
}

void TTabGrafica::ColocarRejilla() {
    rejilla_->setGeometry(MargenIzq, MargenSup, width() - (MargenIzq + MargenDer), height() - (MargenInf + MargenSup));
    std::vector<int> porcentajes;
    if (modelo_.ModoCabecera)
        porcentajes = {70, 30};
    else if (modelo_.ModoTarifas)
        porcentajes = {31, 23, 23, 23};
    else
        porcentajes = {50, 50};
    const int columnas = datosRejilla_->columnCount();
    // Columns beyond the percentages get the width of the last of them.
    while (static_cast<int>(porcentajes.size()) < columnas) porcentajes.push_back(porcentajes.back());
    // Cuts the list when the grid has fewer columns than percentages. Three columns turn {50, 50}
    // into {50, 50, 50}, one column leaves {50}, and an empty grid leaves nothing to size.
    porcentajes.resize(static_cast<size_t>(std::max(columnas, 0)));
    const int borde = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const std::vector<int> anchos = fx::flat::AnchosRejilla(porcentajes, rejilla_->width(), borde);
    for (size_t c = 0; c < anchos.size(); ++c) rejilla_->setColumnWidth(static_cast<int>(c), std::max(10, anchos[c]));
}

void TTabGrafica::closeEvent(QCloseEvent* evento) {
    FormClose();
    QWidget::closeEvent(evento);
}

void TTabGrafica::FormClose() {
    // Closing reaches this point twice, from closeEvent and later from the destructor. The flag is
    // set before any work, so the notice goes out once and each reference is released once, even
    // if ProgCom leads back here.
    if (cerrada_) return;
    cerrada_ = true;
    Listo = false;
    Comando aviso(404);
    TValorMultiple r;
    try {
        // Sent while Fuente and the viewers are still held. Exceptions are swallowed because this
        // can run inside the destructor, where one escaping would end the program.
        Propietario->ProgCom(&aviso, &r, 0, nullptr);
    } catch (...) {
    }
    // The window holds a reference on each viewer; one still open is deleted, which closes its form.
    for (auto i = Configuradores.rbegin(); i != Configuradores.rend(); ++i)
        if (DrivFlex* v = dynamic_cast<DrivFlex*>(ObjGen::fromHandle(*i))) {
            v->DecRef();
            delete v;
        }
    Configuradores.clear();
    Configurador = nullptr;
    // A true result from DecRef means that this window must do the deleting, the same convention
    // as in the constructor's catch block.
    if (Fuente->DecRef()) delete Fuente;
}

void TTabGrafica::Imprimir1Click() {
    if (rejilla_) {
        QPrinter impresora(QPrinter::HighResolution);
        ImprimirRejilla(impresora);
        return;
    }
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setPageOrientation(QPageLayout::Portrait);
    // The printer is chosen first because TMenuHead shows its name. Refusing any of the dialogs
    // ends the command before a page is printed.
    if (!salidasTabGrafica().elegirImpresora(this, impresora)) return;
    modelo_.Notas[2].clear();
    if ((new TMenuHead(this, &impresora, 4, modelo_.Notas))->exec() != QDialog::Accepted) return;
    int primero = 0;
    int ultimo = 2;
    // With one record or none there is no range to ask for; 0 to 0 still makes one pass through
    // the groups.
    if (modelo_.NumRegistros > 1) {
        auto* rango = new TMenuRang(this, modelo_.Tiempos.data(), modelo_.NumRegistros, &primero, &ultimo,
                                    fx::flat::textosChartsheet());
        if (rango->exec() != QDialog::Accepted) return;
    } else {
        primero = ultimo = 0;
    }
    fx::messages::Busy espera;
    ImprimirPaneles(impresora, primero, ultimo, 10);
    // The edited notes serve this printout only. The starting texts are put back so that the next
    // one does not begin with them.
    for (int i = 0; i < 4; ++i) modelo_.Notas[i] = modelo_.NotasIniciales[i];
}

void TTabGrafica::ImprimirPaneles(QPrinter& impresora, int primero, int ultimo, int f) {
    impresora.setDocName(windowTitle());
    // The count asks whether interval rows may run over a page; the print takes its answer.
    int filasIntervalo = -1;
    ImprimirPaginado(impresora, q(30739).toStdString(), q(300).toStdString(),
                     [&](QPainter& p, QPrinter& i, int total) {
                         return PintarPaneles(p, i, primero, ultimo, f, filasIntervalo, total);
                     });
}

int TTabGrafica::PintarPaneles(QPainter& p, QPrinter& impresora, int primero, int ultimo, int f, int& filasIntervalo,
                               int total) {
    const auto intervalo = modelo_.Intervalo(modelo_.RegistroActual);
    // The first pass arrives with -1 and takes the interval of the current record. The next pass
    // gets the number settled here, so both break pages at the same rows and the question is not
    // repeated.
    int n = filasIntervalo >= 0 ? filasIntervalo : intervalo.second;
    QFont letra(QStringLiteral("Arial"));
    letra.setPointSizeF(f * 12.0 / 10.0);
    p.setFont(letra);
    // Scales layout units to the printer vertically: with f 10 the factor is 10 at 600 dpi and 20
    // at 1200 dpi, and the font is 12 points.
    const double u = f * static_cast<double>(impresora.logicalDpiY()) / 600.0;
    const int L = MargenIzq * f;
    const int R = MargenDer * f;
    const int T = static_cast<int>(MargenSup * u);
    const int B = static_cast<int>(MargenInf * u);
    const int derecha = impresora.width();
    const int abajo = impresora.height();
    const int W = derecha - (L + R);
    // At least 1, because h is a divisor further down.
    const int h = std::max(1, static_cast<int>(modelo_.AltoFilaImpresion * u));
    const int g = static_cast<int>(Separacion * u);
    // The height left for rows on a page that starts with the note box: the page without its
    // margins, the four rows of the box and the two gaps below it.
    const int A = abajo - (T + B) - (2 * g + 4 * h);

    int H = h;
    bool preguntado = filasIntervalo >= 0;
    for (const fx::flat::PackGraf& G : modelo_.Grupos) {
        if (G.FilasDefinidas == 0) {
            H += g;
        } else if (!G.EsIntervalo()) {
            H += G.FilasDefinidas * h;
        } else {
            // Asked when the interval rows do not fit in what the earlier groups leave. With A
            // 1000, H 400, h 50 and n 20, the need is 1400: a Yes keeps the 20 rows and lets them
            // run over pages, another answer cuts n to 12.
            if (!preguntado && A < H + n * h) {
                preguntado = true;
                if (fx::messages::show(q(60000).toStdString(), q(400).toStdString(), fx::messages::Kind::Warning,
                                       fx::messages::Buttons::YesNo) != fx::messages::Answer::Yes)
                    n = std::max(0, (A - H) / h);
            }
            H += n * h;
        }
    }
    // How many whole records are placed on one page: A 1000 and H 300 give 3. A record taller than
    // the page gives 0, and each record then begins a page of its own.
    const int P = H > 0 ? A / H : 0;
    filasIntervalo = n;
    // The number goes in the bottom margin, below the last row a page takes.
    const QRect pie(0, abajo - B, derecha, B);
    int pagina = 1;
    RangoImpresion rango(p, impresora);
    const auto siguiente = [&] {
        // The number is painted before moving on because it belongs to the page being left. In the
        // counting pass total is 0 and only pagina matters.
        if (total > 0) NumerarPagina(p, pie, pagina, total);
        ++pagina;
        rango.siguiente();
    };

    // Drawn on pages where a record begins after a break, and on the first. A page that only
    // continues a split group starts at T without the box.
    const auto cabeza = [&] {
        // The last cell may have left the painter's font bold, so the notes set it back first.
        QFont normal = p.font();
        normal.setBold(false);
        p.setFont(normal);
        p.drawRect(L, T, W, 4 * h);
        const QFontMetrics m(normal, p.device());
        for (int i = 0; i < 4; ++i) p.drawText(L + 25, T + i * h + 25 + m.ascent(), desdeCp1252(modelo_.Notas[i]));
    };
    cabeza();
    int y = T + 2 * g + 4 * h;
    int enPagina = 0;
    for (int registro = primero; registro <= ultimo; ++registro) {
        for (size_t gi = 0; gi < modelo_.Grupos.size(); ++gi) {
            const fx::flat::PackGraf& G = modelo_.Grupos[gi];
            if (G.FilasDefinidas == 0) {
                y += g;
                continue;
            }
            const bool intervalo = G.EsIntervalo();
            int m = intervalo ? n : G.FilasDefinidas;
            int desde = 0;
            // m counts the rows still to print and desde those already printed, so a group split
            // between pages resumes at the right row.
            while (m > 0) {
                int filas = m;
                if (y + m * h > abajo - B) {
                    const int exceso = y + m * h - (abajo - (B + T));
                    // The overshoot is rounded up to whole rows: exceso 250 with h 100 takes away
                    // 3, so 10 rows become 7. The result may be zero or negative; then nothing is
                    // drawn here and the group moves to the next page.
                    filas = m - (exceso / h + (exceso % h != 0 ? 1 : 0));
                }
                // A page that holds no row still takes one, or the group would never end.
                if (filas <= 0 && y == T) filas = 1;
                if (filas > 0) {
                    p.drawRect(L, y, W, filas * h);
                    for (int k = 1; k < filas; ++k) p.drawLine(L, y + k * h, L + W, y + k * h);
                    int x = L;
                    for (size_t c = 0; c < G.Celdas.size(); ++c) {
                        // Widths are percentages of W: 25 of 4000 gives 1000. A column without a
                        // percentage gets no width.
                        const int w = c < G.Anchos.size() ? G.Anchos[c] * W / 100 : 0;
                        for (int k = 0; k < filas; ++k) {
                            const int r = desde + k;
                            fx::flat::ModeloTabGrafica::Texto t;
                            int alineacion = 0;
                            if (intervalo) {
                                t = modelo_.TextoCeldaImpresion(static_cast<int>(gi), static_cast<int>(c), r, registro);
                                // Here r counts the rows of the interval and not the cells kept
                                // for the window, so the whole column takes the alignment of its
                                // first cell.
                                if (!G.Celdas[c].empty()) alineacion = G.Celdas[c].front().Alineacion;
                            } else {
                                // A fixed group is printed from its first row, whatever the window shows.
                                fx::flat::ModeloTabGrafica& modelo = modelo_;
                                const int guardado = modelo.Grupos[gi].Desplazamiento;
                                modelo.Grupos[gi].Desplazamiento = 0;
                                t = modelo.TextoCelda(static_cast<int>(gi), static_cast<int>(c), r, registro);
                                // The offset is put back at once because the window draws from
                                // this same model and would otherwise jump to the group's first
                                // row.
                                modelo.Grupos[gi].Desplazamiento = guardado;
                                if (static_cast<size_t>(r) < G.Celdas[c].size())
                                    alineacion = G.Celdas[c][static_cast<size_t>(r)].Alineacion;
                            }
                            ImprimirCeldaPanel(p, desdeCp1252(t.texto), w, h, x, y + k * h, alineacion, !t.valor);
                        }
                        x += w;
                        if (c + 1 < G.Celdas.size()) p.drawLine(x, y, x, y + filas * h);
                    }
                    y += filas * h;
                    desde += filas;
                    m -= filas;
                }
                if (m > 0) {
                    siguiente();
                    y = T;
                }
            }
        }
        ++enPagina;
        // With P 3, the first two records on a page are followed by a gap and the third by a new
        // page. The test on ultimo avoids a blank page after the last record.
        if (P > 0 && enPagina < P) {
            y += 2 * g;
        } else if (registro < ultimo) {
            siguiente();
            cabeza();
            y = T + 2 * g + 4 * h;
            enPagina = 0;
        }
    }
    // siguiente numbers only the pages it leaves, so the last one gets its number here.
    if (total > 0) NumerarPagina(p, pie, pagina, total);
    return pagina;
}

void TTabGrafica::ImprimirRejilla(QPrinter& impresora) {
    if (datosRejilla_ == nullptr) return;
    const int columnas = datosRejilla_->columnCount();
    // Set before the printer is chosen, so that the dialog receives a printer already turned to
    // suit the number of columns.
    impresora.setPageOrientation(columnas > 4 ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (!salidasTabGrafica().elegirImpresora(this, impresora)) return;
    impresora.setDocName(windowTitle());
    // A first pass with total 0 only counts, since each page prints its number together with the
    // total.
    const int total = ContarPaginas(impresora, [this](QPainter& p, QPrinter& i) { return PintarRejilla(p, i, 0); });
    QPainter p;
    if (!EmpezarImpresion(p, impresora, q(30739).toStdString(), q(300).toStdString())) return;
    PintarRejilla(p, impresora, total);
    p.end();
}

int TTabGrafica::PintarRejilla(QPainter& p, QPrinter& impresora, int total) {
    RangoImpresion rango(p, impresora);
    const int columnas = datosRejilla_->columnCount();
    // Leaves 8 percent free on each side: a page 5000 wide gives W 4200 and starts at 400. H
    // follows the same rule vertically.
    const int W = impresora.width() - impresora.width() * 16 / 100;
    const int H = impresora.height() - impresora.height() * 16 / 100;
    QFont letra(QStringLiteral("Arial"));
    const EspaciadoImpresion espaciado{20, 40};
    // Row 0 the headings, then the grid's rows; the widths follow the texts, headings wrapping, stamps whole.
    std::vector<std::vector<QString>> textos(static_cast<size_t>(datosRejilla_->rowCount() + 1));
    for (int r = 0; r <= datosRejilla_->rowCount(); ++r)
        for (int c = 0; c < columnas; ++c)
            textos[static_cast<size_t>(r)].push_back(
                r == 0 ? datosRejilla_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()
                       : datosRejilla_->data(datosRejilla_->index(r - 1, c), Qt::DisplayRole).toString());
    // Worked out once from the texts of the whole table, so the columns line up from one page to
    // the next.
    const std::vector<int> anchos = AnchosTablaImpresa(p, letra, impresora.logicalDpiY(), textos, espaciado, W);
    // Run again after each page change. The transform is cleared first so that the margins are not
    // added to an earlier translation.
    const auto origen = [&] {
        p.resetTransform();
        p.translate(impresora.width() * 8 / 100, impresora.height() * 8 / 100);
        p.setFont(letra);
    };
    int y = 0;
    const auto fila = [&](int r) {
        const std::vector<QString>& t = textos[static_cast<size_t>(r)];
        // One height, found from all the texts of the row, is used for each of its cells. The
        // lambda moves y on and returns that height, which the page break test needs.
        const int alto = AltoFilaAjustada(p, t, anchos, espaciado, r == 0);
        CeldaImpresion celda{0, y, 0, alto};
        for (int c = 0; c < columnas; ++c) {
            celda.ancho = anchos[static_cast<size_t>(c)];
            ImprimirCeldaAjustada(p, t[static_cast<size_t>(c)], celda, espaciado, r == 0, -1);
            celda.x += celda.ancho;
        }
        y += alto;
        return alto;
    };
    const auto titulo = [&] {
        CeldaImpresion celda{0, 0, W, 0};
        ImprimirCelda(p, windowTitle(), celda, espaciado, true, true, 0);
        // Twice the title's height leaves a blank strip of the same size under it. celda.alto
        // starts at 0 and is read only after ImprimirCelda has run.
        y = 2 * celda.alto;
    };
    int pagina = 1;
    // The number in the bottom margin.
    const auto numerar = [&] {
        if (total > 0)
            NumerarPagina(p, QRect(0, impresora.height() * 92 / 100, impresora.width(), impresora.height() * 8 / 100),
                          pagina, total);
    };
    origen();
    titulo();
    const int filas = datosRejilla_->rowCount() + 1;
    for (int r = 0; r < filas; ++r) {
        const int alto = fila(r);
        // The next row's height is not known yet, so room is kept for one twice as high as the row
        // just printed. With H 1000, y 900 and alto 60, 1020 is too much and a new page begins
        // with the title and headings. After the last row there is no break.
        if (r + 1 < filas && y + 2 * alto > H) {
            numerar();
            rango.siguiente();
            ++pagina;
            origen();
            titulo();
            fila(0);
        }
    }
    numerar();
    return pagina;
}

bool TTabGrafica::GuardarImagen(int destino, const std::string& fichero) {
    return GuardarImagenVentana(*this, destino, QString::fromStdString(fichero));
}

void TTabGrafica::GuardarComoBMP1Click() {
    const std::string nombre = salidasTabGrafica().elegirFicheroBMP(this);
    // An empty name ends the command with nothing saved.
    if (nombre.empty()) return;
    GuardarComoBMP(*this, QString::fromStdString(nombre), fx::flat::textosChartsheet().text(60020),
                   fx::flat::textosChartsheet().text(400));
}

void TTabGrafica::Portapapeles1Click() { GuardarImagen(1, ""); }

void TTabGrafica::Configurar1Click() {
    fx::loader::Library shell = fx::loader::Library::load(fx::viewers::kLibreria);
    auto* fabrica = shell ? shell.entry<std::remove_pointer_t<FabricaVisor>>(kSimboloFabrica) : nullptr;
    // Covers both a library that did not load and one without the factory's entry. lanzarDe must
    // not return here, since the next line calls through fabrica.
    if (fabrica == nullptr) fx::driver::lanzarDe(fx::flat::textosChartsheet(), 11, 60007, 20001);
    Configurador = fabrica(nullptr, parentWidget(), fx::viewers::kVisorConfiguracion, Propietario);
    if (Configurador) {
        Configurador->IncRef();
        // Each use adds another viewer, and Configurador points to the latest. The handle is
        // stored instead of the pointer: FormClose looks it up again and passes over one that no
        // longer gives a DrivFlex.
        Configuradores.push_back(Configurador->handle());
    }
}
