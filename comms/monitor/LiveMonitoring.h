#pragma once
// The decisions of a live connection that need no window: which family branch a device takes, which live window
// a family's identification answers choose, the value-record operations every live window shares, and how a
// window reacts to each poll cycle's result (one failure is ignored, the second is shown, a good one clears it).

#include "comms/devices/LiveRecord.h"

#include <array>
#include <cstdint>
#include <string_view>

using LiveValues = std::array<double, LiveRecord::kSize>;

// The branch of a device type text: 6000 KVR (also every text that names no family), 6002 MRXD, 6004 MRXC,
// 6001 Kolvane; 0 for the family of text 6003, which has no live connection.
int MonitoringBranch(std::string_view typeText);

// The live windows by their template ids; 0 where the device gets none (message 5005).
inline constexpr int kKvrWindow = 143, kKvrCustomerWindow = 213, kKvrRudoWindow = 275,
                     kKvrRudoEnergyWindow = 299, kKvrRudoEnergyQZWindow = 313, kKvrRudoCustomerWindow = 274;
inline constexpr int kMrxdWindow = 281, kMrxdMDWindow = 315, kMrxcWindow = 215, kKolvaneWindow = 296,
                     kKolvaneOldWindow = 311;
// By the KVR model number of the "SET" reply and, from model 22 on, the hardware kind of the analyser.
int ChooseKvrWindow(int model, int hardwareKind);
// By the version text at offsets 4-7 of the MRXD's request-2 reply ("1.08" and later: the MD window); 0 when the
// reply is too short for it.
int ChooseMrxdWindow(const uint8_t* reply, int length);
// A version text such as "1.08" in whole hundredths (108), so that no rounding of a double decides; digits
// past the second decimal are dropped, the text ends at its first other character.
int VersionHundredths(std::string_view text);
int ChooseKolvaneWindow(bool answersRequest42);

// The start state of the displayed record: 0-37 and 41-58 at -1 (no value), 39, 40, 59-67 and 75-147 at 0, 148
// at 1; 38 and 68-74 stay.
void ResetValues(LiveValues& values);
// A tariff page left: 41-67 of `record` at 0; 75-147 of the window's own values at 0 and 148 at 1.
void ClearTariffValues(LiveValues& record, LiveValues& own);
// A polled cycle into the displayed record: 0-73 and 75-148. 74 and the phasor values 149-163 stay.
void CopyValues(LiveValues& to, const LiveValues& from);
// The text of a failed cycle's result code: 5075, 5076, 5077, 5081 for 1 to 4; 0 (no text) for any other.
int GetErrorText(int code);

// What a live window does with one cycle's report.
class CRefreshState {
public:
    enum class Action {
        Nothing,    // a first failure, or a good cycle whose record holds no values
        ShowError,  // the failure text in the status line, the action buttons off
        RenewError, // only the status text again
        Copy,       // status line cleared; copy, show, and the action buttons on while polling runs
    };
    // `polledStatus`: slot 39 of the polled record.
    Action OnResult(int code, double polledStatus);
    int Streak() const { return streak_; }

private:
    int streak_ = 0;
};
