#pragma once
// Helpers that Dialmark's drivers, file writers, setup pages and shell share: fixed-width ASCII fields of device
// replies, request and block checksums, rounding, the packed 32-bit device time, dates, files and folders, and
// the KVR memory-partition constants. The Modbus CRC is platform/comm/modbus_crc.h.

#include "platform/datetime.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// ASCII fields: a field is the characters of a reply, not terminated.
// Read from the last character backwards; a blank ends the number, a '-' negates what was read and ends it; any
// other character adds (code - 48) times its power of ten (so a '+' counts as -5).
int32_t AsciiToInt(std::string_view field);
// The same in 64 bits, where a blank or a '+' ends the number.
int64_t AsciiToInt64(std::string_view field);
int32_t AsciiToIntSigned(std::string_view field);
// The rules of AsciiToInt with a floating-point sum (whole numbers only).
double AsciiToDouble(std::string_view field);
// Upper-case hexadecimal, left to right: a code up to 64 counts code - 48, others code - 55.
int32_t HexToInt(std::string_view field);
uint8_t HexPairToByte(const char* pair);
// The low byte as two upper-case hexadecimal digits (not terminated).
void ByteToHexPair(char* buffer, int value);

// Appends the 8-bit sum of the request's characters as two upper-case hexadecimal digits, then LF.
void AppendChecksum(std::string& request);
// The NOT of the 8-bit sum of the first n - 1 bytes: the last byte of a setup, alarm or GPRS image.
uint8_t ComputeBlockCheck(const uint8_t* block, size_t n);
bool IsBlockCheckValid(const uint8_t* block, size_t n);

// Truncated, plus 1 when the fraction exceeds 0.5 (so -2.7 gives -2).
int RoundToInt(double value);
// Truncated, one step away from zero when the absolute fraction exceeds 0.5 (an exact half stays: 2.5 -> 2).
int RoundToNearestInt(double value);

// Packed device time: bits 26-31 year offset, 22-25 month, 17-21 day, 12-16 hour, 6-11 minute, 0-5 second.
// An invalid date packs as 0.
uint32_t DateTimeToPacked(const fx::datetime::OleDate& date);
// The year is (base year + offset) mod 100, 20yy below 88 and 19yy from 88 on. False, and an invalid date, when a
// field is out of its range or the fields are no calendar date.
bool PackedToDateTime(uint32_t packed, int baseYear, fx::datetime::OleDate& date);

// The user's short date, a blank and "HH:mm:ss"; empty for an invalid date.
std::string FormatDateTimeLocal(const fx::datetime::OleDate& date);
// "HH:mm" in the user's time formatting; empty for an invalid date.
std::string FormatTimeHHMM(const fx::datetime::OleDate& date);
// 0 for Monday to 6 for Sunday; 6 for an invalid date.
int GetWeekdayFromMonday(int year, int month, int day);
// The ISO 8601 week (1 to 53) and, in weekYear, the year it belongs to; 0 for an invalid date.
int GetIsoWeek(const fx::datetime::OleDate& date, int& weekYear);

// The program folder with a trailing '/' (read-only: files that Dialmark writes go to the data folder).
std::string GetModuleFolder();
// Creates the folder and its missing parents; true when the folder exists at the end.
bool CreateDirectoryPath(const std::string& path);
// Keeps the file (and answers true) while the DWORD "NoDeleteFiles" of Dialmark's key is not 0; otherwise
// deletes it and answers whether that worked.
bool DeleteFileUnlessKept(const std::string& path);
// A save path or file name: refuses ! # * < > ? | 0xA1 0xBF (and blanks unless allowed) and the device names
// CON, AUX, COM1-9, LPT1-9, PRN, NUL as a path element ('/' separates here, as '\\' in stored paths).
bool IsValidFileName(std::string_view text, bool allowBlanks);

// Dialmark's key under HKCU.
inline constexpr const char* kDialmarkKey = "Software\\Tessaly\\Dialmark";

// The firmware version of the loaded KVR setup (0: none with a version) and its option flag, set by the setup
// reader.
extern int g_nKVRSetupVersion;
extern bool g_bKVRSetupOption;

bool HasSetupVersion();
int GetMemTypeReserve(int memType);
int GetMemTypeMinStdRecords(int memType);
int GetMemTypeMinEventRecords(int memType);
// Analyser types 0 to 3; a negative type answers as 2, a type above 3 as 3.
int GetKVRTypeMemoryBase(int kvrType);
int GetKVRTypeMemoryStep(int kvrType);

// The KVR hardware identity, from the first 32-bit word of its hardware vector: the model kind of its top byte
// (0 or 5 give 1, 7 gives 4, 8 gives 3, others 0), and the extended model (bit 21 set and model kind 0).
int KVRModelKind(uint32_t hardwareWord);
bool KVRIsExtendedModel(uint32_t hardwareWord);
