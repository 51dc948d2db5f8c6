/*
 * Starts the program round its main dialog and takes it down again. The constructor loads the
 * language before help, the application name and the dialog, since these read its texts, and fills
 * the program-wide hooks before the dialog is initialised. The services tie that dialog to the
 * real setup dialog, live windows and family drivers. The destructor drops the dialog first and
 * empties the hooks afterwards.
 */
#include "comms/shell/app/DialmarkProgram.h"

#include "comms/devices/CDevice.h"
#include "comms/devices/CPassword.h"
#include "comms/monitor/LiveWindows.h"
#include "comms/setup/CSetupKVR.h"
#include "comms/setup/CParamLBObj.h"
#include "comms/setup/ui/CModifyValueParamDlg.h"
#include "comms/setup/ui/CSetupAlarmKVR.h"
#include "comms/setup/ui/CSetupDlg.h"
#include "comms/setup/ui/MrxVarTabs.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CResourceSource.h"
#include "comms/devices/ui/DialmarkAccessDialogs.h"
#include "comms/shell/DialmarkUtils.h"
#include "comms/shell/XCLayout.h"
#include "comms/shell/app/CDialmarkDlg.h"
#include "comms/shell/app/DialmarkMessages.h"
#include "comms/shell/app/DialmarkStart.h"
#include "platform/help.h"
#include "platform/ui/icons.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLocale>
#include <QUrl>

#include <string>

namespace {

// The Windows primary-language ids of the user's own language.
int systemPrimaryLanguage() {
    switch (QLocale::system().language()) {
    case QLocale::Catalan: return 3;
    case QLocale::Chinese: return 4;
    case QLocale::Czech: return 5;
    case QLocale::German: return 7;
    case QLocale::Spanish: return 10;
    case QLocale::French: return 12;
    case QLocale::Italian: return 16;
    case QLocale::Polish: return 21;
    case QLocale::Portuguese: return 22;
    case QLocale::Russian: return 25;
    // Any other language counts as English. Czech (5), Portuguese (22) and Russian (25) have no
    // row in LanguageIdFor, so they end at 1033 as well.
    default: return 9;
    }
}

DialmarkServices realServices() {
    DialmarkServices s;
    s.runSetup = [](CCfgDevice& device, std::vector<std::string>& names, QWidget* parent) {
        CSetupDlg dialog(&device, &names, parent);
        return dialog.exec() == QDialog::Accepted ? 1 : 2;
    };
    s.drivers = CreateFamilyDriver;
    s.runMonitoring = [](CCfgDevice& device, QWidget* parent) {
        auto* dialog = qobject_cast<CDialmarkDlg*>(parent);
        // Reports go through PostLiveValues, which may be called from any thread. With a parent
        // that is no CDialmarkDlg the cast gives null and the reports are dropped.
        RunLiveConnection(device, parent, [dialog](long long code) {
            if (dialog) dialog->PostLiveValues(code);
        });
    };
    // The two questions and the message box stay unset, which leaves the dialog its defaults.
    return s;
}

} // namespace

DialmarkProgram::DialmarkProgram() : sink_(std::make_unique<CDialmarkMessageSink>()) {
    std::string helpName;
    GetResourceSource()->SetPrefix("Dmark");
    // This call also fills helpName, so it has to come before the help path is put together.
    GetResourceSource()->LoadLanguage(GetLanguageId(systemPrimaryLanguage(), &helpName));
    // F1 and the help command: the language's help file when it is shipped.
    help_ = std::make_unique<fx::help::File>(
        GetModuleFolder() + helpName,
        [](const std::string& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path))); },
        GetResourceSource()->LoadText(5140), GetResourceSource()->LoadText(207));
    // Only the raw pointer is handed over; help_ keeps the ownership, so the destructor must
    // uninstall it before the members go.
    fx::help::install(help_.get());
    QApplication::setApplicationName(QString::fromStdString(GetResourceSource()->LoadText(207)));
    QApplication::setWindowIcon(fx::ui::programIcon(fx::ui::Program::Dialmark));
    InstallAccessDialogs();
    RegisterSetupFamilies();
    InstallSetupVariablePages();
    InstallParamEditors();
    InstallKvrRudoSetupDialogs();
    XCLayout::InitMetrics("MS Sans Serif", 8, 0, 0.3, 2, 4, 10);
    dialog_ = std::make_unique<CDialmarkDlg>(realServices());
    dialog_->OnInitDialog();
}

DialmarkProgram::~DialmarkProgram() {
    // Reset by hand, because members are destroyed only after this body, when the hooks below are
    // already empty.
    dialog_.reset();
    SetPasswordPrompt({});
    SetParamEditors({}, {});
    CCommunication::SetConnectionUiFactory({});
    CCommunication::SetGraphicMonitorFactory({});
    fx::help::install(nullptr);
}
