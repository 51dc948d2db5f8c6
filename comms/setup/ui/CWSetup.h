#pragma once
// The base of every page of the device setup dialog and of the family setup dialogs: the device record, the
// window that hosts the page, the idle time of the shared setup link, and Enter, Escape and F1 handed to the
// host. Also the plain General and Download pages of a family without pages of its own, which accept everything
// (the plain download page has no destination folder, so its setup dialog cannot be confirmed).

#include <QWidget>

#include <string>
#include <vector>

class CCfgDevice;

class CWSetup : public QWidget {
    Q_OBJECT
public:
    explicit CWSetup(QWidget* parent = nullptr);
    ~CWSetup() override; // closes the shared link when one is open

    // Remembers host and device (the base creates nothing) and answers 1.
    virtual int CreatePage(QWidget* host, CCfgDevice* device);
    // The page's work ends: the base closes the shared link; a page that refuses answers 0 after a message.
    virtual int Finish();
    // The user leaves the page's tab; 0 keeps the tab.
    virtual int CanLeave();
    // The help topic of F1 (0: none).
    virtual int HelpContext() const { return 0; }
    // The shared link stays open m_nDisconnectTimer seconds from now.
    void ApplyDisconnectTimer();

    CCfgDevice* m_pDevice = nullptr;
    QWidget* m_pHost = nullptr;
    int m_nDisconnectTimer = 60; // [s]

public slots:
    // Enter and Escape in a page act on the window that hosts it.
    virtual void OnOK();
    virtual void OnCancel();
    void OnHelp();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Pages that a dialog replaces while its link stays open (the KVR variable pages) clear it.
    bool m_bClosesLinkOnDestroy = true;
};

class CWSetupGeneral : public CWSetup {
    Q_OBJECT
public:
    using CWSetup::CWSetup;
    // `names`: the names of all devices, owned by the caller.
    virtual int CreateGeneralPage(QWidget* host, CCfgDevice* device, std::vector<std::string>* names);
    int Finish() override; // keeps the record's name
    // The name of the last successful Finish (Windows-1252).
    const std::string& FinalName() const { return finalName_; }
    // Cancel of the dialog: what the page had to write at once (a line's COM number) is put back.
    virtual void Discard() {}

protected:
    std::vector<std::string>* names_ = nullptr;
    std::string finalName_;
};

class CWSetupDownload : public CWSetup {
    Q_OBJECT
public:
    using CWSetup::CWSetup;
    int Finish() override { return 1; }
    virtual void HideSynchronize(bool) {}
    // The destination folder as the controls hold it (Windows-1252); the plain page has none.
    virtual std::string GetSavePath() { return {}; }
    virtual bool LoadTexts() { return true; }
};
