// The text export's dialogs offscreen: the single-choice list, the event options and the PXO supply data.
#include "views/flat/FormasLinepump.h"

#include "framework/values/TSYExcepcion.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "views/flat/FormatoTexto.h"
#include "views/flat/TExport.h"
#include "views/flat/TextosLinepump.h"
#include "views/shared/forms/TMenuSelec.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// An offscreen picture of a dialog beside the test binaries.
void foto(QWidget& w, const char* nombre) {
    // The dialog stays shown after the picture is taken, so a caller can go on clicking in it
    // without a show() of its own.
    w.show();
    const QString carpeta = QStringLiteral(FXTEST_BUILD_DIR "/screenshots");
    // QImage::save creates no folders, so in a fresh build tree the picture could not be written
    // without this step; mkpath also succeeds when the folder already exists.
    QDir().mkpath(carpeta);
    const QImage imagen = w.grab().toImage();
    EXPECT_FALSE(imagen.isNull());
    EXPECT_TRUE(imagen.save(carpeta + QLatin1Char('/') + QLatin1String(nombre) + QStringLiteral(".png")));
}

QPushButton* boton(QWidget& w, const char* nombre) { return w.findChild<QPushButton*>(QLatin1String(nombre)); }

} // namespace

TEST(SingleChoiceList, EmptyListAcceptsNothingAndCancelGivesMinusOne) {
    // Starts at 7, a value the dialog never gives here, so the -1 checked after construction must
    // have been written by the constructor.
    int r = 7;
    TMenuSelec d(nullptr, QStringLiteral("What?"), {}, &r, fx::flat::textosLinepump());
    EXPECT_EQ(r, -1);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Select data"));
    EXPECT_EQ(boton(d, "Accept")->text(), QStringLiteral("&OK"));
    d.show();
    // With no row to pick, accepting neither closes the dialog nor touches r.
    boton(d, "Accept")->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(r, -1);
    // QDialog turns the close event of a visible dialog into a reject, so this way out must leave
    // r at -1 just as Cancel would.
    d.close(); // the system menu's close
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(r, -1);
}

TEST(SingleChoiceList, FirstItemPreselectedAndDoubleClickPicks) {
    int r = -1;
    TMenuSelec d(nullptr, QStringLiteral("What data do you want to export?"), {QStringLiteral("General Data")}, &r,
                 fx::flat::textosLinepump());
    foto(d, "TMenuSelec");
    // No row is chosen first: the 0 that lands in r comes from the preselected first item.
    boton(d, "Accept")->click();
    EXPECT_EQ(r, 0);
    EXPECT_EQ(d.result(), QDialog::Accepted);

    // Shares r with the first dialog, which left 0 in it; the double click must replace that with
    // 1, the second row.
    TMenuSelec dos(nullptr, QStringLiteral("?"), {QStringLiteral("a"), QStringLiteral("b")}, &r,
                   fx::flat::textosLinepump());
    dos.show();
    auto* lista = dos.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    // visualItemRect answers in viewport coordinates, which is why the mouse events below go to
    // the viewport and not to the list itself.
    const QRect fila = lista->visualItemRect(lista->item(1));
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, fila.center());
    QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, fila.center());
    EXPECT_EQ(r, 1);
    EXPECT_FALSE(dos.isVisible());
    // The dialog is already closed, yet click() still fires the button's handler: Cancel replaces
    // the picked 1 with -1.
    boton(dos, "Cancel")->click();
    EXPECT_EQ(r, -1);
}

TEST(EventExportDialog, ShowsAndStoresTheOptions) {
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, fx::flat::kClaveExportar);
    // Both values must be stored before the dialog is built, since it takes its initial state from
    // them: 0 leaves the box unchecked and the spin box disabled, and 40 is still shown in it.
    clave.writeDword("COMPACTAR", 0);
    clave.writeDword("HISTERESIS", 40);
    TWExportarEventos d(nullptr);
    auto* compactar = d.findChild<QCheckBox*>(QStringLiteral("CBHisteresis"));
    auto* histeresis = d.findChild<QSpinBox*>(QStringLiteral("UDHisteresis"));
    // Stops the test here if a control is absent, before the pointers are used.
    ASSERT_TRUE(compactar && histeresis && d.findChild<QLineEdit*>(QStringLiteral("EHisteresis")));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Exporting events"));
    EXPECT_FALSE(compactar->isChecked());
    EXPECT_FALSE(histeresis->isEnabled());
    EXPECT_EQ(histeresis->value(), 40);
    foto(d, "TWExportarEventos");
    compactar->click();
    EXPECT_TRUE(histeresis->isEnabled());
    // One step is worth 10: the 40 read from the settings becomes the 50 stored on accepting.
    histeresis->stepUp();
    d.findChild<QCheckBox*>(QStringLiteral("CBTrifasico"))->click();
    boton(d, "BAceptar")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(clave.readDword("COMPACTAR"), 1);
    EXPECT_EQ(clave.readDword("HISTERESIS"), 50);
    EXPECT_EQ(clave.readDword("TRIFASICOS"), 0);
}

TEST(PxoDialog, TypedValuesAreKeptWheneverItCloses) {
    TPXODlg d(nullptr);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Data header"));
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("LVNominal"))->text(), QStringLiteral("Nominal voltage"));
    foto(d, "TPXODlg");
    d.findChild<QLineEdit*>(QStringLiteral("EEquipoNumero"))->setText(QStringLiteral("E1"));
    d.findChild<QLineEdit*>(QStringLiteral("EVNominal"))->setText(QStringLiteral("230"));
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("ETension"))->maxLength(), 80);
    // Cancel rejects the dialog, but the typed "E1" and "230" must be in Datos all the same.
    boton(d, "BCancelar")->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(d.Datos.EquipoNumero, "E1");
    EXPECT_EQ(d.Datos.VNominal, "230");
}

TEST(TextExportSelection, WithoutTheViewersShellIsCategoryEleven) {
    fxtest::TempDir vacia;
    // An empty program folder leaves the viewer's library nowhere to be found, which makes
    // ElegirFicheros throw with code 11.
    fx::files::setProgramFolder(vacia.path().string());
    fx::flat::DialogosQt d;
    try {
        d.ElegirFicheros(nullptr, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const TSYExcepcion& x) {
        EXPECT_EQ(x.Codigo, 11);
        EXPECT_EQ(x.DescripcionError, "Without configuration: I don't localize Lensdock.dll");
        EXPECT_EQ(x.NombreDll, "Linepump");
    }
    // The program folder is shared by the whole process, so it is put back for the tests that run
    // afterwards.
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
}

TEST(TextExportFormatDialog, TheFormatDialogsChoiceReachesTheExport) {
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, fx::flat::kClaveExportar);
    clave.writeDword("SEPARACION", 0);
    clave.writeDword("DECIMAL", 1);
    bool visto = false;
    // ElegirFormato does not return until its dialog is closed, so the click is queued beforehand
    // and runs from the dialog's own event loop. Capturing visto by reference holds because the
    // call ends before the variable does.
    QTimer::singleShot(0, [&visto] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("ExpMenu") && w->isVisible()) {
                visto = true;
                w->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
            }
    });
    fx::flat::DialogosQt d;
    fx::flat::FormatoTexto f;
    ASSERT_TRUE(d.ElegirFormato(true, true, true, f));
    // Proves the dialog really appeared; the separators come from the stored values, SEPARACION 0
    // giving ',' and DECIMAL 1 giving '.'.
    EXPECT_TRUE(visto);
    EXPECT_EQ(f.Separador, ',');
    EXPECT_EQ(f.SeparadorDecimal, '.');
    // A single-shot timer fires once, so the second dialog needs its own; this one presses
    // Button2, and ElegirFormato then returns false.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("ExpMenu") && w->isVisible())
                w->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    });
    EXPECT_FALSE(d.ElegirFormato(false, false, true, f));
}
