/*
 * Shows one row per flicker record, with a Plt for each series worked out when the row is drawn.
 * The constructor merges the series into common rows and keeps each one's values and flags in pst,
 * all of the same length. The settings come from the caller's record or from the user's stored
 * ones, and are read again for each row, so changing them needs only a reload of the rows.
 * Hand-over records carry the same settings in the positions where the constructor reads them.
 */
#include "views/tables/TWMiTablaPLT.h"

#include "framework/driver/DrivFlex.h"
#include "framework/monitors/ServidorMonitores.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "views/shared/EntregaVistas.h"
#include "views/shared/FusionSeries.h"
#include "views/shared/PropiedadesEventos.h"
#include "views/shared/ReunionSeries.h"
#include "views/shared/RutinasVista.h"
#include "views/shared/forms/TWFlicker.h"
#include "views/tables/RegistroTablas.h"
#include "views/tables/TextosGridmill.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

// Gives 0 for a missing, non-finite or oversized value. The 2e9 limit lies below the int32_t
// maximum of 2147483647, so the cast is always defined; it drops the fraction, so 600.9 becomes
// 600.
int32_t entero(const std::vector<double>& v, size_t i) {
    if (i >= v.size() || !std::isfinite(v[i]) || std::fabs(v[i]) > 2e9) return 0;
    return static_cast<int32_t>(v[i]);
}

bool dialogoPorDefecto(QWidget* owner, AjustesPlt& a) {
    // The dialog's texts, with the plug-in's own OK, Cancel and warning title.
    static constexpr int32_t kPropios[] = {1310, 1320, fx::tables::kTextoAviso};
    // Static because entradas keeps c_str() pointers into these strings: they must outlive the
    // table and never be changed. They are read once, the first time the dialog opens.
    static const std::vector<std::string> propios = [] {
        std::vector<std::string> t;
        for (int32_t id : kPropios)
            t.push_back(fx::tables::textosGridmill().text(id));
        return t;
    }();
    static const std::vector<fx::strings::Entry> entradas = [] {
        std::vector<fx::strings::Entry> e = fx::views::textosFlicker();
        for (size_t i = 0; i < propios.size(); ++i)
            e.push_back({kPropios[i], propios[i].c_str()});
        return e;
    }();
    static const fx::strings::Table textos("Gridmill.qlx", entradas.data(), entradas.size());
    // The dialog starts from copies of the three values, and a is written only on acceptance.
    TWFlicker d(owner, a.maximo, a.ventana, a.descartar, textos);
    if (d.exec() != QDialog::Accepted) return false;
    a = {d.DameMaximo(), d.DameVentana(), d.DameDescartar()};
    return true;
}

} // namespace

// Replaceable like any function object; Propiedades does nothing when it is empty.
std::function<bool(QWidget*, AjustesPlt&)> TWMiTablaPLT::dialogoPlt = dialogoPorDefecto;

TWMiTablaPLT::TWMiTablaPLT(QWidget* owner, DrivFlex* tabla_, ServidorMonitores* monitores_,
                           fx::views::ColumnasSeries& c, DrivFlex* listaDrivers_)
    : TWTablaMarco(owner, tabla_, monitores_, listaDrivers_) {
    using namespace fx::views;
    setObjectName(QStringLiteral("WMiTablaPLT"));
    resize(538, 371);
    MostrarPropiedades();

    numSeries = c[kValores].ObtNumArrays();
    // The status bytes move with their records, so that each flag stays on its own row.
    numPuntos = FusionarSeries(&c[kTiempos], &c[kValores], &c[kIntervalos], &c[kEtiquetas]);
    datos = std::make_unique<fx::tables::DatosTabla>(fx::tables::DatosTabla::DeListas(
        fx::tables::ReglaColumnas::Generica, c[kTiempos], c[kValores], c[kUnidades], c[kNombres], c[kDecimales],
        c[kIntervalos], numPuntos));
    // From here the row count is that of datos, and the arrays below are sized to it.
    numPuntos = datos->NumFilas();
    for (int i = 0; i < datos->NumSeries(); ++i) {
        const std::vector<double> def = DoblesEntrada(c[kDefiniciones], i);
        Pst p;
        p.valores = datos->Serie(i).valores;
        // CalcularPlt receives bare pointers, so values and flags must both reach numPuntos
        // entries: missing values become kSinDato and missing flags 0.
        p.valores.resize(static_cast<size_t>(numPuntos), kSinDato);
        p.marcas = MarcasEntrada(&c[kEtiquetas], i, static_cast<size_t>(numPuntos));
        p.marcas.resize(static_cast<size_t>(numPuntos), 0);
        p.decimales = datos->Serie(i).decimales;
        p.fase = entero(def, 11);
        // The period comes from the first series alone and serves for all of them, while the phase
        // is read per series.
        if (i == 0) periodo_s = entero(def, 2);
        pst.push_back(std::move(p));
    }
    std::vector<std::string> titulos{textos.text(fx::tables::kTextoFechaMuestra)};
    for (const std::string& t : datos->TitulosColumnas())
        titulos.push_back(t);
    PonerColumnas(titulos);
    anchos = datos->Anchos();

    nivel = ActualizarAgrupacion(5, nivel);
    numIntervalos = datos->NumPaginas();
    TomarFuentes(c[kFuentes]);
    std::vector<int32_t> primera;
    if (fuentes.ObtNumArrays() > 0) {
        fuentes.Posicionar(0);
        primera = fx::wordsOf(&fuentes);
    }
    // Words 5, 6 and 7 are the maximum, the window and the discard setting, as RegistroEntrega
    // writes them. A shorter record is padded with zeros: one of six words gets a window of 0,
    // hence no Plt. The resize also fixes the length that the test for the caller's state sees
    // below.
    if (primera.size() > 5) {
        primera.resize(8, 0);
        ajustes = {primera[5], primera[6], primera[7]};
    } else {
        LeerConfiguracionPlt();
    }
    PonerSubtitulo();
    LeerPropiedades();
    setWindowTitle(QString::fromStdString(datos->TituloVentana({}, textos.text(fx::tables::kTextoLista))));

    namespace r = fx::views::eventos::registro;
    // Both branches group with listo false, so a CargarTabla made meanwhile sets no rows; the
    // explicit load afterwards does, once the page is known.
    listo = false;
    if (primera.size() < static_cast<size_t>(r::kPalabrasEstado)) {
        AgruparComoObjeto(nivel);
        listo = true;
        CargarTabla(0);
    } else {
        AgruparComoLlamador(primera, *datos, nivel);
        listo = true;
        Redibujar(1);
    }
    ActualizarNavegacion();
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
    Mostrar();
}

// Shares CerrarVentana with closeEvent, so that cleanup can run twice on one window.
TWMiTablaPLT::~TWMiTablaPLT() { CerrarVentana(); }

// Defaults are set first and stay if the user's key cannot be opened.
void TWMiTablaPLT::LeerConfiguracionPlt() {
    ajustes = AjustesPlt{};
    const auto k = fx::settings::Key::create(fx::settings::Scope::User, TWFlicker::kClave);
    if (!k) return;
    for (auto [nombre, campo] : {std::pair{"MAXIMO", &ajustes.maximo}, std::pair{"VENTANA", &ajustes.ventana},
                                 std::pair{"IGNORAR", &ajustes.descartar}}) {
        // A value that is absent is written back with its default, so later openings find it.
        if (const auto v = k.readDword(nombre)) *campo = *v;
        else k.writeDword(nombre, *campo);
    }
}

std::string TWMiTablaPLT::DameSubtitulo() const { return Subtitulo->text().toStdString(); }

void TWMiTablaPLT::PonerSubtitulo() { Subtitulo->setText(QString::fromStdString(datos->Subtitulo(intervalo, textos))); }

// The argument is ignored because the columns never change after construction; only the row count
// of the page is set, and DameElemento supplies the contents.
void TWMiTablaPLT::CargarTabla(int32_t) {
    if (listo) PonerFilas(datos->ContarFilas(intervalo));
}

bool TWMiTablaPLT::DameElemento(int fila, Fila& f) {
    if (actualizando) return false;
    // Turns a row of the page into an index over all records, which the stamps, values and flags
    // share.
    const int s = datos->Punto(fila);
    if (s < 0 || s >= numPuntos) return false;
    const std::vector<TTiempo>& t = datos->Sellos();
    f.texto = TextoIntervalo(t[static_cast<size_t>(s)], -1, false, 0, false);
    f.imagen = kImagenFila;
    f.celdas.clear();
    // Without a period the record count of a window is unknown: no Plt.
    const int T = periodo_s > 0 ? ajustes.ventana / periodo_s : 0;
    // T is the number of records in a window, by integer division: a window of 7200 over a period
    // of 600 gives 12, and a window shorter than the period gives 0 and no Plt.
    for (const Pst& p : pst) {
        double plt = kSinDato;
        // Any result other than 1 counts as no value, whatever was left in plt.
        if (T > 0 && CalcularPlt(s, p.valores.data(), t.data(), T, p.marcas.data(), ajustes.descartar,
                                 ajustes.ventana, p.fase, &plt) != 1)
            plt = kSinDato;
        std::string texto = FormatearValor(plt, p.decimales);
        // The maximum is in thousandths, and -1 turns the mark off. With 800 the limit is 0.8; the
        // unrounded value is compared, so 0.8004 is marked even if it is shown as 0.80.
        if (plt != kSinDato && ajustes.maximo != -1 && plt > ajustes.maximo * 0.001) texto += " (*)";
        f.celdas.push_back(std::move(texto));
    }
    return true;
}

void TWMiTablaPLT::Redibujar(int32_t) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CargarTabla(0);
    PonerSubtitulo();
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
    QApplication::restoreOverrideCursor();
}

void TWMiTablaPLT::Agrupar(int argumento) {
    AgruparPaginas(*datos, argumento, nivel, [this] { return datos->Subtitulo(intervalo, textos); }, anchos);
}

// The dialog works on a copy, so a cancelled one leaves the settings in use untouched.
void TWMiTablaPLT::Propiedades() {
    AjustesPlt a = ajustes;
    if (!dialogoPlt || !dialogoPlt(this, a)) return;
    ajustes = a;
    CargarTabla(0);
}

// The source is cut or padded to three words, then the level, page and three settings follow,
// always eight in all. The constructor relies on this order. An index out of range gives an empty
// record.
std::vector<int32_t> TWMiTablaPLT::RegistroEntrega(int i) const {
    auto& f = const_cast<TValorMultiple&>(fuentes);
    if (i < 0 || i >= f.ObtNumArrays()) return {};
    f.Posicionar(i);
    std::vector<int32_t> w = fx::wordsOf(&f);
    w.resize(3, 0);
    w.insert(w.end(), {nivel, intervalo, ajustes.maximo, ajustes.ventana, ajustes.descartar});
    return w;
}

// The graphs and the export receive the same record, unlike the events-history table, which builds
// a different one for each.
void TWMiTablaPLT::MostrarGrafica() { EntregarRegistros("Plotmill.qlx", libGraficas, [this](int i) { return RegistroEntrega(i); }); }

void TWMiTablaPLT::ExportarTabla() { EntregarRegistros("Outmill.qlx", libExportar, [this](int i) { return RegistroEntrega(i); }); }

void TWMiTablaPLT::resizeEvent(QResizeEvent* evento) {
    TWTablaGenerica::resizeEvent(evento);
    DistribuirColumnas(static_cast<int>(anchos.size()), anchos.data());
}

// After this the widths are empty, so a late resize distributes zero columns.
void TWMiTablaPLT::CerrarVentana() {
    CerrarMarco();
    anchos.clear();
}

void TWMiTablaPLT::closeEvent(QCloseEvent* evento) {
    CerrarVentana();
    TWTablaMarco::closeEvent(evento);
}

const fx::tables::RegistroTabla kRegistroPLT{14, &fx::tables::CrearVentana<TWMiTablaPLT>};
