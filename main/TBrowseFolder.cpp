/*
 * Lets the user pick one folder from a tree of directories and hands its path back through
 * carpeta. Clicks, activation and key moves end in elegida, which records whether a row is current
 * and enables OK to match; PonerCarpeta does the same for a folder given by the program. The path
 * is not stored but read from the tree's current row when asked for. FormResize places the child
 * widgets by hand, as there is no layout.
 */
#include "main/TBrowseFolder.h"

#include "main/textos.h"
#include "platform/strings.h"

#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>

namespace {
constexpr size_t kLargoRotulo = 38;
// The layout's margins and gaps [px].
constexpr int kMargen = 5;

QString rotulo(int id) { return QString::fromStdString(fx::fluxara::textos().load(id, kLargoRotulo)); }
} // namespace

TBrowseFolder::TBrowseFolder(QWidget* propietario) : QDialog(propietario) {
    setObjectName(QStringLiteral("TBrowseFolder"));
    modelo_ = new QFileSystemModel(this);
    modelo_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    modelo_->setRootPath(QDir::rootPath());
    // Made first, so that it comes first in the tab order.
    DirectoryListBox1 = new QTreeView(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setModel(modelo_);
    DirectoryListBox1->setHeaderHidden(true);
    // The model also offers size, type and date; only the name in column 0 stays.
    for (int columna = 1; columna < modelo_->columnCount(); ++columna)
        DirectoryListBox1->hideColumn(columna);
    Button1 = new QPushButton(rotulo(1310), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button1->setEnabled(false);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(DirectoryListBox1, &QTreeView::clicked, this, &TBrowseFolder::elegida);
    connect(DirectoryListBox1, &QTreeView::activated, this, &TBrowseFolder::elegida);
    // A move from a current row is the user's (keys); the first current row may be the view's own.
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& actual, const QModelIndex& anterior) {
                if (actual.isValid() && anterior.isValid())
                    elegida();
            });
    Button2 = new QPushButton(rotulo(1320), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The buttons need their height before the dialog is sized, since FormResize reads it from
    // Button1 and keeps it.
    Button1->resize(Button1->sizeHint());
    Button2->resize(Button2->sizeHint());
    setWindowTitle(rotulo(61065));
    resize(320, 360);
}

void TBrowseFolder::PonerCarpeta(const QString& carpeta) {
    const QModelIndex i = modelo_->index(carpeta);
    // An unknown path leaves the choice and the OK button as they were. For a known one the
    // explicit call of elegida is needed: the currentChanged handler ignores a move that starts
    // from no row.
    if (!i.isValid())
        return;
    DirectoryListBox1->setCurrentIndex(i);
    DirectoryListBox1->expand(i);
    DirectoryListBox1->scrollTo(i);
    elegida();
}

void TBrowseFolder::elegida() {
    elegida_ = DirectoryListBox1->currentIndex().isValid();
    Button1->setEnabled(elegida_);
}

QString TBrowseFolder::carpeta() const {
    return elegida_ ? modelo_->filePath(DirectoryListBox1->currentIndex()) : QString();
}

void TBrowseFolder::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    FormResize();
}

void TBrowseFolder::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (QWidget* p = parentWidget()) {
        const QRect marco = p->window()->frameGeometry();
        move(marco.center() - rect().center());
    }
}

void TBrowseFolder::FormResize() {
    const int ancho = width(), alto = height();
    const int altoBoton = Button1->height();
    DirectoryListBox1->setGeometry(kMargen, kMargen, ancho - 2 * kMargen, alto - altoBoton - 3 * kMargen);
    // At a width of 320 each button gets (320 - 15) / 2 = 152 pixels, and Button2 starts at 5 +
    // 152 + 5 = 162.
    const int anchoBoton = (ancho - 3 * kMargen) / 2;
    const int arribaBotones = DirectoryListBox1->geometry().bottom() + 1 + kMargen;
    Button1->setGeometry(kMargen, arribaBotones, anchoBoton, altoBoton);
    Button2->setGeometry(kMargen + anchoBoton + kMargen, arribaBotones, anchoBoton, altoBoton);
}
