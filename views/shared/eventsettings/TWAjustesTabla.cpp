/*
 * Carries the common course of the event tables' settings dialogs, with the kind filling in the
 * steps. The constructor makes the shared controls; the kind's constructor then calls Iniciar,
 * which adds the buttons, sets the texts and loads the record. AceptarClick runs Validar,
 * HayCambios and Guardar in that order, and their answers decide how the dialog ends. The settings
 * list and the text table are kept as pointer and reference, so both must outlive the dialog.
 */
#include "views/shared/eventsettings/TWAjustesTabla.h"

#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "views/shared/eventsettings/TUpDown.h"
#include "views/shared/eventsettings/TextosEventos.h"
#include "views/shared/PropiedadesEventos.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Index i of this array and of kTextosFases is the button for bit i of the phase word, so the
// order of either cannot change on its own.
const char* const kFases[6] = {"RBFase1", "RBFase2", "RBFase3", "RBFase123", "RBFase123rudo", "RBFaseIII"};
constexpr int kTextosFases[6] = {50100, 50101, 50102, 62138, 62139, 50103};
constexpr int kFaseFormulario = 4;
} // namespace

TWAjustesTabla::TWAjustesTabla(QWidget* propietario, TValorMultiple* ajustes, int palabras,
                               const fx::strings::Table& textos)
    : QDialog(propietario), ajustes_(ajustes), palabras_(palabras), textos_(textos) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    rejilla_ = new QGridLayout(this);
    compactar_ = new QCheckBox(this);
    compactar_->setObjectName(QStringLiteral("Compactar"));
    histeresis_ = new QLineEdit(this);
    histeresis_->setObjectName(QStringLiteral("Histeresis"));
    histeresis_->setMaxLength(5);
    // Milliseconds, digits only: a letter would be read as 0 without a word.
    histeresis_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), histeresis_));
    histeresis_->setText(QStringLiteral("0"));
    histeresisUD_ = new TUpDown(this);
    histeresisUD_->setObjectName(QStringLiteral("HisteresisUD"));
    histeresisUD_->SetRange(0, 10000);
    histeresisUD_->Asociar(histeresis_);
    // clicked comes from the user and not from setChecked, so Iniciar calls CompactarClick itself
    // after loading.
    connect(compactar_, &QCheckBox::clicked, this, &TWAjustesTabla::CompactarClick);
}

QString TWAjustesTabla::texto(int id) const {
    return QString::fromStdString(textos_.text(id));
}

int32_t* TWAjustesTabla::Registro() const { return fx::views::eventos::registroDe(ajustes_, palabras_); }

QHBoxLayout* TWAjustesTabla::filaCompactar() {
    auto* fila = new QHBoxLayout;
    fila->addWidget(compactar_);
    fila->addWidget(histeresis_);
    fila->addWidget(histeresisUD_);
    return fila;
}

// Fills fases_, whose pointers are null until then: textosFases, cargarFase and faseElegida may be
// called only afterwards.
QGroupBox* TWAjustesTabla::crearFases(const char* grupo) {
    auto* g = new QGroupBox(this);
    g->setObjectName(QString::fromLatin1(grupo));
    auto* caja = new QVBoxLayout(g);
    for (int i = 0; i < 6; ++i) {
        fases_[size_t(i)] = new QRadioButton(g);
        fases_[size_t(i)]->setObjectName(QString::fromLatin1(kFases[i]));
        caja->addWidget(fases_[size_t(i)]);
    }
    fases_[kFaseFormulario]->setChecked(true);
    return g;
}

void TWAjustesTabla::textosFases() {
    for (int i = 0; i < 6; ++i)
        fases_[size_t(i)]->setText(texto(kTextosFases[i]));
}

void TWAjustesTabla::cargarFase(int32_t palabra) {
    // The lowest bit wins: 12 (4 + 8) checks button 2, whose bit is 4. The buttons share a parent,
    // so checking one releases the others.
    for (int i = 0; i < 6; ++i)
        if (palabra & (1 << i)) {
            fases_[size_t(i)]->setChecked(true);
            return;
        }
}

int32_t TWAjustesTabla::faseElegida() const {
    for (int i = 0; i < 6; ++i)
        if (fases_[size_t(i)]->isChecked())
            return 1 << i;
    return 0;
}

// Must come after the kind's own rows, as the buttons take the next free one, and after its
// controls exist, as PonerTextos and CargarAjustes work on them. Both are pure virtual, so the
// base constructor could not make these calls for the kind.
void TWAjustesTabla::Iniciar() {
    QPushButton* aceptar = nullptr;
    QPushButton* cancelar = nullptr;
    rejilla_->addLayout(fx::views::botonesAceptarCancelar(this, aceptar, cancelar), filaLibre_++, 0, 1, 4);
    connect(aceptar, &QPushButton::clicked, this, &TWAjustesTabla::AceptarClick);
    connect(cancelar, &QPushButton::clicked, this, &TWAjustesTabla::CancelarClick);
    aceptar->setText(texto(1310));
    cancelar->setText(texto(1320));
    PonerTextos();
    // Without a record the form's values stay, the hysteresis controls enabled.
    if (const int32_t* r = Registro()) {
        CargarAjustes(r);
        CompactarClick();
    }
    // Measured last, because the texts set above decide the size.
    setFixedSize(sizeHint());
}

void TWAjustesTabla::CompactarClick() {
    histeresis_->setEnabled(compactar_->isChecked());
    histeresisUD_->setEnabled(compactar_->isChecked());
}

bool TWAjustesTabla::difiere(const QCheckBox* c, int32_t palabra) {
    // Compares truth values, so a checked box and a word of 32 count as equal.
    return c->isChecked() != (palabra != 0);
}

bool TWAjustesTabla::escribir(const std::string& subclave,
                              std::initializer_list<std::pair<const char*, int32_t>> valores) {
    namespace st = fx::settings;
    const st::Key producto = st::Key::create(st::Scope::User, fx::views::eventos::kClaveProducto);
    // If the product key could not be opened, k takes that failed key, so the one test below
    // covers both cases.
    const st::Key k = subclave.empty() || !producto ? producto : producto.create(subclave);
    if (!k)
        return false;
    bool bien = true;
    // Each value is written even after an earlier one failed, because the write is evaluated
    // before bien.
    for (const auto& [nombre, valor] : valores)
        bien = k.writeDword(nombre, valor) && bien;
    return bien;
}

void TWAjustesTabla::AceptarClick() {
    int32_t* r = Registro();
    // Validation needs a record: without one nothing can be stored, and the click goes on to the
    // branch below.
    if (r && !Validar())
        return;
    if (!r || !HayCambios(r)) {
        if (deExportacion_ && r)
            accept();
        else
            reject();
        return;
    }
    const Guardado g = Guardar(r);
    if (g == Guardado::Abierto)
        return;
    // The record already holds the new values here, so a registry failure gives a warning at most
    // and the dialog still ends with accept.
    if (g == Guardado::SinRegistro && !deExportacion_)
        fx::messages::show(texto(fx::views::eventos::kTextoNoGuardado).toStdString(),
                           texto(fx::views::eventos::kTextoAviso).toStdString(), fx::messages::Kind::Warning);
    accept();
}

void TWAjustesTabla::CancelarClick() {
    reject();
}
