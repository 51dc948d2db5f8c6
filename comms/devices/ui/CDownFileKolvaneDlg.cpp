/*
 * Shows a fixed table of four file names and downloads the selected ones, into the device's own
 * files or to a path the user picks. The meter is not contacted until Download, so the list is
 * built without waiting. Download takes the selection, asks once where the files should go, runs
 * each transfer inside RunDeviceWait and rebuilds the list when it gets through them. The sort
 * state is kept in the dialog, not in the tree, so that RefreshList can restore the order after
 * refilling.
 */
#include "comms/devices/ui/CDownFileKolvaneDlg.h"
#include "comms/devices/ui/DownFileList.h"

#include "comms/devices/CDeviceKolvane.h"
#include "comms/devices/KolvaneDownload.h"
#include "comms/devices/ui/DownloadSaveDialog.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkWindows.h"
#include "platform/help.h"
#include "platform/messages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString text(int id) { return QString::fromStdString(GetResourceSource()->LoadText(id)); }

// Filter and title texts of the save dialog by the first eight characters of the name.
std::pair<int, int> saveTexts(const std::string& file) {
    // The name must be all upper or all lower case to match: "zfl_corp.kle" gives filter 556 and
    // title 557, but "Zfl_corp.kle" falls through to 418 and 417. A name shorter than eight
    // characters is taken whole.
    const QString head = QString::fromStdString(file.substr(0, 8));
    for (const auto& [name, texts] : {std::pair{"ZFIL_TAR", std::pair{552, 553}}, {"ZFL_CORP", {556, 557}},
                                      {"ZFL_CORH", {554, 555}}, {"ZFIL_EVE", {403, 404}}})
        if (head == name || head == QString(name).toLower()) return texts;
    return {418, 417};
}

std::string defaultSaveDialog(QWidget* parent, const std::string& deviceFile) {
    const auto [filter, title] = saveTexts(deviceFile);
    // Title and filter change places here, since the pair holds the filter first.
    return AskDownloadSavePath(parent, title, filter, deviceFile);
}

// The first member is both the text of column 0 and the name handed to the driver, so changing it
// changes the request. The second is the text id of the description. This order is the one shown
// until the user sorts.
const std::pair<const char*, int> kRows[] = {
    {"ZFIL_TAR.KLE", 560}, {"ZFL_CORH.KLE", 559}, {"ZFL_CORP.KLE", 558}, {"ZFIL_EVE.KLE", 561}};

} // namespace

std::function<std::string(QWidget*, const std::string&)> CDownFileKolvaneDlg::saveDialog = defaultSaveDialog;

CDownFileKolvaneDlg::CDownFileKolvaneDlg(CDeviceKolvane& driver, CCfgDevice& device, QWidget* parent)
    : QDialog(parent), driver_(driver), device_(device) {
    setWindowTitle(text(299));
    auto* frame = new QGroupBox(text(302), this);
    frame->setObjectName("1044");
    list_ = new QTreeWidget(frame);
    list_->setObjectName("1128");
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setHeaderLabels({text(201), QString()});
    // The tree's own sorting stays off, so the header has to be made clickable for the handler
    // below to be called.
    list_->header()->setSectionsClickable(true);
    KeepColumnShares(list_, {60, 40});
    list_->installEventFilter(this);
    // Only the name sorts; a second click reverses the order.
    connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column != 0) return;
        // sorted_ is read before it is set: the first click finds it false and sorts ascending,
        // the second descending, the third ascending again.
        order_ = sorted_ && order_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        sorted_ = true;
        list_->sortItems(0, order_);
    });
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(list_);

    download_ = new QPushButton(text(300), this);
    download_->setObjectName("1002");
    download_->setDefault(true);
    download_->setEnabled(false);
    auto* close = new QPushButton(text(306), this);
    close->setObjectName("1");
    close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(download_);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    connect(download_, &QPushButton::clicked, this, [this] { Download(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { Download(true); });
    resize(500, 350);
    // Filling the list selects no row by itself; the Download button stays disabled until a
    // selection change calls UpdateButtons.
    FillFileList();
}

// Only appends, so a caller that refills the list must clear it first, as RefreshList does.
void CDownFileKolvaneDlg::FillFileList() {
    for (const auto& [name, description] : kRows) {
        auto* row = new QTreeWidgetItem({QString(name), text(description)});
        list_->addTopLevelItem(row);
    }
}

void CDownFileKolvaneDlg::RefreshList() {
    list_->clear();
    FillFileList();
    // Sorting comes before the first row is made current, so that the row on top is the one
    // selected. In ascending order that is ZFIL_EVE.KLE, although ZFIL_TAR.KLE leads the table.
    if (sorted_) list_->sortItems(0, order_);
    list_->setCurrentItem(list_->topLevelItem(0));
    UpdateButtons();
}

void CDownFileKolvaneDlg::UpdateButtons() { download_->setEnabled(!list_->selectedItems().isEmpty()); }

// Walks the rows from the top, so files are downloaded in the order on screen and not in the order
// they were clicked. With firstOnly the topmost selected row remains.
std::vector<std::string> CDownFileKolvaneDlg::selectedFiles(bool firstOnly) const {
    std::vector<std::string> files;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (list_->topLevelItem(i)->isSelected()) files.push_back(list_->topLevelItem(i)->text(0).toStdString());
    if (firstOnly && files.size() > 1) files.resize(1);
    return files;
}

// path is written only when a file was chosen; on Cancel, or with no dialog installed, it keeps
// its value and the result is false.
bool CDownFileKolvaneDlg::ChooseLocalFile(const std::string& deviceFile, std::string& path) {
    const std::string chosen = saveDialog ? saveDialog(this, deviceFile) : std::string();
    if (chosen.empty()) return false;
    path = chosen;
    return true;
}

// The question is asked once and its answer holds for every selected file. The names are copied
// before the loop, as RefreshList deletes the rows.
void CDownFileKolvaneDlg::Download(bool firstOnly) {
    const auto files = selectedFiles(firstOnly);
    if (files.empty()) return;
    const auto answer = fx::messages::show(GetResourceSource()->LoadText(365), windowTitle().toStdString(),
                                           fx::messages::Kind::Question, fx::messages::Buttons::YesNoCancel);
    if (answer == fx::messages::Answer::Cancel) return;
    // The meter is asked up to eleven times whether it is there, seconds each: the windows paint meanwhile, a
    // long wait says so, and this window takes no clicks until it is over. A Cancel ends the action.
    const auto aside = [this](const std::function<void()>& requests) {
        fx::messages::Busy busy;
        return RunDeviceWait(this, DeviceWaitText(5249, &device_), requests);
    };
    for (const std::string& f : files) {
        KolvaneDownload r = KolvaneDownload::Failed;
        if (answer == fx::messages::Answer::Yes) {
            if (!aside([&] { r = DownloadKolvaneFile(driver_, device_, f, {}); })) return;
            // Only a double click ends on a failure, and it leaves the list as it is. With several
            // rows selected, a failed second file does not keep the third from being tried.
            if (r == KolvaneDownload::Failed && firstOnly) return;
            continue;
        }
        std::string path;
        // Cancelling the save dialog ends the whole action: files already saved stay, the
        // remaining ones are not offered, and the list is not rebuilt.
        if (!ChooseLocalFile(f, path)) return;
        // The chosen file is the user's: kept, converted beside it (not on a double click).
        if (!aside([&] { DownloadKolvaneFile(driver_, device_, f, path, !firstOnly); })) return;
    }
    RefreshList();
    list_->setFocus();
}

void CDownFileKolvaneDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        fx::help::show(97);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Sees the keys before the tree does. Without a selection nothing is handled here and each key
// takes its normal way.
bool CDownFileKolvaneDlg::eventFilter(QObject* watched, QEvent* event) {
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
        // The tree has not yet moved the selection at this point, so a direct call would judge the
        // old one. The queued call runs after the tree has handled the key, which is why these
        // keys are also passed on and not swallowed.
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End || key == Qt::Key_Home ||
            key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right)
            QMetaObject::invokeMethod(this, [this] { UpdateButtons(); }, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}
