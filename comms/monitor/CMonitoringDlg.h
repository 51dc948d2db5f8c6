#pragma once
// The base of every live window: the displayed record and the connection's polled record, the worker that
// polls the device and its stop, the reports that reach the connection's windows (topmost first, latest wins),
// the refresh contract (one failure ignored, the second shown, a good cycle copies and clears it), and the
// static fields that the family windows lay out by control id.

#include "comms/devices/LiveRecord.h"
#include "comms/monitor/LiveMonitoring.h"

#include <QDialog>
#include <QFont>
#include <QPointer>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CMonitoringDlg;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

// Hands a worker's report to the GUI thread: the main dialog's relay (which sends LiveValuesEvent to the live
// window) or, without one, a queued call straight to the connection's windows.
using LiveRelay = std::function<void(long long code)>;

// A text the worker writes through a record's text sink and the window shows.
class LiveText {
public:
    void Set(const std::string& text);
    std::string Get() const;
    LiveRecord::TextSink Sink() { return [this](const std::string& t) { Set(t); }; }

private:
    mutable std::mutex lock_;
    std::string text_;
};

// What the windows of one live connection share: the polled record, the worker, the reports.
class LiveConnection {
public:
    LiveConnection(std::atomic<bool>& polling, LiveRelay relay);
    ~LiveConnection();

    LiveRecord polled;
    std::atomic<bool>& polling; // the family's flag: cleared to ask the worker to stop, set again as it leaves

    // Takes the driver's worker thread; false (and nothing kept) when it is not joinable.
    bool Adopt(std::thread worker);
    bool Running() const { return watcher_.joinable(); }
    // Asks the worker to stop; nothing without one.
    void Stop();
    // After Stop: waits for the worker's end with the GUI responsive, then joins it.
    void Wait();
    // True while a worker runs and no stop was asked.
    bool Polling() const { return watcher_.joinable() && !stopAsked_; }

    // A request of the window's own beside the worker (the drivers run each request under the link's
    // transaction lock), on a thread of its own: one at a time; `done` gets its result on the GUI thread. False
    // (nothing started) while one is in flight or no worker polls.
    bool SideRead(std::function<bool(uint8_t* reply)> read, std::function<void(bool ok, const uint8_t* reply)> done);
    bool SideReadBusy() const { return sideBusy_; }

    // The worker's side of a cycle report.
    void Report(int code);
    // The GUI side: what came since the last delivery to every open window of the connection, topmost first:
    // a good cycle (the values are the latest), then up to two of the failures that followed it; nothing when no
    // report came.
    void Deliver();
    void Attach(CMonitoringDlg* window);
    void Detach(CMonitoringDlg* window);

private:
    LiveRelay relay_;
    std::thread side_;
    bool sideBusy_ = false;
    std::thread watcher_;
    std::atomic<bool> done_{true};
    bool stopAsked_ = false;
    QPointer<QObject> context_; // the GUI-thread object that the direct reports and the worker's end are queued on
    // The reports not yet delivered, folded: whether a good cycle was among them and the failures after it
    // (a window counts failures in a row, so they are kept up to the two that matter).
    std::mutex reportLock_;
    bool pendingGood_ = false;
    int pendingFailures_ = 0, pendingCode_ = 0;
    std::vector<QPointer<CMonitoringDlg>> windows_;
};

class CMonitoringDlg : public QDialog {
    Q_OBJECT
public:
    // A main window owns its connection; a secondary window works on its owner's records and worker.
    CMonitoringDlg(int templateId, LiveConnection& connection, QWidget* parent);
    CMonitoringDlg(int templateId, CMonitoringDlg& owner, QWidget* parent);
    ~CMonitoringDlg() override;

    int TemplateId() const { return templateId_; }
    LiveValues& Values() { return *values_; }
    LiveConnection& Connection() { return connection_; }

    // The handler of a cycle's report.
    virtual void OnValuesReady(int code);
    // "ERROR" into the value controls 1088-1119 (ShowErrorValues) or 1088-1113 (ShowMeterErrorValues), the
    // action buttons off.
    void ShowErrorValues();
    void ShowMeterErrorValues();

    // The static field of a control id (made on first use, objectName = id).
    QLabel* Static(int id);
    QString FieldText(int id) const;
    void SetField(int id, const QString& text, bool large = false);
    // The format "%8.8g" ("%13.13g" with width 13), "%8g" and "%8d" in the C locale; a value not known
    // (LiveRecord::kNotKnown) reads as a cell before its first refresh.
    static QString Format(double value, int width, int precision);
    // What a value cell shows while no value is known: "-".
    static QString NotKnown() { return QStringLiteral("-"); }
    static QString FormatInt(int value, int width);
    static QString Text(int id);

    // How a live window runs modally; QDialog::exec by default.
    static std::function<void(QDialog& window)> runModal;

    static QFont LargeFont();
    static QFont SmallFont();

protected:
    // The family's part of a good refresh: the values into their controls.
    virtual void ShowValues() {}
    // Under the polled record's lock, right after a good cycle was copied: what else a window keeps of it.
    virtual void OnCopied(const LiveValues&) {}
    // The action buttons of the family (receive, delete, tariffs, ...).
    virtual void EnableActions(bool on);
    virtual std::vector<int> ActionButtons() const { return {1043, 3}; }
    QPushButton* Button(int id, int textId, int bitmapId);
    // The meters' table: heads L1-III (1076, 1080-1082), the rows voltage to frequency with their labels, the
    // values 1088-1113 (power factor 1108-1111, apparent power 1113, frequency 1112) and the blanks 1181-1183.
    QGridLayout* MeterTable();
    // Version 1149/1150, serial number 1151/1152 (when asked) and clock 1147/1148, the fields in the small font.
    QGridLayout* InfoTable(bool serial);
    struct ButtonDef {
        int id, textId, bitmapId;
        std::function<void()> clicked;
    };
    // The window's buttons in a row. None is a default button, nor becomes one by taking the focus: Return
    // presses nothing in a live window, whose buttons receive and delete.
    QHBoxLayout* ButtonRow(const std::vector<ButtonDef>& buttons);
    // The question before the device loses what it holds (its counters): the device named before the text
    // `textId`; true only for a deliberate Yes (Return and Escape answer No).
    bool AskBeforeLoss(const std::string& deviceName, int textId);
    static uint32_t BigEndian32(const uint8_t* p);
    QPushButton* FindButton(int id) const;
    // The title: text 277, ", ", text 381 and the device name.
    void SetLiveTitle(const std::string& deviceName);
    // The stop of the worker and the wait for its end, with the wait cursor; what a person does to the window
    // meanwhile is dropped, as in RunAside.
    void StopAndWait();
    // Runs `call` (requests of the window's own, while no worker polls) on a thread of its own and returns when
    // it has ended; the GUI thread serves its events meanwhile (the window paints), but a click, key or close
    // meant for this window waits for none of them: it is dropped. A wait over a second shows the wait window,
    // whose Cancel ends the requests' waits.
    void RunAside(const std::function<void()>& call);
    bool event(QEvent* event) override;

    CRefreshState refresh_;

private:
    int templateId_;
    LiveConnection& connection_;
    LiveValues ownValues_{};
    LiveValues* values_;
    std::map<int, QLabel*> statics_;
};
