// dialmark: the communications program. One per user: a second start raises the first one's window and ends.
//
//   dialmark [--screenshot PATH]   PATH: save the main window as shown and leave (checks on a generated list)

#include "comms/shell/app/CDialmarkDlg.h"
#include "comms/shell/app/DialmarkProgram.h"
#include "platform/instance/instancia.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <string>

int main(int argc, char** argv) {
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // As the last argument, without a path, --screenshot falls through to the unknown-argument
        // error and exit code 2.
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
    // Stays empty when there is no instance folder; the program then starts without looking for
    // another one.
    std::optional<fx::fluxara::InstanciaUnica> instance;
    const std::string folder = fx::fluxara::carpetaInstancia(&error, "dialmark");
    if (!folder.empty()) instance.emplace(folder);
    else std::fprintf(stderr, "dialmark: %s; running without the single-instance check\n", error.c_str());
    // A second start needs no widgets: it asks the first instance to raise its window and ends,
    // with 1 when the request could not be delivered.
    if (instance && !instance->primera()) {
        QCoreApplication app(argc, argv);
        if (!instance->avisar(fx::fluxara::InstanciaUnica::Aviso::Alzar, {}, &error)) {
            std::fprintf(stderr, "dialmark: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }

    // Declared before the program so that it is destroyed after it; widgets need a living
    // QApplication.
    QApplication app(argc, argv);
    DialmarkProgram program;
    CDialmarkDlg& dialog = program.Dialog();
    if (instance && instance->escuchar(&error))
        instance->atender([&dialog] { dialog.Raise(); }, [](const std::string&) {}, {});
    // Finishing the dialog ends the event loop; merely hiding it, as the automatic mode does,
    // emits no such signal.
    QObject::connect(&dialog, &QDialog::finished, &app, &QCoreApplication::quit);
    dialog.show();
    // The zero timer fires only once the event loop runs, after show(). The closing command is
    // sent even when saving failed.
    if (!screenshot.empty())
        QTimer::singleShot(0, &dialog, [&dialog, screenshot] {
            if (!dialog.grab().save(QString::fromStdString(screenshot)))
                std::fprintf(stderr, "dialmark: cannot save the screenshot %s\n", screenshot.c_str());
            dialog.OnCommand(55);
        });
    return app.exec();
}
