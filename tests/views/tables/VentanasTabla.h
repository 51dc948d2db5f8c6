#pragma once
// What the table window tests read off a window: the column captions of its list and the text of its printout;
// and a program folder of fake view plug-ins to hand tables over to.

#include "platform/files.h"
#include "tests/support/fxtest.h"
#include "views/tables/TWTablaMarco.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QPrinter>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fxtest {

inline std::vector<std::string> cabecera(QWidget* v) {
    auto* vista = v->findChild<QTableView*>(QStringLiteral("Lista"));
    std::vector<std::string> r;
    for (int k = 0; k < vista->model()->columnCount(); ++k)
        r.push_back(vista->model()->headerData(k, Qt::Horizontal).toString().toStdString());
    return r;
}

// The window printed to a PDF and read back by pdftotext (the font's "fi" ligature as two letters); empty when
// pdftotext fails.
inline std::string textoImpreso(TWTablaMarco* v) {
    fxtest::TempDir dir;
    const std::string pdf = (dir / "impreso.pdf").string();
    TWTablaMarco::dialogoImpresion = [&](QPrinter& p, QWidget*) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    v->Imprimir();
    TWTablaMarco::dialogoImpresion = nullptr;
    std::string impreso;
    if (fxtest::run("pdftotext '" + pdf + "' -", &impreso) != 0)
        return {};
    for (size_t k; (k = impreso.find("\xEF\xAC\x81")) != std::string::npos;)
        impreso.replace(k, 3, "fi");
    return impreso;
}

// Presses the window's Properties as a person does: its button on the tool bar, or (`desdeMenu`) a right click
// on the list and the entry of the menu that opens, chosen and Return. A modal dialog the press opens is
// cancelled and its name kept in `dialogo`. false when the button or the entry is not there to be seen.
inline bool pulsarPropiedades(QWidget* v, bool desdeMenu, std::string* dialogo = nullptr) {
    v->show();
    QTimer cierre;
    QObject::connect(&cierre, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            if (dialogo) *dialogo = d->objectName().toStdString();
            d->reject();
        }
    });
    cierre.start(10);
    if (!desdeMenu) {
        auto* barra = v->findChild<QToolBar*>(QStringLiteral("Botones"));
        auto* accion = v->findChild<QAction*>(QStringLiteral("MegaConfig"));
        QWidget* boton = barra && accion ? barra->widgetForAction(accion) : nullptr;
        if (!boton || !boton->isVisible() || !boton->isEnabled()) return false;
        QTest::mouseClick(boton, Qt::LeftButton);
        return true;
    }
    auto* lista = v->findChild<QTableView*>(QStringLiteral("Lista"));
    const QPoint dentro(5, 5);
    QContextMenuEvent clic(QContextMenuEvent::Mouse, dentro, lista->viewport()->mapToGlobal(dentro));
    QApplication::sendEvent(lista->viewport(), &clic);
    auto* menu = v->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
    auto* entrada = v->findChild<QAction*>(QStringLiteral("megaconfigurar1"));
    if (!menu || !menu->isVisible() || !entrada || !entrada->isVisible() || !entrada->isEnabled() ||
        !menu->actions().contains(entrada)) {
        if (menu) menu->close();
        return false;
    }
    menu->setActiveAction(entrada);
    QTest::keyClick(menu, Qt::Key_Return);
    return true;
}

// Properties pressed from the tool bar and from the list's menu each open the dialog named `dialogo`; the
// entry and the button carry their texts.
inline void esperarPropiedades(QWidget* v, const std::string& dialogo) {
    for (const bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "the list's menu" : "the tool bar");
        std::string abierto;
        ASSERT_TRUE(pulsarPropiedades(v, menu, &abierto));
        EXPECT_EQ(abierto, dialogo);
    }
    EXPECT_EQ(v->findChild<QAction*>(QStringLiteral("megaconfigurar1"))->text(), "&Properties");
    EXPECT_EQ(v->findChild<QAction*>(QStringLiteral("MegaConfig"))->toolTip(), "Properties");
}

// Gridmill.qlx, Plotmill.qlx and Outmill.qlx of the graphs' fake (their state at "estadoVistaFalsa") as the
// program folder while it lives.
struct VistasFalsas {
    fxtest::TempDir dir;
    VistasFalsas() {
        for (const char* n : {"Gridmill.qlx", "Plotmill.qlx", "Outmill.qlx"})
            std::filesystem::create_symlink(std::string(FXTEST_BUILD_DIR) + "/tests/tables-fake-views/" + n, dir / n);
        fx::files::setProgramFolder(dir.path().string());
    }
    ~VistasFalsas() { fx::files::setProgramFolder(FXTEST_BIN_DIR); }
};

} // namespace fxtest
