#pragma once
// What the table window tests read off a window: the column captions of its list and the text of its printout;
// and a program folder of fake view plug-ins to hand tables over to.

#include "platform/files.h"
#include "tests/support/fxtest.h"
#include "views/tables/TWTablaMarco.h"

#include <QAbstractItemModel>
#include <QPrinter>
#include <QTableView>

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
