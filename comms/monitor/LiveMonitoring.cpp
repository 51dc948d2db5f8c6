/*
 * Maps a meter's type, model and version answers to branch and window ids, fixes which slots of a
 * value record are reset or copied, and turns a series of cycle results into window actions. Apart
 * from the failure count in CRefreshState it keeps no state. It takes no locks, so a caller
 * passing the record shared with the worker must hold that record's lock.
 */
#include "comms/monitor/LiveMonitoring.h"

#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"

#include <string>

int MonitoringBranch(std::string_view typeText) {
    if (typeText == GetResourceSource()->LoadBytes(6003)) return 0;
    // A family of 0 means none was recognised and becomes 6000, so the 0 returned above keeps its
    // own meaning.
    const int family = FamilyOfTypeText(typeText);
    return family ? family : 6000;
}

int ChooseKvrWindow(int model, int hardwareKind) {
    switch (model) {
    case 1: case 3: case 5: return kKvrWindow;
    case 4: return kKvrCustomerWindow;
    case 8: return kKvrRudoWindow;
    case 10: case 12: return kKvrRudoEnergyWindow;
    case 14: case 16: case 19: case 21: return kKvrRudoEnergyQZWindow;
    case 6: case 7: case 9: case 11: case 13: case 15: case 17: case 18: case 20: return kKvrRudoCustomerWindow;
    default: break;
    }
    // Models below 22 are settled by the switch, so one it does not list, such as 2, gets no
    // window whatever the hardware kind.
    if (model < 22) return 0;
    if (hardwareKind == 0) return kKvrRudoEnergyQZWindow;
    if (hardwareKind == 1 || hardwareKind == 3 || hardwareKind == 4) return kKvrRudoCustomerWindow;
    return 0;
}

int VersionHundredths(std::string_view version) {
    int hundredths = 0, decimals = -1;
    for (char c : version) {
        if (c == '.' && decimals < 0) {
            decimals = 0;
        } else if (c >= '0' && c <= '9') {
            // The third decimal ends the scan before it is added: "1.085" gives 108.
            if (decimals >= 0 && ++decimals > 2) break;
            hundredths = hundredths * 10 + (c - '0');
        } else {
            break;
        }
    }
    // Missing decimals count as zeros: "1.1" gives 110, "2" gives 200 and an empty text 0.
    for (int d = decimals < 0 ? 0 : decimals; d < 2; ++d) hundredths *= 10;
    return hundredths;
}

int ChooseMrxdWindow(const uint8_t* reply, int length) {
    // Eight bytes are the least that contain offsets 4-7.
    if (!reply || length < 8) return 0;
    return VersionHundredths(std::string_view(reinterpret_cast<const char*>(reply) + 4, 4)) >= 108 ? kMrxdMDWindow
                                                                                                  : kMrxdWindow;
}

int ChooseKolvaneWindow(bool answersRequest42) { return answersRequest42 ? kKolvaneWindow : kKolvaneOldWindow; }

void ResetValues(LiveValues& v) {
    for (int i = 0; i <= 37; ++i) v[i] = -1;
    for (int i = 41; i <= 58; ++i) v[i] = -1;
    v[39] = v[40] = 0;
    for (int i = 59; i <= 67; ++i) v[i] = 0;
    for (int i = 75; i <= 147; ++i) v[i] = 0;
    v[148] = 1.0;
}

void ClearTariffValues(LiveValues& record, LiveValues& own) {
    for (int i = 41; i <= 67; ++i) record[i] = 0;
    for (int i = 75; i <= 147; ++i) own[i] = 0;
    own[148] = 1.0;
}

void CopyValues(LiveValues& to, const LiveValues& from) {
    // 83 too: the KVR-Rudo's voltage prefix lives there.
    for (int i = 0; i <= 148; ++i)
        if (i != 74 && i != 84) to[i] = from[i];
}

int GetErrorText(int code) {
    switch (code) {
    case 1: return 5075;
    case 2: return 5076;
    case 3: return 5077;
    case 4: return 5081;
    default: return 0;
    }
}

CRefreshState::Action CRefreshState::OnResult(int code, double polledStatus) {
    if (code != 0) {
        if (streak_ == 0) {
            streak_ = 1;
            return Action::Nothing;
        }
        const bool first = streak_ == 1;
        // The streak stops at 2: three failures in a row give Nothing, ShowError and RenewError,
        // and later ones RenewError again.
        streak_ = 2;
        return first ? Action::ShowError : Action::RenewError;
    }
    streak_ = 0;
    return polledStatus == 0 ? Action::Nothing : Action::Copy;
}
