/*
 * Lists the files the meter reports, downloads the selected ones into the device's folder or to a
 * chosen path, and clears the recordings. It also supplies the progress window: a monitor class
 * bound to a link, created through a factory registered with the driver class. The constructor
 * registers that factory before it reads the list for the first time. Reading the list runs inside
 * RunDeviceWait, while the downloads are called directly. An action that runs to its end reads the
 * list again.
 */
#include "comms/devices/ui/CDownFileMRXDDlg.h"

#include "comms/devices/CDeviceMRXD.h"
#include "comms/devices/MrxdDownload.h"
#include "comms/devices/ui/CDownFileKVRDlg.h"
#include "comms/devices/ui/DownFileList.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CResourceSource.h"
#include "comms/devices/ui/DialmarkAccessDialogs.h"
#include "comms/shell/DialmarkWindows.h"
#include "platform/help.h"
#include "platform/messages.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString text(int id) { return QString::fromStdString(GetResourceSource()->LoadText(id)); }

// The window of a download with progress shown: file, bar, byte counts, and its Cancel.
class CModbusMonitor : public CModBusMon {
public:
    // The window is created with the monitor but stays hidden until Start, so a monitor that is
    // never started shows nothing. Its parent is whichever window is active at that moment.
    explicit CModbusMonitor(CLink* link) : CModBusMon(link), dialog_(new CMonitorInfoDlg(QApplication::activeWindow())) {}
    ~CModbusMonitor() override { delete dialog_; }
    void Start() override {
        dialog_->setWindowTitle(text(317));
        dialog_->show();
    }
    // Either source is enough to cancel: the window's own button or whatever the base class
    // watches.
    bool IsCancelled() override { return dialog_->IsCancelled() || CModBusMon::IsCancelled(); }
    // The base class is told first, then the window. Total comes before done here but after it in
    // SetProgress: with total 2000 and done 500 the bar gets (500, 2000) and the status ends in
    // 500. The result is 1 each time, so a cancel is learned from IsCancelled and not from here.
    int Progress(const std::string& file, int64_t total, int64_t done) override {
        CModBusMon::Progress(file, total, done);
        dialog_->SetFile(QString::fromStdString(file));
        dialog_->SetProgress(done, total);
        dialog_->SetStatus(text(531) + QString::number(done));
        return 1;
    }

private:
    CMonitorInfoDlg* dialog_;
};

} // namespace

// The factory is set on the class and not on one driver. The lambda captures nothing, so it stays
// usable after the dialog that installed it is gone, and the caller owns the monitor it returns.
void InstallMrxdProgressWindow() {
    CDeviceMRXD::SetGraphicMonitorFactory([](CLink* link) { return std::make_unique<CModbusMonitor>(link); });
}

// Looks up the other dialog's function at each call instead of copying it. The order in which
// statics of different source files are initialised is not fixed, so a copy could be taken while
// that function is still empty. A replacement installed there later also takes effect here.
std::function<std::string(QWidget*, const std::string&)> CDownFileMRXDDlg::saveDialog =
    [](QWidget* parent, const std::string& proposed) {
        return CDownFileKVRDlg::saveDialog ? CDownFileKVRDlg::saveDialog(parent, proposed) : std::string();
    };

CDownFileMRXDDlg::CDownFileMRXDDlg(CDeviceMRXD& driver, CCfgDevice& device, QWidget* parent)
    : QDialog(parent), driver_(driver), device_(device) {
    setWindowTitle(text(299));
    auto* frame = new QGroupBox(text(302), this);
    frame->setObjectName("1044");
    list_ = MakeDownFileList(frame, {text(201), text(295)}, this);
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(list_);

    download_ = DownFileButton("1002", 300, this);
    delete_ = DownFileButton("2", 255, this);
    auto* close = DownFileButton("1", 306, this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(download_);
    buttons->addWidget(delete_);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    connect(download_, &QPushButton::clicked, this, [this] { Download(); });
    connect(delete_, &QPushButton::clicked, this, [this] { Delete(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { Download(true); });
    resize(420, 260);
    KeepColumnShares(list_, {60, 40});
    InstallMrxdProgressWindow();
    // Needs the list and both buttons in place, since it fills the one and enables the others.
    RefreshList();
}

void CDownFileMRXDDlg::updateButtons() {
    const bool any = !list_->selectedItems().isEmpty();
    download_->setEnabled(any);
    delete_->setEnabled(any);
}

// The result of the wait is not used: after a Cancel the list shows whatever rows were filled in,
// possibly none.
void CDownFileMRXDDlg::RefreshList() {
    list_->clear();
    {
        // Lives only in this inner block, so the busy state is over before the selection and the
        // focus are set.
        fx::messages::Busy busy;
        // The meter may take seconds per file: the windows paint meanwhile and a long wait says so. Before this
        // window shows, its owner (the live window) takes no clicks meanwhile.
        std::vector<MrxdFileRow> rows;
        QWidget* held = isVisible() || !parentWidget() ? this : parentWidget()->window();
        RunDeviceWait(held, DeviceWaitText(5249, &device_), [&] { rows = ReadMrxdFiles(driver_); });
        for (const MrxdFileRow& r : rows) list_->addTopLevelItem(new DownFileRow(r.name, r.size));
    }
    if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
    // Called explicitly so that the buttons are also right for an empty list, where no row gets
    // selected.
    updateButtons();
    list_->setFocus();
}

std::vector<std::string> CDownFileMRXDDlg::selectedFiles(bool firstOnly) const {
    return SelectedFileNames(*list_, firstOnly);
}

// Yes stores into the device's folder, No asks for a path per file, and any other answer leaves
// everything untouched, the list included.
void CDownFileMRXDDlg::Download(bool firstOnly) {
    const auto files = selectedFiles(firstOnly);
    if (files.empty()) return;
    const auto answer = fx::messages::show(GetResourceSource()->LoadText(365), windowTitle().toStdString(),
                                           fx::messages::Kind::Question, fx::messages::Buttons::YesNoCancel);
    if (answer == fx::messages::Answer::Yes) {
        // A failure ends the action only on a double click, without reading the list again. For a
        // larger selection the loop goes on: if the first of three files fails, the other two are
        // still requested.
        for (const std::string& f : files)
            if (DownloadMrxdToDeviceFolder(driver_, device_, f) == MrxdDownload::Failed && firstOnly) return;
    } else if (answer == fx::messages::Answer::No) {
        for (const std::string& f : files) {
            const std::string local = saveDialog ? saveDialog(this, f) : std::string();
            // Cancel drops this file and the rest, but the list is still read again below.
            if (local.empty()) break;
            std::string newest(1, '\0'); // into the chosen file, not grouped; no time is remembered
            driver_.DownloadFile(local, f, newest, true);
        }
    } else {
        return;
    }
    RefreshList();
}

// The selection only decides whether the action is open. The clearing call takes no file name, so
// it does not depend on which rows are selected, and the user is asked once and not per file.
void CDownFileMRXDDlg::Delete() {
    if (list_->selectedItems().isEmpty()) return;
    QString question = text(390);
    // The question is not about a single file, so the placeholder is removed. QString::replace
    // changes the string in place, and no assignment is needed.
    question.replace("%s", QString());
    if (fx::messages::askBeforeLoss(question.toStdString(), windowTitle().toStdString())) {
        if (!ClearMrxdRecordings())
            fx::messages::show(GetResourceSource()->LoadText(5051), windowTitle().toStdString(), fx::messages::Kind::Error);
        // Runs after a failure too, so the list shows what the meter reports and not what was
        // expected. Declining the question skips it and only returns the focus to the list.
        RefreshList();
    }
    list_->setFocus();
}

// A handled key returns true and goes no further; otherwise Enter could start the download here
// and then press the dialog's default button as well.
bool CDownFileMRXDDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool any = !list_->selectedItems().isEmpty();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && any) {
            Download();
            return true;
        }
        if (key == Qt::Key_Delete && any) {
            Delete();
            return true;
        }
        if (key == Qt::Key_F1) {
            fx::help::show(97);
            return true;
        }
        if (key == Qt::Key_F5 && any) {
            RefreshList();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Serves F1 when a button has the focus; from the list the filter above has already taken it.
void CDownFileMRXDDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        fx::help::show(97);
        return;
    }
    QDialog::keyPressEvent(event);
}
