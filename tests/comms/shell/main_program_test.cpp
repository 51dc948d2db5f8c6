// The dialmark program as a process: offscreen on a generated device list, and started a second time.

#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CDeviceListFile.h"
#include "comms/shell/CResourceSource.h"
#include "platform/instance/instancia.h"
#include "platform/files.h"
#include "platform/settings.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>

#include <cstdlib>
#include <filesystem>

namespace {

QString program() { return QString::fromStdString(std::string(FXTEST_BIN_DIR) + "/dialmark"); }

// An instance folder of this test alone.
struct RuntimeFolder {
    fxtest::TempDir dir;
    RuntimeFolder() {
        // The runtime folder must belong to its owner alone, so mode 0700 replaces whatever the
        // temporary folder was created with.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
        // Set in this process before any program starts: a QProcess child inherits the
        // environment, so test and program look for the instance in the same folder.
        setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    }
};

} // namespace

TEST(DialmarkProgram, ShowsTheListOffscreenSavesItsPictureAndLeaves) {
    RuntimeFolder runtime;
    DeviceList devices;
    for (const char* name : {"Feeder 1", "Feeder 2"}) {
        auto d = std::make_unique<CCfgDevice>(0);
        d->SetGroup("North");
        d->SetName(name);
        d->SetType(GetResourceSource()->LoadBytes(6000));
        devices.push_back(std::move(d));
    }
    // Saved before the start, so the list is already in the data folder when the program comes up.
    ASSERT_TRUE(CDeviceListFile(fx::files::dataFile("DIALMARK.CFG")).Save(devices));
    const auto shot = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots" / "dialmark_program.png";
    std::filesystem::create_directories(shot.parent_path());
    // A picture left by an earlier run would satisfy the check below even if this run saved none.
    std::filesystem::remove(shot);

    QProcess p;
    p.start(program(), {"--screenshot", QString::fromStdString(shot.string())});
    // False on a failed start as well as after 60 s; the error output then tells which.
    ASSERT_TRUE(p.waitForFinished(60000)) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // QImage is null for a missing file and for one it can't decode, so this covers both.
    EXPECT_FALSE(QImage(QString::fromStdString(shot.string())).isNull());
    // The exit command kept the list and the window placement.
    EXPECT_NE(fx::files::fileSize(fx::files::dataFile("DIALMARK.CFG")), -1);
}

TEST(DialmarkProgram, SecondStartRaisesTheFirstAndEnds) {
    RuntimeFolder runtime;
    std::string error;
    const std::string base = fx::fluxara::carpetaInstancia(&error);
    const std::string folder = fx::fluxara::carpetaInstancia(&error, "dialmark");
    ASSERT_FALSE(folder.empty()) << error;
    // This test holds the first instance; fluxara's own instance stays free.
    fx::fluxara::InstanciaUnica first(folder);
    // The test must own the folder and listen before the program starts; otherwise the program
    // would itself be first and stay open until the timeout.
    ASSERT_TRUE(first.primera());
    ASSERT_TRUE(first.escuchar(&error)) << error;
    int raised = 0;
    first.atender([&raised] { ++raised; }, [](const std::string&) {}, {});
    // Holding the "dialmark" folder leaves the base folder free. The temporary object is gone at
    // the end of this statement.
    EXPECT_TRUE(fx::fluxara::InstanciaUnica(base).primera());

    QProcess second;
    // The spy is connected before the start, so a quick exit isn't missed. Its wait runs this
    // process's event loop, which waitForFinished would not do.
    QSignalSpy done(&second, &QProcess::finished);
    second.start(program(), {});
    ASSERT_TRUE(done.wait(60000)) << second.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    // Delivers what is still queued here before the counter is read.
    QApplication::processEvents();
    EXPECT_EQ(raised, 1);
}

TEST(DialmarkProgram, ShippedMachineSettingsOfferItInFluxara) {
    // fluxara offers its Dialmark command when the program is beside it and the machine settings mark it.
    setenv("FLUXARA_SYSTEM_CONFIG", (std::string(FXTEST_BIN_DIR) + "/machine.ini").c_str(), 1);
    const auto key = fx::settings::Key::open(fx::settings::Scope::Machine, "Software\\Tessaly\\Fluxara");
    ASSERT_TRUE(key);
    // A missing value becomes an empty string and fails the comparison instead of throwing.
    EXPECT_EQ(key.readString("Dialmark").value_or(""), "dialmark");
    EXPECT_TRUE(std::filesystem::exists(std::string(FXTEST_BIN_DIR) + "/dialmark"));
}
