// Test entry point: every test process gets its own settings and data folders, the offscreen platform and,
// when the machine has one, a decimal-comma locale, so that nothing may depend on the process locale.
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#ifdef FXTEST_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif

namespace {
// A variable set only when it differs: a thread a case left behind may be reading the environment.
void setIfChanged(const char* name, const std::string& value) {
    const char* now = std::getenv(name);
    if (!now || value != now)
        setenv(name, value.c_str(), 1);
}

// The settings, data and runtime folders inside the process's root.
void pointAtRoot() {
    const auto& r = fxtest::root();
    auto set = [](const char* name, const std::filesystem::path& p) {
        std::filesystem::create_directories(p);
        setIfChanged(name, p.string());
    };
    set("FLUXARA_CONFIG_HOME", r / "config");
    set("FLUXARA_DATA", r / "data");
    set("XDG_CONFIG_HOME", r / "xdg-config");
    set("XDG_DATA_HOME", r / "xdg-data");
    set("XDG_RUNTIME_DIR", r / "runtime");
    std::filesystem::permissions(r / "runtime", std::filesystem::perms::owner_all);
    setIfChanged("FLUXARA_SYSTEM_CONFIG", (r / "system" / "machine.ini").string());
    std::filesystem::create_directories(r / "system");
}

void isolate() {
    pointAtRoot();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    const char* wanted = std::getenv("FXTEST_LOCALE");
    std::string loc = wanted ? wanted : "de_DE.UTF-8";
    if (std::setlocale(LC_ALL, loc.c_str()))
        setenv("LC_ALL", loc.c_str(), 1);
    else
        std::setlocale(LC_ALL, "");
}

// Each case starts from empty settings and data folders, pointed at again, as it does when it runs alone: a binary
// run whole must not hand one case's keys, files or folder variables to the next. The settings store notices its
// files are gone at its next read.
class CleanFolders : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        pointAtRoot();
        const auto& r = fxtest::root();
        std::error_code ec;
        for (const char* folder : {"config", "data", "xdg-config", "xdg-data", "system"})
            for (const auto& e : std::filesystem::directory_iterator(r / folder, ec))
                std::filesystem::remove_all(e.path(), ec);
    }
};

// Qt's worker threads (the raster engine paints with a thread pool) are detached: the application's end
// stops them, but each frees its thread data only on its way out. LeakSanitizer runs at exit and, when a
// worker has not yet got that far (a loaded machine), reports the 152 bytes of that data. So the process waits
// for its other threads to be gone (a generous bound: a thread a test left behind must not hang the run), but
// Qt's D-Bus thread, which an X11 screen starts, lives to the process's end.
void awaitOtherThreads() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        std::error_code ec;
        long tasks = 0;
        for (const auto& t : std::filesystem::directory_iterator("/proc/self/task", ec)) {
            std::ifstream comm(t.path() / "comm");
            std::string name;
            std::getline(comm, name);
            if (name != "QDBusConnection") ++tasks;
        }
        if (ec || tasks <= 1 || std::chrono::steady_clock::now() > deadline) return;
        std::this_thread::yield();
    }
}
} // namespace

int main(int argc, char** argv) {
    isolate();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CleanFolders);
    int rc = 0;
    {
#ifdef FXTEST_GUI
        QApplication app(argc, argv);
#else
        QCoreApplication app(argc, argv);
#endif
        rc = RUN_ALL_TESTS();
    }
    awaitOtherThreads();
    if (!std::getenv("FXTEST_KEEP")) {
        std::error_code ec;
        std::filesystem::remove_all(fxtest::root(), ec);
    }
    return rc;
}
