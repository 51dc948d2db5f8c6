/*
 * Two dialogs that move energy counters between a list of available ones and a list of chosen
 * ones. TWEnergias fills the available list from the open files when it is built and shows the
 * chosen one in its table; Add opens TWEnergiasIn, which works directly on both lists through
 * pointers, and Remove sends a counter back. Rows are matched to entries by their displayed text
 * plus the file position kept under Qt::UserRole, so the text must survive the conversion to UTF-8
 * and back. The choice reaches the caller's TValorMultiple on OK; Cancel enters nothing.
 */
#include "views/energy/TWEnergias.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "views/energy/Contadores.h"
#include "views/energy/Textos.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string t(int id) { return fx::energia::textos().text(id); }
// Driver texts are Windows-1252 bytes; the screen shows them as UTF-8.
QString pantalla(const std::string& bytes) { return q(fx::strings::cp1252ToUtf8(bytes)); }
// The way back for text read from a row: the entries hold Windows-1252 bytes, so an accented name
// compared as UTF-8 would not match.
std::string bytes(const QString& s) { return fx::strings::utf8ToCp1252(s.toStdString()); }

QPushButton* boton(QWidget* padre, const char* nombre, int texto) {
    auto* b = new QPushButton(q(t(texto)), padre);
    b->setObjectName(QLatin1String(nombre));
    // An auto-default button could take the Enter key; here Enter on the lists belongs to the
    // event filters.
    b->setAutoDefault(false);
    return b;
}

// Key_Return is the main key and Key_Enter the keypad's, so both are tested.
bool esEnter(QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

bool esSuprimir(QEvent* e) {
    return e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete;
}

} // namespace

// Both pointers are kept, not copied from, so they must stay valid while the dialog is in use.
// Either may be null: without `lista` nothing is offered, without `resultado` nothing is
// delivered.
TWEnergias::TWEnergias(QWidget* owner, TValorMultiple* resultado, DrivFlex* lista)
    : QDialog(owner), resultado_(resultado), lista_(lista) {
    setObjectName(QStringLiteral("WEnergias"));
    setFixedSize(482, 558);
    Borde = new QGroupBox(this);
    Borde->setObjectName(QStringLiteral("Borde"));
    Lista = new QTableWidget(1, 2, Borde);
    Lista->setObjectName(QStringLiteral("Lista"));
    Lista->verticalHeader()->hide();
    Lista->verticalHeader()->setDefaultSectionSize(20);
    Lista->setColumnWidth(0, 248);
    Lista->setColumnWidth(1, 220);
    Lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lista->setSelectionMode(QAbstractItemView::SingleSelection);
    Lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lista->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Lista->installEventFilter(this);
    auto* capaBorde = new QVBoxLayout(Borde);
    capaBorde->addWidget(Lista);
    Agregar = boton(this, "Agregar", 30505);
    Quitar = boton(this, "Quitar", 30506);
    Aceptar = boton(this, "Aceptar", 1310);
    Cancelar = boton(this, "Cancelar", 1320);
    connect(Agregar, &QPushButton::clicked, this, &TWEnergias::AgregarClick);
    connect(Quitar, &QPushButton::clicked, this, &TWEnergias::QuitarClick);
    connect(Aceptar, &QPushButton::clicked, this, &TWEnergias::AceptarClick);
    connect(Cancelar, &QPushButton::clicked, this, &TWEnergias::CancelarClick);
    auto* botones = new QHBoxLayout;
    botones->addWidget(Agregar);
    botones->addWidget(Quitar);
    botones->addStretch();
    botones->addWidget(Aceptar);
    botones->addWidget(Cancelar);
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(Borde);
    capa->addLayout(botones);
    PonerTextos();
    LlenarDisponibles();
}

void TWEnergias::PonerTextos() {
    setWindowTitle(q(t(30501)));
    Borde->setTitle(q(t(30502)));
    Lista->setHorizontalHeaderLabels({q(t(30503)), q(t(30504))});
}

// In a page of category 4 the properties stand for files. The index n is the file position that
// goes into the entries and, on OK, into the triples.
void TWEnergias::LlenarDisponibles() {
    if (lista_ == nullptr) return;
    for (int p = 0; p < lista_->GetPagesNumber(); ++p) {
        if (lista_->GetPageCat(p) != 4) continue;
        for (int n = 0; n < lista_->GetPropertyNumber(p); ++n) LeerEnergiasFichero(n, lista_->GetPropertyName(p, n));
    }
}

void TWEnergias::LeerEnergiasFichero(int posicion, const std::string& nombreFichero) {
    // The local object keeps the driver reference for the length of the scan. The entries store
    // positions and names, not the driver pointer, so they do not depend on it afterwards.
    const fx::energia::ReferenciaDriver soltar{fx::energia::DriverEn(lista_, posicion)};
    DrivFlex* driver = soltar.d;
    if (driver == nullptr) return;
    for (int p = 0; p < driver->GetPagesNumber(); ++p) {
        if (driver->GetPageCat(p) != 3) continue;
        const std::string pagina = driver->GetPageName(p);
        for (int v = 0; v < driver->GetPropertyNumber(p); ++v) {
            if (!fx::energia::EsContador(driver, p, v)) continue;
            disponibles_.push_back(
                std::make_unique<CVarSel>(posicion, p, v, nombreFichero, pagina, driver->GetPropertyName(p, v)));
        }
    }
}

void TWEnergias::MostrarSeleccionadas() {
    const int k = elegidas_.count();
    Lista->clearContents();
    // An empty selection still shows one blank row. It has no items, which is how QuitarClick
    // recognises it.
    Lista->setRowCount(std::max(k, 1));
    for (int r = 0; r < k; ++r) {
        const CVarSel* v = elegidas_.DameVariable(r);
        auto* tipo = new QTableWidgetItem(pantalla(v->Linea()));
        // The file position goes with the row because two files may have the same name;
        // QuitarClick compares it as well as the texts.
        tipo->setData(Qt::UserRole, v->Fichero);
        auto* fichero = new QTableWidgetItem(pantalla(v->NombreFichero));
        fichero->setData(Qt::UserRole, v->Fichero);
        Lista->setItem(r, 0, tipo);
        Lista->setItem(r, 1, fichero);
    }
}

// The dialog edits both lists in place, and just on its accepting path, so after Cancel they are
// as before and the table needs no refresh.
bool TWEnergias::MostrarAgregar() {
    TWEnergiasIn dialogo(nullptr, &disponibles_, &elegidas_);
    return dialogo.exec() == QDialog::Accepted;
}

void TWEnergias::AgregarClick() {
    if (disponibles_.count() == 0)
        fx::messages::show(t(30507), t(400), fx::messages::Kind::Warning);
    else if (MostrarAgregar())
        MostrarSeleccionadas();
    Lista->setFocus();
}

void TWEnergias::QuitarClick() {
    const int fila = Lista->currentRow();
    const QTableWidgetItem* tipo = Lista->item(fila, 0);
    const QTableWidgetItem* fichero = Lista->item(fila, 1);
    // Without a current row currentRow() is -1 and item() gives null, as it also does on the blank
    // row of an empty table.
    if (tipo == nullptr || fichero == nullptr) return;
    std::string pagina;
    std::string variable;
    // Undoes Linea(): the first column shows page and variable as one text, and the comparison
    // below needs them apart.
    PartirLinea(bytes(tipo->text()), &pagina, &variable);
    const std::string nombreFichero = bytes(fichero->text());
    const int posicion = tipo->data(Qt::UserRole).toInt();
    for (int i = 0; i < elegidas_.count(); ++i) {
        const CVarSel* v = elegidas_.DameVariable(i);
        if (v->NombreFichero == nombreFichero && v->NombrePagina == pagina && v->NombreVariable == variable &&
            v->Fichero == posicion) {
            // The copy goes in before the deletion because `v` points into elegidas_ and must not
            // be read once BorrarVariable has run. The loop also ends here, since the indexes have
            // shifted.
            disponibles_.EntrarVariable(std::make_unique<CVarSel>(*v));
            elegidas_.BorrarVariable(i);
            MostrarSeleccionadas();
            return;
        }
    }
}

// Flattens the selection into one integer value, three numbers per counter: counters (0, 2, 5) and
// (1, 2, 7) give 0, 2, 5, 1, 2, 7 with element size 4 and count 6. An empty selection is entered
// with count 0.
void TWEnergias::EntregarSeleccion() {
    if (resultado_ == nullptr) return;
    std::vector<int32_t> triples;
    for (int i = 0; i < elegidas_.count(); ++i) {
        const CVarSel* v = elegidas_.DameVariable(i);
        triples.insert(triples.end(), {v->Fichero, v->Pagina, v->Propiedad});
    }
    resultado_->EntrarValor(triples.data(), 4, static_cast<int>(triples.size()), TIPO_ENTERO);
}

void TWEnergias::AceptarClick() {
    // Delivery comes before accept(), so the result is filled by the time exec() returns to the
    // caller.
    EntregarSeleccion();
    accept();
}

void TWEnergias::CancelarClick() { reject(); }

// Enter on the table confirms and Delete removes the current row. Returning true keeps the table
// from handling the same key again.
bool TWEnergias::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == Lista && esEnter(evento)) {
        AceptarClick();
        return true;
    }
    if (objeto == Lista && esSuprimir(evento)) {
        QuitarClick();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

// Both lists belong to the caller and are changed directly, so they must outlive this dialog.
TWEnergiasIn::TWEnergiasIn(QWidget* owner, CSeleccionadas* disponibles, CSeleccionadas* elegidas)
    : QDialog(owner), disponibles_(disponibles), elegidas_(elegidas) {
    setObjectName(QStringLiteral("WEnergiasIn"));
    setFixedSize(592, 422);
    setWindowTitle(q(t(30508)));
    BordeFicheros = new QGroupBox(q(t(30509)), this);
    BordeFicheros->setObjectName(QStringLiteral("BordeFicheros"));
    ListaFicheros = new QListWidget(BordeFicheros);
    ListaFicheros->setObjectName(QStringLiteral("ListaFicheros"));
    ListaFicheros->setSelectionMode(QAbstractItemView::SingleSelection);
    BordeVariables = new QGroupBox(this);
    BordeVariables->setObjectName(QStringLiteral("BordeVariables"));
    ListaVariables = new QListWidget(BordeVariables);
    ListaVariables->setObjectName(QStringLiteral("ListaVariables"));
    ListaVariables->setSelectionMode(QAbstractItemView::ExtendedSelection);
    (new QVBoxLayout(BordeFicheros))->addWidget(ListaFicheros);
    (new QVBoxLayout(BordeVariables))->addWidget(ListaVariables);
    Aceptar = boton(this, "Aceptar", 1310);
    Cancelar = boton(this, "Cancelar", 1320);
    connect(Aceptar, &QPushButton::clicked, this, &TWEnergiasIn::AceptarClick);
    connect(Cancelar, &QPushButton::clicked, this, &TWEnergiasIn::CancelarClick);
    connect(ListaFicheros, &QListWidget::itemClicked, this, &TWEnergiasIn::ListaFicherosClick);
    connect(ListaFicheros, &QListWidget::itemDoubleClicked, this, &TWEnergiasIn::ListaFicherosDblClick);
    connect(ListaVariables, &QListWidget::itemDoubleClicked, this, &TWEnergiasIn::ListaVariablesDblClick);
    ListaFicheros->installEventFilter(this);
    ListaVariables->installEventFilter(this);
    auto* listas = new QHBoxLayout;
    listas->addWidget(BordeFicheros, 1);
    listas->addWidget(BordeVariables, 2);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(Aceptar);
    botones->addWidget(Cancelar);
    auto* capa = new QVBoxLayout(this);
    capa->addLayout(listas);
    capa->addLayout(botones);
    LlenarListas();
}

// Makes one file line per run of equal Fichero values and lists the variables of the first run.
// For entries of files 0, 0, 2 it adds two file lines and shows the two variables of file 0.
// Entries of one file must therefore be neighbours in the list, or the file would appear twice.
void TWEnergiasIn::LlenarListas() {
    const CVarSel* primero = disponibles_->DameVariable(0);
    // With nothing available both lists stay empty; AgregarSeleccion then finds no file line and
    // just closes.
    if (primero == nullptr) return;
    BordeVariables->setTitle(q(t(30510)) + pantalla(primero->NombreFichero));
    int ultimo = -1;
    bool enPrimero = true;
    for (int i = 0; i < disponibles_->count(); ++i) {
        const CVarSel* v = disponibles_->DameVariable(i);
        if (ultimo == -1 || v->Fichero != ultimo) {
            if (ultimo != -1) enPrimero = false;
            auto* linea = new QListWidgetItem(pantalla(v->NombreFichero), ListaFicheros);
            linea->setData(Qt::UserRole, v->Fichero);
            ultimo = v->Fichero;
        }
        if (enPrimero) ListaVariables->addItem(pantalla(v->Linea()));
    }
    ListaFicheros->setCurrentRow(0);
    ListaVariables->setCurrentRow(0);
    ficheroActual_ = 0;
}

void TWEnergiasIn::ListaFicherosClick() {
    const int fila = ListaFicheros->currentRow();
    // Clicking the file already shown returns here, which keeps the variables the user has
    // selected in it.
    if (fila < 0 || fila == ficheroActual_) return;
    ListaVariables->clear();
    ficheroActual_ = fila;
    const QListWidgetItem* linea = ListaFicheros->item(fila);
    BordeVariables->setTitle(q(t(30510)) + linea->text());
    const int posicion = linea->data(Qt::UserRole).toInt();
    for (int i = 0; i < disponibles_->count(); ++i) {
        const CVarSel* v = disponibles_->DameVariable(i);
        if (v->Fichero == posicion) ListaVariables->addItem(pantalla(v->Linea()));
    }
    ListaVariables->setCurrentRow(0);
}

// Moves one counter from available to chosen. The first match is taken and the search stops,
// because the deletion shifts the indexes and ends the life of `v`.
void TWEnergiasIn::TomarVariable(int fichero, const std::string& linea) {
    std::string pagina;
    std::string variable;
    PartirLinea(linea, &pagina, &variable);
    for (int i = 0; i < disponibles_->count(); ++i) {
        const CVarSel* v = disponibles_->DameVariable(i);
        if (v->Fichero == fichero && v->NombrePagina == pagina && v->NombreVariable == variable) {
            elegidas_->push_back(std::make_unique<CVarSel>(*v));
            disponibles_->BorrarVariable(i);
            return;
        }
    }
}

void TWEnergiasIn::AgregarSeleccion() {
    // Uses ficheroActual_ instead of the current row: the arrow keys can move the row without a
    // click, and the variables on show still belong to the last file loaded.
    const QListWidgetItem* linea = ListaFicheros->item(ficheroActual_);
    if (linea != nullptr) {
        const int posicion = linea->data(Qt::UserRole).toInt();
        // TomarVariable changes the two counter lists but not this widget, so the row numbers stay
        // valid through the loop.
        for (int r = 0; r < ListaVariables->count(); ++r)
            if (ListaVariables->item(r)->isSelected()) TomarVariable(posicion, bytes(ListaVariables->item(r)->text()));
    }
    accept();
}

void TWEnergiasIn::AceptarClick() { AgregarSeleccion(); }
void TWEnergiasIn::CancelarClick() { reject(); }

void TWEnergiasIn::ListaFicherosDblClick() {
    // Loads the file's variables first if they are not yet on show, so that what is added comes
    // from the file double-clicked.
    ListaFicherosClick();
    AgregarSeleccion();
}

void TWEnergiasIn::ListaVariablesDblClick() { AgregarSeleccion(); }

// Enter in either list adds the selected variables and closes, the same as OK.
bool TWEnergiasIn::eventFilter(QObject* objeto, QEvent* evento) {
    if ((objeto == ListaFicheros || objeto == ListaVariables) && esEnter(evento)) {
        AgregarSeleccion();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}
