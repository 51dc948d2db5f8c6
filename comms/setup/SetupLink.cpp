/*
 * Starts the shared state with no exchange marked and no link.
 */
#include "comms/setup/SetupLink.h"

std::atomic<bool> g_bSetupDeviceDialogOpen{false};
std::atomic<CLink*> g_pSetupLink{nullptr};
