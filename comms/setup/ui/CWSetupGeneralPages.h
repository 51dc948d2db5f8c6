#pragma once
// The General page of each device family: the device's identity and its line settings, kept in step with the
// device itself when the user changes them, and the search of the settings at which the device answers. The
// MRXC page has identity, port and modem fields only. Controls are named by their ids ("1015").

#include "comms/setup/ui/CWSetup.h"
#include "comms/setup/ui/SetupDeviceButtons.h"
#include "comms/shell/CCfgDevice.h"

#include <QDialog>

#include <atomic>
#include <map>
#include <optional>
#include <string>

#include <memory>

class AnalyserRestart;
class CDevice;

class CImageButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The window of a running detection: the try in progress and Cancel.
class CDetectProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDetectProgressDlg(QWidget* parent);
    void SetLine(const QString& line);
    // Read by the search beside the event loop, and by the links its tries open.
    const std::atomic<bool>& StopToken() const { return cancelled_; }

public slots:
    void reject() override { cancelled_ = true; }

private:
    QLabel* line_;
    std::atomic<bool> cancelled_{false};
};

class CWSetupGeneralFamily : public CWSetupGeneral {
    Q_OBJECT
public:
    int CreateGeneralPage(QWidget* host, CCfgDevice* device, std::vector<std::string>* names) override;
    int Finish() override;
    void Discard() override;
    int CanLeave() override;
    int HelpContext() const override;
    void FillPortList();
    bool LoadTexts();
    int Family() const { return family_; }

    // The detection window while one runs (tests press its Cancel).
    CDetectProgressDlg* DetectProgress() const { return progress_; }

public slots:
    void OnModemClicked();
    void OnPhoneNumberChanged();
    void OnPortChanged();
    void OnLineParameterChanged();
    void OnAddressKillFocus();
    bool ApplyLineParameters();
    void DetectDevice();
    // The device buttons (KVR: all six; MRXD: clock and password).
    void OnSetClock();
    void OnChangePassword();
    void OnChangePin();
    void OnSetupAlarms();
    void OnSetupGprs();
    void OnResetDevice();

protected:
    CWSetupGeneralFamily(int family, QWidget* parent);

private:
    // The Ports key's values that a choice of line replaced (none: there was no value), for Cancel.
    std::map<int, std::optional<std::string>> mappedBefore_;
    void build();
    void enableLine();
    bool hasLine() const { return family_ != 6004; }
    // The comm parameters of the kept list entries (old) or of the controls.
    CCfgDeviceCommPar keptParams() const;
    CCfgDeviceCommPar controlParams() const;
    void keepControls();
    void selectParams(const CCfgDeviceCommPar& par);
    int checkFields();
    // A device operation: the driver on the setup link, or connected on the record; null after the driver's own
    // message when it cannot connect.
    std::unique_ptr<CDevice> openDriver();
    // The two ends of an operation: the link stays open for the idle time, or is closed.
    void keepLink(CDevice& driver);
    void closeLink(CDevice& driver);
    bool restartDevice(CDevice& driver, AnalyserRestart& restart);
    // The alarm and GPRS buttons: the option of the analyser's hardware, then the dialog.
    void optionDialog(int optionBit, int missingText, DeviceDialog kind);

    int family_;
    bool locked_ = false;
    bool busy_ = false;
    QComboBox* group_ = nullptr;
    QLineEdit* identifier_ = nullptr;
    QComboBox* type_ = nullptr;
    QLineEdit* address_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QComboBox* port_ = nullptr;
    QComboBox* speed_ = nullptr;
    QComboBox* parity_ = nullptr;
    QComboBox* stop_ = nullptr;
    CImageButton* detect_ = nullptr;
    QCheckBox* halfDuplex_ = nullptr;
    QCheckBox* modem_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* init_ = nullptr;
    std::vector<int> ports_;
    int keptPort_ = 0, keptSpeed_ = 0, keptStop_ = 0, keptParity_ = 0;
    CDetectProgressDlg* progress_ = nullptr;
};

class CWSetupGeneralKVR : public CWSetupGeneralFamily {
    Q_OBJECT
public:
    explicit CWSetupGeneralKVR(QWidget* parent = nullptr) : CWSetupGeneralFamily(6000, parent) {}
};
class CWSetupGeneralMRXD : public CWSetupGeneralFamily {
    Q_OBJECT
public:
    explicit CWSetupGeneralMRXD(QWidget* parent = nullptr) : CWSetupGeneralFamily(6002, parent) {}
};
class CWSetupGeneralKolvane : public CWSetupGeneralFamily {
    Q_OBJECT
public:
    explicit CWSetupGeneralKolvane(QWidget* parent = nullptr) : CWSetupGeneralFamily(6001, parent) {}
};
class CWSetupGeneralMRXC : public CWSetupGeneralFamily {
    Q_OBJECT
public:
    explicit CWSetupGeneralMRXC(QWidget* parent = nullptr) : CWSetupGeneralFamily(6004, parent) {}
};
