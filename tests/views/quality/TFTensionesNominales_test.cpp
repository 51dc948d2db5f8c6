/*
 * Checks the dialog that reduces the nominal voltages of several files to a single one, either
 * picked from a list of the distinct values or typed in by hand. Voltages are whole tenths of a
 * volt, so 2300 is shown as 230.0. The result is left in Tension, which stays at -1 until OK
 * accepts a value; a caller can thus tell a cancelled dialog from an answered one.
 */
#include "views/quality/forms/TFTensionesNominales.h"

#include "platform/messages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// One value comes twice, so the list must merge it and end up with two entries.
const int32_t kTres[] = {2300, 2300, 1100};

template <class W> W* hijo(QWidget& d, const char* n) { return d.findChild<W*>(QString::fromLatin1(n)); }

TEST(TensionesNominales, DistinctVoltagesOfTheFiles) {
    TFTensionesNominales d(nullptr, kTres, 3);
    auto* lista = hijo<QComboBox>(d, "CBTensiones");
    ASSERT_EQ(lista->count(), 2);
    EXPECT_EQ(lista->itemText(0), "230.0");
    EXPECT_EQ(lista->itemText(1), "110.0");
    EXPECT_EQ(lista->currentIndex(), 0);
    EXPECT_FALSE(hijo<QLineEdit>(d, "ETension")->isEnabled());
    EXPECT_EQ(d.windowTitle(), "Different voltages found");
    EXPECT_EQ(d.Tension, -1);
    hijo<QPushButton>(d, "BAceptar")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Tension, 2300);
    TFTensionesNominales e(nullptr, kTres, 3);
    hijo<QComboBox>(e, "CBTensiones")->setCurrentIndex(1);
    hijo<QPushButton>(e, "BAceptar")->click();
    EXPECT_EQ(e.Tension, 1100);
}

TEST(TensionesNominales, ForcedVoltage) {
    struct Caso {
        QString texto;
        int32_t tension; // -1: refused
    };
    // Point and comma both separate the tenth, and a whole number gains one: 230 gives 2300. The
    // fourth text ends in a letter O, not a zero.
    const Caso casos[] = {{"230.5", 2305}, {"230,5", 2305}, {"230", 2300}, {"23O", -1}, {"", -1}, {"-230", -1},
                          {"2.3.0", -1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        fx::messages::Recorder r;
        TFTensionesNominales d(nullptr, kTres, 3);
        // The dialog has to be shown, or the isVisible check on a refused text would fail whatever
        // OK did.
        d.show();
        hijo<QRadioButton>(d, "RBForzar")->click();
        EXPECT_TRUE(hijo<QLineEdit>(d, "ETension")->isEnabled());
        EXPECT_FALSE(hijo<QComboBox>(d, "CBTensiones")->isEnabled());
        hijo<QLineEdit>(d, "ETension")->setText(c.texto);
        hijo<QPushButton>(d, "BAceptar")->click();
        EXPECT_EQ(d.Tension, c.tension);
        if (c.tension == -1) {
            ASSERT_EQ(r.messages.size(), 1u);
            EXPECT_EQ(r.messages[0].text, "Forced voltage is not a valid number");
            EXPECT_EQ(r.messages[0].caption, "Error");
            EXPECT_TRUE(d.isVisible());
        } else {
            EXPECT_EQ(d.result(), QDialog::Accepted);
        }
    }
}

TEST(TensionesNominales, CancelOrCloseLeavesNoVoltage) {
    TFTensionesNominales d(nullptr, kTres, 3);
    d.show();
    hijo<QPushButton>(d, "BCancelar")->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(d.Tension, -1);
    // Closing the window goes past BCancelar, yet it must leave the same -1.
    TFTensionesNominales e(nullptr, kTres, 3);
    e.show();
    e.close();
    EXPECT_EQ(e.Tension, -1);
    TFTensionesNominales f(nullptr, kTres, 3);
    f.show();
    const std::filesystem::path carpeta = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(carpeta);
    EXPECT_TRUE(f.grab().save(QString::fromStdString((carpeta / "nominal-voltage.png").string())));
}

} // namespace
