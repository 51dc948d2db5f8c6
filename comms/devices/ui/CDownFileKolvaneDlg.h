#pragma once
// The Kolvane download dialog: the meter's four files, always listed (the meter is not asked), downloaded into
// the device's monthly STD, DBF and EVE files or saved under a chosen name.

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class CCfgDevice;
class CDeviceKolvane;
class QPushButton;
class QTreeWidget;

class CDownFileKolvaneDlg : public QDialog {
    Q_OBJECT
public:
    CDownFileKolvaneDlg(CDeviceKolvane& driver, CCfgDevice& device, QWidget* parent = nullptr);

    // The save dialog: device file name in, the chosen path out (empty for Cancel). The default starts in the
    // user's documents folder with the filter and title of the file's kind.
    static std::function<std::string(QWidget*, const std::string& deviceFile)> saveDialog;

    void FillFileList();
    void RefreshList();
    // Every selected row (the button, Enter), or the first one only (a double click).
    void Download(bool firstOnly = false);
    bool ChooseLocalFile(const std::string& deviceFile, std::string& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override; // F1: the help topic

private:
    std::vector<std::string> selectedFiles(bool firstOnly) const;
    void UpdateButtons();
    CDeviceKolvane& driver_;
    CCfgDevice& device_;
    QTreeWidget* list_;
    QPushButton* download_;
    bool sorted_ = false; // the rows stay in their fixed order until the name column is clicked
    Qt::SortOrder order_ = Qt::AscendingOrder;
};
