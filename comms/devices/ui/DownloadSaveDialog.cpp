#include "comms/devices/ui/DownloadSaveDialog.h"

#include "comms/shell/CResourceSource.h"
#include "comms/devices/ui/DialmarkAccessDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

std::string AskDownloadSavePath(QWidget* parent, int titleText, int filterText, const std::string& proposed) {
    const auto text = [](int id) { return QString::fromStdString(GetResourceSource()->LoadText(id)); };
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    QFileDialog dialog(parent, text(titleText), folder + "/" + QString::fromStdString(proposed), text(filterText));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (const size_t dot = proposed.rfind('.'); dot != std::string::npos)
        dialog.setDefaultSuffix(QString::fromStdString(proposed.substr(dot + 1)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

bool AskAndDownloadPeriod(QWidget* parent, CDevice& driver, const std::string& localPath, const std::string& deviceFile) {
    CSelectDateTimeDlg dialog(driver, localPath, deviceFile, parent);
    return dialog.exec() == QDialog::Accepted;
}
