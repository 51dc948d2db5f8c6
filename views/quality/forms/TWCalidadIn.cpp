/*
 * Gathers what a quality study needs (files or groups of files, a norm, a time range and an
 * interval) and hands it over as one request. The constructor classifies the driver's files, fills
 * both lists and restores the choices saved in the registry. A change of selection recalculates
 * the time range, which fills the pickers and also bounds what the user may type. Accepting goes
 * through ValidarSeleccion and EntregarSeleccion to done(1); other ways out end in done with 2,
 * and the choices are saved for 1 alone. Row positions double as indexes into the classified files
 * and the norms, so the lists must keep their loading order.
 */
#include "views/quality/forms/TWCalidadIn.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "views/quality/FicheroNormas.h"
#include "views/quality/forms/TFTensionesNominales.h"
#include "views/quality/forms/TWCalidadCFG.h"
#include "views/quality/forms/TextosNormas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTreeWidget>

#include <algorithm>

namespace {

using fx::views::texto;

// TWCalidadCFG stores its starting values under the same key, so the names used here must not
// clash with its own.
constexpr const char* kClaveCalidad = "Software\\Tessaly\\Fluxara\\CALIDAD";
constexpr int kRolIcono = Qt::UserRole + 1; // the row's icon position in the form's image list
constexpr int kIconoNorma = 1;
constexpr int kMargenLista = 4; // left and top of the lists inside their pages

// Default column shares; each set adds up to 1000. aplicarAnchos turns shares into pixels and
// actualizarPartes turns pixels back into shares.
const std::vector<int32_t> kPartesFicheros = {400, 300, 300};
const std::vector<int32_t> kPartesNormas = {400, 600};

std::string bytes(int id) {
    return fx::views::textosLibreria().text(id);
}

QString pantalla(const std::string& cp1252) {
    return QString::fromStdString(fx::strings::cp1252ToUtf8(cp1252));
}

QString textoTiempo(const TTiempo& t) {
    return QString::fromStdString(t.ObtTexto(' ', '.', 0, 0, -1));
}

void avisar(int id) {
    fx::messages::show(bytes(id), bytes(fx::quality::kTxtAviso), fx::messages::Kind::Warning);
}

QTreeWidget* lista(QWidget* padre, const char* nombre, QAbstractItemView::SelectionMode modo, int columnas) {
    auto* l = new QTreeWidget(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setRootIsDecorated(false);
    l->setColumnCount(columnas);
    l->setSelectionMode(modo);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column widths are set by aplicarAnchos and read back later. A last column that stretched by
    // itself would distort the shares.
    l->header()->setStretchLastSection(false);
    return l;
}

template <class W> W* control(QWidget* padre, const char* nombre) {
    auto* w = new W(padre);
    w->setObjectName(QString::fromLatin1(nombre));
    return w;
}

} // namespace

TWCalidadIn::TWCalidadIn(QWidget* propietario, DrivFlex* listaDrivers, TValorMultiple* parametros)
    : QDialog(propietario), Parametros(parametros), ListaDrivers(listaDrivers) {
    // Lives until the constructor returns, so it covers the search for files and the loading of
    // both lists.
    const fx::messages::Busy ocupado;
    setObjectName(QStringLiteral("TWCalidadIn"));
    setMinimumSize(580, 350);
    setSizeGripEnabled(true);

    Paginas = control<QTabWidget>(this, "Paginas");
    TSVoltage = new QWidget;
    TSVoltage->setObjectName(QStringLiteral("TSVoltage"));
    TSFlicker = new QWidget;
    TSFlicker->setObjectName(QStringLiteral("TSFlicker"));
    // The tabs start without titles: PonerTextos names the second and CBAgruparClick the first,
    // whose title depends on grouping.
    Paginas->addTab(TSVoltage, QString());
    Paginas->addTab(TSFlicker, QString());
    Lista = lista(TSVoltage, "Lista", QAbstractItemView::ExtendedSelection, 3);
    ListaNormas = lista(TSFlicker, "ListaNormas", QAbstractItemView::SingleSelection, 2);
    // The pages have no layout. The lists keep this corner, and FormResize sets their size.
    Lista->move(kMargenLista, kMargenLista);
    ListaNormas->move(kMargenLista, kMargenLista);
    BNew = control<QPushButton>(TSFlicker, "BNew");
    BModify = control<QPushButton>(TSFlicker, "BModify");
    BDelete = control<QPushButton>(TSFlicker, "BDelete");
    LIntervalo = control<QLabel>(this, "LIntervalo");
    Intervalo = control<QComboBox>(this, "Intervalo");
    // Empty entries that reserve the six places PonerTextos fills with setItemText, which does not
    // add items.
    for (int i = 0; i < 6; ++i)
        Intervalo->addItem(QString());
    // No interval is selected until LeerRegistro restores one. If the registry key is unavailable
    // it stays at -1, which EntregarSeleccion turns into 0.
    Intervalo->setCurrentIndex(-1);
    LDesde = control<QLabel>(this, "LDesde");
    IniDate = control<QDateEdit>(this, "IniDate");
    IniTime = control<QTimeEdit>(this, "IniTime");
    LHasta = control<QLabel>(this, "LHasta");
    EndDate = control<QDateEdit>(this, "EndDate");
    EndTime = control<QTimeEdit>(this, "EndTime");
    for (QDateEdit* d : {IniDate, EndDate}) {
        d->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        d->setCalendarPopup(true);
    }
    for (QTimeEdit* t : {IniTime, EndTime})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    CBAgrupar = control<QCheckBox>(this, "CBAgrupar");
    BEstadisticas = control<QPushButton>(this, "BEstadisticas");
    BSalir = control<QPushButton>(this, "BSalir");
    BEstadisticas->setDefault(true);
    Intervalo->move(10, 0);
    // FormResize keeps this x and width and measures the free space for the start pickers from its
    // right edge.
    Intervalo->resize(110, Intervalo->sizeHint().height());
    LIntervalo->move(10, 0);
    for (QWidget* w :
         std::initializer_list<QWidget*>{IniDate, EndDate, IniTime, EndTime, BEstadisticas, BSalir, BNew,
                                         BModify, BDelete, LDesde, LHasta, LIntervalo})
        w->resize(w->sizeHint());

    connect(BEstadisticas, &QPushButton::clicked, this, &TWCalidadIn::BEstadisticasClick);
    connect(BSalir, &QPushButton::clicked, this, &TWCalidadIn::BSalirClick);
    connect(Lista, &QTreeWidget::itemDoubleClicked, this, &TWCalidadIn::ListaDblClick);
    connect(ListaNormas, &QTreeWidget::itemDoubleClicked, this, &TWCalidadIn::ListaNormasDblClick);
    connect(Lista, &QTreeWidget::itemSelectionChanged, this, &TWCalidadIn::ListaSelectItem);
    connect(ListaNormas, &QTreeWidget::itemSelectionChanged, this, &TWCalidadIn::ListaSelectItem);
    connect(BNew, &QPushButton::clicked, this, &TWCalidadIn::BNewClick);
    connect(BModify, &QPushButton::clicked, this, &TWCalidadIn::BModifyClick);
    connect(BDelete, &QPushButton::clicked, this, &TWCalidadIn::BDeleteClick);
    connect(CBAgrupar, &QCheckBox::toggled, this, &TWCalidadIn::CBAgruparClick);

    PonerTextos();
    // Called by hand to set the titles that depend on grouping. It has to follow PonerTextos,
    // which writes the ungrouped caption into the first column.
    CBAgruparClick();
    // Classification must come before LlenarLista, which reads its result. Both lists must be full
    // before Inicializar, which restores selections by row number.
    Clasificacion.BuscarFicheros(ListaDrivers);
    LlenarLista();
    CargarNormas();
    resize(639, 394);
    // Qt holds back the resize event of a window that is not yet shown, so the layout is
    // calculated directly.
    FormResize();
    Inicializar();
    // Set last: until the saved shares have been applied, FormResize must not read the headers'
    // initial widths back over them.
    partesLeidas_ = true;
}

void TWCalidadIn::PonerTextos() {
    using namespace fx::quality;
    setWindowTitle(texto(30604));
    BEstadisticas->setText(texto(30606));
    BSalir->setText(texto(kTxtCancelar));
    LDesde->setText(texto(30717));
    LHasta->setText(texto(30718));
    Lista->setHeaderLabels({texto(30607), texto(30717), texto(30718)});
    LIntervalo->setText(texto(30610));
    // The first five intervals have consecutive text ids, 1750 to 1754; the sixth has its own.
    for (int i = 0; i < 5; ++i)
        Intervalo->setItemText(i, texto(1750 + i));
    Intervalo->setItemText(5, texto(30611));
    Paginas->setTabText(1, texto(30636));
    ListaNormas->setHeaderLabels({texto(30673), texto(1210)});
    BNew->setText(texto(30711));
    BModify->setText(texto(30712));
    BDelete->setText(texto(30713));
    CBAgrupar->setText(texto(30710));
    // The constructor measured these controls while they had no text, so their sizes are taken
    // again now.
    for (QWidget* w : std::initializer_list<QWidget*>{LIntervalo, LDesde, LHasta, BNew, BModify, BDelete,
                                                      BEstadisticas, BSalir})
        w->resize(w->sizeHint());
}

void TWCalidadIn::Inicializar() {
    // The saved selection has to be in place before the range is calculated from it.
    LeerRegistro();
    CalcularRangoFechas();
}

// Rebuilds the rows as files or as groups. Row i is item i of the classification, and TiemposFilas
// holds its start at 2*i and its end at 2*i + 1.
void TWCalidadIn::LlenarLista() {
    // Clearing and selecting would otherwise run CalcularRangoFechas while rows and times are out
    // of step. The range is calculated once at the end instead.
    const QSignalBlocker b(Lista);
    Lista->clear();
    TiemposFilas.clear();
    const CListasFicheros& f = Clasificacion.Ficheros;
    const bool grupos = CBAgrupar->isChecked();
    const int filas = grupos ? f.NumeroGrupos() : f.NumeroFicheros();
    for (int i = 0; i < filas; ++i) {
        std::string nombre;
        TTiempo inicio, fin;
        DrivFlex* d = nullptr;
        if (grupos) {
            f.DameNombreGrupo(i, nombre);
            f.DameTiemposGrupo(i, inicio, fin);
            // The first file of the group supplies the driver that decides the icon.
            d = f.DameDriverGrupo(i, 0);
        } else {
            f.DameNombreFichero(i, nombre);
            f.DameTiemposFichero(i, inicio, fin);
            d = f.DameDriverFichero(i);
        }
        auto* item = new QTreeWidgetItem(Lista, {pantalla(nombre), textoTiempo(inicio), textoTiempo(fin)});
        // Without a driver the row is marked with -1 in place of an icon position.
        item->setData(0, kRolIcono, d ? ClasificacionCalidad::Icono(d->TipoObjeto) : -1);
        TiemposFilas.push_back(inicio);
        TiemposFilas.push_back(fin);
    }
    if (Lista->topLevelItemCount() > 0) Lista->topLevelItem(0)->setSelected(true);
    CalcularRangoFechas();
}

void TWCalidadIn::CBAgruparClick() {
    const bool grupos = CBAgrupar->isChecked();
    Lista->headerItem()->setText(0, texto(grupos ? 1200 : 30607));
    Paginas->setTabText(0, texto(grupos ? 1394 : 30635));
    // Skips the refill when the constructor calls this before the files are classified. A refill
    // selects the first row, as old row numbers mean nothing after changing between files and
    // groups.
    if (!TiemposFilas.empty() || Clasificacion.Ficheros.NumeroFicheros() > 0) LlenarLista();
}

// Row n is the norm that the editor, the deletion and the voltage lookups address as index n.
// Reloading drops the selection, so callers note the row first and select it again.
void TWCalidadIn::CargarNormas() {
    const QSignalBlocker b(ListaNormas);
    ListaNormas->clear();
    bool completo = true;
    std::string error;
    for (const FilaNorma& n : ListarNormas(completo, &error)) {
        auto* item = new QTreeWidgetItem(ListaNormas, {pantalla(n.nombre), pantalla(n.descripcion)});
        item->setData(0, kRolIcono, kIconoNorma);
    }
    // Norms that could be read remain listed; the message tells the user that the list is not
    // complete.
    if (!completo)
        fx::messages::show(error.empty() ? bytes(fx::quality::kTxtNormaDanyada) : error,
                           bytes(fx::quality::kTxtError), fx::messages::Kind::Error);
}

// Rows come back in ascending order, whatever the order of clicking, so front() is the topmost
// selected row.
std::vector<int> TWCalidadIn::filasSeleccionadas() const {
    std::vector<int> filas;
    for (int i = 0; i < Lista->topLevelItemCount(); ++i)
        if (Lista->topLevelItem(i)->isSelected()) filas.push_back(i);
    return filas;
}

int TWCalidadIn::normaSeleccionada() const {
    for (int i = 0; i < ListaNormas->topLevelItemCount(); ++i)
        if (ListaNormas->topLevelItem(i)->isSelected()) return i;
    return -1;
}

void TWCalidadIn::seleccionarNorma(int fila) {
    // Callers may pass -1 or a row that no longer exists, in which case the selection is left
    // alone.
    if (fila < 0 || fila >= ListaNormas->topLevelItemCount()) return;
    ListaNormas->clearSelection();
    ListaNormas->topLevelItem(fila)->setSelected(true);
    // Also makes it the current item, so that the arrow keys continue from this row.
    ListaNormas->setCurrentItem(ListaNormas->topLevelItem(fila));
}

void TWCalidadIn::ListaSelectItem() {
    CalcularRangoFechas();
}

void TWCalidadIn::CalcularRangoFechas() {
    // Starts from a reversed range, so the first row's times replace both ends. Files of 1 to 5
    // March and 3 to 9 March give 1 to 9 March.
    TTiempo inicio(2050, 1, 1, 0, 0, 0, -1), fin(1950, 1, 1, 0, 0, 0, -1);
    std::vector<int> filas = filasSeleccionadas();
    // With nothing selected the range spans the whole list.
    if (filas.empty())
        for (int i = 0; i < Lista->topLevelItemCount(); ++i)
            filas.push_back(i);
    for (int i : filas) {
        // Skips a row that has no pair of times in TiemposFilas.
        if (size_t(2 * i + 1) >= TiemposFilas.size()) continue;
        if (inicio > TiemposFilas[2 * i]) inicio = TiemposFilas[2 * i];
        if (fin < TiemposFilas[2 * i + 1]) fin = TiemposFilas[2 * i + 1];
    }
    // The pickers can be edited afterwards; these copies stay as the limits that ValidarSeleccion
    // checks against.
    InicioSeleccion = inicio;
    FinSeleccion = fin;
    // Calendar fields straight into the pickers: no local-time conversion, no DST gap.
    IniDate->setDate(QDate(inicio.Anyo, inicio.Mes, inicio.Dia));
    IniTime->setTime(QTime(inicio.Hora, inicio.Minuto, inicio.Segundo));
    EndDate->setDate(QDate(fin.Anyo, fin.Mes, fin.Dia));
    EndTime->setTime(QTime(fin.Hora, fin.Minuto, fin.Segundo));
}

TTiempo TWCalidadIn::DameFechaHora(const QDateEdit* fecha, const QTimeEdit* hora) {
    const QDate d = fecha->date();
    const QTime t = hora->time();
    return TTiempo(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), -1);
}

// One voltage for each selected row, repeats included. A group is represented by the voltage of
// its first file.
std::vector<int32_t> TWCalidadIn::tensionesSeleccionadas() const {
    std::vector<int32_t> v;
    const bool grupos = CBAgrupar->isChecked();
    for (int fila : filasSeleccionadas())
        v.push_back(grupos ? Clasificacion.Ficheros.DameTensionGrupo(fila, 0)
                           : Clasificacion.Ficheros.DameTensionFichero(fila));
    return v;
}

// Decides in order of priority: a voltage forced by the norm, the one chosen in the dialog, then
// that of the first selected row. If the norm forces 2300 and the user chose 2200, the result is
// 2300. Without a norm or a selected row it is -1.
int32_t TWCalidadIn::DameTensionNominal() const {
    const int n = normaSeleccionada();
    if (n < 0) return -1;
    if (const int32_t forzada = DameTensionForzada(n); forzada != -1) return forzada;
    if (TensionElegida != -1) return TensionElegida;
    const std::vector<int32_t> v = tensionesSeleccionadas();
    return v.empty() ? -1 : v.front();
}

bool TWCalidadIn::ElegirTensionNominal() {
    // Drops the choice of an earlier attempt, which would otherwise take priority over the files
    // now selected.
    TensionElegida = -1;
    const std::vector<int32_t> v = tensionesSeleccionadas();
    // Nothing to ask when the voltages agree: 2200 and 2200 pass straight on, and
    // DameTensionNominal uses the first. With 2200 and 1320 the dialog opens.
    if (v.empty() || TensionesIguales(v)) return true;
    TFTensionesNominales dialogo(this, v.data(), static_cast<int32_t>(v.size()));
    // Cancelling the choice makes ValidarSeleccion fail, so the user is back in this window.
    if (dialogo.exec() != QDialog::Accepted) return false;
    TensionElegida = dialogo.Tension;
    return true;
}

// Stops at the first problem. The steps that ask the user something come last, so they appear only
// for a selection that has passed the plain checks.
bool TWCalidadIn::ValidarSeleccion() {
    const TTiempo usuarioInicio = DameFechaHora(IniDate, IniTime);
    const TTiempo usuarioFin = DameFechaHora(EndDate, EndTime);
    if (filasSeleccionadas().empty()) return avisar(30609), false;
    const int norma = normaSeleccionada();
    if (norma < 0) return avisar(30681), false;
    // Equal start and end are accepted.
    if (usuarioInicio > usuarioFin) return avisar(31501), false;
    // Both ends must lie within the range of the selected rows, limits included.
    if (usuarioInicio < InicioSeleccion || usuarioInicio > FinSeleccion) return avisar(31502), false;
    if (usuarioFin > FinSeleccion || usuarioFin < InicioSeleccion) return avisar(31503), false;
    const int32_t tensionNorma = DameTensionNorma(norma);
    const std::vector<int32_t> v = tensionesSeleccionadas();
    // With -2 the voltages of the files decide, so a row without a nominal voltage is refused here
    // and differing ones lead to ElegirTensionNominal below.
    if (tensionNorma == -2 && !TodosConTensionNominal(v)) return avisar(30682), false;
    // A voltage that differs from the norm's is a warning, not an error: the user may choose to
    // continue.
    if (!TensionesCoinciden(v, tensionNorma) &&
        !fx::messages::askYesNo(bytes(31508), bytes(fx::quality::kTxtAviso), fx::messages::Kind::Warning))
        return false;
    if (tensionNorma == -2 && !ElegirTensionNominal()) return false;
    return true;
}

// Needs a selected norm, because its row is read without a further check. ValidarSeleccion has
// made sure of that.
void TWCalidadIn::EntregarSeleccion() {
    const int norma = normaSeleccionada();
    QTreeWidgetItem* fila = ListaNormas->topLevelItem(norma);
    // The title has the form "name (description)" in code page 1252; done clears it when the
    // window is not accepted.
    Titulo = fx::strings::utf8ToCp1252(
        (fila->text(0) + QStringLiteral(" (") + fila->text(1) + QStringLiteral(")")).toStdString());
    PeticionCalidad p;
    p.norma = norma;
    p.tensionNominal = DameTensionNominal();
    p.inicio = DameFechaHora(IniDate, IniTime);
    p.fin = DameFechaHora(EndDate, EndTime);
    // A combo without selection gives -1, which is passed on as interval 0.
    p.agrupacion = std::max(Intervalo->currentIndex(), 0);
    // These are group numbers or file numbers depending on `agrupar`, so the two must be read
    // together.
    p.filas = filasSeleccionadas();
    p.agrupar = CBAgrupar->isChecked();
    // The leading :: calls the free function of the same name; without it the name would refer to
    // this method.
    if (Parametros) ::EntregarSeleccion(Clasificacion, p, *Parametros);
}

void TWCalidadIn::BEstadisticasClick() {
    if (!ValidarSeleccion()) return;
    EntregarSeleccion();
    done(1);
}

void TWCalidadIn::ListaDblClick() {
    BEstadisticasClick();
}

void TWCalidadIn::BSalirClick() {
    Titulo.clear();
    done(2);
}

// The common exit, reached from the buttons and from QDialog's own reject(). Any code other than 1
// becomes 2.
void TWCalidadIn::done(int r) {
    // The close box and Esc end as Cancel does.
    if (r != 1) {
        r = 2;
        Titulo.clear();
    }
    // FormClose looks at result() to decide whether to save, so the result must be set before it
    // and not left to QDialog::done.
    setResult(r);
    FormClose();
    QDialog::done(r);
}

void TWCalidadIn::FormClose() {
    // A second call to done must not save again, since the key has been released by then.
    if (cerrado_) return;
    cerrado_ = true;
    if (result() == 1) GuardarRegistro();
    ClaveRegistro = fx::settings::Key();
}

void TWCalidadIn::BNewClick() {
    TWCalidadCFG editor(this, -1);
    if (editor.exec() == QDialog::Accepted) {
        // Noted before CargarNormas clears the list. If no norm was selected, -1 leaves it that
        // way.
        const int n = normaSeleccionada();
        CargarNormas();
        seleccionarNorma(n);
    }
    ListaNormas->setFocus();
}

void TWCalidadIn::BModifyClick() {
    const int n = normaSeleccionada();
    if (n < 0) {
        avisar(30681);
    } else {
        // The row number is the norm's index for the editor.
        TWCalidadCFG editor(this, static_cast<int16_t>(n));
        if (editor.exec() == QDialog::Accepted) {
            CargarNormas();
            seleccionarNorma(n);
        }
    }
    ListaNormas->setFocus();
}

void TWCalidadIn::ListaNormasDblClick() {
    BModifyClick();
}

void TWCalidadIn::BDeleteClick() {
    const int n = normaSeleccionada();
    if (n < 0) {
        avisar(30681);
        ListaNormas->setFocus();
        return;
    }
    if (!fx::messages::askYesNo(bytes(31520), bytes(fx::quality::kTxtAviso))) {
        ListaNormas->setFocus();
        return;
    }
    std::string error;
    // Asks for confirmation first, then reports a locked norm as a warning and the other failures
    // as an error.
    switch (BorrarNorma(n, error)) {
    case Borrado::Bloqueada:
        avisar(31521);
        break;
    case Borrado::Fallo:
    case Borrado::NoExiste:
        fx::messages::show(error.empty() ? bytes(fx::quality::kTxtNormaDanyada) : error,
                           bytes(fx::quality::kTxtError), fx::messages::Kind::Error);
        break;
    case Borrado::Borrada:
        break;
    }
    // Reloaded after failures too, so that the list shows what can be read now.
    CargarNormas();
    // Keeps the selection near the deleted row: removing row 4 of rows 0 to 4 selects row 3. If
    // the list is now empty, the result is -1 and nothing is selected.
    seleccionarNorma(std::min(n, ListaNormas->topLevelItemCount() - 1));
    ListaNormas->setFocus();
}

bool TWCalidadIn::LeerRegistro() {
    ClaveRegistro = fx::settings::Key::create(fx::settings::Scope::User, kClaveCalidad);
    if (!ClaveRegistro) return false;
    // Ties a registry name to the variable that receives it and to the value used when it is
    // missing.
    struct Valor {
        const char* nombre;
        int32_t* destino;
        int32_t defecto;
    };
    int32_t intervalo = 2, selFichero = 0, selNorma = 0, agrupar = 0;
    // The shares must have their full size before the table below takes the address of their
    // elements; a later reallocation would leave those pointers dangling.
    AnchosFicheros = kPartesFicheros;
    AnchosNormas = kPartesNormas;
    const Valor valores[] = {
        {"INTERVALO", &intervalo, 2},
        {"C1IN", &AnchosFicheros[0], 400},
        {"C2IN", &AnchosFicheros[1], 300},
        {"C3IN", &AnchosFicheros[2], 300},
        {"C1NORMAS", &AnchosNormas[0], 400},
        {"C2NORMAS", &AnchosNormas[1], 600},
        {"SELFICHERO", &selFichero, 0},
        {"SELNORMA", &selNorma, 0},
        {"AGRUPAR", &agrupar, 0},
    };
    // A key created just now has nothing to read, so the defaults are taken directly. Either way
    // the values are written back, which leaves a complete set in the key.
    const bool nueva = ClaveRegistro.createdNow();
    for (const Valor& v : valores) {
        *v.destino = nueva ? v.defecto : ClaveRegistro.dword(v.nombre, v.defecto);
        ClaveRegistro.writeDword(v.nombre, *v.destino);
    }
    // A change here fires toggled and refills the list as files or groups. It must come before the
    // row is restored, because the saved number refers to that listing.
    CBAgrupar->setChecked(agrupar != 0);
    if (Lista->topLevelItemCount() > selFichero && selFichero >= 0) {
        Lista->topLevelItem(selFichero)->setSelected(true);
        // LlenarLista selected row 0 by default. The list allows multiple selection, so that row
        // has to be released or it would remain selected beside the restored one.
        if (selFichero != 0) Lista->topLevelItem(0)->setSelected(false);
    } else if (Lista->topLevelItemCount() > 0) {
        Lista->topLevelItem(0)->setSelected(true);
    }
    // A saved row beyond the present list falls back to the first norm.
    if (ListaNormas->topLevelItemCount() > selNorma && selNorma >= 0)
        seleccionarNorma(selNorma);
    else
        seleccionarNorma(0);
    // A number outside the combo's entries becomes the first interval.
    Intervalo->setCurrentIndex(intervalo >= 0 && intervalo < Intervalo->count() ? intervalo : 0);
    aplicarAnchos(Lista, AnchosFicheros, false);
    aplicarAnchos(ListaNormas, AnchosNormas, false);
    return true;
}

void TWCalidadIn::GuardarRegistro() {
    if (!ClaveRegistro) return;
    // The user may have dragged the column borders since the last resize, so the shares are taken
    // from the headers once more before saving.
    actualizarPartes(Lista, AnchosFicheros, kPartesFicheros);
    actualizarPartes(ListaNormas, AnchosNormas, kPartesNormas);
    const std::vector<int> filas = filasSeleccionadas();
    ClaveRegistro.writeDword("INTERVALO", Intervalo->currentIndex());
    ClaveRegistro.writeDword("C1IN", AnchosFicheros[0]);
    ClaveRegistro.writeDword("C2IN", AnchosFicheros[1]);
    ClaveRegistro.writeDword("C3IN", AnchosFicheros[2]);
    ClaveRegistro.writeDword("C1NORMAS", AnchosNormas[0]);
    ClaveRegistro.writeDword("C2NORMAS", AnchosNormas[1]);
    // Only the topmost selected row is remembered; a multiple selection is not restored in full.
    ClaveRegistro.writeDword("SELFICHERO", filas.empty() ? 0 : filas.front());
    ClaveRegistro.writeDword("SELNORMA", std::max(normaSeleccionada(), 0));
    ClaveRegistro.writeDword("AGRUPAR", CBAgrupar->isChecked() ? 1 : 0);
}

// Spreads the columns over the list's width by their shares. When the rows overflow, the vertical
// scroll bar takes its part: a list 600 wide with a 17 pixel bar leaves 583.
void TWCalidadIn::aplicarAnchos(QTreeWidget* l, const std::vector<int32_t>& partes, bool redimension) {
    const int barra = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const bool llena = l->verticalScrollBar()->maximum() > 0;
    const int ancho = l->width();
    const std::vector<int> anchos =
        AplicarAnchos(partes, llena ? ancho - barra : ancho, ancho, redimension && llena ? barra : 0);
    // In a very narrow window a calculated width could be negative, and a section cannot be less
    // than 0.
    for (size_t i = 0; i < anchos.size(); ++i)
        l->header()->resizeSection(static_cast<int>(i), std::max(anchos[i], 0));
}

// Reads the present pixel widths and has the free function ActualizarPartes work out the shares
// from them.
void TWCalidadIn::actualizarPartes(QTreeWidget* l, std::vector<int32_t>& partes,
                                   const std::vector<int32_t>& defecto) {
    std::vector<int> anchos;
    for (int i = 0; i < l->columnCount(); ++i)
        anchos.push_back(l->header()->sectionSize(i));
    ActualizarPartes(anchos, partes, defecto);
}

void TWCalidadIn::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    FormResize();
}

void TWCalidadIn::FormResize() {
    // The widths are read before the lists change size and applied again at the end, so columns
    // the user has dragged keep their proportions.
    if (partesLeidas_) {
        actualizarPartes(Lista, AnchosFicheros, kPartesFicheros);
        actualizarPartes(ListaNormas, AnchosNormas, kPartesNormas);
    }
    const int W = width(), H = height();
    Paginas->setGeometry(5, 5, W - 10, H - 80);
    // Two equal buttons with 10 pixels at the left, between and at the right. A width of 639 gives
    // 304 each, at x 10 and 324.
    const int boton = (W - 30) / 2;
    BEstadisticas->setGeometry(10, H - 30, boton, BEstadisticas->height());
    BSalir->setGeometry(BEstadisticas->x() + BEstadisticas->width() + 10, H - 30, boton, BSalir->height());
    // The row of pickers sits 26 pixels above the buttons, and its labels 16 above that. With a
    // height of 394 these are 338 and 322.
    const int arriba = BEstadisticas->y() - 26;
    for (QWidget* w : std::initializer_list<QWidget*>{Intervalo, IniDate, IniTime, EndDate, EndTime})
        w->move(w->x(), arriba);
    for (QWidget* w : std::initializer_list<QWidget*>{LIntervalo, LDesde, LHasta})
        w->move(w->x(), arriba - 16);
    // The page's client area: the tab widget less its tab bar.
    const int pw = Paginas->width(), ph = Paginas->height();
    Lista->resize(pw - 17, ph - 37);
    // Shorter than the other list by the height of the norm buttons plus a gap of 6.
    ListaNormas->resize(pw - 17, ph - 37 - BNew->height() - 6);
    const int izquierda = ListaNormas->x();
    // Three buttons and four margins share the page. With a page 629 wide and a margin of 4, each
    // gets 204.
    const int bw = (pw - 4 * izquierda) / 3;
    BNew->setGeometry(izquierda, ph - 57, bw, BNew->height());
    BModify->setGeometry(BNew->x() + bw + izquierda, BNew->y(), bw, BModify->height());
    // The last button takes what is left, so its right edge meets that of the list whatever the
    // division dropped: 612 - 408 - 8 gives 196, from x 420 to 616.
    BDelete->setGeometry(BModify->x() + bw + izquierda, BNew->y(),
                         ListaNormas->width() - 2 * bw - 2 * izquierda, BDelete->height());
    // Placed from the right edge inwards, and the order matters: EndDate is measured from EndTime,
    // and the start pair from EndDate.
    EndTime->move(W - 10 - EndTime->width(), EndTime->y());
    EndDate->move(EndTime->x() - 5 - EndDate->width(), EndDate->y());
    const int derecha = Intervalo->x() + Intervalo->width();
    // Centres the start pair between the interval combo and EndDate. With the combo ending at 120,
    // EndDate at 440 and pickers 90 and 80 wide, 145 pixels are free and the pair starts at 192.
    IniDate->move(derecha + (EndDate->x() - derecha - 5 - IniDate->width() - IniTime->width()) / 2,
                  IniDate->y());
    IniTime->move(IniDate->x() + IniDate->width() + 5, IniTime->y());
    LDesde->move(IniDate->x(), LDesde->y());
    LHasta->move(EndDate->x(), LHasta->y());
    // Lies over the right third of the tab widget's top strip, so it has to be raised above the
    // tabs to be seen and clicked.
    CBAgrupar->setGeometry(2 * W / 3, 5, W - 2 * W / 3 - 5, CBAgrupar->sizeHint().height());
    CBAgrupar->raise();
    // Last step, because the columns are calculated from the new widths of the lists.
    aplicarAnchos(Lista, AnchosFicheros, true);
    aplicarAnchos(ListaNormas, AnchosNormas, true);
}
