/*
 * Shows the recorder's variable selection as check boxes in four groups and writes the edited
 * selection back. The table kBoxes ties everything together: its order is the order of boxes_, and
 * so of the characters in the selection string that ReadSelection takes apart and Selection
 * builds. The constructor makes the boxes first and reads the recorder last. OK sends the string
 * within setup mode and closes the dialog only when the command succeeded; after a failure the
 * dialog stays open with its ticks.
 */
#include "portables/plugin/TSelectVarTervanaDlg.h"

#include "platform/messages.h"
#include "portables/link/telegram.h"
#include "portables/link/tervana.h"
#include "portables/plugin/DeviceWait.h"
#include "portables/plugin/formtools.h"
#include "portables/plugin/textos.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace fieldkit {
namespace {

using forms::failure;
using forms::named;
using forms::q;

constexpr int kReply_ms = 5000;


// The values serve as indexes into kGroups, `inside` and `boxes` in the constructor, so a new or
// moved group has to change in kGroups and in the array sizes as well.
enum Group { Medios, Maximos, Minimos, Otras };

// `name` becomes the object name of the check box and `caption` is a text id. Captions repeat
// across groups, as the same quantity can have a mean, a maximum and a minimum box, so only `name`
// tells them apart.
struct Box {
    const char* name;
    Group group;
    int caption;
};
// In the order of the recorder's selection string.
const Box kBoxes[kSelectionChars] = {
    {"CBVI", Medios, txt::kTvVarTension},          {"CBVMX", Maximos, txt::kTvVarTension},
    {"CBVMN", Minimos, txt::kTvVarTension},        {"CBC", Otras, txt::kTvVarCalidad},
    {"CBFLKW", Otras, txt::kTvVarFlickerWA},       {"CBFLKPST", Otras, txt::kTvVarFlickerPst},
    {"CBSCUC", Otras, txt::kTvVarSemiciclosUC},    {"CBUC", Otras, txt::kTvVarPeriodoUC},
    {"CBCPOFF", Otras, txt::kTvVarCiclosPOFF},     {"CBPOFF", Otras, txt::kTvVarPeriodoPOFF},
    {"CBTHD", Medios, txt::kTvVarDistorsion},      {"CBTHDMX", Maximos, txt::kTvVarDistorsion},
    {"CBHZI", Medios, txt::kTvVarFrecuencia},      {"CBHZMX", Maximos, txt::kTvVarFrecuencia},
    {"CBHZMN", Minimos, txt::kTvVarFrecuencia},    {"CBAI", Medios, txt::kTvVarCorriente},
    {"CBAMX", Maximos, txt::kTvVarCorriente},      {"CBAMN", Minimos, txt::kTvVarCorriente},
    {"CBW", Medios, txt::kTvVarActivaMas},         {"CBWMX", Maximos, txt::kTvVarActivaMas},
    {"CBWMN", Minimos, txt::kTvVarActivaMas},      {"CBW_", Medios, txt::kTvVarActivaMenos},
    {"CBWMX_", Maximos, txt::kTvVarActivaMenos},   {"CBWMN_", Minimos, txt::kTvVarActivaMenos},
    {"CBVARL", Medios, txt::kTvVarInductivaMas},   {"CBVARLMX", Maximos, txt::kTvVarInductivaMas},
    {"CBVARLMN", Minimos, txt::kTvVarInductivaMas}, {"CBVARL_", Medios, txt::kTvVarInductivaMenos},
    {"CBVARLMX_", Maximos, txt::kTvVarInductivaMenos}, {"CBVARLMN_", Minimos, txt::kTvVarInductivaMenos},
    {"CBVARC", Medios, txt::kTvVarCapacitivaMas},  {"CBVARCMX", Maximos, txt::kTvVarCapacitivaMas},
    {"CBVARCMN", Minimos, txt::kTvVarCapacitivaMas}, {"CBVARC_", Medios, txt::kTvVarCapacitivaMenos},
    {"CBVARCMX_", Maximos, txt::kTvVarCapacitivaMenos}, {"CBVARCMN_", Minimos, txt::kTvVarCapacitivaMenos},
    {"CBVA", Medios, txt::kTvVarAparente},         {"CBVAMX", Maximos, txt::kTvVarAparente},
    {"CBVAMN", Minimos, txt::kTvVarAparente},      {"CBPF", Medios, txt::kTvVarFactorMas},
    {"CBPFMX", Maximos, txt::kTvVarFactorMas},     {"CBPFMN", Minimos, txt::kTvVarFactorMas},
    {"CBPF_", Medios, txt::kTvVarFactorMenos},     {"CBPFMX_", Maximos, txt::kTvVarFactorMenos},
    {"CBPFMN_", Minimos, txt::kTvVarFactorMenos},  {"CBCAM", Otras, txt::kTvVarCampanya},
};

} // namespace

TSelectVarTervanaDlg::TSelectVarTervanaDlg(QWidget* owner, TDevTervana* device) : QDialog(owner), device_(device) {
    setObjectName(QStringLiteral("TSelectVarTervanaDlg"));
    setWindowTitle(q(txt::kTvVariables));
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    const struct {
        const char* name;
        int title;
    } kGroups[] = {{"GBMedios", txt::kTvMedios}, {"GBMaximos", txt::kTvMaximos}, {"GBMinimos", txt::kTvMinimos},
                   {"GBOtras", txt::kTvOtras}};
    QVBoxLayout* inside[4];
    QGroupBox* boxes[4];
    for (int g = 0; g < 4; ++g) {
        boxes[g] = new QGroupBox(q(kGroups[g].title), this);
        boxes[g]->setObjectName(QLatin1String(kGroups[g].name));
        inside[g] = new QVBoxLayout(boxes[g]);
        groups->addWidget(boxes[g], 0, Qt::AlignTop);
    }
    // Boxes are spread over the groups for display, but boxes_ keeps the table order. CBVMN, for
    // example, sits first under GBMinimos yet has index 2 in boxes_ and in the selection string.
    for (const Box& b : kBoxes) {
        auto* box = new QCheckBox(q(b.caption), boxes[b.group]);
        box->setObjectName(QLatin1String(b.name));
        inside[b.group]->addWidget(box);
        boxes_.push_back(box);
    }
    layout->addLayout(groups);
    auto* buttons = new QHBoxLayout;
    const auto [ok, cancel] = forms::okCancel(this, buttons);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TSelectVarTervanaDlg::BAceptarClick);
    connect(cancel, &QPushButton::clicked, this, &TSelectVarTervanaDlg::BCancelarClick);
    // Has to come after the loop above, because it ticks the boxes through boxes_.
    ReadSelection();
}

TSelectVarTervanaDlg::~TSelectVarTervanaDlg() = default;

// When the read fails the ticks stay as they were, which means all clear if this happens during
// construction. A successful read has to deliver at least one character per box, since the loop is
// bounded by boxes_ and not by the length of the string.
void TSelectVarTervanaDlg::ReadSelection() {
    std::string selection;
    if (!device_->ReadSelection(selection)) return;
    for (size_t i = 0; i < boxes_.size(); ++i) boxes_[i]->setChecked(selection[i] == '1');
}

// With only CBVI and CBC ticked, indexes 0 and 3, the result is "1001" followed by 42 zeros.
std::string TSelectVarTervanaDlg::Selection() const {
    std::string out;
    for (const QCheckBox* box : boxes_) out += box->isChecked() ? '1' : '0';
    return out;
}

void TSelectVarTervanaDlg::BAceptarClick() {
    // An empty selection is turned down before the device is involved at all.
    if (std::none_of(boxes_.begin(), boxes_.end(), [](const QCheckBox* b) { return b->isChecked(); })) {
        failure(txt::kTvSinVariables);
        return;
    }
    // Tested before any telegram: a recorder in run mode is never put into setup mode.
    if (device_->runState != 0) {
        failure(txt::kTvRequiereParo);
        return;
    }
    const DeviceWait wait(this, *device_, forms::filled(texto(txt::kEsperaEnvio), {forms::TervanaName(device_->serial)}));
    const std::string selection = Selection();
    // `entered` separates two failures: setup mode was not reached, which is reported with the
    // outcome in `refused`, or it was reached and the WSC command failed. It has to be tested
    // before `sent`, because `sent` alone doesn't tell which of the two happened.
    bool entered = false;
    TDev::Outcome refused = TDev::Outcome::Answered;
    const bool sent = device_->InSetupMode(
        [&] {
            char reply[kReplyBuffer];
            return device_->SendCommand("WSC" + selection, reply, kReply_ms);
        },
        &entered, &refused);
    if (!entered) {
        forms::requestFailure(forms::TervanaName(device_->serial), refused);
        return;
    }
    if (!sent) {
        failure(txt::kTvVariablesNoEnviadas);
        return;
    }
    // Reached only after the recorder took the selection, so an accepted dialog means the new
    // selection was sent.
    accept();
}

void TSelectVarTervanaDlg::BCancelarClick() { reject(); }

} // namespace fieldkit
