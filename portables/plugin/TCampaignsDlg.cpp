/*
 * Shows the recorder's campaign texts, one row per slot, lets each be edited in TCampaignDlg and
 * sends them all back together. The texts come from the copy stored for this recorder's serial
 * number or, without a readable copy, from the recorder itself, which then gives rise to a new
 * copy. Edits stay in memory until BGrabarClick has every slot accepted in setup mode, and only
 * then is the copy renewed.
 */
#include "portables/plugin/TCampaignsDlg.h"

#include "platform/files.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "portables/link/telegram.h"
#include "portables/link/tervana.h"
#include "portables/plugin/DeviceWait.h"
#include "portables/plugin/TCampaignDlg.h"
#include "portables/plugin/TWXJ4.h"
#include "portables/plugin/formtools.h"
#include "portables/plugin/textos.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <filesystem>

namespace fieldkit {
namespace {

using forms::failure;
using forms::named;
using forms::q;

constexpr int kReply_ms = 5000;


// The copy is written whole or not at all, in a folder made for it.
bool writeCopy(const std::string& path, const CampaignTexts& texts) {
    // The error is not looked at: without the folder the write below fails, and its result tells
    // the caller.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return fx::files::writeAtomic(path, CampaignsFile(texts));
}

} // namespace

// The device is kept as a plain pointer and must outlive the dialog. Loading runs at the end, once
// the edits exist, and may wait for the recorder before the dialog is shown.
TCampaignsDlg::TCampaignsDlg(QWidget* owner, TDevTervana* device) : QDialog(owner), device_(device) {
    setObjectName(QStringLiteral("TCampaignsDlg"));
    setWindowTitle(q(txt::kTvTituloCampanyas));
    auto* grid = new QGridLayout(this);
    for (int n = 0; n < kCampaignSlots; ++n) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("E%1").arg(n));
        // The texts are read-only here; they change through the numbered button of their row.
        edit->setEnabled(false);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(34, QLatin1Char('W'))));
        auto* button = new QPushButton(QString::number(n), this);
        button->setObjectName(QStringLiteral("B%1").arg(n));
        grid->addWidget(button, n, 0);
        grid->addWidget(edit, n, 1);
        connect(button, &QPushButton::clicked, this, [this, n] { BClick(n); });
        edits_[n] = edit;
    }
    auto* buttons = new QHBoxLayout;
    auto* grabar = new QPushButton(q(txt::kTvGrabar), this);
    grabar->setObjectName(QStringLiteral("BGrabar"));
    auto* salir = new QPushButton(q(txt::kTvSalir), this);
    salir->setObjectName(QStringLiteral("BSalir"));
    buttons->addStretch();
    buttons->addWidget(grabar);
    buttons->addWidget(salir);
    grid->addLayout(buttons, kCampaignSlots, 0, 1, 2);
    connect(grabar, &QPushButton::clicked, this, &TCampaignsDlg::BGrabarClick);
    connect(salir, &QPushButton::clicked, this, &TCampaignsDlg::BSalirClick);
    LoadCampaigns();
}

TCampaignsDlg::~TCampaignsDlg() = default;

void TCampaignsDlg::showSlot(int slot) {
    edits_[slot]->setText(QString::fromStdString(fx::strings::cp1252ToUtf8(texts_[static_cast<size_t>(slot)])));
}

bool TCampaignsDlg::LoadCampaigns() {
    // One copy per recorder, known by its serial number: another recorder never shows or receives these texts.
    const std::string path = CampaignCachePath(device_->serial);
    bool loaded = true;
    if (const auto bytes = path.empty() ? std::nullopt : fx::files::readAll(path)) {
        // A readable copy is used without asking the recorder. If parsing fails, the slots are
        // still shown and the caller gets false.
        loaded = ParseCampaignsFile(*bytes, texts_);
    } else {
        const DeviceWait wait(this, *device_, forms::filled(texto(txt::kEsperaLectura), {forms::TervanaName(device_->serial)}));
        // Read into a local set first, so a failure halfway leaves texts_ and the rows as they
        // were.
        CampaignTexts read;
        for (int n = 0; n < kCampaignSlots; ++n) {
            if (!device_->ReadCampaign(n, read[static_cast<size_t>(n)])) {
                failure(txt::kTvCampanyasNoLeidas);
                return false; // no copy of a partial read
            }
        }
        texts_ = read;
        // With no path for a copy the texts are still shown, and the next opening reads the
        // recorder again.
        if (!path.empty() && !writeCopy(path, texts_)) failure(txt::kTvCampanyasIniNo);
    }
    for (int n = 0; n < kCampaignSlots; ++n) showSlot(n);
    return loaded;
}

// Changes the text in memory only; nothing is sent or stored until BGrabarClick.
void TCampaignsDlg::BClick(int slot) {
    TCampaignDlg dialog(this, texts_[static_cast<size_t>(slot)]);
    if (runModal(dialog) != QDialog::Accepted) return;
    texts_[static_cast<size_t>(slot)] = dialog.Text();
    showSlot(slot);
}

void TCampaignsDlg::BGrabarClick() {
    // Tested before any telegram: a recorder in run mode is never put into setup mode.
    if (device_->runState != 0) {
        failure(txt::kTvRequiereParo);
        return;
    }
    // A text that would break a telegram's frame is refused before anything goes out.
    if (!std::all_of(texts_.begin(), texts_.end(), [](const std::string& t) { return TelegramText(t); })) {
        failure(txt::kTvCampanyasNoEnviadas);
        return;
    }
    const DeviceWait wait(this, *device_, forms::filled(texto(txt::kEsperaEnvio), {forms::TervanaName(device_->serial)}));
    // Tells a recorder that refused setup mode from one that failed later, since both make
    // InSetupMode return false.
    bool entered = false;
    TDev::Outcome refused = TDev::Outcome::Answered;
    const bool sent = device_->InSetupMode(
        [this] {
            char reply[kReplyBuffer];
            // Slot 3 goes out as "WLC3" followed by its text. The first failure ends the loop, and
            // the slots already accepted keep their new texts.
            for (int n = 0; n < kCampaignSlots; ++n)
                if (!device_->SendCommand("WLC" + std::to_string(n) + texts_[static_cast<size_t>(n)], reply, kReply_ms))
                    return false;
            return true;
        },
        &entered, &refused);
    // Must be tested before `sent`, which is false in this case too and would give the wrong
    // message.
    if (!entered) {
        forms::requestFailure(forms::TervanaName(device_->serial), refused);
        return;
    }
    if (!sent) {
        failure(txt::kTvCampanyasNoEnviadas);
        return;
    }
    const std::string path = CampaignCachePath(device_->serial);
    // The recorder already holds the texts at this point, so a failure here concerns the copy
    // alone.
    if (!path.empty() && !writeCopy(path, texts_)) failure(txt::kTvCampanyasIniNoCreado);
}

// Sends nothing: edits made since the last BGrabarClick do not reach the recorder.
void TCampaignsDlg::BSalirClick() { accept(); }

} // namespace fieldkit
