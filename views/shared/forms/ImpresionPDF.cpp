/*
 * Carries a print from the choice of its output to its numbered pages. PrepararImpresoraPDF comes
 * first, since it settles the output that EmpezarImpresion later opens. ImprimirPaginado runs the
 * caller's painting twice: once through ContarPaginas into a throwaway PDF for the page count,
 * then on the real output with that total. A painting that honours a page range makes a
 * RangoImpresion on the open painter and leaves the starting of sheets to it.
 */
#include "views/shared/forms/ImpresionPDF.h"

#include "platform/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

// The job name is set before the early return, so an installed printer gets it too; the rest only
// picks a PDF file.
void PrepararImpresoraPDF(QPrinter& impresora, const QString& titulo) {
    impresora.setDocName(titulo);
    if (!QPrinterInfo::availablePrinters().isEmpty()) return;
    impresora.setOutputFormat(QPrinter::PdfFormat);
    // A title is no path: its slashes would name folders.
    QString nombre = titulo;
    nombre.replace(QLatin1Char('/'), QLatin1Char('_'));
    // A file name takes 255 bytes: a long title is cut, whole characters only, so that ".pdf" still fits.
    constexpr qsizetype kBytesNombre = 255 - 4;
    while (nombre.toUtf8().size() > kBytesNombre) {
        nombre.chop(1);
        // chop removes one UTF-16 unit, and a character outside the basic plane has two: once its
        // low half is gone, the high half left at the end must go too.
        if (!nombre.isEmpty() && nombre.back().isHighSurrogate()) nombre.chop(1);
    }
    // The documents folder even when it does not exist yet: the print makes it.
    QString carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (carpeta.isEmpty()) carpeta = QDir::homePath();
    impresora.setOutputFileName(carpeta + QLatin1Char('/') + nombre + QStringLiteral(".pdf"));
}

bool EmpezarImpresion(QPainter& pintor, QPrinter& impresora, const std::string& fallo, const std::string& caption) {
    const QString fichero = impresora.outputFileName();
    // The file name is empty when the output is a real printer, which needs no folder.
    if (!fichero.isEmpty()) QDir().mkpath(QFileInfo(fichero).absolutePath());
    if (pintor.begin(&impresora)) return true;
    const QString destino = fichero.isEmpty() ? impresora.printerName() : fichero;
    fx::messages::show(fallo + " " + destino.toStdString(), caption, fx::messages::Kind::Error);
    return false;
}

void NumerarPagina(QPainter& pintor, const QRect& pie, int n, int total) {
    pintor.save();
    pintor.resetTransform();
    // The window and viewport mapping is switched off as well as the transform, so that `pie` is
    // taken as device pixels; restore brings both back for the caller.
    pintor.setViewTransformEnabled(false);
    pintor.drawText(pie, Qt::AlignCenter, QStringLiteral("%1 / %2").arg(n).arg(total));
    pintor.restore();
}

QRect PiePagina(const QPrinter& impresora) {
    const int ancho = impresora.width(), alto = impresora.height();
    return QRect(0, alto - alto * 8 / 100, ancho, alto * 8 / 100);
}

// No page range is copied to the trial printer, so a RangoImpresion made on it keeps every page
// and the count is that of the whole print.
int ContarPaginas(const QPrinter& impresora, const std::function<int(QPainter&, QPrinter&)>& pintar) {
    const QTemporaryDir carpeta;
    if (!carpeta.isValid()) return 0;
    QPrinter ensayo(QPrinter::HighResolution);
    ensayo.setOutputFormat(QPrinter::PdfFormat);
    ensayo.setOutputFileName(carpeta.filePath(QStringLiteral("ensayo.pdf")));
    ensayo.setResolution(impresora.resolution());
    ensayo.setPageLayout(impresora.pageLayout());
    QPainter pintor;
    if (!pintor.begin(&ensayo)) return 0;
    const int paginas = pintar(pintor, ensayo);
    pintor.end();
    return paginas;
}

bool ImprimirPaginado(QPrinter& impresora, const std::string& fallo, const std::string& caption,
                      const std::function<int(QPainter&, QPrinter&, int total)>& paginar) {
    // `paginar` must draw the same pages on both runs. A failed count also gives 0, and the print
    // then goes ahead with total 0.
    const int total = ContarPaginas(impresora, [&](QPainter& p, QPrinter& i) { return paginar(p, i, 0); });
    QPainter p;
    if (!EmpezarImpresion(p, impresora, fallo, caption)) return false;
    paginar(p, impresora, total);
    return true;
}

RangoImpresion::RangoImpresion(QPainter& pintor, QPrinter& impresora) : pintor_(pintor), impresora_(impresora) {
    if (impresora.printRange() == QPrinter::PageRange && impresora.fromPage() > 0) {
        // An end before the start is raised to it: from 4 to 0 keeps page 4 alone.
        desde_ = impresora.fromPage();
        hasta_ = std::max(desde_, impresora.toPage());
    }
    aplicar();
}

bool RangoImpresion::guardada() const { return desde_ == 0 || (pagina_ >= desde_ && pagina_ <= hasta_); }

// With the range 2 to 3, page 1 is clipped away, page 2 goes onto the sheet that begin opened,
// page 3 asks for a new one and page 4 asks for none. hayHoja_ is updated before the page number
// moves, because it tells of the page just finished.
void RangoImpresion::siguiente() {
    hayHoja_ = hayHoja_ || guardada();
    ++pagina_;
    // A new sheet only after a page kept.
    if (guardada() && hayHoja_) impresora_.newPage();
    aplicar();
}

void RangoImpresion::aplicar() {
    // Without a range the painter's clip is left as the caller set it.
    if (desde_ == 0) return;
    if (guardada())
        pintor_.setClipping(false);
    else
        pintor_.setClipRect(QRect(0, 0, 0, 0));
}
