/*
 * Shows the elements of the driver list as an editable copy and sends the edits to the list only
 * on accept. Leer reads the list afresh; RefrescarLista keeps that reading twice, as a snapshot
 * and as a working copy that Activar and Quitar change, and Aceptar replays the difference between
 * the two as commands. The timer compares the list with the snapshot, and a difference replaces
 * both copies, so edits not yet accepted are lost then. An entry's id is its position in the
 * snapshot and ties the two copies together.
 */
#include "framework/viewers/Listlens/TSourceViewer.h"

#include "framework/driver/DrivFlex.h"
#include "framework/driver/ListaDrivers.h"
#include "framework/viewers/Lensbase/Excepciones.h"
#include "framework/viewers/Lensbase/Recursos.h"
#include "framework/viewers/Lensbase/TextoPantalla.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

constexpr int kFnCreadora = 20000;
constexpr int kFnRefrescarLista = 20001;
constexpr int kTxtFicheros = 1500;

// The buttons the window knows, by their position on the command page; the driver list's Close and Activate
// buttons with the main program's mask.
enum Boton { kAceptar = 0, kCancelar = 1, kActivar = 2, kCerrar = 3 };
constexpr int kMaxBotones = 16;

// The glyphs of the first buttons, by position.
const char* const kGlifos[] = {"check.sys", "undo.sys", "activate.sys", "erase.sys"};

// Each row carries its entry's id, because row numbers shift when entries are erased and ids do
// not.
constexpr int kRolId = Qt::UserRole;

} // namespace

TSourceViewer::TSourceViewer(QWidget* propietario, DrivFlex* shell, DrivFlex* datos)
    : TViewerG(propietario, shell, datos) {
    setObjectName(QStringLiteral("SourceViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(314, 395);
    setMinimumSize(180, 150);
    if (!datos) fx::viewers::lanzar(fx::viewers::kCategoriaComandos, fx::viewers::kTxtObjetoNulo, kFnCreadora);
    setWindowTitle(QString::fromStdString(fx::viewers::textosLibreria().text(kTxtFicheros)));

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TSourceViewer::ListBox1DblClick);
    auto* disposicion = new QVBoxLayout(this);
    disposicion->setContentsMargins(10, 10, 10, 10);
    disposicion->setSpacing(5);
    disposicion->addWidget(ListBox1, 1);
    rejilla_ = new QGridLayout;
    rejilla_->setSpacing(5);
    disposicion->addLayout(rejilla_);

    // Needs ListBox1 in place, and throws when the object has no page of kCategoria; the timer is
    // not yet running and the window not yet shown at that point.
    RefrescarLista();
    CrearBotones();
    setTag(3);

    Timer.setInterval(kPeriodo_ms);
    Timer.onTimeout([this] { TimerTimer(); });
    Timer.start();
    hacerHijaMdi();
    Lanzar();
}

TSourceViewer::Lectura TSourceViewer::Leer() {
    Lectura l;
    bool hayPagina = false;
    DrivFlex* datos = Datos();
    const int paginas = datos->GetPagesNumber();
    for (int p = 0; p < paginas; ++p) {
        if (datos->GetPageCat(p) != kCategoria) continue;
        hayPagina = true;
        const int n = datos->GetPropertyNumber(p);
        for (int k = 0; k < n; ++k) {
            DrivFlex* driver = fx::listElement(datos, k);
            const int id = static_cast<int>(l.entradas.size());
            // A nonzero range marks the active element; if several have one, the last read wins.
            if (datos->GetPropertyRange(p, k, nullptr, nullptr) != 0) l.activo = id;
            l.entradas.push_back({datos->GetPropertyName(p, k), driver, id});
        }
    }
    // Only a missing page is an error; a page without elements gives an empty list.
    if (!hayPagina)
        fx::viewers::lanzar(fx::viewers::kCategoriaNoSoportado, fx::viewers::kTxtNoSoportada, kFnRefrescarLista);
    return l;
}

void TSourceViewer::RefrescarLista() {
    Lectura l = Leer();
    // The snapshot is copied before the entries are moved into the working copy; the other way
    // round it would be left without them.
    instantanea_ = l.entradas;
    activoInstantanea_ = l.activo;
    trabajo_ = std::move(l.entradas);
    activoTrabajo_ = l.activo;
    Redibujar(activoTrabajo_);
}

// Compares the active element, the count, and each name and driver in order, so an element
// replaced by another of the same name is noticed too. The working copy plays no part, so the
// user's own edits do not count as a change.
bool TSourceViewer::Cambiado() {
    const Lectura l = Leer();
    if (l.activo != activoInstantanea_ || l.entradas.size() != instantanea_.size()) return true;
    for (size_t i = 0; i < instantanea_.size(); ++i)
        if (l.entradas[i].nombre != instantanea_[i].nombre || l.entradas[i].driver != instantanea_[i].driver)
            return true;
    return false;
}

void TSourceViewer::CrearBotones() {
    const int n = std::min(Datos()->GetPropertyNumber(-1), kMaxBotones);
    for (int i = 0; i < n; ++i) {
        auto* boton = new QPushButton(
            QString::fromStdString(fx::views::textoPantalla(Datos()->GetPropertyName(-1, i))), this);
        boton->setObjectName(QStringLiteral("BitBtn%1").arg(i));
        if (i < static_cast<int>(std::size(kGlifos))) boton->setIcon(fx::viewers::glifo(kGlifos[i], true));
        // Two buttons to a row: button 3 goes to row 1, column 1.
        rejilla_->addWidget(boton, i / 2, i % 2);
        connect(boton, &QPushButton::clicked, this, &TSourceViewer::BitBtnClick);
        botones_.push_back(boton);
    }
}

// Rebuilds the rows from the working copy, with the active entry in angle brackets. The brackets
// follow activoTrabajo_, which must be set before the call, while `elegido` is only the row to
// select; outside the list it selects nothing.
void TSourceViewer::Redibujar(int elegido) {
    ListBox1->clear();
    for (size_t i = 0; i < trabajo_.size(); ++i) {
        const QString nombre = QString::fromStdString(fx::views::textoPantalla(trabajo_[i].nombre));
        auto* item = new QListWidgetItem(static_cast<int>(i) == activoTrabajo_
                                             ? QStringLiteral("<") + nombre + QStringLiteral(">")
                                             : nombre,
                                         ListBox1);
        item->setData(kRolId, trabajo_[i].id);
    }
    if (elegido >= 0 && elegido < ListBox1->count()) ListBox1->setCurrentRow(elegido);
}

int TSourceViewer::Buscar(int id) const {
    for (size_t i = 0; i < trabajo_.size(); ++i)
        if (trabajo_[i].id == id) return static_cast<int>(i);
    return -1;
}

void TSourceViewer::BitBtnClick() {
    // The button's position in botones_ is its command number, so the buttons must stay in the
    // order of the command page.
    const auto boton = std::find(botones_.begin(), botones_.end(), sender());
    if (boton == botones_.end()) return;
    switch (boton - botones_.begin()) {
    case kAceptar:
        Aceptar();
        break;
    case kCancelar:
        // Nothing has to be undone, since the edits live only in the working copy.
        close();
        break;
    case kActivar:
        Activar();
        break;
    case kCerrar:
        Quitar();
        break;
    default:
        break;
    }
}

void TSourceViewer::ListBox1DblClick() {
    Activar();
}

void TSourceViewer::Aceptar() {
    bool cambiado = false;
    fx::viewers::protegido([&] {
        // Positions are those of the last rebuild: a list that has changed since is shown anew, as the timer
        // would have done, and nothing is applied to it.
        cambiado = Cambiado();
        if (cambiado) {
            RefrescarLista();
            return;
        }
        DrivFlex* datos = Datos();
        int p = 0;
        // Here p is the element's position in the list as it shrinks. With A, B, C, D, where B was
        // removed and D made active: A moves p to 1, B is closed at 1 and p stays, C moves p to 2,
        // and D, at 2 in the working copy, is activated at 2.
        for (const Entrada& e : instantanea_) {
            const int w = Buscar(e.id);
            if (w < 0) {
                datos->Comand(kCerrar, 0, p); // the list closes element p; the later ones move down
                continue;
            }
            if (w == activoTrabajo_) datos->Comand(kActivar, 0, p);
            ++p;
        }
    });
    if (!cambiado) close();
}

// Marks the first selected row in the working copy; the list hears of it only in Aceptar. The loop
// must end after Redibujar, which has replaced the items it was walking.
void TSourceViewer::Activar() {
    for (int i = 0; i < ListBox1->count(); ++i) {
        if (!ListBox1->item(i)->isSelected()) continue;
        activoTrabajo_ = i;
        Redibujar(i);
        return;
    }
}

void TSourceViewer::Quitar() {
    // The ids are gathered before anything is erased, since each erasure shifts the positions
    // behind it; Buscar then finds the current position of each.
    std::vector<int> ids;
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->isSelected()) ids.push_back(ListBox1->item(i)->data(kRolId).toInt());
    for (int id : ids) {
        const int w = Buscar(id);
        if (w < 0) continue;
        // With five entries and the mark on 3, removing ids 1 and 3 first moves the mark to 2,
        // then erases at 2 and leaves the mark there, on the entry with id 4.
        trabajo_.erase(trabajo_.begin() + w);
        // The mark stays on its entry; when that is the one erased, it passes to the entry that takes its
        // place.
        if (w < activoTrabajo_) --activoTrabajo_;
    }
    // When the marked entry was the last one, the mark falls back to the new last entry; an
    // emptied list gives -1, which matches no row.
    if (activoTrabajo_ >= static_cast<int>(trabajo_.size()))
        activoTrabajo_ = static_cast<int>(trabajo_.size()) - 1;
    Redibujar(0);
}

void TSourceViewer::TimerTimer() {
    // An error box opened by one refresh runs the event loop, and with it the timer: no second refresh then.
    if (enTimer_ || !Datos()) return;
    enTimer_ = true;
    fx::viewers::protegido([&] {
        if (Cambiado()) RefrescarLista();
    });
    enTimer_ = false;
}

// The timer stops first, because the base handler lets go of the data object that Leer reads.
void TSourceViewer::FormClose() {
    Timer.stop();
    instantanea_.clear();
    trabajo_.clear();
    TViewerG::FormClose();
}
