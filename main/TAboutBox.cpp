/*
 * Lays out a fixed-size dialog that names the program, its version and its vendor. The constructor
 * does all the work: it builds a grid of labels from the brand texts, loads two pictures from the
 * program folder and then hides the labels left with neither text nor picture. That last pass must
 * follow the fills, because a label filled after it would stay hidden.
 */
#include "main/TAboutBox.h"

#include "platform/oem/oem.h"
#include "main/textos.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/ui/icons.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The object name is more than a tag: the constructor finds the version label again by it. Callers
// choose the horizontal alignment; vertical centring is added here.
QLabel* etiqueta(QWidget* padre, const char* nombre, const QString& texto, Qt::Alignment alineacion = Qt::AlignLeft) {
    auto* l = new QLabel(texto, padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setAlignment(alineacion | Qt::AlignVCenter);
    return l;
}

QString oem(int id) { return QString::fromStdString(fx::fluxara::TextoMarca(id)); }

// A missing or unreadable picture leaves its place empty, or shows `enSuLugar` when given.
void imagen(QLabel* destino, const char* fichero, const QIcon& enSuLugar = {}) {
    // An empty path and a failed load end the same way. Without a replacement icon the label keeps
    // a null pixmap, which the constructor takes as empty.
    const std::string ruta = fx::files::programFile(fichero);
    QPixmap p;
    if (!ruta.empty() && p.load(QString::fromStdString(ruta)))
        destino->setPixmap(p);
    else if (!enSuLugar.isNull())
        destino->setPixmap(enSuLugar.pixmap(QSize(48, 48)));
}
} // namespace

TAboutBox::TAboutBox(QWidget* propietario) : QDialog(propietario) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const auto& textos = fx::fluxara::textos();
    auto* columna = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    columna->addWidget(panel);
    auto* rejilla = new QGridLayout(panel);

    auto* icono = etiqueta(panel, "ProgramIcon", QString());
    auto* logo = etiqueta(panel, "Image1", QString(), Qt::AlignHCenter);
    rejilla->addWidget(icono, 0, 0, 2, 1);
    rejilla->addWidget(etiqueta(panel, "ProductName", oem(fx::fluxara::oem::kProducto)), 0, 1);
    rejilla->addWidget(etiqueta(panel, "Version", QString()), 1, 1);
    rejilla->addWidget(logo, 2, 0);
    rejilla->addWidget(etiqueta(panel, "Vendedor", oem(fx::fluxara::oem::kVendedor), Qt::AlignHCenter), 2, 1);
    rejilla->addWidget(etiqueta(panel, "Direcc", oem(fx::fluxara::oem::kDireccion)), 3, 0, 1, 2);
    rejilla->addWidget(etiqueta(panel, "Telefono", oem(fx::fluxara::oem::kTelefono), Qt::AlignRight), 4, 0, 1, 2);
    rejilla->addWidget(etiqueta(panel, "Fax", oem(fx::fluxara::oem::kFax), Qt::AlignRight), 5, 0, 1, 2);
    rejilla->addWidget(etiqueta(panel, "Descripcion", QString::fromStdString(textos.text(fx::fluxara::txt::kSoftware))),
                       6, 0, 1, 2);

    auto* ok = new QPushButton(QString::fromStdString(textos.text(1310)), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    columna->addWidget(ok, 0, Qt::AlignHCenter);

    imagen(logo, "LOGO.SYS");
    imagen(icono, "XJ4.SYS", fx::ui::programIcon(fx::ui::Program::Fluxara));
    setWindowTitle(QString::fromStdString(textos.text(61041)));
    // The label was made without text, so it has to be filled before the loop below, which would
    // otherwise hide it.
    findChild<QLabel*>(QStringLiteral("Version"))->setText(oem(fx::fluxara::oem::kVersion));
    // What the brand leaves empty takes no room: a person sees no blank line or frame.
    for (QLabel* l : panel->findChildren<QLabel*>())
        if (l->text().isEmpty() && l->pixmap().isNull())
            l->hide();
    // The dialog keeps to its layout's size hint and cannot be resized, so hidden labels also make
    // it smaller.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}
