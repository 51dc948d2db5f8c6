/*
 * Gathers the texts of the quality forms into one list and settles where printouts and text
 * exports go. An export name comes from a replacement function when one is installed, else from
 * the save dialog, and both routes end in the same extension check. Printing gets a PDF name
 * prepared when there is no printer, then goes on to the shared print dialog.
 */
#include "views/quality/forms/TextosValores.h"

#include "views/quality/forms/TextosNormas.h"
#include "views/shared/forms/ImagenVentana.h"
#include "views/shared/forms/TExpMenu.h"
#include "views/shared/forms/TextosFiltros.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace fx::quality {

const std::vector<fx::strings::Entry>& textosValores() {
    static const std::vector<fx::strings::Entry> t = {
        {kTxtSi, "Yes"},
        {kTxtNo, "No"},
        {kTxtFecha, "Date"},
        {kTxtTodos, "Show all values"},
        {kTxtDescartar, "Mark bad values"},
        {kTxtMarcadoV, "Marked"},
        {kTxtIgnorarEventos, "Ignore registers with events"},
        {kTxtVisualizacion, "Visualization"},
        {kTxtConfiguracion, "Setup"},
        {kTxtVerOk, "View OK values"},
        {kTxtVerNoOk, "View No Ok values"},
        {kTxtValores, "Values"},
        {kTxtGuardarTxt, "Save to TXT"},
        {kTxtFiltroTexto, "Text (*.txt)|*.txt|All (*.*)|*.*"},
        {kTxtSalir, "&Exit"},
        {kTxtImprimir, "Print"},
        {50515, "uV"},
        {50516, "mV"},
        {50518, "kV"},
        {50519, "MV"},
    };
    return t;
}

std::vector<fx::strings::Entry> textosFormularios() {
    std::vector<fx::strings::Entry> v = fx::views::textosFiltros();
    // The begin and end of two separate calls form a valid range because both refer to the same
    // static vector. Entries are appended as they are, so an id present in two lists would stay
    // twice.
    v.insert(v.end(), textosNormas().begin(), textosNormas().end());
    v.insert(v.end(), textosValores().begin(), textosValores().end());
    v.insert(v.end(), fx::views::textosExpMenu().begin(), fx::views::textosExpMenu().end());
    return v;
}

QString carpetaDocumentos() {
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The empty test comes first because QDir of an empty path means the current directory, which
    // would pass as existing.
    return d.isEmpty() || !QDir(d).exists() ? QDir::homePath() : d;
}

namespace {

// Shared by the setter and PedirFicheroTexto(); returned by reference so that assigning to it
// replaces the stored function. It starts empty, which selects the real dialog.
std::function<QString(QWidget*)>& respuesta() {
    static std::function<QString(QWidget*)> f;
    return f;
}

// "Text (*.txt)|*.txt|All (*.*)|*.*": the descriptions are Qt's filters.
QString filtroQt(const QString& windows) {
    const QStringList partes = windows.split(QLatin1Char('|'));
    QStringList filtros;
    // Steps over the bare patterns at odd positions, as Qt reads them from the parentheses: the
    // example gives "Text (*.txt);;All (*.*)".
    for (qsizetype i = 0; i < partes.size(); i += 2)
        filtros << partes[i];
    return filtros.join(QStringLiteral(";;"));
}

} // namespace

bool ElegirImpresora(QWidget* padre, QPrinter& impresora, const QString& carpeta) {
    // An output file name already set by the caller is kept, and without a parent there is no
    // window title to name the PDF after.
    if (QPrinterInfo::availablePrinters().isEmpty() && impresora.outputFileName().isEmpty() && padre) {
        QString nombre = padre->windowTitle();
        // A slash in the title would otherwise be read as a folder separator in the path built
        // below.
        nombre.replace(QLatin1Char('/'), QLatin1Char('_'));
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(carpeta + QLatin1Char('/') + nombre + QStringLiteral(".pdf"));
    }
    return ::ElegirImpresora(padre, impresora);
}

void ponerPedirFicheroTexto(std::function<QString(QWidget*)> f) {
    respuesta() = std::move(f);
}

QString PedirFicheroTexto(QWidget* padre) {
    QString nombre;
    if (respuesta()) {
        nombre = respuesta()(padre);
    } else {
        // The default suffix goes on before the dialog asks about replacing a file.
        QFileDialog d(padre, QString(), carpetaDocumentos(), filtroQt(fx::views::texto(kTxtFiltroTexto)));
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setDefaultSuffix(QStringLiteral("TXT"));
        if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty()) nombre = d.selectedFiles().first();
    }
    // Only the last path component is tested, so "/a.b/lista" becomes "/a.b/lista.TXT" while
    // "lista.csv" is kept. An empty name must stay empty, since it tells the caller of a cancel.
    if (!nombre.isEmpty() && !QFileInfo(nombre).fileName().contains(QLatin1Char('.'))) nombre += QStringLiteral(".TXT");
    return nombre;
}

} // namespace fx::quality
