#pragma once
// What the setup form tests share: controls by name, texts by id, the language modules beside the program, and
// screenshots.

#include "comms/shell/CResourceSource.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <string>

namespace setuptest {

template <class W> W* child(QWidget& w, const char* name) {
    W* c = w.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

inline std::string message(int id) { return GetResourceSource()->LoadText(id); }

inline void screenshot(QWidget& w, const std::string& name) {
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    w.grab().save(QString::fromStdString((dir / name).string()));
}

struct ProgramTexts {
    ProgramTexts() { fx::files::setProgramFolder(FXTEST_BIN_DIR); }
    ~ProgramTexts() { fx::files::setProgramFolder(""); }
};

} // namespace setuptest
