/*
 * Runs the dialog that reads an analyser's identity and directory over a serial link and saves the
 * chosen recordings to disk. Construction lays out the controls, installs the paint pump and
 * connects, then fills the labels through InitTexts and the list through ReadDirectory. A download
 * click takes the selected rows one by one through askSavePath and DownloadFile. These steps share
 * the device link, its settings and the last filter choice, and the destructor ends the link. The
 * free functions supply the save folder, filters and port list, and two process-wide hooks can
 * stand in for the save dialog and the modal loop.
 */
#include "portables/plugin/TWXJ4.h"

#include "platform/oem/oem.h"
#include "platform/comm/port.h"
#include "platform/comm/port_list.h"
#include "platform/messages.h"
#include "portables/link/telegram.h"
#include "portables/link/xj4.h"
#include "portables/plugin/DeviceWait.h"
#include "portables/plugin/TTMonitorInfoDlg.h"
#include "portables/plugin/formtools.h"
#include "portables/plugin/textos.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace fieldkit {
namespace {

QString q(int id) { return QString::fromStdString(texto(id)); }

// Starts empty, which askSavePath reads as "use QFileDialog". Being a local static, it exists from
// its first use on, whatever the start-up order of other objects.
SaveDialog& saveDialog() {
    static SaveDialog dialog;
    return dialog;
}

DialogRunner& dialogRunner() {
    static DialogRunner runner;
    return runner;
}

} // namespace

// "Disturbances (*.J4D)|*.J4D||" gives one entry: the name is cut before its bracket to
// "Disturbances ", then "(*.J4D *.j4d)" is added from the pattern and its lower-case copy. Both
// spellings are listed because file names can be case-sensitive.
std::vector<std::string> filtersOf(const std::string& pairs) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < pairs.size()) {
        const size_t bar = pairs.find('|', at);
        // An empty name ends the list. After the last pattern, `at` stands on the second bar of
        // the closing "||", so the bar is found at `at` itself and the loop stops.
        if (bar == std::string::npos || bar == at) break;
        const std::string name = pairs.substr(at, bar - at);
        const size_t next = pairs.find('|', bar + 1);
        // A last pattern without a closing bar runs to the end of the string.
        const std::string pattern = pairs.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
        std::string lower = pattern;
        // The parameter is unsigned char because tolower is undefined for negative values other
        // than EOF, which a plain char can hold.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        const size_t open = name.find('(');
        out.push_back((open == std::string::npos ? name : name.substr(0, open)) + "(" + pattern + " " + lower + ")");
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return out;
}

// The swap leaves the former hook in the parameter, so a caller can hand the returned value back
// later to restore it.
SaveDialog setSaveDialog(SaveDialog dialog) {
    std::swap(saveDialog(), dialog);
    return dialog;
}

// This pump captures nothing, so it can stay installed as long as the device lives. It returns
// false where the pump in ReadDirectory returns its Cancel state, so it does not ask for a stop.
void keepPainted(TDev& device) {
    device.SetPump([] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        return false;
    });
}

DialogRunner setDialogRunner(DialogRunner runner) {
    std::swap(dialogRunner(), runner);
    return runner;
}

int runModal(QDialog& dialog) { return dialogRunner() ? dialogRunner()(dialog) : dialog.exec(); }

void FillPortList(QComboBox* list, const TCommPar& settings) {
    list->clear();
    const std::string current = PortPath(settings);
    // By the COM numbers Dialmark opens them under.
    for (const fx::comm::ComChoice& c : fx::comm::comLines()) {
        if (!fx::comm::openListedPort(c.path)) continue;
        list->addItem(QString::number(c.comm), QString::fromStdString(c.path));
        list->setItemData(list->count() - 1, QString::fromStdString(c.path), Qt::ToolTipRole);
        // Without a match the choice is left to Qt, where the first item added to an empty combo
        // box normally becomes the current one.
        if (c.path == current) list->setCurrentIndex(list->count() - 1);
    }
}

std::string documentsFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // writableLocation can name a folder that does not exist, so the path is tested on disk before
    // it is used.
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    return folder.toStdString();
}

// `request` works both ways: on acceptance filterIndex comes back as the filter the user left
// selected, while a cancelled QFileDialog leaves the request as it was.
std::string askSavePath(QWidget* owner, SaveRequest& request) {
    if (saveDialog()) return saveDialog()(owner, request);
    QFileDialog dialog(owner, QString::fromStdString(request.title), QString::fromStdString(request.folder));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::ReadOnly, false);
    QStringList filters;
    for (const auto& f : request.filters) filters << QString::fromStdString(f);
    dialog.setNameFilters(filters);
    // The index counts from 1, so 2 selects filters[1]. Anything outside 1 to the number of
    // filters leaves the dialog on its own choice.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    dialog.selectFile(QString::fromStdString(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // indexOf counts from 0 and gives -1 when nothing matches, so the stored value is 1-based, or
    // 0, which the range test above ignores on the next call.
    request.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return dialog.selectedFiles().front().toStdString();
}

TWXJ4::TWXJ4(QWidget* owner, const TCommPar& settings) : QDialog(owner), settings_(settings) {
    setObjectName(QStringLiteral("TWXJ4"));
    settings_.dataBits = 8;
    auto* layout = new QVBoxLayout(this);
    auto* info = new QGroupBox(this);
    info->setObjectName(QStringLiteral("GBInformacion"));
    auto* infoGrid = new QGridLayout(info);
    auto label = [&](const char* name, int row, int col) {
        auto* l = new QLabel(info);
        l->setObjectName(QLatin1String(name));
        infoGrid->addWidget(l, row, col);
        return l;
    };
    version_ = label("LVersion", 0, 0);
    port_ = label("LPuerto", 0, 1);
    serial_ = label("LNumeroSerie", 1, 0);
    speed_ = label("LVelocidad", 1, 1);
    layout->addWidget(info);
    auto* files = new QGroupBox(this);
    files->setObjectName(QStringLiteral("GBFicheros"));
    auto* filesLayout = new QVBoxLayout(files);
    lista_ = new QTreeWidget(files);
    lista_->setObjectName(QStringLiteral("Lista"));
    lista_->setColumnCount(3);
    lista_->setRootIsDecorated(false);
    lista_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista_->setSortingEnabled(true);
    lista_->sortByColumn(0, Qt::AscendingOrder);
    filesLayout->addWidget(lista_);
    layout->addWidget(files);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    // The download button is kept in a member because its enabled state changes later. InitTexts
    // finds the other two again by object name, so those names must stay the same in both places.
    descargar_ = button("BDescargar");
    auto* refrescar = button("BRefrescar");
    auto* salir = button("BSalir");
    layout->addLayout(buttons);
    files->setTitle(q(txt::kFicheros));
    info->setTitle(q(txt::kInformacion));
    connect(descargar_, &QPushButton::clicked, this, &TWXJ4::BDescargarClick);
    connect(refrescar, &QPushButton::clicked, this, &TWXJ4::BRefrescarClick);
    connect(salir, &QPushButton::clicked, this, &TWXJ4::BSalirClick);
    connect(lista_, &QTreeWidget::itemSelectionChanged, this, &TWXJ4::ListaClick);
    // The signal's item and column are dropped; the slot works on the selection, which the double
    // click has already set.
    connect(lista_, &QTreeWidget::itemDoubleClicked, this, &TWXJ4::BDescargarClick);
    resize(520, 420);

    // Installed ahead of Connect, so the window is repainted from the first request on.
    keepPainted(device_);
    device_.Connect(settings_); // a link that did not connect makes every request fail
    // The name without a serial number, used by the wait text below and kept if InitTexts gets no
    // serial number.
    name_ = texto(txt::kTituloXJ4Propio);
    // Declared outside the block because `wait` ends with it, and it must end before ReadDirectory
    // puts up its own progress dialog.
    bool cancelled = false;
    {
        const DeviceWait wait(this, device_, forms::filled(texto(txt::kEsperaLectura), {name_}));
        InitTexts();
        cancelled = wait.Cancelled();
    }
    // A person who gave up the first reads is not kept waiting for the directory: Refresh reads it.
    if (!cancelled) ReadDirectory();
}

TWXJ4::~TWXJ4() {
    device_.SaveSettings(settings_);
    device_.Disconnect();
}

// Needs the controls built and the device connected. A request without an answer leaves its value
// blank in the label and does not stop the rest.
void TWXJ4::InitTexts() {
    std::string caption = fx::fluxara::CargarTextoOEM(txt::kTituloXJ4, 80);
    if (caption.empty()) caption = texto(txt::kTituloXJ4Propio);
    setWindowTitle(QString::fromStdString(caption));
    descargar_->setText(q(txt::kDescargar));
    descargar_->setEnabled(false);
    findChild<QPushButton*>(QStringLiteral("BRefrescar"))->setText(q(txt::kRefrescar));
    findChild<QPushButton*>(QStringLiteral("BSalir"))->setText(q(txt::kSalir));
    speed_->setText(QStringLiteral("%1 : %2 bps").arg(q(txt::kVelocidad)).arg(settings_.speed));
    port_->setText(QStringLiteral("%1 : COM %2").arg(q(txt::kPuerto)).arg(settings_.port));
    // One buffer serves both requests, so the serial number is copied into a QString before the
    // second reply overwrites it.
    char reply[kReplyBuffer];
    QString serial, version;
    if (device_.SendCommand("RNS", reply, 1000)) {
        // The six characters at offsets 3 to 8. The label shows them as sent, while name_ takes
        // them trimmed: "12345 " gives "XJ4 analyser 12345".
        serial = QString::fromLatin1(reply + 3, 6);
        name_ = texto(txt::kTituloXJ4Propio) + " " + serial.trimmed().toStdString();
    }
    serial_->setText(QStringLiteral("%1 : %2").arg(q(txt::kNumeroSerie), serial));
    if (device_.SendCommand("VER", reply, 1000)) version = QString::fromLatin1(reply + 3, 4);
    version_->setText(QStringLiteral("%1 : %2").arg(q(txt::kVersion), version));
    lista_->setHeaderLabels({q(txt::kNombre), q(txt::kTamano), q(txt::kCreado)});
}

// Adds rows without clearing the list, so a caller that reads again must clear it first. False
// means that the failure box has already been shown.
bool TWXJ4::ReadDirectory() {
    std::vector<DirectoryEntry> entries;
    // A long directory can be stopped: what came until then is listed.
    QProgressDialog progress(q(txt::kFicheros), q(txt::kCancelar), 0, 0, this);
    progress.setObjectName(QStringLiteral("PDirectorio"));
    progress.setWindowTitle(windowTitle());
    // The dialog shows at once; its range of 0 to 0 gives a busy bar, as the number of entries is
    // not known beforehand.
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::WindowModal);
    progress.show();
    // Unlike keepPainted, this pump lets input through, or a click on Cancel would not arrive. The
    // window-modal dialog keeps that input away from the buttons behind it.
    device_.SetPump([&progress] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return progress.wasCanceled();
    });
    const bool read = fieldkit::ReadDirectory(device_, entries, [&progress] { return progress.wasCanceled(); });
    // The other pump refers to `progress`, a local, so it must be replaced before this method
    // returns.
    keepPainted(device_);
    progress.reset();
    if (!read) {
        fx::messages::show(texto(txt::kFalloComunicacion), texto(txt::kError), fx::messages::Kind::Error);
        return false;
    }
    for (const auto& e : entries) {
        // The parent argument both appends the row and gives its ownership to the tree, which then
        // sorts it into place.
        auto* item = new QTreeWidgetItem(lista_);
        item->setText(0, QString::fromLatin1(e.name.c_str()));
        item->setText(1, QString::fromLatin1(e.size.c_str()));
        item->setText(2, QString::fromLatin1(e.date.c_str()));
    }
    return true;
}

// Cancelling one save dialog skips that file alone, and a failed transfer shows its box before the
// loop goes on to the next row.
void TWXJ4::BDescargarClick() {
    const std::string folder = documentsFolder();
    const auto filters = filtersOf(texto(txt::kFiltroXJ4));
    std::vector<QTreeWidgetItem*> rows;
    // Walks the rows by position, so the files are asked for in the order shown on screen.
    for (int i = 0; i < lista_->topLevelItemCount(); ++i)
        if (lista_->topLevelItem(i)->isSelected()) rows.push_back(lista_->topLevelItem(i));
    for (QTreeWidgetItem* row : rows) {
        const std::string caption = row->text(0).toStdString();
        SaveRequest request;
        request.title = texto(txt::kSeleccionarNombre);
        // The device names its file, never the folder it is saved in.
        request.fileName = SaveName(caption);
        request.folder = folder;
        const size_t dot = request.fileName.find('.');
        // Up to three characters after the first dot: "REC1.J4D" has its dot at 4 and gives "J4D".
        // A name without a dot gets no default extension.
        request.defaultExtension = dot == std::string::npos ? std::string() : request.fileName.substr(dot + 1, 3);
        // A result of 0 keeps the filter used last; any other value replaces it before the dialog
        // opens.
        if (const int index = FilterIndexFor(request.defaultExtension)) filterIndex_ = index;
        request.filters = filters;
        request.filterIndex = filterIndex_;
        const std::string path = askSavePath(this, request);
        if (path.empty()) continue;
        filterIndex_ = request.filterIndex;
        // The transfer dialog, with its Cancel, is up from the request on: the analyser may take seconds to begin.
        TTMonitorInfoDlg monitor(this);
        // The device is asked for DeviceFileName, while SaveName only proposed the name on disk,
        // so the user can rename the copy freely.
        monitor.Requested(DeviceFileName(caption));
        if (!device_.DownloadFile(path, DeviceFileName(caption), &monitor)) {
            monitor.hide(); // not left behind the box
            // The file's text, then (unless the person cancelled) the analyser named and the cause.
            std::string shown = texto(txt::kFalloTransferencia);
            if (!monitor.Cancelled())
                shown += "\n" + forms::transferFailureText(name_, device_.LastOutcome(), monitor.Begun(), monitor.Done());
            fx::messages::show(shown, texto(txt::kError), fx::messages::Kind::Error);
        }
    }
}

void TWXJ4::BRefrescarClick() {
    // Cleared first because ReadDirectory appends; after a failed read the list therefore stays
    // empty.
    lista_->clear();
    fx::messages::Busy busy;
    ReadDirectory();
}

void TWXJ4::BSalirClick() { close(); }

void TWXJ4::ListaClick() { descargar_->setEnabled(!lista_->selectedItems().isEmpty()); }

} // namespace fieldkit
