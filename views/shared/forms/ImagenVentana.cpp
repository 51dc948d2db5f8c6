/*
 * Sends a window's picture to a file or the clipboard and opens the dialogs that choose a file or
 * a printer. For a BMP file, GuardarComoBMP completes the name, asks before overwriting and hands
 * over to GuardarImagenVentana, which grabs the widget and saves it.
 */
#include "views/shared/forms/ImagenVentana.h"

#include "platform/messages.h"
#include "views/shared/forms/ImpresionPDF.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QWidget>

QString CarpetaDocumentos() {
    // The path may be known while the folder itself is missing, so its existence is checked too.
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return d.isEmpty() || !QDir(d).exists() ? QDir::homePath() : d;
}

QString ElegirFicheroGuardar(QWidget* ventana, const QString& filtro) {
    return QFileDialog::getSaveFileName(ventana, QString(), CarpetaDocumentos(), filtro, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

bool ElegirImpresora(QWidget* ventana, QPrinter& impresora) {
    // A printer that already has an output file keeps it; the PDF is set up only when there is
    // neither printer nor file.
    if (QPrinterInfo::availablePrinters().isEmpty() && impresora.outputFileName().isEmpty()) {
        const QString nombre = impresora.docName();
        PrepararImpresoraPDF(impresora, nombre.isEmpty() && ventana ? ventana->windowTitle() : nombre);
    }
    QPrintDialog PrintDialog1(&impresora, ventana);
    PrintDialog1.setObjectName(QStringLiteral("PrintDialog1"));
    PrintDialog1.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                            QAbstractPrintDialog::PrintShowPageSize);
    return PrintDialog1.exec() == QDialog::Accepted;
}

QString ConExtensionBMP(const QString& nombre) {
    return QFileInfo(nombre).fileName().contains(QLatin1Char('.')) ? nombre : nombre + QStringLiteral(".BMP");
}

bool GuardarImagenVentana(QWidget& ventana, int destino, const QString& fichero) {
    // RGB888 drops the alpha channel, which leaves three bytes per pixel.
    const QImage imagen = ventana.grab().toImage().convertToFormat(QImage::Format_RGB888);
    if (destino == 0) return imagen.save(fichero, "BMP");
    if (destino == 1) {
        QApplication::clipboard()->setImage(imagen);
        return true;
    }
    return false;
}

bool GuardarComoBMP(QWidget& ventana, const QString& nombre, const std::string& pregunta, const std::string& titulo) {
    const QString fichero = ConExtensionBMP(nombre);
    ventana.repaint();
    // ElegirFicheroGuardar asks nothing about existing files, so the question is put here, on the
    // completed name: "a" is looked up as "a.BMP".
    if (QFileInfo::exists(fichero) &&
        fx::messages::show(pregunta, titulo, fx::messages::Kind::Warning, fx::messages::Buttons::YesNo) !=
            fx::messages::Answer::Yes)
        return false;
    return GuardarImagenVentana(ventana, 0, fichero);
}
