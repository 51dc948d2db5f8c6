#pragma once
// The one link to the device that every page of the device setup dialog shares while the dialog is open, with
// its idle countdown: a page operation that talks to the device reuses the open link or opens one and leaves it
// here; the countdown (one tick a second on the suite's clock, paused while a device dialog runs) closes it
// "DisconnectTimer" seconds after the last operation. Only this object closes and deletes the link.

#include "platform/clock.h"

#include <memory>

class CLink;

class CSetupLink {
public:
    // Becomes the current setup link (the previous one comes back when this one ends).
    CSetupLink();
    ~CSetupLink(); // closes the link
    CSetupLink(const CSetupLink&) = delete;
    CSetupLink& operator=(const CSetupLink&) = delete;

    // The setup link of the open setup dialog; null when none is open.
    static CSetupLink* Current();

    CLink* Link() const { return g_pSetupLink.get(); }
    // The open link of the current setup link, on which a page builds its driver; null when there is none.
    static CLink* OpenLink();
    // Keeps a link that a page opened (a previous one is closed first). `familyLink` is the driver family's
    // pointer to it, set back to null when this object closes the link, so no family keeps a deleted link.
    void Adopt(std::unique_ptr<CLink> link, CLink** familyLink = nullptr);
    // After a page operation of the current setup link: keeps the link the family's driver made (`owned`, which
    // `familyLink` points to) and rearms the countdown with `seconds`. Nothing without a current setup link.
    static void KeepFamilyLink(std::unique_ptr<CLink>& owned, CLink*& familyLink, int seconds);
    // Disconnects and deletes the link (also when the KVR family uses it).
    void Close();
    // Closes the link, then releases the KVR password object, which stores what it remembers.
    void CloseAndReleasePassword();
    // OK: the link closed, the passwords in use handed to the password object, which stores them.
    void CloseForOk();
    // Cancel: the link closed, the password object released, the write password in use back to the default.
    void CloseForCancel();

    // The countdown: a tick every 1000 ms from Start() until Stop().
    void Start();
    void Stop();
    void Tick();
    // Rearms the countdown; every page operation that used the link calls it when it ends.
    void ApplyDisconnectTimer(int seconds) { g_nSetupIdleSeconds = seconds; }

    std::unique_ptr<CLink> g_pSetupLink;
    int g_nSetupIdleSeconds = 60;
    bool g_bSetupDeviceDialogOpen = false;

private:
    CSetupLink* previous_;
    CLink** familyLink_ = nullptr;
    fx::Timer timer_;
};

// Marks a device dialog (clock, password, PIN, alarms, GPRS) open for its lifetime: the countdown pauses.
class CSetupDeviceDialogScope {
public:
    explicit CSetupDeviceDialogScope(CSetupLink* link);
    ~CSetupDeviceDialogScope();
    CSetupDeviceDialogScope(const CSetupDeviceDialogScope&) = delete;
    CSetupDeviceDialogScope& operator=(const CSetupDeviceDialogScope&) = delete;

private:
    CSetupLink* link_;
    bool was_;
};

// "DisconnectTimer" of Dialmark's key [s]: a DWORD above 0, else 60.
int ReadDisconnectTimer();
