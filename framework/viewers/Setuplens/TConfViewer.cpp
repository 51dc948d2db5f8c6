/*
 * Builds a settings window from what a data object answers and writes each edit straight back to
 * it. MontarViewer() makes the tabs and command buttons, and MontarPagina() fills a tab with rows;
 * the Desmontar methods undo this, and the Rehacer methods do both in turn. A change arrives in a
 * slot, which finds its row through sender() and buscarFila(), calls SetProperty() and, for lists,
 * may rebuild. Everything rests on pestanyas_ having the same order as the tabs, and on each row
 * remembering its property.
 */
#include "framework/viewers/Setuplens/TConfViewer.h"

#include "framework/driver/DrivFlex.h"
#include "framework/viewers/Lensbase/Excepciones.h"
#include "framework/viewers/Lensbase/Recursos.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <string>

namespace {

// Text ids from the table in Setuplens.cpp, passed to lanzar() to name the failing function.
constexpr int kFnCreadora = 20000;
constexpr int kFnMontarViewer = 20002;

// The glyphs of the first buttons, by position.
const char* const kGlifos[] = {"check.sys", "undo.sys"};

QString aPantalla(const std::string& texto) {
    return QString::fromStdString(texto);
}

// Builds the run-time control names: nombre("Panel", 3) gives "Panel3".
QString nombre(const char* raiz, int n) {
    return QString::fromLatin1(raiz) + QString::number(n);
}

} // namespace

TConfViewer::TConfViewer(QWidget* propietario, DrivFlex* shell, DrivFlex* datos)
    : TViewerG(propietario, shell, datos), disposicion_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("ConfViewer"));
    // Closing deletes the window, so it must be created with new and not used after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(488, 446);
    setMinimumSize(200, 250);
    if (!datos) fx::viewers::lanzar(fx::viewers::kCategoriaComandos, fx::viewers::kTxtObjetoNulo, kFnCreadora);
    MontarViewer();
    setWindowTitle(QString());
    hacerHijaMdi();
    Lanzar();
}

TConfViewer::~TConfViewer() {
    // The two numbers are only handed on to DesmontarPagina(), which ignores them here.
    DesmontarViewer(-2, -1);
}

// With 3 tabs, 0 to 2 are accepted. RehacerViewer() relies on the range test: it may pass -1, or a
// tab the rebuilt window no longer has.
int TConfViewer::CambiarPestanya(int pestanya) {
    if (!PageControl || pestanya < 0 || pestanya >= PageControl->count()) return 0;
    PageControl->setCurrentIndex(pestanya);
    return 1;
}

void TConfViewer::CrearBotones() {
    // The tabs come first, so that an object without a command page still shows its pages.
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    disposicion_->insertWidget(0, PageControl, 1);
    fx::viewers::protegido([&] {
        // Page -1 is the object's command page; its property names are the button captions.
        const int n = Datos()->GetPropertyNumber(-1);
        if (n <= 0) return;
        panelBotones_ = new QWidget(this);
        auto* rejilla = new QGridLayout(panelBotones_);
        rejilla->setContentsMargins(0, 0, 0, 0);
        disposicion_->addWidget(panelBotones_);
        // Two a row, the first pair lowest.
        const int filas = (n + 1) / 2;
        // Five commands need 3 rows: buttons 0 and 1 go in row 2, 2 and 3 in row 1, and 4 in row
        // 0. The order of botones_ is the command number, which BitBtnClick() depends on.
        for (int i = 0; i < n; ++i) {
            auto* boton = new QPushButton(aPantalla(Datos()->GetPropertyName(-1, i)), panelBotones_);
            boton->setObjectName(nombre("BitBtn", i));
            if (i < 2) boton->setIcon(fx::viewers::glifo(kGlifos[i], false));
            rejilla->addWidget(boton, filas - 1 - i / 2, i % 2);
            connect(boton, &QPushButton::clicked, this, &TConfViewer::BitBtnClick);
            botones_.push_back(boton);
        }
    });
}

void TConfViewer::MontarViewer() {
    CrearBotones();
    fx::viewers::protegido([&] {
        const int paginas = Datos()->GetPagesNumber();
        for (int i = 0; i < paginas; ++i) {
            // Skipped pages make tab and page numbers differ: categories 5, 4, 5 give tab 0 for
            // page 0 and tab 1 for page 2.
            if (Datos()->GetPageCat(i) != kCategoria) continue;
            auto* hoja = new QScrollArea;
            // The count is read before addTab(), so it equals the index the new tab will get.
            hoja->setObjectName(nombre("TabSheet", PageControl->count()));
            hoja->setWidgetResizable(true);
            hoja->setFrameShape(QFrame::NoFrame);
            const int pestanya = PageControl->addTab(hoja, QString());
            // The entry must exist before MontarPagina() runs, since that method looks it up by
            // tab index.
            pestanyas_.push_back(Pestanya{i, hoja, nullptr, nullptr, {}});
            MontarPagina(i, pestanya);
        }
        if (pestanyas_.empty())
            fx::viewers::lanzar(fx::viewers::kCategoriaNoSoportado, fx::viewers::kTxtNoSoportada, kFnMontarViewer);
    });
}

// Fills an existing tab, either a new one or one that DesmontarPagina() has emptied. Properties
// with access 0 get no row, so with property 1 of 0 to 2 hidden, row 1 shows property 2;
// Fila::propiedad keeps that number for the slots.
void TConfViewer::MontarPagina(int pagina, int pestanya) {
    if (pestanya < 0 || pestanya >= static_cast<int>(pestanyas_.size())) return;
    Pestanya& p = pestanyas_[pestanya];
    p.contenido = new QWidget;
    p.filas = new QVBoxLayout(p.contenido);
    p.filas->setSpacing(0);
    // The stretch stays last because rows are inserted at index r, ahead of it; it keeps them
    // together at the top.
    p.filas->addStretch(1);
    p.hoja->setWidget(p.contenido);
    fx::viewers::protegido([&] {
        PageControl->setTabText(pestanya, aPantalla(Datos()->GetPageName(pagina)));
        const int propiedades = Datos()->GetPropertyNumber(pagina);
        for (int i = 0; i < propiedades; ++i) {
            if (Datos()->GetPropertyAcces(pagina, i) == 0) continue;
            const int r = static_cast<int>(p.lista.size());
            auto* fila = new QWidget(p.contenido);
            auto* columnas = new QHBoxLayout(fila);
            columnas->setContentsMargins(0, 0, 0, 0);
            auto* panel = new QLabel(aPantalla(Datos()->GetPropertyName(pagina, i)), fila);
            panel->setObjectName(nombre("Panel", r));
            panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
            columnas->addWidget(panel, 1);
            p.filas->insertWidget(r, fila);
            Fila f{panel, nullptr, i, Datos()->GetPropertyControl(pagina, i), kTexto};
            const int opciones = Datos()->GetPropertyOptionsNumber(pagina, i);
            if (opciones > 0) {
                auto* lista = new QComboBox(fila);
                lista->setObjectName(nombre("ComboBox", r));
                f.entrada = lista;
                f.tipo = kLista;
                columnas->addWidget(lista, 1);
                p.lista.push_back(f);
                for (int k = 0; k < opciones; ++k)
                    lista->addItem(aPantalla(Datos()->GetPropertyOption(pagina, i, k)));
                // Stays -1, no option chosen, unless the object fills it in.
                int elegida = -1;
                Datos()->GetProperty(pagina, i, &elegida);
                lista->setCurrentIndex(elegida);
                // Connected only now: adding the first item and setting the index both emit
                // currentIndexChanged, which would write to the object while the row is still
                // being built.
                connect(lista, &QComboBox::currentIndexChanged, this, &TConfViewer::ComboBoxChange);
            } else {
                auto* texto = new QLineEdit(fila);
                texto->setObjectName(nombre("Edit", r));
                texto->setMaxLength(INT32_MAX); // the whole of the texts the object holds
                f.entrada = texto;
                columnas->addWidget(texto, 1);
                p.lista.push_back(f);
                std::string valor;
                Datos()->GetProperty(pagina, i, &valor);
                texto->setText(aPantalla(valor));
                connect(texto, &QLineEdit::editingFinished, this, &TConfViewer::EditExit);
            }
        }
    });
}

void TConfViewer::quitarControl(QWidget* control) {
    if (!control) return;
    // Its own event may still be running: it goes when that is over, and until then it hears nothing more and
    // is no longer found by its name.
    disconnect(control, nullptr, this, nullptr);
    control->setObjectName(QString());
    control->hide();
    control->deleteLater();
}

// Empties the tab but keeps its sheet and its entry in pestanyas_, so MontarPagina() can fill it
// again.
void TConfViewer::DesmontarPagina(int pagina, int, int) {
    fx::viewers::protegido([&] {
        Pestanya* p = pestanyaDePagina(pagina);
        if (!p) return;
        // quitarControl() disconnects only the widget it is given, not its children, so each input
        // is cut off here. This comes before the content is taken away, as a field losing focus
        // would otherwise still call EditExit().
        for (const Fila& f : p->lista)
            disconnect(f.entrada, nullptr, this, nullptr);
        p->lista.clear();
        if (p->contenido) {
            // takeWidget() hands the content over to the caller; quitarControl() then deletes it.
            p->hoja->takeWidget();
            quitarControl(p->contenido);
        }
        p->contenido = nullptr;
        p->filas = nullptr;
    });
}

// pestanyas_ is cleared only after the loop, because DesmontarPagina() finds its entry there.
// quitarControl() accepts null, so an object without commands needs no special case.
void TConfViewer::DesmontarViewer(int paginaGuardada, int filaGuardada) {
    fx::viewers::protegido([&] {
        for (QPushButton* b : botones_)
            quitarControl(b);
        botones_.clear();
        quitarControl(panelBotones_);
        panelBotones_ = nullptr;
        for (auto p = pestanyas_.rbegin(); p != pestanyas_.rend(); ++p)
            DesmontarPagina(p->pagina, paginaGuardada, filaGuardada);
        pestanyas_.clear();
        quitarControl(PageControl);
        PageControl = nullptr;
    });
}

void TConfViewer::RehacerViewer(int pagina, int fila) {
    // Read before the teardown, which sets PageControl to null.
    const int activa = PageControl ? PageControl->currentIndex() : -1;
    DesmontarViewer(pagina, fila);
    MontarViewer();
    // The user stays on the tab where the change was made.
    CambiarPestanya(activa);
}

void TConfViewer::RehacerPagina(int pagina, int fila) {
    DesmontarPagina(pagina, pagina, fila);
    for (size_t t = 0; t < pestanyas_.size(); ++t)
        if (pestanyas_[t].pagina == pagina) MontarPagina(pagina, static_cast<int>(t));
}

TConfViewer::Pestanya* TConfViewer::pestanyaDePagina(int pagina) {
    for (Pestanya& p : pestanyas_)
        if (p.pagina == pagina) return &p;
    return nullptr;
}

// The pointer it hands out goes into pestanyas_ and lasts only until the next rebuild.
bool TConfViewer::buscarFila(const QObject* control, Pestanya** pestanya, int* fila) {
    for (Pestanya& p : pestanyas_)
        for (size_t r = 0; r < p.lista.size(); ++r)
            if (p.lista[r].entrada == control) {
                *pestanya = &p;
                *fila = static_cast<int>(r);
                return true;
            }
    return false;
}

void TConfViewer::ComboBoxChange(int indice) {
    if (!Datos()) return;
    Pestanya* p = nullptr;
    int r = 0;
    if (!buscarFila(sender(), &p, &r)) return;
    // Page and row are copied because a rebuild clears the vectors that p points into.
    const int pagina = p->pagina;
    const Fila f = p->lista[r];
    fx::viewers::protegido([&] {
        Datos()->SetProperty(pagina, f.propiedad, indice);
        // Control kinds other than 1 and 2 leave the window as it is.
        if (f.control == 2)
            RehacerViewer(pagina, r);
        else if (f.control == 1)
            RehacerPagina(pagina, r);
    });
}

void TConfViewer::EditExit() {
    // Focus also leaves the field when the window closes, after it let go of its object.
    if (!Datos()) return;
    Pestanya* p = nullptr;
    int r = 0;
    if (!buscarFila(sender(), &p, &r)) return;
    const int pagina = p->pagina;
    const Fila f = p->lista[r];
    auto* texto = static_cast<QLineEdit*>(f.entrada);
    fx::viewers::protegido([&] {
        Datos()->SetProperty(pagina, f.propiedad, texto->text().toStdString().c_str());
        // The text is read back because the object may have stored something other than what was
        // typed.
        std::string valor;
        Datos()->GetProperty(pagina, f.propiedad, &valor);
        texto->setText(aPantalla(valor));
    });
}

void TConfViewer::BitBtnClick() {
    if (!Datos()) return;
    int i = -1;
    for (size_t b = 0; b < botones_.size(); ++b)
        if (botones_[b] == sender()) i = static_cast<int>(b);
    if (i < 0) return;
    // Reading the command's property is what carries it out. The answer starts at 0, so a command
    // that sets nothing leaves the window open, as does a call for which protegido() answers
    // false.
    int respuesta = 0;
    if (fx::viewers::protegido([&] { Datos()->GetProperty(-1, i, &respuesta); }) && respuesta != 0) close();
}
