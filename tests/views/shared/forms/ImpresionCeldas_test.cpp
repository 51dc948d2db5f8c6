// The printed cell on a page image: a text wider than its cell stops at the cell's frame; the widths of a printed
// table follow the texts where the list keeps its default widths; the PDF file that stands in for a printer.
#include "views/shared/forms/ImpresionCeldas.h"
#include "views/shared/forms/ImpresionPDF.h"

#include "tests/support/fxtest.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <gtest/gtest.h>

namespace {

QImage pagina() {
    QImage img(600, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

bool tinta(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 160; }

} // namespace

TEST(CeldaImpresa, ATextWiderThanItsCellStaysInsideTheFrame) {
    struct Caso {
        int alineacion;
        bool marco;
    };
    for (const Caso c : {Caso{-1, true}, Caso{0, true}, Caso{1, true}, Caso{-1, false}}) {
        QImage img = pagina();
        {
            QPainter p(&img);
            QFont f(QStringLiteral("Sans"));
            f.setPixelSize(14);
            p.setFont(f);
            CeldaImpresion celda{200, 50, 120, 0};
            ImprimirCelda(p, QStringLiteral("Phase voltage L1 of the north substation feeder"), celda, {}, false,
                          c.marco, c.alineacion);
            EXPECT_GT(celda.alto, 14);
            // The frame is drawn with its right and bottom lines at x + ancho, y + alto.
            int dentro = 0, fuera = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const bool enCelda = x >= 200 && x <= 320 && y >= 50 && y <= 50 + celda.alto;
                    if (tinta(img, x, y)) ++(enCelda ? dentro : fuera);
                }
            EXPECT_EQ(fuera, 0) << c.alineacion;
            EXPECT_GT(dentro, 100) << c.alineacion;
        }
    }
}

TEST(CeldaImpresa, ColumnsFollowTheirTextsOnlyWhereTheListKeepsItsDefaults) {
    QImage img = pagina();
    QPainter p(&img);
    QFont f(QStringLiteral("Sans"));
    f.setPixelSize(14);
    p.setFont(f);
    const std::vector<std::vector<QString>> filas = {
        {QStringLiteral("Variable"), QStringLiteral("Max")},
        {QStringLiteral("Phase voltage L1 (north feeder)"), QStringLiteral("230.0")}};
    const EspaciadoImpresion e;
    const std::vector<int> anchos = AnchosColumnas(p, {100, 100}, 100, filas, e, 2000);
    ASSERT_EQ(anchos.size(), 2u);
    const QFontMetrics m(p.font(), p.device());
    EXPECT_EQ(anchos[0], m.horizontalAdvance(filas[1][0]) + 2 * e.sangria);
    QFont negrita = p.font();
    negrita.setBold(true);
    EXPECT_GE(anchos[1], QFontMetrics(negrita, p.device()).horizontalAdvance(QStringLiteral("Max")) + 2 * e.sangria);
    // Too wide for the page: the narrow column stays whole, the wide one takes the rest.
    const int estrecho = anchos[1];
    ASSERT_GT(anchos[0], 2 * estrecho + 60);
    EXPECT_EQ(AnchosColumnas(p, {100, 100}, 100, filas, e, 2 * estrecho + 60),
              (std::vector<int>{estrecho + 60, estrecho}));
    EXPECT_EQ(AnchosColumnas(p, {100, 100}, 100, filas, e, 50), (std::vector<int>{25, 25}));
    // Widths the user set are the user's.
    EXPECT_EQ(AnchosColumnas(p, {80, 120}, 100, filas, e, 2000), (std::vector<int>{80, 120}));
}

// A recording of a 250-character name, non-Latin letters too: the proposed PDF keeps the title's start, takes no more
// than the 255 bytes a file name holds, and can be written.
TEST(ImpresoraPDF, ALongTitleProposesAFileNameTheFileSystemTakes) {
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed";
    const QString titulo = QString(120, QChar(0x00DC)) + QString(130, QLatin1Char('a')) + QStringLiteral(" List");
    QPrinter impresora(QPrinter::HighResolution);
    PrepararImpresoraPDF(impresora, titulo);
    const QString nombre = QFileInfo(impresora.outputFileName()).fileName();
    EXPECT_LE(nombre.toUtf8().size(), 255);
    EXPECT_TRUE(nombre.endsWith(QStringLiteral(".pdf"))) << nombre.toStdString();
    EXPECT_TRUE(titulo.startsWith(nombre.chopped(4))) << nombre.toStdString();
    EXPECT_EQ(impresora.docName(), titulo);
    fxtest::TempDir d;
    QFile f(QString::fromStdString(d.path().string()) + QLatin1Char('/') + nombre);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << f.errorString().toStdString();
}

// A title longer than its centred cell, as a table's printout heads its page: its first and last words whole, the
// middle given way, on the page as pdftotext reads it.
TEST(CeldaImpresa, ALongCentredTitleKeepsItsStartAndItsEnd) {
    if (!fxtest::havePeer("pdftotext")) GTEST_SKIP() << "no pdftotext";
    fxtest::TempDir d;
    const std::string pdf = (d / "title.pdf").string();
    {
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(QString::fromStdString(pdf));
        QPainter p(&impresora);
        CeldaImpresion celda{0, 0, impresora.width() / 3, 0};
        ImprimirCelda(p, QStringLiteral("Beginning of a very long recording name of the north substation feeder End"),
                      celda, {}, true, true, 0);
    }
    const std::vector<fxtest::PdfWord> p = fxtest::pdfWords(pdf);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front().text, "Beginning");
    EXPECT_EQ(p.back().text, "End");
}
