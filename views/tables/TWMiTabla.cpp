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

constexpr int kNombresPeriodo[6] = {50058, 50059, 50060, 50061, 50062, 50064};
constexpr int kTiposPeriodo[6] = {2, 3, 3, 4, -1, -1};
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

std::vector<TTiempo> tiemposDe(TValorMultiple& l, int i) {
    std::vector<TTiempo> t;
    if (i < 0 || i >= l.ObtNumArrays())
        return t;
    l.Posicionar(i);
    int tamanyo = 0, numero = 0;
    const void* p = l.DamePuntero(&tamanyo, &numero);
    if (!p || tamanyo != static_cast<int>(sizeof(TTiempo)) || numero <= 0)
        return t;
    t.resize(std::min<size_t>(numero, l.DameBytes() / sizeof(TTiempo)));
    std::memcpy(t.data(), p, t.size() * sizeof(TTiempo));
    return t;
}

void soltar(DrivFlex* d) {
    if (d && d->DecRef())
        delete d;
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
                     DrivFlex* listaDrivers_)
    : TWTablaGenerica(owner, tabla_, fx::tables::textosGridmill()), monitores(monitores_),
      listaDrivers(listaDrivers_) {
    setObjectName(QStringLiteral("WMiTabla"));
    resize(538, 371);
    listo = true;
    accion("MegaConfig")->setVisible(false);
    accion("megaconfigurar1")->setVisible(false);

    using namespace fx::views;
    valores.Intercambiar(c[kValores]);
    numSeries = valores.ObtNumArrays();
    tiempos.Intercambiar(c[kTiempos]);
    intervalos.Intercambiar(c[kIntervalos]);
    numPuntos = FusionarSeries(&tiempos, &valores, &intervalos);
    unidades.Intercambiar(c[kUnidades]);
    nombres.Intercambiar(c[kNombres]);
    definiciones.Intercambiar(c[kDefiniciones]);
    decimales.Intercambiar(c[kDecimales]);
    sellos = tiemposDe(tiempos, 0);
    numPuntos = std::min<int>(numPuntos, static_cast<int>(sellos.size()));
    for (int i = 0; i < numSeries; ++i) {
        nombresSerie.push_back(TextoEntrada(nombres, i));
        unidadesSerie.push_back(TextoEntrada(unidades, i));
        decimalesSerie.push_back(entero(decimales, i, 0));
        const int s = entero(definiciones, i, 2);
        if (i == 0 || s < segundosMenor)
            segundosMenor = s;
        valores.Posicionar(i);
        std::vector<double> v(static_cast<size_t>(std::max(0, std::min(valores.DameNumero(), numPuntos))));
        for (size_t j = 0; j < v.size(); ++j)
            v[j] = valores.DameDouble(static_cast<int>(j));
        datos.push_back(std::move(v));
    }
    diaAnterior = entero(definiciones, 0, 10) != 0;
    CrearColumnas();

    nivel = ActualizarAgrupacion(5, nivel);
    {
        const std::vector<TTiempo> pares = tiemposDe(intervalos, 0);
        const int numPares = static_cast<int>(pares.size() / 2);
        if (numPares > 1)
            limitesIntervalo = CalcularLimites(sellos.data(), numPuntos, pares.data(), numPares);
        if (limitesIntervalo.size() < 2)
            limitesIntervalo.clear();
        numIntervalos = limitesIntervalo.empty() ? 1 : static_cast<int>(limitesIntervalo.size());
    }

    fuentes.Intercambiar(c[kFuentes]);
    for (int i = 0; i < fuentes.ObtNumArrays(); ++i) {
        fuentes.Posicionar(i);
        DrivFlex* d = fx::entryDriver(fx::wordsOf(&fuentes));
        if (d && std::find(drivers.begin(), drivers.end(), d) == drivers.end()) {
            d->IncRef();
            drivers.push_back(d);
        }
    }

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
        if (tabla && tabla->GetProperty(0, 3, &n))
            Agrupar(n);
        else
            Agrupar(nivel);
        RellenarLista();
    } else {
        listo = false;
        nivel = ActualizarAgrupacion(primera[3], nivel);
        if (tabla)
            tabla->SetProperty(0, 3, nivel);
        Agrupar(nivel);
        intervalo = primera.size() >= 5 ? primera[4] : 0;
        if (intervalo >= numIntervalos)
            intervalo = numIntervalos - 1;
        if (intervalo < 0)
            intervalo = 0;
        listo = true;
        Redibujar(0);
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
    for (const std::string& t : fx::tables::TitulosColumnas(nombresSerie, unidadesSerie))
        titulos.push_back(t);
    PonerColumnas(titulos);
    anchos.assign(nombresSerie.size(), nombresSerie.empty() ? 0 : 100 / static_cast<int>(nombresSerie.size()));
}

std::string TWMiTabla::TextoTitulo() const {
    return fx::tables::TituloVentana(nombresSerie, textos.text(fx::tables::kTextoLista));
}

std::string TWMiTabla::DameSubtitulo() const { return Subtitulo->text().toStdString(); }

void TWMiTabla::PonerSubtitulo() {
    const int n = nivel >= 0 && nivel <= 5 ? nivel : 5;
    const std::string nombre = textos.text(kNombresPeriodo[n]);
    char cabeza[160];
    int primero = 0, ultimo = numPuntos - 1;
    if (numIntervalos < 2 || limitesIntervalo.empty()) {
        std::snprintf(cabeza, sizeof cabeza, "%s", nombre.c_str());
    } else {
        std::snprintf(cabeza, sizeof cabeza, "%s (%d/%d)", nombre.c_str(), intervalo + 1, numIntervalos);
        const int k = std::clamp(intervalo, 0, static_cast<int>(limitesIntervalo.size()) - 1);
        primero = limitesIntervalo[k].primero;
        ultimo = limitesIntervalo[k].ultimo;
    }
    std::string texto = cabeza;
    if (numPuntos > 0 && primero >= 0 && primero < numPuntos) {
        texto += " " + TextoIntervalo(sellos[primero], kTiposPeriodo[n], true, 0, false);
        if (!(numIntervalos >= 2 && n != 5) && ultimo >= 0 && ultimo < numPuntos)
            texto += " - " + TextoIntervalo(sellos[ultimo], kTiposPeriodo[n], true, 0, false);
    }
    Subtitulo->setText(QString::fromStdString(texto));
}

void TWMiTabla::Rango(TTiempo& desde, TTiempo& hasta) const {
    int primero = 0, ultimo = numPuntos - 1;
    if (!limitesIntervalo.empty() && intervalo >= 0 && intervalo < numIntervalos &&
        intervalo < static_cast<int>(limitesIntervalo.size())) {
        primero = limitesIntervalo[intervalo].primero;
        ultimo = limitesIntervalo[intervalo].ultimo;
    }
    if (numPuntos <= 0)
        return;
    desde = sellos[std::clamp(primero, 0, numPuntos - 1)];
    hasta = sellos[std::clamp(ultimo, 0, numPuntos - 1)];
}

void TWMiTabla::RellenarLista() {
    cursor.Vaciar();
    TTiempo desde, hasta;
    Rango(desde, hasta);
    PonerFilas(numPuntos > 0 ? fx::tables::CursorFilas::Contar(sellos.data(), numPuntos, desde, hasta) : 0);
}

void TWMiTabla::CargarTabla(int32_t) {
    if (listo)
        RellenarLista();
}

bool TWMiTabla::DameElemento(int fila, Fila& f) {
    if (actualizando || numPuntos <= 0)
        return false;
    TTiempo desde, hasta;
    Rango(desde, hasta);
    const int p = cursor.Punto(sellos.data(), numPuntos, desde, hasta, fila);
    if (p < 0)
        return false;
    f.texto = TextoIntervalo(sellos[p], -1, false, segundosMenor, diaAnterior);
    f.imagen = kImagenFila;
    f.celdas.clear();
    for (int s = 0; s < numSeries; ++s) {
        const std::vector<double>& v = datos[s];
        f.celdas.push_back(p < static_cast<int>(v.size()) ? FormatearValor(v[p], decimalesSerie[s]) : "?");
    }
    return true;
}

void TWMiTabla::Redibujar(int32_t) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CargarTabla(0);
    PonerSubtitulo();
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
    QApplication::restoreOverrideCursor();
}

void TWMiTabla::Agrupar(int argumento) {
    // The record that opens the current interval, to find its period again in the new division.
    const int ancla = limitesIntervalo.empty() || intervalo < 0 || intervalo >= static_cast<int>(limitesIntervalo.size())
                          ? 0
                          : limitesIntervalo[intervalo].primero;
    nivel = ActualizarAgrupacion(argumento, nivel);
    if (argumento < 0)
        return;
    limitesIntervalo.clear();
    intervalo = std::max(intervalo, 0);
    int punto = ancla;
    if (nivel >= fx::graphs::kMeses && nivel <= fx::graphs::kHoras) {
        limitesIntervalo = fx::views::LimitesPorNivel(sellos.data(), numPuntos, nivel);
    } else if (nivel == fx::graphs::kIntervalosPropios) {
        const std::vector<TTiempo> pares = tiemposDe(intervalos, 0);
        if (pares.size() / 2 > 1)
            limitesIntervalo = fx::views::CalcularLimites(sellos.data(), numPuntos, pares.data(),
                                                          static_cast<int>(pares.size() / 2));
        // The anchor is interval `intervalo` of this division (its first record when there is no such one),
        // found again by its stamp.
        punto = intervalo < static_cast<int>(limitesIntervalo.size()) ? limitesIntervalo[intervalo].primero : 0;
        if (numPuntos > 0) {
            const TTiempo t = sellos[std::clamp(punto, 0, numPuntos - 1)];
            for (int i = 0; i < numPuntos; ++i)
                if (sellos[i] == t) {
                    punto = i;
                    break;
                }
        }
    }
    if (limitesIntervalo.size() < 2)
        limitesIntervalo.clear();
    numIntervalos = limitesIntervalo.empty() ? 1 : static_cast<int>(limitesIntervalo.size());
    intervalo = 0;
    for (int k = 0; k < static_cast<int>(limitesIntervalo.size()); ++k)
        if (punto >= limitesIntervalo[k].primero && punto <= limitesIntervalo[k].ultimo) {
            intervalo = k;
            break;
        }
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
    if (!libViewers.isLoaded())
        libViewers = fx::loader::Library::load(fx::viewers::kLibreria);
    auto* fabrica = libViewers ? libViewers.entry<std::remove_pointer_t<FabricaVisor>>(kSimboloFabrica) : nullptr;
    if (!fabrica)
        fx::driver::lanzarDe(textos, 11, fx::tables::kTextoSinLensdock, fx::tables::kFuncionConfigurar);
    DrivFlex* nuevo = fabrica(nullptr, parentWidget(), fx::viewers::kVisorConfiguracion, tabla);
    if (configurador)
        soltar(configurador);
    configurador = nuevo;
    if (!configurador)
        return;
    const std::string titulo = textos.text(fx::tables::kTextoConfigurador);
    const TValor p(titulo.c_str(), 1, static_cast<int>(titulo.size() + 1), TIPO_TEXTO);
    Comando c(fx::viewers::kCambiarTitulo);
    c.EntrarParam(&p);
    TValorMultiple r;
    configurador->ProgCom(&c, &r, 0, nullptr);
}

void TWMiTabla::Entregar(const char* libreria, fx::loader::Library& lib) {
    if (!lib.isLoaded())
        lib = fx::loader::Library::load(libreria);
    auto* fabrica = lib ? lib.entry<std::remove_pointer_t<FabricaSeleccion>>(kSimboloFabricaSeleccion) : nullptr;
    if (!fabrica)
        return;
    TValorMultiple lista;
    for (int i = 0; i < fuentes.ObtNumArrays(); ++i) {
        fuentes.Posicionar(i);
        std::vector<int32_t> w = fx::wordsOf(&fuentes);
        w.resize(3, 0);
        w.push_back(nivel);
        w.push_back(intervalo);
        fx::enterWords(&lista, w);
    }
    soltar(fabrica(nullptr, monitores, listaDrivers, &lista));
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
    if (tabla) {
        // The object may be gone once it has the notice: nothing here touches it afterwards.
        DrivFlex* t = tabla;
        tabla = nullptr;
        Comando c(1234);
        TValorMultiple r;
        t->ProgCom(&c, &r, 0, nullptr);
    }
    if (configurador)
        soltar(configurador);
    configurador = nullptr;
    anchos.clear();
    limitesIntervalo.clear();
    for (DrivFlex* d : drivers)
        soltar(d);
    drivers.clear();
    for (TValorMultiple* l : {&valores, &tiempos, &unidades, &nombres, &definiciones, &intervalos, &fuentes, &decimales})
        l->DeleteAll();
    BorrarObjetos();
}

void TWMiTabla::closeEvent(QCloseEvent* evento) {
    CerrarVentana();
    TWTablaGenerica::closeEvent(evento);
}

namespace {

TWTablaGenerica* crearGenerica(QWidget* owner, DrivFlex* tabla, ServidorMonitores* servidor,
                               fx::views::ColumnasSeries& columnas, DrivFlex* lista) {
    return new TWMiTabla(owner, tabla, servidor, columnas, lista);
}

} // namespace

// Kind 0, and every kind no family shows yet, is the generic window's.
const fx::tables::RegistroTabla kRegistroGenerica{0, &crearGenerica};
