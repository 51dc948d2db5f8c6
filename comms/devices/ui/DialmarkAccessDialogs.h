#pragma once
// The dialogs around device access: the password entry, and the link's windows while a modem dials and while a
// file is transferred. Controls are named by their ids ("1208" the entry, "2" Cancel, ...).

#include "comms/shell/CCommunication.h"
#include "comms/shell/DeviceRestart.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "platform/datetime.h"

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class CImageButton;

class CPasswordGetDlg : public QDialog {
    Q_OBJECT
public:
    // kind: 1 read password, 2 other, 0 write password (the only kind that offers to remember it).
    CPasswordGetDlg(QWidget* parent, int kind, bool remember);
    // After OK: the entry (the factory default when left empty) and the remember box.
    std::string Entry() const { return entry_; }
    bool Remember() const;

public slots:
    void accept() override;

private:
    void OnChangeEdit(const QString& text);
    QLineEdit* edit_;
    QCheckBox* remember_;
    QString accepted_;
    std::string entry_;
};

// Keeps a password field to letters and digits: anything else puts back the last accepted text.
void AttachPasswordFilter(QLineEdit* edit, int maxLength);

class CConnectionInfoDlg : public QDialog, public CConnectionUi {
    Q_OBJECT
public:
    explicit CConnectionInfoDlg(QWidget* parent = nullptr);
    void Show(int captionText, int statusText) override;
    void SetStatus(int text) override;
    bool Cancelled() override; // keeps the window alive

public slots:
    void reject() override; // Cancel: the flag, then close

private:
    QLabel* status_;
    bool cancelled_ = false;
};

// The same window for a call dialled beside the event loop (the factory's choice off the GUI thread).
class CConnectionInfoAside : public CConnectionUi {
public:
    CConnectionInfoAside();
    ~CConnectionInfoAside() override;
    void Show(int captionText, int statusText) override;
    void SetStatus(int text) override;
    bool Cancelled() override;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

class CMonitorInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMonitorInfoDlg(QWidget* parent = nullptr);
    bool IsCancelled() const { return cancelled_; }
    void SetFile(const QString& name);
    void SetStatus(const QString& line);
    void SetProgress(int64_t done, int64_t total);

public slots:
    void reject() override;

private:
    QLabel* file_;
    QLabel* status_;
    QProgressBar* bar_;
    QLabel* total_;
    QLabel* done_;
    CImageButton* cancel_;
    bool cancelled_ = false;
};

// The transfer monitor with its window: the log, the dialog's lines, and -901 once Cancel was pressed.
class CMonitor : public CTransferMonitor {
public:
    explicit CMonitor(CLink& link);
    ~CMonitor() override;
    void started(std::string_view name, int64_t size) override;
    void progress(int64_t done, int64_t total) override;
    void log(std::string_view line) override;
    int abortCode() override;
    CMonitorInfoDlg& Dialog() { return *dialog_; }

private:
    CMonitorInfoDlg* dialog_;
    QString name_;
};

// The same window for a transfer beside the event loop: the window lives on the GUI thread; the transfer's thread
// hands it the file, the lines and the counts, and reads its Cancel (and the Cancel of the wait it runs under).
class CMonitorAside : public CTransferMonitor {
public:
    explicit CMonitorAside(CLink& link);
    ~CMonitorAside() override;
    void started(std::string_view name, int64_t size) override;
    void progress(int64_t done, int64_t total) override;
    void log(std::string_view line) override;
    int abortCode() override;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

// Installs the password dialog as the password prompt and the two link windows into CCommunication.
void InstallAccessDialogs();

class CDevice;

// Changes the read and/or write password of a KVR analyser through its driver (the family's write command).
class CPwdChangeDlg : public QDialog {
    Q_OBJECT
public:
    CPwdChangeDlg(CDevice& driver, QWidget* parent = nullptr);
    bool Remember() const;

public slots:
    void accept() override; // OK: the changes; stays open on any refusal

protected:
    void keyPressEvent(QKeyEvent* event) override; // F1: the help topic

private:
    bool ChangeReadPassword(const std::string& newRead, const std::string& repeat);
    bool ChangeWritePassword(const std::string& oldWrite, const std::string& newWrite, const std::string& repeat);
    void Enable(bool on);
    CDevice& driver_;
    QCheckBox* readSwitch_;
    QCheckBox* writeSwitch_;
    QCheckBox* remember_;
    QLineEdit* fields_[6]; // read old, new, repeat; write old, new, repeat
    QWidget* buttons_[2];
};

class CDeviceMRXD;

// Changes the password of an MRXD meter and whether it protects reading. The requests go over the MRXD link of
// the open connection.
class CPwdMRXDChangeDlg : public QDialog {
    Q_OBJECT
public:
    CPwdMRXDChangeDlg(CDeviceMRXD& driver, QWidget* parent = nullptr);

public slots:
    void accept() override; // stays open on any refusal or silence

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* fields_[3]; // old, new, repeat
    QCheckBox* protect_;
};

// The modeless window without caption that the PIN dialogs show while the analyser works: a bold text and a
// picture whose white is the button face.
class CPinProgressWnd : public QWidget {
    Q_OBJECT
public:
    explicit CPinProgressWnd(QWidget* owner);
    void Show(int textId, int pictureId);

private:
    QLabel* text_;
    QLabel* picture_;
};

// Waits `ms` on the suite's clock with the window alive (an event loop that ends by an fx::Timer).
void WaitKeepingWindows(int ms);

// Changes the PIN of the analyser's SIM card, then waits while the analyser restarts its modem.
class CPinChangeDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRestart_ms = 180000;
    CPinChangeDlg(CDevice& driver, QWidget* parent = nullptr);

public slots:
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override; // F1: the help topic
    // Step 1 of OK: the lengths and the repeat; false after its message.
    bool CheckFields(std::string& oldPin, std::string& newPin);
    // "WPI"; false after message 5047 unless the device acknowledged.
    bool SendPin(const std::string& oldPin, const std::string& newPin);
    CDevice& driver_;
    QLineEdit* old_;
    QLineEdit* new_;
    QLineEdit* repeat_;
    QCheckBox* activate_;
    QWidget* buttons_[2];
    CPinProgressWnd* progress_;
};

// The PIN change over the analyser's serial port: also unblocks a new SIM with its PUK, then follows the
// analyser through its restart. Every wait for the analyser is bounded by kDeviceWait_ms on the suite's clock.
class CPinChange232Dlg : public CPinChangeDlg {
    Q_OBJECT
public:
    static constexpr int kDeviceWait_ms = kDeviceRestartBound_ms;
    CPinChange232Dlg(CDevice& driver, QWidget* parent = nullptr);

public slots:
    void accept() override;

private:
    bool Restart();
    QCheckBox* newSim_;
    QLineEdit* puk_;
};

class QDateEdit;
class QTimeEdit;

// The summer/winter change dates of the current and the next year, as the KVR setup keeps them.
struct ChangeDates {
    bool currentOn = false, nextOn = false;
    fx::datetime::Civil currentForward, currentBack, nextForward, nextBack;
};

// Shows the device clock and sets it to a chosen time or the PC's; with change dates, reads and sends the
// summer/winter changes of the current and the next year.
class CSendDateTimeDlg : public QDialog {
    Q_OBJECT
public:
    CSendDateTimeDlg(CDevice& driver, bool withChangeDates, QWidget* parent = nullptr);
    // The stored change dates (shown at start) and where the dialog stores what it read or sent.
    void SetChangeDates(const ChangeDates& dates);
    void OnStoreChangeDates(std::function<void(const ChangeDates&)> store) { store_ = std::move(store); }
    ChangeDates CurrentChangeDates() const;

    void ReadDeviceClock();
    void SendClock(bool pcTime);     // buttons 1164 and 1165
    void ReadChangeDates();          // button 4
    void SendChangeDates();          // button 3

protected:
    void showEvent(QShowEvent* event) override; // the first show reads the device clock
    void keyPressEvent(QKeyEvent* event) override; // F1: the MRXD topic for an MRXD meter, else the KVR one

private:
    void StoreChangeDates();
    void UpdateGroups();
    bool clockRead_ = false;
    CDevice& driver_;
    QDateEdit* date_;
    QTimeEdit* time_;
    QCheckBox* switches_[2] = {};
    QDateEdit* dates_[4] = {};   // current forward, back; next forward, back
    QTimeEdit* hours_[4] = {};
    std::function<void(const ChangeDates&)> store_;
};

// The period of a partial download, proposed from the device file's own first and last records ("DIF"), and
// the download itself (with the companion file of an MRXC record file).
class CSelectDateTimeDlg : public QDialog {
    Q_OBJECT
public:
    CSelectDateTimeDlg(CDevice& driver, const std::string& localPath, const std::string& deviceFile,
                       QWidget* parent = nullptr);
    bool Download(const std::string& localPath, const std::string& deviceFile, const std::string& period,
                  std::string& newest);
    std::string Newest() const { return newest_; }
    // The span's request was cancelled, or the device did not answer it at all.
    bool Cancelled() const { return cancelled_; }
    bool Silent() const { return silent_; }

public slots:
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override; // F1: the MRXC files' topic or the general one

private:
    CDevice& driver_;
    std::string localPath_, deviceFile_, newest_;
    bool cancelled_ = false, silent_ = false;
    QDateEdit* fromDate_;
    QTimeEdit* fromTime_;
    QDateEdit* toDate_;
    QTimeEdit* toTime_;
};
