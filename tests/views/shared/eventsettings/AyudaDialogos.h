#pragma once
// What the tests of the event settings dialogs share: the product key and its sub-keys, the settings file's
// bytes, controls by name, typing, and offscreen screenshots into the build folder.

#include "platform/settings.h"
#include "tests/support/fxtest.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fxtest::dialogos {

inline fx::settings::Key clave(const std::string& sub = "") {
    const std::string producto = "Software\\Tessaly\\Fluxara";
    return fx::settings::Key::open(fx::settings::Scope::User, sub.empty() ? producto : producto + "\\" + sub);
}

inline Bytes ini() {
    const std::filesystem::path p = fx::settings::scopeFile(fx::settings::Scope::User);
    return std::filesystem::exists(p) ? readFile(p) : Bytes{};
}

template <class W>
W* control(QWidget* d, const char* nombre) {
    W* w = d->findChild<W*>(QString::fromLatin1(nombre));
    EXPECT_NE(w, nullptr) << nombre;
    return w;
}

// Types over the edit's text, key by key.
inline void escribir(QWidget* d, const char* edit, const QString& texto) {
    QLineEdit* e = control<QLineEdit>(d, edit);
    e->selectAll();
    QTest::keyClicks(e, texto);
}

inline void captura(QWidget* d, const std::string& nombre) {
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    const QImage imagen = d->grab().toImage();
    ASSERT_FALSE(imagen.isNull());
    const std::filesystem::path carpeta = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(carpeta);
    ASSERT_TRUE(imagen.save(QString::fromStdString((carpeta / nombre).string())));
}

} // namespace fxtest::dialogos
