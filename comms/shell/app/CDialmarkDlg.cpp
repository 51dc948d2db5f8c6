/*
 * Runs the main window: it loads the devices from the list file, shows them as rows and lets the
 * user add, configure, delete and connect them. Menus, tool bar, keys and double clicks all end in
 * OnCommand, which calls the method for the command. deviceList_ owns the devices, while rows_ and
 * trayDevices_ hold plain pointers into it, so a device must leave those before it is destroyed.
 * Changes to the list are followed by RefreshRows, SaveDeviceList and RebuildDeviceNames.
 * Automatic mode hides the window in favour of trayWnd_, and live values are passed on to
 * whichever window shows them.
 */
#include "comms/shell/app/CDialmarkDlg.h"

#include "comms/monitor/CAutoConnectWnd.h"
#include "comms/setup/CSetupKVR.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CGenericListBox.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CObjectListBoxData.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/CSetupDevice.h"
#include "comms/shell/CVelmoraMenu.h"
#include "comms/shell/DialmarkDialogs.h"
#include "comms/shell/DialmarkPictures.h"
#include "platform/ui/icons.h"
#include "comms/shell/DialmarkUtils.h"
#include "comms/shell/LiveValuesEvent.h"
#include "comms/shell/app/DialmarkStart.h"
#include "platform/help.h"
#include "platform/settings.h"
#include "platform/strings.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <fstream>

namespace {

QString text(int id) { return QString::fromStdString(GetResourceSource()->LoadText(id)); }
std::string bytes(int id) { return GetResourceSource()->LoadBytes(id); }

// Command, menu text, picture.
struct Item {
    int id, textId, picture;
};
// The order here is the order in the menu, and an id of 0 makes a separator. The tool bar looks
// its pictures up in this table too.
constexpr Item kDeviceItems[] = {{73, 215, 155}, {50, 217, 239}, {74, 255, 278}, {51, 220, 240},
                                 {52, 213, 252}, {53, 214, 251}, {0, 0, 0},      {55, 306, 241}};
constexpr Item kHelpItems[] = {{60, 467, 259}, {61, 374, 258}};
// The tool bar's buttons; 0 a separator.
constexpr int kToolButtons[] = {73, 50, 74, 0, 52, 51, 53, 0, 55};

// The name and family columns are headed "Name" and "Type" (201 and 251 are the File menu and the new device's
// question in the language modules).
constexpr int kNameHeading = 1757;
constexpr int kTypeHeading = 225;

// Configure, delete and connect work on the selected row. Separators carry no data, which reads as
// 0, so they are not touched.
bool needsSelection(int id) { return id == 50 || id == 74 || id == 51; }

bool isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_End: case Qt::Key_Home:
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right:
        return true;
    default:
        return false;
    }
}

// The family images 0 to 6: three keyed on red, four on yellow; a plain square where a picture is missing.
std::vector<QIcon> familyImages() {
    struct Pic {
        int id;
        QRgb key;
    };
    static constexpr Pic kPics[] = {{237, qRgb(255, 0, 0)},   {281, qRgb(255, 0, 0)},   {279, qRgb(255, 0, 0)},
                                    {281, qRgb(255, 255, 0)}, {280, qRgb(255, 255, 0)}, {296, qRgb(255, 255, 0)},
                                    {289, qRgb(255, 255, 0)}};
    std::vector<QIcon> icons;
    for (const Pic& p : kPics) {
        QImage image = LoadPicture(p.id);
        if (image.isNull()) {
            image = QImage(16, 16, QImage::Format_ARGB32);
            image.fill(QColor(90, 110, 160));
        }
        // The conversion to ARGB32 comes first because the replacement colour needs an alpha
        // channel to be transparent.
        image = ReplaceColour(image.convertToFormat(QImage::Format_ARGB32), p.key, qRgba(0, 0, 0, 0));
        icons.emplace_back(QPixmap::fromImage(image.scaled(16, 16)));
    }
    return icons;
}

// The shipped picture (its top-left colour transparent), else the first letter of the command on a plain face.
QIcon buttonIcon(int picture, const QString& caption) {
    const QImage image = LoadPicture(picture);
    // The null test must precede the pixel read, as a null image has no top-left pixel.
    if (!image.isNull())
        return QIcon(QPixmap::fromImage(ReplaceColour(image, image.pixel(0, 0), qRgba(0, 0, 0, 0))));
    QPixmap p(19, 18);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setPen(QColor(30, 60, 120));
    QFont f = painter.font();
    f.setBold(true);
    f.setPixelSize(13);
    painter.setFont(f);
    // Drops the menu's mnemonic mark first, so that "&New" would give N and not the ampersand.
    painter.drawText(p.rect(), Qt::AlignCenter, QString(caption).remove(QLatin1Char('&')).left(1));
    return QIcon(p);
}

bool isPortDevice(const CCfgDevice& d) { return !d.CommPar().PhoneActive; }

} // namespace

// Column numbers follow the order of the AddColumn calls in OnInitDialog. Column 2 shows the port,
// such as COM3 for Comm 3, or the phone number when the device uses the phone.
std::string CDeviceLBObj::GetText(int column) const {
    const CCfgDevice& d = *device_;
    switch (column) {
    case 0: return d.GetGroup();
    case 1: return d.GetName();
    case 2: return isPortDevice(d) ? "COM" + std::to_string(d.CommPar().Comm) : d.CommPar().PhoneNumber;
    case 3: return bytes(d.Download().GetAutomaticDownLoad() ? 248 : 249);
    case 4: return d.GetType();
    default: return {};
    }
}

// The result is an index into familyImages, so the order of the pictures there must not change on
// its own.
int CDeviceLBObj::GetImage() const {
    switch (FamilyOfTypeText(device_->GetType())) {
    case 6004: return 0;
    case 6000: {
        // A device whose specific part is missing or of another class makes the cast null and gets
        // image 1, as does a KVRType of 0.
        const auto* kvr = dynamic_cast<const CSetupKVR*>(device_->Specific());
        return kvr && kvr->KVRType != 0 ? 4 : 1;
    }
    case 6002: return 2;
    case 6001: return 5;
    default: return 4;
    }
}

// Fills in dialogs only for the questions and messages the caller left empty, so a caller can
// supply its own. runSetup and runMonitoring get no default, and their users test them before the
// call.
CDialmarkDlg::CDialmarkDlg(DialmarkServices services, std::string listPath, QWidget* parent)
    : CApplicationMainDlg(parent), services_(std::move(services)), listFile_(std::move(listPath)) {
    if (!services_.askFamily)
        services_.askFamily = [](int& family, std::string& name, QWidget* parent) {
            CMessageAskDeviceDlg ask(parent);
            // On a cancelled dialog, family and name stay as they were and the caller gets false.
            if (ask.exec() != QDialog::Accepted) return false;
            family = ask.Index();
            name = ask.Text();
            return true;
        };
    if (!services_.askYesNo)
        services_.askYesNo = [](const QString& question, QWidget* parent) {
            // Every question asked here deletes: Return answers No.
            return QMessageBox::question(parent, text(207), question, QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::No) == QMessageBox::Yes;
        };
    if (!services_.showMessage)
        services_.showMessage = [](int id, QWidget* parent) {
            QMessageBox::information(parent, text(207), text(id));
        };
    // While the target is the dialog itself, RelayLiveValues drops what arrives; ConnectDevice
    // clears it for the length of a connection.
    notifyWnd_ = this;
}

CDialmarkDlg::~CDialmarkDlg() {
    // The list in its old order when the dialog was not left through the exit command; never over the file
    // when the list was not even loaded.
    if (rows_) SaveDeviceList();
    // The list is a child widget and outlives this body, so it must let go of the rows before they
    // are deleted.
    if (list_) list_->SetData(nullptr, false);
    delete rows_;
    rows_ = nullptr;
    // The tray window has no parent, so Qt would not delete it along with the dialog.
    delete trayWnd_;
    trayWnd_ = nullptr;
    if (historic_) historic_->Close();
    // Clears the global only if it still points to this dialog's file, so that another one's
    // pointer survives.
    if (g_pHistoricFile == historic_.get()) g_pHistoricFile = nullptr;
    delete contextMenu_.data();
}

// The order matters: devices are loaded before the rows that point to them, rows and columns exist
// before the list receives them, and the menus and tool bar stand before UpdateCommandState sets
// their state. The automatic mode setting is read near the end, when everything it hides is built.
void CDialmarkDlg::OnInitDialog() {
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(text(207));
    setWindowIcon(fx::ui::programIcon(fx::ui::Program::Dialmark));
    setSizeGripEnabled(true);
    setMinimumSize(260, 200);
    resize(640, 360); // every heading whole; a stored placement replaces it

    listFile_.Load(deviceList_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar_ = new QMenuBar(this);
    layout->setMenuBar(menuBar_);
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName("59392"); // the bar id 0xE800
    toolBar_->setIconSize(QSize(19, 18));
    layout->addWidget(toolBar_);
    list_ = new CGenericListBox(this);
    list_->setObjectName("1005");
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->horizontalHeader()->setSectionsMovable(true);
    layout->addWidget(list_, 1);

    // Rows are kept by this dialog; the list only shows them.
    rows_ = new CObjectListBoxData<CDeviceLBObj>(true, true);
    using Row = CDeviceLBObj;
    // The comparison is "not after" rather than "before": two equal cells give true in both
    // directions. It is therefore no strict order as std::sort would need.
    auto field = [](int column) {
        return [column](const Row& a, const Row& b) { return a.GetText(column) <= b.GetText(column); };
    };
    rows_->AddColumn(bytes(200), 25, field(0), 0);
    rows_->AddColumn(bytes(kNameHeading), 25, field(1), 0);
    rows_->AddColumn(bytes(202), 15,
                     [](const Row& a, const Row& b) {
                         // Ports come ahead of phone numbers. Port numbers are compared as
                         // numbers, so COM10 against COM2 is decided by 10 and 2, where text would
                         // compare the characters 1 and 2.
                         const CCfgDevice &x = *a.Device(), &y = *b.Device();
                         if (isPortDevice(x) != isPortDevice(y)) return isPortDevice(x);
                         if (isPortDevice(x)) return x.CommPar().Comm >= y.CommPar().Comm;
                         return x.CommPar().PhoneNumber <= y.CommPar().PhoneNumber;
                     },
                     1);
    rows_->AddColumn(bytes(203), 13,
                     [](const Row& a, const Row& b) {
                         // False only when a has automatic download off and b has it on, which
                         // puts the automatic devices first.
                         return a.Device()->Download().GetAutomaticDownLoad() != 0 ||
                                b.Device()->Download().GetAutomaticDownLoad() == 0;
                     },
                     2);
    rows_->AddColumn(bytes(kTypeHeading), 22, field(4), 2);
    for (auto& d : deviceList_) AddRow(d.get());
    RebuildDeviceNames();
    list_->SetImages(familyImages());
    list_->SetData(rows_, false);
    list_->SetupColumns(true);

    devicesMenu_ = new CVelmoraMenu(this);
    devicesMenu_->setTitle(text(420));
    helpMenu_ = new CVelmoraMenu(this);
    helpMenu_->setTitle(text(467));
    menuBar_->addMenu(devicesMenu_);
    menuBar_->addMenu(helpMenu_);
    FillMenu(devicesMenu_, false);
    for (const Item& item : kHelpItems) {
        QAction* a = helpMenu_->SetItem(item.id, VelmoraByCommand, item.id, text(item.textId), item.picture);
        connect(a, &QAction::triggered, this, [this, id = item.id] { OnCommand(id); });
    }
    // Brings the greying up to date just before the menu opens.
    connect(devicesMenu_, &QMenu::aboutToShow, this, &CDialmarkDlg::UpdateCommandState);

    for (int id : kToolButtons) {
        if (!id) {
            toolBar_->addSeparator();
            continue;
        }
        QAction* a = toolBar_->addAction(QString());
        for (const Item& item : kDeviceItems)
            if (item.id == id) a->setIcon(buttonIcon(item.picture, text(item.textId)));
        // The tool tip is the text whose id equals the command id, unlike the menu, which takes
        // its text id from the table.
        a->setToolTip(text(id).left(79));
        // UpdateCommandState reads the id back from here to decide which buttons to grey.
        a->setData(id);
        toolBar_->widgetForAction(a)->setObjectName(QString::number(id));
        toolBar_->widgetForAction(a)->setFixedSize(26, 26);
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }

    // The desktop's standard quit key beside the menu's own command.
    auto* quit = new QAction(this);
    quit->setObjectName("quit");
    quit->setShortcuts(QKeySequence::Quit);
    if (quit->shortcuts().isEmpty()) quit->setShortcut(Qt::CTRL | Qt::Key_Q); // a Windows-like key scheme has none
    addAction(quit);
    connect(quit, &QAction::triggered, this, [this] { OnCommand(55); });

    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    // A double click configures the device, whereas Return connects it.
    connect(list_, &QAbstractItemView::doubleClicked, this, [this] { OnCommand(50); });
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CDialmarkDlg::UpdateCommandState);
    connect(list_->horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this, [this] { RefreshRows(true); });
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ContextMenu()->popup(list_->viewport()->mapToGlobal(at)); });

    UpdateCommandState();
    const auto key = fx::settings::Key::open(fx::settings::Scope::User, kDialmarkKey);
    // A missing key or value counts as 0, the normal mode. The member is set before the mode is
    // entered because setVisible checks it to keep the dialog hidden at start.
    automaticMode_ = key ? key.readDword("AutoDown").value_or(0) : 0;
    if (automaticMode_ == 1) EnterAutomaticMode();
    RestoreWindowPlacement();
}

// The row keeps the plain pointer it is given, so the device must already be owned by deviceList_
// or be about to stay there.
void CDialmarkDlg::AddRow(CCfgDevice* device) { rows_->rows.push_back(new CDeviceLBObj(device)); }

void CDialmarkDlg::RefreshRows(bool resort) {
    if (rows_) rows_->UpdateItemCount(resort);
}

// Collects the selection anew on each call, so the answer fits the list as it is now. Null means
// no selection, or that the list is not built yet. The pointer is good until the row is deleted.
CDeviceLBObj* CDialmarkDlg::SelectedRow() const {
    if (!rows_ || !list_) return nullptr;
    rows_->CollectSelection();
    return rows_->selection.empty() ? nullptr : rows_->selection.front();
}

// The names are a separate copy handed to the setup dialog, so they have to be rebuilt after a
// device is added, renamed or deleted.
void CDialmarkDlg::RebuildDeviceNames() {
    deviceNames_.clear();
    for (auto& d : deviceList_) deviceNames_.push_back(d->GetName());
}

void CDialmarkDlg::SaveDeviceList() { listFile_.Save(deviceList_); }

// Serves the Devices menu and the context menu alike. The first call on an empty menu creates its
// actions; later calls merely change what is enabled.
void CDialmarkDlg::FillMenu(CVelmoraMenu* menu, bool grey) {
    // Built once and then only greyed: the state is updated while one of its actions may be running (a command
    // that hides the dialog moves the focus), and an action deleted under its own activation crashes.
    if (menu->actions().isEmpty()) {
        for (const Item& item : kDeviceItems) {
            if (!item.id) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->SetItem(item.id, VelmoraByCommand, item.id, text(item.textId), item.picture);
            connect(a, &QAction::triggered, this, [this, id = item.id] { OnCommand(id); });
        }
    }
    for (QAction* a : menu->actions())
        if (needsSelection(a->data().toInt())) a->setEnabled(!grey);
}

// Runs on selection changes, when the list gets the focus, when the Devices menu opens and after
// the device commands. Separators on the tool bar have no id and stay as they are.
void CDialmarkDlg::UpdateCommandState() {
    const bool selected = SelectedRow() != nullptr;
    if (devicesMenu_) FillMenu(devicesMenu_, !selected);
    if (toolBar_)
        for (QAction* a : toolBar_->actions())
            if (needsSelection(a->data().toInt())) a->setEnabled(selected);
}

// Builds a new menu for each request, greyed by the selection at that moment.
CVelmoraMenu* CDialmarkDlg::ContextMenu() {
    if (contextMenu_) contextMenu_->deleteLater(); // one of its actions may be the caller
    contextMenu_ = new CVelmoraMenu(this);
    FillMenu(contextMenu_, SelectedRow() == nullptr);
    return contextMenu_;
}

void CDialmarkDlg::OnCommand(int id) {
    // While a live connection starts its requests run beside the event loop: the list stays as it is.
    if (connecting_) return;
    switch (id) {
    // Id 1 is what the Return key sends, 51 the menu and the tool bar.
    case 1: case 51: ConnectDevice(); break;
    case 73: NewDevice(); break;
    case 50: ConfigureDevice(); break;
    case 74: DeleteDevice(); break;
    case 52: EnterAutomaticMode(); break;
    case 53:
        // Opening the file for reading is just a test that it exists; the stream is closed again
        // at once. In automatic mode the history object already in use shows it, otherwise a
        // temporary one does.
        if (!std::ifstream(CHistoricFile::Path())) {
            services_.showMessage(5035, this);
        } else if (historic_) {
            historic_->ShowInNotepad();
        } else {
            CHistoricFile viewer;
            viewer.ShowInNotepad();
        }
        break;
    case 55: OnOK(); break;
    case 60: fx::help::show(1); break;
    case 61: case 16: {
        CAboutBoxDlg about(this);
        about.exec();
        break;
    }
    default: break;
    }
}

void CDialmarkDlg::NewDevice() {
    int family = -1;
    std::string name;
    if (services_.askFamily(family, name, this)) {
        auto device = std::make_unique<CCfgDevice>(family);
        device->SetSpecific(CreateSetupDevice(name));
        device->SetType(name);
        // Only a result of 1 keeps the device. In the other cases, or without a setup service, the
        // unique_ptr destroys it at the end of the block and the list stays unchanged.
        if (services_.runSetup && services_.runSetup(*device, deviceNames_, this) == 1) {
            // The plain pointer is taken before the move, since `device` is empty afterwards.
            CCfgDevice* d = device.get();
            deviceList_.push_back(std::move(device));
            AddRow(d);
            auto& groups = DeviceGroups();
            // A group typed for the first time joins the shared list of groups, once.
            if (std::find(groups.begin(), groups.end(), d->GetGroup()) == groups.end()) groups.push_back(d->GetGroup());
            RefreshRows(true);
            SaveDeviceList();
            RebuildDeviceNames();
        }
    }
    list_->setFocus();
    UpdateCommandState();
}

void CDialmarkDlg::ConfigureDevice() {
    CDeviceLBObj* row = SelectedRow();
    if (row) {
        // Setup works on the device in the list itself. Its result is not looked at, so rows, file
        // and names are brought up to date after a cancel as well.
        if (services_.runSetup) services_.runSetup(*row->Device(), deviceNames_, this);
        auto& groups = DeviceGroups();
        const std::string& group = row->Device()->GetGroup();
        if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
        RefreshRows(true);
        SaveDeviceList();
        RebuildDeviceNames();
    }
    list_->setFocus();
    UpdateCommandState();
}

void CDialmarkDlg::DeleteDevice() {
    CDeviceLBObj* row = SelectedRow();
    if (!row) return;
    // Kept in a local because the row is deleted before the device, and the device is looked up by
    // this pointer afterwards.
    CCfgDevice* device = row->Device();
    // Device names are held in code page 1252, while fromStdString expects UTF-8.
    const QString question = text(460).replace(
        QStringLiteral("%s"), QString::fromStdString(fx::strings::cp1252ToUtf8(device->GetName())));
    if (services_.askYesNo(question, this)) {
        // The registry values are found by the device's GUID, so they go while the device still
        // exists. The row goes next, and erasing the entry of deviceList_ at last destroys the
        // device.
        DeleteDeviceRegistryValues(device->Download().GetGuidText());
        rows_->rows.erase(std::find(rows_->rows.begin(), rows_->rows.end(), row));
        delete row;
        list_->clearSelection();
        deviceList_.erase(std::find_if(deviceList_.begin(), deviceList_.end(),
                                       [device](const auto& d) { return d.get() == device; }));
    }
    // Runs after a No too, which just writes the same list again.
    RefreshRows(true);
    SaveDeviceList();
    RebuildDeviceNames();
    list_->setFocus();
    UpdateCommandState();
}

// With both the window cleared and the flag false, RelayLiveValues is free to pick the live window
// as its target. Both are put back afterwards, so that values arriving late are dropped instead of
// reaching a closed window.
void CDialmarkDlg::ConnectDevice() {
    CDeviceLBObj* row = SelectedRow();
    if (!row) return;
    notifyWnd_ = nullptr;
    notifyMain_ = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Set around the call because OnCommand must refuse commands while the monitoring runs the
    // event loop: deleting the device now would destroy the object the service works on.
    connecting_ = true;
    if (services_.runMonitoring) services_.runMonitoring(*row->Device(), this);
    connecting_ = false;
    QApplication::restoreOverrideCursor();
    notifyWnd_ = this;
    notifyMain_ = true;
    list_->setFocus();
}

// The queued call lets another thread post values: it returns at once, and the relay runs later in
// the dialog's own thread. Calls still waiting when the dialog is destroyed are discarded by Qt.
void CDialmarkDlg::PostLiveValues(long long wParam) {
    QMetaObject::invokeMethod(this, [this, wParam] { RelayLiveValues(wParam); }, Qt::QueuedConnection);
}

void CDialmarkDlg::RelayLiveValues(long long wParam) {
    // The first value after ConnectDevice picks the target: the active modal window, else the
    // active window. If there is none, or it is this dialog, the value is dropped and the next one
    // tries again. Once found, the target is kept until ConnectDevice returns.
    if (!notifyWnd_ && !notifyMain_) {
        QWidget* active = QApplication::activeModalWidget();
        if (!active) active = QApplication::activeWindow();
        if (!active || active == this) return;
        notifyWnd_ = active;
    }
    if (!notifyWnd_ || notifyWnd_ == this) return;
    // The live window, then every later window of this dialog (the windows it opened over itself).
    const QWidgetList windows = QApplication::topLevelWidgets();
    bool after = false;
    LiveValuesEvent first(wParam);
    // sendEvent delivers before it returns, so the event can live on the stack.
    QApplication::sendEvent(notifyWnd_, &first);
    for (QWidget* w : windows) {
        if (w == notifyWnd_) {
            after = true;
            continue;
        }
        // Windows listed ahead of the target are passed over, as are those with another parent and
        // the tray window.
        if (after && w->parentWidget() == this && w != trayWnd_) {
            LiveValuesEvent e(wParam);
            QApplication::sendEvent(w, &e);
        }
    }
    QThread::yieldCurrentThread();
}

// Does nothing if the mode is already on. The stored value makes OnInitDialog enter the mode at
// the next start.
void CDialmarkDlg::EnterAutomaticMode() {
    if (trayWnd_) return;
    fx::settings::Key::create(fx::settings::Scope::User, kDialmarkKey).writeDword("AutoDown", 1);
    hide();
    historic_ = std::make_unique<CHistoricFile>();
    // The history is opened and made known through the global before the tray window starts.
    g_pHistoricFile = historic_.get();
    historic_->Open();
    trayDevices_.clear();
    // The tray window receives the address of this member vector, so the vector must outlive it.
    // The entries are plain pointers, valid as long as deviceList_ keeps the devices.
    for (auto& d : deviceList_) trayDevices_.push_back(d.get());
    // A window of its own (deleted by this dialog), so that the desktop places it as any new window: made as a
    // child turned window it kept the child's position, the screen's corner.
    trayWnd_ = new CAutoConnectWnd(&trayDevices_, services_.drivers);
    trayWnd_->setAttribute(Qt::WA_QuitOnClose, false); // the program ends by its exit command only
    // Queued, so that the tray window's own code has returned before the slot takes the window
    // away.
    connect(trayWnd_, &CAutoConnectWnd::leaveAutomaticMode, this, &CDialmarkDlg::LeaveAutomaticMode,
            Qt::QueuedConnection);
    connect(trayWnd_, &CAutoConnectWnd::exitProgram, this, [this] { OnCommand(55); }, Qt::QueuedConnection);
    trayWnd_->Start();
}

void CDialmarkDlg::LeaveAutomaticMode() {
    if (!trayWnd_) return;
    // Has to come before show(), as setVisible ignores the request while this is 1.
    automaticMode_ = 0;
    show();
    trayWnd_->showMinimized();
    trayWnd_->hide();
    // Deletion waits for the event loop. Clearing the pointer at once lets EnterAutomaticMode
    // create a new window.
    trayWnd_->deleteLater();
    trayWnd_ = nullptr;
    if (historic_) historic_->Close();
    // The global is cleared before the object goes, so it does not dangle.
    g_pHistoricFile = nullptr;
    historic_.reset();
    activateWindow();
}

// Picks the tray window when that runs as a plain window without a tray icon, otherwise the
// dialog. A hidden one stays hidden: in tray mode this has no visible effect.
void CDialmarkDlg::Raise() {
    QWidget* w = trayWnd_ && !trayWnd_->UsesTray() ? static_cast<QWidget*>(trayWnd_) : this;
    if (!w->isVisible()) return;
    w->raise();
    w->activateWindow();
}

void CDialmarkDlg::OnOK() {
    // The file keeps the order the user sees.
    DeviceList ordered;
    for (int item = 0; item < rows_->RowCount(); ++item) {
        CCfgDevice* d = rows_->ItemRow(item)->Device();
        // Moving an entry leaves a null behind, which matches no later row, so a device is moved
        // once. The devices themselves stay in place and the rows' pointers remain valid. A device
        // without a row would be destroyed with the old list.
        for (auto& owned : deviceList_)
            if (owned.get() == d) ordered.push_back(std::move(owned));
    }
    deviceList_ = std::move(ordered);
    SaveDeviceList();
    SaveWindowPlacement();
    // Calls the base directly because the override below would store the placement a second time.
    QDialog::done(QDialog::Accepted);
}

// Unlike OnOK this leaves the list file alone; the destructor writes it, in the unsorted order.
void CDialmarkDlg::done(int result) {
    SaveWindowPlacement();
    QDialog::done(result);
}

// Qt's show() and hide() both come through here; hiding is let through in either mode.
void CDialmarkDlg::setVisible(bool visible) {
    // Started in automatic mode: never shown until the mode is left.
    if (visible && automaticMode_ == 1) return;
    CApplicationMainDlg::setVisible(visible);
}

void CDialmarkDlg::RestoreWindowPlacement() {
    WindowPlacement p;
    // With nothing stored, the size set in OnInitDialog remains.
    if (!ReadWindowPlacement(p)) return;
    if (p.Fill()) {
        QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (screen) setGeometry(screen->availableGeometry());
        return;
    }
    // x2 and y2 lie just outside the window: 100, 100, 740, 460 gives 640 x 360.
    setGeometry(p.x1, p.y1, p.x2 - p.x1, p.y2 - p.y1);
}

void CDialmarkDlg::SaveWindowPlacement() {
    const QRect r = geometry();
    WindowPlacement desktop;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The virtual geometry spans all screens, so a window on a second one is measured against
        // the whole desktop.
        const QRect d = screen->virtualGeometry();
        desktop = {d.left(), d.top(), d.left() + d.width(), d.top() + d.height()};
    }
    // Left plus width is used because QRect::right() is one less, and RestoreWindowPlacement takes
    // the plain difference as the width.
    WriteWindowPlacement(PlacementToStore({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()},
                                          isMaximized(), desktop));
}

// Delete needs a selected row, while A (automatic mode) and H (history) work only without one.
void CDialmarkDlg::OnListKey(QKeyEvent* event) {
    const bool selected = SelectedRow() != nullptr;
    if (selected && event->key() == Qt::Key_Delete) OnCommand(74);
    else if (!selected && event->key() == Qt::Key_A) OnCommand(52);
    else if (!selected && event->key() == Qt::Key_H) OnCommand(53);
}

bool CDialmarkDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            OnCommand(1);
            return true;
        }
        // Navigation keys go on to the list untouched, so that they move the selection.
        if (!isNavigationKey(key->key())) {
            OnListKey(key);
            // These three are swallowed even when OnListKey did nothing, so they do not start the
            // list's search by typed letter. Other letters still reach it.
            if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_A || key->key() == Qt::Key_H) return true;
        }
    }
    if (watched == list_ && event->type() == QEvent::FocusIn) UpdateCommandState();
    return CApplicationMainDlg::eventFilter(watched, event);
}

void CDialmarkDlg::keyPressEvent(QKeyEvent* event) {
    // Return pressed outside the list also connects, instead of going to QDialog, which would
    // press a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnCommand(1);
        return;
    }
    if (event->key() == Qt::Key_F1) {
        fx::help::show(63);
        return;
    }
    CApplicationMainDlg::keyPressEvent(event);
}

bool CDialmarkDlg::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver F1 as an ordinary key press, which keyPressEvent
        // answers with help, rather than try it as a shortcut.
        if (key->key() == Qt::Key_F1) event->accept();
    }
    return CApplicationMainDlg::event(event);
}
