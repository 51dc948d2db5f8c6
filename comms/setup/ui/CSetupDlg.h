#pragma once
// The device setup dialog: the General and Download pages of a device and, for the KVR, MRXC and MRXD
// families, the family's setup page, over one setup link that the pages share and that closes after its idle
// time. OK stores both pages into the record (the caller saves the device list); Cancel keeps what leaving a
// tab already stored. Controls: "1" OK, "2" Cancel, "1033" the tabs, "1251" the password mark.

#include "comms/devices/CSetupLink.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class CCfgDevice;
class CImageButton;
class CWSetup;
class CWSetupDownload;
class CWSetupGeneral;
class QLabel;
class QStackedWidget;
class QTabBar;

// The pages of a family (text id 6000, 6001, 6002, 6004; 0 any other): the issues that build a family's General
// page or setup dialog register it here; until then the plain page stands in.
void RegisterGeneralPage(int family, std::function<CWSetupGeneral*()> factory);
void RegisterFamilySetupPage(int family, std::function<CWSetup*()> factory);
CWSetupGeneral* CreateGeneralPage(int family);
CWSetupDownload* CreateDownloadPage(int family);
// Null for the Kolvane family; a plain page for a family without its setup dialog.
CWSetup* CreateSetupPage(int family);

class CSetupDlg : public QDialog {
    Q_OBJECT
public:
    // `names`: the names of all devices (owned by the caller); the final name is appended on OK.
    CSetupDlg(CCfgDevice* device, std::vector<std::string>* names, QWidget* parent = nullptr);
    ~CSetupDlg() override;

    CSetupLink& Link() { return link_; }
    CWSetup* VisiblePage() const { return visible_; }
    CWSetupGeneral* GeneralPage() const { return general_; }
    CWSetupDownload* DownloadPage() const { return download_; }
    CWSetup* FamilyPage() const { return family_; }

public slots:
    void OnOK();
    void OnCancel();
    // A KVR setup was loaded in the family page, of this setup generation.
    void OnSetupKVRType(unsigned version);
    void reject() override { OnCancel(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnTabChanged(int index);
    CWSetup* pageOfTab(int index) const;
    void enableButtons(bool on);

    CWSetup* visible_ = nullptr;
    CCfgDevice* device_;
    std::vector<std::string>* names_;
    CImageButton* ok_;
    CImageButton* cancel_;
    QTabBar* tabs_;
    QStackedWidget* stack_;
    QLabel* mark_;
    CWSetupDownload* download_ = nullptr;
    CWSetupGeneral* general_ = nullptr;
    CWSetup* family_ = nullptr;
    int currentTab_ = 0;
    bool switching_ = false;
    CSetupLink link_; // destroyed after the pages, which close it too
};
