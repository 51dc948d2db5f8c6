#include "views/tables/TWMiTabla.h"

#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/driver/TextosComunes.h"
#include "framework/monitors/ServidorMonitores.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/viewers/Lensdock/Lensdock.h"
#include "platform/messages.h"
#include "views/graphs/ReglasGrafica.h"
#include "views/shared/EntregaVistas.h"
#include "views/shared/FusionSeries.h"
#include "views/shared/ReunionSeries.h"
#include "views/shared/RutinasVista.h"
#include "views/shared/forms/ImpresionCeldas.h"
#include "views/tables/RegistroTablas.h"
#include "views/tables/TextosGridmill.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const char* const kSufijos[] = {" (S)", " (H)", " (I)"};

int entero(TValorMultiple& l, int i, int k) {
    if (i < 0 || i >= l.ObtNumArrays())
        return 0;
    l.Posicionar(i);
    if (k >= l.DameNumero())
        return 0;
    const double d = l.DameDouble(k);
    if (!std::isfinite(d) || std::fabs(d) > 2e9)
        return 0;
    return static_cast<int>(d);
}

} // namespace

std::function<bool(QPrinter&, QWidget*)> TWMiTabla::dialogoImpresion = [](QPrinter& impresora, QWidget* padre) {
    QPrintDialog dialogo(&impresora, padre);
    dialogo.setObjectName(QStringLiteral("PrintDialog1"));
    dialogo.setOption(QAbstractPrintDialog::PrintToFile);
    dialogo.setOption(QAbstractPrintDialog::PrintPageRange);
    return dialogo.exec() == QDialog::Accepted;
};

std::function<std::string(QWidget*)> TWMiTabla::dialogoGuardar;

TWMiTabla::TWMiTabla(QWidget* owner, DrivFlex* tabla_, ServidorMonitores* monitores_, fx::views::ColumnasSeries& c,
                     DrivFlex* listaDrivers_, const PoliticaTabla& politica_)
    : TWTablaGenerica(owner, tabla_, fx::tables::textosGridmill()), politica(politica_), monitores(monitores_),
      listaDrivers(listaDrivers_) {
    setObjectName(QLatin1String(politica.forma));
    resize(538, 371);
    listo = true;
    accion("MegaConfig")->setVisible(false);
    accion("megaconfigurar1")->setVisible(false);

    using namespace fx::views;
    valores.Intercambiar(c[kValores]);
    numSeries = valores.ObtNumArrays();
    tiempos.Intercambiar(c[kTiempos]);
    intervalos.Intercambiar(c[kIntervalos]);
    numPuntos = FusionarVariables(&tiempos, &valores, &intervalos);
    unidades.Intercambiar(c[kUnidades]);
    nombres.Intercambiar(c[kNombres]);
    definiciones.Intercambiar(c[kDefiniciones]);
    decimales.Intercambiar(c[kDecimales]);
    int segundosMenor = 0;
    bool diaAnterior = false;
    if (politica.etiquetaPeriodo) {
        for (int i = 0; i < numSeries; ++i) {
            const int s = entero(definiciones, i, 2);
            if (i == 0 || s < segundosMenor)
                segundosMenor = s;
        }
        diaAnterior = entero(definiciones, 0, 10) != 0;
    }
    datos = std::make_unique<fx::tables::DatosTabla>(fx::tables::DatosTabla::DeListas(
        politica.regla, tiempos, valores, unidades, nombres, decimales, intervalos, numPuntos, segundosMenor,
        diaAnterior));
    numPuntos = datos->NumFilas();
    CrearColumnas();

    nivel = ActualizarAgrupacion(5, nivel);
    numIntervalos = datos->NumPaginas();

    fuentes.Intercambiar(c[kFuentes]);
    drivers = RetenerDrivers(fuentes);

    PonerSubtitulo();
    primerIntervalo = 0;
    ultimoIntervalo = numIntervalos - 1;
    LeerPropiedades();
    setWindowTitle(QString::fromStdString(TextoTitulo()));

    std::vector<int32_t> primera;
    if (fuentes.ObtNumArrays() > 0) {
        fuentes.Posicionar(0);
        primera = fx::wordsOf(&fuentes);
    }
    if (primera.size() < 4) {
        int n = nivel;
        listo = false;
        if (tabla && tabla->GetProperty(0, 3, &n))
            Agrupar(n);
        else
            Agrupar(nivel);
        listo = true;
        RellenarLista();
    } else {
        listo = false;
        nivel = ActualizarAgrupacion(primera[3], nivel);
        if (tabla)
            tabla->SetProperty(0, 3, nivel);
        Agrupar(nivel);
        intervalo = datos->Acotar(primera.size() >= 5 ? primera[4] : 0);
        listo = true;
        Redibujar(1);
    }
    ActualizarNavegacion();
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
    if (!parentWidget() || parentWidget()->inherits("QMdiSubWindow"))
        setAttribute(Qt::WA_DeleteOnClose);
    show();
}

TWMiTabla::~TWMiTabla() { CerrarVentana(); }

void TWMiTabla::CrearColumnas() {
    std::vector<std::string> titulos{textos.text(fx::tables::kTextoFechaMuestra)};
    for (const std::string& t : datos->TitulosColumnas())
        titulos.push_back(t);
    PonerColumnas(titulos);
    anchos = datos->Anchos();
}

std::string TWMiTabla::TextoTitulo() const {
    return datos->TituloVentana(politica.palabra ? textos.text(politica.palabra) : std::string(),
                                textos.text(fx::tables::kTextoLista));
}

std::string TWMiTabla::DameSubtitulo() const { return Subtitulo->text().toStdString(); }

void TWMiTabla::PonerSubtitulo() { Subtitulo->setText(QString::fromStdString(datos->Subtitulo(intervalo, textos, politica.etiquetaPeriodo))); }

void TWMiTabla::RellenarLista() { PonerFilas(datos->ContarFilas(intervalo)); }

void TWMiTabla::CargarTabla(int32_t) {
    if (listo)
        RellenarLista();
}

bool TWMiTabla::DameElemento(int fila, Fila& f) {
    if (actualizando)
        return false;
    f.imagen = kImagenFila;
    return datos->Fila(fila, f.texto, f.celdas, textos);
}

void TWMiTabla::Redibujar(int32_t) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CargarTabla(0);
    PonerSubtitulo();
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
    QApplication::restoreOverrideCursor();
}

void TWMiTabla::Agrupar(int argumento) {
    nivel = ActualizarAgrupacion(argumento, nivel);
    if (argumento < 0)
        return;
    intervalo = datos->Agrupar(nivel, intervalo);
    numIntervalos = datos->NumPaginas();
    primerIntervalo = 0;
    ultimoIntervalo = numIntervalos - 1;
    PonerSubtitulo();
    ActualizarNavegacion();
    CargarTabla(0);
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
}

void TWMiTabla::ExportarBMP() {
    std::string nombre;
    if (dialogoGuardar) {
        nombre = dialogoGuardar(this);
    } else if (Salvar->exec() == QDialog::Accepted && !Salvar->selectedFiles().isEmpty()) {
        nombre = Salvar->selectedFiles().front().toStdString();
    }
    if (nombre.empty())
        return;
    if (QFileInfo(QString::fromStdString(nombre)).fileName().indexOf(QLatin1Char('.')) < 0)
        nombre += ".BMP";
    repaint();
    if (!QFileInfo::exists(QString::fromStdString(nombre)) ||
        fx::messages::askYesNo(textos.text(fx::tables::kTextoYaExiste), textos.text(fx::tables::kTextoAviso),
                               fx::messages::Kind::Warning))
        GuardarBMP(0, nombre);
}

void TWMiTabla::CopiarPortapapeles() { GuardarBMP(1, ""); }

void TWMiTabla::Configurar() {
    bool falta = false;
    DrivFlex* nuevo = fx::views::AbrirConfigurador(libViewers, parentWidget(), tabla,
                                                   textos.text(fx::tables::kTextoConfigurador), falta);
    if (falta)
        fx::driver::lanzarDe(textos, 11, fx::tables::kTextoSinLensdock, fx::tables::kFuncionConfigurar);
    if (configurador)
        fx::views::Soltar(configurador);
    configurador = nuevo;
}

void TWMiTabla::Entregar(const char* libreria, fx::loader::Library& lib) {
    const int cuantas = fuentes.ObtNumArrays() / std::max(1, politica.fraccion);
    if (cuantas == 0) {
        // Nothing would reach the other view: say so rather than open nothing.
        fx::messages::show(textos.text(fx::tables::kTextoSinElementos), textos.text(fx::tables::kTextoAviso),
                           fx::messages::Kind::Warning);
        return;
    }
    TValorMultiple lista;
    fx::views::DescriptoresEntrega(fuentes, cuantas, nivel, intervalo, lista);
    fx::views::EntregarSeleccion(lib, libreria, monitores, listaDrivers, lista);
}

void TWMiTabla::MostrarGrafica() { Entregar("Plotmill.qlx", libGraficas); }
void TWMiTabla::ExportarTabla() { Entregar("Outmill.qlx", libExportar); }

int TWMiTabla::ImprimirEn(QPainter& pintor, const QRect& pagina, int ppp, const std::function<void()>& nuevaPagina) {
    const int ancho = pagina.width() - pagina.width() * 16 / 100;
    const int alto = pagina.height() - pagina.height() * 16 / 100;
    const EspaciadoImpresion margenes{20, 40};
    QFont fuente;
    fuente.setFamilies({QStringLiteral("Arial"), QStringLiteral("Sans")});
    fuente.setPixelSize(std::max(1, 8 * ppp / 72));
    auto disponer = [&] {
        pintor.resetTransform();
        pintor.translate(pagina.width() * 8 / 100, pagina.height() * 8 / 100);
        pintor.setFont(fuente);
        pintor.setPen(Qt::black);
    };
    disponer();
    int paginas = 1;
    CeldaImpresion celda{0, 0, ancho, 0};
    auto linea = [&](const QString& t, bool negrita) {
        ImprimirCelda(pintor, t, celda, margenes, negrita, true, 0);
        celda.y += celda.alto;
    };
    linea(windowTitle(), true);
    if (!Subtitulo->text().isEmpty())
        linea(Subtitulo->text(), false);
    if (!descripcion.empty())
        linea(QString::fromStdString(descripcion), false);
    celda.y += celda.alto;

    const QAbstractItemModel* m = Lista->model();
    const int columnas = std::max(1, m->columnCount());
    const int anchoColumna = ancho / columnas;
    int x0 = 0;
    auto fila = [&](const std::vector<QString>& textos_, bool negrita) {
        int h = 0;
        for (int c = 0; c < columnas; ++c) {
            CeldaImpresion r{x0 + c * anchoColumna, celda.y, anchoColumna, 0};
            ImprimirCelda(pintor, c < static_cast<int>(textos_.size()) ? textos_[c] : QString(), r, margenes, negrita,
                          true, -1);
            h = r.alto;
        }
        celda.y += h;
        return h;
    };
    std::vector<QString> cabecera;
    for (int c = 0; c < columnas; ++c)
        cabecera.push_back(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    int h = fila(cabecera, true);
    const int filas = m->rowCount();
    for (int r = 0; r < filas; ++r) {
        // A row that would not fit begins a new page, so that no page holds the header alone.
        if (celda.y + h > alto) {
            nuevaPagina();
            ++paginas;
            disponer();
            x0 = 20;
            celda = CeldaImpresion{20, 40, ancho, 0};
            h = fila(cabecera, true);
        }
        Fila f;
        if (!DameElemento(r, f))
            continue;
        std::vector<QString> t{QString::fromStdString(f.texto)};
        if (f.imagen >= 12 && f.imagen <= 14)
            t[0] += QLatin1String(kSufijos[f.imagen - 12]);
        for (const std::string& s : f.celdas)
            t.push_back(QString::fromStdString(s));
        h = fila(t, false);
    }
    return paginas;
}

void TWMiTabla::Imprimir() {
    QPrinter impresora(QPrinter::HighResolution);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // No printer: a PDF file in the user's documents folder.
        QString carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (carpeta.isEmpty())
            carpeta = QDir::homePath();
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(carpeta + QLatin1Char('/') + windowTitle() + QStringLiteral(".pdf"));
    }
    impresora.setPageOrientation(Lista->model()->columnCount() > 4 ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (!dialogoImpresion(impresora, this))
        return;
    QPainter pintor;
    if (!pintor.begin(&impresora))
        return;
    const QRect pagina = impresora.pageLayout().paintRectPixels(impresora.resolution());
    ImprimirEn(pintor, QRect(0, 0, pagina.width(), pagina.height()), impresora.resolution(),
               [&impresora] { impresora.newPage(); });
    pintor.end();
}

void TWMiTabla::resizeEvent(QResizeEvent* evento) {
    TWTablaGenerica::resizeEvent(evento);
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
}

void TWMiTabla::CerrarVentana() {
    if (cerrada)
        return;
    cerrada = true;
    // The object may be gone once it has the notice: nothing here touches it afterwards.
    fx::views::AvisarCierre(tabla);
    if (configurador)
        fx::views::Soltar(configurador);
    configurador = nullptr;
    anchos.clear();
    fx::views::LiberarDrivers(drivers);
    for (TValorMultiple* l : {&valores, &tiempos, &unidades, &nombres, &definiciones, &intervalos, &fuentes, &decimales})
        l->DeleteAll();
    BorrarObjetos();
}

void TWMiTabla::closeEvent(QCloseEvent* evento) {
    CerrarVentana();
    TWTablaGenerica::closeEvent(evento);
}

namespace {

constexpr PoliticaTabla kPoliticaRMS{"WMiTablaRMS", fx::tables::ReglaColumnas::Medida, fx::tables::kTextoPalabraRMS,
                                     6, false};
constexpr PoliticaTabla kPoliticaTHD{"WMiTablaTHD", fx::tables::ReglaColumnas::Medida, fx::tables::kTextoPalabraTHD,
                                     6, false};
constexpr PoliticaTabla kPoliticaFP{"WMiTablaFP", fx::tables::ReglaColumnas::FactorPotencia, 0, 1, false};

template <class Ventana>
TWTablaGenerica* crear(QWidget* owner, DrivFlex* tabla, ServidorMonitores* servidor,
                       fx::views::ColumnasSeries& columnas, DrivFlex* lista) {
    return new Ventana(owner, tabla, servidor, columnas, lista);
}

} // namespace

TWMiTablaRMS::TWMiTablaRMS(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores,
                           fx::views::ColumnasSeries& columnas, DrivFlex* lista)
    : TWMiTabla(owner, tabla, monitores, columnas, lista, kPoliticaRMS) {}

TWMiTablaTHD::TWMiTablaTHD(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores,
                           fx::views::ColumnasSeries& columnas, DrivFlex* lista)
    : TWMiTabla(owner, tabla, monitores, columnas, lista, kPoliticaTHD) {}

TWMiTablaFP::TWMiTablaFP(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores,
                         fx::views::ColumnasSeries& columnas, DrivFlex* lista)
    : TWMiTabla(owner, tabla, monitores, columnas, lista, kPoliticaFP) {}

// Kind 0, and every kind no family shows yet, is the generic window's.
const fx::tables::RegistroTabla kRegistroGenerica{0, &crear<TWMiTabla>};
const fx::tables::RegistroTabla kRegistroFP{1, &crear<TWMiTablaFP>};
const fx::tables::RegistroTabla kRegistroTHD{4, &crear<TWMiTablaTHD>};
const fx::tables::RegistroTabla kRegistroRMS{5, &crear<TWMiTablaRMS>};
