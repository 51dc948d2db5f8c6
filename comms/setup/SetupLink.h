#pragma once
// What the device setup window shares with its family pages: the busy flag of a running setup exchange (the
// window's disconnect timer leaves the link alone while it is set) and the link the last exchange left open, on
// which the next page exchange goes on.

#include <atomic>

class CLink;

extern std::atomic<bool> g_bSetupDeviceDialogOpen;
extern std::atomic<CLink*> g_pSetupLink;
