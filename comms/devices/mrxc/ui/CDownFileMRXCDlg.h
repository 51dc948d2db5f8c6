#pragma once
// The MRXC download dialog: the meter's record files, downloaded with their companions into the device's data
// files (converted and merged, from the remembered time), saved raw or converted under a chosen name, or fetched
// for a chosen period. The caller has connected the driver and disconnects it afterwards.

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class CCfgDevice;
class CDevice;
class CDeviceMRXC;
class QKeyEvent;
class QPushButton;
class QTreeWidget;

class CDownFileMRXCDlg : public QDialog {
    Q_OBJECT
public:
    CDownFileMRXCDlg(CDeviceMRXC& driver, CCfgDevice& device, QWidget* parent = nullptr);

    // The save dialog: the suggested name in, the chosen path out (empty for Cancel). The default starts in the
    // user's documents folder.
    static std::function<std::string(QWidget*, const std::string& suggested)> saveDialog;
    // The period dialog of a partial download (CSelectDateTimeDlg by default), which performs the transfer of
    // the file and its companion; true when it ended with OK.
    static std::function<bool(QWidget*, CDevice&, const std::string& local, const std::string& deviceFile)> periodDialog;

    void RefreshList();
    // Button 1002 for every selected row, or the double-click for the first.
    void Download(bool firstOnly = false);
    // Button 1028.
    void DownloadPart();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override; // F1: the MRXC files' help topic

private:
    std::vector<std::string> selectedFiles(bool firstOnly) const;
    // The save dialog with a name typed without extension completed; empty for Cancel.
    std::string askSaveName(const std::string& suggested);
    void updateButtons();
    CDeviceMRXC& driver_;
    CCfgDevice& device_;
    QTreeWidget* list_;
    QPushButton* download_;
    QPushButton* partial_;
};
