/*
 * Lists the meter's record files and turns the user's choices into download calls on the connected
 * driver. Download asks once where the files go: into the device's data files, or to a path chosen
 * per file, raw or converted. DownloadPart leaves the transfer to the period dialog and does the
 * conversion itself afterwards. Both work on copies of the selected names and, when they run to
 * the end, read the list again from the meter, which clears the selection.
 */
#include "comms/devices/mrxc/ui/CDownFileMRXCDlg.h"

#include "comms/devices/ui/DownFileList.h"
#include "comms/devices/ui/DownloadSaveDialog.h"

#include "comms/devices/mrxc/CDeviceMRXC.h"
#include "comms/devices/mrxc/MrxcDownload.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CResourceSource.h"
#include "comms/devices/ui/DialmarkAccessDialogs.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/help.h"
#include "platform/messages.h"

#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString text(int id) { return QString::fromStdString(GetResourceSource()->LoadText(id)); }

// Filter and title of the save dialog by the suggested name's extension.
std::pair<int, int> saveTexts(const std::string& name) {
    // Keys are in capitals because MrxcExtension returns capitals. EVE and STD are the converted
    // names: an MXE file saved raw gets 439 and 444, but suggested as ".EVE" it gets 367 and 369.
    // Other extensions, such as RNF, fall through to the general pair.
    static const struct {
        const char* ext;
        int filter, title;
    } table[] = {{"MXT", 437, 442}, {"MRX", 438, 443}, {"MXE", 439, 444}, {"MXX", 440, 445},
                 {"MXP", 441, 446}, {"EVE", 367, 369}, {"STD", 366, 368}};
    const std::string ext = MrxcExtension(name);
    for (const auto& t : table)
        if (ext == t.ext) return {t.filter, t.title};
    return {418, 417};
}

std::string defaultSaveDialog(QWidget* parent, const std::string& suggested) {
    QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt may name a documents folder that is not there, so its existence is checked before the
    // dialog starts in it.
    if (start.isEmpty() || !QDir(start).exists()) start = QDir::homePath();
    const auto [filter, title] = saveTexts(suggested);
    QFileDialog dialog(parent, text(title), start + "/" + QString::fromStdString(suggested), text(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

// Rows sort by name in byte order and by size as numbers; the first-record column does not sort.
class Row : public QTreeWidgetItem {
public:
    explicit Row(const MrxcFileRow& r) : size_(r.size) {
        setText(0, QString::fromStdString(r.name));
        setText(1, QString::number(r.size));
        setText(2, QString::fromStdString(r.first));
    }
    // Qt calls this for each comparison of a sort. Sizes compare as numbers, so 200 comes before
    // 1000, which text order would reverse. The cast holds because RefreshList puts nothing but
    // Row items into the list. Inside this class text(0) is the item's own cell, not the resource
    // loader above.
    bool operator<(const QTreeWidgetItem& other) const override {
        if (treeWidget() && treeWidget()->sortColumn() == 1) return size_ < static_cast<const Row&>(other).size_;
        return text(0).toLatin1() < other.text(0).toLatin1();
    }

private:
    int32_t size_;
};

} // namespace

std::function<std::string(QWidget*, const std::string&)> CDownFileMRXCDlg::saveDialog = defaultSaveDialog;
std::function<bool(QWidget*, CDevice&, const std::string&, const std::string&)> CDownFileMRXCDlg::periodDialog =
    AskAndDownloadPeriod;

CDownFileMRXCDlg::CDownFileMRXCDlg(CDeviceMRXC& driver, CCfgDevice& device, QWidget* parent)
    : QDialog(parent), driver_(driver), device_(device) {
    setWindowTitle(text(299));
    auto* group = new QGroupBox(text(302), this);
    group->setObjectName("1044");
    list_ = new QTreeWidget(group);
    list_->setObjectName("1128");
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setHeaderLabels({text(201), text(295), text(298)});
    list_->setSortingEnabled(true);
    list_->sortByColumn(0, Qt::AscendingOrder);
    list_->installEventFilter(this);
    // A click on the third header is turned into a sort by name in the same direction.
    // sortByColumn raises this signal again, now with column 0, which the test lets pass, so it
    // ends there.
    connect(list_->header(), &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        if (column == 2) list_->sortByColumn(0, order);
    });
    KeepColumnShares(list_, {40, 20, 40});
    (new QVBoxLayout(group))->addWidget(list_);

    const auto makeButton = [this](const char* id, int caption) {
        auto* b = new QPushButton(text(caption), this);
        b->setObjectName(id);
        // A QDialog makes its push buttons auto-default; without this, Enter could press one of
        // them instead of being left to the list's event filter.
        b->setAutoDefault(false);
        return b;
    };
    download_ = makeButton("1002", 300);
    partial_ = makeButton("1028", 301);
    auto* close = makeButton("1", 306);
    auto* row = new QHBoxLayout;
    row->addWidget(download_);
    row->addWidget(partial_);
    row->addStretch();
    row->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(row);

    connect(download_, &QPushButton::clicked, this, [this] { Download(); });
    connect(partial_, &QPushButton::clicked, this, [this] { DownloadPart(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    // A double-click passes true, so one file is downloaded even when several rows are selected.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { Download(true); });
    resize(520, 320);
    // Reads from the meter already during construction, so the driver must be connected before the
    // dialog is created.
    RefreshList();
}

void CDownFileMRXCDlg::updateButtons() {
    const bool any = !list_->selectedItems().isEmpty();
    download_->setEnabled(any);
    partial_->setEnabled(any);
}

void CDownFileMRXCDlg::RefreshList() {
    list_->clear();
    fx::messages::Busy busy;
    // The tree takes ownership of each Row, and the clear() above deletes those of the previous
    // reading. Pointers to items must not be kept across a refresh.
    for (const MrxcFileRow& r : ListMrxcFiles(driver_)) list_->addTopLevelItem(new Row(r));
    updateButtons();
    list_->setFocus();
}

// Names come in the order shown, not in the order clicked, so firstOnly keeps the topmost selected
// row. They are copies and stay valid when the list is rebuilt.
std::vector<std::string> CDownFileMRXCDlg::selectedFiles(bool firstOnly) const {
    std::vector<std::string> files;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (list_->topLevelItem(i)->isSelected()) files.push_back(list_->topLevelItem(i)->text(0).toStdString());
    if (firstOnly && files.size() > 1) files.resize(1);
    return files;
}

// An unset saveDialog counts as Cancel. Both callers take an empty result as the end of the
// command, so CompleteSaveName must leave an empty path empty.
std::string CDownFileMRXCDlg::askSaveName(const std::string& suggested) {
    const std::string chosen = saveDialog ? saveDialog(this, suggested) : std::string();
    return CompleteSaveName(chosen, suggested);
}

void CDownFileMRXCDlg::Download(bool firstOnly) {
    const auto files = selectedFiles(firstOnly);
    if (files.empty()) return;
    const std::string title = windowTitle().toStdString();
    const auto answer = fx::messages::show(GetResourceSource()->LoadText(365), title, fx::messages::Kind::Question,
                                           fx::messages::Buttons::YesNoCancel);
    if (answer != fx::messages::Answer::Yes && answer != fx::messages::Answer::No) return;
    // The conversion question follows only a No, since files going into the device folder are
    // converted anyway. The answer holds for all selected files.
    const bool convert = answer == fx::messages::Answer::No && fx::messages::askYesNo(GetResourceSource()->LoadText(466), title);
    for (const std::string& f : files) {
        if (answer == fx::messages::Answer::Yes) {
            // A failed file does not stop the others of a selection. After a double-click there is
            // just one file, so the return merely skips the refresh.
            if (DownloadToDeviceFolder(driver_, device_, f) == MrxcDownload::Failed && firstOnly) return;
            continue;
        }
        const std::string path = askSaveName(convert ? MrxcConvertedName(f) : f);
        if (path.empty()) return; // Cancel ends the whole command
        std::string newest;
        // The user chooses the converted name, but the raw file must be stored under its own
        // extension, which selects the converter. For METER001.MRX and a chosen MAY.STD the
        // download goes to MAY.MRX, and the conversion then leaves MAY.STD beside it.
        if (convert)
            DownloadWhole(driver_, device_, ReplaceExtension(path, MrxcExtension(f)), f, newest, MrxcMode::ConvertOnly);
        else
            driver_.DownloadFile(path, f, newest, true);
    }
    RefreshList();
}

// Fetches a chosen period of each selected file. The conversion question is asked once, a
// cancelled save dialog ends the command, and a period dialog that did not end with OK only moves
// on to the next file.
void CDownFileMRXCDlg::DownloadPart() {
    const auto files = selectedFiles(false);
    if (files.empty()) return;
    const bool convert = fx::messages::askYesNo(GetResourceSource()->LoadText(466), windowTitle().toStdString());
    for (const std::string& f : files) {
        const std::string ext = MrxcExtension(f);
        const bool converted = convert && ext != "MXX"; // nothing converts a demand file alone
        const std::string path = askSaveName(converted ? MrxcConvertedName(f) : f);
        if (path.empty()) return;
        const std::string local = converted ? ReplaceExtension(path, ext) : path;
        // The order of the tests matters: the period dialog does the transfer, so it has to run
        // before `converted` is looked at, or files wanted raw would not be fetched.
        if (!periodDialog || !periodDialog(this, driver_, local, f) || !converted) continue;
        // A failed conversion keeps what was downloaded.
        if (!ConvertOnly(local)) continue;
        // The conversion has succeeded, so the raw inputs can go. The companion lies beside the
        // file under the same base name: for MAY.MXE it is MAY.MXP, for MAY.MRX it is MAY.MXX.
        if (const std::string companion = MrxcCompanion(ext); !companion.empty())
            DeleteFileUnlessKept(ReplaceExtension(local, companion));
        DeleteFileUnlessKept(local);
    }
    RefreshList();
}

void CDownFileMRXCDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        fx::help::show(19);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CDownFileMRXCDlg::eventFilter(QObject* watched, QEvent* event) {
    // The list holds the focus, so its keys are caught here before the tree handles them. Enter
    // downloads every selected row, unlike a double-click. Without a selection the keys take their
    // normal way.
    if (watched == list_ && event->type() == QEvent::KeyPress && !list_->selectedItems().isEmpty()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Download();
            return true;
        }
        if (key == Qt::Key_F5) {
            RefreshList();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
