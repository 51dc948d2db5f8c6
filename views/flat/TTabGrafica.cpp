#include "views/flat/TTabGrafica.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "views/flat/TextosChartsheet.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include <numeric>

// A grid of texts (Windows-1252) whose first row is its heading.
class ModeloRejilla : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void poner(std::vector<std::vector<std::string>> filas) {
        beginResetModel();
        filas_ = std::move(filas);
        endResetModel();
    }
    int rowCount(const QModelIndex& = {}) const override {
        return filas_.empty() ? 0 : static_cast<int>(filas_.size()) - 1;
    }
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

QMdiArea* areaMdi(QWidget* owner) {
    if (owner == nullptr) return nullptr;
    if (auto* a = qobject_cast<QMdiArea*>(owner)) return a;
    return owner->findChild<QMdiArea*>();
}

Qt::Alignment alineacion(int a) {
    return (a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

} // namespace

TTabGrafica::TTabGrafica(QWidget* owner, int grafica, DrivFlex* fuente, DrivFlex* propietario)
    : QWidget(nullptr), Fuente(fuente), Propietario(propietario) {
    setObjectName(QStringLiteral("TabGrafica"));
    setProperty("Tag", kTagVista);
    setMinimumSize(200, 150);
    resize(576, 332);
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
    ScrollBar1->setRange(0, std::max(0, modelo_.NumRegistros - 1));
    ScrollBar1->setValue(0);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TTabGrafica::ScrollBar1Change);

    // Printing, configuration and the picture outputs come with the window's output commands.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (const auto& [nombre, texto] : {std::pair{"Imprimir1", 60006}, {"Configurar1", 30002}, {"N1", 0},
                                        {"Portapapeles1", 60022}, {"GuardarComoBMP1", 60021}}) {
        QAction* a = texto == 0 ? PopupMenu1->addSeparator() : PopupMenu1->addAction(q(texto));
        a->setObjectName(QLatin1String(nombre));
        a->setEnabled(false);
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

    setAutoFillBackground(true);
    CrearControles();
    Listo = true;
    if (!modelo_.ModoRejilla) {
        int sinFilas = 0;
        int filas = 0;
        for (const fx::flat::PackGraf& g : modelo_.Grupos) {
            if (g.Filas == 0) ++sinFilas;
            filas += g.Filas;
        }
        resize(width(), Separacion + ScrollBar1->sizeHint().height() + Separacion * sinFilas + kAltoFila * filas + 40);
    }
    MostrarDatos();

    if (QMdiArea* area = areaMdi(owner)) {
        QMdiSubWindow* sub = area->addSubWindow(this);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setProperty("Tag", kTagVista);
    } else if (owner != nullptr) {
        setParent(owner, Qt::Window);
    }
    setAttribute(Qt::WA_DeleteOnClose);
}

TTabGrafica::~TTabGrafica() { FormClose(); }

DrivFlex* TTabGrafica::DameGrafica() {
    Propietario->IncRef();
    return Propietario;
}

void TTabGrafica::CrearControles() {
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
            b->setProperty("Tag", static_cast<int>(g));
            b->setRange(0, std::max(0, G.MaximoBarra));
            b->setPageStep(std::max(1, G.Paso - 1));
            connect(b, &QScrollBar::valueChanged, this, &TTabGrafica::ScrollBarGroupChange);
            barras_[g] = b;
        }
    }
}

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
    modelo_.AjustarGrupos();
    if (modelo_.ModoRejilla) {
        datosRejilla_->poner(modelo_.RejillaEventos());
        return;
    }
    for (size_t g = 0; g < paneles_.size(); ++g) {
        if (QScrollBar* b = barras_[g]) {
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
    const int g = sender() ? sender()->property("Tag").toInt() : -1;
    if (g < 0 || static_cast<size_t>(g) >= modelo_.Grupos.size()) return;
    modelo_.Grupos[static_cast<size_t>(g)].Desplazamiento = posicion;
    MostrarDatos();
}

void TTabGrafica::paintEvent(QPaintEvent* evento) {
    QWidget::paintEvent(evento);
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
    if (filas == 0) return;
    const int fijo = 20 + Separacion * sinFilas + ScrollBar1->height() + Separacion + 20;
    const std::vector<int> altos = fx::flat::AltosFilas(height(), fijo, filas);
    int y = 20;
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
    if (cerrada_) return;
    cerrada_ = true;
    Listo = false;
    Comando aviso(404);
    TValorMultiple r;
    try {
        Propietario->ProgCom(&aviso, &r, 0, nullptr);
    } catch (...) {
    }
    if (Fuente->DecRef()) delete Fuente;
}
