/*
 * Runs the general page of a device's setup: identity, port, line parameters, modem, and the
 * operations that talk to the device. CreateGeneralPage builds the controls and fills them from
 * the record. From then on the kept indices hold the line settings last taken over, while the
 * controls may already show a new choice. CanLeave stores the kept port, speed and stop bits,
 * whereas Finish stores what the controls show. The device operations open a driver on the
 * record's settings and end by keeping or closing the setup link, so the record must be up to date
 * before they start.
 */
#include "comms/setup/ui/CWSetupGeneralPages.h"

#include "comms/devices/CDeviceKVR.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/devices/CSetupLink.h"
#include "comms/setup/ui/AnalyserRestart.h"
#include "comms/setup/ui/SetupDeviceButtons.h"
#include "comms/shell/DeviceRestart.h"
#include "comms/shell/DialmarkPictures.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/clock.h"
#include "platform/comm/port.h"
#include "platform/comm/port_list.h"
#include "comms/setup/SetupGeneral.h"
#include "comms/setup/ui/SetupWidgets.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CImageButton.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkWindows.h"
#include "comms/shell/DialmarkDialogs.h"
#include "comms/shell/FormatText.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/strings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using dmui::text;
using setupui::box;
using setupui::bytes;
using setupui::named;
using setupui::shownText;

// Called before line parameters are changed or searched for, so that no setup link stays open on
// the former settings. Without a current link it does nothing.
void closeSetupLink() {
    if (CSetupLink* link = CSetupLink::Current())
        link->Close();
}

} // namespace

CDetectProgressDlg::CDetectProgressDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CDetectProgressDlg"));
    setWindowTitle(text(370));
    line_ = dmui::label(this, "1252", {});
    auto* cancel = dmui::button(this, "2", 209, 150);
    connect(cancel, &QPushButton::clicked, this, &CDetectProgressDlg::reject);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(line_);
    outer->addWidget(cancel, 0, Qt::AlignHCenter);
}

void CDetectProgressDlg::SetLine(const QString& line) { line_->setText(line); }

CWSetupGeneralFamily::CWSetupGeneralFamily(int family, QWidget* parent) : CWSetupGeneral(parent), family_(family) {
    setObjectName(QStringLiteral("CWSetupGeneral"));
}

// Families other than 6000 and 6004 share topic 90.
int CWSetupGeneralFamily::HelpContext() const {
    switch (family_) {
    case 6000: return 73;
    case 6004: return 72;
    default: return 90;
    }
}

// Speed, parity, stop bits, half duplex, detection and modem controls are created only when
// hasLine() holds, so code that touches them must test hasLine() first. The object names are the
// control ids by which LoadTexts and findChild reach them.
void CWSetupGeneralFamily::build() {
    auto* outer = new QVBoxLayout(this);
    auto* identity = new QGridLayout;
    group_ = named<QComboBox>(this, 1011);
    group_->setEditable(true);
    group_->setInsertPolicy(QComboBox::InsertAlphabetically);
    group_->lineEdit()->setMaxLength(23);
    identifier_ = named<QLineEdit>(this, 1015);
    identifier_->setMaxLength(22);
    type_ = named<QComboBox>(this, 1012);
    type_->setEnabled(false);
    address_ = named<QLineEdit>(this, 1014);
    address_->setMaxLength(3);
    // The validator admits an empty field and numbers up to 999; toInt() later reads the empty
    // field as 0. Any narrower range has to come from CheckIdentity.
    address_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), address_));
    description_ = named<QPlainTextEdit>(this, 1172);
    description_->setMaximumHeight(60);
    const std::pair<const char*, QWidget*> rows[] = {{"1021", group_}, {"1009", identifier_}, {"1008", type_},
                                                     {"1010", address_}, {"1013", description_}};
    int r = 0;
    for (const auto& [labelId, w] : rows) {
        identity->addWidget(dmui::label(this, labelId, {}), r, 0);
        identity->addWidget(w, r++, 1);
    }
    outer->addLayout(identity);

    auto* line = named<QGroupBox>(this, 1158);
    auto* grid = new QGridLayout(line);
    port_ = named<QComboBox>(line, 1024);
    grid->addWidget(dmui::label(line, "1017", {}), 0, 0);
    grid->addWidget(port_, 0, 1);
    // Row 0 of this grid is taken by the port, so the count starts again at 1.
    r = 1;
    if (hasLine()) {
        speed_ = named<QComboBox>(line, 1023);
        for (int s : FamilySpeeds(family_))
            speed_->addItem(QString::number(s));
        parity_ = named<QComboBox>(line, 1029);
        // The list position is the parity code stored in the record, so the order of these texts
        // matters: position 1 shows text 272 and is stored as Parity 1. DetectDevice relies on the
        // same offset from 271.
        for (int t = 271; t <= 273; ++t)
            parity_->addItem(text(t));
        stop_ = named<QComboBox>(line, 1027);
        stop_->addItems({QStringLiteral("1"), QStringLiteral("2")});
        const std::pair<const char*, QComboBox*> lists[] = {{"1016", speed_}, {"1022", parity_}, {"1020", stop_}};
        for (const auto& [labelId, w] : lists) {
            grid->addWidget(dmui::label(line, labelId, {}), r, 0);
            grid->addWidget(w, r++, 1);
            // The activated signal comes from the user's choice only. Filling the lists with
            // setCurrentIndex, as selectParams does, therefore starts no exchange with the device.
            connect(w, &QComboBox::activated, this, &CWSetupGeneralFamily::OnLineParameterChanged);
        }
        halfDuplex_ = named<QCheckBox>(line, 1233);
        grid->addWidget(halfDuplex_, r++, 0, 1, 2);
        detect_ = new CImageButton(line);
        detect_->setObjectName(QStringLiteral("1153"));
        detect_->LoadBitmaps(171);
        grid->addWidget(detect_, 0, 2);
        connect(detect_, &QPushButton::clicked, this, &CWSetupGeneralFamily::DetectDevice);
        modem_ = named<QCheckBox>(line, 1159);
        grid->addWidget(modem_, r++, 0, 1, 2);
        connect(modem_, &QCheckBox::clicked, this, &CWSetupGeneralFamily::OnModemClicked);
    }
    phone_ = named<QLineEdit>(line, 1025);
    phone_->setMaxLength(20);
    init_ = named<QLineEdit>(line, 1026);
    init_->setMaxLength(35);
    grid->addWidget(dmui::label(line, "1018", {}), r, 0);
    grid->addWidget(phone_, r++, 1);
    grid->addWidget(dmui::label(line, "1019", {}), r, 0);
    grid->addWidget(init_, r++, 1);
    outer->addWidget(line);
    if (family_ == 6000 || family_ == 6002) {
        struct Button {
            int id, picture, caption;
            void (CWSetupGeneralFamily::*slot)();
        };
        const Button all[] = {{1160, 187, 348, &CWSetupGeneralFamily::OnSetClock},
                              {1161, 271, 480, &CWSetupGeneralFamily::OnChangePassword},
                              {1163, 277, 502, &CWSetupGeneralFamily::OnChangePin},
                              {1164, 267, 601, &CWSetupGeneralFamily::OnSetupAlarms},
                              {1165, 322, 629, &CWSetupGeneralFamily::OnSetupGprs},
                              {1166, 329, 660, &CWSetupGeneralFamily::OnResetDevice}};
        auto* row = new QHBoxLayout;
        for (const Button& b : all) {
            // The table is in ascending id order, so family 6002 gets 1160 and 1161 and the loop
            // can stop at 1163.
            if (family_ == 6002 && b.id > 1161)
                break;
            auto* button = new CImageButton(this);
            button->setObjectName(QString::number(b.id));
            button->LoadBitmaps(b.picture);
            button->SetText(2, text(b.caption));
            connect(button, &QPushButton::clicked, this, b.slot);
            row->addWidget(button);
        }
        row->addStretch();
        outer->addLayout(row);
    }
    outer->addStretch();

    connect(port_, &QComboBox::activated, this, &CWSetupGeneralFamily::OnPortChanged);
    connect(phone_, &QLineEdit::textEdited, this, &CWSetupGeneralFamily::OnPhoneNumberChanged);
    if (family_ == 6002 || family_ == 6001)
        connect(address_, &QLineEdit::editingFinished, this, &CWSetupGeneralFamily::OnAddressKillFocus);
}

bool CWSetupGeneralFamily::LoadTexts() {
    const std::pair<int, int> labels[] = {{1021, 223}, {1008, 225}, {1009, 224}, {1010, 226}, {1013, 378},
                                          {1017, 232}, {1016, 227}, {1022, 231}, {1020, 228}, {1158, 343},
                                          {1018, 230}, {1019, 233}, {1153, 340}, {1159, 347}, {1233, 511}};
    // The list is the same for all families, so without a line setCaption is also called for ids
    // whose controls were not built.
    for (const auto& [control, t] : labels)
        setupui::setCaption(*this, control, text(t));
    return true;
}

void CWSetupGeneralFamily::FillPortList() {
    // The system's lines under the COM numbers that reach them (a line none reaches yet under the free number
    // that a choice maps to it), then the other numbers that open now (the Ports key may name any line).
    struct Entry {
        // toMap holds the path of a line that still needs its COM number written to the Ports key;
        // it is empty when the number already reaches the line.
        int comm;
        QString text, toMap;
    };
    std::vector<Entry> entries;
    const std::vector<int> openable = OpenablePorts();
    for (const fx::comm::ComChoice& c : fx::comm::comChoices(openable)) {
        QString t = QStringLiteral("COM%1   %2").arg(c.comm).arg(QString::fromStdString(c.path));
        if (!c.description.empty()) t += QStringLiteral(" (%1)").arg(QString::fromStdString(c.description));
        entries.push_back({c.comm, t, c.mapped ? QString() : QString::fromStdString(c.path)});
    }
    // Numbers already listed above are skipped, so a COM number appears once.
    for (int n : openable)
        if (std::none_of(entries.begin(), entries.end(), [n](const Entry& e) { return e.comm == n; })) {
            // A number the Ports key maps by hand (a pseudo-terminal, say) shows the line it reaches.
            QString t = QStringLiteral("COM%1").arg(n);
            // COM numbers count from 1 and the ttyS devices from 0, so COM3 stands for /dev/ttyS2
            // by default. The path is shown only where it differs from that default.
            if (const std::string path = fx::comm::comPortPath(n); path != "/dev/ttyS" + std::to_string(n - 1))
                t += QStringLiteral("   %1").arg(QString::fromStdString(path));
            entries.push_back({n, t, {}});
        }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.comm < b.comm; });
    // ports_ and the combo box are filled in step: position i of the list is COM number ports_[i],
    // and the item's data is the path still to be mapped. Sorting or inserting in one of them
    // alone would select the wrong port.
    ports_.clear();
    port_->clear();
    for (const Entry& e : entries) {
        ports_.push_back(e.comm);
        port_->addItem(e.text, e.toMap);
    }
}

// Fills the page in a fixed order: the controls must exist before texts and ports are loaded, and
// the port list must be filled before the record's port is looked up in it. A port that does not
// open brings a warning box while the page is being created.
int CWSetupGeneralFamily::CreateGeneralPage(QWidget* host, CCfgDevice* device, std::vector<std::string>* names) {
    CWSetupGeneral::CreateGeneralPage(host, device, names);
    setParent(host);
    hide();
    build();
    LoadTexts();
    FillPortList();
    for (const auto& g : g_GroupNames)
        if (group_->findText(shownText(g)) < 0)
            group_->addItem(shownText(g));
    group_->model()->sort(0);
    type_->addItem(shownText(device->GetType()));

    address_->setText(QString::number(device->GetAddress()));
    group_->setCurrentText(shownText(device->GetGroup()));
    identifier_->setText(shownText(device->GetName()));
    description_->setPlainText(shownText(device->GetDescription()));

    const CCfgDeviceCommPar& par = device->CommPar();
    const auto found = std::find(ports_.begin(), ports_.end(), par.Comm);
    if (found != ports_.end()) {
        // The kept port is a position in ports_, not a COM number. With ports 1, 4 and 7 and COM9
        // in the record, position 1 is kept and the warning names COM4.
        keptPort_ = static_cast<int>(found - ports_.begin());
    } else {
        // The record's port does not open: the second port is proposed, or the only one there is.
        keptPort_ = ports_.size() > 1 ? 1 : 0;
        const std::string name = ports_.empty() ? std::string() : "COM" + std::to_string(ports_[keptPort_]);
        box(FormatText(402, {name}), fx::messages::Kind::Warning);
    }
    // With no port at all nothing is selected. keptPort_ is then 0, which keptParams finds out of
    // range, so the record's own COM number survives.
    port_->setCurrentIndex(ports_.empty() ? -1 : keptPort_);
    phone_->setText(shownText(par.PhoneNumber));
    init_->setText(shownText(par.InitString));
    if (hasLine()) {
        // findText gives -1 for a value the list lacks; the maximum turns that into the first
        // entry. A stored speed the family does not offer is thus replaced by the first one
        // offered.
        keptStop_ = std::max(0, stop_->findText(QString::number(par.StopBits)));
        keptSpeed_ = std::max(0, speed_->findText(QString::number(par.Speed)));
        keptParity_ = par.Parity >= 0 && par.Parity <= 2 ? par.Parity : 0;
        stop_->setCurrentIndex(keptStop_);
        speed_->setCurrentIndex(keptSpeed_);
        parity_->setCurrentIndex(keptParity_);
        modem_->setChecked(par.PhoneActive);
        halfDuplex_->setChecked(par.EnableHalfDuplex);
        // The lock is read once here and must be known before enableLine, which applies it. It
        // also disables the clock and password buttons, where the family has them.
        locked_ = LineSettingsLocked();
        enableLine();
        if (locked_)
            for (const char* name : {"1160", "1161"})
                if (QWidget* b = findChild<QWidget*>(QString::fromLatin1(name)))
                    b->setEnabled(false);
        phone_->setEnabled(par.PhoneActive);
    }
    if (names) {
        // The device's own name leaves the caller's list, so a check against names in use does not
        // meet the device itself. Only the first match goes: a second entry of the same name still
        // counts as taken.
        const auto own = std::find(names->begin(), names->end(), device->GetName());
        if (own != names->end())
            names->erase(own);
    }
    return 1;
}

// The modem state is applied first and the lock last, because the lock must win: with the modem
// box cleared, the first loop would otherwise enable the parameters of a locked line. The port
// stays selectable with a modem, and the lock leaves the initialisation string alone. phone_ is
// switched by the callers that change the modem state.
void CWSetupGeneralFamily::enableLine() {
    if (!hasLine())
        return;
    const bool modem = modem_->isChecked();
    init_->setEnabled(modem);
    for (QWidget* w : {static_cast<QWidget*>(parity_), static_cast<QWidget*>(speed_), static_cast<QWidget*>(stop_),
                       static_cast<QWidget*>(detect_)})
        w->setEnabled(!modem);
    if (locked_)
        for (QWidget* w : {static_cast<QWidget*>(parity_), static_cast<QWidget*>(speed_),
                           static_cast<QWidget*>(stop_), static_cast<QWidget*>(port_), static_cast<QWidget*>(detect_)})
            w->setEnabled(false);
}

void CWSetupGeneralFamily::OnModemClicked() {
    phone_->setEnabled(modem_->isChecked());
    enableLine();
}

void CWSetupGeneralFamily::OnPhoneNumberChanged() { enableLine(); }

namespace {

// Opening may yield an empty key, which readers must test for; creating is meant for writing, so
// merely looking up a value does not add the key.
fx::settings::Key portsKey(bool create) {
    const std::string path = std::string(kDialmarkKey) + "\\Ports";
    return create ? fx::settings::Key::create(fx::settings::Scope::User, path)
                  : fx::settings::Key::open(fx::settings::Scope::User, path);
}

} // namespace

void CWSetupGeneralFamily::OnPortChanged() {
    // A line that no COM number reached takes the number it was offered under, in the Ports key: at once, as
    // the page's device operations reach the line by its number; Cancel puts the key back.
    const int i = port_->currentIndex();
    if (const QString path = port_->currentData().toString(); i >= 0 && i < static_cast<int>(ports_.size()) &&
                                                                !path.isEmpty()) {
        const int comm = ports_[static_cast<size_t>(i)];
        // Only the first mapping of a number records what the key held, so a later one cannot
        // overwrite the original value. An empty optional means there was no value, and Discard
        // then deletes the entry.
        if (!mappedBefore_.count(comm)) {
            const fx::settings::Key key = portsKey(false);
            mappedBefore_[comm] = key ? key.readString("COM" + std::to_string(comm)) : std::nullopt;
        }
        fx::comm::mapComPort(comm, path.toStdString());
        // The number now reaches the line, so choosing this item again must not map it a second
        // time.
        port_->setItemData(i, QString());
    }
    // keepControls has to come first: CanLeave stores the kept port, and in the other order the
    // record would still get the previous one. If the identity is refused, CanLeave writes
    // nothing.
    keepControls();
    CanLeave();
}

// Starts from the record, so settings without a control here are carried over unchanged. Port,
// speed, stop bits and parity come from the kept positions; the modem, half duplex, phone and
// initialisation values are read straight from their controls.
CCfgDeviceCommPar CWSetupGeneralFamily::keptParams() const {
    CCfgDeviceCommPar p = m_pDevice->CommPar();
    if (keptPort_ >= 0 && keptPort_ < static_cast<int>(ports_.size()))
        p.Comm = ports_[keptPort_];
    if (!hasLine()) {
        // Without line controls the device is treated as reached by telephone: the line parameters
        // are zero and the phone is active.
        p.Speed = p.StopBits = p.Parity = p.DataBits = 0;
        p.PhoneActive = true;
        p.EnableHalfDuplex = false;
        p.PhoneNumber = bytes(phone_->text());
        p.InitString = bytes(init_->text());
        return p;
    }
    p.Speed = speed_->itemText(keptSpeed_).toInt();
    p.StopBits = stop_->itemText(keptStop_).toInt();
    p.Parity = keptParity_;
    p.DataBits = 8;
    p.EnableHalfDuplex = halfDuplex_->isChecked();
    p.PhoneActive = modem_->isChecked();
    p.PhoneNumber = bytes(phone_->text());
    p.InitString = bytes(init_->text());
    return p;
}

// Lays the present choices over the kept settings. If speed 9600 is kept but 19200 is selected,
// keptParams gives 9600 and this gives 19200. A port position outside the list leaves the kept
// port.
CCfgDeviceCommPar CWSetupGeneralFamily::controlParams() const {
    CCfgDeviceCommPar p = keptParams();
    if (port_->currentIndex() >= 0 && port_->currentIndex() < static_cast<int>(ports_.size()))
        p.Comm = ports_[port_->currentIndex()];
    if (hasLine()) {
        p.Speed = speed_->currentText().toInt();
        p.StopBits = stop_->currentText().toInt();
        p.Parity = std::max(0, parity_->currentIndex());
    }
    return p;
}

// Makes the shown choices the kept ones. A caller that still needs the former settings must take
// keptParams() before this.
void CWSetupGeneralFamily::keepControls() {
    keptPort_ = port_->currentIndex();
    if (hasLine()) {
        keptSpeed_ = speed_->currentIndex();
        keptStop_ = stop_->currentIndex();
        keptParity_ = std::max(0, parity_->currentIndex());
    }
}

// Shows the given settings and takes them over as kept. A COM number missing from the list leaves
// the port selection as it is; an unknown speed or stop bit value selects the first entry.
void CWSetupGeneralFamily::selectParams(const CCfgDeviceCommPar& par) {
    const auto found = std::find(ports_.begin(), ports_.end(), par.Comm);
    if (found != ports_.end())
        port_->setCurrentIndex(static_cast<int>(found - ports_.begin()));
    if (hasLine()) {
        stop_->setCurrentIndex(std::max(0, stop_->findText(QString::number(par.StopBits))));
        speed_->setCurrentIndex(std::max(0, speed_->findText(QString::number(par.Speed))));
        parity_->setCurrentIndex(par.Parity);
    }
    keepControls();
}

// Returns 0 when the identity is accepted, otherwise the number of the text that was just shown.
// Callers only test for non-zero and need no message of their own.
int CWSetupGeneralFamily::checkFields() {
    const GeneralIdentity id{bytes(group_->currentText()), bytes(identifier_->text()), address_->text().toStdString()};
    const int refused = CheckIdentity(id, names_ ? *names_ : std::vector<std::string>{}, family_);
    if (refused)
        box(GetResourceSource()->LoadText(refused));
    return refused;
}

// Stores the page for a device operation or a change of page. A refused identity returns 0 before
// the first write, so the record is not left half changed. The description is not stored here but
// in Finish.
int CWSetupGeneralFamily::CanLeave() {
    if (checkFields())
        return 0;
    m_pDevice->SetAddress(address_->text().toInt());
    m_pDevice->SetName(bytes(identifier_->text()));
    m_pDevice->SetGroup(bytes(group_->currentText()));
    CCfgDeviceCommPar p = keptParams();
    if (hasLine())
        p.Parity = std::max(0, parity_->currentIndex());
    m_pDevice->SetCommPar(p);
    return 1;
}

int CWSetupGeneralFamily::Finish() {
    if (checkFields())
        return 0;
    keepControls();
    m_pDevice->SetAddress(address_->text().toInt());
    m_pDevice->SetGroup(bytes(group_->currentText()));
    m_pDevice->SetName(bytes(identifier_->text()));
    // The editor has no length limit of its own, so the description is cut to 64 characters here.
    m_pDevice->SetDescription(bytes(description_->toPlainText().left(64)));
    m_pDevice->SetCommPar(controlParams());
    finalName_ = m_pDevice->GetName();
    return 1;
}

// Undoes only the port mappings made at once by OnPortChanged; the record is not touched. A number
// that had a value gets it back, and one that had none loses its entry, provided the key can be
// opened. Clearing the notes makes a second call harmless to later changes of the key.
void CWSetupGeneralFamily::Discard() {
    for (const auto& [comm, before] : mappedBefore_) {
        const std::string name = "COM" + std::to_string(comm);
        if (before)
            portsKey(true).writeString(name, *before);
        else if (const fx::settings::Key key = portsKey(false))
            key.deleteValue(name);
    }
    mappedBefore_.clear();
}

// The signal also comes when the field is left unchanged, so the address is compared with the
// record to avoid a needless exchange with the device.
void CWSetupGeneralFamily::OnAddressKillFocus() {
    if (address_->text().toInt() != m_pDevice->GetAddress())
        OnLineParameterChanged();
}

// With a modem the choice is not sent to the device, and busy_ stops a second exchange from
// starting during the first. Whichever way the change failed, the user is offered a search.
void CWSetupGeneralFamily::OnLineParameterChanged() {
    if (!hasLine() || modem_->isChecked() || busy_)
        return;
    if (ApplyLineParameters())
        return;
    if (fx::messages::askYesNo(GetResourceSource()->LoadText(355), GetResourceSource()->LoadText(207)))
        DetectDevice();
}

// Asks the device to change from the kept settings to the chosen ones over the direct line. It
// returns true only for result 0; result 355 and other refusals both return false but leave
// different settings in the record.
bool CWSetupGeneralFamily::ApplyLineParameters() {
    busy_ = true;
    closeSetupLink();
    fx::messages::Busy wait;
    // The former settings must be read before keepControls moves the kept positions. If 9600 was
    // kept and 19200 is chosen, old holds 9600 and next 19200; read afterwards, both would hold
    // 19200. Phone, initialisation string and modem are cleared in both.
    CCfgDeviceCommPar old = keptParams();
    old.PhoneNumber.clear();
    old.InitString.clear();
    old.PhoneActive = false;
    keepControls();
    CCfgDeviceCommPar next = keptParams();
    next.PhoneNumber.clear();
    next.InitString.clear();
    next.PhoneActive = false;
    const int nextAddress = address_->text().toInt();
    // The device still works with the former settings, so the record must describe them when the
    // change is sent. A family without an apply function ends like result 355.
    m_pDevice->SetCommPar(old);
    const GeneralLineOps ops = LineOps(family_);
    const int result = ops.apply ? ops.apply(*m_pDevice, next, nextAddress) : 355;
    busy_ = false;
    if (result == 0) {
        selectParams(next);
        m_pDevice->SetCommPar(next);
        // For family 6000 the new address is not taken into the record at this point.
        if (family_ != 6000)
            m_pDevice->SetAddress(nextAddress);
        return true;
    }
    if (result != 355) {
        // The device refused the change outright: it keeps, and the record keeps, the old settings.
        box(GetResourceSource()->LoadText(result));
        return false;
    }
    // Result 355 stores the chosen settings although the change was not confirmed. No box appears
    // here because the caller puts text 355 in its question.
    m_pDevice->SetCommPar(next);
    return false;
}

// Searches for the line parameters at which the device answers, with a window that shows each try
// and can cancel. busy_ is set before the window opens, because events are still handled during
// the search.
void CWSetupGeneralFamily::DetectDevice() {
    if (busy_ || !hasLine())
        return;
    busy_ = true;
    CDetectProgressDlg progress(this);
    progress_ = &progress;
    // The search runs beside the event loop; nothing but its Cancel may act on the record meanwhile.
    progress.setWindowModality(Qt::ApplicationModal);
    progress.show();
    closeSetupLink();
    // CanLeave brings the address and identity into the record, and only then are the shown
    // choices kept. The search starts from those, with the selected port or, if none is selected,
    // the record's.
    CanLeave();
    keepControls();
    CCfgDeviceCommPar start = keptParams();
    start.Comm = port_->currentIndex() >= 0 && port_->currentIndex() < static_cast<int>(ports_.size())
                     ? ports_[port_->currentIndex()]
                     : m_pDevice->CommPar().Comm;
    m_pDevice->SetCommPar(start);

    DetectHooks hooks;
    hooks.stop = &progress.StopToken();
    // The hooks are called from the search, so they touch no widget directly: the finished line is
    // copied into a queued call that the window's own thread carries out.
    hooks.progress = [&progress](int speed, int parity) {
        const QString line = QString::fromStdString(
            FormatText(371, {int64_t{speed}, GetResourceSource()->LoadText(271 + parity)}));
        QMetaObject::invokeMethod(&progress, [&progress, line] { progress.SetLine(line); }, Qt::QueuedConnection);
    };
    hooks.foreign = [this] {
        // The pair is read while the hook runs and copied into the queued call, so the box shows
        // this device even if another is met before it opens.
        const auto [a, b] = LastForeignDevice();
        QMetaObject::invokeMethod(this, [a, b] { box(FormatText(5084, {a, b}), fx::messages::Kind::Warning); },
                                  Qt::QueuedConnection);
    };
    DetectResult result = DetectResult::NotFound;
    RunBesideEventLoop([&] { result = DetectLine(*m_pDevice, family_, hooks); });
    QCoreApplication::sendPostedEvents(&progress); // the last try's line, before the window goes
    // A foreign device met on the last tries is told before the result, not over its box.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    progress_ = nullptr;
    progress.hide();
    busy_ = false;
    switch (result) {
    case DetectResult::Found:
        // A successful search leaves address and settings in the record, and the controls follow
        // it. In the other cases the controls stay as they were.
        address_->setText(QString::number(m_pDevice->GetAddress()));
        selectParams(m_pDevice->CommPar());
        break;
    case DetectResult::NotFound:
        box(GetResourceSource()->LoadText(5017));
        break;
    case DetectResult::Cancelled:
        box(GetResourceSource()->LoadText(372), fx::messages::Kind::Information);
        break;
    }
}

// Returns a driver ready for use, or null. An open setup link is reused without connecting again;
// otherwise the driver makes its own connection. Callers end quietly on null, so they have nothing
// to close.
std::unique_ptr<CDevice> CWSetupGeneralFamily::openDriver() {
    CSetupLink* setup = CSetupLink::Current();
    CLink* open = setup ? setup->Link() : nullptr;
    std::unique_ptr<CDevice> driver;
    if (family_ == 6000) {
        if (open)
            return std::make_unique<CDeviceKVR>(*m_pDevice, *open);
        driver = std::make_unique<CDeviceKVR>(*m_pDevice);
    } else if (const SetupDriverFactory factory = SetupDriver(family_)) {
        driver = factory(*m_pDevice, open);
        if (!driver || open)
            return driver;
    } else {
        return nullptr;
    }
    // Only 1 counts as connected. A failed attempt is disconnected before the driver is dropped.
    if (driver->Connect(1) != 1) {
        driver->Disconnect(true);
        return nullptr;
    }
    return driver;
}

// Ends an operation but leaves the connection for the next one. For family 6000 the ownership of a
// newly opened link must pass to the setup link before the driver disconnects.
void CWSetupGeneralFamily::keepLink(CDevice& driver) {
    CSetupLink* setup = CSetupLink::Current();
    // The link the driver opened becomes the setup link.
    if (setup && family_ == 6000 && KvrFamily().ownedLink)
        setup->Adopt(std::move(KvrFamily().ownedLink), &KvrFamily().link);
    driver.Disconnect(false);
    ApplyDisconnectTimer();
}

// Ends an operation together with its connection, so the next openDriver has to connect afresh.
void CWSetupGeneralFamily::closeLink(CDevice& driver) {
    driver.Disconnect(true);
    if (CSetupLink* setup = CSetupLink::Current())
        setup->Close();
}

// Connects and asks the device inside a wait that can be cancelled, then opens the clock dialog.
// The variables are declared outside because the wait's function fills them by reference.
void CWSetupGeneralFamily::OnSetClock() {
    fx::messages::Busy wait;
    CanLeave();
    std::unique_ptr<CDevice> driver;
    DeviceDialog kind = DeviceDialog::Clock;
    bool answered = true, cancelled = false;
    {
        CSetupDeviceDialogScope busy(CSetupLink::Current());
        cancelled = !RunDeviceWait(window(), DeviceWaitText(5244, m_pDevice), [&] {
            driver = openDriver();
            if (!driver || family_ != 6000)
                return;
            uint8_t reply[256] = {};
            answered = driver->SendCommand("SET", reply, 7000);
            // A missing first answer is tried once more after a short pause; only a second failure
            // counts as unanswered.
            if (!answered) {
                KvrPause(*KvrFamily().link, 100);
                answered = driver->SendCommand("SET", reply, 7000);
            }
            // The six characters from position 3 of the reply are read as a number: "000015" gives
            // 15 and selects the dialog with change dates, "000014" keeps the plain clock dialog.
            if (answered && AsciiToInt(std::string_view(reinterpret_cast<const char*>(reply) + 3, 6)) >= 15)
                kind = DeviceDialog::ClockWithChangeDates;
        });
    }
    if (!driver)
        return;
    // The link is closed before the box opens, so it is not held while the user reads. A cancelled
    // wait ends without a message.
    if (!answered || cancelled) {
        closeLink(*driver);
        if (!cancelled)
            box(setupui::deviceFailureText(*m_pDevice, 5150));
        return;
    }
    {
        CSetupDeviceDialogScope busy(CSetupLink::Current());
        RunDeviceDialog(kind, *driver, *m_pDevice, m_pHost);
    }
    keepLink(*driver);
}

void CWSetupGeneralFamily::OnChangePassword() {
    fx::messages::Busy wait;
    CanLeave();
    auto driver = openDriver();
    if (!driver)
        return;
    // Family 6000 must answer RPS before the password dialog may open. Without an answer the link
    // is kept and only a message appears.
    if (family_ == 6000) {
        uint8_t reply[256] = {};
        if (!driver->SendCommand("RPS", reply, 2000)) {
            keepLink(*driver);
            box(GetResourceSource()->LoadText(5045));
            return;
        }
    }
    DeviceDialogResult r;
    {
        CSetupDeviceDialogScope busy(CSetupLink::Current());
        r = RunDeviceDialog(family_ == 6000 ? DeviceDialog::KvrPassword : DeviceDialog::MrxdPassword, *driver,
                            *m_pDevice, m_pHost);
    }
    // The choice to remember the password is stored only after a successful change, and for family
    // 6000 alone.
    if (family_ == 6000 && r.ok) {
        m_pDevice->Download().SetSaveWritePassword(r.remember);
        box(GetResourceSource()->LoadText(322), fx::messages::Kind::Information);
    }
    keepLink(*driver);
}

void CWSetupGeneralFamily::OnChangePin() {
    fx::messages::Busy wait;
    CanLeave();
    auto driver = openDriver();
    if (!driver)
        return;
    uint8_t reply[256] = {};
    // The result is not tested: the buffer is zeroed, so silence gives an empty text, which
    // matches neither refusal below, and the dialog opens.
    driver->SendCommand("RTE", reply, 7000);
    const std::string text(reinterpret_cast<const char*>(reply));
    // The start position is limited to the text's length because compare throws beyond it. A reply
    // is refused if "NO GSM" stands from position 4 or if the two characters from position 3 read
    // as 20.
    if (text.compare(std::min<size_t>(4, text.size()), 6, "NO GSM") == 0 ||
        (text.size() >= 5 && AsciiToInt(std::string_view(text).substr(3, 2)) == 20)) {
        keepLink(*driver);
        box(GetResourceSource()->LoadText(5057));
        return;
    }
    {
        CSetupDeviceDialogScope busy(CSetupLink::Current());
        RunDeviceDialog(m_pDevice->CommPar().PhoneActive ? DeviceDialog::PinModem : DeviceDialog::Pin232, *driver,
                        *m_pDevice, m_pHost);
    }
    closeLink(*driver);
}

void CWSetupGeneralFamily::OnSetupAlarms() { optionDialog(4, 5085, DeviceDialog::Alarms); }

void CWSetupGeneralFamily::OnSetupGprs() { optionDialog(7, 5098, DeviceDialog::Gprs); }

// Opens a dialog for an option the hardware must have. If the driver is not a CDeviceKVR, has no
// hardware data or lacks the option bit, the message appears and the link stays open; after the
// dialog it is closed.
void CWSetupGeneralFamily::optionDialog(int optionBit, int missingText, DeviceDialog kind) {
    fx::messages::Busy wait;
    CanLeave();
    auto driver = openDriver();
    if (!driver)
        return;
    auto* kvr = dynamic_cast<CDeviceKVR*>(driver.get());
    if (!kvr || !kvr->Hardware() || !kvr->Hardware()->OptionBit(optionBit)) {
        keepLink(*driver);
        box(GetResourceSource()->LoadText(missingText));
        return;
    }
    {
        CSetupDeviceDialogScope busy(CSetupLink::Current());
        RunDeviceDialog(kind, *driver, *m_pDevice, nullptr);
    }
    closeLink(*driver);
}

// Unlike the other operations this does not call CanLeave, so it works with the settings already
// in the record. The link is closed whether or not the restart succeeded.
void CWSetupGeneralFamily::OnResetDevice() {
    auto driver = openDriver();
    if (!driver)
        return;
    fx::messages::Busy wait;
    AnalyserRestart restart(this, "CResetWaitDlg");
    if (!restartDevice(*driver, restart))
        box(GetResourceSource()->LoadText(5213));
    closeLink(*driver);
}

// Returns false when the caller should report failure. With any of bits 16 to 18 the reboot is
// followed by the helper, and only GaveUp counts as failure.
bool CWSetupGeneralFamily::restartDevice(CDevice& driver, AnalyserRestart& restart) {
    auto* kvr = dynamic_cast<CDeviceKVR*>(&driver);
    if (kvr && kvr->Hardware() && kvr->Hardware()->AnyOfBits16To18()) {
        // A failed redial: the driver has said why.
        return restart.followReboot(driver, *m_pDevice, m_pHost, true) != AnalyserRestart::Outcome::GaveUp;
    }
    uint8_t reply[256] = {};
    // The answer to INI is ignored; success is judged by whether the device reports its version
    // after the wait. If the wait ends early through Cancel, the version is not asked for.
    driver.SendCommand("INI", reply, 7000);
    if (!RestartWait(4000, [&restart] { return restart.cancelled(); }))
        return false;
    return restart.pollVersion(driver);
}
