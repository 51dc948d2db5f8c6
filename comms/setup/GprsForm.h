#pragma once
// What the GPRS setup dialog shows and stores, without widgets: the image's fields as the controls hold them,
// and the save rules. Layout 0 has no synchronisation blocks, so its FTP upload is always on and the
// synchronisation controls are off; a save refuses a period outside 1-24 and a first transfer that is no
// calendar date (the image would get a corrupt packed word).

#include "comms/setup/CReadGPRSKVR.h"
#include "platform/datetime.h"

#include <string>

struct GprsForm {
    std::string apnServer, apnUser, apnPassword; // at most 25 bytes each
    std::string ftpServer;                       // dotted IPv4, at most 15 characters
    std::string ftpUser, ftpPassword;            // at most 16 bytes each
    fx::datetime::Civil firstTransfer;           // date and time pickers
    bool firstTransferValid = true;
    int period_h = 1;
    bool std = false, event = false, evq = false, h24 = false, stp = false, wat = false;
    // Layout 1.
    bool ftpEnabled = true, syncEnabled = false;
    std::string host1, host2; // at most 40 bytes each
    int timeZoneEntry = 48;   // 0-96 of the time-zone list
    // Which controls the layout allows.
    bool ftpBoxEnabled = false, syncControlsEnabled = false;
};

GprsForm GprsFormOf(const CReadGPRSKVR& image);
// False (the image unchanged) with the reason in `error` when a value cannot be stored.
bool StoreGprsForm(const GprsForm& form, CReadGPRSKVR& image, std::string* error);
// The default-hosts button: the image's default hosts (with their words) become hosts 1 and 2.
void UseDefaultHosts(CReadGPRSKVR& image, GprsForm& form);
