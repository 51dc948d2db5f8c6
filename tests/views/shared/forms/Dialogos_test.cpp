/*
 * Drives three dialogs with simulated keys and clicks: a print range chosen by dates or record
 * numbers, a choice between differing threshold triples, and the Plt settings. Answers come back
 * by different routes: the range through two int pointers, the thresholds through the first array
 * of the holder, and the Plt values through getters and a user settings key. Message boxes are
 * collected by a Recorder, which has to exist before the click that raises them. The range dialog
 * is created on the heap and deletes itself after closing, so tests hold it by QPointer, while the
 * others live on the stack. Where a call blocks in a modal loop, the click is queued with a timer
 * beforehand.
 */
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "tests/support/fxtest.h"
#include "views/shared/forms/TMenuRang.h"
#include "views/shared/forms/TTWLevels.h"
#include "views/shared/forms/TWFlicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// The tests compare these texts letter for letter, so an entry changed here needs the same change
// in the expectations that quote it.
const fx::strings::Entry kTextos[] = {
    {300, "Error"},
    {400, "Warning"},
    {1310, "&OK"},
    {1320, "&Cancel"},
    {1600, "Begining Date"},
    {1601, "Ending Date"},
    {1602, "Begining Time"},
    {1603, "Ending Time"},
    {60001, "Invalid entrance"},
    {60002, "Value out of range"},
    {60003, "Margins are bad defined ot the interval have not samples"},
    {60043, "Configure Plt"},
    {60044, "Maximum Plt"},
    {60045, "Plt window"},
    {60046, "Discard bad Plt"},
    {60047, "There are empty fields"},
    {60048, "Maximum Plt must be a number"},
    {62002, "From"},
    {62003, "To"},
    {62006, "Reg"},
    {63238, "Incompatible thresholds"},
    {63239, "Thresholds (Overvoltage; Sag; Interruption)"},
    {63240, "Overvoltage level"},
    {63241, "Sag level"},
    {63242, "Interruption level"},
    {63243, "New threshold"},
};

const fx::strings::Table& textos() {
    static const fx::strings::Table t("Gridmill.qlx", kTextos);
    return t;
}

// A name that is not found is reported as a test failure before the null pointer is returned.
// Callers use the result without checking it, so the name must be that of an existing child of
// type W.
template <typename W> W* hijo(QWidget* w, const char* nombre) {
    W* c = w->findChild<W*>(QLatin1String(nombre));
    EXPECT_NE(c, nullptr) << nombre;
    return c;
}

// The old text is cleared first, and then the new one arrives key by key, so filters that act
// while typing run as they do for a user. An empty text simply leaves the edit empty. The edit
// must be enabled, since a disabled widget takes no keys.
void teclear(QWidget* dialogo, const char* nombre, const QString& texto) {
    auto* e = hijo<QLineEdit>(dialogo, nombre);
    e->clear();
    QTest::keyClicks(e, texto);
}

// Keeps the order in which the messages appeared, so one comparison with a list checks their
// number, order and wording together.
std::vector<std::string> textosMostrados(const fx::messages::Recorder& r) {
    std::vector<std::string> v;
    for (const auto& m : r.messages)
        v.push_back(m.text);
    return v;
}

// The window must be exposed before it is grabbed, or there may be nothing painted yet. The return
// type has to stay void, because the ASSERT macros return from the function they stand in.
void guardarCaptura(QWidget* w, const std::string& nombre) {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QImage imagen = w->grab().toImage();
    ASSERT_FALSE(imagen.isNull());
    const auto carpeta = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(carpeta);
    ASSERT_TRUE(imagen.save(QString::fromStdString((carpeta / nombre).string())));
    // Samples every second pixel in both directions and counts distinct colours. A window with
    // nothing drawn on it would give just one or a few.
    QSet<QRgb> colores;
    for (int y = 0; y < imagen.height(); y += 2)
        for (int x = 0; x < imagen.width(); x += 2)
            colores.insert(imagen.pixel(x, y));
    EXPECT_GT(colores.size(), 3) << nombre; // not blank
}

// ---- print range ----

struct Rango {
    // The dialog gets a pointer to this vector's data, so the vector must neither change size nor
    // go away while the dialog is open.
    std::vector<TTiempo> tiempos;
    // Accepted ranges are indices from 0 upwards, so a -7 that is still here proves the dialog
    // wrote nothing.
    int desde = -7;
    int hasta = -7;
    // Becomes null by itself when the dialog is deleted, which is what borrado() reports and what
    // keeps the destructor from deleting it twice.
    QPointer<TMenuRang> dialogo;

    // The dialog keeps working with the addresses of tiempos, desde and hasta, so a Rango must not
    // be copied or moved once it is built.
    explicit Rango(std::vector<TTiempo> t) : tiempos(std::move(t)) {
        dialogo = new TMenuRang(nullptr, tiempos.data(), int(tiempos.size()), &desde, &hasta, textos());
        dialogo->show();
    }
    ~Rango() { delete dialogo.data(); }
    QString campo(const char* nombre) { return hijo<QLineEdit>(dialogo, nombre)->text(); }
    void fecha(const char* d, const char* m, const char* a, const QString& dd, const QString& mm,
               const QString& aa) {
        teclear(dialogo, d, dd);
        teclear(dialogo, m, mm);
        teclear(dialogo, a, aa);
    }
    void aceptar() { QTest::mouseClick(hijo<QPushButton>(dialogo, "Accept"), Qt::LeftButton); }
    // The dialog deletes itself once the event loop comes back.
    bool borrado() {
        // A deletion asked for with deleteLater() normally waits for the event loop, which these
        // tests do not run. Sending that event type by hand carries it out now. A dialog still
        // open has no such event pending and survives, so the answer is false. Read anything
        // needed from the dialog before calling this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialogo.isNull();
    }
};

// Three midnights one day apart, at indices 0, 1 and 2, so that an expected index can be read off
// the day number.
std::vector<TTiempo> tresDeMarzo() {
    return {TTiempo(2024, 3, 1, 0, 0, 0, -1), TTiempo(2024, 3, 2, 0, 0, 0, -1),
            TTiempo(2024, 3, 3, 0, 0, 0, -1)};
}

TEST(TMenuRang, DateModeFillsTheEditsAndTurnsTheRangeIntoIndices) {
    fx::messages::Recorder mensajes;
    Rango r(tresDeMarzo());
    EXPECT_EQ(r.campo("FID"), "1");
    EXPECT_EQ(r.campo("FIM"), "3");
    EXPECT_EQ(r.campo("FIA"), "2024");
    EXPECT_EQ(r.campo("FFD"), "3");
    EXPECT_EQ(r.campo("HFS"), "0");
    EXPECT_EQ(r.campo("EInicial"), "1");
    EXPECT_EQ(r.campo("EFinal"), "3");
    // In date mode the record numbers are filled in but locked, and the date and time edits take
    // the input. Record mode is the reverse.
    EXPECT_FALSE(hijo<QLineEdit>(r.dialogo, "EInicial")->isEnabled());
    EXPECT_TRUE(hijo<QLineEdit>(r.dialogo, "HIH")->isEnabled());
    EXPECT_EQ(hijo<QLineEdit>(r.dialogo, "FIA")->maxLength(), 4);
    EXPECT_EQ(r.dialogo->windowTitle(), "");
    EXPECT_EQ(hijo<QLabel>(r.dialogo, "LInicial")->text(), "From (Reg)");

    // The start becomes 1 March 12:00. The first stamp not before it is 2 March, index 1, and the
    // untouched end is 3 March, index 2.
    teclear(r.dialogo, "HIH", "12");
    r.aceptar();
    EXPECT_TRUE(mensajes.messages.empty());
    EXPECT_EQ(r.desde, 1);
    EXPECT_EQ(r.hasta, 2);
    EXPECT_TRUE(r.borrado());
}

TEST(TMenuRang, OutOfRangeAndBadMarginsKeepTheDialogOpen) {
    struct Caso {
        std::vector<std::pair<const char*, QString>> campos;
        std::vector<std::string> mensajes;
    };
    const std::string fuera = "Value out of range";
    const std::string margenes = "Margins are bad defined ot the interval have not samples";
    // In the last row the start, 2 March 01:00, moves on to the stamp of 3 March, index 2, while
    // the end is 2 March 00:00, index 1. The start then lies above the end, the same condition as
    // in the row before it.
    const Caso casos[] = {
        {{{"FID", "29"}, {"FIM", "2"}}, {fuera}},                 // start before the first stamp
        {{{"FID", "4"}}, {fuera}},                                // start after the last stamp
        {{{"FFD", "3"}, {"HFS", "1"}}, {fuera, margenes}},        // end after the last: -1, below the first
        {{{"FID", "3"}, {"FFD", "2"}}, {margenes}},               // start after end, both inside the data
        {{{"FID", "2"}, {"HIH", "1"}, {"FFD", "2"}}, {margenes}}, // no stamp from 2 March 01:00 to 00:00
    };
    for (const Caso& c : casos) {
        fx::messages::Recorder mensajes;
        // A new dialog for each row, because the previous one is still open with its edits reset,
        // and declared after the recorder so that its messages are caught.
        Rango r(tresDeMarzo());
        std::string que;
        for (const auto& [nombre, texto] : c.campos) {
            teclear(r.dialogo, nombre, texto);
            que += std::string(nombre) + "=" + texto.toStdString() + " ";
        }
        r.aceptar();
        EXPECT_EQ(textosMostrados(mensajes), c.mensajes) << que;
        for (const auto& m : mensajes.messages) {
            EXPECT_EQ(m.caption, "Error");
            EXPECT_EQ(m.kind, fx::messages::Kind::Error);
        }
        // The edits show the first and last stamps again; nothing was written and the dialog is open.
        EXPECT_EQ(r.campo("FID"), "1") << que;
        EXPECT_EQ(r.campo("FIM"), "3") << que;
        EXPECT_EQ(r.campo("FFD"), "3") << que;
        EXPECT_EQ(r.campo("HIH"), "0") << que;
        EXPECT_EQ(r.campo("HFS"), "0") << que;
        EXPECT_EQ(r.desde, -7);
        EXPECT_EQ(r.hasta, -7);
        EXPECT_TRUE(r.dialogo->isVisible());
        EXPECT_FALSE(r.borrado());
    }
}

TEST(TMenuRang, EachBadFieldGivesOneMessageAndNeverCloses) {
    fx::messages::Recorder mensajes;
    Rango r(tresDeMarzo());
    teclear(r.dialogo, "FID", "1a");
    r.aceptar();
    EXPECT_EQ(textosMostrados(mensajes), std::vector<std::string>{"Invalid entrance"});
    EXPECT_EQ(mensajes.messages[0].caption, "Error");

    mensajes.messages.clear();
    teclear(r.dialogo, "FIM", "x");
    teclear(r.dialogo, "HFS", "-1");
    r.aceptar();
    // FID still holds 1a from the first part, so together with FIM and HFS three fields are bad.
    // The check goes through them all and does not stop at the first.
    EXPECT_EQ(textosMostrados(mensajes), std::vector<std::string>(3, "Invalid entrance"));
    EXPECT_EQ(r.campo("FID"), "1a"); // the typed texts stay for the user to mend
    EXPECT_EQ(r.desde, -7);
    EXPECT_FALSE(r.borrado());

    // Empty fields read as 0: a start at 0:00:00 of day 0 is before the data.
    mensajes.messages.clear();
    // Clearing also removes the three bad texts. The end date is untouched and still the last
    // stamp, so the start alone is out of range and one message is expected.
    for (const char* n : {"FID", "FIM", "FIA", "HFS"})
        hijo<QLineEdit>(r.dialogo, n)->clear();
    r.aceptar();
    EXPECT_EQ(textosMostrados(mensajes), std::vector<std::string>{"Value out of range"});
}

TEST(TMenuRang, RecordModeChecksTheNumbers) {
    struct Caso {
        QString primero, ultimo;
        std::string mensaje; // empty: accepted
        int desde, hasta;
    };
    // Record numbers count from 1 on screen and from 0 in the result, so 3 to 7 gives 2 to 6. A
    // number that reads as less than 1 is an invalid entrance, while 11 of 10 records, or a first
    // above the last, is a bad margin.
    const Caso casos[] = {
        {"3", "7", "", 2, 6},
        {"1", "10", "", 0, 9},
        {"5", "5", "", 4, 4},
        {"3a", "7", "", 2, 6}, // leading digits
        {"0", "5", "Invalid entrance", -7, -7},
        {"", "5", "Invalid entrance", -7, -7},
        {"-2", "5", "Invalid entrance", -7, -7},
        {"4", "11", "Margins are bad defined ot the interval have not samples", -7, -7},
        {"7", "3", "Margins are bad defined ot the interval have not samples", -7, -7},
    };
    for (const Caso& c : casos) {
        fx::messages::Recorder mensajes;
        Rango r(std::vector<TTiempo>(10)); // year 0: no dates
        EXPECT_FALSE(hijo<QLineEdit>(r.dialogo, "FID")->isEnabled());
        EXPECT_TRUE(hijo<QLineEdit>(r.dialogo, "EFinal")->isEnabled());
        EXPECT_EQ(r.campo("EFinal"), "10");
        teclear(r.dialogo, "EInicial", c.primero);
        teclear(r.dialogo, "EFinal", c.ultimo);
        r.aceptar();
        const std::string que = c.primero.toStdString() + " to " + c.ultimo.toStdString();
        if (c.mensaje.empty()) {
            EXPECT_TRUE(mensajes.messages.empty()) << que;
            EXPECT_TRUE(r.borrado()) << que;
        } else {
            EXPECT_EQ(textosMostrados(mensajes), std::vector<std::string>{c.mensaje}) << que;
            EXPECT_FALSE(r.borrado()) << que;
        }
        // Checked in both outcomes: a refused range has to leave the -7 of Rango in place.
        EXPECT_EQ(r.desde, c.desde) << que;
        EXPECT_EQ(r.hasta, c.hasta) << que;
    }
}

TEST(TMenuRang, CancelAndTheCloseBoxLeaveThePointersAlone) {
    for (const char* como : {"Cancel", "close"}) {
        Rango r(tresDeMarzo());
        if (std::string(como) == "Cancel")
            QTest::mouseClick(hijo<QPushButton>(r.dialogo, "Cancel"), Qt::LeftButton);
        else
            r.dialogo->close();
        // Has to be read before borrado(), which deletes the dialog.
        EXPECT_EQ(r.dialogo->result(), QDialog::Rejected) << como;
        EXPECT_TRUE(r.borrado()) << como;
        EXPECT_EQ(r.desde, -7);
    }
    // Run modally, as the windows do: the answer comes back and the dialog goes away on its own.
    std::vector<TTiempo> t = tresDeMarzo();
    int desde = -7, hasta = -7;
    QPointer<TMenuRang> d = new TMenuRang(nullptr, t.data(), 3, &desde, &hasta, textos());
    // Queued before exec() because that call blocks. The timer fires inside the modal loop, and
    // with d as its context it is dropped if the dialog goes away first.
    QTimer::singleShot(0, d,
                       [d] { QTest::mouseClick(d->findChild<QPushButton*>("Accept"), Qt::LeftButton); });
    EXPECT_EQ(d->exec(), QDialog::Accepted);
    // Accepting the dialog as it opens selects all the data, here indices 0 to 2.
    EXPECT_EQ(desde, 0);
    EXPECT_EQ(hasta, 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
}

TEST(TMenuRang, Screenshot) {
    Rango r(tresDeMarzo());
    guardarCaptura(r.dialogo, "views-print-range.png");
}

// ---- levels ----

// One definition per series: nine int32 words, the levels in words 6 (interruption), 7 (sag), 8
// (overvoltage).
TValorMultiple definiciones(const std::vector<std::array<int32_t, 3>>& triples) {
    // One array per series, in the order given, so the position in the holder is the series
    // number. The triples are written interruption, sag, overvoltage, the reverse of the order in
    // which the dialog lists them.
    TValorMultiple v;
    for (const auto& t : triples) {
        const int32_t w[9] = {11, 11, 0, 0, 0, 0, t[0], t[1], t[2]};
        v.EntrarValor(w, 4, 9, 0);
    }
    return v;
}

// Moves the holder to series a and copies its three levels out, so the result stays valid after a
// later move. The series must exist.
std::array<int32_t, 3> niveles(TValorMultiple& v, int a) {
    v.Posicionar(a);
    const auto* w = static_cast<const int32_t*>(v.DamePuntero());
    return {w[6], w[7], w[8]};
}

TEST(TTWLevels, EqualTriplesOrOneArrayNeedNoDialog) {
    TValorMultiple iguales = definiciones({{100, 900, 1100}, {100, 900, 1100}});
    EXPECT_TRUE(ElegirNiveles(&iguales, nullptr, textos(), 63238)); // would block if it showed a dialog
    TValorMultiple una = definiciones({{100, 900, 1100}});
    EXPECT_TRUE(ElegirNiveles(&una, nullptr, textos(), 63238));
    // A difference in one level, 100 against 50, is enough to call for a choice. The dialog is
    // built directly here, because ElegirNiveles would wait for an answer.
    TValorMultiple distintos = definiciones({{100, 900, 1100}, {50, 900, 1100}});
    TTWLevels d(nullptr, &distintos, textos(), 63238);
    EXPECT_TRUE(d.HayVariosNiveles());
}

TEST(TTWLevels, FillsTheControlsAndKeepsOnlyNumbers) {
    TValorMultiple v = definiciones({{100, 900, 1100}, {50, 850, 1150}});
    TTWLevels d(nullptr, &v, textos(), 63238);
    EXPECT_EQ(d.windowTitle(), "Incompatible thresholds");
    auto* combo = hijo<QComboBox>(&d, "CBLevels");
    ASSERT_EQ(combo->count(), 2);
    // The words 100, 900 and 1100 are shown in reverse order and divided by ten, which gives
    // 110.0, 90.0 and 10.0.
    EXPECT_EQ(combo->itemText(0), "(110.0; 90.0; 10.0)");
    EXPECT_EQ(combo->itemText(1), "(115.0; 85.0; 5.0)");
    EXPECT_TRUE(hijo<QRadioButton>(&d, "RBLevels")->isChecked());
    EXPECT_FALSE(hijo<QLineEdit>(&d, "UHueco")->isEnabled());
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(hijo<QLineEdit>(&d, "USobretension")->text(), "110.0");

    // The two radio buttons share out the input: the list is enabled for an existing triple, the
    // edits for a new one. Without this click the edits would be disabled and take no keys.
    QTest::mouseClick(hijo<QRadioButton>(&d, "RBNewLevel"), Qt::LeftButton);
    EXPECT_TRUE(hijo<QLineEdit>(&d, "UHueco")->isEnabled());
    EXPECT_FALSE(combo->isEnabled());
    // A comma is accepted as the decimal sign and stays as typed. A letter or a second point is
    // refused as it is entered, leaving the text before it.
    teclear(&d, "UHueco", "12,5");
    EXPECT_EQ(hijo<QLineEdit>(&d, "UHueco")->text(), "12,5");
    teclear(&d, "UHueco", "12a");
    EXPECT_EQ(hijo<QLineEdit>(&d, "UHueco")->text(), "12");
    teclear(&d, "UHueco", "1.2.");
    EXPECT_EQ(hijo<QLineEdit>(&d, "UHueco")->text(), "1.2");
}

TEST(TTWLevels, UpDownStepsFromTheTypedValueAndKeepsTheRange) {
    struct Caso {
        const char* edit;
        QString texto; // empty: left as filled
        bool arriba;
        int veces;
        QString resultado;
    };
    // Steps are tenths and results are shown with a point and one decimal. From 1100 two steps
    // down give 1098, shown as 109.8. The typed 1,0 is already the lowest sag, 10, so three clicks
    // leave it there and rewrite it as 1.0.
    const Caso casos[] = {
        {"USobretension", "115.0", true, 1, "115.1"}, // typed, then up: from the typed value
        {"USobretension", "", true, 1, "110.1"},
        {"USobretension", "", false, 2, "109.8"},
        {"USobretension", "115.0", true, 2, "115.2"},
        {"USobretension", "200.0", true, 1, "200.0"}, // top of 1001-2000
        {"UHueco", "1,0", false, 3, "1.0"},           // bottom of 10-999
        {"UInterrupcion", "49.95", true, 1, "50.0"},  // 499 + 1, truncated
    };
    for (const Caso& c : casos) {
        TValorMultiple v = definiciones({{100, 900, 1100}, {50, 850, 1150}});
        TTWLevels d(nullptr, &v, textos(), 63238);
        QTest::mouseClick(hijo<QRadioButton>(&d, "RBNewLevel"), Qt::LeftButton);
        if (!c.texto.isEmpty()) teclear(&d, c.edit, c.texto);
        // The arrow buttons are named after their edit, for example USobretensionUDUp and
        // USobretensionUDDown.
        const std::string boton = std::string(c.edit) + (c.arriba ? "UDUp" : "UDDown");
        for (int k = 0; k < c.veces; ++k)
            QTest::mouseClick(hijo<QToolButton>(&d, boton.c_str()), Qt::LeftButton);
        EXPECT_EQ(hijo<QLineEdit>(&d, c.edit)->text(), c.resultado) << c.edit << " " << c.texto.toStdString();
    }
}

TEST(TTWLevels, OkWritesTheChosenTripleIntoTheFirstArray) {
    {
        TValorMultiple v = definiciones({{100, 900, 1100}, {50, 850, 1150}, {70, 800, 1200}});
        TTWLevels d(nullptr, &v, textos(), 63238);
        auto* combo = hijo<QComboBox>(&d, "CBLevels");
        combo->setCurrentIndex(2);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex(), so the
        // test has to send it for the edits to follow the list.
        emit combo->activated(2);
        EXPECT_EQ(hijo<QLineEdit>(&d, "UHueco")->text(), "80.0");
        QTest::mouseClick(hijo<QPushButton>(&d, "BSalir"), Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // The third triple is copied over the first array and the second array stays as it was, so
        // a reader of the result must look at the first series.
        EXPECT_EQ(niveles(v, 0), (std::array<int32_t, 3>{70, 800, 1200}));
        EXPECT_EQ(niveles(v, 1), (std::array<int32_t, 3>{50, 850, 1150}));
    }
    {
        TValorMultiple v = definiciones({{100, 900, 1100}, {50, 850, 1150}});
        TTWLevels d(nullptr, &v, textos(), 63238);
        QTest::mouseClick(hijo<QRadioButton>(&d, "RBNewLevel"), Qt::LeftButton);
        // Comma and point may be mixed between the edits: 112,3 becomes 1123 and 87.6 becomes 876.
        // The triple is written back with the interruption first.
        teclear(&d, "USobretension", "112,3");
        teclear(&d, "UHueco", "87.6");
        teclear(&d, "UInterrupcion", "4.35"); // 43, not 43.49... truncated to 43 - and never 42
        QTest::mouseClick(hijo<QPushButton>(&d, "BSalir"), Qt::LeftButton);
        EXPECT_EQ(niveles(v, 0), (std::array<int32_t, 3>{43, 876, 1123}));
    }
}

TEST(TTWLevels, TheCloseBoxCancelsTheGroup) {
    TValorMultiple v = definiciones({{100, 900, 1100}, {50, 850, 1150}});
    // ElegirNiveles blocks in the dialog's own event loop, so the closing has to be queued first
    // and reaches the dialog through activeModalWidget().
    QTimer::singleShot(0, [] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), "TWLevels");
        d->close();
    });
    // False tells the caller to give up, and the levels stay as they were. The second call below,
    // answered with an untouched OK, returns true.
    EXPECT_FALSE(ElegirNiveles(&v, nullptr, textos(), 63238));
    EXPECT_EQ(niveles(v, 0), (std::array<int32_t, 3>{100, 900, 1100}));

    QTimer::singleShot(0, [] {
        QTest::mouseClick(QApplication::activeModalWidget()->findChild<QPushButton*>("BSalir"),
                          Qt::LeftButton);
    });
    EXPECT_TRUE(ElegirNiveles(&v, nullptr, textos(), 63238));
}

TEST(TTWLevels, Screenshot) {
    TValorMultiple v = definiciones({{100, 900, 1100}, {50, 850, 1150}});
    TTWLevels d(nullptr, &v, textos(), 63238);
    guardarCaptura(&d, "views-levels.png");
}

// ---- Plt settings ----

fx::settings::Key flicker() {
    return fx::settings::Key::open(fx::settings::Scope::User, TWFlicker::kClave);
}

// On the box itself: a click on the empty part of a wide check box is no click.
void marcar(QDialog* d, const char* nombre) {
    // The click lands 4 pixels from the left edge and at half the height. The height is that of
    // the finished layout only after the dialog has been shown, so show() has to come before this
    // call.
    auto* c = hijo<QCheckBox>(d, nombre);
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(4, c->height() / 2));
}

void aceptar(QDialog* d) {
    QTest::mouseClick(hijo<QPushButton>(d, "BAceptar"), Qt::LeftButton);
}

TEST(TWFlicker, OpensWithTheGivenSettings) {
    // A maximum of -1 stands for no limit: the box is unchecked and the edit is empty and
    // disabled. The window length is given in seconds, so 7200 is 2:00:00.
    TWFlicker d(nullptr, -1, 7200, 0, textos());
    EXPECT_EQ(d.windowTitle(), "Configure Plt");
    EXPECT_FALSE(hijo<QCheckBox>(&d, "CBMaximoPlt")->isChecked());
    EXPECT_FALSE(hijo<QLineEdit>(&d, "EMaximoPlt")->isEnabled());
    EXPECT_EQ(hijo<QLineEdit>(&d, "EMaximoPlt")->text(), "");
    EXPECT_EQ(hijo<QTimeEdit>(&d, "DTWindow")->time(), QTime(2, 0, 0));
    EXPECT_FALSE(hijo<QCheckBox>(&d, "CBDiscard")->isChecked());

    // The maximum is an integer in thousandths, so 1250 is shown as 1.250. 600 seconds appear as
    // 0:10:00.
    TWFlicker e(nullptr, 1250, 600, 1, textos());
    EXPECT_TRUE(hijo<QCheckBox>(&e, "CBMaximoPlt")->isChecked());
    EXPECT_TRUE(hijo<QLineEdit>(&e, "EMaximoPlt")->isEnabled());
    EXPECT_EQ(hijo<QLineEdit>(&e, "EMaximoPlt")->text(), "1.250");
    EXPECT_EQ(hijo<QTimeEdit>(&e, "DTWindow")->time(), QTime(0, 10, 0));
    EXPECT_TRUE(hijo<QCheckBox>(&e, "CBDiscard")->isChecked());
}

TEST(TWFlicker, RefusedFormsStayOpenAndWriteNothing) {
    struct Caso {
        bool marcar;
        QString texto;
        QTime hora;
        std::string mensaje;
    };
    // A window length of 0:00 counts as an empty field, even beside a good maximum. An empty
    // maximum counts as one only when its box is checked. Letters and extra points can be typed
    // here and are refused at OK.
    const Caso casos[] = {
        {true, "", QTime(2, 0), "There are empty fields"},
        {false, "", QTime(0, 0), "There are empty fields"},
        {true, "1.5", QTime(0, 0), "There are empty fields"},
        {true, "1a", QTime(2, 0), "Maximum Plt must be a number"},
        {true, "1.2.", QTime(2, 0), "Maximum Plt must be a number"},
    };
    for (const Caso& c : casos) {
        fx::messages::Recorder mensajes;
        TWFlicker d(nullptr, -1, 7200, 0, textos());
        d.show();
        if (c.marcar) marcar(&d, "CBMaximoPlt");
        EXPECT_EQ(hijo<QLineEdit>(&d, "EMaximoPlt")->isEnabled(), c.marcar);
        teclear(&d, "EMaximoPlt", c.texto);
        hijo<QTimeEdit>(&d, "DTWindow")->setTime(c.hora);
        aceptar(&d);
        EXPECT_EQ(textosMostrados(mensajes), std::vector<std::string>{c.mensaje}) << c.texto.toStdString();
        EXPECT_EQ(mensajes.messages[0].caption, "Warning");
        EXPECT_TRUE(d.isVisible());
        // The getter still gives the value the dialog was opened with, and the key was not
        // created, so a refused form leaves no trace.
        EXPECT_EQ(d.DameMaximo(), -1);
        EXPECT_FALSE(flicker().isOpen());
    }
}

TEST(TWFlicker, OkReturnsAndStoresTheSettings) {
    struct Caso {
        bool marcado;
        QString texto;
        QTime hora;
        bool descartar;
        int maximo;
        int ventana;
    };
    // The time is turned into seconds, so 1:02:03 is 3600 + 120 + 3 = 3723. The text 1.005 guards
    // the conversion to thousandths: in binary floating point 1.005 times 1000 falls just under
    // 1005, and plain truncation would give 1004.
    const Caso casos[] = {
        {true, "1.25", QTime(2, 0), false, 1250, 7200},  {true, "1,25", QTime(1, 2, 3), true, 1250, 3723},
        {true, "1.005", QTime(0, 0, 1), false, 1005, 1}, {true, "7", QTime(23, 59, 59), true, 7000, 86399},
        {false, "3.5", QTime(0, 10), false, -1, 600}, // unchecked: -1 whatever the box holds
    };
    for (const Caso& c : casos) {
        fx::messages::Recorder mensajes;
        TWFlicker d(nullptr, 900, 60, 0, textos());
        d.show();
        // Typed while the box is still checked, as it is when the dialog opens with 900. Once the
        // box is cleared the edit is disabled and would take no keys.
        teclear(&d, "EMaximoPlt", c.texto);
        if (!c.marcado) marcar(&d, "CBMaximoPlt");
        hijo<QTimeEdit>(&d, "DTWindow")->setTime(c.hora);
        if (c.descartar) marcar(&d, "CBDiscard");
        aceptar(&d);
        const std::string que = c.texto.toStdString();
        EXPECT_TRUE(mensajes.messages.empty()) << que;
        EXPECT_EQ(d.result(), QDialog::Accepted) << que;
        EXPECT_EQ(d.DameMaximo(), c.maximo) << que;
        EXPECT_EQ(d.DameVentana(), c.ventana) << que;
        EXPECT_EQ(d.DameDescartar(), c.descartar ? 1 : 0) << que;
        // Opened after OK, so that it finds the key the dialog has just created. The stored values
        // must equal those the getters return, including -1 for no maximum.
        const auto clave = flicker();
        ASSERT_TRUE(clave.isOpen());
        EXPECT_EQ(clave.readDword("MAXIMO"), c.maximo) << que;
        EXPECT_EQ(clave.readDword("VENTANA"), c.ventana) << que;
        EXPECT_EQ(clave.readDword("IGNORAR"), c.descartar ? 1 : 0) << que;
    }
}

TEST(TWFlicker, CancelWritesNothing) {
    TWFlicker d(nullptr, 1000, 7200, 1, textos());
    d.show();
    teclear(&d, "EMaximoPlt", "2");
    QTest::mouseClick(hijo<QPushButton>(&d, "BCancelar"), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // The typed 2 would be 2000, but without OK the getter keeps giving the opening value.
    EXPECT_EQ(d.DameMaximo(), 1000);
    EXPECT_FALSE(flicker().isOpen());
}

TEST(TWFlicker, Screenshot) {
    TWFlicker d(nullptr, 1250, 7200, 1, textos());
    guardarCaptura(&d, "views-plt-settings.png");
}

} // namespace
