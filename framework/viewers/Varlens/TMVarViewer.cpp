/*
 * Lets the user gather variables from open files, or from groups of files, and answers them as
 * number triples. The constructor loads listas_ and calls Rellenar(), which fills the combo box;
 * the chosen entry then gives the times, the pages and the variables of the current page, each
 * step depending on the one before. Button4Click() copies selected variables into ListBox1,
 * seleccion_ and grupos_, three lists that must stay the same length and order. Closing without
 * accepting empties the choice, and service 400 turns what is left into integers.
 */
#include "framework/viewers/Varlens/TMVarViewer.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "framework/viewers/Lensbase/Excepciones.h"
#include "framework/viewers/Lensbase/Recursos.h"
#include "platform/messages.h"
#include "framework/viewers/Lensbase/TextoPantalla.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <string>

namespace {

constexpr int kFnCreadora = 20000;

// Text ids for texto(). kTxtAviso happens to equal the service code 400 in EjecutarServicio(), but
// the two are unrelated.
constexpr int kTxtAgrupar = 40000;
constexpr int kTxtCategoria = 40001;
constexpr int kTxtVariable = 40002;
constexpr int kTxtDesde = 40003;
constexpr int kTxtHasta = 40004;
constexpr int kTxtSeleccionados = 40005;
constexpr int kTxtAnadir = 1383;
constexpr int kTxtBorrar = 1340;
constexpr int kTxtAceptar = 1310;
constexpr int kTxtCancelar = 1320;
constexpr int kTxtSinElementos = 41002;
constexpr int kTxtRepetida = 41003;
constexpr int kTxtAviso = 400;

constexpr const char* kClave = "Software\\Tessaly\\Fluxara";
constexpr const char* kAgrupar = "AGRUPAR";

// Item data holding the driver's page number, which differs from the row when pages of other
// categories are left out.
constexpr int kRolPagina = Qt::UserRole;

QString aPantalla(const std::string& t) {
    return QString::fromStdString(fx::views::textoPantalla(t));
}

// Names the widget and returns it with its own type, so it can be created, named and stored in one
// statement.
template <class W> W* control(W* w, const char* nombre) {
    w->setObjectName(QLatin1String(nombre));
    return w;
}

void mostrar(QDateEdit* fecha, QTimeEdit* hora, const TTiempo& t) {
    fecha->setDate(QDate(t.Anyo, t.Mes, t.Dia));
    hora->setTime(QTime(t.Hora, t.Minuto, t.Segundo));
}

} // namespace

using fx::viewers::texto;

TMVarViewer::TMVarViewer(QWidget* propietario, DrivFlex* shell, DrivFlex* datos)
    : TViewerG(propietario, shell, datos) {
    setObjectName(QStringLiteral("MVarViewer"));
    // Works without a shell, since RegistrarServicios() tests for one.
    RegistrarServicios();
    if (!datos) fx::viewers::lanzar(fx::viewers::kCategoriaComandos, fx::viewers::kTxtObjetoNulo, kFnCreadora);

    CBFicheros = control(new QCheckBox(texto(kTxtAgrupar), this), "CBFicheros");
    ComboBox1 = control(new QComboBox(this), "ComboBox1");
    LDesde = control(new QLabel(texto(kTxtDesde), this), "LDesde");
    LHasta = control(new QLabel(texto(kTxtHasta), this), "LHasta");
    IniDate = control(new QDateEdit(this), "IniDate");
    IniTime = control(new QTimeEdit(this), "IniTime");
    EndDate = control(new QDateEdit(this), "EndDate");
    EndTime = control(new QTimeEdit(this), "EndTime");
    Label2 = control(new QLabel(texto(kTxtCategoria), this), "Label2");
    Label3 = control(new QLabel(texto(kTxtVariable), this), "Label3");
    LBPaginas = control(new QListWidget(this), "LBPaginas");
    LBPropiedades = control(new QListWidget(this), "LBPropiedades");
    Button4 = control(new QPushButton(texto(kTxtAnadir), this), "Button4");
    LSelected = control(new QLabel(texto(kTxtSeleccionados), this), "LSelected");
    ListBox1 = control(new QListWidget(this), "ListBox1");
    Button3 = control(new QPushButton(texto(kTxtBorrar), this), "Button3");
    Button1 = control(new QPushButton(texto(kTxtAceptar), this), "Button1");
    Button2 = control(new QPushButton(texto(kTxtCancelar), this), "Button2");

    // The times are only shown: they follow the chosen file or group and cannot be edited.
    for (QWidget* w : {static_cast<QWidget*>(IniDate), static_cast<QWidget*>(IniTime),
                       static_cast<QWidget*>(EndDate), static_cast<QWidget*>(EndTime)})
        w->setEnabled(false);
    IniTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    EndTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    LBPaginas->setSelectionMode(QAbstractItemView::SingleSelection);
    LBPropiedades->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lets eventFilter() see the Delete key.
    ListBox1->installEventFilter(this);

    auto* disposicion = new QVBoxLayout(this);
    disposicion->setContentsMargins(10, 10, 10, 10);
    disposicion->setSpacing(5);
    auto* cabecera = new QGridLayout;
    cabecera->setHorizontalSpacing(5);
    cabecera->addWidget(CBFicheros, 0, 0);
    cabecera->addWidget(ComboBox1, 1, 0);
    cabecera->setColumnStretch(0, 1);
    cabecera->addWidget(LDesde, 0, 1, 1, 2);
    cabecera->addWidget(IniDate, 1, 1);
    cabecera->addWidget(IniTime, 1, 2);
    cabecera->addWidget(LHasta, 0, 3, 1, 2);
    cabecera->addWidget(EndDate, 1, 3);
    cabecera->addWidget(EndTime, 1, 4);
    disposicion->addLayout(cabecera);
    auto* listas = new QGridLayout;
    listas->setSpacing(5);
    listas->addWidget(Label2, 0, 0);
    listas->addWidget(Label3, 0, 1);
    listas->addWidget(LBPaginas, 1, 0);
    listas->addWidget(LBPropiedades, 1, 1);
    disposicion->addLayout(listas, 1);
    disposicion->addWidget(Button4);
    disposicion->addWidget(LSelected);
    disposicion->addWidget(ListBox1, 1);
    disposicion->addWidget(Button3);
    auto* botones = new QHBoxLayout;
    botones->setSpacing(5);
    botones->addWidget(Button1);
    botones->addWidget(Button2);
    disposicion->addLayout(botones);

    // clicked comes only from the user, so restoring the stored tick further down does not run
    // Rellenar() before listas_ is loaded.
    connect(CBFicheros, &QCheckBox::clicked, this, &TMVarViewer::CBFicherosClick);
    // Unlike clicked, the index and row signals also fire when code changes them; Rellenar() and
    // MostrarPaginas() block them for that reason.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TMVarViewer::ComboBox1Change);
    connect(LBPaginas, &QListWidget::currentRowChanged, this, &TMVarViewer::LBPaginasClick);
    connect(LBPropiedades, &QListWidget::itemDoubleClicked, this, &TMVarViewer::LBPropiedadesDblClick);
    connect(Button4, &QPushButton::clicked, this, &TMVarViewer::Button4Click);
    connect(Button3, &QPushButton::clicked, this, &TMVarViewer::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TMVarViewer::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TMVarViewer::Button2Click);
    // Cancel is the dialog's cancel button.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &TMVarViewer::Button2Click);

    resize(648, 412);
    // Centres the dialog: on a free area of 1920 by 1040 at the origin, the centre (959, 519) less
    // the dialog's (323, 205) puts its corner at (636, 314).
    if (QScreen* pantalla = QGuiApplication::primaryScreen())
        move(pantalla->availableGeometry().center() - rect().center());

    // The grouping choice of the last accepted run; registry failures leave the box unticked.
    clave_ = fx::settings::Key::create(fx::settings::Scope::User, kClave);
    // Has to come before Rellenar(), which reads the box to choose between files and groups.
    if (clave_) CBFicheros->setChecked(clave_.dword(kAgrupar, 0) != 0);

    listas_.Cargar(Datos(), kMascara);
    // Without files the dialog still opens, after a warning, with its lists empty.
    hayElementos_ = Rellenar();
    if (!hayElementos_)
        fx::messages::show(texto(kTxtSinElementos).toStdString(), texto(kTxtAviso).toStdString(),
                           fx::messages::Kind::Warning);
    setWindowTitle(QString());
}

void TMVarViewer::RegistrarServicios() {
    if (!Shell()) return;
    Shell()->EntrarServicio(400, "Dame Resultados", "Nos da el resultado de la interficie con el usuario", 4,
                            1);
}

// The state of the box now. Lines already added keep their own state in grupos_, as the box may
// change between additions.
bool TMVarViewer::agrupado() const {
    return CBFicheros->isChecked();
}

// Refills the combo box with files or groups and then everything below it. Answers false when
// there are no files, before the Mostrar methods run. ListBox1 is left alone, so earlier additions
// survive a switch of grouping.
bool TMVarViewer::Rellenar() {
    {
        // Clearing, adding and choosing would each run ComboBox1Change(); blocked, the dependent
        // lists are filled just once, below.
        const QSignalBlocker bloqueo(ComboBox1);
        ComboBox1->clear();
        const bool grupos = agrupado();
        const int n = grupos ? listas_.NumeroGrupos() : listas_.NumeroFicheros();
        int elegido = -1;
        for (int i = 0; i < n; ++i) {
            std::string nombre;
            if (grupos)
                listas_.DameNombreGrupo(i, nombre);
            else
                listas_.DameNombreFichero(i, nombre);
            ComboBox1->addItem(aPantalla(nombre));
            if (grupos ? listas_.EsActivoGrupo(i) : listas_.EsActivoFichero(i)) elegido = i;
        }
        // The last active entry wins; with none active the first is taken, and an empty list keeps
        // -1.
        if (elegido < 0 && listas_.NumeroFicheros() > 0 && n > 0) elegido = 0;
        ComboBox1->setCurrentIndex(elegido);
        ComboBox1->setEnabled(n > 0);
    }
    if (listas_.NumeroFicheros() == 0) return false;
    MostrarTiempos();
    MostrarPaginas();
    MostrarVariables();
    return true;
}

void TMVarViewer::MostrarTiempos() {
    const int i = ComboBox1->currentIndex();
    TTiempo inicio;
    TTiempo fin;
    // One time-stamp query per driver answers both ends.
    if (agrupado())
        listas_.DameTiemposGrupo(i, inicio, fin);
    else
        listas_.DameTiemposFichero(i, inicio, fin);
    mostrar(IniDate, IniTime, inicio);
    mostrar(EndDate, EndTime, fin);
}

// For a group, its first file stands in for all: its pages and variables are listed, and
// DameResultados() later applies the choice to the other members. The row signal is blocked here,
// so callers must run MostrarVariables() afterwards.
void TMVarViewer::MostrarPaginas() {
    const QSignalBlocker bloqueo(LBPaginas);
    LBPaginas->clear();
    const int i = ComboBox1->currentIndex();
    driverActual_ = agrupado() ? listas_.DameDriverGrupo(i, 0) : listas_.DameDriverFichero(i);
    if (!driverActual_) return;
    const int paginas = driverActual_->GetPagesNumber();
    for (int p = 0; p < paginas; ++p) {
        if (driverActual_->GetPageCat(p) != kCategoria) continue;
        auto* item = new QListWidgetItem(aPantalla(driverActual_->GetPageName(p)), LBPaginas);
        item->setData(kRolPagina, p);
    }
    if (LBPaginas->count() > 0) LBPaginas->setCurrentRow(0);
}

// Adds one row per property and skips none, so a row number is the property number; Button4Click()
// relies on that.
void TMVarViewer::MostrarVariables() {
    LBPropiedades->clear();
    const QListWidgetItem* item = LBPaginas->currentItem();
    if (!item || !driverActual_) return;
    const int pagina = item->data(kRolPagina).toInt();
    // The page number was stored when the page list was filled; the driver may have fewer pages by
    // now.
    if (pagina >= driverActual_->GetPagesNumber()) return;
    const int n = driverActual_->GetPropertyNumber(pagina);
    for (int i = 0; i < n; ++i)
        LBPropiedades->addItem(aPantalla(driverActual_->GetPropertyName(pagina, i)));
    if (LBPropiedades->count() > 0) LBPropiedades->setCurrentRow(0);
}

void TMVarViewer::CBFicherosClick() {
    fx::viewers::protegido([&] { Rellenar(); });
}

void TMVarViewer::ComboBox1Change() {
    fx::viewers::protegido([&] {
        MostrarTiempos();
        MostrarPaginas();
        MostrarVariables();
    });
}

void TMVarViewer::LBPaginasClick() {
    fx::viewers::protegido([&] { MostrarVariables(); });
}

void TMVarViewer::LBPropiedadesDblClick() {
    Button4Click();
}

// Adds each selected variable as a line "file | page | variable". With entry 1, page 2 and
// variable 3, seleccion_ gets {1, 2, 3} and grupos_ whether that 1 counts groups or files.
void TMVarViewer::Button4Click() {
    const int fichero = ComboBox1->currentIndex();
    const QListWidgetItem* pagina = LBPaginas->currentItem();
    if (fichero < 0 || !pagina) return;
    const QString prefijo =
        ComboBox1->currentText() + QStringLiteral(" | ") + pagina->text() + QStringLiteral(" | ");
    for (int i = 0; i < LBPropiedades->count(); ++i) {
        const QListWidgetItem* variable = LBPropiedades->item(i);
        if (!variable->isSelected()) continue;
        const QString linea = prefijo + variable->text();
        // Repeats are recognised by the text of the line. Refusing one skips that variable only,
        // and the loop goes on with the rest.
        if (!ListBox1->findItems(linea, Qt::MatchExactly).isEmpty() &&
            !fx::messages::askYesNo(texto(kTxtRepetida).toStdString(), texto(kTxtAviso).toStdString(),
                                    fx::messages::Kind::Warning))
            continue;
        ListBox1->addItem(linea);
        grupos_.push_back(agrupado());
        seleccion_.push_back({fichero, pagina->data(kRolPagina).toInt(), i});
    }
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(ListBox1->count() - 1);
}

void TMVarViewer::Button3Click() {
    int ultima = -1;
    for (int i = 0; i < ListBox1->count();) {
        if (!ListBox1->item(i)->isSelected()) {
            ++i;
            continue;
        }
        // takeItem() gives up ownership, so the item has to be deleted here.
        delete ListBox1->takeItem(i);
        seleccion_.erase(seleccion_.begin() + i);
        grupos_.erase(grupos_.begin() + i);
        ultima = i;
    }
    if (ListBox1->count() == 0) ListBox1->clear();
    if (ultima >= 0 && ListBox1->count() > 0)
        ListBox1->setCurrentRow(std::min(ultima, ListBox1->count() - 1));
}

void TMVarViewer::Button1Click() {
    // With nothing added yet, OK takes the variables selected at that moment, as if they had been
    // added first.
    if (seleccion_.empty()) Button4Click();
    // Set before close(), because FormClose() reads it to decide whether the choice is kept.
    aceptado_ = true;
    ModalResult = kResultadoAceptar;
    close();
}

void TMVarViewer::Button2Click() {
    vaciarSeleccion();
    ModalResult = kResultadoCancelar;
    close();
}

// Clears both vectors together to keep them parallel. ListBox1 keeps its lines, which is harmless
// because this runs only when the dialog is closing.
void TMVarViewer::vaciarSeleccion() {
    seleccion_.clear();
    grupos_.clear();
}

void TMVarViewer::FormClose() {
    // Only an accepted choice is answered; the window's own close button answers nothing.
    if (aceptado_)
        clave_.writeDword(kAgrupar, agrupado() ? 1 : 0);
    else
        vaciarSeleccion();
    TViewerG::FormClose();
}

// Delete in the list of chosen lines acts as Button3; the event is not swallowed and still goes to
// the base.
bool TMVarViewer::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ListBox1 && evento->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Delete)
        Button3Click();
    return TViewerG::eventFilter(objeto, evento);
}

// Answers 0 for 400 and 1 for other codes, ignoring what the base returns.
int TMVarViewer::EjecutarServicio(int codigo, Comando* comando, TValorMultiple* resultados) {
    if (codigo == 400) {
        DameResultados(resultados);
        return 0;
    }
    TViewerG::EjecutarServicio(codigo, comando, resultados);
    return 1;
}

// Writes position, page and variable for each file. A single file at position 4 with page 2 and
// variable 3 gives 4, 2, 3; a group with files at positions 0 and 5 gives 0, 2, 3, 5, 2, 3. The
// positions come from listas_, because the index kept in seleccion_ is only a place in the combo
// box.
void TMVarViewer::DameResultados(TValorMultiple* resultados) const {
    std::vector<int32_t> enteros;
    for (size_t l = 0; l < seleccion_.size(); ++l) {
        const auto& [indice, pagina, variable] = seleccion_[l];
        if (!grupos_[l]) {
            enteros.insert(enteros.end(), {listas_.DamePosicionFichero(indice), pagina, variable});
            continue;
        }
        const int n = listas_.DameNumeroFicheros(indice, true);
        for (int k = 0; k < n; ++k)
            enteros.insert(enteros.end(), {listas_.DamePosicionGrupo(indice, k), pagina, variable});
    }
    // An empty choice appends nothing, so the caller sees no new value rather than an empty one.
    if (enteros.empty() || !resultados) return;
    // The count passed is of integers, not of triples: two files make 6.
    resultados->EntrarValor(enteros.data(), 4, static_cast<int>(enteros.size()), 0);
}
