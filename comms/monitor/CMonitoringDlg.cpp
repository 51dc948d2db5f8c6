/*
 * Brings a polling worker's cycle results from its thread to the open live windows, and gives
 * those windows their shared controls. The worker calls Report, which folds the result under a
 * lock; the relay or a queued CallEvent then leads to Deliver on the GUI thread, which hands the
 * codes to OnValuesReady of the attached windows. On a good cycle a window copies the polled
 * record under that record's lock and draws from its copy. A worker is ended by Stop and then
 * Wait, and Adopt may take the next one after that. Labels and buttons are found again by their
 * numeric control ids.
 */
#include "comms/monitor/CMonitoringDlg.h"

#include "comms/devices/CDevice.h"
#include "comms/shell/CImageButton.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkWindows.h"
#include "comms/shell/LiveValuesEvent.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/strings.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

// A call handed to the GUI thread as an event of its own: the event (and what the call holds) goes whole from
// the posting thread to the one that runs and deletes it, with no reference count shared between the two.
class CallEvent : public QEvent {
public:
    static QEvent::Type Kind() {
        // Registered once and kept, so that the type posted and the type compared in CallTarget
        // are the same number.
        static const auto kind = QEvent::Type(QEvent::registerEventType());
        return kind;
    }
    explicit CallEvent(std::function<void()> call) : QEvent(Kind()), call_(std::move(call)) {}
    void Run() { call_(); }

private:
    std::function<void()> call_;
};

// Qt's event queue hands the event over under locks of its own, which the thread sanitizer cannot see: the
// event is made and taken under this one as well.
std::mutex& handOver() {
    static std::mutex m;
    return m;
}

class CallTarget : public QObject {
protected:
    bool event(QEvent* e) override {
        { const std::lock_guard<std::mutex> g(handOver()); }
        if (e->type() != CallEvent::Kind()) return QObject::event(e);
        static_cast<CallEvent*>(e)->Run();
        return true;
    }
};

// The event must come from the heap, since Qt deletes it after delivery. The lock ends before
// postEvent, so it is not held while Qt takes its own.
void post(QObject* target, std::function<void()> call) {
    CallEvent* e;
    {
        const std::lock_guard<std::mutex> g(handOver());
        e = new CallEvent(std::move(call));
    }
    QCoreApplication::postEvent(target, e);
}

} // namespace

std::function<void(QDialog&)> CMonitoringDlg::runModal = [](QDialog& w) { w.exec(); };

void LiveText::Set(const std::string& text) {
    std::lock_guard<std::mutex> g(lock_);
    text_ = text;
}

// Returns a copy made under the lock, so the caller's text stays whole while the worker sets the
// next one.
std::string LiveText::Get() const {
    std::lock_guard<std::mutex> g(lock_);
    return text_;
}

// Construct it on the GUI thread: the new CallTarget belongs to the constructing thread, and
// queued calls run there. The callback stored in `polled` holds `this`, so the object must stay in
// place while a worker can report.
LiveConnection::LiveConnection(std::atomic<bool>& flag, LiveRelay relay)
    : polling(flag), relay_(std::move(relay)), context_(new CallTarget) {
    polled.cycleDone = [this](int code) { Report(code); };
}

LiveConnection::~LiveConnection() {
    // Both threads hold `this`, so they are joined before any member goes. The context is deleted
    // last: its destruction drops the calls still queued on it, which would otherwise run on a
    // dead connection, so a side request pending here never reaches its `done`.
    Stop();
    // No window is left to keep responsive: the worker's current request ends it.
    if (watcher_.joinable()) watcher_.join();
    if (side_.joinable()) side_.join();
    polling = true;
    delete context_.data();
}

// The previous worker must have been waited for: assigning to a std::thread that is still joinable
// terminates the program. On false nothing has changed.
bool LiveConnection::Adopt(std::thread worker) {
    if (!worker.joinable()) return false;
    done_ = false;
    stopAsked_ = false;
    QPointer<QObject> context = context_;
    // The driver's thread is joined here, so that its end is known even when it left before any stop was asked.
    watcher_ = std::thread([this, t = std::move(worker), context]() mutable {
        t.join();
        // Set before the post: the empty call serves just to wake the loop in Wait, which then has
        // to find the new value or it would sleep again.
        done_ = true;
        if (context) post(context.data(), [] {});
    });
    return true;
}

void LiveConnection::Stop() {
    // Acts once for each adopted worker. A second clearing could come after the worker has left
    // and set the flag again.
    if (!watcher_.joinable() || stopAsked_) return;
    stopAsked_ = true;
    polling = false;
}

// `read` runs on the side thread and may write at most 256 bytes; `done` runs on the GUI thread.
// `sideBusy_` needs no lock because it is set here and cleared in the queued call, both on the GUI
// thread. The reply is shared because a std::function must be copyable, and it has to outlive the
// side thread.
bool LiveConnection::SideRead(std::function<bool(uint8_t*)> read, std::function<void(bool, const uint8_t*)> done) {
    if (sideBusy_ || !Polling()) return false;
    sideBusy_ = true;
    QPointer<QObject> context = context_;
    side_ = std::thread([this, read = std::move(read), done = std::move(done), context]() mutable {
        auto reply = std::make_shared<std::array<uint8_t, 256>>();
        const bool ok = read(reply->data());
        if (!context) return;
        post(context.data(), [this, ok, reply, done = std::move(done)] {
            // The thread has nothing left but to return, so the join is short. Joining and
            // clearing the flag come before `done`, which may therefore start the next SideRead
            // itself.
            side_.join();
            sideBusy_ = false;
            done(ok, reply->data());
        });
    });
    return true;
}

// For the GUI thread, as both loops depend on calls queued to it. Without a Stop before it, this
// lasts until the worker ends by itself. Other handlers run inside the loops, so the caller's
// state may have changed on return.
void LiveConnection::Wait() {
    // The window's own request ends first: the link is the closer's after the wait.
    if (sideBusy_) {
        QEventLoop loop;
        while (sideBusy_) loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (!watcher_.joinable()) return;
    if (!done_) {
        QEventLoop loop;
        // The watcher's queued call wakes the loop; each wake-up checks the end.
        while (!done_) loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    // A wait of another window of the connection, served by the loop above, may have joined it already.
    if (!watcher_.joinable()) return;
    watcher_.join();
    // A worker that ended before the stop left the flag cleared.
    polling = true;
    stopAsked_ = false;
}

// The current device is read at the time of the call, for the text of the wait window.
void CMonitoringDlg::RunAside(const std::function<void()>& call) {
    // A wait over a second says so and can be cancelled; the window's buttons wait meanwhile.
    RunDeviceWait(this, DeviceWaitText(5249, g_pCurrentDevice.load()), call);
}

// Runs on the worker's thread. A good cycle wipes the failures before it, and the latest failure
// code stands for those after it: reports 0, 5, 7 before a delivery come out as 0, 7, 7, and 5, 0
// comes out as a single 0.
void LiveConnection::Report(int code) {
    {
        std::lock_guard<std::mutex> g(reportLock_);
        if (code == 0) {
            pendingGood_ = true;
            pendingFailures_ = 0;
        } else {
            pendingFailures_ = std::min(pendingFailures_ + 1, 2);
            pendingCode_ = code;
        }
    }
    // The lock is released by now, so a relay that led straight to Deliver would not block on it.
    if (relay_) {
        relay_(code);
        return;
    }
    if (context_) post(context_.data(), [this] { Deliver(); });
}

// Takes the folded reports and empties them under the lock, then calls the windows without it: a
// handler may wait for the worker, which could itself be standing in Report. When several
// deliveries are queued, the first takes everything and the later ones find nothing.
void LiveConnection::Deliver() {
    std::vector<int> codes;
    {
        std::lock_guard<std::mutex> g(reportLock_);
        if (pendingGood_) codes.push_back(0);
        codes.insert(codes.end(), size_t(pendingFailures_), pendingCode_);
        pendingGood_ = false;
        pendingFailures_ = 0;
    }
    for (int code : codes) {
        // A window may close in a handler: walk a copy, topmost (last opened) first.
        const std::vector<QPointer<CMonitoringDlg>> windows(windows_.rbegin(), windows_.rend());
        for (const auto& w : windows)
            if (w) w->OnValuesReady(code);
    }
}

void LiveConnection::Attach(CMonitoringDlg* window) { windows_.emplace_back(window); }

// Also sweeps out entries whose window is already gone.
void LiveConnection::Detach(CMonitoringDlg* window) {
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                  [window](const QPointer<CMonitoringDlg>& w) { return !w || w == window; }),
                   windows_.end());
}

CMonitoringDlg::CMonitoringDlg(int templateId, LiveConnection& connection, QWidget* parent)
    : QDialog(parent), templateId_(templateId), connection_(connection), values_(&ownValues_) {
    setObjectName(QString::number(templateId));
    connection_.Attach(this);
}

// Shares the owner's displayed record by pointer and its connection by reference, so the owner
// must outlive this window.
CMonitoringDlg::CMonitoringDlg(int templateId, CMonitoringDlg& owner, QWidget* parent)
    : QDialog(parent), templateId_(templateId), connection_(owner.connection_), values_(&owner.Values()) {
    setObjectName(QString::number(templateId));
    connection_.Attach(this);
}

CMonitoringDlg::~CMonitoringDlg() { connection_.Detach(this); }

// Whichever window receives the relay's event delivers for the whole connection. F1 opens the
// topic in the "helpId" property, which a derived window sets; without it the number is 0.
bool CMonitoringDlg::event(QEvent* e) {
    if (e->type() == LiveValuesEvent::kType) {
        connection_.Deliver();
        return true;
    }
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
        fx::help::show(property("helpId").toInt());
        return true;
    }
    return QDialog::event(e);
}

void CMonitoringDlg::OnValuesReady(int code) {
    double status = 0;
    {
        std::lock_guard<std::mutex> g(connection_.polled.lock);
        status = connection_.polled.values[LiveRecord::kLinkState];
    }
    // The refresh state decides from the code and the link state just read. ShowError switches the
    // buttons off and falls through to write the text, while RenewError rewrites the text alone.
    switch (refresh_.OnResult(code, status)) {
    case CRefreshState::Action::Nothing:
        if (code == 0) SetField(1180, {});
        return;
    case CRefreshState::Action::ShowError:
        EnableActions(false);
        [[fallthrough]];
    case CRefreshState::Action::RenewError: {
        const int id = GetErrorText(code);
        SetField(1180, id ? Text(id) : QString(), true);
        return;
    }
    case CRefreshState::Action::Copy:
        SetField(1180, {});
        {
            // Copy and OnCopied share one hold of the lock, so both see the same state of the
            // polled record. An override of OnCopied must not lock it again, as a std::mutex is
            // not recursive.
            std::lock_guard<std::mutex> g(connection_.polled.lock);
            CopyValues(Values(), connection_.polled.values);
            OnCopied(connection_.polled.values);
        }
        ShowValues();
        // A report can still arrive after a stop was asked; the buttons must not come back on
        // then.
        EnableActions(connection_.Polling());
        return;
    }
}

void CMonitoringDlg::EnableActions(bool on) {
    for (int id : ActionButtons())
        if (QPushButton* b = FindButton(id)) b->setEnabled(on);
}

void CMonitoringDlg::ShowErrorValues() {
    for (int id = 1088; id <= 1119; ++id) SetField(id, QStringLiteral("ERROR"), true);
    EnableActions(false);
}

void CMonitoringDlg::ShowMeterErrorValues() {
    for (int id = 1088; id <= 1113; ++id) SetField(id, QStringLiteral("ERROR"), true);
    EnableActions(false);
}

// Finds or makes the label, so text may be set before or after the layout takes it. The window is
// its parent and deletes it.
QLabel* CMonitoringDlg::Static(int id) {
    auto it = statics_.find(id);
    if (it != statics_.end()) return it->second;
    auto* label = new QLabel(this);
    label->setObjectName(QString::number(id));
    statics_[id] = label;
    return label;
}

QString CMonitoringDlg::FieldText(int id) const {
    auto it = statics_.find(id);
    return it == statics_.end() ? QString() : it->second->text();
}

// `large` set to false leaves the font as it is: a field once made large stays so.
void CMonitoringDlg::SetField(int id, const QString& text, bool large) {
    QLabel* label = Static(id);
    if (large) label->setFont(LargeFont());
    label->setText(text);
}

// NaN marks a value not known and is shown unpadded. Padding goes on the left and a longer text is
// not cut.
QString CMonitoringDlg::Format(double value, int width, int precision) {
    if (std::isnan(value)) return NotKnown();
    return QString::fromStdString(fx::numbers::formatGeneral(value, precision)).rightJustified(width, ' ');
}

QString CMonitoringDlg::FormatInt(int value, int width) {
    return QString::number(value).rightJustified(width, ' ');
}

QString CMonitoringDlg::Text(int id) { return QString::fromStdString(GetResourceSource()->LoadText(id)); }

namespace {
QFont arial(int pixels) {
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(true);
    return f;
}
} // namespace

QFont CMonitoringDlg::LargeFont() { return arial(16); }
QFont CMonitoringDlg::SmallFont() { return arial(15); }

QPushButton* CMonitoringDlg::Button(int id, int textId, int bitmapId) {
    auto* b = new CImageButton(this);
    b->LoadBitmaps(bitmapId);
    b->setObjectName(QString::number(id));
    b->setText(Text(textId));
    return b;
}

QGridLayout* CMonitoringDlg::MeterTable() {
    auto* grid = new QGridLayout;
    const int heads[] = {1076, 1080, 1081, 1082}, headTexts[] = {278, 279, 280, 281};
    for (int c = 0; c < 4; ++c) {
        grid->addWidget(Static(heads[c]), 0, c + 1);
        SetField(heads[c], Text(headTexts[c]));
    }
    const int rows[] = {1072, 1075, 1077, 1073, 1074, 1078, 1079, 1130};
    const int rowTexts[] = {282, 283, 284, 285, 286, 287, 289, 288};
    for (int r = 0; r < 8; ++r) {
        grid->addWidget(Static(rows[r]), r + 1, 0);
        SetField(rows[r], Text(rowTexts[r]));
    }
    // Ids run along the rows: r = 2, c = 1 gives 1088 + 8 + 1 = 1097 in grid row 3, column 2. The
    // last is 1111, so 1112 and 1113 are placed separately below.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 4; ++c) grid->addWidget(Static(1088 + 4 * r + c), r + 1, c + 1);
    for (int c = 0; c < 3; ++c) {
        grid->addWidget(Static(1181 + c), 7, c + 1);
        SetField(1181 + c, QString(8, ' '));
    }
    grid->addWidget(Static(1113), 7, 4);
    grid->addWidget(Static(1112), 8, 4);
    return grid;
}

QGridLayout* CMonitoringDlg::InfoTable(bool serial) {
    auto* info = new QGridLayout;
    std::vector<std::array<int, 3>> rows = {{1149, 339, 1150}, {1151, 338, 1152}, {1147, 337, 1148}};
    // Index 1 is the serial number's row; without it the clock moves up to row 1.
    if (!serial) rows.erase(rows.begin() + 1);
    int row = 0;
    for (const auto& [label, textId, field] : rows) {
        info->addWidget(Static(label), row, 0);
        info->addWidget(Static(field), row++, 1);
        SetField(label, Text(textId));
        Static(field)->setFont(SmallFont());
    }
    return info;
}

QHBoxLayout* CMonitoringDlg::ButtonRow(const std::vector<ButtonDef>& buttons) {
    auto* row = new QHBoxLayout;
    for (const ButtonDef& def : buttons) {
        QPushButton* b = Button(def.id, def.textId, def.bitmapId);
        b->setAutoDefault(false);
        // With the window as context, Qt drops the connection when the window is destroyed, so the
        // handler cannot run on a dead one.
        connect(b, &QPushButton::clicked, this, def.clicked);
        row->addWidget(b);
    }
    return row;
}

bool CMonitoringDlg::AskBeforeLoss(const std::string& deviceName, int textId) {
    const std::string name = fx::strings::cp1252ToUtf8(deviceName);
    return fx::messages::askBeforeLoss(name + ": " + Text(textId).toStdString(), Text(207).toStdString());
}

// Reads four bytes, highest first: 00 01 86 A0 gives 100000. The casts come before the shifts
// because a first byte of 0x80 or more would overflow a signed int.
uint32_t CMonitoringDlg::BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Searches by type as well as name, so a label with the same id is not returned.
QPushButton* CMonitoringDlg::FindButton(int id) const {
    return findChild<QPushButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CMonitoringDlg::SetLiveTitle(const std::string& deviceName) {
    setWindowTitle(Text(277) + QStringLiteral(", ") + Text(381) + QString::fromStdString(fx::strings::cp1252ToUtf8(deviceName)));
}

// A side request in flight is finished too, and its `done` runs inside this call. Without a worker
// or request it returns at once.
void CMonitoringDlg::StopAndWait() {
    connection_.Stop();
    fx::messages::Busy busy;
    // A second click, Escape or Close while the worker ends would start another stop (or a new worker) inside
    // this wait: they are dropped as they are while the window's own requests run.
    const fx::ui::InputHold hold(*this);
    connection_.Wait();
}
