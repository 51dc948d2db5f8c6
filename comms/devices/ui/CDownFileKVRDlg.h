#pragma once
// The KVR download dialog: the record files of the connected analyser, downloaded into the device's data files
// (whole or from the remembered time), saved raw, fetched for a chosen period, or deleted.

#include "comms/devices/KvrDownload.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class CCfgDevice;
class CDevice;
class CDeviceKVR;
class QKeyEvent;
class QPushButton;
class QTreeWidget;

class CDownFileKVRDlg : public QDialog {
    Q_OBJECT
public:
    CDownFileKVRDlg(CDeviceKVR& driver, CCfgDevice& device, QWidget* parent = nullptr);

    // The save dialog: proposed name and extension in, the chosen path out (empty for Cancel). The default
    // starts in the user's documents folder.
    static std::function<std::string(QWidget*, const std::string& proposed)> saveDialog;
    // The period dialog of a partial download (the clock dialogs install it): it performs the transfer.
    static std::function<bool(QWidget*, CDevice&, const std::string& local, const std::string& deviceFile)> periodDialog;

    void ReadDirectory();
    void Download(bool firstOnly = false);
    void DownloadPart();
    void Delete();

    static constexpr int kHelpTopic = 34;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override; // F1: the help topic

private:
    std::vector<std::string> selectedFiles(bool firstOnly) const;
    // Runs the requests beside the event loop in the wait for the device; false when it was cancelled.
    bool aside(const std::function<void()>& requests);
    void updateButtons();
    CDeviceKVR& driver_;
    CCfgDevice& device_;
    QTreeWidget* list_;
    QPushButton* download_;
    QPushButton* partial_;
    QPushButton* delete_;
};
