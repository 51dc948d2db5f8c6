#pragma once
// The MRXD download dialog: the meter's two record files with their sizes, downloaded into the device's data
// files (resuming from the remembered time) or to a chosen file, and the meter's recordings cleared.

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class CCfgDevice;
class CDeviceMRXD;
class QPushButton;
class QTreeWidget;

class CDownFileMRXDDlg : public QDialog {
    Q_OBJECT
public:
    CDownFileMRXDDlg(CDeviceMRXD& driver, CCfgDevice& device, QWidget* parent = nullptr);

    // The save dialog: proposed name in, the chosen path out (empty for Cancel); by default the KVR dialog's,
    // which starts in the user's documents folder.
    static std::function<std::string(QWidget*, const std::string& proposed)> saveDialog;

    void RefreshList();
    // Every selected row, or only the first (a double click).
    void Download(bool firstOnly = false);
    // Question 390, then request 32 (the whole memory of the meter).
    void Delete();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // F1: the dialog's help topic.
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<std::string> selectedFiles(bool firstOnly) const;
    void updateButtons();
    CDeviceMRXD& driver_;
    CCfgDevice& device_;
    QTreeWidget* list_;
    QPushButton* download_;
    QPushButton* delete_;
};

// The progress window of MRXD downloads shown to the user (installed by the dialog).
void InstallMrxdProgressWindow();
