/*
 * Ties a setup page to its surroundings: the shared setup link, the hosting window and the
 * keyboard. CreatePage has to run before Enter and Escape have an effect, since OnOK and OnCancel
 * do nothing without a host. The link is looked up through CSetupLink::Current at each use and not
 * kept in the page, so a link closed elsewhere leaves no stale pointer here.
 */
#include "comms/setup/ui/CWSetup.h"

#include "comms/devices/CSetupLink.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/setup/ui/SetupWidgets.h"
#include "comms/shell/CImageButton.h"
#include "comms/shell/CResourceSource.h"
#include "platform/help.h"
#include "platform/strings.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

#include <QKeyEvent>
#include <QMetaObject>

CWSetup::CWSetup(QWidget* parent) : QWidget(parent), m_nDisconnectTimer(ReadDisconnectTimer()) {}

CWSetup::~CWSetup() {
    // A derived page must clear the flag before this runs, or replacing it closes the link its
    // dialog still uses.
    if (CSetupLink* link = CSetupLink::Current(); link && m_bClosesLinkOnDestroy)
        link->Close();
}

int CWSetup::CreatePage(QWidget* host, CCfgDevice* device) {
    m_pHost = host;
    m_pDevice = device;
    return 1;
}

int CWSetup::Finish() {
    if (CSetupLink* link = CSetupLink::Current())
        link->Close();
    return 1;
}

int CWSetup::CanLeave() { return 1; }

void CWSetup::ApplyDisconnectTimer() {
    if (CSetupLink* link = CSetupLink::Current())
        link->ApplyDisconnectTimer(m_nDisconnectTimer);
}

void CWSetup::OnOK() {
    // The slot is found by name at run time: a host that renames it still compiles, but Enter
    // stops working.
    if (m_pHost)
        QMetaObject::invokeMethod(m_pHost, "OnOK");
}

void CWSetup::OnCancel() {
    if (m_pHost)
        QMetaObject::invokeMethod(m_pHost, "OnCancel");
}

void CWSetup::OnHelp() {
    if (const int topic = HelpContext())
        fx::help::show(topic);
}

void CWSetup::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnOK();
        break;
    case Qt::Key_Escape:
        OnCancel();
        break;
    case Qt::Key_F1:
        OnHelp();
        break;
    default:
        QWidget::keyPressEvent(event);
        // Returns before accept(), so an unhandled key can still travel on to the parent widget.
        return;
    }
    event->accept();
}

int CWSetupGeneral::CreateGeneralPage(QWidget* host, CCfgDevice* device, std::vector<std::string>* names) {
    names_ = names;
    return CWSetup::CreatePage(host, device);
}

int CWSetupGeneral::Finish() {
    if (m_pDevice)
        finalName_ = m_pDevice->GetName();
    return 1;
}

namespace setupui {

QString shownText(const std::string& b) { return QString::fromStdString(fx::strings::cp1252ToUtf8(b)); }

std::string bytes(const QString& text) { return fx::strings::utf8ToCp1252(text.toStdString()); }

void box(const std::string& message, fx::messages::Kind kind) {
    fx::messages::show(message, GetResourceSource()->LoadText(207), kind);
}

std::string deviceFailureText(const CCfgDevice& device, int cause) {
    return DeviceFailureText(device, cause);
}

void setCaption(QWidget& page, int control, const QString& t) {
    // An absent control gives null, every cast then fails and the call does nothing. CImageButton
    // is tested before its base QAbstractButton, which would otherwise catch it.
    QWidget* w = page.findChild<QWidget*>(QString::number(control));
    if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(t);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(t);
    else if (auto* b = qobject_cast<CImageButton*>(w))
        b->SetText(2, t);
    else if (auto* a = qobject_cast<QAbstractButton*>(w))
        a->setText(t);
}

} // namespace setupui
