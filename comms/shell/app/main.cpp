// dialmark: the communications program. One per user: a second start raises the first one's window and ends.
//
//   dialmark [--screenshot PATH]   PATH: save the main window as shown and leave (checks on a generated list)

#include "comms/devices/CDevice.h"
#include "comms/monitor/LiveWindows.h"
#include "comms/setup/CSetupKVR.h"
#include "comms/setup/ui/CSetupAlarmKVR.h"
#include "comms/setup/ui/CSetupDlg.h"
#include "comms/setup/ui/MrxVarTabs.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"
#include "comms/shell/XCLayout.h"
#include "comms/shell/app/CDialmarkDlg.h"
#include "comms/shell/app/DialmarkStart.h"
#include "main/instancia.h"
#include "platform/help.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLocale>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <optional>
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
        RunLiveConnection(device, parent, [dialog](long long code) {
            if (dialog) dialog->PostLiveValues(code);
        });
    };
    return s;
}

} // namespace

int main(int argc, char** argv) {
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--screenshot" && i + 1 < argc) screenshot = argv[++i];
        else if (a == "--help") {
            std::puts("Usage: dialmark [--screenshot PATH]");
            return 0;
        } else {
            std::fprintf(stderr, "dialmark: unknown argument %s\n", a.c_str());
            return 2;
        }
    }

    std::string error;
    std::optional<fx::fluxara::InstanciaUnica> instance;
    const std::string folder = fx::fluxara::carpetaInstancia(&error, "dialmark");
    if (!folder.empty()) instance.emplace(folder);
    else std::fprintf(stderr, "dialmark: %s; running without the single-instance check\n", error.c_str());
    if (instance && !instance->primera()) {
        QCoreApplication app(argc, argv);
        if (!instance->avisar(fx::fluxara::InstanciaUnica::Aviso::Alzar, {}, &error)) {
            std::fprintf(stderr, "dialmark: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }

    QApplication app(argc, argv);
    std::string helpName;
    GetResourceSource()->SetPrefix("Dmark");
    GetResourceSource()->LoadLanguage(GetLanguageId(systemPrimaryLanguage(), &helpName));
    // F1 and the help command: the language's help file when it is shipped.
    fx::help::File help(
        GetModuleFolder() + helpName,
        [](const std::string& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path))); },
        GetResourceSource()->LoadText(5140), GetResourceSource()->LoadText(207));
    fx::help::install(&help);
    QApplication::setApplicationName(QString::fromStdString(GetResourceSource()->LoadText(207)));
    RegisterSetupFamilies();
    InstallSetupVariablePages();
    InstallKvrRudoSetupDialogs();
    XCLayout::InitMetrics("MS Sans Serif", 8, 0, 0.3, 2, 4, 10);

    CDialmarkDlg dialog(realServices());
    dialog.OnInitDialog();
    if (instance && instance->escuchar(&error))
        instance->atender([&dialog] { dialog.Raise(); }, [](const std::string&) {}, {});
    QObject::connect(&dialog, &QDialog::finished, &app, &QCoreApplication::quit);
    dialog.show();
    if (!screenshot.empty())
        QTimer::singleShot(0, &dialog, [&dialog, screenshot] {
            if (!dialog.grab().save(QString::fromStdString(screenshot)))
                std::fprintf(stderr, "dialmark: cannot save the screenshot %s\n", screenshot.c_str());
            dialog.OnCommand(55);
        });
    const int rc = app.exec();
    fx::help::install(nullptr);
    return rc;
}
