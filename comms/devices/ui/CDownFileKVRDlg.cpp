/*
 * Offers the record files listed by the connected analyser for merging into the device's data
 * files, saving raw, fetching for a period or deleting. The constructor builds the widgets and
 * then reads the directory. The three actions work on the selected rows and read the directory
 * again at the end, unless a cancelled wait or a stopping failure ends them first. Requests made
 * here go through aside, which keeps the windows painting, while the period dialog carries out its
 * own transfer. Buttons, keys and the double click lead to the same methods.
 */
#include "comms/devices/ui/CDownFileKVRDlg.h"

#include "comms/devices/CDeviceKVR.h"
#include "comms/devices/ui/DownFileList.h"
#include "comms/devices/ui/DownloadSaveDialog.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkWindows.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString text(int id) { return QString::fromStdString(GetResourceSource()->LoadText(id)); }

// Filter and title texts of the save dialog by extension.
std::pair<int, int> saveTexts(const std::string& file) {
    // The pair is filter first, title second: a name whose key is "EVEFile" gives filter 367 and
    // title 369. A key without a match falls through to 657 and 658.
    const std::string sub = DeviceTimeSubkey(file);
    if (sub == "STDFile") return {366, 368};
    if (sub == "EVEFile") return {367, 369};
    if (sub == "EVQFile") return {382, 383};
    if (sub == "H24File") return {495, 496};
    if (sub == "STPFile") return {488, 489};
    if (sub == "WATFile") return {418, 417};
    return {657, 658};
}

std::string defaultSaveDialog(QWidget* parent, const std::string& proposed) {
    const auto [filter, title] = saveTexts(proposed);
    // AskDownloadSavePath takes the title before the filter, the reverse of the order in the pair.
    return AskDownloadSavePath(parent, title, filter, proposed);
}

} // namespace

// Both dialogs can be replaced or left unset. An unset save dialog counts as Cancel, and an unset
// period dialog means that no transfer is made.
std::function<std::string(QWidget*, const std::string&)> CDownFileKVRDlg::saveDialog = defaultSaveDialog;
std::function<bool(QWidget*, CDevice&, const std::string&, const std::string&)> CDownFileKVRDlg::periodDialog =
    AskAndDownloadPeriod;

CDownFileKVRDlg::CDownFileKVRDlg(CDeviceKVR& driver, CCfgDevice& device, QWidget* parent)
    : QDialog(parent), driver_(driver), device_(device) {
    setWindowTitle(text(299));
    auto* frame = new QGroupBox(text(302), this);
    frame->setObjectName("1044");
    list_ = MakeDownFileList(frame, {text(201), text(295), text(298)}, this);
    list_->header()->setSectionResizeMode(QHeaderView::Interactive);
    KeepColumnShares(list_, {40, 20, 40});
    // Sorting by column 0 moves the sort indicator there, which raises this signal again. The
    // second call arrives with column 0 and does nothing, so the handler does not loop.
    connect(list_->header(), &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder) {
        if (column == 2) list_->sortByColumn(0, list_->header()->sortIndicatorOrder()); // the date does not sort
    });
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(list_);

    download_ = DownFileButton("1002", 300, this);
    partial_ = DownFileButton("1028", 301, this);
    delete_ = DownFileButton("2", 255, this);
    auto* close = DownFileButton("1", 306, this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {download_, partial_, delete_}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    connect(download_, &QPushButton::clicked, this, [this] { Download(); });
    connect(partial_, &QPushButton::clicked, this, [this] { DownloadPart(); });
    connect(delete_, &QPushButton::clicked, this, [this] { Delete(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    // A double click passes firstOnly, so one file at most is downloaded whatever else is
    // selected.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { Download(true); });
    resize(520, 360);
    // Comes last because it fills the list and sets the state of the three buttons, which must
    // exist by then. It may wait for the device before the window is shown.
    ReadDirectory();
}

void CDownFileKVRDlg::updateButtons() {
    const bool any = !list_->selectedItems().isEmpty();
    for (QPushButton* b : {download_, partial_, delete_}) b->setEnabled(any);
}

// The return value tells only whether the wait ran to its end. What the requests achieved comes
// back through variables they capture by reference, so callers preset those to a failure or
// neutral value.
bool CDownFileKVRDlg::aside(const std::function<void()>& requests) {
    fx::messages::Busy busy;
    // The analyser takes seconds per request: the windows paint meanwhile and a long wait says so. This window,
    // or before it shows its owner (a live window, the setup dialog), takes no clicks meanwhile.
    QWidget* held = isVisible() || !parentWidget() ? this : parentWidget()->window();
    return RunDeviceWait(held, DeviceWaitText(5249, &device_), requests);
}

// Clears the list before asking, so rows of an earlier reading do not stay behind after a failure
// or a Cancel. Rows that did arrive are shown even when a cause is reported.
void CDownFileKVRDlg::ReadDirectory() {
    list_->clear();
    std::vector<KvrFileRow> rows;
    int cause = 0;
    const bool waited = aside([&] { rows = ReadKvrDirectory(driver_, &cause); });
    // A Cancel is no failure: nothing to say.
    if (waited && cause != 0)
        fx::messages::show(DeviceFailureText(device_, cause), windowTitle().toStdString(), fx::messages::Kind::Error);
    for (const KvrFileRow& r : rows) list_->addTopLevelItem(new DownFileRow(r.name, r.size, {QString::fromStdString(r.date)}));
    // Selecting the first row lets Enter and Delete work at once. With an empty list nothing is
    // selected, and updateButtons disables all three actions.
    if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
    updateButtons();
    list_->setFocus();
}

std::vector<std::string> CDownFileKVRDlg::selectedFiles(bool firstOnly) const {
    return SelectedFileNames(*list_, firstOnly);
}

void CDownFileKVRDlg::Download(bool firstOnly) {
    // The names are copied out here because ReadDirectory later deletes the rows they come from.
    const auto files = selectedFiles(firstOnly);
    if (files.empty()) return;
    const auto answer = fx::messages::show(GetResourceSource()->LoadText(365), windowTitle().toStdString(),
                                           fx::messages::Kind::Question, fx::messages::Buttons::YesNoCancel);
    if (answer == fx::messages::Answer::Yes) {
        for (const std::string& f : files) {
            KvrDownload r = KvrDownload::Failed;
            // A Cancel ends the action: the directory is not asked again.
            if (!aside([&] { r = DownloadAndMerge(driver_, device_, f); })) return;
            // A file that was not converted stops the whole run. A failed one stops only a double
            // click: with three files selected, a failure of the second still lets the third be
            // tried. Stopping here also skips the new directory reading.
            if (r == KvrDownload::NotConverted || (firstOnly && r == KvrDownload::Failed)) return;
        }
    } else if (answer == fx::messages::Answer::No) {
        for (const std::string& f : files) {
            const std::string local = saveDialog ? saveDialog(this, f) : std::string();
            // Cancel in the save dialog drops the remaining files but still reaches ReadDirectory,
            // unlike a cancelled wait, which returns at once.
            if (local.empty()) break;
            std::string newest;
            if (!aside([&] { driver_.DownloadFile(local, f, newest, true); })) return;
        }
    } else {
        return;
    }
    ReadDirectory();
}

void CDownFileKVRDlg::DownloadPart() {
    for (const std::string& f : selectedFiles(false)) {
        const std::string local = saveDialog ? saveDialog(this, f) : std::string();
        if (local.empty()) break;
        // No aside here, because the period dialog performs the transfer itself. Its answer does
        // not end the loop, so the next selected file is offered in turn.
        if (periodDialog) periodDialog(this, driver_, local, f);
    }
    ReadDirectory();
}

// Each selected file is confirmed on its own. Declining one skips that file alone, and a failed
// deletion is reported before the loop goes on to the next.
void CDownFileKVRDlg::Delete() {
    for (const std::string& f : selectedFiles(false)) {
        QString question = text(435);
        // The text may or may not carry a placeholder. For a file A.STD, "Erase %s?" becomes
        // "Erase A.STD?", while "Erase" becomes "Erase A.STD".
        question = question.contains("%s") ? question.replace("%s", QString::fromStdString(f))
                                           : question + " " + QString::fromStdString(f);
        const std::string named = fx::strings::cp1252ToUtf8(device_.GetName()) + ": " + question.toStdString();
        if (!fx::messages::askBeforeLoss(named, windowTitle().toStdString())) continue;
        // Must start zeroed, since its first byte is read after a failure: still 0 means nothing
        // arrived and selects cause 5150, any other value selects 5000.
        uint8_t reply[256] = {};
        bool deleted = false;
        // A Cancel ends the action: the directory is not asked again.
        if (!aside([&] { deleted = driver_.SendCommand("DEL" + f, reply, 7000); })) return;
        // Silence is told apart from a refusal.
        if (!deleted)
            fx::messages::show(DeviceFailureText(device_, reply[0] != 0 ? 5000 : 5150), windowTitle().toStdString(),
                               fx::messages::Kind::Error);
    }
    ReadDirectory();
}

// Returning true ends the key here, so that Enter does not also travel on to the dialog and press
// its default button. F5 needs no selection, which lets an empty list be read again.
bool CDownFileKVRDlg::eventFilter(QObject* watched, QEvent* event) {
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
        if (key == Qt::Key_F5) {
            ReadDirectory();
            return true;
        }
        if (key == Qt::Key_F1) {
            fx::help::show(kHelpTopic);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Catches F1 while a widget other than the list has the focus. Other keys must go to QDialog,
// which handles Escape and Enter.
void CDownFileKVRDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        fx::help::show(kHelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}
