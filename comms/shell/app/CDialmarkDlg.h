#pragma once
// Dialmark's main window: the tool bar, the owner-drawn menu and the list of the configured devices. From it the
// user adds, configures and deletes devices, opens the live monitoring of one, enters the automatic mode (the
// dialog hides and the tray window calls the devices), views the message log, opens help and the About box.
// It owns the device list and keeps DIALMARK.CFG up to date. Escape does nothing; Enter connects.

#include "comms/monitor/CAutoCall.h"
#include "comms/shell/CDeviceListFile.h"
#include "comms/shell/DialmarkWindows.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAutoConnectWnd;
class CCfgDevice;
class CDeviceLBObj;
class CGenericListBox;
class CHistoricFile;
class CVelmoraMenu;
class QMenuBar;
class QToolBar;
template <class Row>
class CObjectListBoxData;

// What the dialog calls outside itself; the program gives the real ones, tests their doubles.
struct DialmarkServices {
    // The setup dialog on a record, edited in place; 1 for OK, 2 for Cancel. `names`: every device's name.
    std::function<int(CCfgDevice& device, std::vector<std::string>& names, QWidget* parent)> runSetup;
    // The live monitoring of a record; returns when the user has closed its window.
    std::function<void(CCfgDevice& device, QWidget* parent)> runMonitoring;
    // The drivers of the automatic calls.
    CAutoCall::DriverFactory drivers;
    // The family of a new device (0 KVR, 1 MRXC, 2 MRXD, 3 Kolvane) and its name; false when cancelled. By
    // default the family question dialog.
    std::function<bool(int& family, std::string& name, QWidget* parent)> askFamily;
    // A Yes/No question; by default a question box.
    std::function<bool(const QString& question, QWidget* parent)> askYesNo;
    // A message by text id; by default a message box.
    std::function<void(int messageId, QWidget* parent)> showMessage;
};

// One row: a device of the list (not owned).
class CDeviceLBObj {
public:
    explicit CDeviceLBObj(CCfgDevice* device) : device_(device) {}
    // Windows-1252, as the list shows it.
    std::string GetText(int column) const;
    int GetImage() const;
    CCfgDevice* Device() const { return device_; }

private:
    CCfgDevice* device_;
};

class CDialmarkDlg : public CApplicationMainDlg {
    Q_OBJECT
public:
    // `listPath`: DIALMARK.CFG (the data folder's by default).
    explicit CDialmarkDlg(DialmarkServices services, std::string listPath = {}, QWidget* parent = nullptr);
    ~CDialmarkDlg() override;

    // Loads the list, builds the rows, the menu and the tool bar, restores the placement; enters the automatic
    // mode when "AutoDown" is 1.
    void OnInitDialog();
    // Not while a live connection starts: its requests run beside the event loop and would keep the program on.
    bool CanClose() override { return !connecting_; }
    void OnCommand(int id);
    void OnOK();
    void EnterAutomaticMode();
    void LeaveAutomaticMode();
    void UpdateCommandState();
    void NewDevice();
    void ConfigureDevice();
    void DeleteDevice();
    // Commands are ignored until it returns (the device's requests run beside the event loop).
    void ConnectDevice();
    void RestoreWindowPlacement();
    void SaveWindowPlacement();
    // The context menu as the right button shows it (made again each time).
    CVelmoraMenu* ContextMenu();

    // From any thread: a live-value report, relayed on the main thread to the open live window.
    void PostLiveValues(long long wParam);

    const DeviceList& Devices() const { return deviceList_; }
    CGenericListBox* List() const { return list_; }
    QToolBar* ToolBar() const { return toolBar_; }
    CAutoConnectWnd* TrayWindow() const { return trayWnd_; }
    bool InAutomaticMode() const { return trayWnd_ != nullptr; }
    // Raises the window the user works with: this dialog, or the tray's status window in automatic mode.
    void Raise();

    void setVisible(bool visible) override;
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void RelayLiveValues(long long wParam);
    void RebuildDeviceNames();
    void SaveDeviceList();
    void AddRow(CCfgDevice* device);
    void RefreshRows(bool resort);
    CDeviceLBObj* SelectedRow() const;
    void FillMenu(CVelmoraMenu* menu, bool grey);
    void OnListKey(QKeyEvent* event);

    DialmarkServices services_;
    CDeviceListFile listFile_;
    DeviceList deviceList_;
    std::vector<std::string> deviceNames_;
    CObjectListBoxData<CDeviceLBObj>* rows_ = nullptr; // owned by the list
    CGenericListBox* list_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    CVelmoraMenu* devicesMenu_ = nullptr;
    CVelmoraMenu* helpMenu_ = nullptr;
    QPointer<CVelmoraMenu> contextMenu_;
    QToolBar* toolBar_ = nullptr;
    CAutoConnectWnd* trayWnd_ = nullptr;
    std::vector<CCfgDevice*> trayDevices_;
    std::unique_ptr<CHistoricFile> historic_;
    int automaticMode_ = 0;
    // Where live reports go: none until the monitoring window is known, this dialog while none is open.
    QPointer<QWidget> notifyWnd_;
    bool notifyMain_ = true;
    bool connecting_ = false;
};
