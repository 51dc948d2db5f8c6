/*
 * Lets the user edit the duration intervals of a file in a grid, next to the settings the base
 * dialog already offers. The file's rows go into the grid and are also kept as read, so that a
 * later comparison can tell whether anything changed. Selecting a row copies it to the editors
 * below; the New and Modify buttons take the editors' values back into a row. The numbers live in
 * the item data of the cells and the visible text is derived from them. Checking, comparing and
 * saving all go through Filas, which reads the rows in their visual order.
 */
#include "views/graphs/events/TWConfigurarED.h"

#include "platform/messages.h"
#include "views/shared/ReglasEventos.h"
#include "views/shared/RutinasVista.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <algorithm>

namespace ev = fx::views::eventos;
namespace fxr = fx::views::fxr;

namespace {

constexpr int kErrorFichero = 45003;
constexpr int kAviso = 400;
// Position in the unit lists, counted from 0, at which DeEditores holds a length to 9999.
constexpr int kDias = 4;
// Data roles of a cell: its number, and for the first two columns the index of its unit.
constexpr int kRolValor = Qt::UserRole, kRolUnidad = Qt::UserRole + 1;

// An empty or non-numeric text counts as 0. The value is parsed in 64 bits and held to INT32_MAX,
// so the narrowing cannot overflow.
int32_t entero(const QLineEdit* e) {
    const QByteArray t = e->text().toLatin1();
    if (!EsNumero(t.constData(), static_cast<int>(t.size()), false) || t.isEmpty()) return 0;
    return static_cast<int32_t>(std::min<long long>(t.toLongLong(), INT32_MAX));
}

} // namespace

TWConfigurarED::TWConfigurarED(QWidget* propietario, TValorMultiple* propiedades, int32_t limiteSobretension,
                               int32_t limiteHueco, int32_t limiteInterrupcion, const fx::strings::Table& textos)
    : TWConfigurarEventos(propietario, propiedades, ev::Tipo::ED, textos, {true, true, false, 53},
                          {limiteSobretension, limiteHueco, limiteInterrupcion}) {
    setObjectName(QStringLiteral("WConfigurarED"));
    auto* grupo = new QGroupBox(this);
    grupo->setObjectName(QStringLiteral("Intervalos"));
    auto* g = new QGridLayout(grupo);
    // One row without items stands for the empty grid; Filas, BNuevoClick and BEliminarClick rely
    // on this convention.
    lista_ = new QTableWidget(1, 3, grupo);
    lista_->setObjectName(QStringLiteral("ListaIntervalos"));
    lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista_->setSelectionMode(QAbstractItemView::SingleSelection);
    lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Dragging a row changes only its visual position. The logical index used by item and setItem
    // stays, so code that needs the user's order must translate through the vertical header.
    lista_->verticalHeader()->setSectionsMovable(true);
    lista_->horizontalHeader()->setStretchLastSection(true);
    g->addWidget(lista_, 0, 0, 1, 6);
    auto etiqueta = [&](const char* nombre) {
        auto* l = new QLabel(grupo);
        l->setObjectName(QLatin1String(nombre));
        return l;
    };
    desde_ = new QLineEdit(grupo);
    desde_->setObjectName(QStringLiteral("EDesde"));
    // Five characters allow at most 99999; DeEditores narrows this further for one unit.
    desde_->setMaxLength(5);
    hasta_ = new QLineEdit(grupo);
    hasta_->setObjectName(QStringLiteral("EHasta"));
    hasta_->setMaxLength(5);
    unidadesDesde_ = lista("CBUnidadesDesde", grupo);
    unidadesHasta_ = lista("CBUnidadesHasta", grupo);
    porcentaje_ = new QSpinBox(grupo);
    porcentaje_->setObjectName(QStringLiteral("UDPorcentajeIntervalo"));
    porcentaje_->setRange(1, 100);
    porcentaje_->setValue(1);
    g->addWidget(etiqueta("LDesde"), 1, 0);
    g->addWidget(desde_, 1, 1);
    g->addWidget(unidadesDesde_, 1, 2);
    g->addWidget(etiqueta("LHasta"), 2, 0);
    g->addWidget(hasta_, 2, 1);
    g->addWidget(unidadesHasta_, 2, 2);
    g->addWidget(etiqueta("LPorcentaje"), 3, 0);
    g->addWidget(porcentaje_, 3, 1);
    // Counts 3, 4, 5, which puts the three buttons in rows 1, 2 and 3 of the fifth column.
    int columna = 3;
    for (const char* nombre : {"BNuevo", "BModificar", "BEliminar"}) {
        auto* b = new QPushButton(grupo);
        b->setObjectName(QLatin1String(nombre));
        g->addWidget(b, 1 + (columna - 3), 4);
        ++columna;
    }
    connect(findChild<QPushButton*>(QStringLiteral("BNuevo")), &QPushButton::clicked, this, &TWConfigurarED::BNuevoClick);
    connect(findChild<QPushButton*>(QStringLiteral("BModificar")), &QPushButton::clicked, this,
            &TWConfigurarED::BModificarClick);
    connect(findChild<QPushButton*>(QStringLiteral("BEliminar")), &QPushButton::clicked, this,
            &TWConfigurarED::BEliminarClick);
    connect(lista_, &QTableWidget::currentCellChanged, this, &TWConfigurarED::ListaIntervalosSelectCell);
    rejilla_->addWidget(grupo, filaLibre_++, 0, 1, 4);
    // CargarTextos finds the widgets by object name and uses them without a null check, so they
    // must all exist and be named by now. LeerIntervalos comes last because it selects units in
    // lists that CargarTextos has to fill first.
    Iniciar();
    LeerIntervalos();
}

void TWConfigurarED::CargarTextos() {
    TWConfigurarEventos::CargarTextos();
    setWindowTitle(texto(62129));
    findChild<QGroupBox*>(QStringLiteral("Intervalos"))->setTitle(texto(62131));
    findChild<QLabel*>(QStringLiteral("LDesde"))->setText(texto(62002) + " (>=)");
    findChild<QLabel*>(QStringLiteral("LHasta"))->setText(texto(62003) + " (<)");
    findChild<QLabel*>(QStringLiteral("LPorcentaje"))->setText(QStringLiteral("%"));
    lista_->setHorizontalHeaderLabels({texto(62002), texto(62003), QStringLiteral("%")});
    findChild<QPushButton*>(QStringLiteral("BNuevo"))->setText(texto(33006));
    findChild<QPushButton*>(QStringLiteral("BModificar"))->setText(texto(33007));
    findChild<QPushButton*>(QStringLiteral("BEliminar"))->setText(texto(33008));
    // The unit words have consecutive text numbers from 62132 on, so the position in the list is
    // the unit index stored with an interval.
    for (QComboBox* l : {unidadesDesde_, unidadesHasta_}) {
        l->clear();
        for (int u = 0; u < fxr::kUnidades; ++u)
            l->addItem(texto(62132 + u));
        // New and Modify always have a unit.
        l->setCurrentIndex(0);
    }
}

// The clamp protects only the text lookup; PonerFila stores the unit index as it came.
QString TWConfigurarED::celda(int32_t valor, int32_t unidad) const {
    return QString::number(valor) + ' ' + texto(62132 + std::clamp(unidad, 0, fxr::kUnidades - 1));
}

void TWConfigurarED::PonerFila(int fila, const fxr::Intervalo& x) {
    // The cells keep their numbers as item data: a unit word is never parsed back out of a translated text.
    auto* d = new QTableWidgetItem(celda(x.desde, x.unidadDesde));
    d->setData(kRolValor, x.desde);
    d->setData(kRolUnidad, x.unidadDesde);
    auto* h = new QTableWidgetItem(celda(x.hasta, x.unidadHasta));
    h->setData(kRolValor, x.hasta);
    h->setData(kRolUnidad, x.unidadHasta);
    auto* p = new QTableWidgetItem(QString::number(x.porcentaje));
    p->setData(kRolValor, x.porcentaje);
    // The grid owns the items, and setItem deletes the one it replaces, so a row can be rewritten
    // any number of times.
    lista_->setItem(fila, 0, d);
    lista_->setItem(fila, 1, h);
    lista_->setItem(fila, 2, p);
}

std::vector<fxr::Intervalo> TWConfigurarED::Filas() const {
    std::vector<fxr::Intervalo> v;
    // In the order the user sees them, rows dragged included.
    for (int visual = 0; visual < lista_->rowCount(); ++visual) {
        // If the rows A, B, C have C dragged to the top, the visual positions 0, 1, 2 give the
        // logical rows 2, 0, 1, and the result is C, A, B.
        const int r = lista_->verticalHeader()->logicalIndex(visual);
        const QTableWidgetItem* d = lista_->item(r, 0);
        const QTableWidgetItem* h = lista_->item(r, 1);
        const QTableWidgetItem* p = lista_->item(r, 2);
        // Skips the blank row of an empty grid.
        if (d == nullptr || h == nullptr || p == nullptr) continue;
        v.push_back({d->data(kRolValor).toInt(), d->data(kRolUnidad).toInt(), h->data(kRolValor).toInt(),
                     h->data(kRolUnidad).toInt(), p->data(kRolValor).toInt()});
    }
    return v;
}

// Keeps the outcome of the reading in ficheroValido_: after a failed one HayCambios reports a
// change even if the user touches nothing.
void TWConfigurarED::LeerIntervalos() {
    leidas_.clear();
    std::string error;
    ficheroValido_ = fxr::LeerIntervalos(leidas_, &error);
    // An empty file still leaves one blank row.
    lista_->setRowCount(std::max<int>(1, static_cast<int>(leidas_.size())));
    for (size_t i = 0; i < leidas_.size(); ++i)
        PonerFila(static_cast<int>(i), leidas_[i]);
    // Rows read before the failure are shown: "No intervals loaded" would hide that OK writes only them.
    if (!ficheroValido_)
        fx::messages::show(leidas_.empty() ? texto(kErrorFichero).toStdString()
                                           : fxr::AvisoLeidas(error, leidas_.size(), true),
                           texto(kAviso).toStdString(), fx::messages::Kind::Warning);
    lista_->setCurrentCell(0, 0);
    // Called directly because currentCellChanged is not emitted when cell (0, 0) is already the
    // current one.
    MostrarIntervalo(0);
}

void TWConfigurarED::MostrarIntervalo(int fila) {
    const QTableWidgetItem* d = lista_->item(fila, 0);
    const QTableWidgetItem* h = lista_->item(fila, 1);
    const QTableWidgetItem* p = lista_->item(fila, 2);
    // A blank row, or row -1 when nothing is selected, leaves the editors as they are.
    if (d == nullptr || h == nullptr || p == nullptr) return;
    desde_->setText(QString::number(d->data(kRolValor).toInt()));
    unidadesDesde_->setCurrentIndex(d->data(kRolUnidad).toInt());
    hasta_->setText(QString::number(h->data(kRolValor).toInt()));
    unidadesHasta_->setCurrentIndex(h->data(kRolUnidad).toInt());
    porcentaje_->setValue(p->data(kRolValor).toInt());
}

void TWConfigurarED::ListaIntervalosSelectCell() {
    if (nuevo_) return;
    MostrarIntervalo(lista_->currentRow());
}

fxr::Intervalo TWConfigurarED::DeEditores() const {
    fxr::Intervalo x;
    // A list without a selection answers -1, which becomes unit 0.
    x.unidadDesde = std::max(0, unidadesDesde_->currentIndex());
    x.unidadHasta = std::max(0, unidadesHasta_->currentIndex());
    x.desde = entero(desde_);
    x.hasta = entero(hasta_);
    if (x.unidadDesde == kDias) x.desde = std::min(x.desde, 9999);
    if (x.unidadHasta == kDias) x.hasta = std::min(x.hasta, 9999);
    x.porcentaje = porcentaje_->value();
    return x;
}

// Writes the editors into the current row, or into row 0 when none is current.
void TWConfigurarED::BModificarClick() {
    const int fila = std::max(0, lista_->currentRow());
    const fxr::Intervalo x = DeEditores();
    PonerFila(fila, x);
    // Shows the numbers really stored: a text that is no number comes back as 0, and 99999 in unit
    // 4 as 9999.
    desde_->setText(QString::number(x.desde));
    hasta_->setText(QString::number(x.hasta));
}

// Fills the blank row of an empty grid, or else appends one. The target row is made current first,
// because BModificarClick writes to the current row.
void TWConfigurarED::BNuevoClick() {
    const bool vacia = lista_->rowCount() == 1 && lista_->item(0, 0) == nullptr;
    if (!vacia) {
        nuevo_ = true;
        lista_->setRowCount(lista_->rowCount() + 1);
        lista_->setCurrentCell(lista_->rowCount() - 1, 0);
        nuevo_ = false;
    } else {
        lista_->setCurrentCell(0, 0);
    }
    BModificarClick();
}

void TWConfigurarED::BEliminarClick() {
    const int fila = lista_->currentRow();
    if (fila < 0) return;
    // The last row is emptied rather than removed, to keep the one blank row. takeItem gives up
    // ownership, so the items must be deleted here.
    if (lista_->rowCount() == 1) {
        for (int c = 0; c < 3; ++c)
            delete lista_->takeItem(0, c);
        return;
    }
    lista_->removeRow(fila);
}

void TWConfigurarED::keyReleaseEvent(QKeyEvent* e) {
    // Only with the focus in the grid, so that Delete pressed in an editor does not remove an
    // interval.
    if (e->key() == Qt::Key_Delete && lista_->hasFocus())
        BEliminarClick();
    else
        TWConfigurarEventos::keyReleaseEvent(e);
}

bool TWConfigurarED::Validar() {
    std::vector<fxr::Intervalo> filas = Filas();
    // A result other than 0 is the number of the text to show, and the dialog's values are
    // refused.
    const int error = fx::graphs::eventos::ValidarIntervalos(filas);
    if (error != 0) {
        fx::messages::show(texto(error).toStdString(), texto(kAviso).toStdString(), fx::messages::Kind::Warning);
        return false;
    }
    // Scaled shares go back into the grid, in the order shown.
    for (int visual = 0; visual < lista_->rowCount(); ++visual)
        PonerFila(lista_->verticalHeader()->logicalIndex(visual), filas[static_cast<size_t>(visual)]);
    return true;
}

// Compares row by row in visual order, so exchanging two different rows by dragging is already a
// change.
bool TWConfigurarED::HayCambios(const int32_t* a) const {
    if (TWConfigurarEventos::HayCambios(a)) return true;
    const std::vector<fxr::Intervalo> filas = Filas();
    if (!ficheroValido_ || filas.size() != leidas_.size()) return true;
    for (size_t i = 0; i < filas.size(); ++i) {
        const fxr::Intervalo& x = filas[i];
        const fxr::Intervalo& y = leidas_[i];
        if (x.desde != y.desde || x.unidadDesde != y.unidadDesde || x.hasta != y.hasta ||
            x.unidadHasta != y.unidadHasta || x.porcentaje != y.porcentaje)
            return true;
    }
    return false;
}

// The warning names the file and adds the reason after a colon when there is one.
void TWConfigurarED::GuardarOtros() {
    std::string error;
    // Rewritten whenever anything changed; a file that cannot be written keeps its old bytes and is named.
    if (!fxr::GuardarIntervalos(Filas(), &error))
        fx::messages::show(std::string(fxr::kIntervalos) + (error.empty() ? std::string() : ": " + error),
                           texto(kAviso).toStdString(), fx::messages::Kind::Warning);
}
