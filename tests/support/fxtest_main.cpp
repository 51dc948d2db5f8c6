// Test entry point: every test process gets its own settings and data folders, the offscreen platform and,
// when the machine has one, a decimal-comma locale, so that nothing may depend on the process locale.
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <thread>

#ifdef FXTEST_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif

namespace {
// The folders the process's settings and data live in. Set again before each case, so that a case that points
// them elsewhere (or unsets one) to test the defaults leaves the next case its own.
void pointFolders() {
    const auto& r = fxtest::root();
    auto set = [](const char* name, const std::filesystem::path& p) {
        std::filesystem::create_directories(p);
        setenv(name, p.c_str(), 1);
    };
    set("FLUXARA_CONFIG_HOME", r / "config");
    set("FLUXARA_DATA", r / "data");
    set("XDG_CONFIG_HOME", r / "xdg-config");
    set("XDG_DATA_HOME", r / "xdg-data");
    set("XDG_RUNTIME_DIR", r / "runtime");
    std::filesystem::permissions(r / "runtime", std::filesystem::perms::owner_all);
    setenv("FLUXARA_SYSTEM_CONFIG", (r / "system" / "machine.ini").c_str(), 1);
    std::filesystem::create_directories(r / "system");
}

void isolate() {
    pointFolders();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    const char* wanted = std::getenv("FXTEST_LOCALE");
    std::string loc = wanted ? wanted : "de_DE.UTF-8";
    if (std::setlocale(LC_ALL, loc.c_str()))
        setenv("LC_ALL", loc.c_str(), 1);
    else
        std::setlocale(LC_ALL, "");
}

// Each case starts from empty settings and data folders, as it does when it runs alone: a binary run whole must
// not hand one case's keys and files to the next. The settings store notices its files are gone at its next read.
class CleanFolders : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        const auto& r = fxtest::root();
        std::error_code ec;
        for (const char* folder : {"config", "data", "xdg-config", "xdg-data", "system"})
            for (const auto& e : std::filesystem::directory_iterator(r / folder, ec))
                std::filesystem::remove_all(e.path(), ec);
        pointFolders();
    }
};

// Qt's worker threads (the raster engine paints with a thread pool) are detached: the application's end
// stops them, but each frees its thread data only on its way out. LeakSanitizer runs at exit and, when a
// worker has not yet got that far (a loaded machine), reports the 152 bytes of that data. So the process waits
// for its other threads to be gone (a generous bound: a thread a test left behind must not hang the run).
void awaitOtherThreads() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        std::error_code ec;
        auto tasks = std::distance(std::filesystem::directory_iterator("/proc/self/task", ec), {});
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
