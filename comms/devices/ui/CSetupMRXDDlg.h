#pragma once
// The MRXD setup dialog: three pages on tabs (parameters, register variables, harmonic variables) over one
// setup record, loaded from and saved to setup files, received from and sent to the meter. The device's own
// copy ("{GUID}.SET") and the working file "STD-PROG.SET" live in the data folder.
//
// The pages belong to the device setup pages; until they land, whoever builds the dialog hands them in through
// `pageFactory` (tests give doubles).

#include <QDialog>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

class CCfgDevice;
class CDeviceMRXD;
class CLink;
class CReadSetupMRXD;
class QPushButton;
class QTabWidget;

// What the dialog needs of a page.
class CMrxdSetupPage : public QWidget {
public:
    using QWidget::QWidget;
    // Shows the record's values.
    virtual void FillFrom(const CReadSetupMRXD& setup) = 0;
    // Puts the edited values into the record; with a driver (sending) the parameter page may refuse (false), and
    // nothing is saved or sent.
    virtual bool CopyTo(CReadSetupMRXD& setup, CDeviceMRXD* driver) = 0;
    // The recorded variables the page has selected.
    virtual int SelectedCount() const { return 0; }
    // The parameter page shows the variable count here.
    virtual void SetHeading(const QString&) {}
};

class CSetupMRXDDlg : public QDialog {
    Q_OBJECT
public:
    CSetupMRXDDlg(CCfgDevice& device, QWidget* parent = nullptr);
    ~CSetupMRXDDlg() override;

    using Pages = std::array<CMrxdSetupPage*, 3>;
    static std::function<Pages(QWidget* parent, CCfgDevice& device)> pageFactory;
    // The file dialogs: a path, or empty for Cancel. By default they start in the user's documents folder.
    static std::function<std::string(QWidget*, bool save)> fileDialog;
    // The download dialog offered before a send (by default CDownFileMRXDDlg).
    static std::function<void(QWidget*, CDeviceMRXD&, CCfgDevice&)> downloadDialog;

    bool SaveSetupFile(const std::string& path, CDeviceMRXD* driver);
    bool LoadSetupFile(const std::string& path);
    bool SaveDeviceSetup(CDeviceMRXD* driver);
    void LoadDeviceSetupFile();
    void ShowVariableCount();
    void Receive();
    void Send();
    void LoadFromDisk();
    void SaveToDisk();

    std::string DeviceSetupPath() const;
    static std::string WorkingSetupPath();

private:
    std::unique_ptr<CDeviceMRXD> makeDriver();
    void finishTransfer(std::unique_ptr<CDeviceMRXD> driver);
    void enableFileButtons();

    CCfgDevice& device_;
    std::unique_ptr<CReadSetupMRXD> setup_;
    Pages pages_{};
    QTabWidget* tabs_;
    QPushButton* send_;
    QPushButton* receive_;
    QPushButton* load_;
    QPushButton* save_;
};
