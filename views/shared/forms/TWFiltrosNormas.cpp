/*
 * Runs a modal list of harmonic filters read from a text file, and holds the chosen filter's
 * limits for the caller to fetch afterwards. The constructor builds the controls and reads the
 * stored choice. The caller's setters come next, and the first show loads the list through
 * FormResize. The table rows, nombres and tipos share one index, with row 0 standing for no
 * filter. Ticks and colour stay pending in the controls and colorElegido until BAplicarClick takes
 * them over. The destructor then writes the settings, if the dialog was accepted.
 */
#include "views/shared/forms/TWFiltrosNormas.h"

#include "platform/files.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "views/shared/FicheroFiltros.h"
#include "views/shared/LectorTexto.h"
#include "views/shared/forms/TTFiltroIn.h"
#include "views/shared/forms/TextosFiltros.h"
#include "views/shared/forms/controles.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <optional>

using fx::views::control;
using fx::views::texto;

namespace {

constexpr const char* kClaveArmonicos = "Software\\Tessaly\\Fluxara\\ARMONICOS";
// Red is the low byte and green the next, so 0xFFFF is red 255, green 255, blue 0: yellow.
constexpr uint32_t kAmarillo = 0xFFFF;

QColor colorDe(uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// The inverse of colorDe: red 255, green 128, blue 0 gives 0x000080FF. Alpha is dropped.
uint32_t colorref(const QColor& c) {
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.blue()) << 16;
}

// UTF-8 text for the message boxes. Filter names are held in Windows-1252 instead, so a text
// compared with them has to be converted first.
std::string txt(int id) {
    return texto(id).toStdString();
}

} // namespace

TWFiltrosNormas::TWFiltrosNormas(QWidget* propietario) : QDialog(propietario) {
    setObjectName(QStringLiteral("WFiltrosNormas"));
    // Qt holds back the resize event of a hidden widget until it is shown, so FormResize does not
    // run before the controls below exist.
    resize(382, 454);
    setMinimumSize(250, 300);
    auto boton = [this](const char* n) {
        auto* b = control<QPushButton>(this, n);
        // An auto-default button takes Return while it has the focus. With this off, Return stays
        // with BAplicar, the dialog's default.
        b->setAutoDefault(false);
        return b;
    };
    LTituloNormas = control<QLabel>(this, "LTituloNormas");
    ListaNormas = control<QTableWidget>(this, "ListaNormas");
    ListaNormas->setColumnCount(1);
    ListaNormas->horizontalHeader()->hide();
    ListaNormas->verticalHeader()->hide();
    ListaNormas->verticalHeader()->setDefaultSectionSize(16);
    ListaNormas->horizontalHeader()->setStretchLastSection(true);
    ListaNormas->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListaNormas->setSelectionMode(QAbstractItemView::SingleSelection);
    ListaNormas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table handles its own key presses, so the Delete key has to be caught by eventFilter.
    ListaNormas->installEventFilter(this);
    BAplicar = boton("BAplicar");
    BAplicar->setDefault(true);
    BNuevaNorma = boton("BNuevaNorma");
    BModificarNorma = boton("BModificarNorma");
    BEliminar = boton("BEliminar");
    BCancelar = boton("BCancelar");
    CHKRegistrosBuenos = control<QCheckBox>(this, "CHKRegistrosBuenos");
    CHKResaltarMalos = control<QCheckBox>(this, "CHKResaltarMalos");
    PanelColor = boton("PanelColor");
    PanelColor->setFixedSize(17, 17);
    PanelColor->setFlat(true);

    auto* g = new QGridLayout(this);
    g->addWidget(LTituloNormas, 0, 0, 1, 2);
    g->addWidget(ListaNormas, 1, 0, 1, 2);
    g->addWidget(BAplicar, 2, 0, 1, 2);
    g->addWidget(BNuevaNorma, 3, 0);
    g->addWidget(BModificarNorma, 3, 1);
    g->addWidget(BEliminar, 4, 0);
    g->addWidget(BCancelar, 4, 1);
    g->addWidget(CHKRegistrosBuenos, 5, 0, 1, 2);
    auto* fila = new QHBoxLayout;
    fila->addWidget(PanelColor);
    fila->addWidget(CHKResaltarMalos, 1);
    g->addLayout(fila, 6, 0, 1, 2);
    g->setRowStretch(1, 1);

    // Contract for any replacement: return true only with a chosen colour in `color`. Here a
    // cancelled colour dialog gives an invalid QColor, and `color` keeps its value.
    elegirColor = [this](uint32_t& color) {
        const QColor c = QColorDialog::getColor(colorDe(color), this);
        if (!c.isValid()) return false;
        color = colorref(c);
        return true;
    };
    connect(BAplicar, &QPushButton::clicked, this, &TWFiltrosNormas::BAplicarClick);
    connect(ListaNormas, &QTableWidget::cellDoubleClicked, this, &TWFiltrosNormas::BAplicarClick);
    connect(BNuevaNorma, &QPushButton::clicked, this, &TWFiltrosNormas::BNuevaNormaClick);
    connect(BModificarNorma, &QPushButton::clicked, this, &TWFiltrosNormas::BModificarNormaClick);
    connect(BEliminar, &QPushButton::clicked, this, &TWFiltrosNormas::BEliminarClick);
    connect(BCancelar, &QPushButton::clicked, this, &TWFiltrosNormas::BCancelarClick);
    connect(PanelColor, &QPushButton::clicked, this, &TWFiltrosNormas::PanelColorClick);
    // Row 0 and the row -1 of an empty selection both have type kTipoNinguno, so they disable
    // Modify.
    connect(ListaNormas, &QTableWidget::currentCellChanged, this,
            [this](int fila) { BModificarNorma->setEnabled(tipoFila(fila) != kTipoNinguno); });

    setWindowTitle(texto(fx::views::kTxtTituloDialogo));
    LTituloNormas->setText(texto(fx::views::kTxtTituloLista));
    CHKRegistrosBuenos->setText(texto(fx::views::kTxtSoloMalos));
    CHKResaltarMalos->setText(texto(fx::views::kTxtResaltar));
    BAplicar->setText(texto(fx::views::kTxtAplicar));
    BNuevaNorma->setText(texto(fx::views::kTxtNueva));
    BModificarNorma->setText(texto(fx::views::kTxtModificar));
    BEliminar->setText(texto(fx::views::kTxtEliminar));
    BCancelar->setText(texto(fx::views::kTxtCancelar));
    // Comes last because it sets the check boxes and the colour swatch, which must exist by then.
    LeerRegistro();
}

// The child controls are still alive here, as QWidget's destructor deletes them later, so their
// ticks can be read. After a cancel the result is not Accepted and the stored settings stay as
// they were.
TWFiltrosNormas::~TWFiltrosNormas() {
    malos = CHKRegistrosBuenos->isChecked() ? 1 : 0;
    resaltar = CHKResaltarMalos->isChecked() ? 1 : 0;
    if (result() == QDialog::Accepted) GuardarRegistro();
}

// The key stays open in `clave` for GuardarRegistro. If it could not be created, the members keep
// their initial values and nothing is saved later.
void TWFiltrosNormas::LeerRegistro() {
    clave = fx::settings::Key::create(fx::settings::Scope::User, kClaveArmonicos);
    if (clave) {
        // Each value read over its default; a missing one is written with it.
        seleccionado = clave.dword("SELECCIONADO", 0);
        malos = clave.dword("MALOS", 0);
        resaltar = clave.dword("RESALTAR", 0);
        colorMalos = static_cast<uint32_t>(clave.dword("INDEXCOLOR", static_cast<int32_t>(kAmarillo)));
    }
    // colorMalos is the applied colour, colorElegido the one picked but not yet applied. They
    // start out equal.
    colorElegido = colorMalos;
    CHKRegistrosBuenos->setChecked(malos == 1);
    CHKResaltarMalos->setChecked(resaltar == 1);
    pintarMuestra(colorMalos);
}

void TWFiltrosNormas::GuardarRegistro() {
    if (!clave) return;
    clave.writeDword("SELECCIONADO", seleccionado);
    clave.writeDword("MALOS", malos);
    clave.writeDword("RESALTAR", resaltar);
    clave.writeDword("INDEXCOLOR", static_cast<int32_t>(colorMalos));
}

// Sets both colours, since BAplicarClick copies colorElegido over colorMalos and would otherwise
// bring back the earlier one. The swatch is repainted by the next FormResize.
void TWFiltrosNormas::SetColorMalos(uint32_t color) {
    colorMalos = color;
    colorElegido = color;
}

void TWFiltrosNormas::pintarMuestra(uint32_t color) {
    PanelColor->setStyleSheet(QStringLiteral("background-color: %1; border: 1px inset gray;")
                                  .arg(colorDe(color).name()));
}

double TWFiltrosNormas::GetFiltroVn(int i) const {
    return i >= 0 && i < GetNFiltrosVn() ? filtrosVn[i] : -1;
}

double TWFiltrosNormas::GetFiltroIn(int i) const {
    return i >= 0 && i < GetNFiltrosIn() ? filtrosIn[i] : -1;
}

int TWFiltrosNormas::filaActual() const {
    return ListaNormas->currentRow();
}

// An out-of-range row, such as -1 when nothing is current, counts as the None row, so callers need
// no check of their own.
char TWFiltrosNormas::tipoFila(int fila) const {
    return fila >= 0 && fila < static_cast<int>(tipos.size()) ? tipos[fila] : kTipoNinguno;
}

std::string TWFiltrosNormas::GetNormaSeleccionada() const {
    const int f = filaActual();
    return f > 0 && f < static_cast<int>(nombres.size()) ? nombres[f] : std::string();
}

void TWFiltrosNormas::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormResize();
}

void TWFiltrosNormas::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    FormResize();
}

// Returning true consumes the Delete key, so the table does not see it as well.
bool TWFiltrosNormas::eventFilter(QObject* objeto, QEvent* e) {
    if (objeto == ListaNormas && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        BEliminarClick();
        return true;
    }
    return QDialog::eventFilter(objeto, e);
}

// Runs on show and on each resize. The first run loads the list, so the file name and the selected
// row must be set before the dialog is shown.
void TWFiltrosNormas::FormResize() {
    if (!cargada) CargarLista();
    CHKResaltarMalos->setVisible(hayResaltarMalos);
    PanelColor->setVisible(hayResaltarMalos);
    CHKRegistrosBuenos->setVisible(hayVerSoloMalos);
    // Resizing shows the applied state again, undoing unapplied clicks.
    pintarMuestra(colorMalos);
    CHKRegistrosBuenos->setChecked(verSoloMalos);
    CHKResaltarMalos->setChecked(resaltarMalos);
}

void TWFiltrosNormas::CargarLista() {
    // Set before anything else, so that a FormResize arriving while the error message below is
    // open does not start a second load.
    cargada = true;
    tipos.assign(1, kTipoNinguno);
    // Row 0 is kept in Windows-1252 like the other names, because LeerValoresFiltro compares the
    // bytes.
    nombres.assign(1, fx::strings::utf8ToCp1252(txt(fx::views::kTxtNinguno)));
    bool completo = true;
    std::string error;
    for (FiltroListado& f : LeerFiltros(fichero, completo, &error)) {
        nombres.push_back(std::move(f.nombre));
        tipos.push_back(f.tipo);
    }
    // The filters that were returned are still listed after the message.
    if (!completo)
        fx::messages::show(error.empty() ? txt(fx::views::kTxtFicheroMalo) : error, txt(fx::views::kTxtError),
                           fx::messages::Kind::Error);
    ListaNormas->setRowCount(static_cast<int>(nombres.size()));
    for (int i = 0; i < static_cast<int>(nombres.size()); ++i)
        ListaNormas->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(fx::strings::cp1252ToUtf8(nombres[i]))));
    // A stored row can be past the end of a file that has since shrunk: 7 with five rows selects
    // row 0.
    const int fila = seleccionado >= 0 && seleccionado < static_cast<int>(nombres.size()) ? seleccionado : 0;
    ListaNormas->setCurrentCell(fila, 0);
    // Set directly as well, because setCurrentCell signals no change when that row is already the
    // current one, though its type may be new after a reload.
    BModificarNorma->setEnabled(tipoFila(fila) != kTipoNinguno);
}

void TWFiltrosNormas::limpiarLimites() {
    filtrosVn.clear();
    filtrosIn.clear();
    thdVn = -1;
    thdIn = -1;
}

// Clears the old limits first, so a failed read leaves none behind. The None row succeeds with
// empty lists and both THD limits at -1.
bool TWFiltrosNormas::LeerValoresFiltro() {
    limpiarLimites();
    const int f = filaActual();
    if (f < 0 || f >= static_cast<int>(nombres.size())) return false;
    if (nombres[f] == fx::strings::utf8ToCp1252(txt(fx::views::kTxtNinguno))) return true;
    // The file is opened again for each read, as the list keeps only names and types. BuscarFiltro
    // leaves the reader at the filter's data, where the Vn line comes before the In line.
    std::optional<LectorTexto> l = LectorTexto::Abrir(fx::files::readableFile(fichero));
    if (!l || BuscarFiltro(*l, nombres[f]) != Busqueda::Encontrado) return false;
    LineaFiltro vn, in;
    if (!LeerLineaFiltro(*l, kArmonicosLista, true, vn) || !LeerLineaFiltro(*l, kArmonicosLista, true, in))
        return false;
    // Stored only once both lines have been read, so the members never mix a new Vn line with a
    // missing In line.
    thdVn = vn.thd;
    thdIn = in.thd;
    filtrosVn = std::move(vn.armonicos);
    filtrosIn = std::move(in.armonicos);
    return true;
}

bool TWFiltrosNormas::AplicarFiltro() {
    verSoloMalos = CHKRegistrosBuenos->isChecked();
    resaltarMalos = CHKResaltarMalos->isChecked();
    return LeerValoresFiltro();
}

// Also reached by a double click on a row. When the filter cannot be read the dialog stays open,
// and seleccionado and colorMalos keep their values.
void TWFiltrosNormas::BAplicarClick() {
    if (!AplicarFiltro()) {
        fx::messages::show(txt(fx::views::kTxtFiltroMalo), txt(fx::views::kTxtError), fx::messages::Kind::Error);
        return;
    }
    seleccionado = filaActual();
    colorMalos = colorElegido;
    accept();
}

void TWFiltrosNormas::EliminarFiltro() {
    const int f = filaActual();
    const char t = tipoFila(f);
    // Refuses row 0, rows without a type and protected filters before any question is asked.
    if (f <= 0 || t == kTipoNinguno || t == kTipoProtegido) {
        fx::messages::show(txt(fx::views::kTxtNoSeElimina), txt(fx::views::kTxtAviso), fx::messages::Kind::Warning);
        return;
    }
    // The user's own filter is lost on Yes: Return answers No.
    if (!fx::messages::askBeforeLoss(txt(fx::views::kTxtSeguroEliminar), txt(fx::views::kTxtAviso))) return;
    std::string porque;
    // The `::` is needed because the member of the same name hides the free function that edits
    // the file. The row goes only after the file has been changed, so a failure leaves the list as
    // it was.
    if (!::EliminarFiltro(fichero, nombres[f], porque)) {
        fx::messages::show(porque, txt(fx::views::kTxtError), fx::messages::Kind::Error);
        return;
    }
    QuitarFilaLista(f);
}

// Removes the entry from both vectors and the table to keep their indexes equal. The row that
// moves up becomes current, or the new last one: removing row 3 of 0..3 selects min(3, 2) = 2. Row
// 0 must not be passed.
void TWFiltrosNormas::QuitarFilaLista(int fila) {
    nombres.erase(nombres.begin() + fila);
    tipos.erase(tipos.begin() + fila);
    ListaNormas->removeRow(fila);
    const int actual = std::min(fila, ListaNormas->rowCount() - 1);
    ListaNormas->setCurrentCell(actual, 0);
    BModificarNorma->setEnabled(tipoFila(actual) != kTipoNinguno);
}

void TWFiltrosNormas::BEliminarClick() {
    EliminarFiltro();
}

void TWFiltrosNormas::abrirEditor(bool nuevo) {
    // With no current row this falls back to row 0, which exists once the list is loaded; `at`
    // would throw on an empty list.
    const int f = std::max(filaActual(), 0);
    TTFiltroIn editor(this, nuevo, nombres.at(f), tipoFila(f), fichero);
    editor.exec();
    // The reload picks up the saved names and types, and makes `seleccionado` the current row
    // again.
    if (editor.Guardado()) CargarLista();
}

void TWFiltrosNormas::BNuevaNormaClick() {
    abrirEditor(true);
}

void TWFiltrosNormas::BModificarNormaClick() {
    // The button is already disabled for such rows, but the slot is public and can be called
    // directly.
    if (tipoFila(filaActual()) == kTipoNinguno) {
        fx::messages::show(txt(fx::views::kTxtNoSeModifica), txt(fx::views::kTxtAviso), fx::messages::Kind::Warning);
        return;
    }
    abrirEditor(false);
}

void TWFiltrosNormas::PanelColorClick() {
    // The chooser works on a copy, so a cancelled choice changes nothing. An accepted one reaches
    // colorMalos only through Apply.
    uint32_t c = colorElegido;
    if (elegirColor && elegirColor(c)) {
        colorElegido = c;
        pintarMuestra(c);
    }
}

void TWFiltrosNormas::BCancelarClick() {
    reject();
}
