/*
 * Edits one campaign text as four list choices and five digit fields, and shows the composed text
 * as they change. The classification lists are loaded first, because both splitting the text and
 * composing it depend on them. Each change by the user runs a slot that composes the text again
 * from the widgets, while changes made by the code are blocked from doing so and refresh the
 * display themselves. The kept text is replaced only when OK finds the fields valid and the
 * composition not empty.
 */
#include "portables/plugin/TCampaignDlg.h"

#include "platform/files.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "portables/plugin/formtools.h"
#include "portables/plugin/textos.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <filesystem>

namespace fieldkit {
namespace {

using forms::failure;
using forms::named;
using forms::q;

// Campaign texts are kept as Windows-1252 bytes, the widgets hold Unicode; these two convert at
// that border.
QString shown(const std::string& bytes) { return QString::fromStdString(fx::strings::cp1252ToUtf8(bytes)); }
std::string bytesOf(const QString& text) { return fx::strings::utf8ToCp1252(text.toStdString()); }

} // namespace

// The order matters: all widgets exist before the lists are loaded, the lists before the text is
// parsed against them, and the slots are connected last, so that filling the dialog does not run
// them.
TCampaignDlg::TCampaignDlg(QWidget* owner, const std::string& text) : QDialog(owner), text_(text) {
    setObjectName(QStringLiteral("TCampaignDlg"));
    setWindowTitle(q(txt::kTvTituloCampanya));
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto caption = [&](const char* name, int id) {
        auto* l = new QLabel(q(id), this);
        l->setObjectName(QLatin1String(name));
        grid->addWidget(l, row, 0);
    };
    auto list = [&](const char* name, const char* codeName, int id, int width, QLineEdit** code) {
        // Skips the "CB" prefix to name the label: "CBZona" gives "LZona". The digit fields below
        // skip only their "E".
        caption(QByteArray("L").append(name + 2).constData(), id);
        auto* box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        *code = new QLineEdit(this);
        (*code)->setObjectName(QLatin1String(codeName));
        (*code)->setReadOnly(true);
        (*code)->setMaxLength(width);
        (*code)->setFixedWidth((*code)->fontMetrics().horizontalAdvance(QString(width + 2, QLatin1Char('W'))));
        grid->addWidget(box, row, 1);
        grid->addWidget(*code, row, 2);
        // The row counter is shared by reference: caption places the label on the current row, and
        // the row advances only once its other widgets are in.
        ++row;
        return box;
    };
    // The validator also accepts an empty or short field, so that typing is not hindered; whether
    // the width is right is tested by CheckFields on OK.
    auto digits = [&](const char* name, int id, int width) {
        caption(QByteArray("L").append(name + 1).constData(), id);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setMaxLength(width);
        // Digits, a blank standing for one not typed.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9 ]{0,%1}").arg(width)), edit));
        grid->addWidget(edit, row, 1);
        ++row;
        return edit;
    };
    empresa_ = list("CBEmpresa", "EEmpresa", txt::kTvEmpresa, 1, &empresaCode_);
    punto_ = list("CBTipoPuntoMedida", "ETipoPuntoMedida", txt::kTvTipoPunto, 1, &puntoCode_);
    periodo_ = digits("EPeriodoControl", txt::kTvPeriodoControl, 3);
    identificacion_ = digits("EIdentificacionPunto", txt::kTvIdentificacion, 5);
    sucursal_ = digits("ESucursal", txt::kTvSucursal, 3);
    cuenta_ = digits("ENumeroCuenta", txt::kTvCuenta, 8);
    se_ = digits("ENumeroSE", txt::kTvNumeroSE, 4);
    zona_ = list("CBZona", "EZona", txt::kTvZona, 1, &zonaCode_);
    pinza_ = list("CBTipoPinza", "ETipoPinza", txt::kTvTipoPinza, 3, &pinzaCode_);
    campaign_ = new QLabel(this);
    campaign_->setObjectName(QStringLiteral("LCampaign"));
    campaign_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(campaign_, row++, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    const auto [ok, cancel] = forms::okCancel(this, buttons);
    grid->addLayout(buttons, row, 0, 1, 3);

    LoadClassification();
    ParseCampaign();

    connect(empresa_, &QComboBox::currentIndexChanged, this, &TCampaignDlg::CBEmpresaChange);
    connect(punto_, &QComboBox::currentIndexChanged, this, &TCampaignDlg::CBTipoPuntoMedidaChange);
    connect(zona_, &QComboBox::currentIndexChanged, this, &TCampaignDlg::CBZonaChange);
    connect(pinza_, &QComboBox::currentIndexChanged, this, &TCampaignDlg::CBTipoPinzaChange);
    connect(periodo_, &QLineEdit::textChanged, this, &TCampaignDlg::EPeriodoControlChange);
    connect(identificacion_, &QLineEdit::textChanged, this, &TCampaignDlg::EIdentificacionPuntoChange);
    connect(sucursal_, &QLineEdit::textChanged, this, &TCampaignDlg::ESucursalChange);
    connect(cuenta_, &QLineEdit::textChanged, this, &TCampaignDlg::ENumeroCuentaChange);
    connect(se_, &QLineEdit::textChanged, this, &TCampaignDlg::ENumeroSEChange);
    connect(ok, &QPushButton::clicked, this, &TCampaignDlg::BAceptarClick);
    connect(cancel, &QPushButton::clicked, this, &TCampaignDlg::BCancelarClick);
}

TCampaignDlg::~TCampaignDlg() = default;

// Reads the classification file, or creates it with the default lists when it cannot be read. When
// there is no path or the file cannot be written, a message is shown and the boxes are left as
// they were; the constructor goes on regardless.
bool TCampaignDlg::LoadClassification() {
    const std::string path = ClassificationPath();
    auto bytes = path.empty() ? std::nullopt : fx::files::readAll(path);
    if (!bytes) {
        if (path.empty() || !fx::files::writeAtomic(path, DefaultClassification())) {
            failure(txt::kTvCampanyaIniNo);
            return false;
        }
        bytes = DefaultClassification();
    }
    const bool read = ParseClassification(*bytes, lists_);
    const std::pair<QComboBox*, const std::vector<std::string>*> fill[] = {
        {empresa_, &lists_.empresa}, {punto_, &lists_.punto}, {zona_, &lists_.zona}, {pinza_, &lists_.pinza}};
    for (const auto& [box, entries] : fill) {
        // Clearing a box and adding its first entry both change the current index; unblocked, once
        // the slots are connected, each would compose a text from half-filled lists.
        const QSignalBlocker block(box);
        box->clear();
        for (const std::string& e : *entries) box->addItem(shown(e));
    }
    // The boxes are filled even when parsing reported a problem; the caller only learns of it
    // here.
    return read;
}

// Puts a whole set of fields into the widgets with their signals blocked, so no text is composed
// from a mix of old and new values. The callers run ShowCampaign once afterwards.
void TCampaignDlg::showFields(const CampaignFields& f) {
    const std::pair<QComboBox*, int> selections[] = {{empresa_, f.empresa}, {punto_, f.punto}, {zona_, f.zona},
                                                     {pinza_, f.pinza}};
    for (const auto& [box, index] : selections) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(index);
    }
    // The change slots did not run, so the code boxes are refreshed here. The clamp list has its
    // code before the colon, the other three after it.
    showCode(empresa_, empresaCode_, lists_.empresa, false);
    showCode(punto_, puntoCode_, lists_.punto, false);
    showCode(zona_, zonaCode_, lists_.zona, false);
    showCode(pinza_, pinzaCode_, lists_.pinza, true);
    const std::pair<QLineEdit*, const std::string*> edits[] = {{periodo_, &f.periodo}, {identificacion_, &f.identificacion},
                                                               {sucursal_, &f.sucursal}, {cuenta_, &f.cuenta}, {se_, &f.se}};
    for (const auto& [edit, value] : edits) {
        const QSignalBlocker block(edit);
        edit->setText(shown(*value));
    }
}

// Splits the kept text into the widgets. A text that does not fit the lists brings up the defaults
// and false, but text_ itself stays as given until OK.
bool TCampaignDlg::ParseCampaign() {
    CampaignFields f;
    if (!ParseCampaignText(text_, lists_, f)) {
        SetDefaults();
        return false;
    }
    showFields(f);
    ShowCampaign();
    return true;
}

void TCampaignDlg::SetDefaults() {
    CampaignFields f;
    // The result is ignored: the defaults are whatever the parser leaves in the fields for an
    // empty text.
    ParseCampaignText({}, lists_, f);
    showFields(f);
    ShowCampaign();
}

// Collects the widgets as they stand, unchecked. A list index is -1 when its box has no selection.
CampaignFields TCampaignDlg::fields() const {
    CampaignFields f;
    f.empresa = empresa_->currentIndex();
    f.punto = punto_->currentIndex();
    f.zona = zona_->currentIndex();
    f.pinza = pinza_->currentIndex();
    f.periodo = bytesOf(periodo_->text());
    f.identificacion = bytesOf(identificacion_->text());
    f.sucursal = bytesOf(sucursal_->text());
    f.cuenta = bytesOf(cuenta_->text());
    f.se = bytesOf(se_->text());
    return f;
}

bool TCampaignDlg::CheckFields() {
    // Indexed by the result of WrongDigitField, so the order must follow its numbering: 2 shows
    // the message for the branch field. A negative result means that no field is wrong.
    static const int kMessages[] = {txt::kTvMalPeriodo, txt::kTvMalIdentificacion, txt::kTvMalSucursal,
                                    txt::kTvMalCuenta, txt::kTvMalSE};
    const int wrong = WrongDigitField(fields());
    if (wrong < 0) return true;
    failure(kMessages[wrong]);
    return false;
}

// Shown as the fields change: a field not yet of its width shows the placeholder without a message (the message
// comes with OK).
void TCampaignDlg::ShowCampaign() {
    const std::string composed = ComposeCampaign(fields(), lists_);
    campaign_->setText(composed.empty() ? q(txt::kTvIndefinido) : shown(composed));
}

void TCampaignDlg::showCode(QComboBox* list, QLineEdit* code, const std::vector<std::string>& entries, bool before) {
    const int i = list->currentIndex();
    // An empty box gives -1; the upper bound keeps the index inside the entries should box and
    // list differ.
    if (i < 0 || i >= static_cast<int>(entries.size())) {
        code->clear();
        return;
    }
    const std::string& value = entries[static_cast<size_t>(i)];
    code->setText(shown(before ? CodeBeforeColon(value) : CodeAfterColon(value)));
}

// The index passed by the signal is not needed, as showCode reads it from the box. The code box is
// refreshed before the composed text, and the other three list slots work the same way.
void TCampaignDlg::CBEmpresaChange(int) {
    showCode(empresa_, empresaCode_, lists_.empresa, false);
    ShowCampaign();
}
void TCampaignDlg::CBTipoPuntoMedidaChange(int) {
    showCode(punto_, puntoCode_, lists_.punto, false);
    ShowCampaign();
}
void TCampaignDlg::CBZonaChange(int) {
    showCode(zona_, zonaCode_, lists_.zona, false);
    ShowCampaign();
}
void TCampaignDlg::CBTipoPinzaChange(int) {
    showCode(pinza_, pinzaCode_, lists_.pinza, true);
    ShowCampaign();
}
// The digit fields have no code box, so their slots only compose the text again.
void TCampaignDlg::EPeriodoControlChange() { ShowCampaign(); }
void TCampaignDlg::EIdentificacionPuntoChange() { ShowCampaign(); }
void TCampaignDlg::ESucursalChange() { ShowCampaign(); }
void TCampaignDlg::ENumeroCuentaChange() { ShowCampaign(); }
void TCampaignDlg::ENumeroSEChange() { ShowCampaign(); }

// A wrong digit field is reported first and keeps the dialog open, so the empty composition tested
// next is not due to one of them.
void TCampaignDlg::BAceptarClick() {
    if (!CheckFields()) return;
    const std::string composed = ComposeCampaign(fields(), lists_);
    if (composed.empty()) return; // a list without entries: the text shows "<undefined>"
    // The only place where the kept text changes; Text() then returns the record form, not the
    // string shown in the label.
    text_ = CampaignRecord(composed);
    accept();
}

// Leaves text_ untouched, so Text() still returns what the constructor was given.
void TCampaignDlg::BCancelarClick() { reject(); }

} // namespace fieldkit
