/*
 * Checks Dialmark's small dialogs against the installed resources: the question for the device
 * family, the message box and the about box. A test points the program folder at the built files,
 * creates a dialog, finds its controls by their numeric object names and compares their texts with
 * the string records. Where the answer matters, the dialog runs modally and a queued click ends
 * it. The language is shared by the whole process, so it has to be chosen before a dialog is built
 * and is put back afterwards.
 */
#include "comms/shell/CImageButton.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkDialogs.h"

#include "platform/files.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <filesystem>

namespace {

// Declared first in each test, so it is destroyed last, after the dialogs. The destructor loads
// language 1033 while the program folder is still set, and only then resets the folder.
struct Installed {
    Installed() { fx::files::setProgramFolder(FXTEST_BIN_DIR); }
    ~Installed() {
        GetResourceSource()->LoadLanguage(1033);
        fx::files::setProgramFolder("");
    }
};

void saveShot(QWidget& w, const char* name) {
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(w.grab().toImage().save(QString::fromStdString((dir / name).string())));
}

// Controls carry their template id as object name, such as "1" for the confirming button. A
// missing one is reported by name, but null is still returned, so a caller that needs to stop has
// to check for it.
template <class T>
T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Runs the dialog modally and clicks a button once it shows.
int runAndClick(QDialog& dlg, const char* buttonName) {
    // The timer is queued before exec() and fires only once the dialog's own event loop runs. The
    // button must exist: without a click nothing here ends the loop.
    QTimer::singleShot(0, &dlg, [&] {
        if (auto* b = dlg.findChild<QPushButton*>(QString::fromLatin1(buttonName)))
            b->click();
    });
    return dlg.exec();
}

} // namespace

// Three dialogs for three outcomes: confirming without touching the list gives the first family, a
// changed choice gives that index and text, and cancelling gives index -1.
TEST(FamilyQuestion, OffersFourFamiliesAndConfirmsTheFirst) {
    Installed installed;
    CMessageAskDeviceDlg dlg;
    auto* list = child<QComboBox>(dlg, "1012");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 4);
    const char* names[] = {"KVR", "MRXC", "MRXD", "Kolvane"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list->itemText(i), QString::fromLatin1(names[i]));
        EXPECT_FALSE(list->itemIcon(i).isNull()) << i;
    }
    EXPECT_EQ(dlg.windowTitle().toStdString(), GetResourceSource()->LoadText(250));
    EXPECT_EQ(child<QGroupBox>(dlg, "1009")->title().toStdString(), GetResourceSource()->LoadText(251));
    EXPECT_EQ(child<CImageButton>(dlg, "1")->text(), QStringLiteral("&OK"));
    EXPECT_FALSE(child<CImageButton>(dlg, "1")->Normal().isNull());
    EXPECT_EQ(runAndClick(dlg, "1"), QDialog::Accepted);
    EXPECT_EQ(dlg.Index(), 0);
    EXPECT_EQ(dlg.Text(), GetResourceSource()->LoadBytes(6000));

    CMessageAskDeviceDlg other;
    child<QComboBox>(other, "1012")->setCurrentIndex(3);
    EXPECT_EQ(runAndClick(other, "1"), QDialog::Accepted);
    EXPECT_EQ(other.Index(), 3);
    EXPECT_EQ(other.Text(), "Kolvane");
    CMessageAskDeviceDlg cancelled;
    EXPECT_EQ(runAndClick(cancelled, "2"), QDialog::Rejected);
    EXPECT_EQ(cancelled.Index(), -1);
}

TEST(FamilyQuestion, SpanishNamesAreTheRecordsBytes) {
    Installed installed;
    // Loaded before the dialog is built, so that the dialog is filled with Spanish texts. The
    // answer is compared with LoadBytes, the record's raw bytes, rather than with the text as
    // shown.
    ASSERT_TRUE(GetResourceSource()->LoadLanguage(3082));
    CMessageAskDeviceDlg dlg;
    child<QComboBox>(dlg, "1012")->setCurrentIndex(2);
    EXPECT_EQ(runAndClick(dlg, "1"), QDialog::Accepted);
    EXPECT_EQ(dlg.Text(), GetResourceSource()->LoadBytes(6002));
    EXPECT_EQ(child<CImageButton>(dlg, "1")->text(), QStringLiteral("&Aceptar"));
}

// An id of 0 keeps what the template says, while any other id replaces title, message or button
// text with that record. The template's message is empty, which is why the first label has no
// text.
TEST(MessageDialog, TemplateTextsAndGivenIds) {
    Installed installed;
    CMessageOK plain(nullptr, 0, 0, 0);
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Dialmark"));
    EXPECT_EQ(child<QLabel>(plain, "1252")->text(), QString());
    EXPECT_EQ(child<CImageButton>(plain, "1")->text(), QStringLiteral("&OK"));
    EXPECT_EQ(child<CImageButton>(plain, "1")->Normal().size(), QSize(16, 16));
    CMessageOK given(nullptr, 497, 328, 306);
    EXPECT_EQ(given.windowTitle().toStdString(), GetResourceSource()->LoadText(497));
    EXPECT_EQ(child<QLabel>(given, "1252")->text().toStdString(), GetResourceSource()->LoadText(328));
    EXPECT_EQ(child<CImageButton>(given, "1")->text().toStdString(), GetResourceSource()->LoadText(306));
    EXPECT_EQ(runAndClick(given, "1"), QDialog::Accepted);
}

TEST(AboutBox, TextsVersionAndPicture) {
    Installed installed;
    CAboutBoxDlg about;
    EXPECT_EQ(about.windowTitle().toStdString(), GetResourceSource()->LoadText(374));
    EXPECT_EQ(child<QLabel>(about, "1205")->text(), QStringLiteral("Dialmark"));
    EXPECT_EQ(child<QLabel>(about, "1149")->text(), QStringLiteral("1.7c"));
    for (auto [name, id] : {std::pair{"1010", 468}, {"1011", 469}, {"1012", 470}, {"1206", 471}, {"1013", 474}})
        EXPECT_EQ(child<QLabel>(about, name)->text().toStdString(), GetResourceSource()->LoadText(id)) << name;
    // Brought to an opaque format so that the pixel can be compared with the palette's colour
    // value.
    const QImage picture = child<QLabel>(about, "1235")->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    // The picture's white corner takes the button face.
    EXPECT_EQ(picture.pixel(0, 0), about.palette().color(QPalette::Button).rgb());
    EXPECT_EQ(child<CImageButton>(about, "1")->Normal().size(), QSize(16, 16));
}

TEST(DialogScreenshots, FamilyQuestionMessageAndAbout) {
    Installed installed;
    CMessageAskDeviceDlg ask;
    CMessageOK message(nullptr, 497, 328, 0);
    CAboutBoxDlg about;
    const std::pair<QDialog*, const char*> shots[] = {
        {&ask, "dialmark-family-question.png"}, {&message, "dialmark-message.png"}, {&about, "dialmark-about.png"}};
    for (const auto& [dlg, name] : shots) {
        // Shown without exec(), so the loop carries on to the next dialog after the picture is
        // taken.
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
        saveShot(*dlg, name);
        dlg->hide();
    }
}
