#pragma once
// The KVR page of the device setup dialog: one setup image of the analyser on its parameter page and its
// variable pages (register, harmonics, flicker), received from and sent to the analyser, loaded from and saved
// to ".set" files, restored to the factory setup, and the last setup of each device kept in "{GUID}.SET" (data
// folder) so that the page opens with it. Controls: "1007" send, "1032" receive, "1034" factory setup, "1066"
// load from disk, "1067" save to disk, "1033" the tabs.

#include "comms/setup/KvrSetupPlan.h"
#include "comms/setup/ui/CWSetup.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDevice;
class CDeviceKVR;
class CImageButton;
class CReadSetupKVR;
class CWSetupKVR;
class XCKVRHardware;
class QStackedWidget;
class QTabBar;

// What the dialog needs of a variable page.
class CKvrVariablePage {
public:
    virtual ~CKvrVariablePage();
    virtual CWSetup* Page() = 0;
    virtual void SetSetup(CReadSetupKVR& image) = 0;
    // Writes the selected codes into the image; their number.
    virtual int GetSetup(CReadSetupKVR& image, CDevice* driver) = 0;
    virtual int CountSelected() const = 0;
    // Bytes of one standard record that the selection takes.
    virtual int GetRecordSize() const = 0;
};

class CSetupKVRDlg : public CWSetup {
    Q_OBJECT
public:
    explicit CSetupKVRDlg(QWidget* parent = nullptr);
    ~CSetupKVRDlg() override;
    int CreatePage(QWidget* host, CCfgDevice* device) override;
    // The pages' Finish; nothing of this page goes into the record on OK.
    int Finish() override;

    // The variable pages (Registers, Harmonics, VoltageHarmonics, Flicker) of a device, made by the variable
    // pages' library; the default stands in with a page that keeps the image's variable list as loaded.
    static std::function<std::unique_ptr<CKvrVariablePage>(KvrPage, QWidget* host, CCfgDevice&, XCKVRHardware&)>
        variablePageFactory;
    // The KVR download dialog offered before a send or a factory setup.
    static std::function<void(QWidget*, CDeviceKVR&, CCfgDevice&)> downloadDialog;
    // The open (false) and save (true) dialogs of ".set" files: the chosen path, empty for Cancel. The default
    // starts in the user's documents folder.
    static std::function<std::string(QWidget*, bool save)> fileDialog;

    bool LoadSetupFile(const std::string& path, CDeviceKVR* driver);
    bool WriteSetupFile(const std::string& path, CDeviceKVR* driver);
    void LoadLocalCopy(CDeviceKVR* driver);
    bool SaveLocalCopy(CDeviceKVR* driver);
    void ReadFreeMemory(CDeviceKVR& driver);
    void UpdateMemoryInfo();
    void UpdateVariableCount();
    // "STD-PROG.SET" and "{GUID}.SET" in the data folder.
    std::string ExchangeFile() const;
    std::string LocalCopyFile() const;

    CWSetupKVR* ParameterPage() const { return param_; }
    int ShownVersion() const { return version_; }
    int BatteryTime() const { return battery_; }
    QTabBar* Tabs() const { return tabs_; }
    CWSetup* VisiblePage() const { return visible_; }

public slots:
    void OnSend();
    void OnReceive();
    void OnFactorySetup();
    void OnLoadFromDisk();
    void OnSaveToDisk();
    void OnTabChanged(int index);

private:
    // The driver on the open setup link, else a new connection; null when it does not connect.
    std::unique_ptr<CDeviceKVR> driver();
    // The end of every device operation: the link stays for its idle time, the driver goes.
    void release(std::unique_ptr<CDeviceKVR>& driver);
    // Receive from its second step on: the image, "RTD", "SET", "CAP", the record, the pages.
    void receiveWith(CDeviceKVR& driver);
    // Runs a device operation whose requests go through aside(): the window keeps painting, and a wait says
    // text `what` and can be cancelled (the rest of the operation is then left out).
    void deviceWait(int what, const std::function<void()>& operation);
    // The operation's requests beside the event loop; false once the person cancelled a wait.
    bool aside(const std::function<void()>& requests);
    void sendSetup();
    void restoreFactorySetup();
    // The download question before a send or a factory setup: false for Cancel.
    bool offerDownload(CDeviceKVR& driver);
    void setTabs(const std::vector<KvrPage>& pages);
    CWSetup* pageOf(KvrPage page) const;
    CKvrVariablePage* variable(KvrPage page) const;
    CKvrVariablePage* harmonics() const;
    int modelClass() const;
    bool flicker() const;
    void enableImageButtons();
    void showPage(CWSetup* page);

    CImageButton* save_;
    CImageButton* load_;
    CImageButton* receive_;
    CImageButton* send_;
    CImageButton* factory_;
    QTabBar* tabs_;
    QStackedWidget* stack_;
    int version_ = 1;
    CWSetup* visible_ = nullptr;
    std::unique_ptr<XCKVRHardware> hardware_;
    CWSetupKVR* param_ = nullptr;
    std::unique_ptr<CKvrVariablePage> pages_[4]; // Registers, Harmonics, VoltageHarmonics, Flicker
    std::vector<KvrPage> tabPages_;
    std::unique_ptr<CReadSetupKVR> image_;
    int battery_ = 900; // [s]
    QString waitText_;       // what the operation in progress waits for
    bool cancelled_ = false; // the person cancelled one of its waits
    bool paramVisible_ = true;
};
