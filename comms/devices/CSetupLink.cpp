/*
 * Owns the link shared during device setup and closes it after an idle time. The newest object is
 * the current one, reached through a file-wide pointer. Pages hand over their link with
 * KeepFamilyLink, which also rearms the countdown; Tick, OK, Cancel and the destructor all end in
 * Close.
 */
#include "comms/devices/CSetupLink.h"

#include "comms/devices/CKvrFamily.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/settings.h"

namespace {
CSetupLink* g_current = nullptr;
}

CSetupLink::CSetupLink() : previous_(g_current) {
    g_current = this;
    timer_.onTimeout([this] { Tick(); });
}

CSetupLink::~CSetupLink() {
    // The timer's callback uses this object, so it stops before anything is torn down.
    timer_.stop();
    Close();
    if (g_current == this)
        g_current = previous_;
}

CSetupLink* CSetupLink::Current() { return g_current; }

CLink* CSetupLink::OpenLink() {
    CLink* link = g_current ? g_current->Link() : nullptr;
    return link && link->IsOpen() ? link : nullptr;
}

void CSetupLink::KeepFamilyLink(std::unique_ptr<CLink>& owned, CLink*& familyLink, int seconds) {
    if (!g_current)
        return;
    if (owned)
        g_current->Adopt(std::move(owned), &familyLink);
    g_current->ApplyDisconnectTimer(seconds);
}

void CSetupLink::Adopt(std::unique_ptr<CLink> link, CLink** familyLink) {
    // The page handed back the link already held; releasing the second owner prevents a double
    // delete.
    if (link && link.get() == g_pSetupLink.get()) {
        (void)link.release();
    } else {
        Close();
        g_pSetupLink = std::move(link);
    }
    if (familyLink)
        familyLink_ = familyLink;
}

void CSetupLink::Close() {
    if (!g_pSetupLink)
        return;
    CKvrFamily& family = KvrFamily();
    // Borrowed pointers are cleared before the link is deleted, so none is left dangling.
    if (family.link == g_pSetupLink.get())
        family.link = nullptr;
    if (familyLink_ && *familyLink_ == g_pSetupLink.get())
        *familyLink_ = nullptr;
    familyLink_ = nullptr;
    if (auto* c = dynamic_cast<CCommunication*>(g_pSetupLink.get()))
        c->Disconnect();
    g_pSetupLink.reset();
}

void CSetupLink::CloseAndReleasePassword() {
    if (!g_pSetupLink)
        return;
    Close();
    KvrFamily().password.reset();
}

void CSetupLink::CloseForOk() {
    if (!g_pSetupLink)
        return;
    Close();
    CKvrFamily& family = KvrFamily();
    if (family.password) {
        // Handed over before the reset, which ends the password object.
        family.password->SetReadPassword(PasswordText(family.readPassword));
        family.password->SetWritePassword(PasswordText(family.writePassword));
        family.password.reset();
    }
}

void CSetupLink::CloseForCancel() {
    if (!g_pSetupLink)
        return;
    Close();
    CKvrFamily& family = KvrFamily();
    if (family.password) {
        family.password.reset();
        family.writePassword = MakePassword(FactoryPassword());
    }
}

void CSetupLink::Start() {
    timer_.setSingleShot(false);
    timer_.start(1000);
}

void CSetupLink::Stop() { timer_.stop(); }

void CSetupLink::Tick() {
    if (g_bSetupDeviceDialogOpen)
        return;
    // Rearmed with 60, the link closes on the 60th tick; ticks during a device dialog do not
    // count.
    if (--g_nSetupIdleSeconds <= 0)
        CloseAndReleasePassword();
}

CSetupDeviceDialogScope::CSetupDeviceDialogScope(CSetupLink* link)
    : link_(link), was_(link && link->g_bSetupDeviceDialogOpen) {
    if (link_)
        link_->g_bSetupDeviceDialogOpen = true;
}

CSetupDeviceDialogScope::~CSetupDeviceDialogScope() {
    // Restoring the former value keeps the countdown paused when an inner scope ends inside an
    // outer one.
    if (link_)
        link_->g_bSetupDeviceDialogOpen = was_;
}

int ReadDisconnectTimer() {
    if (const auto key = fx::settings::Key::open(fx::settings::Scope::User, kDialmarkKey))
        if (const auto v = key.readDword("DisconnectTimer"); v && *v > 0)
            return *v;
    return 60;
}
