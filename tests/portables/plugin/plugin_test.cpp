// Fieldkit's object and windows, offscreen: the search inside the constructor, its outcomes, the window texts,
// and the transfer dialog.

#include "../memory_ports.h"
#include "../sim_device.h"

#include "platform/clock.h"
#include "platform/messages.h"
#include "portables/plugin/TPortatiles.h"
#include "portables/plugin/TTMonitorInfoDlg.h"
#include "portables/plugin/TTSearchForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <dlfcn.h>

namespace {

QString label(QWidget* w, const char* name) {
    auto* l = w->findChild<QLabel*>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("<none>");
}

TEST(Fieldkit, FactoryIsExported) {
    // RTLD_NOW resolves every function at load time, so a missing one fails here with its name in
    // dlerror() and not at a first call. RTLD_LOCAL keeps the plug-in's symbols apart from the
    // fieldkit classes that this program uses directly.
    void* lib = dlopen(FXTEST_FIELDKIT, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    // The lookup takes the plain name, so the factory must be exported without C++ mangling.
    EXPECT_NE(dlsym(lib, "_DameObjeto"), nullptr);
    // Nothing else of the plug-in binds into the program.
    EXPECT_EQ(dlsym(lib, "_ZN8fieldkit11TPortatilesC1Ev"), nullptr);
    dlclose(lib);
}

TEST(Fieldkit, NoDeviceShowsTheTextAndTheObjectGoesAway) {
    fx::clock::Manual clock;
    fxtest::MemoryPorts ports(&clock);
    fxtest::SimDevice device;
    device.mode = fxtest::SimDevice::Mode::Silent;
    fxtest::attach(*ports.add(), device);
    // Must exist before the object: the search runs inside the constructor, and its message is
    // already recorded when new returns.
    fx::messages::Recorder recorder;
    auto* object = new fieldkit::TPortatiles();
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "Error: There are no devices connected");
    // True tells the caller that the object may go. DecRef does not delete it, so the delete that
    // follows is needed.
    EXPECT_TRUE(object->DecRef());
    delete object;
    // The search window is gone with the search.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), QStringLiteral("TTSearchForm"));
}

TEST(Fieldkit, CancelEndsWithoutMessage) {
    fx::clock::Manual clock;
    fxtest::MemoryPorts ports(&clock);
    auto line = ports.add();
    // The user presses Cancel while the first request waits for its reply.
    line->respond([](fx::comm::MemoryLine&, const fx::comm::Bytes&) {
        // This runs while Buscar is still on the stack, and the caller holds no pointer to its
        // window, so the form is looked up among the top-level widgets. No reply is sent, which
        // leaves the click as the thing that ends the wait.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<fieldkit::TTSearchForm*>(w))
                form->findChild<QPushButton*>(QStringLiteral("BCancel"))->click();
    });
    fx::messages::Recorder recorder;
    fieldkit::TCommPar found;
    EXPECT_EQ(fieldkit::TPortatiles::Buscar(found), fieldkit::kCancelled);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(clock.now_ms(), 10); // one slice of the first wait
}

TEST(Fieldkit, DeviceFoundShowsNoMessage) {
    fx::clock::Manual clock;
    fxtest::MemoryPorts ports(&clock);
    fxtest::SimDevice device;
    fxtest::attach(*ports.add(), device);
    fx::messages::Recorder recorder;
    fieldkit::TCommPar found;
    EXPECT_EQ(fieldkit::TPortatiles::Buscar(found), fieldkit::kClamp);
    EXPECT_EQ(found.speed, 9600);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(Fieldkit, AliasAndSavedVariables) {
    fx::clock::Manual clock;
    fxtest::MemoryPorts ports(&clock); // no port: the search ends at once
    fx::messages::Recorder recorder;
    auto* object = new fieldkit::TPortatiles();
    // 150 characters go in and the first 99 are kept.
    object->SetAlias(std::string(150, 'a').c_str());
    EXPECT_EQ(object->Alias(), std::string(99, 'a'));
    object->SetDescripcion("first");
    // Starts at a value that is neither answer, so the 0 below must have been written by the call.
    int answer = -1;
    // Command 0 saves the alias and the description; command 1 below puts both back over the later
    // changes and answers 1.
    object->SetComandos(0, &answer);
    EXPECT_EQ(answer, 0);
    // A null alias must be accepted. What it leaves is not checked, as the restore follows.
    object->SetAlias(nullptr);
    object->SetDescripcion("second");
    object->SetComandos(1, &answer);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(object->Alias(), std::string(99, 'a'));
    EXPECT_EQ(object->Descripcion(), "first");
    // An unknown command answers 0, overwriting the 1 left by the restore, and must not disturb
    // the object.
    object->SetComandos(7, &answer);
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(object->DecRef());
    delete object;
}

TEST(Fieldkit, SearchFormTexts) {
    fieldkit::TTSearchForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Autodetect..."));
    EXPECT_EQ(label(&form, "LTitle"), QStringLiteral("Searching devices with..."));
    EXPECT_EQ(label(&form, "LPort"), QStringLiteral("Port : "));
    // The label is built from the number, 3 giving "COM3"; the device path does not appear in it.
    form.ShowPort(3, "/dev/ttyUSB0");
    form.ShowSpeed(19200);
    form.ShowStopBits(2);
    // 5 stands for the values outside 0 to 2, which must give a text too.
    const struct {
        int parity;
        const char* text;
    } parities[] = {{0, "Parity : None"}, {1, "Parity : Odd"}, {2, "Parity : Even"}, {5, "Parity : Error"}};
    for (const auto& p : parities) {
        form.ShowParity(p.parity);
        EXPECT_EQ(label(&form, "LParity"), QLatin1String(p.text));
    }
    // The loop ends on the error text; a valid parity is set again so that the saved picture shows
    // an ordinary search.
    form.ShowParity(2);
    EXPECT_EQ(label(&form, "LPort"), QStringLiteral("Port : COM3"));
    EXPECT_EQ(label(&form, "LSpeed"), QStringLiteral("Transmission speed : 19200 bps"));
    EXPECT_EQ(label(&form, "LStopBits"), QStringLiteral("Bits of stop : 2"));
    form.grab().save(QStringLiteral(FXTEST_BUILD_DIR "/tests/fieldkit_search.png"));
    // Once cancelled, the labels stay as they were.
    form.findChild<QPushButton*>(QStringLiteral("BCancel"))->click();
    // ProcessMessages reports the cancel to the search loop. From then on ShowSpeed leaves the
    // label alone, so 38400 never appears.
    EXPECT_TRUE(form.ProcessMessages());
    form.ShowSpeed(38400);
    EXPECT_EQ(label(&form, "LSpeed"), QStringLiteral("Transmission speed : 19200 bps"));
}

TEST(Fieldkit, TransferDialogShowsNameLengthAndProgress) {
    fieldkit::TTMonitorInfoDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Downloading files..."));
    // Begin shows the dialog and returns at once, so the transfer can go on and report through
    // Update.
    dialog.Begin("CLAMPMEM.STD", 40000);
    EXPECT_TRUE(dialog.isVisible());
    dialog.Update("CLAMPMEM.STD", 40000, 10000);
    dialog.Message("Receiving CLAMPMEM.STD");
    EXPECT_EQ(label(&dialog, "LFileName"), QStringLiteral("File name : CLAMPMEM.STD"));
    EXPECT_EQ(label(&dialog, "LLength"), QStringLiteral("40000"));
    EXPECT_EQ(label(&dialog, "LStatus"), QStringLiteral("Receiving CLAMPMEM.STD"));
    auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("PBProgress"));
    // The bar runs in the units of the length itself, not in percent: 10000 of 40000 stands at a
    // quarter.
    EXPECT_EQ(bar->maximum(), 40000);
    EXPECT_EQ(bar->value(), 10000);
    dialog.grab().save(QStringLiteral(FXTEST_BUILD_DIR "/tests/fieldkit_transfer.png"));
    // Asked before and after the click, so the true below can only come from Cancel.
    EXPECT_FALSE(dialog.CheckAbort());
    dialog.findChild<QPushButton*>(QStringLiteral("BCancel"))->click();
    EXPECT_TRUE(dialog.CheckAbort());
}

} // namespace
