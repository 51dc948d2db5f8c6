// The password entry and the link's windows, offscreen.

#include "comms/devices/CPassword.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/DialmarkAccessDialogs.h"
#include "tests/support/fxtest.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

template <class T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void shot(QWidget& w, const char* name) {
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    w.grab().save(QString::fromStdString((dir / name).string()));
}

} // namespace

TEST(CPasswordGetDlg, FiltersPunctuationAndSendsAnEmptyEntryAsTheDefault) {
    CPasswordGetDlg dlg(nullptr, 0, true);
    dlg.show();
    auto* edit = child<QLineEdit>(dlg, "1208");
    QTest::keyClicks(edit, "ab");
    QTest::keyClicks(edit, ".");
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    QTest::keyClicks(edit, "c1x");
    EXPECT_EQ(edit->text(), QStringLiteral("abc1")); // four characters at most
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(child<QCheckBox>(dlg, "1231")->isEnabled());
    shot(dlg, "CPasswordGetDlg.png");
    dlg.accept();
    EXPECT_EQ(dlg.Entry(), "abc1");
    EXPECT_TRUE(dlg.Remember());

    CPasswordGetDlg empty(nullptr, 1, false);
    EXPECT_FALSE(child<QCheckBox>(empty, "1231")->isEnabled());
    empty.accept();
    EXPECT_EQ(empty.Entry(), FactoryPassword());
}

TEST(CPasswordGetDlg, TheInstalledPromptRunsTheDialog) {
    InstallAccessDialogs();
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<CPasswordGetDlg*>(w)) {
                QTest::keyClicks(dlg->findChild<QLineEdit*>(QStringLiteral("1208")), "7531");
                dlg->accept();
            }
    });
    // Through CPassword's prompt: a write password asked and taken (the device itself stays silent).
    CCfgDevice device(0);
    g_pCurrentDevice = &device;
    CDevice silent;
    CPassword password(silent, device, 100);
    KvrFamily().interactive = true;
    EXPECT_TRUE(password.AskWritePassword());
    EXPECT_EQ(PasswordText(KvrFamily().writePassword), "7531");
    KvrFamily().writePassword = MakePassword(FactoryPassword());
    g_pCurrentDevice = nullptr;
    SetPasswordPrompt({});
    CCommunication::SetConnectionUiFactory({});
    CCommunication::SetGraphicMonitorFactory({});
}

TEST(LinkDialogs, TheTransferWindowShowsProgressAndItsCancelAborts) {
    CCommunication link;
    CMonitor monitor(link);
    monitor.started("STD-PROG.STD", 2000);
    monitor.progress(500, 2000);
    monitor.log("Receiving STD-PROG.STD");
    auto& dlg = monitor.Dialog();
    EXPECT_EQ(child<QProgressBar>(dlg, "1141")->value(), 25);
    EXPECT_EQ(child<QLabel>(dlg, "1142")->text(), QStringLiteral("2000"));
    EXPECT_EQ(child<QLabel>(dlg, "1167")->text(), QStringLiteral("500"));
    EXPECT_EQ(child<QLabel>(dlg, "1131")->text(), QStringLiteral("Receiving STD-PROG.STD"));
    shot(dlg, "CMonitorInfoDlg.png");
    EXPECT_EQ(monitor.abortCode(), 0);
    child<QPushButton>(dlg, "2")->click();
    EXPECT_EQ(monitor.abortCode(), fx::comm::zmodem::kAborted);
}

TEST(LinkDialogs, TheConnectionWindowsCancel) {
    CConnectionInfoDlg dlg;
    dlg.Show(356, 357);
    dlg.SetStatus(358);
    shot(dlg, "CConnectionInfoDlg.png");
    EXPECT_FALSE(dlg.Cancelled());
    child<QPushButton>(dlg, "2")->click();
    EXPECT_TRUE(dlg.Cancelled());
    EXPECT_FALSE(dlg.isVisible());
}
