/*
 * Runs the DBF export as two modal dialogs, the second opened from the first. The first walks the
 * pages of category 4 in the driver list and enters a row for each exportable file, keeping the
 * file's list position as row data. Choosing a row hands that position to the second dialog, which
 * resolves it to a driver again, proposes an identifier and a folder, and rebuilds the table names
 * whenever either changes. Accepting passes driver, folder and identifier to ExportarDBF, which
 * asks back through a callback about a file name. Both dialogs store the list pointer as given, so
 * the list has to outlive them.
 */
#include "views/flat/TWExportDBF.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/TTiempo.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "views/flat/TextosXbasepump.h"

#include <QComboBox>
#include <QEvent>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Takes UTF-8. File names from the driver list are Windows-1252 and go through cp1252ToUtf8 first,
// or their accented letters would be lost.
QString q(const std::string& s) { return QString::fromStdString(s); }
std::string t(int id) { return fx::flat::textosXbasepump().text(id); }

std::string textoTiempo(const fx::flat::TiempoDBF& x) {
    const TTiempo t(x.anyo, x.mes, x.dia, x.hora, x.minuto, x.segundo, x.milisegundo);
    return t.ObtTexto(' ', '.', 0, 0, -1);
}

QString carpetaDocumentos() {
    // Qt may name a documents folder that does not exist, so existence is tested as well as an
    // empty answer; either case falls back to the home folder.
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return d.isEmpty() || !QDir(d).exists() ? QDir::homePath() : d;
}

QPushButton* boton(QWidget* padre, const char* nombre) {
    auto* b = new QPushButton(padre);
    b->setObjectName(QLatin1String(nombre));
    // Push buttons inside a QDialog are auto-default unless told otherwise. Left so, Enter in the
    // identifier field would click one of them, such as the folder button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TWExportDBF::TWExportDBF(QWidget* owner, DrivFlex* lista) : QDialog(owner), ListaDrivers(lista) {
    setObjectName(QStringLiteral("WExportDBF"));
    resize(555, 337);
    setMinimumSize(300, 200);
    LLista = new QLabel(this);
    LLista->setObjectName(QStringLiteral("LLista"));
    Lista = new QTreeWidget(this);
    Lista->setObjectName(QStringLiteral("Lista"));
    Lista->setRootIsDecorated(false);
    Lista->setColumnCount(4);
    Lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(Lista, &QTreeWidget::itemDoubleClicked, this, &TWExportDBF::ListaDblClick);
    // The columns follow the list's visible width, which the layout sets after the dialog's own resize and
    // which a vertical scroll bar narrows.
    Lista->viewport()->installEventFilter(this);
    BExportar = boton(this, "BExportar");
    Cancelar = boton(this, "Cancelar");
    connect(BExportar, &QPushButton::clicked, this, &TWExportDBF::BExportarClick);
    connect(Cancelar, &QPushButton::clicked, this, &TWExportDBF::CancelarClick);
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(LLista);
    capa->addWidget(Lista);
    auto* botones = new QHBoxLayout;
    botones->addWidget(BExportar);
    botones->addWidget(Cancelar);
    capa->addLayout(botones);
    static constexpr QStyle::StandardPixmap kImagenes[8] = {
        QStyle::SP_FileIcon,          QStyle::SP_DriveHDIcon,        QStyle::SP_DriveFDIcon,
        QStyle::SP_DriveCDIcon,       QStyle::SP_FileIcon,           QStyle::SP_MediaSeekBackward,
        QStyle::SP_MediaSeekForward,  QStyle::SP_FileDialogListView};
    // The icons must be filled before PonerTextos and RellenarLista run, since those put them on
    // the headings and the rows.
    for (int k = 0; k < 8; ++k) ImageList1[k] = style()->standardIcon(kImagenes[k]);
    PonerTextos();
    RellenarLista();
}

void TWExportDBF::PonerTextos() {
    setWindowTitle(q(t(52101)));
    LLista->setText(q(t(52107)));
    Lista->setHeaderLabels({q(t(52103)), q(t(52104)), q(t(52105)), q(t(52106))});
    for (int c = 0; c < 4; ++c) Lista->headerItem()->setIcon(c, ImageList1[4 + c]);
    BExportar->setText(q(t(52102)));
    Cancelar->setText(q(t(63019)));
}

void TWExportDBF::RellenarLista() {
    Lista->clear();
    if (ListaDrivers == nullptr) return;
    for (int p = 0; p < ListaDrivers->GetPagesNumber(); ++p) {
        // The factory's HayFicheros makes this same walk before it opens the dialog. Change both
        // together, or the dialog could open empty or be refused although there are files to
        // export.
        if (ListaDrivers->GetPageCat(p) != 4) continue;
        for (int n = 0; n < ListaDrivers->GetPropertyNumber(p); ++n)
            EntrarFichero(n, ListaDrivers->GetPropertyName(p, n));
    }
    // With one file there is nothing to choose.
    if (Lista->topLevelItemCount() == 1) Lista->setCurrentItem(Lista->topLevelItem(0));
}

// Positions that give no driver or no exportable file get no row, so row number and list position
// can differ: if position 1 of 0, 1 and 2 is skipped, the second row stands for position 2. That
// is why the position is stored in the row.
void TWExportDBF::EntrarFichero(int posicion, const std::string& nombre) {
    DrivFlex* d = DrivFlex::fromHandle(fx::flat::DriverDeLista(ListaDrivers, posicion));
    if (d == nullptr || !fx::flat::FicheroExportable(d)) return;
    const fx::flat::MesesDBF m = fx::flat::ContarMeses(d);
    // Created with the tree as parent, the item is appended to it and owned by it; clear() deletes
    // it.
    auto* fila = new QTreeWidgetItem(Lista);
    fila->setText(0, q(fx::strings::cp1252ToUtf8(nombre)));
    // Without months there is no first or last time to show, so both time cells stay empty and the
    // count reads 0.
    if (m.meses > 0) {
        fila->setText(1, q(textoTiempo(m.primero)));
        fila->setText(2, q(textoTiempo(m.ultimo)));
    }
    fila->setText(3, QString::number(m.meses));
    fila->setData(0, Qt::UserRole, posicion);
    // The image by the file kind: 6 J4M 1, 9 J4T 2, 7 J4I 3, every other 0.
    const int imagen = d->TipoObjeto == 6 ? 1 : d->TipoObjeto == 9 ? 2 : d->TipoObjeto == 7 ? 3 : 0;
    fila->setData(0, Qt::UserRole + 1, imagen);
    fila->setIcon(0, ImageList1[imagen]);
}

bool TWExportDBF::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == Lista->viewport() && evento->type() == QEvent::Resize)
        RepartirColumnas();
    // The resize is only observed. It goes on to the base class, because answering true would keep
    // the event from the list itself.
    return QDialog::eventFilter(objeto, evento);
}

void TWExportDBF::RepartirColumnas() {
    // Columns share the width by 300, 250, 250 and 200 thousandths, rounded, and add up to it.
    const int w = Lista->viewport()->width();
    static constexpr int kMilesimas[4] = {300, 250, 250, 200};
    int anchos[4];
    int suma = 0;
    for (int c = 0; c < 4; ++c) {
        // The division cuts off the fraction, and a remainder of 501 or more adds one pixel. A
        // width of 503 gives 151, 126, 126 and 101, which is 504.
        anchos[c] = w * kMilesimas[c] / 1000 + ((w * kMilesimas[c]) % 1000 >= 501 ? 1 : 0);
        suma += anchos[c];
    }
    // Rounding up can exceed the width; each excess pixel comes off column e % 4. With 504 for
    // 503, e is 1 and the second column drops from 126 to 125.
    for (int e = suma - w; e > 0; --e) --anchos[e % 4];
    for (int c = 0; c < 4; ++c) Lista->setColumnWidth(c, anchos[c]);
}

void TWExportDBF::MostrarNombres(int posicion) {
    // exec() returns only when the dialog is closed, and its result is not used: the list stays
    // open after an export or a cancel, ready for another file.
    TWSelNameDir d(nullptr, posicion, ListaDrivers);
    d.exec();
}

void TWExportDBF::AbrirNombres() {
    const QTreeWidgetItem* fila = Lista->currentItem();
    // Qt tracks the current row apart from the selection, so a row can be current without being
    // highlighted. Both are required, so that no file is exported that the user does not see as
    // chosen.
    if (fila == nullptr || !fila->isSelected()) {
        fx::messages::show(t(52113), t(400), fx::messages::Kind::Warning);
        return;
    }
    MostrarNombres(fila->data(0, Qt::UserRole).toInt());
}

void TWExportDBF::BExportarClick() { AbrirNombres(); }
void TWExportDBF::ListaDblClick() { AbrirNombres(); }
void TWExportDBF::CancelarClick() { reject(); }

TWSelNameDir::TWSelNameDir(QWidget* owner, int posicion, DrivFlex* lista)
    : QDialog(owner), ListaDrivers(lista), Posicion(posicion) {
    setObjectName(QStringLiteral("WSelNameDir"));
    resize(633, 151);
    Identificador = new QLineEdit(this);
    Identificador->setObjectName(QStringLiteral("Identificador"));
    // The limit holds for text set by code too: a longer default identifier is cut to four
    // characters.
    Identificador->setMaxLength(4);
    Folder = boton(this, "Folder");
    Folder->setText(QStringLiteral("..."));
    LTitulo = new QLabel(this);
    LTitulo->setObjectName(QStringLiteral("LTitulo"));
    LFicheros = new QLabel(this);
    LFicheros->setObjectName(QStringLiteral("LFicheros"));
    Destino = new QComboBox(this);
    Destino->setObjectName(QStringLiteral("Destino"));
    BAceptar = boton(this, "BAceptar");
    BCancelar = boton(this, "BCancelar");
    auto* capa = new QGridLayout(this);
    capa->addWidget(Identificador, 0, 0);
    capa->addWidget(Folder, 0, 1);
    capa->addWidget(LTitulo, 0, 2);
    capa->addWidget(LFicheros, 1, 0, 1, 3);
    capa->addWidget(Destino, 2, 0, 1, 3);
    auto* botones = new QHBoxLayout;
    botones->addWidget(BAceptar);
    botones->addWidget(BCancelar);
    capa->addLayout(botones, 3, 0, 1, 3);
    connect(Identificador, &QLineEdit::textChanged, this, &TWSelNameDir::IdentificadorChange);
    connect(Folder, &QPushButton::clicked, this, &TWSelNameDir::FolderClick);
    connect(BAceptar, &QPushButton::clicked, this, &TWSelNameDir::BAceptarClick);
    connect(BCancelar, &QPushButton::clicked, this, &TWSelNameDir::BCancelarClick);
    PonerTextos();
    Inicializar();
}

void TWSelNameDir::PonerTextos() {
    Folder->setToolTip(q(t(52109)));
    LTitulo->setText(q(t(52112)));
    LFicheros->setText(q(t(52106)));
    BAceptar->setText(q(t(1310)));
    BCancelar->setText(q(t(1320)));
}

void TWSelNameDir::Inicializar() {
    // If the position gives no driver, Driver stays null: the name list remains empty and
    // BAceptarClick returns at once.
    Driver = DrivFlex::fromHandle(fx::flat::DriverDeLista(ListaDrivers, Posicion));
    carpeta_ = carpetaDocumentos().toStdString();
    const std::string nombre = ListaDrivers != nullptr ? ListaDrivers->GetPropertyName(0, Posicion) : std::string();
    setWindowTitle(q(fx::strings::cp1252ToUtf8(nombre)));
    // textChanged is already connected, so setting the default would run RellenarDestino through
    // IdentificadorChange. Blocking the signal leaves the explicit call below as the single fill,
    // which also happens when the default is empty.
    const QSignalBlocker bloqueo(Identificador);
    Identificador->setText(q(fx::flat::IdentificadorPorDefecto(nombre)));
    RellenarDestino();
}

// The names are a preview. BAceptarClick does not read the combo's choice; the export works from
// the same driver, folder and identifier.
void TWSelNameDir::RellenarDestino() {
    Destino->clear();
    if (Driver == nullptr) return;
    const std::string id = Identificador->text().toStdString();
    for (const std::string& n : fx::flat::NombresTablas(fx::flat::ContarMeses(Driver), carpeta_, id))
        Destino->addItem(q(n));
    Destino->setCurrentIndex(0);
}

void TWSelNameDir::IdentificadorChange() { RellenarDestino(); }

std::string TWSelNameDir::ElegirCarpeta() {
    return QFileDialog::getExistingDirectory(this, q(t(52109)), q(carpeta_)).toStdString();
}

void TWSelNameDir::FolderClick() {
    const std::string c = ElegirCarpeta();
    // Cancelling the browser keeps the former folder and its names.
    if (c.empty()) return;
    carpeta_ = c;
    RellenarDestino();
}

void TWSelNameDir::BAceptarClick() {
    if (Driver == nullptr) return;
    // ExportarDBF calls the function back with a name while it runs; only Yes answers true, so No
    // or any other answer refuses.
    const fx::flat::ResultadoDBF r = fx::flat::ExportarDBF(
        Driver, carpeta_, Identificador->text().toStdString(), [](const std::string& nombre) {
            std::string pregunta = t(52111);
            const size_t k = pregunta.find("%s");
            if (k != std::string::npos) pregunta.replace(k, 2, nombre);
            return fx::messages::show(pregunta, t(400), fx::messages::Kind::Warning, fx::messages::Buttons::YesNo) ==
                   fx::messages::Answer::Yes;
        });
    // Only a complete export closes the dialog. Otherwise it stays open with identifier and folder
    // as they were, for another try, and a message appears just when there is an error text.
    if (r.completo) {
        std::string hecho = t(52114);
        hecho.replace(hecho.find("%d"), 2, std::to_string(r.escritas.size()));
        hecho.replace(hecho.find("%s"), 2, carpeta_);
        fx::messages::show(hecho, t(22022), fx::messages::Kind::Information);
        accept();
        return;
    }
    if (!r.error.empty()) fx::messages::show(r.error, t(400), fx::messages::Kind::Warning);
}

void TWSelNameDir::BCancelarClick() { reject(); }
