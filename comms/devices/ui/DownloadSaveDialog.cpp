/*
 * Asks the person for the path of a downloaded file and for the period of a device file. Both
 * functions run modal dialogs and return only after the answer; the second also hands the driver
 * to its dialog, whose constructor may already have ended the matter.
 */
#include "comms/devices/ui/DownloadSaveDialog.h"

#include "comms/shell/CResourceSource.h"
#include "comms/devices/ui/DialmarkAccessDialogs.h"
#include "comms/devices/CDevice.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "platform/messages.h"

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
    // The suffix is what follows the last dot: "STD-PROG.STD" gives "STD", which Qt appends to a
    // typed name without one.
    if (const size_t dot = proposed.rfind('.'); dot != std::string::npos)
        dialog.setDefaultSuffix(QString::fromStdString(proposed.substr(dot + 1)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

bool AskAndDownloadPeriod(QWidget* parent, CDevice& driver, const std::string& localPath, const std::string& deviceFile) {
    CSelectDateTimeDlg dialog(driver, localPath, deviceFile, parent);
    // Cancelled() and Silent() are settled once the constructor returns, so both are tested before
    // exec() shows the period.
    if (dialog.Cancelled()) return false;
    // A silent device would only keep the person waiting again: the action ends.
    if (dialog.Silent()) {
        // One load serves both the test and the use, so the pointer cannot change between them.
        const CCfgDevice* device = g_pCurrentDevice.load();
        fx::messages::show(device ? DeviceFailureText(*device, 5150) : GetResourceSource()->LoadText(5150),
                           dialog.windowTitle().toStdString(), fx::messages::Kind::Error);
        return false;
    }
    return dialog.exec() == QDialog::Accepted;
}
