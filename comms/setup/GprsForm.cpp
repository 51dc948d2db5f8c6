/*
 * Moves the GPRS setup between the packed image and a plain form, and checks it on the way back.
 * GprsFormOf fills a form, StoreGprsForm tests the entered values and then writes them, and
 * UseDefaultHosts changes image and form together. The layout of the image decides whether the
 * hosts, the FTP and synchronisation switches and the time zone are read or written at all.
 */
#include "comms/setup/GprsForm.h"

#include "comms/shell/DialmarkUtils.h"

#include <algorithm>

namespace {

std::string text(const uint8_t* field, size_t n) { return KvrTextOf(field, n); }

bool validAddress(const std::string& a) {
    int parts = 0, digits = 0, value = 0;
    for (const char c : a + '.') {
        if (c == '.') {
            if (digits == 0 || value > 255)
                return false;
            ++parts, digits = 0, value = 0;
        } else if (c >= '0' && c <= '9' && digits < 3) {
            value = value * 10 + (c - '0'), ++digits;
        } else {
            return false;
        }
    }
    return parts == 4;
}

} // namespace

GprsForm GprsFormOf(const CReadGPRSKVR& g) {
    GprsForm f;
    f.apnServer = text(g.apnServer, 25);
    f.apnUser = text(g.apnUser, 25);
    f.apnPassword = text(g.apnPassword, 25);
    f.ftpServer = text(g.ftpServer, 18);
    f.ftpUser = text(g.ftpUser, 16);
    f.ftpPassword = text(g.ftpPassword, 16);
    fx::datetime::OleDate date;
    // The date is converted only if the packed word could be read; a false flag here later makes
    // StoreGprsForm refuse the form.
    f.firstTransferValid = PackedToDateTime(g.firstTransfer, 1992, date) && date.toCivil(f.firstTransfer);
    f.period_h = int(g.period_h);
    f.std = g.uploadStd, f.event = g.uploadEvent, f.evq = g.uploadEvq, f.h24 = g.uploadH24, f.stp = g.uploadStp;
    f.wat = g.uploadWat;
    if (g.GetLayout() == 1) {
        f.ftpEnabled = g.ftpEnabled;
        f.syncEnabled = g.syncEnabled;
        f.host1 = text(g.syncHost[0].name, CReadGPRSKVR::kHostSize);
        f.host2 = text(g.syncHost[1].name, CReadGPRSKVR::kHostSize);
        f.timeZoneEntry = GprsTimeZoneEntry(g.timeZone_q);
        f.ftpBoxEnabled = f.syncControlsEnabled = true;
    } else {
        f.ftpEnabled = true;
        f.syncEnabled = false;
    }
    return f;
}

bool StoreGprsForm(const GprsForm& f, CReadGPRSKVR& g, std::string* error) {
    auto fail = [error](const char* why) {
        if (error)
            *error = why;
        return false;
    };
    // All tests come before the first write, so a refused form cannot leave the image half
    // changed.
    if (f.period_h < 1 || f.period_h > 24)
        return fail("period");
    if (f.ftpServer.size() > 15 || (!f.ftpServer.empty() && !validAddress(f.ftpServer)))
        return fail("ftp address");
    const fx::datetime::OleDate date = fx::datetime::OleDate::fromCivil(f.firstTransfer);
    if (!f.firstTransferValid || !date.valid || f.firstTransfer.year < 1992 || f.firstTransfer.year > 2055)
        return fail("first transfer");
    KvrSetText(g.apnServer, 25, f.apnServer);
    KvrSetText(g.apnUser, 25, f.apnUser);
    KvrSetText(g.apnPassword, 25, f.apnPassword);
    KvrSetText(g.ftpServer, 18, f.ftpServer);
    KvrSetText(g.ftpUser, 16, f.ftpUser);
    KvrSetText(g.ftpPassword, 16, f.ftpPassword);
    g.firstTransfer = DateTimeToPacked(date);
    g.period_h = uint32_t(f.period_h);
    g.uploadStd = f.std, g.uploadEvent = f.event, g.uploadEvq = f.evq, g.uploadH24 = f.h24, g.uploadStp = f.stp;
    g.uploadWat = f.wat;
    if (g.GetLayout() == 1) {
        KvrSetText(g.syncHost[0].name, CReadGPRSKVR::kHostSize, f.host1);
        KvrSetText(g.syncHost[1].name, CReadGPRSKVR::kHostSize, f.host2);
        g.ftpEnabled = f.ftpEnabled;
        g.syncEnabled = f.syncEnabled;
        // An entry outside the list is moved to its nearer end, not refused.
        g.timeZone_q = GprsTimeZoneValue(std::clamp(f.timeZoneEntry, 0, kGprsTimeZones - 1));
    }
    return true;
}

void UseDefaultHosts(CReadGPRSKVR& g, GprsForm& f) {
    g.syncHost[0] = g.defaultHost[0];
    g.syncHost[1] = g.defaultHost[1];
    // The form is read again, as the next StoreGprsForm would otherwise put the old names back
    // over the defaults.
    f.host1 = text(g.syncHost[0].name, CReadGPRSKVR::kHostSize);
    f.host2 = text(g.syncHost[1].name, CReadGPRSKVR::kHostSize);
}
