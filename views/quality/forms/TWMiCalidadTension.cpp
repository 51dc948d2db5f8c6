/*
 * Shows the results of a quality study on six tabs, a summary and five detail lists, with buttons
 * to step through periods, print, export and open the values behind a row. The constructor builds
 * the widgets, fills Estudio from the caller's arrays and runs the first calculation. After that
 * Estudio holds the shared state: parameters, limits and current period. CalcularEstudio turns it
 * into list rows, and each detail row carries a series index from which the double-click handlers
 * find its records. Changing period means setting Estudio.PeriodoActual first and then
 * recalculating. Closing saves the column shares and releases the study object and the viewers.
 */
#include "views/quality/forms/TWMiCalidadTension.h"

#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/ui/columns.h"
#include "platform/ui/icons.h"
#include "views/quality/DetalleCalidad.h"
#include "views/quality/ParametrosCalidad.h"
#include "views/quality/ResumenCalidad.h"
#include "views/quality/SeleccionCalidad.h"
#include "views/quality/ExportacionTexto.h"
#include "views/quality/FicheroNormas.h"
#include "views/quality/forms/TWValores.h"
#include "views/quality/forms/TextosValores.h"
#include "views/shared/forms/ImpresionCeldas.h"
#include "views/shared/forms/ImpresionPDF.h"
#include "views/shared/forms/TExpMenu.h"
#include "views/shared/forms/TextosFiltros.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <memory>
#include <numeric>
#include <optional>
#include <string>

namespace {

using fx::views::texto;

// Detail rows keep their verdict icon as a code under this role. The printout and the text export
// read it back to put "(*)" or "(?)" before the caption.
constexpr int kRolIcono = Qt::UserRole + 1;
// Command that closeEvent sends to the study object.
constexpr int kCerrar = 1234;

// Text ids for cells that have no figure, and for the pieces of a harmonics caption, which
// CalcularEstudio joins as word, order, Vn or In, phase word and phase number.
constexpr int kTxtSinDatos = 30614, kTxtSinFiltro = 30663, kTxtArmonico = 30659, kTxtVn = 30660,
              kTxtIn = 30661, kTxtFase = 30662;

// Study names and library texts are Windows-1252 while QString::fromStdString expects UTF-8.
// Without this step accented letters would come out garbled.
QString pantalla(const std::string& cp1252) {
    return QString::fromStdString(fx::strings::cp1252ToUtf8(cp1252));
}

// The number of decimals comes from study data or user settings, so it is forced into 0..15 before
// formatting.
QString numero(double v, int decimales) {
    return QString::fromStdString(fx::numbers::formatFixed(v, std::clamp(decimales, 0, 15)));
}

// Appends the arrays of origen to destino in their order, with element size, count and type. A
// null origen adds nothing. Reading moves the current position of origen, which ends on its last
// array.
void copiar(TValorMultiple* origen, TValorMultiple& destino) {
    if (!origen) return;
    for (int k = 0; k < origen->ObtNumArrays(); ++k) {
        origen->Posicionar(k);
        int talla = 0, cuenta = 0;
        const void* datos = origen->DamePuntero(&talla, &cuenta);
        destino.EntrarValor(datos, talla, cuenta, origen->DameTipo());
    }
}

// Name of variable i, or an empty string when i is out of range or the entry is null or not text.
// It leaves the position of nombres on i.
std::string nombre(TValorMultiple& nombres, int i) {
    if (i < 0 || i >= nombres.ObtNumArrays()) return {};
    nombres.Posicionar(i);
    const auto* t = static_cast<const char*>(nombres.DamePuntero());
    if (!t || nombres.DameTipo() != TIPO_TEXTO) return {};
    // The text may fill its bytes without a closing zero, so the length is bounded by DameBytes.
    return std::string(t, strnlen(t, nombres.DameBytes()));
}

// The text between the first "(" and the first ")".
std::string entreParentesis(const std::string& s) {
    // Both searches take the first match: "F1 (A) (B)" gives "A". A missing bracket, or a ")" that
    // comes before the "(", gives an empty string.
    const size_t a = s.find('('), c = s.find(')');
    return a != std::string::npos && c != std::string::npos && c > a ? s.substr(a + 1, c - a - 1)
                                                                     : std::string();
}

// Makes a flat, read-only list in which a click selects the whole row. It has no parent yet; the
// tab widget takes ownership when the constructor adds it as a page.
QTreeWidget* lista(const char* nombre, int columnas) {
    auto* l = new QTreeWidget;
    l->setObjectName(QString::fromLatin1(nombre));
    l->setRootIsDecorated(false);
    l->setColumnCount(columnas);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return l;
}

// A button shows its picture; its caption stays for the keyboard and for readers of the screen.
QToolButton* boton(QToolBar* barra, const char* nombre, const char* texto, const char* icono) {
    auto* b = new QToolButton(barra);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setText(QString::fromLatin1(texto));
    b->setIcon(fx::ui::icon(icono));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    barra->addWidget(b);
    return b;
}

constexpr const char* kClaveFluxara = "Software\\Tessaly\\Fluxara";

// A suite-wide display setting of distortion values, written by the units dialog; 0 when none.
int ajusteDistorsion(const char* nombre) {
    fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara);
    return k ? k.dword(nombre, 0) : 0;
}

// The widths the window itself gave a list, as against the user's (who may drag them since).
const char* const kAnchosPropios = "anchosPropios";
// The widths are packed as a QVariantList so that they can be kept in a dynamic property of the
// list and compared with it later.
QVariantList anchosDe(const QTreeWidget* l) {
    QVariantList a;
    for (int c = 0; c < l->columnCount(); ++c)
        a << l->columnWidth(c);
    return a;
}
// True while the widths are still those the window gave: either none were recorded, or the present
// ones equal the record. With {120, 80} recorded, a drag to {120, 95} makes it false, and the
// printout then follows the user's widths.
bool anchosPropios(const QTreeWidget* l) {
    const QVariant v = l->property(kAnchosPropios);
    return !v.isValid() || v.toList() == anchosDe(l);
}
// Call this after the window itself changes a width. Otherwise anchosPropios takes the change for
// a drag by the user.
void recordarAnchos(QTreeWidget* l) { l->setProperty(kAnchosPropios, anchosDe(l)); }

// A list's columns fit what they show when it is first filled, or take the shares [per mille] the user left them
// with (`partes`, empty when none are stored) over that width or the list's, the wider; later the widths the user
// gives them stay.
void ajustarUnaVez(QTreeWidget* l, const std::vector<int>& partes) {
    // The recorded widths also mark that the fit is done. An empty list returns before being
    // marked, so the first fill that brings rows still gets its fit.
    if (l->topLevelItemCount() == 0 || l->property(kAnchosPropios).isValid()) return;
    fx::ui::widenColumnsToContents(l);
    // With no stored shares the sizes differ and the content widths stand.
    if (static_cast<int>(partes.size()) == l->columnCount()) {
        int total = 0;
        for (int c = 0; c < l->columnCount(); ++c)
            total += l->columnWidth(c);
        total = std::max(total, l->viewport()->width() - 4);
        // Adding 500 before the division rounds to the nearest pixel. A total of 800 and a share
        // of 166 give 133300 / 1000 = 133, where plain division would give 132.
        for (int c = 0; c < l->columnCount(); ++c)
            l->setColumnWidth(c, (total * partes[static_cast<size_t>(c)] + 500) / 1000);
    }
    recordarAnchos(l);
}

// The stored column shares: the names' suffix, the first-use shares and those of a list of no width.
struct AnchosGuardados {
    // Ends the setting's name, after "C" and the column number.
    const char* sufijo;
    std::vector<int> porDefecto;
    std::vector<int> sinAncho;
};
// The order must match the arrays named listas in GuardarAnchosColumnas and PartesColumnas, since
// the index is what ties an entry to its list. The number of shares must equal the list's column
// count, or the stored widths are neither applied nor saved.
const AnchosGuardados kAnchosGuardados[] = {
    {"OUTRESULTADOS", {170, 170, 166, 166, 166, 166, 166}, {150, 100, 100, 100, 100, 100, 100}},
    {"OUT", {170, 166, 166, 166, 166, 166}, {170, 166, 166, 166, 166, 166}},
    {"OUTFLICKER", {200, 200, 200, 200, 200}, {200, 200, 200, 200, 200}},
    {"OUTARMONICOS", {200, 200, 200, 200, 200}, {200, 200, 200, 200, 200}},
    {"OUTARMONICOSIN", {200, 200, 200, 200, 200}, {200, 200, 200, 200, 200}},
    {"OUTDESEQUILIBRIO", {200, 200, 200, 200, 200}, {200, 200, 200, 200, 200}},
};
constexpr const char* kClaveCalidad = "Software\\Tessaly\\Fluxara\\CALIDAD";

// Columns are numbered from 1 in the settings: column 0 with suffix "OUT" is "C1OUT".
std::string nombreAncho(size_t columna, const char* sufijo) { return "C" + std::to_string(columna + 1) + sufijo; }

// The shares of the widths `w` over the shares `s` they had: unchanged when no column moved by more than 6 per
// mille, else the widths' own, rounded, adding up to 1000.
std::vector<int> capturarPartes(const std::vector<int>& w, std::vector<int> s, const std::vector<int>& sinAncho) {
    // The caller makes sure that w and s have the same length. The sum and the products are
    // 64-bit, so multiplying a width by 1000 cannot overflow.
    const int64_t total = std::accumulate(w.begin(), w.end(), int64_t{0});
    // A list of no width has no shares to measure and would make the divisions below divide by
    // zero.
    if (total <= 0) return sinAncho;
    const size_t n = w.size();
    bool movida = false;
    for (size_t i = 0; i < n; ++i) {
        // Difference in per mille between the present share and the earlier one. Widths 210 and
        // 190 against shares 500 and 500 give 525 - 500 = 25 and 475 - 500 = -25, so the columns
        // count as moved.
        const int64_t d = 1000 * int64_t{w[i]} / total - s[i];
        // Squaring drops the sign: d * d > 36 means more than 6 in either direction.
        movida = movida || d * d > 36;
    }
    // Small differences come from rounding shares to pixels and back. Keeping the old shares stops
    // them from drifting a little at each open and close.
    if (!movida) return s;
    int64_t resto = 1000;
    for (size_t i = 0; i < n; ++i) {
        const int64_t x = 1000 * int64_t{w[i]};
        // Rounds to the nearest: one more when the remainder is above half the total.
        s[i] = static_cast<int>(x / total + (x % total > total / 2 ? 1 : 0));
        resto -= s[i];
    }
    // Hands out what rounding left over, one per column. Three widths of 100 give 333 each, 999
    // together, so resto is 1 and column 1 becomes 334.
    for (; resto > 0; --resto)
        ++s[static_cast<size_t>(resto) % n];
    // The opposite case: widths 1001, 1001 and 998 round to 334, 334 and 333, which is 1001, so
    // resto is -1 and column 1 goes back to 333.
    for (; resto < 0; ++resto)
        --s[static_cast<size_t>(-resto) % n];
    return s;
}

// Looks for the MDI area in the owner itself, then among its children, then in the application's
// top-level windows. A null result makes the constructor leave the view as a window of its own.
QMdiArea* areaMdi(QWidget* propietario) {
    if (propietario) {
        if (auto* a = qobject_cast<QMdiArea*>(propietario)) return a;
        if (auto* a = propietario->findChild<QMdiArea*>()) return a;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = w->findChild<QMdiArea*>()) return a;
    return nullptr;
}

} // namespace

// The object may go away before this window does, so its handle is kept in calidad_ and the
// methods resolve it again with DrivFlex::fromHandle, checking for null, instead of using the raw
// pointers. The widgets are built before the data is loaded because ContarPeriodos,
// CalcularEstudio and PaginasChange already work on them.
TWMiCalidadTension::TWMiCalidadTension(QWidget* propietario, DrivFlex* calidad, TValorMultiple* valores,
                                       TValorMultiple* tiempos, TValorMultiple* tiemposRegistro,
                                       TValorMultiple* unidades, TValorMultiple* nombres,
                                       TValorMultiple* definiciones, TValorMultiple* decimales,
                                       TValorMultiple* marcasRegistro, TValorMultiple* parametros,
                                       bool tomarSeries)
    : QWidget(nullptr), Calidad(calidad), DriverCalidad(calidad), calidad_(calidad ? calidad->handle() : 0) {
    setObjectName(QStringLiteral("TWMiCalidadTension"));
    setMinimumSize(300, 200);
    resize(592, 343);
    auto* caja = new QVBoxLayout(this);
    auto* barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("Botones"));
    barra->setIconSize(QSize(22, 22));
    ExportBMP = boton(barra, "ExportBMP", "BMP", "image-x-generic");
    Portapapeles = boton(barra, "Portapapeles", "Clip", "edit-copy");
    Imprimir1 = boton(barra, "Imprimir", "Print", "document-print");
    barra->addSeparator();
    Configure = boton(barra, "Configure", "Cfg", "configure");
    barra->addSeparator();
    PreviousRudo = boton(barra, "PreviousRudo", "<<", "go-first");
    Previous = boton(barra, "Previous", "<", "go-previous");
    Next = boton(barra, "Next", ">", "go-next");
    NextRudo = boton(barra, "NextRudo", ">>", "go-last");
    barra->addSeparator();
    Group = boton(barra, "Group", "+", "list-add");
    Ungroup = boton(barra, "Ungroup", "-", "list-remove");
    barra->addSeparator();
    MegaConfig = boton(barra, "MegaConfig", "=", "view-list-details");
    Guardar = boton(barra, "Guardar", "TXT", "document-save");
    // The action has no picture on the bar. MegaConfig is the button for the same work and is
    // enabled along with it.
    Valores1 = new QAction(this);
    Valores1->setObjectName(QStringLiteral("Valores1"));
    addAction(Valores1);
    caja->addWidget(barra);
    Paginas = new QTabWidget(this);
    Paginas->setObjectName(QStringLiteral("Paginas"));
    ListaResultados = lista("ListaResultados", 7);
    Lista = lista("Lista", 6);
    ListaFlicker = lista("ListaFlicker", 5);
    ListaArmonicos = lista("ListaArmonicos", 5);
    ListaArmonicosIn = lista("ListaArmonicosIn", 5);
    ListaDesequilibrio = lista("ListaDesequilibrio", 5);
    // This order fixes the page numbers used in the rest of the class: 0 results, 1 voltage, 2
    // flicker, 3 and 4 harmonics of Vn and In, 5 unbalance. A new or moved tab means changing the
    // arrays and switches indexed by page too.
    for (QTreeWidget* l :
         {ListaResultados, Lista, ListaFlicker, ListaArmonicos, ListaArmonicosIn, ListaDesequilibrio})
        Paginas->addTab(l, QString());
    caja->addWidget(Paginas);
    LActual = new QLabel(this);
    LActual->setObjectName(QStringLiteral("LActual"));
    QFont negrita = LActual->font();
    negrita.setBold(true);
    LActual->setFont(negrita);
    caja->addWidget(LActual);
    connect(Previous, &QToolButton::clicked, this, &TWMiCalidadTension::PreviousClick);
    connect(Next, &QToolButton::clicked, this, &TWMiCalidadTension::NextClick);
    connect(PreviousRudo, &QToolButton::clicked, this, &TWMiCalidadTension::PreviousRudoClick);
    connect(NextRudo, &QToolButton::clicked, this, &TWMiCalidadTension::NextRudoClick);
    connect(ExportBMP, &QToolButton::clicked, this, &TWMiCalidadTension::Exportar1Click);
    connect(Portapapeles, &QToolButton::clicked, this, &TWMiCalidadTension::Portapapeles1Click);
    connect(Configure, &QToolButton::clicked, this, &TWMiCalidadTension::configurar1Click);
    auto* imprimir = new QAction(this);
    imprimir->setObjectName(QStringLiteral("imprimir1"));
    addAction(imprimir);
    connect(imprimir, &QAction::triggered, this, &TWMiCalidadTension::imprimir1Click);
    // The button triggers the action instead of the slot, so that both ways of printing pass
    // through one place. Guardar does the same with GuardarTXT.
    connect(Imprimir1, &QToolButton::clicked, imprimir, &QAction::trigger);
    connect(Group, &QToolButton::clicked, this, &TWMiCalidadTension::GroupClick);
    connect(Ungroup, &QToolButton::clicked, this, &TWMiCalidadTension::UngroupClick);
    // Connected after the tabs are in place: adding the first one emits currentChanged, and
    // PaginasChange needs LActual, which does not exist at that moment.
    connect(Paginas, &QTabWidget::currentChanged, this, &TWMiCalidadTension::PaginasChange);
    GuardarTXT = new QAction(this);
    GuardarTXT->setObjectName(QStringLiteral("GuardarTXT"));
    addAction(GuardarTXT);
    connect(GuardarTXT, &QAction::triggered, this, &TWMiCalidadTension::GuardarTXTClick);
    connect(Guardar, &QToolButton::clicked, GuardarTXT, &QAction::trigger);
    connect(Lista, &QTreeWidget::itemDoubleClicked, this, &TWMiCalidadTension::ListaDblClick);
    connect(ListaFlicker, &QTreeWidget::itemDoubleClicked, this, &TWMiCalidadTension::ListaFlickerDblClick);
    connect(ListaArmonicos, &QTreeWidget::itemDoubleClicked, this, &TWMiCalidadTension::ListaArmonicosDblClick);
    connect(ListaArmonicosIn, &QTreeWidget::itemDoubleClicked, this,
            &TWMiCalidadTension::ListaArmonicosInDblClick);
    connect(ListaDesequilibrio, &QTreeWidget::itemDoubleClicked, this,
            &TWMiCalidadTension::ListaDesequilibrioDblClick);
    connect(ListaResultados, &QTreeWidget::itemDoubleClicked, this, &TWMiCalidadTension::ListaResultadosDblClick);
    connect(Valores1, &QAction::triggered, this, &TWMiCalidadTension::Valores1Click);
    connect(MegaConfig, &QToolButton::clicked, this, &TWMiCalidadTension::MegaConfigClick);
    // The results list is left out because the values action stays disabled on its page.
    for (QTreeWidget* l : {Lista, ListaFlicker, ListaArmonicos, ListaArmonicosIn, ListaDesequilibrio})
        connect(l, &QTreeWidget::itemSelectionChanged, this, &TWMiCalidadTension::seleccionCambia);

    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Starting folder for saving pictures and PDF files; the home folder stands in when there is
    // no documents folder.
    carpetaGuardar = documentos.isEmpty() || !QDir(documentos).exists() ? QDir::homePath() : documentos;
    copiar(parametros, Estudio.Parametros);
    // With tomarSeries the values, both sets of times and the record marks are handed over through
    // Tomar instead of being entered array by array. The parameters, units, names, decimals and
    // definitions go through copiar in either case.
    auto pasar = [tomarSeries](TValorMultiple* origen, TValorMultiple& destino) {
        if (tomarSeries && origen)
            destino.Tomar(*origen);
        else
            copiar(origen, destino);
    };
    pasar(valores, Estudio.Valores);
    NumVariables = Estudio.Valores.ObtNumArrays();
    pasar(tiempos, Estudio.Tiempos);
    pasar(tiemposRegistro, Estudio.TiemposRegistro);
    copiar(unidades, Estudio.Unidades);
    copiar(nombres, Estudio.Nombres);
    copiar(decimales, Estudio.Decimales);
    copiar(definiciones, Estudio.Definiciones);
    pasar(marcasRegistro, Estudio.MarcasRegistro);

    // Must come before the first CalcularEstudio: the lists take the stored shares when they are
    // first filled, and ajustarUnaVez does not apply them a second time.
    LeerAnchosColumnas();
    Estudio.CalcularBloques();
    Estudio.Parametros.Posicionar(0);
    // Item 20 of the first parameter entry is the grouping. The count comes before CalcularEstudio
    // because that works on the current period.
    Estudio.NumPeriodos = ContarPeriodos(static_cast<int>(Estudio.Parametros.DameDouble(20)), true);
    // The headings first: the lists fit their columns to them, and to the rows, when first filled.
    PonerCabeceras();
    CalcularEstudio(true);
    MostrarPeriodo(Estudio.PeriodoActual);
    PonerCabeceras();
    CargarTextos();
    HabilitarIntervalos();
    PaginasChange();

    // Inside an MDI area the sub-window is deleted on close and takes this widget with it. Without
    // an area the widget has to delete itself. The Tag is set on whichever of the two is the outer
    // window.
    if (QMdiArea* area = areaMdi(propietario)) {
        QMdiSubWindow* sub = area->addSubWindow(this);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setProperty("Tag", kTagVista);
    } else {
        setAttribute(Qt::WA_DeleteOnClose);
        setProperty("Tag", kTagVista);
    }
}

TWMiCalidadTension::~TWMiCalidadTension() = default;

// Counts the periods for a grouping and shows the period label when there are at least two and the
// page is not the summary. The callers store the result in Estudio.NumPeriodos and call
// HabilitarIntervalos again, since the buttons depend on that field.
int TWMiCalidadTension::ContarPeriodos(int agrupacion, bool reiniciar) {
    Estudio.Parametros.Posicionar(0);
    const int n = Estudio.ContarPeriodos(agrupacion, reiniciar);
    const bool ver = n >= 2 && Paginas->currentIndex() != 0;
    LActual->setEnabled(ver);
    LActual->setVisible(ver);
    HabilitarIntervalos();
    return n;
}

// Brings the period and grouping buttons in line with Estudio. Periods count from 0 to
// UltimoPeriodo, so the backward buttons go off at 0 and the forward ones at the last. The summary
// page has no current period, hence no navigation there.
bool TWMiCalidadTension::HabilitarIntervalos() {
    const int k = Estudio.PeriodoActual;
    const bool navegar = Estudio.NumPeriodos >= 2 && Paginas->currentIndex() != 0;
    Previous->setEnabled(navegar && k != 0);
    PreviousRudo->setEnabled(navegar && k != 0);
    Next->setEnabled(navegar && k != Estudio.UltimoPeriodo);
    NextRudo->setEnabled(navegar && k != Estudio.UltimoPeriodo);
    const int c = fx::quality::DameAgrupacion(Estudio.Parametros);
    // The finest grouping has nowhere further to go, and neither has the ungrouped state in the
    // other direction. The click handlers would wrap around at those ends.
    Group->setEnabled(c != kHora);
    Ungroup->setEnabled(c != kSinAgrupar);
    // The unit each button leads to: Group one finer, Ungroup one coarser.
    static const int kFina[6] = {30719, 30720, 30721, 30722, 0, 1750};
    // Both tables are indexed by the present grouping and hold the text of the neighbouring one.
    // For c = 2, Group shows kFina[2] = 30721 and Ungroup shows kGruesa[2] = 30719, which is also
    // kFina[0], the text of grouping 1.
    static const int kGruesa[6] = {0, 1750, 30719, 30720, 30721, 0};
    // A grouping outside 0..5 would index past the tables, so the tips then keep their former
    // text.
    if (c >= 0 && c <= 5) {
        Group->setToolTip(c == kHora ? QString() : texto(30724) + QStringLiteral(" ") + texto(kFina[c]));
        Ungroup->setToolTip(c == kSinAgrupar ? QString()
                            : c == kAnyo     ? texto(30723)
                                             : texto(30733) + QStringLiteral(" ") + texto(kGruesa[c]));
    }
    return true;
}

// Common path of the four navigation buttons. The inner max keeps the upper bound from dropping
// below 0, since std::clamp is undefined when its bounds are crossed.
void TWMiCalidadTension::irA(int periodo) {
    // The actions may be called whatever their buttons show: the study has no period outside these.
    periodo = std::clamp(periodo, 0, std::max(0, Estudio.UltimoPeriodo));
    const fx::messages::Busy ocupado;
    // The period must be set first: the button states and the calculation both read it from
    // Estudio. The summary is not rebuilt, as its rows name their own periods and do not depend on
    // the one shown.
    Estudio.PeriodoActual = periodo;
    HabilitarIntervalos();
    CalcularEstudio(false);
    MostrarPeriodo(periodo);
}

void TWMiCalidadTension::PreviousClick() {
    irA(Estudio.PeriodoActual - 1);
}
void TWMiCalidadTension::NextClick() {
    irA(Estudio.PeriodoActual + 1);
}
void TWMiCalidadTension::PreviousRudoClick() {
    // Near the start the jump stops at the first period: from period 4 with a step of 10, max(-6,
    // 0) gives 0.
    irA(std::max(Estudio.PeriodoActual - Paso, 0));
}
void TWMiCalidadTension::NextRudoClick() {
    irA(std::min(Estudio.PeriodoActual + Paso, Estudio.UltimoPeriodo));
}

// Asks the study object for the next finer grouping and has it save its variables. Nothing is
// recalculated here; that is the work of Recalcular. Without a living study object the click does
// nothing.
void TWMiCalidadTension::GroupClick() {
    const int c = fx::quality::DameAgrupacion(Estudio.Parametros);
    DrivFlex* calidad = DrivFlex::fromHandle(calidad_);
    if (!calidad) return;
    // The six groupings form a ring, so 5 leads to 0 and 2 leads to 3.
    calidad->SetProperty(0, 2, (c + 1) % 6);
    calidad->SalvarVariables();
}

void TWMiCalidadTension::UngroupClick() {
    const int c = fx::quality::DameAgrupacion(Estudio.Parametros);
    DrivFlex* calidad = DrivFlex::fromHandle(calidad_);
    if (!calidad) return;
    // The same ring backwards: 3 leads to 2 and 0 leads to 5. The wrap is written out because a
    // remainder of -1 would stay negative.
    calidad->SetProperty(0, 2, c - 1 < 0 ? 5 : c - 1);
    calidad->SalvarVariables();
}

// Adapts the controls to the page now shown. On the summary the period label, the navigation
// buttons and the values action are turned off; on a detail page they depend on the number of
// periods and on the selection.
void TWMiCalidadTension::PaginasChange() {
    const int pagina = Paginas->currentIndex();
    if (Estudio.NumPeriodos > 1 && pagina != 0) {
        LActual->setVisible(true);
        LActual->setEnabled(true);
        HabilitarIntervalos();
    } else {
        LActual->setVisible(false);
        LActual->setEnabled(false);
        // HabilitarIntervalos is not called on this branch, so the buttons are turned off by hand.
        for (QToolButton* b : {Next, Previous, NextRudo, PreviousRudo})
            b->setEnabled(false);
    }
    if (pagina == 0) {
        Valores1->setVisible(false);
        Valores1->setEnabled(false);
        MegaConfig->setEnabled(false);
    } else {
        QTreeWidget* listas[] = {nullptr,           Lista, ListaFlicker, ListaArmonicos, ListaArmonicosIn,
                                 ListaDesequilibrio};
        // Each list keeps its own selection while hidden, so the state has to be worked out anew
        // when the page changes. Index 0 of the array is null, which the branch for page 0 keeps
        // from being used.
        const bool fila = pagina < 6 && !listas[pagina]->selectedItems().isEmpty();
        Valores1->setVisible(true);
        Valores1->setEnabled(fila);
        MegaConfig->setEnabled(fila);
    }
}

// Repeats the constructor's calculation after the parameters have changed. reiniciar is passed on
// to the period count. The headings are set again because they contain percentages taken from the
// parameters.
void TWMiCalidadTension::Recalcular(bool reiniciar) {
    const fx::messages::Busy ocupado;
    Estudio.NumPeriodos = ContarPeriodos(fx::quality::DameAgrupacion(Estudio.Parametros), reiniciar);
    CalcularEstudio(true);
    MostrarPeriodo(Estudio.PeriodoActual);
    HabilitarIntervalos();
    PonerCabeceras();
}

// Takes the jump of the double-arrow buttons as text. When EnteroCorto refuses it, the step, the
// tips and the stored setting stay as they were.
void TWMiCalidadTension::SetPaso(const char* t) {
    int v = 0;
    if (!fx::quality::EnteroCorto(t, v)) return;
    Paso = v;
    MostrarPaso();
    GuardarPaso();
}

void TWMiCalidadTension::MostrarPaso() {
    PreviousRudo->setToolTip(texto(30734) + QStringLiteral(" (-%1)").arg(Paso));
    NextRudo->setToolTip(texto(30735) + QStringLiteral(" (+%1)").arg(Paso));
}

// Reads the jump, 10 by default, and writes it back so that the setting exists from the first use
// on. A key created just now cannot hold a value yet, so it is not read.
void TWMiCalidadTension::LeerPaso() {
    Paso = 10;
    fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara);
    if (!k) return;
    if (!k.createdNow()) Paso = k.dword("PASOSCALIDAD", 10);
    k.writeDword("PASOSCALIDAD", Paso);
}

void TWMiCalidadTension::GuardarPaso() {
    if (fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara))
        k.writeDword("PASOSCALIDAD", Paso);
}

bool TWMiCalidadTension::CargarTextos() {
    ExportBMP->setToolTip(texto(30727));
    Portapapeles->setToolTip(texto(30728));
    Imprimir1->setToolTip(texto(fx::quality::kTxtImprimir));
    Configure->setToolTip(texto(30729));
    Previous->setToolTip(texto(30730));
    Next->setToolTip(texto(30731));
    Valores1->setText(texto(31702));
    // The tip takes the action's text without the "&" that marks its keyboard letter in a menu.
    MegaConfig->setToolTip(QString(Valores1->text()).remove(QLatin1Char('&')));
    GuardarTXT->setText(QStringLiteral("&Guardar"));
    Guardar->setToolTip(texto(31703));
    // The step has to be read before MostrarPaso, which writes it into the tips as (-10) and
    // (+10).
    LeerPaso();
    MostrarPaso();
    return true;
}

void TWMiCalidadTension::MostrarPeriodo(int periodo) {
    const std::string t =
        TextoPeriodo(Estudio, periodo, [](int id) { return fx::views::textosLibreria().text(id); });
    LActual->setText(pantalla(t));
}

// Read from the settings at each call, so a change made in the units dialog shows at the next
// calculation. CalcularEstudio takes 0 as not set and other values as the number of decimals plus
// one.
int TWMiCalidadTension::DameDecimalesDistorsion() const {
    return ajusteDistorsion("DECIMALESDISTORSION");
}

int TWMiCalidadTension::DameUnidadDistorsion() const {
    return ajusteDistorsion("UNIDADDISTORSION");
}

// Returns row number contador, making it when the list is shorter, and moves the counter on.
// Existing rows are reused, so stepping through periods keeps the selection and the scroll
// position.
QTreeWidgetItem* TWMiCalidadTension::fila(QTreeWidget* l, int& contador) {
    QTreeWidgetItem* item = l->topLevelItem(contador);
    if (!item) item = new QTreeWidgetItem(l);
    ++contador;
    return item;
}

// Fills one row. dato is the series index that the double-click handlers read back from
// Qt::UserRole, and columnas starts at column 1, after the caption.
void TWMiCalidadTension::escribir(QTreeWidgetItem* item, const QString& titulo, int icono, int dato,
                                  const QStringList& columnas) {
    item->setText(0, titulo);
    item->setData(0, kRolIcono, icono);
    item->setData(0, Qt::UserRole, dato);
    for (int j = 0; j < columnas.size(); ++j)
        item->setText(j + 1, columnas[j]);
}

// Removes rows left from a longer earlier fill. takeTopLevelItem only detaches the row, so it has
// to be deleted here.
void TWMiCalidadTension::recortar(QTreeWidget* l, int filas) {
    while (l->topLevelItemCount() > filas)
        delete l->takeTopLevelItem(filas);
}

// Recalculates the detail lists for Estudio.PeriodoActual, and the summary too when resumen is
// set. It loads the limits, walks the study variables, writes a row per result into the list of
// its block, and finally cuts the surplus rows and fits the columns.
void TWMiCalidadTension::CalcularEstudio(bool resumen) {
    // The limits are dropped before the filter is loaded, so that those of the former filter do
    // not stay in force.
    Estudio.QuitarLimites();
    // DameDouble reads from the entry last positioned, and other methods move that position. Entry
    // 2 belongs to the harmonics: item 2 chooses the filter and item 3 the order of the rows.
    Estudio.Parametros.Posicionar(2);
    const int filtro = static_cast<int>(Estudio.Parametros.DameDouble(2));
    const int orden = static_cast<int>(Estudio.Parametros.DameDouble(3));
    Estudio.CargarFiltro(filtro);
    // A damaged filter file is told once, not at every period step.
    if (Estudio.FiltrosDanyados && !filtrosAvisados_) {
        filtrosAvisados_ = true;
        fx::messages::show(kNormasDanyadas, "Error", fx::messages::Kind::Error);
    }
    const QString sinDatos = texto(kTxtSinDatos), sinFiltro = texto(kTxtSinFiltro);

    // Painting is off while the rows change and comes back in the last loop. The results list sees
    // to this itself in RellenarResultados.
    for (QTreeWidget* l : {Lista, ListaFlicker, ListaArmonicos, ListaArmonicosIn, ListaDesequilibrio})
        l->setUpdatesEnabled(false);
    if (resumen) RellenarResultados();

    // A verdict of 0 fails and 1 passes; other values mean that there was nothing to judge.
    auto icono = [](int32_t v) { return v == 0 ? kIconoFalla : v == 1 ? kIconoCumple : kIconoSinDatos; };
    auto estadistica = [&](double x, int d) { return x == kSinEstadistica ? sinDatos : numero(x, d); };
    // Next free row of each list. After the loop they are the numbers of rows written, which
    // recortar uses.
    int nTension = 0, nFlicker = 0, nArmonicos = 0, nArmonicosIn = 0, nDesequilibrio = 0;
    const int periodo = Estudio.PeriodoActual;
    const std::vector<int32_t>& fin = Estudio.FinBloques;
    for (const VariableEstudio& x : Estudio.VariablesEstudio()) {
        const int i = x.indice, bloque = x.bloque;
        const std::string n = nombre(Estudio.Nombres, i);
        int32_t v = 0;
        double maximo, minimo, media, dentro, percentil;
        int posicion = 0;
        if (bloque == kTension) {
            Estudio.Decimales.Posicionar(i);
            const int d = static_cast<int>(Estudio.Decimales.DameDouble(0));
            // When the calculation returns false the variable gets no row, and the counter does
            // not move.
            if (Estudio.CalcularTension(i, periodo, v, maximo, minimo, media, dentro, percentil, posicion))
                escribir(fila(Lista, nTension), pantalla(n), icono(v), i,
                         {estadistica(maximo, d), estadistica(minimo, d), estadistica(media, d),
                          estadistica(dentro, d), estadistica(percentil, d)});
        } else if (bloque == kFlicker) {
            std::string titulo = n;
            // The six characters are those of " (Pst)" with its leading space: "F1 L1 (Pst)"
            // becomes "F1 L1".
            if (const size_t p = titulo.find(" (Pst)"); p != std::string::npos) titulo.erase(p, 6);
            if (Estudio.CalcularFlicker(i, periodo, v, maximo, minimo, dentro, percentil, posicion))
                escribir(fila(ListaFlicker, nFlicker), pantalla(titulo), icono(v), i,
                         {estadistica(maximo, 2), estadistica(minimo, 2), estadistica(dentro, 1),
                          estadistica(percentil, 2)});
        } else if (bloque == kDesequilibrio) {
            if (Estudio.CalcularDesequilibrio(i, periodo, v, maximo, minimo, dentro, percentil, posicion))
                escribir(fila(ListaDesequilibrio, nDesequilibrio), pantalla(n), icono(v), i,
                         {estadistica(maximo, 3), estadistica(minimo, 3), estadistica(dentro, 1),
                          estadistica(percentil, 3)});
        } else if (bloque == kArmonicos) {
            // The harmonics block starts at fin[1], and a group of 12 series advances this entry
            // by 2. With fin[1] = 9 and i = 21 it is 9 + 12 / 6 = 11. armonicos reaches its times
            // by the same formula. Orders beyond kOrdenesSerie are not shown.
            const int ordenes =
                std::min(Estudio.DameNumArmonicos(fin[1] + (i - fin[1]) / 6, i), kOrdenesSerie);
            ResultadoArmonicos r;
            if (Estudio.CalcularArmonicos(i, periodo, r, false, posicion)) {
                const int d = DameDecimalesDistorsion();
                // Decimals of the distortion rows: a setting of 0 means none was chosen and gives
                // 2, while 1 gives 0 and 4 gives 3.
                const int M = d == 0 ? 2 : d - 1;
                const QString base = pantalla(entreParentesis(n));
                // Side 0 is Vn and side 1 is In. In the result arrays a side takes 150 places,
                // three phases of 50 orders, and the In side follows the Vn one.
                for (int lado = 0; lado < 2; ++lado) {
                    QTreeWidget* l = lado == 0 ? ListaArmonicos : ListaArmonicosIn;
                    int& contador = lado == 0 ? nArmonicos : nArmonicosIn;
                    const double* limites =
                        lado == 0 ? Estudio.LimitesArmonicosVn : Estudio.LimitesArmonicosIn;
                    for (int r0 = 0; r0 < 150; ++r0) {
                        // With orden 0 the three phases of an order stand together; otherwise a
                        // phase lists its orders in a run. For r0 = 4 the first way gives 1 * 50 +
                        // 1 = 51, phase 2 of order 3, and the second gives 4, phase 1 of order 6.
                        const int indice = (orden == 0 ? (r0 % 3) * 50 + r0 / 3 : r0) + lado * 150;
                        // Skips the orders that the series does not hold. With 40 orders the
                        // positions 40 to 49 of each phase fall out, and order 41 is the last one
                        // shown.
                        if (indice % 50 >= ordenes) continue;
                        const int32_t ver = r.veredictosOrden[indice];
                        const double limite = limites[indice % 50];
                        const bool valido = ver == 0 || ver == 1;
                        const EstadisticaSerie& e = r.estadisticasOrden[indice];
                        const QString titulo = base + QStringLiteral(" (") +
                                               QStringLiteral("%1 %2 %3 %4 %5")
                                                   .arg(texto(kTxtArmonico))
                                                   .arg(indice % 50 + 2)
                                                   .arg(texto(lado == 0 ? kTxtVn : kTxtIn))
                                                   .arg(texto(kTxtFase))
                                                   .arg((indice / 50) % 3 + 1) +
                                               QStringLiteral(")");
                        // The share within the limit needs both a verdict and a limit. A missing
                        // verdict is told before a missing limit, so the no-filter text appears
                        // only where data exist.
                        const QString cuota = valido && limite != kLimiteNoDefinido ? numero(e.dentro, 1)
                                              : ver == kSinVeredicto                ? sinDatos
                                              : limite == kLimiteNoDefinido         ? sinFiltro
                                                                                    : sinDatos;
                        // Without a limit the row gets the no-data icon even when its figures are
                        // valid. Its index is the spectrum's series: 0 to 2 above i for Vn, 3 to 5
                        // for In.
                        escribir(fila(l, contador), titulo,
                                 limite != kLimiteNoDefinido && valido ? icono(ver) : kIconoSinDatos,
                                 i + indice / 50,
                                 {valido ? numero(e.maximo, 2) : sinDatos,
                                  valido ? numero(e.minimo, 2) : sinDatos, cuota,
                                  valido ? numero(e.percentil, 2) : sinDatos});
                    }
                    // The three distortion rows follow the orders, k = 0..2 for Vn and 3..5 for
                    // In. Their series lie 6 places after the spectra, which is how armonicos
                    // tells them apart. Together with the orders they keep the rows in groups of
                    // three.
                    for (int k = lado * 3; k < lado * 3 + 3; ++k) {
                        const int32_t ver = r.veredictosTHD[k];
                        const bool valido = ver == 0 || ver == 1;
                        const EstadisticaSerie& e = r.estadisticasTHD[k];
                        // The unit setting chooses between two runs of six captions, one for each
                        // k.
                        const int id = (DameUnidadDistorsion() != 0 ? 30698 : 30653) + k;
                        escribir(
                            fila(l, contador), base + QStringLiteral(" (") + texto(id) + QStringLiteral(")"),
                            icono(ver), i + 6 + k,
                            {valido ? numero(e.maximo, M) : sinDatos, valido ? numero(e.minimo, M) : sinDatos,
                             valido ? numero(e.dentro, 1) : sinDatos,
                             valido ? numero(e.percentil, M) : sinDatos});
                    }
                }
            }
        }
    }
    recortar(Lista, nTension);
    recortar(ListaFlicker, nFlicker);
    recortar(ListaArmonicos, nArmonicos);
    recortar(ListaArmonicosIn, nArmonicosIn);
    recortar(ListaDesequilibrio, nDesequilibrio);
    // The harmonics rows differ only at the end of their names (order, phase): they show whole.
    for (QTreeWidget* l : {ListaArmonicos, ListaArmonicosIn}) {
        l->setTextElideMode(Qt::ElideMiddle);
        // Asked before the resize, because afterwards the caption column may differ from the
        // record through no act of the user.
        const bool propios = anchosPropios(l);
        l->resizeColumnToContents(0);
        // The record is renewed only if there was one. On the first fill it must stay absent, or
        // ajustarUnaVez would take the list as already fitted and ignore the stored shares.
        if (propios && l->property(kAnchosPropios).isValid()) recordarAnchos(l);
    }
    for (QTreeWidget* l : {Lista, ListaFlicker, ListaArmonicos, ListaArmonicosIn, ListaDesequilibrio}) {
        ajustarUnaVez(l, PartesColumnas(l));
        l->setUpdatesEnabled(true);
    }
}

// Rebuilds the summary from nothing instead of reusing rows. No icon code is stored, so the text
// export writes these rows without a mark.
void TWMiCalidadTension::RellenarResultados() {
    ListaResultados->setUpdatesEnabled(false);
    ListaResultados->clear();
    const std::vector<FilaResumen> filas =
        CalcularResumen(Estudio, [](int id) { return fx::views::textosLibreria().text(id); });
    for (const FilaResumen& f : filas) {
        auto* item = new QTreeWidgetItem(ListaResultados);
        item->setText(0, pantalla(f.nombre));
        item->setText(1, pantalla(f.periodo));
        for (int m = 0; m < 5; ++m)
            item->setText(2 + m, pantalla(f.columnas[m]));
    }
    ajustarUnaVez(ListaResultados, PartesColumnas(ListaResultados));
    ListaResultados->setUpdatesEnabled(true);
}

// Sets the window title, the column headings and the tab captions. It moves through the parameter
// entries and leaves Estudio.Parametros on the last one, so callers must position it again before
// reading.
void TWMiCalidadTension::PonerCabeceras() {
    setWindowTitle(texto(30604));
    Estudio.Parametros.Posicionar(0);
    int P[4];
    for (int u = 0; u < 4; ++u) {
        Estudio.Parametros.Posicionar(u);
        // Item 1 of each entry is the percentage of the percentile column: 95 makes that heading
        // end in "95%". The two harmonics lists share entry 2.
        P[u] = static_cast<int>(Estudio.Parametros.DameDouble(1));
    }
    auto por = [&](int id, int p) { return texto(id) + QString::number(p) + QStringLiteral("%"); };
    const QString variable = texto(30608);
    Lista->setHeaderLabels(
        {variable, texto(30616), texto(30617), texto(30618), texto(30644), por(30652, P[0])});
    ListaFlicker->setHeaderLabels({variable, texto(30625), texto(30626), texto(30645), por(30647, P[1])});
    for (QTreeWidget* l : {ListaArmonicos, ListaArmonicosIn})
        l->setHeaderLabels({variable, texto(30649), texto(30650), texto(30651), por(30652, P[2])});
    ListaDesequilibrio->setHeaderLabels(
        {variable, texto(30687), texto(30688), texto(30689), por(30690, P[3])});
    ListaResultados->setHeaderLabels(
        {texto(30607), texto(30640), texto(30637), texto(30638), texto(30632), texto(30738), texto(30691)});
    const QString porcentaje = QStringLiteral(" (") + texto(50550) + QStringLiteral(")");
    Paginas->setTabText(0, texto(30639));
    Paginas->setTabText(1, texto(30623) + QStringLiteral(" (") + texto(50517) + QStringLiteral(")"));
    Paginas->setTabText(2, texto(30624) + QStringLiteral(" (") + texto(50577) + QStringLiteral(")"));
    Paginas->setTabText(3, texto(30737) + porcentaje);
    Paginas->setTabText(4, texto(30736) + porcentaje);
    Paginas->setTabText(5, texto(30686) + porcentaje);
}

// The study object is returned with one reference added, which the caller has to give back. The
// result is null once the object is gone.
void* TWMiCalidadTension::DameCalidad() {
    DrivFlex* calidad = DrivFlex::fromHandle(calidad_);
    if (calidad) calidad->IncRef();
    return calidad;
}

// destino 0 writes a BMP file and 1 fills the clipboard; other values return false. grab renders
// the widget itself, so windows lying over it do not appear in the picture.
bool TWMiCalidadTension::CopiarImagen(int destino, const std::string& fichero) {
    const QPixmap imagen = grab();
    if (destino == 0) return imagen.save(QString::fromStdString(fichero), "BMP");
    if (destino == 1) {
        QApplication::clipboard()->setPixmap(imagen);
        return true;
    }
    return false;
}

void TWMiCalidadTension::Exportar1Click() {
    QString nombre =
        QFileDialog::getSaveFileName(this, QString(), carpetaGuardar, QStringLiteral("BMP (*.BMP *.bmp)"));
    if (nombre.isEmpty()) return;
    repaint();
    // Only the file's own name decides: a dot in a folder name is no extension.
    if (!QFileInfo(nombre).fileName().contains(QLatin1Char('.'))) nombre += QStringLiteral(".BMP");
    if (QFileInfo::exists(nombre) && !fx::messages::askYesNo(fx::views::textosLibreria().text(30726),
                                                             fx::views::textosLibreria().text(400)))
        return;
    if (!CopiarImagen(0, nombre.toStdString()))
        fx::messages::show(fx::views::textosLibreria().text(30739) + " " + nombre.toStdString(),
                           fx::views::textosLibreria().text(300), fx::messages::Kind::Error);
}

void TWMiCalidadTension::Portapapeles1Click() {
    CopiarImagen(1, std::string());
}

void TWMiCalidadTension::configurar1Click() {
    // The library is loaded at the first use and then kept until closeEvent, because the viewers
    // opened here come from its factory.
    if (!LibreriaVisores) LibreriaVisores = fx::loader::Library::load("Lensdock.qlx");
    auto fabrica = LibreriaVisores
                       ? LibreriaVisores.entry<std::remove_pointer_t<FabricaVisor>>(kSimboloFabrica)
                       : nullptr;
    if (!fabrica) {
        const fx::strings::Table& t = fx::views::textosLibreria();
        TSYExcepcion::LanzarExcepcion(t.text(0).c_str(), 11, t.text(31510).c_str(), t.text(30725).c_str());
    }
    DrivFlex* visor =
        fabrica(nullptr, parentWidget() ? parentWidget() : this, 5, DrivFlex::fromHandle(calidad_));
    if (!visor) return;
    TValorMultiple r;
    const std::string titulo = fx::views::textosLibreria().text(30732);
    Comando c402(402);
    // The length counts the closing zero, so the viewer receives a complete C string.
    const TValor t(titulo.c_str(), 1, static_cast<int>(titulo.size() + 1), TIPO_TEXTO);
    c402.EntrarParam(&t);
    visor->ProgCom(&c402, &r, 0, nullptr);
    // The study object has one page for both harmonics tabs.
    static const int32_t kPagina[6] = {0, 1, 2, 3, 3, 4};
    const int32_t pagina = kPagina[std::clamp(Paginas->currentIndex(), 0, 5)];
    Comando c405(405);
    const TValor v(&pagina, 4, 1, TIPO_ENTERO);
    c405.EntrarParam(&v);
    visor->ProgCom(&c405, &r, 0, nullptr);
    // Remembered so that closeEvent can delete the viewer before the library is let go.
    VisoresConfiguracion.push_back(visor);
}

// Loads the stored column shares, taking a list's shares whole or not at all. If one is missing or
// outside 0..1000 the list's entry stays empty, and its columns then simply fit their contents.
void TWMiCalidadTension::LeerAnchosColumnas() {
    // Sized before the key is opened, so that without stored settings the lists still find an
    // entry, an empty one.
    partesColumnas_.assign(std::size(kAnchosGuardados), {});
    const auto k = fx::settings::Key::open(fx::settings::Scope::User, kClaveCalidad);
    if (!k) return;
    for (size_t l = 0; l < std::size(kAnchosGuardados); ++l) {
        const AnchosGuardados& a = kAnchosGuardados[l];
        std::vector<int> partes;
        for (size_t c = 0; c < a.porDefecto.size(); ++c) {
            const std::optional<int32_t> v = k.readDword(nombreAncho(c, a.sufijo));
            if (!v || *v < 0 || *v > 1000) break;
            partes.push_back(*v);
        }
        if (partes.size() != a.porDefecto.size()) continue;
        // A seventh results column stored as nothing takes the sixth's share.
        if (l == 0 && partes[6] == 0) partes[6] = partes[5];
        partesColumnas_[l] = std::move(partes);
    }
}

// Writes the shares of the present widths. The comparison is with what was loaded, or with the
// first-use shares when nothing was, so columns that hardly moved are written back unchanged.
void TWMiCalidadTension::GuardarAnchosColumnas() {
    const auto k = fx::settings::Key::create(fx::settings::Scope::User, kClaveCalidad);
    if (!k) return;
    const QTreeWidget* listas[] = {ListaResultados, Lista, ListaFlicker, ListaArmonicos, ListaArmonicosIn,
                                   ListaDesequilibrio};
    for (size_t l = 0; l < std::size(kAnchosGuardados); ++l) {
        const AnchosGuardados& a = kAnchosGuardados[l];
        std::vector<int> w;
        for (int c = 0; c < listas[l]->columnCount(); ++c)
            w.push_back(listas[l]->columnWidth(c));
        const std::vector<int>& antes = l < partesColumnas_.size() && !partesColumnas_[l].empty()
                                            ? partesColumnas_[l]
                                            : a.porDefecto;
        // capturarPartes walks both vectors with one index and needs them equally long.
        if (w.size() != antes.size()) continue;
        const std::vector<int> partes = capturarPartes(w, antes, a.sinAncho);
        for (size_t c = 0; c < partes.size(); ++c)
            k.writeDword(nombreAncho(c, a.sufijo), partes[c]);
    }
}

// Shares loaded for a list, or an empty vector for an unknown one. The empty vector is static
// because the result is returned by reference.
const std::vector<int>& TWMiCalidadTension::PartesColumnas(const QTreeWidget* lista) const {
    static const std::vector<int> kNinguna;
    const QTreeWidget* listas[] = {ListaResultados, Lista, ListaFlicker, ListaArmonicos, ListaArmonicosIn,
                                   ListaDesequilibrio};
    for (size_t l = 0; l < std::size(listas) && l < partesColumnas_.size(); ++l)
        if (listas[l] == lista) return partesColumnas_[l];
    return kNinguna;
}

// Only the first close saves the widths and sends the command to the study object. Later close
// events find cerrada_ set and nothing left to release.
void TWMiCalidadTension::closeEvent(QCloseEvent* e) {
    if (!cerrada_) GuardarAnchosColumnas();
    // The study object goes once its window does: the monitor server deletes it later.
    DrivFlex* calidad = cerrada_ ? nullptr : DrivFlex::fromHandle(calidad_);
    // Set before the command goes out, so that a close event arriving while the study object
    // handles it does not send the command again.
    cerrada_ = true;
    Calidad = DriverCalidad = nullptr;
    if (calidad) {
        Comando c(kCerrar);
        TValorMultiple r;
        calidad->ProgCom(&c, &r, 0, nullptr);
    }
    // The viewers go before their library, the last opened first.
    while (!VisoresConfiguracion.empty()) {
        DrivFlex* v = VisoresConfiguracion.back();
        VisoresConfiguracion.pop_back();
        delete v;
    }
    LibreriaVisores = fx::loader::Library();
    QWidget::closeEvent(e);
}

void TWMiCalidadTension::imprimir1Click() {
    Imprimir();
}

void TWMiCalidadTension::Imprimir() {
    QPrinter impresora(QPrinter::HighResolution);
    // No printer: the report goes to a PDF file.
    if (!fx::quality::ElegirImpresora(this, impresora, carpetaGuardar)) return;
    ImprimirEn(impresora);
}

// Paginar draws the report and returns its number of pages. It is handed over as a function that
// takes the total, and it numbers the pages only when that total is above 0.
void TWMiCalidadTension::ImprimirEn(QPrinter& impresora) {
    impresora.setDocName(windowTitle());
    const fx::strings::Table& t = fx::views::textosLibreria();
    ImprimirPaginado(impresora, t.text(30739), t.text(300),
                     [this](QPainter& p, QPrinter& i, int total) { return Paginar(p, i, total); });
}

namespace {
constexpr int kLetraMinima = 5; // [pt] the smallest letter the report's list is printed in
} // namespace

// Prints the title, the study's description, the period, the criteria and then the rows of the
// list on the current tab, breaking pages between rows. The pages printed are returned.
int TWMiCalidadTension::Paginar(QPainter& p, QPrinter& impresora, int total) {
    RangoImpresion rango(p, impresora);
    const int pw = impresora.width(), ph = impresora.height();
    // The margin is 8 per cent on each side. A page 5000 wide leaves W = 5000 - 800 = 4200, and
    // the origin moves to 400.
    const int W = pw - (pw * 8 * 2) / 100, H = ph - (ph * 8 * 2) / 100;
    p.translate(pw * 8 / 100, ph * 8 / 100);
    QFont fuente(QStringLiteral("Sans"));
    fuente.setPointSize(8);
    p.setFont(fuente);
    CeldaImpresion celda;
    celda.ancho = W;
    const EspaciadoImpresion espaciado;
    const int pestanya = Paginas->currentIndex();
    DrivFlex* calidad = DrivFlex::fromHandle(calidad_);
    ImprimirCelda(p, windowTitle(), celda, espaciado, true, true, 0);
    celda.y += celda.alto;
    ImprimirCelda(p, calidad ? pantalla(calidad->Descripcion()) : QString(), celda, espaciado, false, true,
                  0);
    celda.y += celda.alto;
    // The summary covers several periods, so its report carries no line for the current one.
    if (pestanya > 0) {
        ImprimirCelda(p, LActual->text(), celda, espaciado, false, true, 0);
        celda.y += celda.alto;
    }
    celda.y += celda.alto;
    // Criteria printed for each tab: all four magnitudes for the summary and the tab's own
    // otherwise. The two harmonics tabs share theirs.
    static const std::vector<int> kResumenes[6] = {{kTension, kFlicker, kArmonicos, kDesequilibrio},
                                                   {kTension},
                                                   {kFlicker},
                                                   {kArmonicos},
                                                   {kArmonicos},
                                                   {kDesequilibrio}};
    for (int m : kResumenes[std::clamp(pestanya, 0, 5)]) {
        ImprimirResumen(p, m, celda, espaciado);
        celda.y += celda.alto;
    }
    celda.y += celda.alto;
    QTreeWidget* listas[] = {ListaResultados,   Lista, ListaFlicker, ListaArmonicos, ListaArmonicosIn,
                             ListaDesequilibrio};
    QTreeWidget* lista = listas[std::clamp(pestanya, 0, 5)];
    // Words too long for the page's width together: the list in a smaller letter rather than cut words.
    for (int puntos = 8;; --puntos) {
        fuente.setPointSize(puntos);
        p.setFont(fuente);
        bool caben = true;
        // Kept in the member so that CeldasFila does not measure the whole list again for each
        // row. It is cleared at the end, because a later print may have another list or printer.
        anchosImpresion = AnchosImpresion(p, lista, espaciado, W, &caben);
        if (caben || puntos <= kLetraMinima) break;
    }
    int pagina = 1;
    // The number in the bottom margin.
    auto numerar = [&] {
        if (total > 0) NumerarPagina(p, QRect(0, ph - ph * 8 / 100, pw, ph * 8 / 100), pagina, total);
    };
    std::vector<int32_t> anchos;
    std::vector<QString> textos;
    // Row 0 is the heading and row n is the list's item n - 1, hence the <=. The heading is
    // printed once, at the top of the list.
    for (int fila = 0; fila <= lista->topLevelItemCount(); ++fila) {
        // A row goes whole onto the next page when its wrapped texts would run into the bottom margin.
        if (fila > 0 && celda.y > 0 && celda.y + CeldasFila(p, lista, fila, espaciado, W, anchos, textos) > H) {
            // The finished page gets its number before the next one starts, while pagina still
            // counts it. The test for celda.y > 0 above keeps a row taller than a page from
            // producing empty pages.
            numerar();
            rango.siguiente();
            ++pagina;
            celda.y = 0;
        }
        ImprimirFilaLista(p, lista, fila, celda, espaciado);
        celda.y += celda.alto;
    }
    numerar();
    anchosImpresion.clear();
    return pagina;
}

// Text of a cell as printed, with row 0 as the heading. Paper shows no icons, so the caption
// carries "(*)" for a failed row and "(?)" for one without data.
QString TWMiCalidadTension::TextoImpreso(QTreeWidget* l, int fila, int c) {
    QTreeWidgetItem* item = fila == 0 ? l->headerItem() : l->topLevelItem(fila - 1);
    QString t = item->text(c);
    if (fila > 0 && c == 0) {
        const int icono = item->data(0, kRolIcono).toInt();
        if (icono == kIconoFalla) t = QStringLiteral("(*) ") + t;
        if (icono == kIconoSinDatos) t = QStringLiteral("(?) ") + t;
    }
    return t;
}

// Finds the printed column widths from those on screen and from the texts, heading included. When
// caben is given, it reports whether the words fit without being cut.
std::vector<int> TWMiCalidadTension::AnchosImpresion(QPainter& p, QTreeWidget* l, const EspaciadoImpresion& espaciado,
                                                     int total, bool* caben) {
    const int columnas = l->columnCount();
    std::vector<int> pantalla;
    for (int c = 0; c < columnas; ++c)
        pantalla.push_back(l->columnWidth(c));
    // Widths the window fitted are not the user's: the printout follows the texts as for untouched columns.
    if (anchosPropios(l)) pantalla.assign(static_cast<size_t>(columnas), l->header()->defaultSectionSize());
    std::vector<std::vector<QString>> filas;
    for (int fila = 0; fila <= l->topLevelItemCount(); ++fila) {
        filas.emplace_back();
        for (int c = 0; c < columnas; ++c)
            filas.back().push_back(TextoImpreso(l, fila, c));
    }
    return AnchosSinCortarPalabras(
        p, AnchosColumnas(p, pantalla, l->header()->defaultSectionSize(), filas, espaciado, total), filas,
        espaciado, total, caben);
}

int32_t TWMiCalidadTension::CeldasFila(QPainter& p, QTreeWidget* l, int fila, const EspaciadoImpresion& espaciado,
                                       int total, std::vector<int32_t>& anchos, std::vector<QString>& textos) {
    // Paginar has normally filled the widths already. They are worked out here when they are
    // absent or belong to a list with another number of columns.
    if (anchosImpresion.size() != static_cast<size_t>(l->columnCount()))
        anchosImpresion = AnchosImpresion(p, l, espaciado, total);
    int suma = 0;
    for (int a : anchosImpresion)
        suma += a;
    const int columnas = l->columnCount();
    anchos.clear();
    textos.clear();
    int usado = 0;
    for (int c = 0; c < columnas; ++c) {
        const int a = anchosImpresion[static_cast<size_t>(c)];
        // The last column takes what is left, so the integer divisions leave no gap at the right
        // edge. Three equal widths over a total of 1000 give 333, 333 and 334.
        anchos.push_back(c == columnas - 1 ? total - usado : (suma > 0 ? a * total / suma : total / columnas));
        usado += anchos.back();
        textos.push_back(TextoImpreso(l, fila, c));
    }
    // A text longer than its share wraps within the row: what tells the rows apart is at a caption's end.
    return AltoFilaAjustada(p, textos, anchos, espaciado, fila == 0);
}

void TWMiCalidadTension::ImprimirFilaLista(QPainter& p, QTreeWidget* l, int fila, CeldaImpresion& celda,
                                           const EspaciadoImpresion& espaciado) {
    const int x0 = celda.x, total = celda.ancho;
    const int columnas = l->columnCount();
    std::vector<int32_t> anchos;
    std::vector<QString> textos;
    celda.alto = CeldasFila(p, l, fila, espaciado, total, anchos, textos);
    for (int c = 0; c < columnas; ++c) {
        celda.ancho = anchos[static_cast<size_t>(c)];
        ImprimirCeldaAjustada(p, textos[static_cast<size_t>(c)], celda, espaciado, fila == 0, -1);
        celda.x += celda.ancho;
    }
    celda.x = x0;
    celda.ancho = total;
}

// Prints a heading and the criteria lines of one magnitude. It ends with celda on the last line
// printed, not below it, and the caller moves on by celda.alto.
void TWMiCalidadTension::ImprimirResumen(QPainter& p, int magnitud, CeldaImpresion& celda,
                                         const EspaciadoImpresion& espaciado) {
    using namespace fx::quality;
    TValorMultiple& par = Estudio.Parametros;
    auto t = [](int id) { return texto(id); };
    auto q = [](const std::string& s) { return QString::fromStdString(s); };
    auto par3 = [](const QString& a, const QString& b, const QString& c, const QString& d, const QString& e,
                   const QString& f) {
        // Passing the six texts in one call replaces the markers in a single pass, so a "%1"
        // inside a value is not taken for a marker.
        return QStringLiteral("%1 = %2, %3 = %4, %5 = %6").arg(a, b, c, d, e, f);
    };
    auto siNo = [&](int v) { return t(v == 0 ? 30613 : 30612); };
    // A voltage criterion without a value prints as 0, and a mark without one prints the same text
    // as siNo(0).
    auto porDefecto = [](const QString& v, const QString& d) { return v.isEmpty() ? d : v; };
    int titulo = 0;
    std::vector<QString> lineas;
    switch (magnitud) {
    case kTension:
        titulo = 30605;
        lineas.push_back(par3(t(30600), porDefecto(q(DameOkTension(par)), QStringLiteral("0")), t(30601),
                              porDefecto(q(DameMinimoTension(par)), QStringLiteral("0")), t(30602),
                              porDefecto(q(DameMaximoTension(par)), QStringLiteral("0"))));
        lineas.push_back(par3(t(30603), porDefecto(q(DameTensionNominal(par)), QStringLiteral("0")), t(30641),
                              porDefecto(q(DameMarcaMinimoTension(par)), t(30613)), t(30642),
                              porDefecto(q(DameMarcaMaximoTension(par)), t(30613))));
        break;
    case kFlicker:
        titulo = 30619;
        lineas.push_back(par3(t(30620), q(DameOkFlicker(par)), t(30621), q(DameMaximoPlt(par)), t(30622),
                              q(DameVentanaPlt(par))) +
                         QStringLiteral(", %1 = %2").arg(t(30646), siNo(DameEventosFlicker(par))));
        break;
    case kArmonicos:
        titulo = 30629;
        lineas.push_back(QStringLiteral("%1 = %2, %3 = %4, %5 = %6")
                             .arg(t(30630), q(DameOkArmonicos(par)), t(43221), pantalla(Estudio.NombreFiltro),
                                  t(30666), t(DameOrdenArmonicos(par) == 0 ? 30664 : 30665)));
        break;
    default:
        titulo = 30676;
        lineas.push_back(par3(t(30677), q(DameOkDesequilibrio(par)), t(30678),
                              q(DameMaximoDesequilibrio(par)), t(30679),
                              siNo(DameEventosDesequilibrio(par))));
        break;
    }
    ImprimirCelda(p, t(titulo), celda, espaciado, true, true, 0);
    for (const QString& l : lineas) {
        celda.y += celda.alto;
        ImprimirCelda(p, l, celda, espaciado, false, true, 0);
    }
}

// The text export of the page shown.

void TWMiCalidadTension::GuardarTXTClick() {
    TExpMenu formato(this, fx::views::textosLibreria());
    formato.exec();
    char separador = 0, decimal = 0;
    // A false result means that no format was chosen, and the export ends without asking for a
    // file.
    if (!formato.DameFormato(&separador, &decimal, nullptr, nullptr, nullptr, nullptr)) return;
    const QString fichero = fx::quality::PedirFicheroTexto(this);
    if (fichero.isEmpty()) return;
    QTreeWidget* listas[] = {ListaResultados,   Lista, ListaFlicker, ListaArmonicos, ListaArmonicosIn,
                             ListaDesequilibrio};
    const fx::messages::Busy ocupado;
    GuardarLista(listas[std::clamp(Paginas->currentIndex(), 0, 5)], fichero, separador, decimal);
}

// Writes the heading and the rows as shown on screen, in the present column order and with the
// same marks as the printout. On failure it tells the user the file and the reason and returns
// false.
bool TWMiCalidadTension::GuardarLista(QTreeWidget* l, const QString& fichero, char separador, char decimal) {
    std::vector<std::vector<std::string>> filas;
    std::vector<std::string> cabecera;
    for (int c = 0; c < l->columnCount(); ++c)
        cabecera.push_back(l->headerItem()->text(c).toStdString());
    filas.push_back(std::move(cabecera));
    for (int i = 0; i < l->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = l->topLevelItem(i);
        std::vector<std::string> fila;
        // Rows for which no icon was stored, such as those of the summary, get no mark. Converting
        // the missing value to a number would give 0 and could be mistaken for a code.
        const QVariant icono = item->data(0, kRolIcono);
        const std::string prefijo = !icono.isValid()              ? std::string()
                                    : icono.toInt() == kIconoFalla    ? "(*) "
                                    : icono.toInt() == kIconoSinDatos ? "(?) "
                                                                      : std::string();
        for (int c = 0; c < l->columnCount(); ++c)
            fila.push_back((c == 0 ? prefijo : std::string()) + item->text(c).toStdString());
        filas.push_back(std::move(fila));
    }
    std::string error;
    if (fx::quality::EscribirExportacion(fichero.toStdString(), filas, separador, decimal, &error)) return true;
    const fx::strings::Table& t = fx::views::textosLibreria();
    fx::messages::show(t.text(30739) + " " + fichero.toStdString() + ": " + error, t.text(300),
                       fx::messages::Kind::Error);
    return false;
}

// Drill-down into the value windows.

namespace {

// Captions and series indices of a list, parallel vectors with the row number as their common
// index.
struct FilasLista {
    std::vector<std::string> titulos;
    std::vector<int> datos;
};

FilasLista filasDe(QTreeWidget* l) {
    FilasLista f;
    for (int i = 0; i < l->topLevelItemCount(); ++i) {
        f.titulos.push_back(l->topLevelItem(i)->text(0).toStdString());
        f.datos.push_back(l->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    }
    return f;
}

// Row to act on, or -1 when nothing is selected. The current row can be unselected, for instance
// after a Ctrl+click, and the first selected one is then taken.
int seleccionada(QTreeWidget* l) {
    QTreeWidgetItem* item = l->currentItem();
    if (!item || !item->isSelected()) {
        const QList<QTreeWidgetItem*> s = l->selectedItems();
        item = s.isEmpty() ? nullptr : s.first();
    }
    return item ? l->indexOfTopLevelItem(item) : -1;
}

} // namespace

// Owns the window and deletes it on return. A function set in alAbrirValores is called in place of
// exec and must not keep the pointer.
void TWMiCalidadTension::abrirValores(QDialog* ventana) {
    std::unique_ptr<QDialog> v(ventana);
    if (alAbrirValores) alAbrirValores(v.get());
    else v->exec();
}

// Works on the list that sent the signal. Called directly there is no sender, and the action and
// its button are then disabled.
void TWMiCalidadTension::seleccionCambia() {
    auto* l = qobject_cast<QTreeWidget*>(sender());
    const bool fila = l && !l->selectedItems().isEmpty();
    MegaConfig->setEnabled(fila);
    Valores1->setEnabled(fila);
}

// Opens the voltage values of the file to which the selected row belongs. The row leads to the
// file's first row r0, that to the series s, and s with the current period to the range of
// records.
void TWMiCalidadTension::ListaDblClick() {
    const int sel = seleccionada(Lista);
    if (sel < 0) return;
    const FilasLista f = filasDe(Lista);
    const int r0 = fx::quality::PrimeraFilaFichero(f.titulos, f.datos, sel);
    const int s = f.datos[static_cast<size_t>(r0)];
    int primero = -1, ultimo = -1;
    // Without records in the period there is nothing to show, and no window opens.
    if (!fx::quality::DameRegistrosIntervalo(Estudio, kTension, s, Estudio.Tiempos, s, primero, ultimo)) return;
    // The entry points into Estudio instead of holding data of its own, so Estudio must not be
    // reloaded while the window is open.
    fx::quality::EntradaTension e{&Estudio.Parametros, &Estudio.Valores, &Estudio.Tiempos, &Estudio.Decimales,
                                  &Estudio.MarcasRegistro, &Estudio.Definiciones, s,
                                  fx::quality::DameFilasFases(f.titulos, r0, texto(kTxtSinDatos).toStdString()),
                                  fx::quality::FactorUnidad(nombre(Estudio.Unidades, s))};
    abrirValores(new TWValoresTension(this, e, primero, ultimo, LActual->text()));
}

void TWMiCalidadTension::ListaFlickerDblClick() {
    const int sel = seleccionada(ListaFlicker);
    if (sel < 0) return;
    const FilasLista f = filasDe(ListaFlicker);
    const int r0 = fx::quality::PrimeraFilaFichero(f.titulos, f.datos, sel);
    const int s = f.datos[static_cast<size_t>(r0)];
    int primero = -1, ultimo = -1;
    if (!fx::quality::DameRegistrosIntervalo(Estudio, kFlicker, s, Estudio.Tiempos, s, primero, ultimo)) return;
    // The flicker block begins where the voltage block ends, so s - base is the position within
    // it. With FinBloques[0] = 6, series 8 is number 2.
    const int base = Estudio.FinBloques.empty() ? 0 : Estudio.FinBloques[0];
    fx::quality::EntradaFlicker e{&Estudio.Parametros, &Estudio.Valores, &Estudio.Tiempos, &Estudio.MarcasRegistro,
                                  s, s - base, fx::quality::EntradaEntera(Estudio.Definiciones, s, 2, 0),
                                  primero, ultimo};
    abrirValores(new TWValoresFlicker(this, e, LActual->text(),
                                      QString::fromStdString(fx::quality::NombreFichero(f.titulos[static_cast<size_t>(r0)]))));
}

void TWMiCalidadTension::ListaArmonicosDblClick() {
    armonicos(ListaArmonicos, 0);
}

void TWMiCalidadTension::ListaArmonicosInDblClick() {
    armonicos(ListaArmonicosIn, 1);
}

// Common path of both harmonics lists; lado 0 is Vn and 1 is In. It finds the rows of the three
// phases for the titles, then works back from the series index to the block, the kind of row and
// the times.
void TWMiCalidadTension::armonicos(QTreeWidget* l, int lado) {
    const int sel = seleccionada(l);
    if (sel < 0 || Estudio.FinBloques.size() < 4) return;
    const FilasLista f = filasDe(l);
    const int b = Estudio.FinBloques[1];
    const std::vector<int> grupos = fx::quality::FilasGrupoArmonicos(f.datos, b);
    QStringList titulos;
    int r0 = 0, j = 0;
    if (fx::quality::DameOrdenArmonicos(Estudio.Parametros) == 0) {
        // In this order the three phases are neighbours and the rows come in threes, so rounding
        // down finds the first phase: row 7 gives 7 - 1 = 6, and the titles come from rows 6 to 8.
        r0 = sel - sel % 3;
        for (int r = r0; r < r0 + 3; ++r)
            titulos << (r < l->topLevelItemCount() ? l->topLevelItem(r)->text(0) : texto(kTxtSinDatos));
        j = fx::quality::DamePosicionArmonico(grupos, r0, false);
    } else {
        // Here the phases lie apart in the list, so the row matching the selected one is looked up
        // for each phase. A phase without a row gets the no-data text as its title.
        r0 = fx::quality::DameFilaFase(grupos, sel, 0);
        for (int p = 0; p < 3; ++p) {
            const int r = fx::quality::DameFilaFase(grupos, sel, p);
            titulos << (r >= 0 && r < l->topLevelItemCount() ? l->topLevelItem(r)->text(0) : texto(kTxtSinDatos));
        }
        j = fx::quality::DamePosicionArmonico(grupos, r0, true);
    }
    // Guards the index below and the block arithmetic after it, which needs a series not before
    // the start of the harmonics.
    if (r0 < 0 || r0 >= static_cast<int>(f.datos.size()) || f.datos[static_cast<size_t>(r0)] < b) return;
    // A block of 12 series: 6 spectra (Vn L1-L3, In L1-L3), then their 6 distortions.
    const int d2 = f.datos[static_cast<size_t>(r0)];
    // Start of the block that holds d2. With b = 9 and d2 = 30, 21 / 12 * 12 = 12 gives v = 21; d2
    // - v = 9 means a distortion row, and t = 9 + 12 / 6 = 11.
    const int v = b + (d2 - b) / kVariablesBloque * kVariablesBloque;
    const int tipo = d2 - v >= 6 ? 1 : 0;
    const int t = b + (v - b) / 6;
    int primero = -1, ultimo = -1;
    // Harmonics have times of their own, so the range is sought in TiemposRegistro at entry t,
    // where the other magnitudes use Tiempos at the series itself.
    if (!fx::quality::DameRegistrosIntervalo(Estudio, kArmonicos, v, Estudio.TiemposRegistro, t, primero, ultimo))
        return;
    fx::quality::EntradaArmonicos e{&Estudio.Parametros,
                                    &Estudio.Valores,
                                    &Estudio.TiemposRegistro,
                                    &Estudio.TiemposRegistro,
                                    &Estudio.MarcasRegistro,
                                    d2,
                                    tipo,
                                    j,
                                    t,
                                    tipo == 1 ? v : v + 1,
                                    lado == 0 ? Estudio.LimiteTHDVn : Estudio.LimiteTHDIn,
                                    lado == 0 ? Estudio.LimitesArmonicosVn : Estudio.LimitesArmonicosIn,
                                    kOrdenesSerie};
    e.entradaTiempos = t;
    abrirValores(new TWValoresArmonicos(this, titulos, e, primero, ultimo, LActual->text()));
}

void TWMiCalidadTension::ListaDesequilibrioDblClick() {
    const int sel = seleccionada(ListaDesequilibrio);
    if (sel < 0) return;
    // Unbalance rows need no search for the first row of a file: the selected row's own series is
    // opened.
    const int s = ListaDesequilibrio->topLevelItem(sel)->data(0, Qt::UserRole).toInt();
    int primero = -1, ultimo = -1;
    if (!fx::quality::DameRegistrosIntervalo(Estudio, kDesequilibrio, s, Estudio.Tiempos, s, primero, ultimo))
        return;
    fx::quality::EntradaDesequilibrio e{&Estudio.Parametros, &Estudio.Valores, &Estudio.Tiempos,
                                        &Estudio.MarcasRegistro, s};
    abrirValores(new TWValoresDesequilibrio(this, e, Estudio.Nombres, primero, ultimo, LActual->text()));
}

// Goes from a summary row to its details: sets the row's period, recalculates the lists and opens
// the tab chosen from the row's five verdicts.
void TWMiCalidadTension::ListaResultadosDblClick() {
    const fx::messages::Busy ocupado;
    const int sel = seleccionada(ListaResultados);
    if (sel < 0) return;
    QTreeWidgetItem* item = ListaResultados->topLevelItem(sel);
    // The row's own interval when the summary kept it; its "(n)" otherwise.
    const QVariant dato = item->data(1, Qt::UserRole);
    int intervalo = dato.isValid() ? dato.toInt() : fx::quality::IntervaloDeFila(item->text(1).toStdString(),
                                                                               Estudio.UltimoPeriodo);
    // A row that names no period of the study is ignored, and the current period stays.
    if (intervalo < 0 || intervalo > Estudio.UltimoPeriodo) return;
    std::vector<std::string> veredictos;
    for (int c = 2; c < 7; ++c)
        veredictos.push_back(item->text(c).toStdString());
    // The verdicts are compared as shown on screen, so the text for "no" must come from the same
    // table and be UTF-8 like the cells.
    const int pagina = fx::quality::PaginaDeFila(veredictos, texto(30613).toStdString());
    Estudio.PeriodoActual = intervalo;
    CalcularEstudio(false);
    MostrarPeriodo(intervalo);
    HabilitarIntervalos();
    // setCurrentIndex emits currentChanged only when the page really changes. If it is already
    // open, the controls have to be refreshed by hand.
    if (Paginas->currentIndex() == pagina) PaginasChange();
    else Paginas->setCurrentIndex(pagina);
}

// Sends the action to the handler of the current tab. The summary is not among the cases, as its
// double click changes page instead of opening values.
void TWMiCalidadTension::Valores1Click() {
    switch (Paginas->currentIndex()) {
    case 1: ListaDblClick(); break;
    case 2: ListaFlickerDblClick(); break;
    case 3: ListaArmonicosDblClick(); break;
    case 4: ListaArmonicosInDblClick(); break;
    case 5: ListaDesequilibrioDblClick(); break;
    default: break;
    }
}

void TWMiCalidadTension::MegaConfigClick() {
    Valores1Click();
}
