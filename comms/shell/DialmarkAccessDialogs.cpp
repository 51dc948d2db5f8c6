/*
 * Asks for passwords and shows the state of connections and transfers. InstallAccessDialogs hands
 * the communication code a prompt function and two factories, through which it creates these
 * dialogs when it needs them. The two progress dialogs are not modal: the working code keeps
 * running, pumps the event loop from time to time and polls a cancelled flag which reject() sets.
 * CMonitor stands between a transfer and its CMonitorInfoDlg, passing name, progress and log lines
 * on and turning the flag into an abort code.
 */
#include "comms/shell/DialmarkAccessDialogs.h"

#include "comms/devices/CKvrFamily.h"
#include "comms/devices/CPassword.h"
#include "comms/shell/CImageButton.h"
#include "comms/shell/DialmarkAccess.h"
#include "comms/shell/DialmarkDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

using dmui::button;
using dmui::label;
using dmui::text;

namespace {

// Centres the buttons between two stretches; b may be null for a row with a single button.
QHBoxLayout* buttonRow(QWidget* a, QWidget* b) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(a);
    if (b) row->addWidget(b);
    row->addStretch();
    return row;
}

} // namespace

// Undoes a change that brings in a refused character by putting the last accepted text back. That
// setText raises textChanged again, but with a text that passes the check, so the handler ends
// there. The accepted text sits in a shared pointer because the handler outlives this function; it
// is released together with the connection to the edit field.
void AttachPasswordFilter(QLineEdit* edit, int maxLength) {
    edit->setMaxLength(maxLength);
    edit->setEchoMode(QLineEdit::Password);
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
    // Kind 1 takes text 475, kind 2 takes 477 and all other kinds take 476.
    auto* group = new QGroupBox(text(kind == 1 ? 475 : kind == 2 ? 477 : 476), this);
    group->setObjectName(QStringLiteral("1207"));
    edit_ = new QLineEdit(group);
    edit_->setObjectName(QStringLiteral("1208"));
    AttachPasswordFilter(edit_, 4);
    remember_ = new QCheckBox(text(510), group);
    remember_->setObjectName(QStringLiteral("1231"));
    remember_->setChecked(remember);
    // For a kind other than 0 the box shows the caller's choice but cannot be changed, so
    // Remember() gives back the value passed in.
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

// The OK button is connected to QDialog::accept, which is virtual, so a click arrives here. The
// entry is stored before the dialog closes, and an empty field stands for the factory password, so
// a caller does not have to handle a blank entry itself.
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

// Runs the pending events first, because a click on Cancel reaches reject() only when the event
// loop gets a turn. The caller therefore has to call this repeatedly during its work, and must
// expect other event handlers to run inside the call.
bool CConnectionInfoDlg::Cancelled() {
    QCoreApplication::processEvents();
    return cancelled_;
}

// Reached by the button as well as by Escape or closing the window, so each of these counts as a
// cancel. Show() does not clear the flag.
void CConnectionInfoDlg::reject() {
    cancelled_ = true;
    QDialog::reject();
}

CMonitorInfoDlg::CMonitorInfoDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CMonitorInfoDlg"));
    file_ = label(this, "1129", QString());
    status_ = label(this, "1131", QString());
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
    // A total of zero or less shows an empty bar and avoids the division. Multiplying first keeps
    // the fraction: 512 of 2048 gives 51200 / 2048 = 25. The cap at 100 covers a count that runs
    // past the total.
    bar_->setValue(total > 0 ? static_cast<int>(std::min<int64_t>(100, done * 100 / total)) : 0);
    total_->setText(QString::number(total));
    done_->setText(QString::number(done));
    cancel_->setEnabled(true);
}

void CMonitorInfoDlg::reject() {
    cancelled_ = true;
    QDialog::reject();
}

// The dialog is created together with the monitor but stays hidden until started() shows it. It is
// deleted with the monitor, which takes it off the screen.
CMonitor::CMonitor(CLink& link) : CTransferMonitor(link), dialog_(new CMonitorInfoDlg(QApplication::activeWindow())) {}
CMonitor::~CMonitor() { delete dialog_; }

void CMonitor::started(std::string_view name, int64_t) {
    name_ = QString::fromStdString(std::string(name));
    dialog_->setWindowTitle(text(317));
    dialog_->SetFile(name_);
    dialog_->show();
}

void CMonitor::progress(int64_t done, int64_t total) {
    // Lets a waiting click on Cancel and any repainting through, so that the next abortCode() sees
    // the flag. Without it the window would stand still during a transfer.
    QCoreApplication::processEvents();
    dialog_->SetProgress(done, total);
}

void CMonitor::log(std::string_view line) {
    // The base class still gets each line; the dialog shows it in addition.
    CTransferMonitor::log(line);
    dialog_->SetStatus(QString::fromStdString(std::string(line)));
}

// Zero lets the transfer go on; kAborted is returned from the moment the dialog has been rejected.
int CMonitor::abortCode() { return dialog_->IsCancelled() ? fx::comm::zmodem::kAborted : 0; }

void InstallAccessDialogs() {
    SetPasswordPrompt([](int kind, bool& remember, std::string& entry) {
        // The parent is looked up when the prompt appears, not when it is installed, so it is the
        // window active at that moment. A cancelled prompt returns false and leaves entry and
        // remember as they were.
        CPasswordGetDlg dlg(QApplication::activeWindow(), kind, remember);
        if (dlg.exec() != QDialog::Accepted) return false;
        entry = dlg.Entry();
        remember = dlg.Remember();
        return true;
    });
    CCommunication::SetConnectionUiFactory([] { return std::make_unique<CConnectionInfoDlg>(QApplication::activeWindow()); });
    CCommunication::SetGraphicMonitorFactory([](CLink& link) { return std::make_unique<CMonitor>(link); });
}
