/*
 * Builds a modal choice box of eight picture buttons from one table, whose row index is both a
 * button's grid place and the command number it reports. The constructor creates the widgets
 * without texts and then has them filled by object name in one pass, so the names must be set
 * before that pass runs. A click on a choice stores its number and accepts the dialog, while the
 * hidden button rejects it. The caller reads the number and the state of the check box from the
 * object after the dialog has closed.
 */
#include "main/TWWizzard.h"

#include "main/textos.h"
#include "platform/strings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Button texts are read into buffers of 38 bytes, the other texts into 198.
constexpr size_t kLargoBoton = 38;
constexpr size_t kLargoTexto = 198;

QString texto(int id, size_t largo) { return QString::fromStdString(fx::fluxara::textos().load(id, largo)); }

struct Boton {
    // Becomes the button's object name, by which TraducirTextos finds it again, so it has to be
    // unique among the wizard's children.
    const char* nombre;
    int texto, pista;
    QStyle::StandardPixmap imagen;
};
// In command-number order.
const Boton kBotones[] = {
    {"BGraficas", 63007, 61054, QStyle::SP_FileDialogContentsView},
    {"BTablas", 63012, 61056, QStyle::SP_FileDialogDetailedView},
    {"BListas", 63049, 61060, QStyle::SP_FileDialogListView},
    {"BEnergias", 63039, 61057, QStyle::SP_MediaVolume},
    {"BCalidad", 63042, 61058, QStyle::SP_DialogApplyButton},
    {"BExportar", 63014, 61059, QStyle::SP_DialogSaveButton},
    {"BListaFicheros", 63005, 61061, QStyle::SP_DirOpenIcon},
    {"BImprimir", 63009, 61055, QStyle::SP_FileIcon},
};
} // namespace

TWWizzard::TWWizzard(QWidget* propietario) : QDialog(propietario) {
    setObjectName(QStringLiteral("TWWizzard"));
    auto* columna = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    columna->addWidget(Label1);
    auto* rejilla = new QGridLayout;
    // The index fills four columns row by row and goes on as the command number: i = 5, BExportar,
    // lands in row 1, column 1 and reports 5.
    for (int i = 0; i < static_cast<int>(std::size(kBotones)); ++i)
        rejilla->addWidget(nuevoBoton(kBotones[i].nombre, i), i / 4, i % 4);
    columna->addLayout(rejilla);
    CBNoMostrar = new QCheckBox(this);
    CBNoMostrar->setObjectName(QStringLiteral("CBNoMostrar"));
    connect(CBNoMostrar, &QCheckBox::toggled, this, &TWWizzard::CBNoMostrarClick);
    columna->addWidget(CBNoMostrar);
    // Escape closes the wizard through this hidden button.
    BB = new QPushButton(this);
    BB->setObjectName(QStringLiteral("BB"));
    BB->setFixedSize(0, 0);
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter could press this
    // invisible one and dismiss the wizard.
    BB->setAutoDefault(false);
    connect(BB, &QPushButton::clicked, this, &TWWizzard::BBClick);
    // Comes last because it dereferences the label, the check box and each button of the table
    // without a null test.
    TraducirTextos();
}

QToolButton* TWWizzard::nuevoBoton(const char* nombre, int orden) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIcon(style()->standardIcon(kBotones[orden].imagen));
    b->setIconSize(QSize(48, 48));
    b->setMinimumSize(120, 90);
    connect(b, &QToolButton::clicked, this, [this, orden] {
        // Set before accept(), which ends the dialog's loop and lets the caller read it. After a
        // rejection the value is still 0, the same as Graficas, so the caller must look at the
        // dialog's result first.
        comando_ = orden;
        accept();
    });
    return b;
}

void TWWizzard::TraducirTextos() {
    setWindowTitle(texto(61051, kLargoTexto));
    Label1->setText(texto(61052, kLargoTexto));
    for (const Boton& b : kBotones) {
        auto* boton = findChild<QToolButton*>(QString::fromLatin1(b.nombre));
        boton->setText(texto(b.texto, kLargoBoton));
        boton->setToolTip(texto(b.pista, kLargoTexto));
    }
    CBNoMostrar->setText(texto(61053, kLargoTexto));
}

void TWWizzard::BBClick() { reject(); }

// Follows each change of the mark, so the answer is kept whichever way the wizard is closed.
void TWWizzard::CBNoMostrarClick() { noMostrar_ = CBNoMostrar->isChecked(); }
