// The print header dialog of the data table offscreen: what Accept, Cancel and the close box do to the notes.
#include "views/flat/TMenuHead.h"

#include "tests/support/fxtest.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `accion` on the dialog once its modal run has begun; answers its result.
int correr(TMenuHead* d, const std::function<void(TMenuHead*)>& accion) {
    // exec() blocks until the dialog ends, so the action has to be queued beforehand. The zero
    // timer fires from the event loop that exec() itself runs, and naming d as context drops the
    // call if the dialog is destroyed first.
    QTimer::singleShot(0, d, [d, accion] { accion(d); });
    return d->exec();
}

// Counts from 1, while the notes array counts from 0: nota(d, 3) is the edit for notas[2].
QLineEdit* nota(TMenuHead* d, int i) { return d->findChild<QLineEdit*>(QStringLiteral("Nota%1").arg(i)); }
void pulsar(TMenuHead* d, const char* b) { d->findChild<QPushButton*>(QLatin1String(b))->click(); }

// One way out of the dialog: the action that ends it, the result exec() must give and the four
// notes expected in the caller's array afterwards.
struct Caso {
    const char* nombre;
    std::function<void(TMenuHead*)> accion;
    int resultado;
    std::vector<std::string> notas;
};

} // namespace

TEST(PrintHeaderDialog, AcceptCopiesTheEditsCancelAndCloseKeepTheNotes) {
    const std::vector<Caso> casos = {
        {"accept with empty edits",
         [](TMenuHead* d) {
             // Empty edits are accepted as they are and overwrite notes that had text.
             for (int i = 1; i <= 4; ++i) nota(d, i)->clear();
             pulsar(d, "Accept");
         },
         QDialog::Accepted, {"", "", "", ""}},
        {"cancel",
         [](TMenuHead* d) {
             // The edit is changed first; without that, unchanged notes would not show that Cancel
             // drops the edits.
             nota(d, 1)->setText(QStringLiteral("changed"));
             pulsar(d, "Cancel");
         },
         QDialog::Rejected, {"LINEA1.STD", "General", "", "four"}},
        {"close box",
         [](TMenuHead* d) {
             nota(d, 1)->setText(QStringLiteral("changed"));
             d->close();
         },
         QDialog::Rejected, {"LINEA1.STD", "General", "", "four"}},
        {"accept edits",
         [](TMenuHead* d) {
             // The edit holds Unicode but the note comes back with one byte for ñ, F1 as in
             // Latin-1, so the expected text is three bytes long.
             nota(d, 3)->setText(QStringLiteral("Año"));
             pulsar(d, "Accept");
         },
         QDialog::Accepted, {"LINEA1.STD", "General", "A\xF1o", "four"}},
    };
    for (const Caso& c : casos) {
        // Filled anew for each case because accepting writes into this array.
        std::string notas[4] = {"LINEA1.STD", "General", "", "four"};
        QPrinter impresora;
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(QStringLiteral("/tmp/salida.pdf"));
        auto* d = new TMenuHead(nullptr, &impresora, 4, notas);
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("/tmp/salida.pdf"));
        EXPECT_EQ(nota(d, 1)->text(), QStringLiteral("LINEA1.STD")) << c.nombre;
        EXPECT_EQ(correr(d, c.accion), c.resultado) << c.nombre;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(notas[i], c.notas[static_cast<size_t>(i)]) << c.nombre << " note " << i;
    }
}

TEST(PrintHeaderDialog, ANoteStopsAtNinetyNineCharactersAndTheFormLooksRight) {
    std::string notas[4] = {"a", "b", "c", "d"};
    auto* d = new TMenuHead(nullptr, nullptr, 9, notas); // more than 4 shows 4
    EXPECT_EQ(nota(d, 4)->text(), QStringLiteral("d"));
    EXPECT_EQ(d->size(), QSize(374, 293));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Printer"))->text(), QStringLiteral("Printer"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Headers"))->text(), QStringLiteral("Headers"));
    EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("Accept"))->text(), QStringLiteral("&OK"));
    EXPECT_TRUE(d->windowTitle().isEmpty());
    const QString carpeta = QStringLiteral(FXTEST_BUILD_DIR "/screenshots");
    QDir().mkpath(carpeta);
    d->show();
    EXPECT_TRUE(d->grab().save(carpeta + QStringLiteral("/TMenuHead.png")));
    // Modality set on a visible window has no effect until it is hidden and shown again, so the
    // dialog is hidden before exec() makes it modal.
    d->hide();
    EXPECT_EQ(correr(d,
                     [](TMenuHead* x) {
                         // Of the 150 characters 99 reach notas[1], and the note before it must
                         // stay "a".
                         nota(x, 2)->setText(QString(150, QLatin1Char('x')));
                         pulsar(x, "Accept");
                     }),
              QDialog::Accepted);
    EXPECT_EQ(notas[1], std::string(99, 'x'));
    EXPECT_EQ(notas[0], "a");
}
