/*
 * Runs a modal choice over the elements of a data object and keeps the answer for a caller that
 * asks once the window has closed. The constructor registers two service codes with the shell and
 * fills the list; the shell then reaches the dialog through EjecutarServicio(), first with 406 if
 * several rows may be chosen, later with 400 for the result. Accepting by button, Enter or double
 * click ends in Button1Click(), whose flag aceptado_ decides whether 400 answers row numbers or
 * -1.
 */
#include "framework/viewers/Picklens/TSelViewer.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/TValorMultiple.h"
#include "framework/viewers/Lensbase/Excepciones.h"
#include "framework/viewers/Lensbase/Recursos.h"
#include "platform/settings.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace {

constexpr int kCategoriaSinElementos = 14;
// Text ids of the table in Picklens.cpp; a new id has to be added there too.
constexpr int kTxtAceptar = 1310;
constexpr int kTxtCancelar = 1320;
constexpr int kFnCreadora = 20000;
constexpr int kFnMontar = 20001;
constexpr int kTxtTitulo = 20002;
constexpr int kTxtSinElementos = 20003;
constexpr int kTxtSeleccionarTodo = 20004;

// Service codes, registered in RegistrarServicios() and answered in EjecutarServicio(); the two
// places must agree.
constexpr int kDameResultados = 400;
constexpr int kMultiseleccion = 406;

const char* const kClaveSeleccion = "Software\\Tessaly\\Fluxara\\SELECTION";
const char* const kSeleccionarTodo = "SELECTALL";

} // namespace

using fx::viewers::texto;

TSelViewer::TSelViewer(QWidget* propietario, DrivFlex* shell, DrivFlex* datos)
    : TViewerG(propietario, shell, datos), ListBox1(new QListWidget(this)), Button1(new QPushButton(this)),
      Button2(new QPushButton(this)), SelectAllCB(new QCheckBox(this)), datos2_(datos) {
    // Closing runs none of the base's close work: the answer is asked for after the window has closed.
    quitarFormClose();
    setObjectName(QStringLiteral("SelViewer"));
    setWindowFlags(Qt::Dialog);
    resize(308, 307);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));
    SelectAllCB->setObjectName(QStringLiteral("SelectAllCB"));

    auto* disposicion = new QVBoxLayout(this);
    disposicion->setContentsMargins(10, 10, 10, 10);
    disposicion->setSpacing(5);
    disposicion->addWidget(ListBox1, 1);
    auto* filaCasilla = new QHBoxLayout;
    filaCasilla->addWidget(SelectAllCB, 1);
    filaCasilla->addStretch(1);
    disposicion->addLayout(filaCasilla);
    auto* filaBotones = new QHBoxLayout;
    filaBotones->addWidget(Button1, 1);
    filaBotones->addWidget(Button2, 1);
    disposicion->addLayout(filaBotones);

    // The test has to precede MontarSelViewer(), which calls the object without looking.
    if (!datos) fx::viewers::lanzar(fx::viewers::kCategoriaComandos, fx::viewers::kTxtObjetoNulo, kFnCreadora);
    Button1->setText(texto(kTxtAceptar));
    Button2->setText(texto(kTxtCancelar));
    SelectAllCB->setText(texto(kTxtSeleccionarTodo));
    connect(Button1, &QPushButton::clicked, this, &TSelViewer::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TSelViewer::Button2Click);
    connect(SelectAllCB, &QCheckBox::clicked, this, &TSelViewer::SelectAllCBClick);
    // Keys reach the list itself but mouse events reach its viewport, so the filter goes on both.
    ListBox1->installEventFilter(this);
    ListBox1->viewport()->installEventFilter(this);
    RegistrarServicios();
    MontarSelViewer();
    setWindowTitle(texto(kTxtTitulo));
    ListBox1->setFocus();
}

TSelViewer::~TSelViewer() = default;

// Needs a shell: Shell() is used here without a test.
void TSelViewer::RegistrarServicios() {
    Shell()->EntrarServicio(kDameResultados, "Dame Resultados",
                            "Nos da el resultado de la interficie con el usuario", 4, 1);
    Shell()->EntrarServicio(kMultiseleccion, "Dame Resultados",
                            "A través de este se le indica si hay la posibilidad de multiselección", 4, 1);
}

// Rows run on across the pages of category 4, so a chosen position is a row of the whole list, not
// an index within a page. With two such pages of 3 and 2 elements, row 3 is the first element of
// the second page. A range answer other than 0 marks an element active; if several are, the last
// one becomes the current row.
void TSelViewer::MontarSelViewer() {
    SelectAllCB->hide();
    SelectAllCB->setChecked(false);
    // setChecked() does not emit clicked, so the slot is called by hand to bring the list into
    // step with the box.
    SelectAllCBClick();
    const int paginas = Datos()->GetPagesNumber();
    for (int pagina = 0; pagina < paginas; ++pagina) {
        if (Datos()->GetPageCat(pagina) != kCategoria) continue;
        const int elementos = Datos()->GetPropertyNumber(pagina);
        for (int i = 0; i < elementos; ++i) {
            const QString nombre = QString::fromStdString(Datos()->GetPropertyName(pagina, i));
            if (Datos()->GetPropertyRange(pagina, i, nullptr, nullptr) != 0) {
                // The active element.
                ListBox1->addItem(QLatin1Char('<') + nombre + QLatin1Char('>'));
                ListBox1->setCurrentRow(ListBox1->count() - 1);
            } else {
                ListBox1->addItem(nombre);
            }
        }
    }
    if (ListBox1->count() == 0) fx::viewers::lanzar(kCategoriaSinElementos, kTxtSinElementos, kFnMontar);
}

// Answers 0 for its own codes and 1 for the rest, whatever the base returned.
int TSelViewer::EjecutarServicio(int codigo, Comando* comando, TValorMultiple* resultados) {
    switch (codigo) {
    case kDameResultados:
        DameResultados(resultados);
        return 0;
    case kMultiseleccion:
        Multiseleccion();
        return 0;
    default:
        TViewerG::EjecutarServicio(codigo, comando, resultados);
        return 1;
    }
}

void TSelViewer::Multiseleccion() {
    // The mode must allow several rows before SelectAllCBClick() selects them all.
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SelectAllCB->show();
    // Failed registry calls leave the box ticked.
    int32_t todo = 1;
    if (auto clave = fx::settings::Key::create(fx::settings::Scope::User, kClaveSeleccion))
        todo = clave.dword(kSeleccionarTodo, 1);
    // Only a stored 1 ticks the box; 0 or 2, say, leaves it unticked.
    SelectAllCB->setChecked(todo == 1);
    SelectAllCBClick();
    // Without "select all" the choice starts at the first row, replacing the active element that
    // MontarSelViewer() had made current.
    if (ListBox1->count() > 0 && !SelectAllCB->isChecked()) {
        ListBox1->clearSelection();
        ListBox1->item(0)->setSelected(true);
    }
}

// Rows 0 and 2 selected give {0, 2}. A dialog that was not accepted, or has nothing selected,
// gives {-1}, which cannot be confused with a row because rows start at 0.
void TSelViewer::DameResultados(TValorMultiple* resultados) {
    respuesta_.clear();
    if (aceptado_ && !ListBox1->selectedItems().isEmpty()) {
        // The window is already closed, so isVisible() would be false; isVisibleTo() still tells
        // whether Multiseleccion() showed the box. A single choice thus leaves the stored setting
        // alone.
        if (SelectAllCB->isVisibleTo(this))
            if (auto clave = fx::settings::Key::create(fx::settings::Scope::User, kClaveSeleccion))
                clave.writeDword(kSeleccionarTodo, SelectAllCB->isChecked() ? 1 : 0);
        for (int i = 0; i < ListBox1->count(); ++i)
            if (ListBox1->item(i)->isSelected()) respuesta_.push_back(i);
    } else {
        respuesta_.push_back(-1);
    }
    resultados->EntrarValor(respuesta_.data(), 4, static_cast<int>(respuesta_.size()), 0);
}

// While the box is ticked the list is disabled, so the full selection cannot be altered. Unticking
// gives the list back with its rows still selected.
void TSelViewer::SelectAllCBClick() {
    if (SelectAllCB->isChecked()) {
        ListBox1->selectAll();
        ListBox1->setEnabled(false);
    } else {
        ListBox1->setEnabled(true);
    }
}

void TSelViewer::Button1Click() {
    aceptado_ = true;
    ModalResult = kResultadoAceptar;
    close();
}

// Leaves aceptado_ false, so a later 400 answers -1.
void TSelViewer::Button2Click() {
    close();
}

void TSelViewer::ListBox1DblClick() {
    Button1Click();
}

void TSelViewer::ListBox1KeyPress(int tecla) {
    if (tecla == 13) Button1Click();
}

bool TSelViewer::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ListBox1 && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        // Both Enter keys are passed on as 13, the carriage return that ListBox1KeyPress()
        // expects; returning true keeps the key from the list.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            ListBox1KeyPress(13);
            return true;
        }
    } else if (objeto == ListBox1->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        ListBox1DblClick();
        return true;
    }
    return TViewerG::eventFilter(objeto, evento);
}

void TSelViewer::keyPressEvent(QKeyEvent* evento) {
    // Button2 is the cancel button.
    if (evento->key() == Qt::Key_Escape) {
        Button2Click();
        return;
    }
    TViewerG::keyPressEvent(evento);
}
