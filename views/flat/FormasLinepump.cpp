/*
 * Puts Qt windows behind the questions of the text export. Two forms are built here in code, one
 * for the event options and one for the PXO supply data; the other questions go to shared forms,
 * the standard save dialog or a viewer made by another library. The DialogosQt methods run their
 * window modally and copy results to the caller only after acceptance, so a cancelled question
 * leaves the caller's data as it was. Window texts come from the library's own table by number.
 */
#include "views/flat/FormasLinepump.h"

#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/driver/TextosComunes.h"
#include "framework/values/Comando.h"
#include "framework/values/TValorMultiple.h"
#include "framework/driver/Lensdock.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "views/flat/FormatoTexto.h"
#include "views/flat/TExport.h"
#include "views/flat/TextosLinepump.h"
#include "views/shared/forms/TExpMenu.h"
#include "views/shared/forms/TMenuSelec.h"
#include "views/shared/forms/TextosFiltros.h"
#include "views/shared/forms/TWFlicker.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <type_traits>

namespace {

QString t(int id) { return QString::fromStdString(fx::flat::textosLinepump().text(id)); }

// The object name identifies the button in the widget tree, for instance to findChild,
// independently of its translated caption.
QPushButton* boton(QWidget* padre, const char* nombre, const QString& texto) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QLatin1String(nombre));
    return b;
}

} // namespace

// The shared forms take their texts from this library's table.
const fx::strings::Table& fx::views::textosLibreria() { return fx::flat::textosLinepump(); }

// ---- event options ----

TWExportarEventos::TWExportarEventos(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("WExportarEventos"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(322, 152);
    // The form opens on the stored options and works on its own members; the store is not written
    // until BAceptarClick, so cancelling needs no undo.
    const fx::flat::OpcionesEventos o = TExport::LeerOpcionesEventos();
    ConCompactacion = o.ConCompactacion;
    ConTrifasicos = o.ConTrifasicos;
    Histeresis = o.Histeresis;

    auto* Texto = new QLabel(t(41316), this);
    Texto->setObjectName(QStringLiteral("Texto"));
    QFont negrita = Texto->font();
    negrita.setBold(true);
    Texto->setFont(negrita);
    CBHisteresis = new QCheckBox(t(41317), this);
    CBHisteresis->setObjectName(QStringLiteral("CBHisteresis"));
    UDHisteresis = new QSpinBox(this);
    UDHisteresis->setObjectName(QStringLiteral("UDHisteresis"));
    UDHisteresis->setRange(10, 10000);
    UDHisteresis->setSingleStep(10);
    UDHisteresis->setWrapping(false);
    UDHisteresis->setGroupSeparatorShown(false);
    // The spin box creates its line edit itself, so it can be named only by looking it up among
    // the children.
    if (auto* edit = UDHisteresis->findChild<QLineEdit*>()) edit->setObjectName(QStringLiteral("EHisteresis"));
    CBTrifasico = new QCheckBox(t(41318), this);
    CBTrifasico->setObjectName(QStringLiteral("CBTrifasico"));
    auto* BAceptar = boton(this, "BAceptar", t(1310));
    BAceptar->setDefault(true);
    auto* BCancelar = boton(this, "BCancelar", t(1320));

    auto* v = new QVBoxLayout(this);
    v->addWidget(Texto);
    auto* h = new QHBoxLayout;
    h->addWidget(CBHisteresis);
    h->addWidget(UDHisteresis);
    v->addLayout(h);
    v->addWidget(CBTrifasico);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BAceptar);
    botones->addWidget(BCancelar);
    v->addLayout(botones);

    // setValue clamps to the range set above, and the signals are connected further down, so
    // Histeresis keeps the stored number for now. A stored 5 shows as 10, and the 10 reaches the
    // member when the user accepts.
    UDHisteresis->setValue(Histeresis);
    CBHisteresis->setChecked(ConCompactacion);
    CBTrifasico->setChecked(ConTrifasicos);
    // Done by hand because setChecked does not emit clicked, so CBHisteresisClick does not run for
    // the initial state.
    UDHisteresis->setEnabled(ConCompactacion);
    setWindowTitle(t(41315));

    connect(CBHisteresis, &QCheckBox::clicked, this, &TWExportarEventos::CBHisteresisClick);
    connect(CBTrifasico, &QCheckBox::clicked, this, &TWExportarEventos::CBTrifasicoClick);
    connect(UDHisteresis, &QSpinBox::valueChanged, this, &TWExportarEventos::UDHisteresisChanging);
    connect(BAceptar, &QPushButton::clicked, this, &TWExportarEventos::BAceptarClick);
    connect(BCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TWExportarEventos::CBHisteresisClick() {
    ConCompactacion = CBHisteresis->isChecked();
    // Switching compaction off greys the number out but does not clear it, so it is still there
    // when the box is ticked again.
    UDHisteresis->setEnabled(ConCompactacion);
}

void TWExportarEventos::CBTrifasicoClick() { ConTrifasicos = CBTrifasico->isChecked(); }

void TWExportarEventos::UDHisteresisChanging() { Histeresis = UDHisteresis->value(); }

void TWExportarEventos::BAceptarClick() {
    // Read again from the control so that the value stored is the one shown, even if it was
    // clamped on opening and never changed. It is stored with compaction off as well.
    Histeresis = UDHisteresis->value();
    // Saved before accept closes the form, so the store is already up to date when exec returns to
    // the caller.
    TExport::GuardarOpcionesEventos({ConCompactacion, ConTrifasicos, Histeresis});
    accept();
}

// ---- PXO supply data ----

TPXODlg::TPXODlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("PXODlg"));
    resize(529, 176);
    setWindowTitle(t(41321));
    struct Campo {
        const char* etiqueta;
        const char* edit;
        int texto;
        int fila, columna;
    };
    // In the order of the typed values; tab order runs down the left column, then down the right one.
    const Campo campos[9] = {
        {"LEquipoNumero", "EEquipoNumero", 41322, 0, 0},       {"LIntervalo", "EIntervalo", 41323, 1, 0},
        {"LDiaInicio", "EDiaInicio", 41324, 0, 1},              {"LHoraInicio", "EHoraInicio", 41325, 1, 1},
        {"LTension", "ETension", 41326, 2, 0},                  {"LCodigoCliente", "ECodigoCliente", 41327, 2, 1},
        {"LCorriente", "ECorriente", 41328, 3, 0},              {"LFactorCorreccion", "EFactorCorreccion", 41329, 3, 1},
        {"LVNominal", "EVNominal", 41330, 4, 0},
    };
    // Each logical column takes two grid columns, label then edit: columna 1 puts the label in
    // grid column 2 and the edit in 3.
    auto* rejilla = new QGridLayout;
    for (int i = 0; i < 9; ++i) {
        auto* l = new QLabel(t(campos[i].texto), this);
        l->setObjectName(QLatin1String(campos[i].etiqueta));
        edits_[i] = new QLineEdit(this);
        edits_[i]->setObjectName(QLatin1String(campos[i].edit));
        edits_[i]->setMaxLength(80);
        rejilla->addWidget(l, campos[i].fila, 2 * campos[i].columna);
        rejilla->addWidget(edits_[i], campos[i].fila, 2 * campos[i].columna + 1);
    }
    auto* BAceptar = boton(this, "BAceptar", t(41331));
    BAceptar->setDefault(true);
    auto* BCancelar = boton(this, "BCancelar", t(41332));
    connect(BAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Indices into campos: 0, 1, 4, 6, 8 are the left column from top to bottom and 2, 3, 5, 7 the
    // right one. A field added or moved in campos needs its place here as well.
    const int orden[9] = {0, 1, 4, 6, 8, 2, 3, 5, 7};
    // Each call places the second widget after the first, so the pairs are linked from first to
    // last to form one chain, which then continues to the two buttons.
    for (int i = 0; i + 1 < 9; ++i) setTabOrder(edits_[orden[i]], edits_[orden[i + 1]]);
    setTabOrder(edits_[orden[8]], BAceptar);
    setTabOrder(BAceptar, BCancelar);
    auto* v = new QVBoxLayout(this);
    v->addLayout(rejilla);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BAceptar);
    botones->addWidget(BCancelar);
    v->addLayout(botones);
}

// accept and reject both end here, so the typed texts are collected however the form closes, and
// it is for PedirDatosPXO to ignore them after a cancel. The destinations must follow the order of
// campos in the constructor, since edits_ is matched to them by index alone.
void TPXODlg::done(int resultado) {
    std::string* destino[9] = {&Datos.EquipoNumero, &Datos.Intervalo,     &Datos.DiaInicio,
                               &Datos.HoraInicio,   &Datos.Tension,       &Datos.CodigoCliente,
                               &Datos.Corriente,    &Datos.FactorCorreccion, &Datos.VNominal};
    for (int i = 0; i < 9; ++i) *destino[i] = edits_[i]->text().toStdString();
    QDialog::done(resultado);
}

// ---- the forms behind the questions ----

namespace fx::flat {

// Borrows the selection viewer of another library: load it, create the viewer through its factory,
// switch on multiple selection, show it, then ask for the results. No viewer, no answer and an
// empty answer all come back as {-1}, the same as a cancel.
std::vector<int> DialogosQt::ElegirFicheros(DrivFlex* servidor, DrivFlex* lista) {
    fx::loader::Library shell = fx::loader::Library::load(fx::viewers::kLibreria);
    auto* fabrica = shell ? shell.entry<std::remove_pointer_t<FabricaVisor>>(kSimboloFabrica) : nullptr;
    // fabrica is called right below without another test, so this call has to leave the method by
    // throwing.
    if (fabrica == nullptr) fx::driver::lanzarDe(textosLinepump(), 11, 45002, -1);
    DrivFlex* visor = fabrica(servidor, nullptr, fx::viewers::kVisorSeleccion, lista);
    if (visor == nullptr) return {-1};
    // Drops the viewer's reference on each way out, early returns included. It is declared after
    // shell and so destroyed before it, which releases the viewer while the library object that
    // supplied its code still exists.
    struct Soltar {
        DrivFlex* v;
        ~Soltar() {
            if (v->DecRef()) delete v;
        }
    } soltar{visor};
    TValorMultiple nada;
    Comando varios(fx::viewers::kMultiseleccion);
    // Multiple selection has to be set before Activar shows the list; the results are asked for
    // after it returns.
    visor->ProgCom(&varios, &nada, 0, nullptr);
    visor->Activar();
    Comando dame(fx::viewers::kDameResultados);
    TValorMultiple r;
    visor->ProgCom(&dame, &r, 0, nullptr);
    if (r.ObtNumArrays() < 1) return {-1};
    r.Posicionar(0);
    std::vector<int> posiciones;
    for (int32_t p : fx::wordsOf(&r)) posiciones.push_back(p);
    if (posiciones.empty()) posiciones.push_back(-1);
    return posiciones;
}

int DialogosQt::ElegirOpcion(const std::string& pregunta, const std::vector<std::string>& opciones) {
    QStringList lista;
    for (const std::string& o : opciones) lista << QString::fromStdString(o);
    // The form receives the address of this variable for its answer. The value counts only on
    // acceptance, so whatever was marked before a cancel is not returned.
    int resultado = -1;
    TMenuSelec d(nullptr, QString::fromStdString(pregunta), lista, &resultado, textosLinepump());
    return d.exec() == QDialog::Accepted ? resultado : -1;
}

std::string DialogosQt::GuardarComo(const std::string& propuesto) {
    // The filter of the text's "name|pattern|name|pattern" pairs; Linux names are case-sensitive.
    const QStringList partes = t(42313).split(QLatin1Char('|'));
    QStringList filtros;
    // Takes the parts two by two and ignores an odd one left at the end. "Text|*.txt;*.csv" gives
    // "Text (*.txt *.csv *.TXT *.CSV)", since Qt wants the patterns separated by spaces; "*.*" has
    // no letters to repeat in upper case.
    for (int i = 0; i + 1 < partes.size(); i += 2) {
        QString patron = partes[i + 1];
        if (patron != QStringLiteral("*.*")) patron += QLatin1Char(' ') + patron.toUpper();
        filtros << partes[i] + QStringLiteral(" (") + patron.replace(QLatin1Char(';'), QLatin1Char(' ')) + ')';
    }
    QFileDialog d(nullptr);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setNameFilters(filtros);
    // Qt adds this suffix when the name typed has none, so the path returned can differ from what
    // the user wrote.
    d.setDefaultSuffix(QStringLiteral("TXT"));
    // The folder is set before the file is selected, so that a proposed name without a path is
    // taken as lying in it.
    d.setDirectory(QString::fromStdString(fx::files::documentsFolder()));
    d.selectFile(QString::fromStdString(propuesto));
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    return d.selectedFiles().front().toStdString();
}

bool DialogosQt::ElegirFormato(bool fechaHora, bool decimal, bool separador, FormatoTexto& formato) {
    // The dialog's own texts, under this library's name so that its language file reaches them too.
    static const fx::strings::Table textos("Linepump.qlx", fx::views::textosExpMenu().data(),
                                           fx::views::textosExpMenu().size());
    // The form takes the three flags in the reverse order of this method's parameters. All are
    // bool, so the compiler would not notice a swap.
    TExpMenu d(nullptr, separador, decimal, fechaHora, textos);
    d.exec();
    fx::views::FormatoExportacion f;
    // Acceptance is read from DameFormato and not from the result of exec; when it answers false,
    // formato is left untouched.
    if (!d.DameFormato(&f.separador, &f.decimal, &f.separadorFecha, &f.separadorHora, &f.unaColumna,
                       &f.formatoFecha))
        return false;
    formato = DeFormatoExportacion(f);
    return true;
}

bool DialogosQt::ElegirOpcionesEventos(OpcionesEventos& opciones) {
    // The form loads the stored options and saves them on OK by itself, so this method merely
    // hands the accepted values back; what opciones held on entry does not affect what is shown.
    TWExportarEventos d(nullptr);
    if (d.exec() != QDialog::Accepted) return false;
    opciones = {d.ConCompactacion, d.ConTrifasicos, d.Histeresis};
    return true;
}

bool DialogosQt::ConfigurarPlt(const AjustesPlt& a) {
    // The settings passed in only fill the form. The new ones do not come back through the
    // parameter, so after true the caller has to read them from where they are stored.
    TWFlicker d(nullptr, a.Maximo, a.Ventana, a.Descartar, textosLinepump());
    return d.exec() == QDialog::Accepted;
}

bool DialogosQt::PedirDatosPXO(DatosPXO& datos) {
    TPXODlg d(nullptr);
    if (d.exec() != QDialog::Accepted) return false;
    // Needed because Datos is filled on a cancel too; copying after the test above keeps abandoned
    // input away from the caller.
    datos = d.Datos;
    return true;
}

} // namespace fx::flat
