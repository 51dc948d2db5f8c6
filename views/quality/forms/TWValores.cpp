/*
 * Shows the records of one interval in a modal dialog, with a base window shared by four variants:
 * voltage, flicker, harmonics and unbalance. A variant's constructor builds its ReglaValores, adds
 * its own check boxes or radio buttons to the settings area and ends with Iniciar, which loads the
 * stored settings and makes the first count. From then on a click writes the rule's filter and
 * calls ContarRegistros; the model recounts the rows and the columns are sized again. The table,
 * the printout and the text export read rows through the same model, so the three follow one
 * filter. The settings are stored when the dialog ends.
 */
#include "views/quality/forms/TWValores.h"

#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "platform/ui/icons.h"
#include "views/quality/ExportacionTexto.h"
#include "views/quality/SeleccionCalidad.h"
#include "views/quality/forms/TextosValores.h"
#include "views/shared/forms/ImpresionCeldas.h"
#include "views/shared/forms/ImpresionPDF.h"
#include "views/shared/forms/TExpMenu.h"
#include "views/shared/forms/TextosFiltros.h"
#include "views/shared/forms/controles.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

using fx::views::control;
using fx::views::texto;
using namespace fx::quality;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The caller picks only the text for marked values: voltage and harmonics pass kTxtMarcadoV,
// flicker and unbalance kTxtMarcado. The text for missing data is the same in the four windows.
TextosValores textosFila(int marcado) {
    TextosValores t;
    t.sinDatos = fx::views::textosLibreria().text(kTxtSinDatosV);
    t.marcado = fx::views::textosLibreria().text(marcado);
    return t;
}

// The row pictures: only their index means something.
QIcon imagen(int i) {
    // Index 0 is green, 1 red, 2 grey and 5 orange; 3 and 4 are plain black.
    static const QColor kColores[6] = {QColor(0, 160, 0), QColor(210, 0, 0), QColor(128, 128, 128),
                                       QColor(0, 0, 0), QColor(0, 0, 0), QColor(230, 140, 0)};
    QPixmap p(12, 12);
    // The clamp keeps an index outside the table from reading past it: -1 takes the first colour,
    // 9 the last.
    p.fill(kColores[std::clamp(i, 0, 5)]);
    return QIcon(p);
}

// The text after " (" of a caption up to its last character, with the position and length of `base`.
QString faseDe(const QString& titulo, const QString& base) {
    const qsizetype p = base.indexOf(QStringLiteral(" ("));
    if (p < 0) return QString();
    // The 3 takes off the two characters of " (" and the closing one. With base "U (L1)" p is 1
    // and the length 6 - 1 - 3 = 2, so "U (L2)" gives "L2". The caption has to be laid out like
    // base, as its own bracket is not looked for.
    return titulo.mid(p + 2, base.size() - p - 3);
}

// "U (L1)" gives "U"; a caption without " (" gives an empty text, not the whole caption.
QString nombreDe(const QString& titulo) {
    const qsizetype p = titulo.indexOf(QStringLiteral(" ("));
    return p < 0 ? QString() : titulo.left(p);
}

} // namespace

namespace fx::quality {

// The rule is kept by reference and asked again whenever a row is filled, so it has to outlive the
// use of the model. The interval is fixed here; a recount changes only which of its records pass
// the filter.
ModeloTablaValores::ModeloTablaValores(ReglaValores& regla, int primero, int ultimo, QObject* padre)
    : QAbstractTableModel(padre), regla_(regla), primero_(primero), ultimo_(ultimo) {}

void ModeloTablaValores::Recontar() {
    beginResetModel();
    modelo_.Recontar(regla_, primero_, ultimo_);
    // The same row number can stand for another record after a recount, so the cached row has to
    // be dropped before the view asks again.
    filaCache_ = -1;
    endResetModel();
}

// The number of headings is also the number of columns, so setting them is a model reset and not
// just a change of texts.
void ModeloTablaValores::ponerCabeceras(const QStringList& c) {
    beginResetModel();
    cabeceras_ = c;
    endResetModel();
}

// A valid parent is a cell, and cells have no children in a flat table; Qt expects 0 for them. The
// same holds for columnCount.
int ModeloTablaValores::rowCount(const QModelIndex& i) const {
    return i.isValid() ? 0 : modelo_.filas();
}

int ModeloTablaValores::columnCount(const QModelIndex& i) const {
    return i.isValid() ? 0 : static_cast<int>(cabeceras_.size());
}

// Keeps one filled row, because the view asks for a row cell by cell and role by role and the rule
// would otherwise fill it each time. The reference returned is to that single cache: asking for
// another row overwrites it, so copy whatever must outlast the next call.
const FilaValores& ModeloTablaValores::fila(int i) const {
    if (i != filaCache_) {
        // Start from an empty row: when the row has no record (a negative number) nothing is
        // filled in, and the texts of the row cached before must not show through.
        cache_ = FilaValores();
        const int r = modelo_.registro(i);
        if (r >= 0) regla_.Rellenar(r, cache_);
        filaCache_ = i;
    }
    return cache_;
}

QVariant ModeloTablaValores::data(const QModelIndex& i, int rol) const {
    if (!i.isValid() || i.row() >= modelo_.filas()) return {};
    const FilaValores& f = fila(i.row());
    if (rol == Qt::DisplayRole) {
        if (i.column() == 0) return q(f.fecha);
        // Column 0 is the stamp, so column c shows celdas[c - 1]. A row with fewer cells than
        // there are headings shows empty texts in the rest.
        const size_t c = static_cast<size_t>(i.column() - 1);
        return c < f.celdas.size() ? q(f.celdas[c]) : QString();
    }
    if (rol == Qt::DecorationRole && i.column() == 0) return imagen(f.imagen);
    // The bare picture index, answered for whichever column is asked, for code that needs the
    // row's state and not its icon.
    if (rol == kRolImagen) return f.imagen;
    return {};
}

QVariant ModeloTablaValores::headerData(int s, Qt::Orientation o, int rol) const {
    // Sections without a heading of their own, and the other roles, get Qt's default answer.
    if (o == Qt::Horizontal && rol == Qt::DisplayRole && s >= 0 && s < cabeceras_.size()) return cabeceras_[s];
    return QAbstractTableModel::headerData(s, o, rol);
}

} // namespace fx::quality

TWValores::TWValores(QWidget* owner, std::unique_ptr<ReglaValores> regla, int primero, int ultimo,
                     const QString& intervalo, std::string sufijo, std::vector<int32_t> porDefecto,
                     std::vector<int> umbrales, int divisor)
    : QDialog(owner), regla_(std::move(regla)), sufijo_(std::move(sufijo)), porDefecto_(std::move(porDefecto)),
      umbrales_(std::move(umbrales)), divisor_(divisor) {
    setModal(true);
    resize(599, 465);
    setMinimumSize(400, 260);
    // The default shares are in place before the stored settings are read, so a layout pass before
    // Iniciar already has shares to work with.
    ajustes_.cuotas = porDefecto_;

    LIntervalo = control<QLabel>(this, "LIntervalo");
    QFont negrita = LIntervalo->font();
    negrita.setBold(true);
    negrita.setPixelSize(12);
    LIntervalo->setFont(negrita);
    LIntervalo->setText(intervalo);
    BExportar = control<QToolButton>(this, "BExportar");
    BExportar->setText(QStringLiteral("TXT"));
    BExportar->setIcon(fx::ui::icon("document-save"));
    BExportar->setToolTip(texto(kTxtGuardarTxt));
    BImprimir = control<QToolButton>(this, "BImprimir");
    BImprimir->setText(QStringLiteral("PRN"));
    BImprimir->setIcon(fx::ui::icon("document-print"));
    BImprimir->setToolTip(texto(kTxtImprimir));
    ListView1 = control<QTableView>(this, "ListView1");
    modelo_ = new ModeloTablaValores(*regla_, primero, ultimo, this);
    ListView1->setModel(modelo_);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setShowGrid(false);
    ListView1->verticalHeader()->hide();
    ListView1->verticalHeader()->setDefaultSectionSize(ListView1->fontMetrics().height() + 4);
    // FormResize gives each column its width, the last one included; a stretching last section
    // would compete with it.
    ListView1->horizontalHeader()->setStretchLastSection(false);
    ListView1->horizontalHeader()->setHighlightSections(false);
    GBVisualizacion = control<QGroupBox>(this, "GBVisualizacion");
    GBVisualizacion->setTitle(texto(kTxtVisualizacion));
    CBVerOk = control<QCheckBox>(GBVisualizacion, "CBVerOk");
    CBVerOk->setText(texto(kTxtVerOk));
    CBVerNoOk = control<QCheckBox>(GBVisualizacion, "CBVerNoOk");
    CBVerNoOk->setText(texto(kTxtVerNoOk));
    auto* vista = new QVBoxLayout(GBVisualizacion);
    vista->addWidget(CBVerOk);
    vista->addWidget(CBVerNoOk);
    zona_ = new QWidget(this);
    BSalir = control<QPushButton>(this, "BSalir");
    BSalir->setText(texto(kTxtSalir));

    auto* todo = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    arriba->addWidget(LIntervalo, 1);
    arriba->addWidget(BExportar);
    arriba->addWidget(BImprimir);
    todo->addLayout(arriba);
    todo->addWidget(ListView1, 1);
    auto* abajo = new QHBoxLayout;
    abajo->addWidget(GBVisualizacion, 1);
    abajo->addWidget(zona_, 1);
    todo->addLayout(abajo);
    todo->addWidget(BSalir);

    connect(BExportar, &QToolButton::clicked, this, &TWValores::BExportarClick);
    connect(BImprimir, &QToolButton::clicked, this, &TWValores::BImprimirClick);
    connect(BSalir, &QPushButton::clicked, this, &TWValores::BSalirClick);
    connect(CBVerOk, &QCheckBox::clicked, this, &TWValores::CBVerOkClick);
    connect(CBVerNoOk, &QCheckBox::clicked, this, &TWValores::CBVerNoOkClick);
    connect(ListView1->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // sectionResized comes for widths set by code as well as for a dragged border. Only the
        // drag may change the shares, so both flags have to be down.
        if (!redimensionando_ && !construyendo_) capturarCuotas();
    });
}

TWValores::~TWValores() = default;

// Has to be the last call of a derived constructor: it makes the first count, which needs the
// finished rule and the headings. The headings go in first because FormResize sets no width while
// the model has no columns.
void TWValores::Iniciar(const QStringList& cabeceras) {
    modelo_->ponerCabeceras(cabeceras);
    // A key that cannot be read leaves the defaults, and then nothing is stored.
    clave_ = LeerAjustesValores(sufijo_, ajustes_);
    // setChecked does not emit clicked, so loading the boxes starts no recount; that is why the
    // filter is copied by hand below.
    CBVerOk->setChecked(ajustes_.verOk);
    CBVerNoOk->setChecked(ajustes_.verNoOk);
    regla_->filtro.verOk = ajustes_.verOk;
    regla_->filtro.verNoOk = ajustes_.verNoOk;
    FormResize();
    // ContarRegistros returns at once while this flag is up, so it has to be lowered before the
    // call.
    construyendo_ = false;
    ContarRegistros();
}

QString TWValores::siNo(bool v) {
    return texto(v ? kTxtSi : kTxtNo);
}

// The common end of the filter slots. A derived slot writes its own filter fields first; the two
// boxes of the base window are read here, so they need no code in the derived windows.
void TWValores::ContarRegistros() {
    if (construyendo_) return;
    regla_->filtro.verOk = CBVerOk->isChecked();
    regla_->filtro.verNoOk = CBVerNoOk->isChecked();
    modelo_->Recontar();
    // The stamp column was measured on the old rows; -1 makes anchoFecha measure again for the new
    // ones.
    anchoFecha_ = -1;
    FormResize();
}

void TWValores::CBVerOkClick() {
    ContarRegistros();
}

void TWValores::CBVerNoOkClick() {
    ContarRegistros();
}

void TWValores::BSalirClick() {
    close();
}

// Turns the widths the user has dragged into shares. FormResize spreads the next window width by
// them, and GuardarRegistro stores them.
void TWValores::capturarCuotas() {
    std::vector<int> anchos;
    for (int c = 0; c < modelo_->columnCount(); ++c)
        anchos.push_back(ListView1->columnWidth(c));
    ActualizarPartes(anchos, ajustes_.cuotas, porDefecto_, divisor_);
}

namespace {

// The first column widened to `minimo` [px]; the others give up what it takes in proportion to their widths.
void ensancharPrimera(std::vector<int>& anchos, int minimo) {
    if (anchos.empty() || anchos[0] >= minimo) return;
    int64_t resto = 0;
    for (size_t c = 1; c < anchos.size(); ++c) resto += anchos[c];
    // What is left for the other columns once the first has grown. It stops at 0: if the first
    // column needs more than the whole width, the others shrink to nothing and the list gets wider
    // than its view.
    const int64_t quedan = std::max<int64_t>(0, resto - (minimo - anchos[0]));
    int64_t dado = 0;
    for (size_t c = 1; c < anchos.size(); ++c) {
        const int64_t w = resto > 0 ? anchos[c] * quedan / resto : 0;
        dado += w;
        anchos[c] = static_cast<int>(w);
    }
    // The divisions round down, and the last column takes the lost pixels so that the total stays
    // the same. Widths 100, 101, 101, 98 with a minimum of 140 leave 260 of 300: the others get
    // 87, 87 and 84, and the last then grows by 2 to 86, for 400 in all as before.
    if (anchos.size() > 1) anchos.back() += static_cast<int>(quedan - dado);
    anchos[0] = minimo;
}

} // namespace

// The width below which the stamp column would cut its text, measured once and kept until
// anchoFecha_ is set back to -1.
int TWValores::anchoFecha() {
    if (anchoFecha_ >= 0) return anchoFecha_;
    // The heading sets the lower bound, and it is the whole answer when there are no rows to
    // measure.
    anchoFecha_ = std::max(0, ListView1->horizontalHeader()->sectionSizeHint(0));
    if (modelo_->rowCount() == 0) return anchoFecha_;
    // The cells as the view lays them out, with room for a stamp whose every digit is the font's widest.
    const QFontMetrics fm(ListView1->font());
    QChar ancha = QLatin1Char('0');
    for (char d = '1'; d <= '9'; ++d)
        if (fm.horizontalAdvance(QLatin1Char(d)) > fm.horizontalAdvance(ancha)) ancha = QLatin1Char(d);
    // The first row stands for all stamps, which differ mainly in their digits. In this block the
    // name hides the texto function used elsewhere for captions.
    const QString texto = modelo_->index(0, 0).data().toString();
    QString ancho = texto;
    for (QChar& ch : ancho)
        if (ch.isDigit()) ch = ancha;
    // The cast is needed because QTableView makes this method protected while its base class has
    // it public; the call is virtual, so the table's own version still runs.
    const int celdas = static_cast<QAbstractItemView*>(ListView1)->sizeHintForColumn(0);
    // Adds only the difference the widest digits make: if the stamp takes 110 pixels as it is and
    // 116 with the widest digit throughout, the cells' hint grows by 6.
    anchoFecha_ = std::max(anchoFecha_, celdas + fm.horizontalAdvance(ancho) - fm.horizontalAdvance(texto));
    return anchoFecha_;
}

void TWValores::FormResize() {
    // Raised while the widths are set, or the header's signal would read them back as the user's
    // own and rounding or the widened stamp column would creep into the stored shares.
    redimensionando_ = true;
    const int A = ListView1->viewport()->width();
    std::vector<int> anchos = AplicarAnchos(ajustes_.cuotas, A, A, 0, umbrales_);
    // The shares alone cut the stamp when the window or the date share is small; a list not shown yet has no
    // width of its own to share.
    if (ListView1->isVisible()) ensancharPrimera(anchos, anchoFecha());
    // The shares and the headings come from different places, so the loop stops at the shorter of
    // the two.
    for (int c = 0; c < static_cast<int>(anchos.size()) && c < modelo_->columnCount(); ++c)
        ListView1->setColumnWidth(c, anchos[static_cast<size_t>(c)]);
    redimensionando_ = false;
}

// Dragged proportions survive a resize because the shares are applied anew to the new width, not
// to the widths on screen.
void TWValores::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    FormResize();
}

void TWValores::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    anchoFecha_ = -1; // measured again with the font and style shown
    FormResize();
}

// The column shares are already up to date in ajustes_ through capturarCuotas; only the two boxes
// have to be read before storing.
void TWValores::GuardarRegistro() {
    if (!clave_) return;
    ajustes_.verOk = CBVerOk->isChecked();
    ajustes_.verNoOk = CBVerNoOk->isChecked();
    GuardarAjustesValores(sufijo_, ajustes_);
}

// The exit button, the Escape key and the title bar's close button all arrive here by way of
// reject(), so the settings are stored whichever way the dialog is left. guardado_ keeps a second
// call from storing again.
void TWValores::done(int r) {
    if (!guardado_) GuardarRegistro();
    guardado_ = true;
    QDialog::done(r);
}

void TWValores::BImprimirClick() {
    QPrinter impresora(QPrinter::HighResolution);
    if (!ElegirImpresora(this, impresora, carpetaDocumentos())) return;
    // Created after the printer dialog has closed and held by name until the function returns, so
    // it spans the printing and not the user's choice.
    const fx::messages::Busy ocupado;
    ImprimirEn(impresora);
}

void TWValores::ImprimirEn(QPrinter& impresora) {
    impresora.setDocName(windowTitle());
    const fx::strings::Table& t = fx::views::textosLibreria();
    // Paginar answers its page count and prints no numbers when the total is 0, so one routine can
    // serve both for counting and for printing with "n / total".
    ImprimirPaginado(impresora, t.text(30739), t.text(300),
                     [this](QPainter& p, QPrinter& i, int total) { return Paginar(p, i, total); });
}

int TWValores::Paginar(QPainter& p, QPrinter& impresora, int total) {
    RangoImpresion rango(p, impresora);
    const int pw = impresora.width(), ph = impresora.height();
    const int mx = pw * 8 / 100, my = ph * 8 / 100;
    const int W = pw - 2 * mx, H = ph - 2 * my;
    // Viewport and window have the same size, so a unit stays one device pixel and only the origin
    // moves to the margin's corner. A page 5000 wide has margins of 400 and a W of 4200.
    p.setViewport(mx, my, W, H);
    p.setWindow(0, 0, W, H);
    QFont fuente(QStringLiteral("Arial"));
    fuente.setPointSize(8);
    p.setFont(fuente);
    CeldaImpresion celda;
    celda.ancho = W;
    const EspaciadoImpresion espaciado;
    ImprimirCelda(p, windowTitle(), celda, espaciado, true, true, 0);
    celda.y += celda.alto;
    ImprimirCelda(p, LIntervalo->text(), celda, espaciado, false, true, 0);
    celda.y += celda.alto;
    // The derived window supplies these lines, so the paper tells which settings the rows were
    // filtered and marked with.
    for (const QString& l : LineasAjustes()) {
        ImprimirCelda(p, l, celda, espaciado, false, true, 0);
        celda.y += celda.alto;
    }
    // One empty line between the settings and the table.
    celda.y += celda.alto;
    int pagina = 1;
    // The number in the bottom margin.
    auto numerar = [&] {
        if (total > 0) NumerarPagina(p, QRect(0, ph - my, pw, my), pagina, total);
    };
    const int n = modelo_->rowCount();
    for (int fila = 0; fila <= n; ++fila) {
        ImprimirFila(p, fila, celda, espaciado);
        celda.y += celda.alto;
        // Each page heads its rows with the columns' names: without them a page's values cannot be told apart.
        if (fila < n && celda.y + celda.alto > H) {
            // A page ends only if another row follows, so no page holds headings alone. The height
            // of the row just printed stands for the next one: with H 5880 and rows of 100, a row
            // ending at 5780 leaves room for one more, one ending at 5800 does not. The number has
            // to be drawn before siguiente() leaves the page.
            numerar();
            rango.siguiente();
            ++pagina;
            celda.y = 0;
            ImprimirFila(p, 0, celda, espaciado);
            celda.y += celda.alto;
        }
    }
    numerar();
    return pagina;
}

void TWValores::ImprimirFila(QPainter& p, int fila, CeldaImpresion& celda, const EspaciadoImpresion& espaciado) {
    const int columnas = modelo_->columnCount();
    int T = 0;
    for (int c = 0; c < columnas; ++c)
        T += ListView1->columnWidth(c);
    const int x0 = celda.x, W = celda.ancho;
    for (int c = 0; c < columnas; ++c) {
        // The columns share the page in the proportions seen on screen, and the last takes the
        // remainder so that rounding leaves no gap: W 1000 over three equal columns gives 333, 333
        // and 334. If all widths are 0 the page is split evenly.
        celda.ancho = c == columnas - 1 ? W - (celda.x - x0) : T > 0 ? ListView1->columnWidth(c) * W / T : W / columnas;
        QString t;
        if (fila == 0) {
            t = modelo_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        } else {
            // Stays valid through the next line, because data() asks for the same row and finds it
            // in the cache.
            const FilaValores& f = modelo_->fila(fila - 1);
            t = modelo_->data(modelo_->index(fila - 1, c), Qt::DisplayRole).toString();
            // The coloured picture is not printed, so a mark before the stamp carries its meaning
            // on paper. The export writes the same marks.
            if (c == 0 && f.imagen == kImagenFuera) t = QStringLiteral("(*) ") + t;
            if (c == 0 && f.imagen == kImagenSinLimite) t = QStringLiteral("(?) ") + t;
        }
        ImprimirCelda(p, t, celda, espaciado, fila == 0, true, -1);
        celda.x += celda.ancho;
    }
    // The cell goes back to the left edge and full width, since the caller uses it again for the
    // next row and only moves y.
    celda.x = x0;
    celda.ancho = W;
}

void TWValores::BExportarClick() {
    TExpMenu formato(this, true, true, false, fx::views::textosLibreria());
    formato.exec();
    char separador = 0, decimal = 0;
    // The result of exec() is not looked at: a false answer here means there is no format to
    // export with, and nothing is written.
    if (!formato.DameFormato(&separador, &decimal, nullptr, nullptr, nullptr, nullptr)) return;
    const QString fichero = PedirFicheroTexto(this);
    if (fichero.isEmpty()) return;
    const fx::messages::Busy ocupado;
    ExportarLista(fichero, separador, decimal);
}

bool TWValores::ExportarLista(const QString& fichero, char separador, char decimal) {
    std::vector<std::vector<std::string>> filas;
    // The period the rows are of, as the window and its print name it, alone in the first column: a file read
    // later says which records it holds.
    if (!LIntervalo->text().isEmpty()) {
        // The line is as wide as the table, so that each line of the file has the same number of
        // fields. At least one is made, because the next line writes into the first even if there
        // are no columns.
        filas.push_back(std::vector<std::string>(static_cast<size_t>(std::max(1, modelo_->columnCount()))));
        filas.back()[0] = LIntervalo->text().toStdString();
    }
    std::vector<std::string> cabecera;
    for (int c = 0; c < modelo_->columnCount(); ++c)
        cabecera.push_back(modelo_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
    filas.push_back(std::move(cabecera));
    for (int i = 0; i < modelo_->rowCount(); ++i) {
        const FilaValores& f = modelo_->fila(i);
        std::vector<std::string> fila;
        fila.push_back((f.imagen == kImagenFuera ? "(*) " : f.imagen == kImagenSinLimite ? "(?) " : "") + f.fecha);
        fila.insert(fila.end(), f.celdas.begin(), f.celdas.end());
        // Fills a short row with empty fields, or cuts a long one, to match the headings.
        fila.resize(static_cast<size_t>(modelo_->columnCount()));
        filas.push_back(std::move(fila));
    }
    std::string error;
    if (EscribirExportacion(fichero.toStdString(), filas, separador, decimal, &error)) return true;
    const fx::strings::Table& t = fx::views::textosLibreria();
    // The message names the file and the reason, and the caller gets false; the dialog stays open
    // for another try.
    fx::messages::show(t.text(kTxtNoEscribe) + " " + fichero.toStdString() + ": " + error, t.text(300),
                       fx::messages::Kind::Error);
    return false;
}

// Voltage.

TWValoresTension::TWValoresTension(QWidget* owner, const EntradaTension& entrada, int primero, int ultimo,
                                   const QString& intervalo)
    : TWValores(owner, std::make_unique<ReglaTension>(entrada, textosFila(kTxtMarcadoV)), primero, ultimo, intervalo,
                "TENSION", {250, 250, 250, 250}) {
    setObjectName(QStringLiteral("WValoresTension"));
    // The base window owns the rule built in the initializer above; this is the same object under
    // its own type, for what only the voltage rule offers.
    ReglaTension& r = reglaTension();
    CBConfiguracion = control<QGroupBox>(zonaAjustes(), "CBConfiguracion");
    CBConfiguracion->setTitle(texto(kTxtConfiguracion));
    RBTodos = control<QRadioButton>(CBConfiguracion, "RBTodos");
    RBTodos->setText(texto(kTxtTodos));
    Descartar = control<QRadioButton>(CBConfiguracion, "Descartar");
    Descartar->setText(texto(kTxtDescartar));
    CBIgnorarV = control<QCheckBox>(CBConfiguracion, "CBIgnorarV");
    CBIgnorarV->setText(texto(30704));
    auto* caja = new QVBoxLayout(CBConfiguracion);
    caja->addWidget(RBTodos);
    caja->addWidget(Descartar);
    caja->addWidget(CBIgnorarV);
    auto* zona = new QVBoxLayout(zonaAjustes());
    zona->setContentsMargins(0, 0, 0, 0);
    zona->addWidget(CBConfiguracion);
    // Without thresholds there is nothing to discard by, so the first choice is fixed and both
    // buttons are disabled. LineasAjustes reads that disabled state to print that nothing is
    // marked.
    if (r.conUmbrales()) {
        Descartar->setChecked(true);
    } else {
        RBTodos->setChecked(true);
        RBTodos->setEnabled(false);
        Descartar->setEnabled(false);
    }
    CBIgnorarV->setChecked(r.marcarEventos());
    setWindowTitle(texto(kTxtValores) + QStringLiteral(" (") + q(r.nombre()) + QStringLiteral(")"));
    connect(RBTodos, &QRadioButton::clicked, this, &TWValoresTension::RBTodosClick);
    connect(Descartar, &QRadioButton::clicked, this, &TWValoresTension::DescartarClick);
    connect(CBIgnorarV, &QCheckBox::clicked, this, &TWValoresTension::CBIgnorarVClick);
    Iniciar({texto(kTxtFecha), q(r.cabeceras()[0]), q(r.cabeceras()[1]), q(r.cabeceras()[2])});
}

// Serves both buttons: they exclude each other, so the state of Descartar alone tells which one is
// chosen.
void TWValoresTension::RBTodosClick() {
    regla().filtro.descartar = Descartar->isChecked();
    ContarRegistros();
}

void TWValoresTension::DescartarClick() {
    RBTodosClick();
}

void TWValoresTension::CBIgnorarVClick() {
    regla().filtro.eventos = CBIgnorarV->isChecked();
    ContarRegistros();
}

QStringList TWValoresTension::LineasAjustes() const {
    const QString marcado = texto(kTxtMarcado);
    QString linea;
    // Both buttons disabled means the rule has no thresholds, and the line ends in "no"; otherwise
    // it says "yes" with the chosen button's caption in brackets.
    if (!RBTodos->isEnabled() && !Descartar->isEnabled())
        linea = QStringLiteral("%1 : %2").arg(marcado, texto(kTxtNo));
    else
        linea = QStringLiteral("%1 : %2 (%3)").arg(marcado, texto(kTxtSi),
                                                   RBTodos->isChecked() ? RBTodos->text() : Descartar->text());
    return {linea, CBIgnorarV->text() + QStringLiteral(" = ") + siNo(CBIgnorarV->isChecked())};
}

// Flicker.

namespace {

// Works on a copy, as the caller's input is const, and finds the phases before the rule is built,
// which needs them from the start.
EntradaFlicker conFases(EntradaFlicker e) {
    e.fases = BuscarFasesFlicker(*e.parametros, e.desplazamiento);
    return e;
}

} // namespace

TWValoresFlicker::TWValoresFlicker(QWidget* owner, const EntradaFlicker& entrada, const QString& intervalo,
                                   const QString& nombre)
    : TWValores(owner, std::make_unique<ReglaFlicker>(conFases(entrada), textosFila(kTxtMarcado)), entrada.primero,
                entrada.ultimo, intervalo, "FLICKER", {143, 143, 143, 143, 143, 143, 142}) {
    setObjectName(QStringLiteral("WValoresFlicker"));
    setMinimumSize(400, 200);
    // The cast holds because this constructor itself made the rule as a ReglaFlicker.
    auto& r = static_cast<ReglaFlicker&>(regla());
    CBDescartar = control<QCheckBox>(zonaAjustes(), "CBDescartar");
    CBDescartar->setText(texto(30646));
    CBDescartar->setChecked(r.marcarEventos());
    auto* zona = new QVBoxLayout(zonaAjustes());
    zona->setContentsMargins(0, 0, 0, 0);
    zona->addWidget(CBDescartar);
    zona->addStretch();
    setWindowTitle(texto(kTxtValores) + QStringLiteral(" (") + nombre + QStringLiteral(")"));
    connect(CBDescartar, &QCheckBox::clicked, this, &TWValoresFlicker::CBDescartarClick);
    QStringList cabeceras{texto(kTxtFecha)};
    for (int p = 0; p < 3; ++p) {
        // A phase without data keeps its two columns under the "no data" text. The table so has 1
        // + 3 * 2 = 7 columns whatever was recorded, matching the seven shares passed to the base
        // window.
        const bool hay = r.fases()[static_cast<size_t>(p)];
        cabeceras << (hay ? QStringLiteral("Plt L%1").arg(p + 1) : texto(kTxtSinDatosV))
                  << (hay ? QStringLiteral("Pst L%1").arg(p + 1) : texto(kTxtSinDatosV));
    }
    Iniciar(cabeceras);
}

void TWValoresFlicker::CBDescartarClick() {
    regla().filtro.eventos = CBDescartar->isChecked();
    ContarRegistros();
}

QStringList TWValoresFlicker::LineasAjustes() const {
    return {CBDescartar->text() + QStringLiteral(" = ") + siNo(CBDescartar->isChecked())};
}

// Harmonics.

namespace {

// Fills the stored number of decimals into a copy of the input before the rule is built from it.
EntradaArmonicos conDecimales(EntradaArmonicos e) {
    e.decimalesRegistro = LeerDecimalesDistorsion();
    return e;
}

} // namespace

TWValoresArmonicos::TWValoresArmonicos(QWidget* owner, const QStringList& titulos, const EntradaArmonicos& entrada,
                                       int primero, int ultimo, const QString& intervalo)
    : TWValores(owner, std::make_unique<ReglaArmonicos>(conDecimales(entrada), textosFila(kTxtMarcadoV)), primero,
                ultimo, intervalo, "ARMONICOS", {250, 250, 250, 250}) {
    setObjectName(QStringLiteral("WValoresArmonicos"));
    auto& r = static_cast<ReglaArmonicos&>(regla());
    auto* CBConfiguracion = control<QGroupBox>(zonaAjustes(), "CBConfiguracion");
    CBConfiguracion->setTitle(texto(kTxtConfiguracion));
    CBIgnorarARM = control<QCheckBox>(CBConfiguracion, "CBIgnorarARM");
    CBIgnorarARM->setText(texto(30705));
    CBIgnorarARM->setChecked(r.marcarEventos());
    (new QVBoxLayout(CBConfiguracion))->addWidget(CBIgnorarARM);
    auto* zona = new QVBoxLayout(zonaAjustes());
    zona->setContentsMargins(0, 0, 0, 0);
    zona->addWidget(CBConfiguracion);
    // The first caption names the window and also fixes where the phase is cut out of all three.
    // value() answers an empty text for a caption that is not in the list, which leaves that
    // heading empty.
    const QString base = titulos.value(0);
    setWindowTitle(texto(kTxtValores) + QStringLiteral(" (") + nombreDe(base) + QStringLiteral(")"));
    connect(CBIgnorarARM, &QCheckBox::clicked, this, &TWValoresArmonicos::CBIgnorarARMClick);
    Iniciar({texto(kTxtFecha), faseDe(titulos.value(0), base), faseDe(titulos.value(1), base),
             faseDe(titulos.value(2), base)});
}

void TWValoresArmonicos::CBIgnorarARMClick() {
    regla().filtro.eventos = CBIgnorarARM->isChecked();
    ContarRegistros();
}

QStringList TWValoresArmonicos::LineasAjustes() const {
    return {CBIgnorarARM->text() + QStringLiteral(" = ") + siNo(CBIgnorarARM->isChecked())};
}

// Unbalance.

namespace {

// Answers one name from the list, or an empty text when the row is out of range or holds nothing.
// It moves the list's current position and does not put it back, so a caller must position the
// list again before reading on.
QString nombreTabla(TValorMultiple& nombres, int i) {
    if (i < 0 || i >= nombres.ObtNumArrays()) return QString();
    nombres.Posicionar(i);
    const auto* t = static_cast<const char*>(nombres.DamePuntero());
    const int n = nombres.DameNumero();
    if (!t || n < 1) return QString();
    // The text may fill its array without a closing zero; strnlen stops at the array's length. The
    // bytes are Windows-1252 and have to be converted before Qt reads them as UTF-8.
    return q(fx::strings::cp1252ToUtf8(std::string(t, strnlen(t, static_cast<size_t>(n)))));
}

} // namespace

TWValoresDesequilibrio::TWValoresDesequilibrio(QWidget* owner, const EntradaDesequilibrio& entrada,
                                               TValorMultiple& nombres, int primero, int ultimo,
                                               const QString& intervalo)
    : TWValores(owner, std::make_unique<ReglaDesequilibrio>(entrada, textosFila(kTxtMarcado)), primero, ultimo,
                intervalo, "DESEQUILIBRIO", {334, 333, 333}, {334, 333, 333}, 3) {
    setObjectName(QStringLiteral("WValoresDesequilibrio"));
    setMinimumSize(400, 200);
    auto& r = static_cast<ReglaDesequilibrio&>(regla());
    CBIgnorar = control<QCheckBox>(zonaAjustes(), "CBIgnorar");
    CBIgnorar->setText(texto(kTxtIgnorarEventos));
    CBIgnorar->setChecked(r.marcarEventos());
    auto* zona = new QVBoxLayout(zonaAjustes());
    zona->setContentsMargins(0, 0, 0, 0);
    zona->addWidget(CBIgnorar);
    zona->addStretch();
    // The two values of a record have their names in consecutive rows of the list, starting at
    // entrada.fila; the first also gives the window its title.
    const QString a = nombreTabla(nombres, entrada.fila), b = nombreTabla(nombres, entrada.fila + 1);
    setWindowTitle(texto(kTxtValores) + QStringLiteral(" (") + nombreDe(a) + QStringLiteral(")"));
    connect(CBIgnorar, &QCheckBox::clicked, this, &TWValoresDesequilibrio::CBIgnorarClick);
    const QString porcentaje = QStringLiteral(" (%)");
    // Each name is its own base here, so the two bracketed parts may differ in length. "U (neg)"
    // becomes the heading "neg (%)".
    Iniciar({texto(kTxtFecha), faseDe(a, a) + porcentaje, faseDe(b, b) + porcentaje});
}

void TWValoresDesequilibrio::CBIgnorarClick() {
    regla().filtro.eventos = CBIgnorar->isChecked();
    ContarRegistros();
}

QStringList TWValoresDesequilibrio::LineasAjustes() const {
    return {CBIgnorar->text() + QStringLiteral(" = ") + siNo(CBIgnorar->isChecked())};
}
