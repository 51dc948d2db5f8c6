/*
 * Builds a frameless splash window of fixed size: a picture from the program folder that covers
 * it, with the brand's version text on top. The constructor does everything, so the caller only
 * shows the window and later deletes it.
 */
#include "main/TFluxara.h"

#include "platform/oem/oem.h"
#include "main/textos.h"
#include "platform/files.h"
#include "platform/strings.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

namespace {
constexpr int kAncho = 410;
constexpr int kAlto = 375;
} // namespace

TFluxara::TFluxara(QWidget* propietario)
    : QWidget(propietario, Qt::SplashScreen | Qt::FramelessWindowHint), Image1(new QLabel(this)),
      Label1(new QLabel(this)) {
    setObjectName(QStringLiteral("TFluxara"));
    setFixedSize(kAncho, kAlto);
    setToolTip(QString::fromStdString(fx::fluxara::textos().text(fx::fluxara::txt::kSoftware)));

    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, kAncho, kAlto);
    // A missing or unreadable picture leaves the splash without it.
    const std::string ruta = fx::files::programFile("INICIO.SYS");
    QPixmap imagen;
    if (!ruta.empty() && imagen.load(QString::fromStdString(ruta))) {
        // scaled does not keep the proportions by default, so the picture fills the 410 by 375
        // window exactly.
        Image1->setPixmap(imagen.scaled(kAncho, kAlto));
        imagen_ = true;
    }

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(182, 100, 219, 29);
    QFont letra(QStringLiteral("Arial"));
    // Pixels, not points: the label's box is a fixed 29 pixels high.
    letra.setPixelSize(18);
    letra.setBold(true);
    Label1->setFont(letra);
    Label1->setStyleSheet(QStringLiteral("color: yellow; background: transparent;"));
    Label1->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);

    setWindowTitle(QString::fromStdString(fx::fluxara::TextoMarca(fx::fluxara::oem::kProducto)));
    Label1->setText(QString::fromStdString(fx::fluxara::TextoMarca(fx::fluxara::oem::kVersion)));

    // The window is centred by taking its own middle point off the screen's.
    if (QScreen* pantalla = QGuiApplication::primaryScreen())
        move(pantalla->geometry().center() - rect().center());
}
