/*
 * Asks for passwords, shows connection and transfer progress, and runs the dialogs that change
 * passwords, PINs and clocks or choose a download period. InstallAccessDialogs hooks the password
 * prompt and the progress windows into the communication code. On the GUI thread these are plain
 * windows; on another thread an "Aside" object posts its updates to the GUI thread and reads
 * Cancel back through an atomic flag. The change dialogs check their fields before sending
 * commands, and the KVR ones share the passwords held in KvrFamily(). Clock and period requests
 * run under RunDeviceWait, whose false result means that the user cancelled and the action ends.
 */
#include "comms/devices/ui/DialmarkAccessDialogs.h"

#include "comms/devices/CDeviceMRXD.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/devices/CPassword.h"
#include "comms/shell/CImageButton.h"
#include "comms/shell/DialmarkAccess.h"
#include "comms/shell/DialmarkDialogs.h"
#include "comms/shell/DialmarkWindows.h"
#include "comms/shell/DialmarkPictures.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkClock.h"
#include "platform/clock.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/strings.h"

#include <QApplication>
#include <QThread>
#include <QCheckBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <QEventLoop>
#include <QRegularExpressionValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPointer>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

using dmui::button;
using dmui::label;
using dmui::text;

namespace {

// The stretches on both sides centre the buttons. `b` may be null for a row with a single button.
QHBoxLayout* buttonRow(QWidget* a, QWidget* b) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(a);
    if (b) row->addWidget(b);
    row->addStretch();
    return row;
}

// F1 opens `topic`; true when the key was F1.
bool helpKey(QKeyEvent* event, int topic) {
    if (event->key() != Qt::Key_F1) return false;
    fx::help::show(topic);
    return true;
}

} // namespace

void AttachPasswordFilter(QLineEdit* edit, int maxLength) {
    edit->setMaxLength(maxLength);
    edit->setEchoMode(QLineEdit::Password);
    // Holds the last text that passed the check. The connected lambda shares ownership, so it
    // lives as long as the connection. The text present at this moment is taken as accepted
    // without a check.
    auto accepted = std::make_shared<QString>(edit->text());
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, accepted](const QString& t) {
        if (IsPasswordText(t.toStdString()))
            *accepted = t;
        else
            edit->setText(*accepted);
    });
}

CPasswordGetDlg::CPasswordGetDlg(QWidget* parent, int kind, bool remember) : QDialog(parent) {
    setObjectName(QStringLiteral("CPasswordGetDlg"));
    setWindowTitle(text(477));
    // Kind 1 shows text 475, kind 2 text 477 and other kinds text 476.
    auto* group = new QGroupBox(text(kind == 1 ? 475 : kind == 2 ? 477 : 476), this);
    group->setObjectName(QStringLiteral("1207"));
    edit_ = new QLineEdit(group);
    edit_->setObjectName(QStringLiteral("1208"));
    AttachPasswordFilter(edit_, 4);
    remember_ = new QCheckBox(text(510), group);
    remember_->setObjectName(QStringLiteral("1231"));
    remember_->setChecked(remember);
    // Only kind 0 lets the user change the choice. For other kinds the box is greyed and
    // Remember() returns the value passed in.
    remember_->setEnabled(kind == 0);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(edit_);
    inner->addWidget(remember_);
    auto* ok = button(this, "1", 208, 158);
    auto* cancel = button(this, "2", 209, 150);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(group);
    outer->addLayout(buttonRow(ok, cancel));
    edit_->setFocus();
}

bool CPasswordGetDlg::Remember() const { return remember_->isChecked(); }

// An empty field stands for the factory password, so a caller cannot tell a blank entry from that
// password typed in full. The entry is stored before the base call closes the dialog.
void CPasswordGetDlg::accept() {
    entry_ = edit_->text().toStdString();
    if (entry_.empty()) entry_ = FactoryPassword();
    QDialog::accept();
}

CConnectionInfoDlg::CConnectionInfoDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CConnectionInfoDlg"));
    status_ = label(this, "1166", QString());
    status_->setMinimumWidth(260);
    auto* cancel = button(this, "2", 209, 150);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(status_);
    outer->addLayout(buttonRow(cancel, nullptr));
}

void CConnectionInfoDlg::Show(int captionText, int statusText) {
    setWindowTitle(text(captionText));
    status_->setText(text(statusText));
    show();
}

void CConnectionInfoDlg::SetStatus(int id) { status_->setText(text(id)); }

// Handles pending events first, because a caller busy on the GUI thread would otherwise not let
// the Cancel click through. It has to be called repeatedly during the wait, and other event
// handlers can run inside it.
bool CConnectionInfoDlg::Cancelled() {
    QCoreApplication::processEvents();
    return cancelled_;
}

// Escape and the window's close button also arrive here, so they count as Cancel. Show does not
// reset the flag, so a cancelled dialog stays cancelled.
void CConnectionInfoDlg::reject() {
    cancelled_ = true;
    QDialog::reject();
}

namespace {

// Runs `call` on the GUI thread, after what was handed over before it.
void onGuiThread(std::function<void()> call) {
    // Queued even when the caller is already on the GUI thread, so the call runs later from the
    // event loop. It must therefore capture by value whatever may be gone by then. Calls posted
    // from one thread keep their order.
    QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
}

// The window of a wait that has ended. A box may have opened over it in the meantime (it was still the active
// window): deleting the window would take that running box with it, so the window goes once the box has gone.
void deleteAside(QPointer<QWidget> window) {
    // The pointer is empty when the window has already been deleted, for instance together with
    // its parent.
    if (!window) return;
    for (QObject* child : window->children()) {
        auto* box = qobject_cast<QWidget*>(child);
        if (box != nullptr && box->isWindow() && box->isVisible()) {
            // Tries again after the box is destroyed, since another box may be open by then. The
            // queued call lets the box finish its destruction first, and qApp as the context keeps
            // the retry independent of both windows.
            QObject::connect(box, &QObject::destroyed, qApp, [window] { deleteAside(window); }, Qt::QueuedConnection);
            return;
        }
    }
    delete window.data();
}

} // namespace

// The window lives on the GUI thread; the dialling thread only hands it texts and reads its Cancel.
struct CConnectionInfoAside::Shared {
    // Atomic because the GUI thread sets it while the dialling thread reads it. `window` has no
    // such protection, so it must be touched on the GUI thread alone.
    std::atomic<bool> cancelled{false};
    QPointer<CConnectionInfoDlg> window;
};

CConnectionInfoAside::CConnectionInfoAside() : shared_(std::make_shared<Shared>()) {}

CConnectionInfoAside::~CConnectionInfoAside() {
    // The posted call holds its own share of the state, which therefore outlives this object until
    // the window has been dealt with.
    onGuiThread([shared = shared_] { deleteAside(shared->window.data()); });
}

void CConnectionInfoAside::Show(int captionText, int statusText) {
    // The first call creates the window and later ones reuse it. Creation happens inside the
    // posted call because widgets may be made only on the GUI thread.
    onGuiThread([shared = shared_, captionText, statusText] {
        if (!shared->window) {
            shared->window = new CConnectionInfoDlg(QApplication::activeWindow());
            // The connection shares ownership of the state, while the state only watches the
            // window. That makes no ownership cycle, and deleting the window releases this share.
            QObject::connect(shared->window.data(), &QDialog::rejected, [shared] { shared->cancelled = true; });
        }
        shared->window->Show(captionText, statusText);
    });
}

void CConnectionInfoAside::SetStatus(int text) {
    onGuiThread([shared = shared_, text] {
        // A status that arrives while no window exists is dropped.
        if (shared->window) shared->window->SetStatus(text);
    });
}

// Just reads the flag, since the GUI thread's own event loop handles the click. No events are
// processed here.
bool CConnectionInfoAside::Cancelled() { return shared_->cancelled; }

CMonitorInfoDlg::CMonitorInfoDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CMonitorInfoDlg"));
    file_ = label(this, "1129", QString());
    status_ = label(this, "1131", QString());
    // A device names the file: shown as it is, never as markup.
    file_->setTextFormat(Qt::PlainText);
    status_->setTextFormat(Qt::PlainText);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("1141"));
    bar_->setRange(0, 100);
    total_ = label(this, "1142", QString());
    done_ = label(this, "1167", QString());
    cancel_ = button(this, "2", 209, 150);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Room for ten digits, so that the counts never clip while they grow.
    const int digits = fontMetrics().horizontalAdvance(QStringLiteral("0000000000"));
    total_->setMinimumWidth(digits);
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    done_->setMinimumWidth(digits);
    auto* counts = new QHBoxLayout;
    counts->addWidget(done_);
    counts->addStretch();
    counts->addWidget(total_);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(file_);
    outer->addWidget(status_);
    outer->addWidget(bar_);
    outer->addLayout(counts);
    outer->addLayout(buttonRow(cancel_, nullptr));
    setMinimumWidth(320);
}

void CMonitorInfoDlg::SetFile(const QString& name) { file_->setText(text(318) + QStringLiteral("  ") + name); }
void CMonitorInfoDlg::SetStatus(const QString& line) { status_->setText(line); }

void CMonitorInfoDlg::SetProgress(int64_t done, int64_t total) {
    // The percentage is whole and capped: 512 of 2048 gives 25, and more bytes than the announced
    // total still give 100. A total of 0 shows an empty bar instead of dividing by zero.
    bar_->setValue(total > 0 ? static_cast<int>(std::min<int64_t>(100, done * 100 / total)) : 0);
    total_->setText(QString::number(total));
    done_->setText(QString::number(done));
    cancel_->setEnabled(true);
}

void CMonitorInfoDlg::reject() {
    cancelled_ = true;
    QDialog::reject();
}

// For transfers that run on the GUI thread itself. The monitor creates the window hidden and
// deletes it in its destructor; started() shows it.
CMonitor::CMonitor(CLink& link) : CTransferMonitor(link), dialog_(new CMonitorInfoDlg(QApplication::activeWindow())) {}
CMonitor::~CMonitor() { delete dialog_; }

void CMonitor::started(std::string_view name, int64_t) {
    // The name can contain control characters, which are escaped before it reaches a label.
    name_ = QString::fromStdString(fx::strings::escapeControls(name));
    dialog_->setWindowTitle(text(317));
    dialog_->SetFile(name_);
    dialog_->show();
}

void CMonitor::progress(int64_t done, int64_t total) {
    // The transfer occupies the GUI thread, so events are handled here. Without this the window
    // would not repaint, and a Cancel click would not be seen by the next abortCode().
    QCoreApplication::processEvents();
    dialog_->SetProgress(done, total);
}

void CMonitor::log(std::string_view line) {
    // The base class gets the line unchanged; only the displayed copy is escaped.
    CTransferMonitor::log(line);
    dialog_->SetStatus(QString::fromStdString(fx::strings::escapeControls(line)));
}

// Zero lets the transfer continue, and kAborted tells it to stop.
int CMonitor::abortCode() { return dialog_->IsCancelled() ? fx::comm::zmodem::kAborted : 0; }

// Shared by the transfer's thread and the GUI thread: the flag carries Cancel to the transfer,
// while the window pointer is used only in calls posted to the GUI thread.
struct CMonitorAside::Shared {
    std::atomic<bool> cancelled{false};
    QPointer<CMonitorInfoDlg> window;
};

CMonitorAside::CMonitorAside(CLink& link) : CTransferMonitor(link), shared_(std::make_shared<Shared>()) {}

CMonitorAside::~CMonitorAside() {
    onGuiThread([shared = shared_] { deleteAside(shared->window.data()); });
}

void CMonitorAside::started(std::string_view name, int64_t) {
    // Converted before posting, because the string_view may point to text that is gone when the
    // GUI thread runs the call.
    const QString shown = QString::fromStdString(fx::strings::escapeControls(name));
    onGuiThread([shared = shared_, shown] {
        if (!shared->window) {
            shared->window = new CMonitorInfoDlg(QApplication::activeWindow());
            QObject::connect(shared->window.data(), &QDialog::rejected, [shared] { shared->cancelled = true; });
        }
        shared->window->setWindowTitle(text(317));
        shared->window->SetFile(shown);
        shared->window->show();
    });
}

void CMonitorAside::progress(int64_t done, int64_t total) {
    onGuiThread([shared = shared_, done, total] {
        if (shared->window) shared->window->SetProgress(done, total);
    });
}

void CMonitorAside::log(std::string_view line) {
    CTransferMonitor::log(line);
    const QString shown = QString::fromStdString(fx::strings::escapeControls(line));
    onGuiThread([shared = shared_, shown] {
        if (shared->window) shared->window->SetStatus(shown);
    });
}

int CMonitorAside::abortCode() {
    // The window's Cancel, and the Cancel of the wait the transfer runs under.
    if (!shared_->cancelled && !link_.StopRequested() && !CLink::ThreadStopRequested()) return 0;
    closeLog();
    return fx::comm::zmodem::kAborted;
}

// Registers three hooks. Until this has run, the communication code does not have these windows,
// so it belongs before the first connection. Each hook looks at the current thread when it is
// called, not at installation.
void InstallAccessDialogs() {
    SetPasswordPrompt([](int kind, bool& remember, std::string& entry) {
        // Changes `entry` and `remember` only after OK, so Cancel leaves the caller's values
        // alone.
        auto ask = [&] {
            CPasswordGetDlg dlg(QApplication::activeWindow(), kind, remember);
            if (dlg.exec() != QDialog::Accepted) return false;
            entry = dlg.Entry();
            remember = dlg.Remember();
            return true;
        };
        // A connection started beside the event loop asks on the GUI thread and waits for the answer.
        if (QThread::currentThread() == qApp->thread()) return ask();
        bool answered = false;
        // The caller is blocked until the dialog closes, so capturing its locals by reference is
        // sound. Used on the GUI thread itself this would deadlock, hence the thread test before
        // it. The GUI event loop must be running to serve the call.
        QMetaObject::invokeMethod(qApp, [&] { answered = ask(); }, Qt::BlockingQueuedConnection);
        return answered;
    });
    // The plain dialog processes events itself when asked for Cancel. The other variant creates no
    // widget here, so it can be built on a thread that must not touch windows.
    CCommunication::SetConnectionUiFactory([]() -> std::unique_ptr<CConnectionUi> {
        if (QThread::currentThread() == qApp->thread())
            return std::make_unique<CConnectionInfoDlg>(QApplication::activeWindow());
        return std::make_unique<CConnectionInfoAside>();
    });
    CCommunication::SetGraphicMonitorFactory([](CLink& link) -> std::unique_ptr<CTransferMonitor> {
        if (QThread::currentThread() == qApp->thread()) return std::make_unique<CMonitor>(link);
        return std::make_unique<CMonitorAside>(link);
    });
}

namespace {

void report(int id) { ReportMessage(GetResourceSource()->LoadText(id)); }

// Reads a blank field as the factory password. The password and the PIN dialogs both rely on this
// for fields left empty.
std::string orDefault(const QLineEdit* e) {
    const std::string t = e->text().toStdString();
    return t.empty() ? FactoryPassword() : t;
}

// Asks the write password (no remembering offered); false for Cancel.
bool askWritePassword(std::string& entry) {
    bool remember = false;
    if (!AskPassword(0, remember, entry)) return false;
    if (entry.empty()) entry = FactoryPassword();
    return true;
}

} // namespace

// Builds two alike groups: fields 0 to 2 belong to the read password and 3 to 5 to the write
// password. The index is g * 3 + i, so the last write field is 1 * 3 + 2 = 5. The fields start
// disabled and follow the switch of their group.
CPwdChangeDlg::CPwdChangeDlg(CDevice& driver, QWidget* parent) : QDialog(parent), driver_(driver) {
    setObjectName(QStringLiteral("CPwdChangeDlg"));
    setWindowTitle(text(481));
    static const char* names[6] = {"1216", "1213", "1214", "1220", "1224", "1228"};
    static const char* labels[6] = {"1215", "1211", "1212", "1218", "1222", "1226"};
    static const int labelTexts[3] = {484, 485, 486};
    auto* groups = new QHBoxLayout;
    for (int g = 0; g < 2; ++g) {
        auto* group = new QGroupBox(text(g == 0 ? 475 : 476), this);
        group->setObjectName(QString::fromLatin1(g == 0 ? "1249" : "1238"));
        auto* grid = new QGridLayout(group);
        auto* sw = new QCheckBox(text(g == 0 ? 482 : 483), group);
        sw->setObjectName(QString::fromLatin1(g == 0 ? "1209" : "1210"));
        grid->addWidget(sw, 0, 0, 1, 2);
        for (int i = 0; i < 3; ++i) {
            grid->addWidget(label(group, labels[g * 3 + i], text(labelTexts[i])), i + 1, 0);
            auto* e = new QLineEdit(group);
            e->setObjectName(QString::fromLatin1(names[g * 3 + i]));
            AttachPasswordFilter(e, 4);
            e->setEnabled(false);
            fields_[g * 3 + i] = e;
            grid->addWidget(e, i + 1, 1);
        }
        if (g == 0) {
            readSwitch_ = sw;
        } else {
            writeSwitch_ = sw;
            remember_ = new QCheckBox(text(510), group);
            remember_->setObjectName(QStringLiteral("1234"));
            remember_->setEnabled(false);
            grid->addWidget(remember_, 4, 0, 1, 2);
        }
        // Captures `g` by value, because the loop variable is gone when the switch is toggled.
        connect(sw, &QCheckBox::toggled, this, [this, g](bool on) {
            for (int i = 0; i < 3; ++i) fields_[g * 3 + i]->setEnabled(on);
            if (g == 1) remember_->setEnabled(on);
        });
        groups->addWidget(group);
    }
    auto* ok = button(this, "1", 208, 158);
    auto* cancel = button(this, "2", 209, 150);
    buttons_[0] = ok;
    buttons_[1] = cancel;
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(groups);
    outer->addLayout(buttonRow(ok, cancel));
}

void CPwdChangeDlg::keyPressEvent(QKeyEvent* event) {
    if (!helpKey(event, 65)) QDialog::keyPressEvent(event);
}

bool CPwdChangeDlg::Remember() const { return remember_->isChecked(); }

void CPwdChangeDlg::Enable(bool on) {
    for (QWidget* b : buttons_) b->setEnabled(on);
}

// Checks the lengths, then changes the read password and after it the write password, each only if
// its switch is on. A failure leaves the dialog open with its buttons enabled again.
void CPwdChangeDlg::accept() {
    std::string v[6];
    for (int i = 0; i < 6; ++i) {
        // Fields of a group that is switched off are checked too. Left blank, they take the
        // factory password's value.
        v[i] = orDefault(fields_[i]);
        if (v[i].size() != 4) {
            report(5099);
            return;
        }
    }
    const bool readOn = readSwitch_->isChecked(), writeOn = writeSwitch_->isChecked();
    // With both switches off nothing is sent, and the dialog closes as if cancelled.
    if (!readOn && !writeOn) {
        reject();
        return;
    }
    fx::messages::Busy busy;
    // Keeps OK and Cancel from being pressed while the commands are under way, since the password
    // prompt below runs its own event loop.
    Enable(false);
    // Goes first because the write change sends the current read password along, and this step has
    // just updated it. If it fails, the write password is not tried.
    if (readOn && !ChangeReadPassword(v[1], v[2])) {
        Enable(true);
        return;
    }
    CKvrFamily& family = KvrFamily();
    if (writeOn) {
        if (!ChangeWritePassword(v[3], v[4], v[5])) {
            // The shared state still holds the old password as typed, which may be the one that
            // was refused, so its first byte is cleared.
            family.writePassword[0] = 0;
            Enable(true);
            return;
        }
        const CCfgDevice* device = g_pCurrentDevice.load();
        if (device && PasswordText(family.writePassword) == FactoryPassword())
            fx::settings::deleteSecret(CPassword::kWriteKey, device->Download().GetGuidText() + ",0");
    }
    QDialog::accept();
}

// Asks for the write password and sends the change, up to four times. The first three refusals
// report 5044 and ask again; the fourth leaves the loop. Cancel at the prompt returns false at
// once, without marking the passwords as refused.
bool CPwdChangeDlg::ChangeReadPassword(const std::string& newRead, const std::string& repeat) {
    if (newRead != repeat) {
        report(5046);
        return false;
    }
    CKvrFamily& family = KvrFamily();
    uint8_t reply[256];
    for (int i = 0; i < 4; ++i) {
        std::string write;
        if (!askWritePassword(write)) return false;
        // KvrSendWriteCommand works from the shared state, so the entered password has to be there
        // before the call.
        family.writePassword = MakePassword(write);
        if (KvrSendWriteCommand(family, driver_, PasswordChangeCommand(newRead, write), reply)) {
            if (family.password) {
                family.password->SetKeepWritePassword(Remember());
                family.password->SetReadPassword(newRead);
                family.password->Save();
            }
            // The shared state follows only after the device has taken the new password, so later
            // commands use the one now in force.
            family.readPassword = MakePassword(newRead);
            return true;
        }
        if (i < 3) report(5044);
    }
    // After four refusals the marker replaces both passwords in the shared state. It is also saved
    // through the password object when there is one.
    family.readPassword = family.writePassword = MakePassword(kRefusedMarker);
    if (family.password) {
        family.password->SetReadPassword(kRefusedMarker);
        family.password->SetWritePassword(kRefusedMarker);
        family.password->Save();
    }
    report(5055);
    return false;
}

bool CPwdChangeDlg::ChangeWritePassword(const std::string& oldWrite, const std::string& newWrite,
                                        const std::string& repeat) {
    if (newWrite != repeat) {
        report(5046);
        return false;
    }
    CKvrFamily& family = KvrFamily();
    // Put into the shared state before the command goes out, because the send uses it. Unlike the
    // read change, this gets one attempt.
    family.writePassword = MakePassword(oldWrite);
    uint8_t reply[256];
    // The command carries both passwords, so the read password is repeated unchanged next to the
    // new write password.
    const bool ok = KvrSendWriteCommand(family, driver_, PasswordChangeCommand(PasswordText(family.readPassword), newWrite), reply);
    if (!ok) {
        report(5044);
        return false;
    }
    family.writePassword = MakePassword(newWrite);
    // With the box checked the new password is kept and saved. Otherwise the secret stored under
    // the device's GUID is deleted, so the old password does not remain there.
    if (Remember()) {
        if (family.password) {
            family.password->SetKeepWritePassword(true);
            family.password->SetWritePassword(newWrite);
            family.password->Save();
        }
    } else {
        if (const CCfgDevice* device = g_pCurrentDevice.load())
            fx::settings::deleteSecret(CPassword::kWriteKey, device->Download().GetGuidText());
        if (family.password) family.password->SetKeepWritePassword(false);
    }
    return true;
}

// The driver argument is not used: the requests go through MrxdSendRequest. The labels take texts
// 484, 485 and 486 in field order, and protection starts switched on.
CPwdMRXDChangeDlg::CPwdMRXDChangeDlg(CDeviceMRXD&, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CPwdMRXDChangeDlg"));
    setWindowTitle(text(481));
    static const char* names[3] = {"1216", "1213", "1214"};
    static const char* labels[3] = {"1215", "1211", "1212"};
    auto* grid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(label(this, labels[i], text(484 + i)), i, 0);
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(names[i]));
        e->setMaxLength(4);
        e->setEchoMode(QLineEdit::Password);
        // The meter keeps a number: letters would be read as 0.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        fields_[i] = e;
        grid->addWidget(e, i, 1);
    }
    protect_ = new QCheckBox(text(504), this);
    protect_->setObjectName(QStringLiteral("1234"));
    protect_->setChecked(true);
    grid->addWidget(protect_, 3, 0, 1, 2);
    auto* ok = button(this, "1", 208, 158);
    auto* cancel = button(this, "2", 209, 150);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttonRow(ok, cancel));
}

void CPwdMRXDChangeDlg::keyPressEvent(QKeyEvent* event) {
    if (!helpKey(event, 91)) QDialog::keyPressEvent(event);
}

// Fetches the meter's password with request 27, compares it here with the old one entered, and
// only then sends the new one with request 28. A wrong entry or a failed request leaves the dialog
// open.
void CPwdMRXDChangeDlg::accept() {
    std::string v[3];
    for (int i = 0; i < 3; ++i) {
        v[i] = orDefault(fields_[i]);
        // This check must come before std::stoi below, which throws on text that does not start
        // with a number.
        if (!IsMrxdPasswordText(v[i])) {
            report(5099);
            return;
        }
    }
    fx::messages::Busy busy;
    if (v[1] != v[2]) {
        report(5046);
        return;
    }
    constexpr int kWait_ms = 4000;
    uint8_t reply[64] = {};
    if (!MrxdSendRequest(27, nullptr, reply, kWait_ms)) return;
    // The reply holds the number high byte first: 0x04 and 0xD2 make 1234. The comparison is
    // numeric, so "0042" matches a stored 42.
    if ((reply[3] << 8 | reply[4]) != std::stoi(v[0])) {
        report(5044);
        return;
    }
    const int password = std::stoi(v[1]);
    // High byte, low byte, the protection flag and a zero. For 9999, which is 0x270F, the first
    // two bytes are 0x27 and 0x0F.
    const uint8_t data[4] = {uint8_t(password >> 8), uint8_t(password & 0xFF), uint8_t(protect_->isChecked() ? 1 : 0),
                             0};
    if (!MrxdSendRequest(28, data, reply, kWait_ms)) return;
    // The new password has been accepted by now, so the dialog closes whatever this request
    // returns.
    MrxdSendRequest(7, nullptr, reply, kWait_ms);
    QDialog::accept();
}

CPinProgressWnd::CPinProgressWnd(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("292"));
    text_ = label(this, "1252", QString());
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(15);
    bold.setBold(true);
    text_->setFont(bold);
    picture_ = label(this, "1253", QString());
    auto* row = new QHBoxLayout(this);
    row->addWidget(picture_);
    row->addWidget(text_);
}

void CPinProgressWnd::Show(int textId, int pictureId) {
    text_->setText(text(textId));
    const QImage picture = LoadPicture(pictureId);
    // White pixels take the palette's button colour, so the picture has no white box around it.
    picture_->setPixmap(QPixmap::fromImage(
        ReplaceColour(picture, qRgb(255, 255, 255), palette().color(QPalette::Button).rgb())));
    // The size must be settled before the move, because the centring uses it. With the owner's
    // centre at (500, 400) and a window of 200 by 60, rect().center() is (99, 29) and the window
    // goes to (401, 371).
    adjustSize();
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    show();
}

// Waits in a nested event loop, so windows repaint and timers run. User input is handled as well,
// so callers must first disable whatever must not be clicked during the wait.
void WaitKeepingWindows(int ms) {
    QEventLoop loop;
    fx::Timer timer;
    timer.setSingleShot(true);
    timer.onTimeout([&loop] { loop.quit(); });
    timer.start(ms);
    loop.exec();
}

namespace {

QLineEdit* pinEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    e->setEchoMode(QLineEdit::Password);
    // The pattern also accepts an empty text, so a field can be left blank and count as the
    // factory value.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

} // namespace

CPinChangeDlg::CPinChangeDlg(CDevice& driver, QWidget* parent) : QDialog(parent), driver_(driver) {
    setObjectName(QStringLiteral("CPinChangeDlg"));
    setWindowTitle(text(497));
    old_ = pinEdit(this, "1221", 4);
    new_ = pinEdit(this, "1225", 4);
    repeat_ = pinEdit(this, "1232", 4);
    activate_ = new QCheckBox(text(501), this);
    activate_->setObjectName(QStringLiteral("1217"));
    auto* grid = new QGridLayout;
    grid->addWidget(label(this, "1219", text(498)), 0, 0);
    grid->addWidget(old_, 0, 1);
    grid->addWidget(label(this, "1223", text(499)), 1, 0);
    grid->addWidget(new_, 1, 1);
    grid->addWidget(label(this, "1230", text(323)), 2, 0);
    grid->addWidget(repeat_, 2, 1);
    grid->addWidget(activate_, 3, 0, 1, 2);
    progress_ = new CPinProgressWnd(this);
    auto* ok = button(this, "1", 208, 158);
    auto* cancel = button(this, "2", 209, 150);
    buttons_[0] = ok;
    buttons_[1] = cancel;
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttonRow(ok, cancel));
}

void CPinChangeDlg::keyPressEvent(QKeyEvent* event) {
    if (!helpKey(event, 65)) QDialog::keyPressEvent(event);
}

// Replaces blanks before comparing, so leaving both new fields empty passes as a match. Both PINs
// must then have four characters. The output strings are filled even when the check fails.
bool CPinChangeDlg::CheckFields(std::string& oldPin, std::string& newPin) {
    oldPin = orDefault(old_);
    newPin = orDefault(new_);
    if (oldPin.size() != 4 || newPin.size() != 4) {
        report(5060);
        return false;
    }
    if (newPin != orDefault(repeat_)) {
        report(5056);
        return false;
    }
    return true;
}

bool CPinChangeDlg::SendPin(const std::string& oldPin, const std::string& newPin) {
    uint8_t reply[256] = {};
    fx::messages::Busy busy;
    // A reply alone is not enough: characters 3 to 5 must read "ACK". Other replies, and no reply,
    // report 5047.
    if (driver_.SendCommand(PinCommand(oldPin, newPin, activate_->isChecked()), reply, 7000) &&
        std::string_view(reinterpret_cast<char*>(reply) + 3, 3) == "ACK")
        return true;
    report(5047);
    return false;
}

// Once the device has acknowledged the PIN, it is restarted with "INI" and given time to come
// back. The results of "INI" are not examined, and the dialog then closes with message 324.
void CPinChangeDlg::accept() {
    std::string oldPin, newPin;
    if (!CheckFields(oldPin, newPin) || !SendPin(oldPin, newPin)) return;
    uint8_t reply[256] = {};
    // The waits below let clicks through, and a second OK would start the sequence again inside
    // the first.
    for (QWidget* b : buttons_) b->setEnabled(false);
    progress_->Show(327, 295);
    for (int i = 0; i < 3; ++i) {
        driver_.SendCommand("INI", reply, 7000);
        // Pauses between the three commands, so there are two pauses of one second and none after
        // the last.
        if (i < 2) WaitKeepingWindows(1000);
    }
    {
        fx::messages::Busy busy;
        WaitKeepingWindows(kRestart_ms);
    }
    progress_->hide();
    report(324);
    QDialog::accept();
}

namespace {

// The pickers cannot leave this range. validDate repeats the same years, so the two must be
// changed together.
const QDate kFirstDate(1987, 1, 1), kLastDate(2087, 12, 31);

QDateEdit* dateEdit(QWidget* parent, const char* name) {
    auto* e = new QDateEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDateRange(kFirstDate, kLastDate);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return e;
}

QTimeEdit* timeEdit(QWidget* parent, const char* name, const char* format) {
    auto* e = new QTimeEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(QString::fromLatin1(format));
    return e;
}

fx::datetime::Civil toCivil(const QDate& d, const QTime& t) {
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

void showTime(QDateEdit* d, QTimeEdit* t, const std::optional<fx::datetime::Civil>& c) {
    // Without a time the pickers show the present moment.
    const fx::datetime::Civil v = c ? *c : DialmarkNow();
    d->setDate(QDate(v.year, v.month, v.day));
    t->setTime(QTime(v.hour, v.minute, v.second));
}

bool validDate(const QDate& d) { return d.isValid() && d.year() >= 1987 && d.year() <= 2087; }

} // namespace

// The change-date group exists only when asked for, and the other methods take a null switches_[0]
// as the sign that it is absent. Its pickers are indexed y * 2 + k, with y for current or next
// year and k for forward or back, so next year's back change is 1 * 2 + 1 = 3.
CSendDateTimeDlg::CSendDateTimeDlg(CDevice& driver, bool withChangeDates, QWidget* parent)
    : QDialog(parent), driver_(driver) {
    setObjectName(QStringLiteral("CSendDateTimeDlg"));
    setWindowTitle(text(349));
    auto* clock = new QGroupBox(text(350), this);
    clock->setObjectName(QStringLiteral("1161"));
    date_ = dateEdit(clock, "1162");
    time_ = timeEdit(clock, "1163", "HH:mm:ss");
    auto* send = button(clock, "1164", 351, 189);
    auto* pc = button(clock, "1165", 352, 188);
    send->setDefault(true);
    connect(send, &QPushButton::clicked, this, [this] { SendClock(false); });
    connect(pc, &QPushButton::clicked, this, [this] { SendClock(true); });
    auto* row = new QHBoxLayout(clock);
    row->addWidget(date_);
    row->addWidget(time_);
    row->addWidget(send);
    row->addWidget(pc);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(clock);
    if (withChangeDates) {
        auto* group = new QGroupBox(text(592), this);
        group->setObjectName(QStringLiteral("1166"));
        auto* grid = new QGridLayout(group);
        static const char* switchNames[2] = {"1417", "1416"};
        static const int switchTexts[2] = {597, 593};
        static const char* dateNames[4] = {"1167", "1169", "1171", "1173"};
        static const char* hourNames[4] = {"1168", "1170", "1172", "1174"};
        static const char* labelNames[4] = {"1422", "1421", "1420", "1419"};
        for (int y = 0; y < 2; ++y) {
            switches_[y] = new QCheckBox(text(switchTexts[y]), group);
            switches_[y]->setObjectName(QString::fromLatin1(switchNames[y]));
            connect(switches_[y], &QCheckBox::toggled, this, [this] { UpdateGroups(); });
            // Each year takes three grid rows, its switch and two dates: rows 0 to 2 for the
            // current year and 3 to 5 for the next.
            grid->addWidget(switches_[y], y * 3, 0, 1, 3);
            for (int k = 0; k < 2; ++k) {
                const int i = y * 2 + k;
                grid->addWidget(label(group, labelNames[i], text(k == 0 ? 598 : 599)), y * 3 + 1 + k, 0);
                dates_[i] = dateEdit(group, dateNames[i]);
                hours_[i] = timeEdit(group, hourNames[i], "HH:00:00");
                grid->addWidget(dates_[i], y * 3 + 1 + k, 1);
                grid->addWidget(hours_[i], y * 3 + 1 + k, 2);
            }
        }
        auto* sendDates = button(this, "3", 594, 304);
        auto* readDates = button(this, "4", 595, 305);
        connect(sendDates, &QPushButton::clicked, this, &CSendDateTimeDlg::SendChangeDates);
        connect(readDates, &QPushButton::clicked, this, &CSendDateTimeDlg::ReadChangeDates);
        outer->addWidget(group);
        outer->addLayout(buttonRow(sendDates, readDates));
        UpdateGroups();
    }
    auto* cancel = button(this, "2", 306, 150);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    outer->addLayout(buttonRow(cancel, nullptr));
}

void CSendDateTimeDlg::UpdateGroups() {
    // Stops at a null switch, so it does nothing in a dialog built without the group.
    for (int y = 0; y < 2 && switches_[y]; ++y)
        for (int k = 0; k < 2; ++k) {
            dates_[y * 2 + k]->setEnabled(switches_[y]->isChecked());
            hours_[y * 2 + k]->setEnabled(switches_[y]->isChecked());
        }
}

void CSendDateTimeDlg::SetChangeDates(const ChangeDates& d) {
    if (!switches_[0]) return;
    const fx::datetime::Civil* times[4] = {&d.currentForward, &d.currentBack, &d.nextForward, &d.nextBack};
    for (int i = 0; i < 4; ++i) {
        const fx::datetime::Civil& c = *times[i];
        // A date that does not exist is not put into the picker; the present time is shown there
        // instead.
        const bool valid = QDate(c.year, c.month, c.day).isValid();
        showTime(dates_[i], hours_[i], valid ? std::optional<fx::datetime::Civil>(c) : std::nullopt);
    }
    switches_[0]->setChecked(d.currentOn);
    switches_[1]->setChecked(d.nextOn);
    UpdateGroups();
}

ChangeDates CSendDateTimeDlg::CurrentChangeDates() const {
    ChangeDates d;
    if (!switches_[0]) return d;
    fx::datetime::Civil* times[4] = {&d.currentForward, &d.currentBack, &d.nextForward, &d.nextBack};
    // Only the hour is used, as the display format suggests: a picker holding 02:45:10 gives
    // 02:00:00. The minutes can be set because showTime passes on the full time.
    for (int i = 0; i < 4; ++i) *times[i] = toCivil(dates_[i]->date(), QTime(hours_[i]->time().hour(), 0, 0));
    d.currentOn = switches_[0]->isChecked();
    d.nextOn = switches_[1]->isChecked();
    return d;
}

void CSendDateTimeDlg::StoreChangeDates() {
    // The receiver is optional; without one the dates are not stored.
    if (store_) store_(CurrentChangeDates());
}

void CSendDateTimeDlg::keyPressEvent(QKeyEvent* event) {
    const CCfgDevice* device = g_pCurrentDevice.load();
    const bool mrxd = device && FamilyOfTypeText(device->GetType()) == 6002;
    if (!helpKey(event, mrxd ? 91 : 65)) QDialog::keyPressEvent(event);
}

void CSendDateTimeDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (clockRead_) return;
    // Set before the read, because the wait handles events and another show event during it would
    // start a second read. Showing the dialog again later does not read the clock again.
    clockRead_ = true;
    ReadDeviceClock();
}

void CSendDateTimeDlg::ReadDeviceClock() {
    fx::messages::Busy busy;
    std::string text;
    bool read = false;
    // A cancelled wait leaves the pickers as they were. After a failed read the code goes on, and
    // showTime puts in the present time if the text gives no date.
    if (!RunDeviceWait(this, DeviceWaitText(5244, g_pCurrentDevice.load()), [&] { read = driver_.GetDateTime(text); })) return;
    if (!read) report(5005);
    showTime(date_, time_, DeviceTextToCivil(text, 88));
}

void CSendDateTimeDlg::SendClock(bool pcTime) {
    fx::datetime::Civil t;
    if (pcTime) {
        t = DialmarkNow();
    } else {
        // Checked only for the pickers' time; the PC time does not depend on what they show.
        if (!validDate(date_->date())) {
            report(5050);
            return;
        }
        t = toCivil(date_->date(), time_->time());
    }
    bool ok;
    {
        fx::messages::Busy busy;
        if (!RunDeviceWait(this, DeviceWaitText(5245, g_pCurrentDevice.load()),
                           [&] { ok = driver_.SetDateTime(fx::datetime::OleDate::fromCivil(t), false); }))
            return;
    }
    report(ok ? 353 : 354);
    // Reads the clock back after a successful set, so the pickers show the device's time and not
    // what was sent.
    if (ok) ReadDeviceClock();
}

// Asks for the current year with "RCD" and then for the next with "RCA". Cancel returns at once
// and leaves what has been shown so far.
void CSendDateTimeDlg::ReadChangeDates() {
    if (!switches_[0]) return;
    fx::messages::Busy busy;
    for (int y = 0; y < 2; ++y) {
        uint8_t reply[256] = {};
        std::optional<fx::datetime::Civil> forward, back;
        bool answered = false;
        if (!RunDeviceWait(this, DeviceWaitText(5246, g_pCurrentDevice.load()),
                           [&] { answered = driver_.SendCommand(y == 0 ? "RCD" : "RCA", reply, 2000); }))
            return;
        // The length is bounded by the buffer, so a reply without a terminating zero cannot be
        // read past its end.
        const int n = static_cast<int>(strnlen(reinterpret_cast<char*>(reply), sizeof reply));
        if (!answered || !ParseChangeDates(reply, n, forward, back)) {
            report(5005);
            // If the first request fails, the second is not sent, so both switches go off. If only
            // the second fails, the first year's dates and switch stay.
            switches_[y]->setChecked(false);
            if (y == 0) switches_[1]->setChecked(false);
            break;
        }
        // A year counts as set only with both dates. Otherwise its switch goes off and its pickers
        // keep their values.
        if (forward && back) {
            showTime(dates_[y * 2], hours_[y * 2], forward);
            showTime(dates_[y * 2 + 1], hours_[y * 2 + 1], back);
            switches_[y]->setChecked(true);
        } else {
            switches_[y]->setChecked(false);
        }
        // Stored after the second answer, when the pickers hold the result for both years.
        if (y == 1) StoreChangeDates();
    }
    UpdateGroups();
}

void CSendDateTimeDlg::SendChangeDates() {
    if (!switches_[0]) return;
    // Taken from the pickers before the wait, so the dates sent are those shown when the button
    // was pressed.
    const ChangeDates d = CurrentChangeDates();
    uint8_t reply[256];
    fx::messages::Busy busy;
    bool current = false, next = false;
    if (!RunDeviceWait(this, DeviceWaitText(5247, g_pCurrentDevice.load()), [&] {
            // A year that is switched off still gets its command, with the flag off, so the device
            // is told about that too.
            current = driver_.SendCommand(ChangeDateCommand(false, d.currentOn, d.currentForward, d.currentBack),
                                          reply, 2000);
            next = driver_.SendCommand(ChangeDateCommand(true, d.nextOn, d.nextForward, d.nextBack), reply, 2000);
        }))
        return;
    if (!current) report(5005);
    if (next) {
        StoreChangeDates();
        report(600);
    } else {
        report(5005);
    }
}

// Cuts both names to 255 characters and asks the device for the file's time span before the dialog
// is shown. The outcome is kept in cancelled_ and silent_.
CSelectDateTimeDlg::CSelectDateTimeDlg(CDevice& driver, const std::string& localPath, const std::string& deviceFile,
                                       QWidget* parent)
    : QDialog(parent), driver_(driver), localPath_(localPath.substr(0, 255)), deviceFile_(deviceFile.substr(0, 255)) {
    setObjectName(QStringLiteral("CSelectDateTimeDlg"));
    setWindowTitle(text(303));
    auto* group = new QGroupBox(text(341), this);
    group->setObjectName(QStringLiteral("1155"));
    fromDate_ = dateEdit(group, "1136");
    fromTime_ = timeEdit(group, "1132", "HH:mm:ss");
    toDate_ = dateEdit(group, "1139");
    toTime_ = timeEdit(group, "1134", "HH:mm:ss");
    auto* grid = new QGridLayout(group);
    grid->addWidget(label(group, "1137", text(304)), 0, 0);
    grid->addWidget(fromDate_, 0, 1);
    grid->addWidget(fromTime_, 0, 2);
    grid->addWidget(label(group, "1138", text(305)), 1, 0);
    grid->addWidget(toDate_, 1, 1);
    grid->addWidget(toTime_, 1, 2);
    auto* ok = button(this, "1", 208, 158);
    auto* cancel = button(this, "2", 209, 150);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(group);
    outer->addLayout(buttonRow(ok, cancel));
    // The file's own span; without an answer the pickers keep their defaults. The request waits seconds for a
    // silent device: the windows paint meanwhile and the wait can be cancelled.
    uint8_t reply[256] = {};
    bool answered = false;
    fx::messages::Busy busy;
    // Uses the parent's window for the wait, because this dialog is not yet on screen.
    cancelled_ = !RunDeviceWait(parent ? parent->window() : nullptr, DeviceWaitText(5249, g_pCurrentDevice.load()),
                                [&] { answered = driver_.SendCommand("DIF" + deviceFile_, reply, 2000); });
    // True only for a device that sent nothing: the wait was not cancelled, the command failed and
    // the buffer still starts with its initial zero.
    silent_ = !cancelled_ && !answered && reply[0] == 0;
    if (answered) {
        std::optional<fx::datetime::Civil> first, last;
        // A reply that cannot be parsed leaves the pickers alone, just like no answer.
        if (ParseDifReply(reply, static_cast<int>(strnlen(reinterpret_cast<char*>(reply), sizeof reply)), first, last)) {
            showTime(fromDate_, fromTime_, first);
            showTime(toDate_, toTime_, last);
        }
    }
}

void CSelectDateTimeDlg::keyPressEvent(QKeyEvent* event) {
    // Files with a companion have their own help topic, 19; the others use 34.
    if (!helpKey(event, MrxcCompanionFile(deviceFile_).empty() ? 34 : 19)) QDialog::keyPressEvent(event);
}

void CSelectDateTimeDlg::accept() {
    for (QDateEdit* d : {fromDate_, toDate_})
        if (!validDate(d->date())) {
            report(5050);
            return;
        }
    const std::string period =
        PeriodText(toCivil(fromDate_->date(), fromTime_->time()), toCivil(toDate_->date(), toTime_->time()));
    // Stays false when the download fails. The dialog then remains open, so another period can be
    // tried.
    bool downloaded = false;
    fx::messages::Busy busy;
    // A Cancel ends the action.
    if (!RunDeviceWait(this, DeviceWaitText(5249, g_pCurrentDevice.load()),
                       [&] { downloaded = Download(localPath_, deviceFile_, period, newest_); }))
        QDialog::reject();
    else if (downloaded)
        QDialog::accept();
}

// Fetches the file and then, if its name has one, the companion file for the same period. Only the
// main file decides the result and sets `newest`; a missing companion does not turn success into
// failure.
bool CSelectDateTimeDlg::Download(const std::string& localPath, const std::string& deviceFile, const std::string& period,
                                  std::string& newest) {
    if (!driver_.DownloadFileFrom(localPath, deviceFile, period, newest, true)) return false;
    const std::string companion = MrxcCompanionFile(deviceFile);
    if (!companion.empty()) {
        // Derived from the local name when possible. Otherwise the companion's last three
        // characters are added: a local "a.txt" with a companion ending in "XYZ" is saved as
        // "a.txt.XYZ".
        const std::string localCompanion = MrxcCompanionFile(localPath);
        std::string ignored;
        driver_.DownloadFileFrom(localCompanion.empty() ? localPath + "." + companion.substr(companion.size() - 3)
                                                        : localCompanion,
                                 companion, period, ignored, true);
    }
    return true;
}

CPinChange232Dlg::CPinChange232Dlg(CDevice& driver, QWidget* parent) : CPinChangeDlg(driver, parent) {
    setObjectName(QStringLiteral("CPinChange232Dlg"));
    newSim_ = new QCheckBox(text(325), this);
    newSim_->setObjectName(QStringLiteral("1218"));
    puk_ = pinEdit(this, "1229", 8);
    auto* pukLabel = label(this, "1227", text(500));
    puk_->setEnabled(false);
    pukLabel->setEnabled(false);
    // With a new SIM the PUK takes the place of the old PIN, so exactly one of the two fields can
    // be edited.
    connect(newSim_, &QCheckBox::toggled, this, [this, pukLabel](bool on) {
        puk_->setEnabled(on);
        pukLabel->setEnabled(on);
        old_->setEnabled(!on);
    });
    auto* row = new QHBoxLayout;
    row->addWidget(pukLabel);
    row->addWidget(puk_);
    // Relies on the base constructor having set a QVBoxLayout with the field grid at index 0. The
    // inserts at 1 and 2 put the new rows between the grid and the buttons.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->insertWidget(1, newSim_);
    outer->insertLayout(2, row);
}

// For a new SIM the PUK step comes before the usual PIN command; for a SIM in use that command
// goes out directly. The PUK must have eight characters, and nothing is sent until the fields have
// passed their checks.
void CPinChange232Dlg::accept() {
    std::string oldPin, newPin;
    if (!CheckFields(oldPin, newPin)) return;
    if (newSim_->isChecked()) {
        const std::string puk = puk_->text().toStdString();
        if (puk.empty()) {
            report(5058);
            return;
        }
        if (puk.size() != 8) {
            report(5059);
            return;
        }
        uint8_t reply[256];
        fx::messages::Busy busy;
        // The second command goes out only if the first succeeded. Either failure leaves the
        // dialog open.
        if (!driver_.SendCommand("WFIFF", reply, 7000) || !driver_.SendCommand(PukCommand(puk), reply, 7000)) {
            report(5005);
            return;
        }
        // The PUK step has replaced the old PIN, so the PIN command now carries the new one in
        // both places.
        oldPin = newPin;
    }
    if (!SendPin(oldPin, newPin)) return;
    if (Restart()) QDialog::accept();
}

// Restarts the analyser, follows it through its boot and then reports the state it gives for
// "RTE". Each stage starts only if the one before it ended in time.
bool CPinChange232Dlg::Restart() {
    for (QWidget* b : buttons_) b->setEnabled(false);
    progress_->Show(newSim_->isChecked() ? 326 : 329, 293);
    // "INI" and the boot loader's polls hold the GUI thread for seconds: the line is on the screen before them.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    uint8_t reply[256];
    driver_.SendCommand("INI", reply, 7000);
    // The analyser answers on address 00 while it boots: first until it answers, then until it has gone quiet.
    auto bounded = [](const std::function<bool()>& done, int pause_ms) {
        // The time limit is tested between tries, so `done` runs at least once and a slow last
        // command can run past the limit by its own timeout.
        const int64_t due = fx::clock::now_ms() + kDeviceWait_ms;
        while (!done()) {
            if (fx::clock::now_ms() >= due) return false;
            if (pause_ms > 0) WaitKeepingWindows(pause_ms);
        }
        return true;
    };
    bool ok;
    {
        CCfgDevice* device = g_pCurrentDevice.load();
        const int address = device ? device->GetAddress() : 0;
        // The polls must go to address 0, so the device's own address is put aside and restored
        // below whether or not the polls succeed. Without that, later commands would go to the
        // wrong address.
        if (device) device->SetAddress(0);
        // Two stages joined by &&: if no answer comes in time, the wait for silence is skipped.
        // The second lambda is negated, so it ends at the first poll that fails.
        ok = bounded([&] { return driver_.SendCommand("BOOTVER", reply, 500); }, 0) &&
             bounded([&] { return !driver_.SendCommand("BOOTVER", reply, 500); }, 0);
        if (device) device->SetAddress(address);
    }
    if (ok) {
        progress_->Show(327, 295);
        fx::messages::Busy busy;
        WaitKeepingWindows(kRestart_ms);
        progress_->hide();
        fx::messages::show(text(328).toStdString(), text(207).toStdString());
        // Tries "VER" until it succeeds, with a second between tries. Windows stay alive during
        // these pauses.
        ok = bounded([&] { return driver_.SendCommand("VER", reply, 7000); }, 1000);
    }
    // Also needed when the boot polls ran out of time, as the first progress text is still on
    // screen then.
    progress_->hide();
    if (!ok) {
        report(5005); // the analyser did not come back in time
        // The PIN was acknowledged before the restart, so the dialog closes after the message
        // instead of offering to send it again.
        return true;
    }
    if (driver_.SendCommand("RTE", reply, 7000)) {
        // Reads two digits as a number: '1' and '2' give 12. If either character is not a digit,
        // the code is -1.
        const int code = (reply[3] >= '0' && reply[3] <= '9' && reply[4] >= '0' && reply[4] <= '9')
                             ? (reply[3] - '0') * 10 + (reply[4] - '0')
                             : -1;
        // A code without a text of its own gives 0 here and is shown in brackets after the general
        // message 5047.
        if (const int id = RteMessageText(code))
            report(id);
        else
            ReportMessage(GetResourceSource()->LoadText(5047) + " (" + std::to_string(code) + ")");
    }
    return true;
}
