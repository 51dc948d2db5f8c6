#pragma once
// The device commands and replies of the password, PIN and clock dialogs, as pure functions: what the dialogs
// send and how they read the answers.

#include "platform/datetime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A device time text dd/mm/yy hh:mm:ss; two-digit years below `pivot` are 20yy (88 for device texts, 79 for the
// clock dialog's own texts). nullopt for anything that is no valid time.
std::optional<fx::datetime::Civil> DeviceTextToCivil(std::string_view text, int pivot);

// "%d/%m/%y %H:%M:%S" (strftime fields), independent of the locale.
std::string CivilToDeviceText(const fx::datetime::Civil& t);

// The period of a partial download: from, then to, each "%d/%m/%y %H:%M:%S", no separator between them.
std::string PeriodText(const fx::datetime::Civil& from, const fx::datetime::Civil& to);

// The first and last record times of a "DIF" reply (offsets 15 and 32); false for a reply too short to hold them.
// A time that does not parse is nullopt.
bool ParseDifReply(const uint8_t* reply, int n, std::optional<fx::datetime::Civil>& first,
                   std::optional<fx::datetime::Civil>& last);

// "WCD" (current year) or "WCA" (next year) with the forward change (+3600 s, 0E10) and the back change (-3600 s,
// F1F0), minutes and seconds 0; a year switched off sends the zero form.
std::string ChangeDateCommand(bool nextYear, bool on, const fx::datetime::Civil& forward, const fx::datetime::Civil& back);

// The change times of an "RCD" or "RCA" reply (offsets 3 and 26); false for a reply under 47 characters.
bool ParseChangeDates(const uint8_t* reply, int n, std::optional<fx::datetime::Civil>& forward,
                      std::optional<fx::datetime::Civil>& back);

// "WPS" with the read and the write password; "WPI" with the old PIN, the new one and the activation flag;
// "WPU" with the PUK. Each password or PIN field is cut to its width.
std::string PasswordChangeCommand(std::string_view readPassword, std::string_view writePassword);
std::string PinCommand(std::string_view oldPin, std::string_view newPin, bool activate);
std::string PukCommand(std::string_view puk);

// What a password field accepts: letters A-Z, a-z and digits only (empty included).
bool IsPasswordText(std::string_view text);
// The MRXD meter's password: exactly four digits.
bool IsMrxdPasswordText(std::string_view text);

// The message of an "RTE" code after a PIN change: 0 -> 324, 20 -> 5057, 1-19 -> 5060 + code; any other code has
// no text of its own (0 is returned and the caller shows the generic text with the code).
int RteMessageText(int code);

// The companion of an MRXC record file, fetched over the same period: MXE <-> MXP, MRX and MXT -> MXX (upper or
// lower case kept); empty for any other file.
std::string MrxcCompanionFile(std::string_view name);
