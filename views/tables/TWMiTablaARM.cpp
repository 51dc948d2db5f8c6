/*
 * Shows harmonic values one recording interval at a time, with rows computed per page and kept in
 * filas. The constructor swaps the caller's lists in, builds datos for the family, and opens the
 * first interval or the one named in the first source. Moving to another page means setting
 * intervalo and calling CargarTabla or Redibujar, which refill filas through RecargarRegistro;
 * DameElemento then serves rows from that cache. The two subclasses choose another family, which
 * decides the form name, the title word and how datos is built.
 */
#include "views/tables/TWMiTablaARM.h"

#include "framework/driver/DrivFlex.h"
#include "views/tables/RegistroTablas.h"
#include "views/tables/TextosGridmill.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>

#include <algorithm>

namespace {

using fx::tables::FamiliaArmonicos;

struct Miembro {
    const char* forma;
    int palabra;
};

// Plain harmonics, and a family without its own case, take the default.
Miembro miembro(FamiliaArmonicos f) {
    switch (f) {
    case FamiliaArmonicos::ArmonicosCorriente: return {"WMiTablaARMAN", 50066};
    case FamiliaArmonicos::Interarmonicos: return {"WMiTablaIARM", 50068};
    default: return {"WMiTablaARM", 50013};
    }
}

constexpr int kTextoAnterior = 62018, kTextoSiguiente = 62019;
// The hand-over takes one variable of every six, as the export of these kinds counts them.
constexpr int kFraccionEntrega = 6;

} // namespace

TWMiTablaARM::TWMiTablaARM(QWidget* owner, DrivFlex* tabla_, ServidorMonitores* monitores_,
                           fx::views::ColumnasSeries& c, DrivFlex* listaDrivers_, FamiliaArmonicos familia_)
    : TWTablaMarco(owner, tabla_, monitores_, listaDrivers_), familia(familia_) {
    const Miembro m = miembro(familia);
    setObjectName(QLatin1String(m.forma));
    resize(538, 371);
    // Agrupar does nothing in these tables, so its two actions are switched off.
    accion("Group")->setEnabled(false);
    accion("Ungroup")->setEnabled(false);

    using namespace fx::views;
    const fx::tables::DecimalesFundamental d = fx::tables::LeerDecimalesFundamental(familia);
    valores.Intercambiar(c[kValores]);
    // The kTiempos slot fills ordenes here, whereas the series tables read their time axis from
    // it; registros comes from kTiemposPagina.
    ordenes.Intercambiar(c[kTiempos]);
    intervalos.Intercambiar(c[kIntervalos]);
    unidades.Intercambiar(c[kUnidades]);
    nombres.Intercambiar(c[kNombres]);
    definiciones.Intercambiar(c[kDefiniciones]);
    decimales.Intercambiar(c[kDecimales]);
    registros.Intercambiar(c[kTiemposPagina]);
    etiquetas.Intercambiar(c[kEtiquetas]);
    datos = std::make_unique<fx::tables::DatosArmonicos>(fx::tables::DatosArmonicos::DeListas(
        familia, valores, ordenes, unidades, nombres, intervalos, etiquetas, decimales, registros, d));
    numSeries = static_cast<int>(datos->Columnas().size());
    TomarFuentes(c[kFuentes]);

    const int n = datos->NumIntervalos();
    numIntervalos = n;
    intervalo = 0;
    primerIntervalo = 0;
    // With no intervals the last page is 0, not -1, and so equals the first.
    ultimoIntervalo = std::max(n - 1, 0);
    Subtitulo->setText(QString::fromStdString(datos->Subtitulo(intervalo)));
    ActualizarPistas();
    LeerPropiedades();
    setWindowTitle(QString::fromStdString(
        datos->TituloVentana(textos.text(m.palabra), textos.text(fx::tables::kTextoLista))));

    std::vector<int32_t> primera;
    if (fuentes.ObtNumArrays() > 0) {
        fuentes.Posicionar(0);
        primera = fx::wordsOf(&fuentes);
    }
    // Three words or fewer hold no state, so the first interval is shown. From five words on, word
    // 4 is the interval, held within those present: with 10 intervals, 12 becomes 9 and -1 becomes
    // 0. Four words give interval 0.
    if (primera.size() <= 3) {
        RecargarRegistro(1);
    } else {
        // A restore record's page is the interval; its grouping is not used here.
        intervalo = primera.size() >= 5 ? std::clamp(primera[4], 0, std::max(n - 1, 0)) : 0;
        Redibujar(1);
    }
    ActualizarNavegacion();
    // The tooltips depend on whether the buttons are enabled, so they are refreshed once more
    // after the navigation update.
    ActualizarPistas();
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
    Mostrar();
}

TWMiTablaARM::~TWMiTablaARM() { CerrarVentana(); }

std::string TWMiTablaARM::DameSubtitulo() const { return Subtitulo->text().toStdString(); }

// With 0 the headings and widths stay as they are and the rows alone are replaced.
void TWMiTablaARM::RecargarRegistro(int reconstruir) {
    if (reconstruir) {
        std::vector<std::string> t{textos.text(50407)};
        for (const std::string& s : datos->TitulosColumnas())
            t.push_back(s);
        PonerColumnas(t);
        anchos = datos->Anchos();
    }
    // Qt stacks override cursors, so this one nests inside the one Redibujar sets, and each needs
    // its own restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    filas = datos->Filas(intervalo, textos);
    PonerFilas(static_cast<int>(filas.size()));
    QApplication::restoreOverrideCursor();
}

// intervalo counts from 0 and the tooltip from 1, so the previous page is intervalo and the next
// intervalo + 2: on the third of 10 pages they read 2/10 and 4/10. A disabled button shows no
// numbers.
void TWMiTablaARM::ActualizarPistas() {
    const int n = datos->NumIntervalos();
    auto poner = [&](const char* nombre, int texto, int numero) {
        QAction* a = accion(nombre);
        std::string s = textos.text(texto);
        if (a->isEnabled())
            s += " (" + std::to_string(numero) + "/" + std::to_string(n) + ")";
        a->setToolTip(QString::fromStdString(s));
    };
    poner("Previous", kTextoAnterior, intervalo);
    poner("Next", kTextoSiguiente, intervalo + 2);
}

void TWMiTablaARM::CargarTabla(int32_t reconstruir) {
    RecargarRegistro(reconstruir);
    ActualizarPistas();
}

void TWMiTablaARM::Redibujar(int32_t reconstruir) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RecargarRegistro(reconstruir);
    Subtitulo->setText(QString::fromStdString(datos->Subtitulo(intervalo)));
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
    ActualizarPistas();
    QApplication::restoreOverrideCursor();
}

// An index outside the cached rows is refused, so once CerrarVentana has cleared filas no row is
// given out.
bool TWMiTablaARM::DameElemento(int fila, Fila& f) {
    if (actualizando || fila < 0 || fila >= static_cast<int>(filas.size()))
        return false;
    f.texto = filas[fila].texto;
    f.imagen = kImagenFila;
    f.celdas = filas[fila].celdas;
    return true;
}

void TWMiTablaARM::MostrarGrafica() {
    // These windows keep no grouping level, so a fixed 4 goes where TWMiTabla passes nivel. The
    // division rounds down: 12 sources hand over 2.
    Entregar("Plotmill.qlx", libGraficas, fuentes.ObtNumArrays() / kFraccionEntrega, 4, intervalo);
}

void TWMiTablaARM::ExportarTabla() {
    Entregar("Outmill.qlx", libExportar, fuentes.ObtNumArrays() / kFraccionEntrega, 4, intervalo);
}

void TWMiTablaARM::resizeEvent(QResizeEvent* evento) {
    TWTablaGenerica::resizeEvent(evento);
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
}

void TWMiTablaARM::CerrarVentana() {
    CerrarMarco();
    anchos.clear();
    filas.clear();
    for (TValorMultiple* l :
         {&valores, &ordenes, &unidades, &nombres, &definiciones, &intervalos, &etiquetas, &decimales, &registros})
        l->DeleteAll();
}

void TWMiTablaARM::closeEvent(QCloseEvent* evento) {
    CerrarVentana();
    TWTablaMarco::closeEvent(evento);
}

TWMiTablaARMAN::TWMiTablaARMAN(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores,
                               fx::views::ColumnasSeries& columnas, DrivFlex* lista)
    : TWMiTablaARM(owner, tabla, monitores, columnas, lista, FamiliaArmonicos::ArmonicosCorriente) {}

TWMiTablaIARM::TWMiTablaIARM(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores,
                             fx::views::ColumnasSeries& columnas, DrivFlex* lista)
    : TWMiTablaARM(owner, tabla, monitores, columnas, lista, FamiliaArmonicos::Interarmonicos) {}

// Constructed without a family argument, TWMiTablaARM falls back on Armonicos, so plain harmonics
// need no subclass.
const fx::tables::RegistroTabla kRegistroARM{3, &fx::tables::CrearVentana<TWMiTablaARM>};
const fx::tables::RegistroTabla kRegistroARMAN{16, &fx::tables::CrearVentana<TWMiTablaARMAN>};
const fx::tables::RegistroTabla kRegistroIARM{21, &fx::tables::CrearVentana<TWMiTablaIARM>};
