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

    // The worker's side of a cycle report.
    void Report(int code);
    // The GUI side: the latest report to every open window of the connection, topmost first; nothing when no
    // report came since the last delivery.
    void Deliver();
    void Attach(CMonitoringDlg* window);
    void Detach(CMonitoringDlg* window);

private:
    LiveRelay relay_;
    std::thread watcher_;
    std::atomic<bool> done_{true};
    bool stopAsked_ = false;
    QPointer<QObject> context_; // the GUI-thread object that the direct reports and the worker's end are queued on
    std::atomic<int> latest_{0};
    std::atomic<unsigned> reported_{0};
    unsigned delivered_ = 0;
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
    // The format "%8.8g" ("%13.13g" with width 13), "%8g" and "%8d" in the C locale.
    static QString Format(double value, int width, int precision);
    static QString FormatInt(int value, int width);
    static QString Text(int id);

    static QFont LargeFont();
    static QFont SmallFont();

protected:
    // The family's part of a good refresh: the values into their controls.
    virtual void ShowValues() {}
    // The action buttons of the family (receive, delete, tariffs, ...).
    virtual void EnableActions(bool on);
    virtual std::vector<int> ActionButtons() const { return {1043, 3}; }
    QPushButton* Button(int id, int textId, int bitmapId);
    QPushButton* FindButton(int id) const;
    // The title: text 277, ", ", text 381 and the device name.
    void SetLiveTitle(const std::string& deviceName);
    // The stop of the worker and the wait for its end, with the wait cursor.
    void StopAndWait();
    bool event(QEvent* event) override;

    CRefreshState refresh_;

private:
    int templateId_;
    LiveConnection& connection_;
    LiveValues ownValues_{};
    LiveValues* values_;
    std::map<int, QLabel*> statics_;
};
