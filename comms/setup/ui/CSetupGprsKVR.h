#pragma once
// The GPRS setup of a KVR-Rudo analyser: access point, FTP upload, the files uploaded, the first upload and the
// period, and for layout 1 the time-synchronisation hosts and the time zone. It receives the GPRS image from the
// analyser, sends it back (first triggering both synchronisation hosts and, without the analyser's own clock
// option, offering the clock dialog) and follows the restart, exports and imports ".gpr" copies and keeps the
// last image of each device in "{GUID}.GPR" (data folder). The two passwords are masked and never logged; every
// file written is the user's alone (0600). The rules live in GprsForm.h; the controls are named by their ids.

#include "comms/setup/CReadGPRSKVR.h"
#include "comms/setup/GprsForm.h"
#include "comms/setup/GprsTrigger.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class CCfgDevice;
class CDeviceKVRRudo;
class CImageButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTimeEdit;
class XCKVRHardware;

class CSetupGprsKVR : public QDialog {
    Q_OBJECT
public:
    CSetupGprsKVR(CDeviceKVRRudo* driver, CCfgDevice& device, QWidget* owner = nullptr);
    ~CSetupGprsKVR() override;

    bool LoadFromFile(const std::string& path, CDeviceKVRRudo* driver);
    bool SaveToFile(const std::string& path, CDeviceKVRRudo* driver);
    bool SaveDeviceCopy(CDeviceKVRRudo* driver);
    void LoadDeviceCopy(CDeviceKVRRudo* driver);
    bool RestartAndWait();
    std::string ExchangeFile() const;
    std::string DeviceCopyFile() const;
    int Layout() const { return layout_; }
    // A send waits for the synchronisation hosts without holding the window.
    bool Sending() const { return sending_; }

    static std::function<std::string(QWidget*, bool save)> fileDialog;
    // The time port the trigger contacts (tests point it at their listeners).
    static int timeSyncPort;

public slots:
    void OnSend();
    void OnReceive();
    void OnExport();
    void OnImport();
    void OnSyncDefault();
    void OnFtpEnabled();
    void OnSyncEnabled();

private:
    void LoadTexts();
    void showForm(const GprsForm& form);
    GprsForm formOf() const;
    const XCKVRHardware& hardware(std::unique_ptr<XCKVRHardware>& own, CDeviceKVRRudo* driver) const;
    bool connected();
    // The send from the clock option on, after the synchronisation hosts had their turn.
    void finishSend();
    void enableButtons(bool on);

    CDeviceKVRRudo* driver_;
    CCfgDevice& device_;
    std::unique_ptr<CReadGPRSKVR> image_;
    int layout_ = 0;
    bool sending_ = false;
    TimeSyncTrigger trigger_;
    CImageButton *ok_, *send_, *receive_, *export_, *import_, *defaults_;
    QLineEdit *apnServer_, *apnUser_, *apnPassword_, *ftpServer_, *ftpUser_, *ftpPassword_, *period_, *host1_, *host2_;
    QCheckBox *ftp_, *sync_, *files_[6];
    QDateEdit* firstDate_;
    QTimeEdit* firstTime_;
    QComboBox* zone_;
};
