/*
 * Gives table windows their common frame: image export, printing, the configurator, hand-over to
 * other views, page grouping, and an orderly close. TomarFuentes takes the sources and retains
 * their drivers, and everything taken is given back in CerrarMarco, which the close event and the
 * destructors share. Printing runs the same layout twice, first to count pages and then on the
 * printer. The grouping helpers keep the page range, subtitle, navigation and rows in step, and
 * rely on the concrete table for Agrupar and CargarTabla.
 */
#include "views/tables/TWTablaMarco.h"

#include "framework/driver/DrivFlex.h"
#include "framework/driver/TextosComunes.h"
#include "framework/monitors/ServidorMonitores.h"
#include "platform/messages.h"
#include "views/shared/EntregaVistas.h"
#include "views/shared/PropiedadesEventos.h"
#include "views/shared/forms/ImpresionCeldas.h"
#include "views/shared/forms/ImpresionPDF.h"
#include "views/tables/TextosGridmill.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTableView>

#include <algorithm>

namespace {

// Indexed by image number minus 12, so 12 gives " (S)", 13 " (H)" and 14 " (I)".
const char* const kSufijos[] = {" (S)", " (H)", " (I)"};

} // namespace

// Imprimir calls the dialogue through this variable, so a function assigned here replaces it. A
// false answer ends the printing before the painter starts.
std::function<bool(QPrinter&, QWidget*)> TWTablaMarco::dialogoImpresion = [](QPrinter& impresora, QWidget* padre) {
    QPrintDialog dialogo(&impresora, padre);
    dialogo.setObjectName(QStringLiteral("PrintDialog1"));
    dialogo.setOption(QAbstractPrintDialog::PrintToFile);
    dialogo.setOption(QAbstractPrintDialog::PrintPageRange);
    return dialogo.exec() == QDialog::Accepted;
};

// Empty by default, in which case ExportarBMP uses the `Salvar` dialogue. A function set here
// supplies the file name instead, and an empty name cancels the export.
std::function<std::string(QWidget*)> TWTablaMarco::dialogoGuardar;

TWTablaMarco::TWTablaMarco(QWidget* owner, DrivFlex* tabla_, ServidorMonitores* monitores_, DrivFlex* listaDrivers_)
    : TWTablaGenerica(owner, tabla_, fx::tables::textosGridmill()), monitores(monitores_), listaDrivers(listaDrivers_) {
    // The two configuration actions stay hidden until a table calls MostrarPropiedades.
    accion("MegaConfig")->setVisible(false);
    accion("megaconfigurar1")->setVisible(false);
}

TWTablaMarco::~TWTablaMarco() { CerrarMarco(); }

void TWTablaMarco::MostrarPropiedades() {
    accion("megaconfigurar1")->setText(QString::fromStdString(textos.text(30007)));
    accion("MegaConfig")->setToolTip(QString::fromStdString(textos.text(62022)));
    accion("MegaConfig")->setVisible(true);
    accion("megaconfigurar1")->setVisible(true);
}

void TWTablaMarco::TomarFuentes(TValorMultiple& origen) {
    fuentes.Intercambiar(origen);
    // The drivers are retained from the sources just taken, so the exchange must come first;
    // CerrarMarco releases them.
    drivers = fx::views::RetenerDrivers(fuentes);
}

void TWTablaMarco::Mostrar() {
    // Only a free window or one in an MDI subwindow deletes itself on closing; inside any other
    // parent it lives until that parent destroys it.
    if (!parentWidget() || parentWidget()->inherits("QMdiSubWindow"))
        setAttribute(Qt::WA_DeleteOnClose);
    show();
}

void TWTablaMarco::ExportarBMP() {
    std::string nombre;
    if (dialogoGuardar) {
        nombre = dialogoGuardar(this);
    } else if (Salvar->exec() == QDialog::Accepted && !Salvar->selectedFiles().isEmpty()) {
        nombre = Salvar->selectedFiles().front().toStdString();
    }
    if (nombre.empty())
        return;
    // Only the file name is searched for a dot, so a dot in a folder does not count: "a.b/tabla"
    // becomes "a.b/tabla.BMP". This comes before the existence test, which must look at the final
    // name.
    if (QFileInfo(QString::fromStdString(nombre)).fileName().indexOf(QLatin1Char('.')) < 0)
        nombre += ".BMP";
    // Paints at once instead of waiting for the event loop, so the capture does not show what the
    // dialogue left behind.
    repaint();
    if (!QFileInfo::exists(QString::fromStdString(nombre)) ||
        fx::messages::askYesNo(textos.text(fx::tables::kTextoYaExiste), textos.text(fx::tables::kTextoAviso),
                               fx::messages::Kind::Warning))
        GuardarBMP(0, nombre);
}

void TWTablaMarco::CopiarPortapapeles() { GuardarBMP(1, ""); }

void TWTablaMarco::Configurar() {
    bool falta = false;
    DrivFlex* nuevo = fx::views::AbrirConfigurador(libViewers, parentWidget(), tabla,
                                                   textos.text(fx::tables::kTextoConfigurador), falta);
    if (falta)
        fx::driver::lanzarDe(textos, 11, fx::tables::kTextoSinLensdock, fx::tables::kFuncionConfigurar);
    // The earlier configurator is let go only after the new one has been requested, and the field
    // then holds the new result, even when it is null.
    if (configurador)
        fx::views::Soltar(configurador);
    configurador = nuevo;
}

void TWTablaMarco::Entregar(const char* libreria, fx::loader::Library& lib, int cuantas, int nivel, int intervalo) {
    if (cuantas <= 0) {
        // Nothing would reach the other view: say so rather than open nothing.
        fx::messages::show(textos.text(fx::tables::kTextoSinElementos), textos.text(fx::tables::kTextoAviso),
                           fx::messages::Kind::Warning);
        return;
    }
    TValorMultiple lista;
    fx::views::DescriptoresEntrega(fuentes, cuantas, nivel, intervalo, lista);
    fx::views::EntregarSeleccion(lib, libreria, monitores, listaDrivers, lista);
}

// Builds one record per source, in source order, from the words `registro` returns for its index.
// Unlike Entregar, it shows no warning when there are no sources.
void TWTablaMarco::EntregarRegistros(const char* libreria, fx::loader::Library& lib,
                                     const std::function<std::vector<int32_t>(int)>& registro) {
    TValorMultiple l;
    for (int i = 0; i < fuentes.ObtNumArrays(); ++i) {
        std::vector<int32_t> w = registro(i);
        l.EntrarValor(w.data(), 4, static_cast<int>(w.size()), 0);
    }
    fx::views::EntregarSeleccion(lib, libreria, monitores, listaDrivers, l);
}

void TWTablaMarco::AgruparPaginas(fx::tables::DatosTabla& paginas, int argumento, int& nivel,
                                  const std::function<std::string()>& subtitulo, const std::vector<int>& anchos) {
    nivel = ActualizarAgrupacion(argumento, nivel);
    // A negative argument only refreshes the grouping actions and the level; the pages and rows
    // stay as they are.
    if (argumento < 0)
        return;
    // The page data chooses the page to show after regrouping, so `intervalo` must be set before
    // the subtitle, the navigation and the rows are renewed from it. With 4 pages the valid range
    // becomes 0 to 3.
    intervalo = paginas.Agrupar(nivel, intervalo);
    numIntervalos = paginas.NumPaginas();
    primerIntervalo = 0;
    ultimoIntervalo = numIntervalos - 1;
    Subtitulo->setText(QString::fromStdString(subtitulo()));
    ActualizarNavegacion();
    CargarTabla(0);
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
}

// Restores grouping and page from a caller's record. `primera` must reach at least the grouping
// word, which is read without a size test; the interval word is optional and counts as 0.
void TWTablaMarco::AgruparComoLlamador(const std::vector<int32_t>& primera, fx::tables::DatosTabla& paginas,
                                       int& nivel) {
    namespace r = fx::views::eventos::registro;
    nivel = ActualizarAgrupacion(primera[r::kAgrupacion], nivel);
    if (tabla) tabla->SetProperty(0, 3, nivel);
    Agrupar(nivel);
    // Set after Agrupar, which may move `intervalo` itself. Nothing is reloaded here, so showing
    // this page is left to the caller.
    intervalo = paginas.Acotar(primera.size() > static_cast<size_t>(r::kIntervalo) ? primera[r::kIntervalo] : 0);
}

// Uses the level stored in property 3 of the table object, where AgruparComoLlamador writes it;
// `nivel` applies when there is no object or it does not answer.
void TWTablaMarco::AgruparComoObjeto(int nivel) {
    int g = nivel;
    Agrupar(tabla && tabla->GetProperty(0, 3, &g) ? g : nivel);
}

void TWTablaMarco::ActualizarPistas(int n) {
    auto poner = [&](const char* nombre, int texto, int numero) {
        QAction* a = accion(nombre);
        if (!a) return;
        std::string s = textos.text(texto);
        if (a->isEnabled())
            s += " (" + std::to_string(numero) + "/" + std::to_string(n) + ")";
        a->setToolTip(QString::fromStdString(s));
    };
    // `intervalo` counts from 0 and the hints from 1. At `intervalo` 4 of 10 the fifth page is
    // shown, so the hints read (4/10) and (6/10). A disabled action gets its text without numbers.
    poner("Previous", 62018, intervalo);
    poner("Next", 62019, intervalo + 2);
}

// Lays out the whole table and returns the number of pages used. A `total` of 0 marks the counting
// run, which draws no page numbers.
int TWTablaMarco::ImprimirEn(QPainter& pintor, const QRect& pagina, int ppp, const std::function<void()>& nuevaPagina,
                             int total) {
    // Takes 8 % off each side: a width of 1000 leaves 840, starting at 80.
    const int ancho = pagina.width() - pagina.width() * 16 / 100;
    const int alto = pagina.height() - pagina.height() * 16 / 100;
    const EspaciadoImpresion margenes{20, 40};
    QFont fuente;
    fuente.setFamilies({QStringLiteral("Arial"), QStringLiteral("Sans")});
    // Runs again after each page break; resetting the transform first keeps the margin offsets
    // from adding up.
    auto disponer = [&] {
        pintor.resetTransform();
        pintor.translate(pagina.width() * 8 / 100, pagina.height() * 8 / 100);
        pintor.setFont(fuente);
        pintor.setPen(Qt::black);
    };
    const QAbstractItemModel* m = Lista->model();
    const int columnas = std::max(1, m->columnCount());
    // Row 0 the headings, then the rows as the list shows them.
    std::vector<std::vector<QString>> filas(1);
    for (int c = 0; c < columnas; ++c)
        filas[0].push_back(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    for (int r = 0; r < m->rowCount(); ++r) {
        Fila f;
        // Rows the table declines to fill are left out of the print.
        if (!DameElemento(r, f))
            continue;
        std::vector<QString> t{QString::fromStdString(f.texto)};
        if (f.imagen >= 12 && f.imagen <= 14)
            t[0] += QLatin1String(kSufijos[f.imagen - 12]);
        for (const std::string& s : f.celdas)
            t.push_back(QString::fromStdString(s));
        // Pads or cuts each row to the column count, because `fila` indexes the texts and `anchos`
        // by column without checking.
        t.resize(static_cast<size_t>(columnas));
        filas.push_back(std::move(t));
    }
    // Measured over all rows and the headings, so the columns keep the same widths on every page.
    const std::vector<int> anchos = AnchosTablaImpresa(pintor, fuente, ppp, filas, margenes, ancho);
    disponer();
    int paginas = 1;
    // The number in the bottom margin, left free by the 8 % of `disponer`.
    auto numerar = [&] {
        if (total > 0)
            NumerarPagina(pintor, QRect(0, pagina.height() * 92 / 100, pagina.width(), pagina.height() * 8 / 100),
                          paginas, total);
    };
    CeldaImpresion celda{0, 0, ancho, 0};
    auto linea = [&](const QString& t, bool negrita) {
        ImprimirCelda(pintor, t, celda, margenes, negrita, true, 0);
        celda.y += celda.alto;
    };
    linea(windowTitle(), true);
    if (!Subtitulo->text().isEmpty())
        linea(Subtitulo->text(), false);
    // The default description is a placeholder, not a note the user wrote.
    if (!descripcion.empty() && descripcion != textos.text(fx::tables::kTextoDescripcion))
        linea(QString::fromStdString(descripcion), false);
    // The settings text may span several lines, and each is printed as its own line; an empty text
    // prints nothing.
    if (const std::string a = LineaAjustes(); !a.empty())
        for (const QString& l : QString::fromStdString(a).split(QLatin1Char('\n')))
            linea(l, false);
    celda.y += celda.alto;

    int x0 = 0;
    // All cells of a row share one height, found first from the wrapped texts. The height is
    // returned so that the caller can move `celda.y` down.
    auto fila = [&](const std::vector<QString>& textos_, bool negrita) {
        const int h = AltoFilaAjustada(pintor, textos_, anchos, margenes, negrita);
        CeldaImpresion r{x0, celda.y, 0, h};
        for (int c = 0; c < columnas; ++c) {
            r.ancho = anchos[static_cast<size_t>(c)];
            ImprimirCeldaAjustada(pintor, textos_[static_cast<size_t>(c)], r, margenes, negrita, -1);
            r.x += r.ancho;
        }
        return h;
    };
    celda.y += fila(filas[0], true);
    for (size_t r = 1; r < filas.size(); ++r) {
        // A row that would not fit begins a new page, so that no page holds the header alone.
        if (celda.y + AltoFilaAjustada(pintor, filas[r], anchos, margenes, false) > alto) {
            // The number must be drawn before `nuevaPagina`, while the painter is still on the
            // finished page and `paginas` holds its number.
            numerar();
            nuevaPagina();
            ++paginas;
            disponer();
            x0 = 20;
            // Later pages carry no title block; they start at a small inset and repeat the
            // headings.
            celda = CeldaImpresion{20, 40, ancho, 0};
            celda.y += fila(filas[0], true);
        }
        celda.y += fila(filas[r], false);
    }
    // The loop numbers a page only when leaving it, so the last one is numbered here.
    numerar();
    return paginas;
}

void TWTablaMarco::Imprimir() {
    QPrinter impresora(QPrinter::HighResolution);
    PrepararImpresoraPDF(impresora, windowTitle());
    // Five or more columns start in landscape, four or fewer in portrait. It is set before the
    // dialogue opens.
    impresora.setPageOrientation(Lista->model()->columnCount() > 4 ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (!dialogoImpresion(impresora, this))
        return;
    QPainter pintor;
    if (!EmpezarImpresion(pintor, impresora, textos.text(fx::tables::kTextoNoEscrito),
                          textos.text(fx::tables::kTextoError)))
        return;
    const QRect pagina = impresora.pageLayout().paintRectPixels(impresora.resolution());
    // The painter's origin is already the corner of the printable area, so only the size is kept.
    const QRect hoja(0, 0, pagina.width(), pagina.height());
    // A dry run counts the pages, so that each can say "n / N".
    int total = 0;
    {
        QPicture ensayo;
        QPainter contar(&ensayo);
        // Uses the same sheet and resolution as the real run, so that both break at the same rows.
        // The painter is declared after the picture and thus ends before it is destroyed.
        total = ImprimirEn(contar, hoja, impresora.resolution(), [] {});
    }
    RangoImpresion rango(pintor, impresora);
    ImprimirEn(pintor, hoja, impresora.resolution(), [&rango] { rango.siguiente(); }, total);
    pintor.end();
}

void TWTablaMarco::CerrarMarco() {
    if (cerrada)
        return;
    // Set before the notice goes out, so a close that comes back through the table object returns
    // at once instead of releasing everything twice.
    cerrada = true;
    // The object may be gone once it has the notice: nothing here touches it afterwards.
    fx::views::AvisarCierre(tabla);
    if (configurador)
        fx::views::Soltar(configurador);
    configurador = nullptr;
    // The drivers were obtained from the sources, so they are released before the sources are
    // deleted.
    fx::views::LiberarDrivers(drivers);
    fuentes.DeleteAll();
    BorrarObjetos();
}

void TWTablaMarco::closeEvent(QCloseEvent* evento) {
    // Everything is released before the base class handles the event; the destructor's later call
    // then finds `cerrada` set.
    CerrarMarco();
    TWTablaGenerica::closeEvent(evento);
}
