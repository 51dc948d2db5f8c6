#pragma once
// The MRXC page of the device setup window: the meter setup on three tabs (parameters, register variables,
// tariff variables), received from and sent to the meter, loaded from and saved to setup files, and the last
// setup of each device kept in "{GUID}.SET" so that the page opens with it. The pages themselves belong to the
// setup window's library and are made by `pageFactory`; every exchange leaves the link open
// with the setup window's link (CSetupLink).

#include "comms/devices/CReadSetupMRXC.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

class CCfgDevice;
class CDeviceMRXC;
class QPushButton;
class QTabWidget;

// What the dialog needs of each of its three pages.
class CMrxcSetupPage {
public:
    virtual ~CMrxcSetupPage();
    virtual QWidget* Widget() = 0;
    // Copies the page's rows into the record. With `checkWindow` the parameter page refuses (false) a time
    // window that ends before it begins.
    virtual bool ToRecord(CReadSetupMRXC& setup, bool checkWindow) = 0;
    virtual void FromRecord(const CReadSetupMRXC& setup) = 0;
    // The variable pages: how many variables are selected.
    virtual int SelectedCount() const { return 0; }
    // The parameter page: the caption over its rows.
    virtual void SetCaption(const std::string&) {}
};

class CSetupMRXCDlg : public QWidget {
    Q_OBJECT
public:
    enum Page { kParameters = 0, kRegisters = 1, kTariffs = 2 };
    static constexpr int kMaxVariables = 183;

    CSetupMRXCDlg(CCfgDevice& device, QWidget* parent = nullptr);
    ~CSetupMRXCDlg() override;

    // The pages (kParameters, kRegisters, kTariffs) for a device; the default makes empty pages that keep the
    // record as loaded.
    static std::function<std::unique_ptr<CMrxcSetupPage>(int page, CCfgDevice&, QWidget* parent)> pageFactory;
    // The download dialog offered before a send (CDownFileMRXCDlg by default).
    static std::function<void(QWidget*, CDeviceMRXC&, CCfgDevice&)> downloadDialog;
    // The open and save dialogs of setup files: the chosen path, empty for Cancel. The defaults start in the
    // user's documents folder.
    static std::function<std::string(QWidget*)> openDialog;
    static std::function<std::string(QWidget*)> saveDialog;

    void OnReceive();
    void OnSend();
    void OnLoadFromDisk();
    void OnSaveToDisk();
    bool LoadSetupFromFile(const std::string& path);
    // With `forSend` the parameter page checks the time window; false stops the send.
    bool SaveSetupToFile(const std::string& path, bool forSend);
    // "STD-PROG.SET" and "{GUID}.SET" in the data folder.
    std::string ExchangeFile() const;
    std::string LastSetupFile() const;
    // The variable count in the parameter page's caption (while it is shown); the tariff page calls it when it
    // receives the focus.
    void ShowVariableCount();
    // The parameter page changed the file type: the variable tabs go (0) or come back.
    void FileTypeChanged(int type);

private:
    void applyFileType(int type);
    // The driver on the link left open, else on a new connection; null when it does not connect.
    std::unique_ptr<CDeviceMRXC> driver();
    // The link stays open for the other pages; the driver goes.
    void release(std::unique_ptr<CDeviceMRXC>& driver);
    void loadLastSetup();
    void enableVariableTabs(bool on);
    void enableFileButtons();

    CCfgDevice& device_;
    CReadSetupMRXC setup_;
    std::array<std::unique_ptr<CMrxcSetupPage>, 3> pages_;
    QTabWidget* tabs_;
    QPushButton* send_;
    QPushButton* receive_;
    QPushButton* load_;
    QPushButton* save_;
    int lastFileType_ = 1;
    bool showCount_ = false;
};
