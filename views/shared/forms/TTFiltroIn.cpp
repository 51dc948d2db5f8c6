/*
 * Edits one harmonic filter as text: a name, a THD limit and a column of per-order limits for each
 * of voltage and current. Inicializar prepares the dialog for a new filter or loads the named one
 * through CargarFiltro. BAceptarClick then passes the input through ValidarCabecera,
 * ValidarArmonicos and GuardarFiltro in that order, and the first failure shows a message and
 * leaves the dialog open. The row counts found by ValidarArmonicos set the length of the saved
 * lines, and names are converted between the screen's UTF-8 and Windows-1252 for the file.
 */
#include "views/shared/forms/TTFiltroIn.h"

#include "platform/files.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "views/shared/FicheroFiltros.h"
#include "views/shared/LectorTexto.h"
#include "views/shared/forms/TextosFiltros.h"
#include "views/shared/forms/celdas.h"
#include "views/shared/forms/controles.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>

#include <optional>

using fx::views::control;
using fx::views::conPunto;
using fx::views::esNumerico;
using fx::views::texto;

namespace {

constexpr int kFilas = 50; // row 0 the header, rows 1 to 49 orders 2 to 50
constexpr int kMaxValorEditor = 19;

// Each cell gets its item here, so item(f, c) is not null for the code that reads or fills the
// grid. Editing starts off; Inicializar or CargarFiltro turns it on, so a protected filter simply
// keeps it off.
QTableWidget* rejilla(QWidget* padre, const char* nombre) {
    auto* t = fx::views::control<QTableWidget>(padre, nombre);
    t->setRowCount(kFilas);
    t->setColumnCount(2);
    t->horizontalHeader()->hide();
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(16);
    t->horizontalHeader()->setStretchLastSection(true);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int f = 0; f < kFilas; ++f)
        for (int c = 0; c < 2; ++c) {
            auto* item = new QTableWidgetItem;
            // Row 0 and column 0 are fixed: they are never edited.
            if (f == 0 || c == 0) item->setFlags(Qt::ItemIsEnabled);
            t->setItem(f, c, item);
        }
    return t;
}

// Fifteen significant digits are what a double surely holds, so a stored 0.1 shows as 0.1 without
// rounding noise; the decimal separator is the locale's.
QString numero(double v) {
    return QLocale().toString(v, 'g', 15);
}

// Value i belongs to order i + 2 and goes to row i + 1; values beyond row 49 are dropped. A
// missing THD limit leaves its edit empty, but harmonic values are written as numbers even at
// kSinLimite, since ValidarArmonicos would refuse a blank between them.
void mostrar(QLineEdit* thd, QTableWidget* t, const LineaFiltro& l) {
    thd->setText(l.thd == kSinLimite ? QString() : numero(l.thd));
    for (size_t i = 0; i < l.armonicos.size() && static_cast<int>(i) + 1 < kFilas; ++i)
        t->item(static_cast<int>(i) + 1, 1)->setText(numero(l.armonicos[i]));
}

QString celda(QTableWidget* t, int fila) {
    return t->item(fila, 1)->text();
}

// Gives 0 for an empty column. With rows 1, 2 and 4 filled it gives 4, and the blank row 3 is then
// found by ValidarArmonicos.
int ultimaFilaLlena(QTableWidget* t) {
    for (int f = kFilas - 1; f >= 1; --f)
        if (!celda(t, f).isEmpty()) return f;
    return 0;
}

} // namespace

TTFiltroIn::TTFiltroIn(QWidget* propietario, bool nuevo_, std::string nombre_, char tipo_, std::string fichero_)
    : QDialog(propietario), nuevo(nuevo_), nombre(std::move(nombre_)), tipo(tipo_), fichero(std::move(fichero_)) {
    setObjectName(QStringLiteral("TFiltroIn"));
    resize(480, 458);
    setMinimumSize(300, 400);
    LNombre = control<QLabel>(this, "LNombre");
    ENombre = control<QLineEdit>(this, "ENombre");
    LTHDVn = control<QLabel>(this, "LTHDVn");
    ETHDVn = control<QLineEdit>(this, "ETHDVn");
    LTHDIn = control<QLabel>(this, "LTHDIn");
    ETHDIn = control<QLineEdit>(this, "ETHDIn");
    LArmonicosVn = control<QLabel>(this, "LArmonicosVn");
    LArmonicosIn = control<QLabel>(this, "LArmonicosIn");
    StringGrid1 = rejilla(this, "StringGrid1");
    StringGrid2 = rejilla(this, "StringGrid2");
    BAceptar = control<QPushButton>(this, "BAceptar");
    BCancelar = control<QPushButton>(this, "BCancelar");

    auto* g = new QGridLayout(this);
    g->addWidget(LNombre, 0, 0, 1, 2);
    g->addWidget(ENombre, 1, 0, 1, 2);
    g->addWidget(LTHDVn, 2, 0);
    g->addWidget(LTHDIn, 2, 1);
    g->addWidget(ETHDVn, 3, 0);
    g->addWidget(ETHDIn, 3, 1);
    g->addWidget(LArmonicosVn, 4, 0);
    g->addWidget(LArmonicosIn, 4, 1);
    g->addWidget(StringGrid1, 5, 0);
    g->addWidget(StringGrid2, 5, 1);
    g->addWidget(BAceptar, 6, 0);
    g->addWidget(BCancelar, 6, 1);
    g->setRowStretch(5, 1);

    connect(BAceptar, &QPushButton::clicked, this, &TTFiltroIn::BAceptarClick);
    connect(BCancelar, &QPushButton::clicked, this, &TTFiltroIn::BCancelarClick);
    Inicializar();
}

void TTFiltroIn::error(int id) const {
    fx::messages::show(texto(id).toStdString(), texto(fx::views::kTxtError).toStdString(),
                       fx::messages::Kind::Error);
}

// A new filter has everything open to input. For an existing one the name is locked, since it
// tells which record to replace, and CargarFiltro decides on the rest.
void TTFiltroIn::Inicializar() {
    if (nuevo) {
        for (QTableWidget* t : {StringGrid1, StringGrid2})
            t->setEditTriggers(QAbstractItemView::AllEditTriggers);
        setWindowTitle(texto(fx::views::kTxtNuevoFiltro));
    } else {
        ENombre->setEnabled(false);
        if (!CargarFiltro()) error(fx::views::kTxtFiltroMalo);
        setWindowTitle(texto(fx::views::kTxtModificarFiltro));
    }
    for (QTableWidget* t : {StringGrid1, StringGrid2}) {
        for (int f = 1; f < kFilas; ++f)
            t->item(f, 0)->setText(QString::number(f + 1));
        t->item(0, 0)->setText(texto(fx::views::kTxtNumero));
        t->item(0, 1)->setText(texto(fx::views::kTxtValor));
    }
    LNombre->setText(texto(fx::views::kTxtNombreFiltro));
    LTHDVn->setText(texto(fx::views::kTxtTHDVn));
    LTHDIn->setText(texto(fx::views::kTxtTHDIn));
    LArmonicosVn->setText(texto(fx::views::kTxtArmonicosVn));
    LArmonicosIn->setText(texto(fx::views::kTxtArmonicosIn));
    BAceptar->setText(texto(fx::views::kTxtAceptar));
    BCancelar->setText(texto(fx::views::kTxtCancelar));
}

// Sets the editing rights by tipo before reading, so they hold even if the file cannot be read.
// The voltage line precedes the current line in the file, so the two reads must keep their order.
bool TTFiltroIn::CargarFiltro() {
    if (tipo == kTipoProtegido) {
        BAceptar->setEnabled(false);
        ETHDVn->setEnabled(false);
        ETHDIn->setEnabled(false);
    } else {
        for (QTableWidget* t : {StringGrid1, StringGrid2})
            t->setEditTriggers(QAbstractItemView::AllEditTriggers);
    }
    ENombre->setText(QString::fromStdString(fx::strings::cp1252ToUtf8(nombre)));
    std::optional<LectorTexto> f = LectorTexto::Abrir(fx::files::readableFile(fichero));
    if (!f) return false;
    const Busqueda b = BuscarFiltro(*f, nombre);
    if (b != Busqueda::Encontrado) return b == Busqueda::NoEsta;
    LineaFiltro vn, in;
    // A damaged filter shows nothing of itself.
    if (!LeerLineaFiltro(*f, kArmonicosEditor, false, vn) || !LeerLineaFiltro(*f, kArmonicosEditor, false, in))
        return false;
    mostrar(ETHDVn, StringGrid1, vn);
    mostrar(ETHDIn, StringGrid2, in);
    return true;
}

bool TTFiltroIn::ValidarCabecera() {
    // Length and duplicates are judged on the bytes as stored: an ñ is one byte here but two in
    // UTF-8.
    const std::string n = fx::strings::utf8ToCp1252(ENombre->text().toStdString());
    // A ',' would not survive the norms file, whose records name their filter in a comma-separated line.
    if (n.empty() || (nuevo && n.find(',') != std::string::npos)) return error(fx::views::kTxtTextosMal), false;
    if (!esNumerico(ETHDVn->text()) || !esNumerico(ETHDIn->text())) return error(fx::views::kTxtTextosMal), false;
    if (ETHDVn->text().size() > kMaxValorEditor || ETHDIn->text().size() > kMaxValorEditor ||
        static_cast<int>(n.size()) > kMaxNombreFiltro)
        return error(fx::views::kTxtMuyLargo), false;
    if (nuevo && ExisteNombre()) return error(fx::views::kTxtNombreExiste), false;
    // lineaValores copies the THD texts as they are, so they are put through conPunto here; grid
    // cells go through it there.
    for (QLineEdit* e : {ETHDVn, ETHDIn})
        e->setText(conPunto(e->text()));
    return true;
}

// Finds the used length of both columns and checks the cells up to it. Rows past the last filled
// one are no gap, and an empty column passes with a count of 0.
bool TTFiltroIn::ValidarArmonicos(int& nVn, int& nIn) {
    nVn = ultimaFilaLlena(StringGrid1);
    nIn = ultimaFilaLlena(StringGrid2);
    for (auto [t, n] : {std::pair{StringGrid1, nVn}, std::pair{StringGrid2, nIn}})
        for (int f = 1; f <= n; ++f) {
            const QString c = celda(t, f);
            if (c.isEmpty()) return error(fx::views::kTxtHuecos), false;
            if (!esNumerico(c)) return error(fx::views::kTxtListasMal), false;
            if (c.size() > kMaxValorEditor) return error(fx::views::kTxtMuyLargo), false;
        }
    return true;
}

bool TTFiltroIn::ExisteNombre() const {
    return ExisteFiltro(fichero, fx::strings::utf8ToCp1252(ENombre->text().toStdString()));
}

// Builds one value line: type, THD limit, then the limits of rows 1 to filas. A THD of 8 with 5
// and 4 in the grid gives the type followed by ,8,5,4 and an empty THD is written as 101. The type
// is kTipoUsuario whatever tipo was.
std::string TTFiltroIn::lineaValores(QLineEdit* thd, QTableWidget* t, int filas) const {
    std::string l = std::string(1, kTipoUsuario) + ",";
    l += thd->text().isEmpty() ? std::string("101") : thd->text().toStdString();
    l += ",";
    for (int f = 1; f <= filas; ++f) {
        if (f > 1) l += ",";
        const QString c = celda(t, f);
        l += c.isEmpty() ? std::string("101") : conPunto(c).toStdString();
    }
    return l;
}

bool TTFiltroIn::GuardarFiltro(int nVn, int nIn) {
    const std::string n = fx::strings::utf8ToCp1252(ENombre->text().toStdString());
    const std::string registro =
        RegistroFiltro(n, lineaValores(ETHDVn, StringGrid1, nVn), lineaValores(ETHDIn, StringGrid2, nIn));
    std::string porque;
    // The leading :: picks the free function; without it the name would mean this member.
    if (::GuardarFiltro(fichero, n, registro, porque)) return true;
    fx::messages::show(porque, texto(fx::views::kTxtError).toStdString(), fx::messages::Kind::Error);
    return false;
}

void TTFiltroIn::BAceptarClick() {
    int nVn = 0, nIn = 0;
    if (!ValidarCabecera() || !ValidarArmonicos(nVn, nIn)) return;
    if (!GuardarFiltro(nVn, nIn)) return;
    guardado = true;
    accept();
}

void TTFiltroIn::BCancelarClick() {
    reject();
}
