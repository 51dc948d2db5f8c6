/*
 * Lets the user choose which recorder files to download, and for which period, and erases them on
 * request. ReadSizes fills the two sizes that BLeerClick later tests, so it runs at the end of
 * construction and again after each successful erasure. The click handlers keep the public flags
 * in step with the check boxes, while the dates and times are copied out only when the dialog
 * closes with OK. The download itself is not done here: the dialog only leaves its choices in
 * public fields.
 */
#include "portables/plugin/TTDownloadTervanaDlg.h"

#include "platform/messages.h"
#include "portables/link/telegram.h"
#include "portables/link/tervana.h"
#include "portables/plugin/DeviceWait.h"
#include "portables/plugin/formtools.h"
#include "portables/plugin/textos.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>

namespace fieldkit {
namespace {

using forms::failure;
using forms::named;
using forms::q;

constexpr int kReply_ms = 5000;
// A file of no more than this holds no record [bytes].
constexpr int kEmptyStd = 130;
constexpr int kEmptyPof = 34;



} // namespace

std::string SizesText(const std::string& text, int first, int second) {
    return forms::filled(text, {std::to_string(first), std::to_string(second)});
}

TTDownloadTervanaDlg::TTDownloadTervanaDlg(QWidget* owner, TDevTervana* device) : QDialog(owner), device_(device) {
    setObjectName(QStringLiteral("TTDownloadTervanaDlg"));
    setWindowTitle(q(txt::kTvTituloDescarga));
    auto* grid = new QGridLayout(this);
    std_ = named(new QCheckBox(q(txt::kTvFicheroSTD), this), "CBSTD");
    // Matches the initial value of downloadStd. The box is set before its signal is connected, and
    // clicked doesn't fire for setChecked anyway, so the flag and the box have to start out equal.
    std_->setChecked(true);
    pof_ = named(new QCheckBox(q(txt::kTvFicheroPOF), this), "CBPOF");
    stdInfo_ = named(new QLabel(this), "LSTDInfo");
    pofInfo_ = named(new QLabel(this), "LPOFInfo");
    auto* borrarStd = named(new QPushButton(q(txt::kTvBorrarSTD), this), "BBorrarSTD");
    auto* borrarPof = named(new QPushButton(q(txt::kTvBorrarPOF), this), "BBorrarPOF");
    grid->addWidget(std_, 0, 0);
    grid->addWidget(stdInfo_, 0, 1);
    grid->addWidget(borrarStd, 0, 2);
    grid->addWidget(pof_, 1, 0);
    grid->addWidget(pofInfo_, 1, 1);
    grid->addWidget(borrarPof, 1, 2);
    partial_ = named(new QCheckBox(q(txt::kTvParcial), this), "CBPartial");
    grid->addWidget(partial_, 2, 0, 1, 3);
    // One instant feeds all four editors, so begin and end start out equal. Ticking the partial
    // box without changing them makes BLeerClick refuse the range.
    const QDateTime now = QDateTime::currentDateTime();
    auto date = [&](const char* name) {
        auto* p = named(new QDateEdit(now.date(), this), name);
        p->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        p->setCalendarPopup(true);
        // The editors start disabled, in line with `partial` being false; CBPartialClick enables
        // them.
        p->setEnabled(false);
        return p;
    };
    auto time = [&](const char* name) {
        auto* p = named(new QTimeEdit(now.time(), this), name);
        p->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        p->setEnabled(false);
        return p;
    };
    beginDate_ = date("DTPBeginDate");
    beginTime_ = time("DTPBeginTime");
    endDate_ = date("DTPEndDate");
    endTime_ = time("DTPEndTime");
    grid->addWidget(named(new QLabel(q(txt::kTvDesde), this), "LInicio"), 3, 0);
    grid->addWidget(beginDate_, 3, 1);
    grid->addWidget(beginTime_, 3, 2);
    grid->addWidget(named(new QLabel(q(txt::kTvHasta), this), "LFin"), 4, 0);
    grid->addWidget(endDate_, 4, 1);
    grid->addWidget(endTime_, 4, 2);
    auto* leer = named(new QPushButton(q(txt::kTvDescargar), this), "BLeer");
    grid->addWidget(leer, 5, 0, 1, 3, Qt::AlignHCenter);
    connect(std_, &QCheckBox::clicked, this, &TTDownloadTervanaDlg::CBSTDClick);
    connect(pof_, &QCheckBox::clicked, this, &TTDownloadTervanaDlg::CBPOFClick);
    connect(partial_, &QCheckBox::clicked, this, &TTDownloadTervanaDlg::CBPartialClick);
    connect(leer, &QPushButton::clicked, this, &TTDownloadTervanaDlg::BLeerClick);
    connect(borrarStd, &QPushButton::clicked, this, &TTDownloadTervanaDlg::BBorrarSTDClick);
    connect(borrarPof, &QPushButton::clicked, this, &TTDownloadTervanaDlg::BBorrarPOFClick);
    // finished is emitted for OK and for cancelling alike, so FormClose has to look at the result.
    connect(this, &QDialog::finished, this, &TTDownloadTervanaDlg::FormClose);
    // Return downloads; a delete is only ever clicked, and asks first.
    forms::returnPresses(*this, leer);
    ReadSizes();
    adjustSize();
}

TTDownloadTervanaDlg::~TTDownloadTervanaDlg() = default;

void TTDownloadTervanaDlg::ReadSizes() {
    const DeviceWait wait(this, *device_, forms::filled(texto(txt::kEsperaLectura), {forms::TervanaName(device_->serial)}));
    // Cleared before the run state test: if the recorder is running, both sizes stay 0 and
    // BLeerClick then refuses any ticked file.
    stdSize = pofSize = 0;
    if (device_->runState != 0) {
        failure(txt::kTvRequiereParo);
        return;
    }
    // Each row ties a recorder file to the member that takes its size and the label that shows it.
    // The rows are handled independently, so a failed read of the first file still lets the second
    // be read.
    const struct {
        const char* name;
        int* size;
        QLabel* info;
    } files[] = {{"TERVANA.STD", &stdSize, stdInfo_}, {"TERVANA.POF", &pofSize, pofInfo_}};
    for (const auto& f : files) {
        int second = 0;
        if (device_->ReadSize(f.name, *f.size, second))
            f.info->setText(QString::fromStdString(SizesText(texto(txt::kTvTamanos), *f.size, second)));
        else
            f.info->setText(q(txt::kTvIndefinido));
    }
}

void TTDownloadTervanaDlg::CBSTDClick() { downloadStd = std_->isChecked(); }
void TTDownloadTervanaDlg::CBPOFClick() { downloadPof = pof_->isChecked(); }

void TTDownloadTervanaDlg::CBPartialClick() {
    partial = partial_->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{beginDate_, beginTime_, endDate_, endTime_})
        w->setEnabled(partial);
}

// Closes the dialog only if the choices can be carried out; after each message it stays open for a
// correction. The sizes tested are those of the last ReadSizes, not fresh ones.
void TTDownloadTervanaDlg::BLeerClick() {
    if (partial_->isChecked()) {
        const QDate b = beginDate_->date();
        const QDate e = endDate_->date();
        // Times count only when both dates are equal. From 23:00 to 01:00 on the next day passes,
        // while 10:00 to 10:00 on the same day is refused, as the period would be empty.
        if (b > e || (b == e && beginTime_->time() >= endTime_->time())) {
            failure(txt::kTvRangoFechas);
            return;
        }
    }
    // The limit itself still counts as empty: a ticked STD file of 130 bytes is refused and one of
    // 131 passes. An unticked file is not tested.
    if (std_->isChecked() && stdSize <= kEmptyStd) {
        failure(txt::kTvSTDNoLeido);
        return;
    }
    if (pof_->isChecked() && pofSize <= kEmptyPof) {
        failure(txt::kTvPOFNoLeido);
        return;
    }
    accept();
}

// After a cancel the public dates and times keep their null defaults, so they are meaningful only
// for an accepted dialog. They are filled even if `partial` is false.
void TTDownloadTervanaDlg::FormClose(int result) {
    if (result != QDialog::Accepted) return;
    beginDate = beginDate_->date();
    beginTime = beginTime_->time();
    endDate = endDate_->date();
    endTime = endTime_->time();
}

// The order matters: the run state is tested before the user is asked, and nothing is sent until
// the loss is confirmed. `done` and `refused` are text ids for the two results.
void TTDownloadTervanaDlg::erase(const char* command, int question, int lost_bytes, int done, int refused) {
    if (device_->runState != 0) {
        failure(txt::kTvRequiereParo);
        return;
    }
    if (!forms::askBeforeLoss(forms::filled(texto(question), {forms::TervanaName(device_->serial)}), lost_bytes)) return;
    const DeviceWait wait(this, *device_, forms::filled(texto(txt::kEsperaBorrado), {forms::TervanaName(device_->serial)}));
    char reply[kReplyBuffer];
    if (!device_->SendCommand(command, reply, kReply_ms)) {
        failure(refused);
        return;
    }
    fx::messages::show(texto(done), texto(txt::kAviso), fx::messages::Kind::Information);
    // Reads both sizes anew, so that the labels and the tests in BLeerClick follow the erasure.
    ReadSizes();
}

// The two erasures differ in the command, CL0 for STD and CL1 for POF, in their texts and in the
// size named as the loss.
void TTDownloadTervanaDlg::BBorrarSTDClick() {
    erase("CL0", txt::kTvPreguntaBorrarSTD, stdSize, txt::kTvSTDBorrado, txt::kTvSTDNoBorrado);
}
void TTDownloadTervanaDlg::BBorrarPOFClick() {
    erase("CL1", txt::kTvPreguntaBorrarPOF, pofSize, txt::kTvPOFBorrado, txt::kTvPOFNoBorrado);
}

} // namespace fieldkit
