/*
 * Runs one unattended call, from connecting to storing the times. RunCall gets a driver from the
 * factory, connects, sets the clock if configured and lets RunDownloads choose the steps for the
 * device's family. A step fetches a file to a temporary path and, where the family needs it,
 * converts or merges it. Failure flag and stop token live in the scheduler, so one failed file
 * need not keep the next from being tried. Fetch, merge, store the time, delete is the order to
 * keep: a time stored before the merge would make the next call skip records that never reached
 * the data files.
 */
#include "comms/monitor/CAutoCall.h"

#include "comms/convert/CGenerateFile.h"
#include "comms/convert/CMRXC2KVR.h"
#include "comms/convert/KolvaneConverters.h"
#include "comms/devices/CDevice.h"
#include "comms/devices/CDeviceMRXD.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/devices/XCKVRHardware.h"
#include "comms/monitor/CAutoConnect.h"
#include "comms/setup/CRetries.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkClock.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

using fx::settings::Key;
using fx::settings::Scope;

namespace {

// The families as FamilyOfTypeText answers them; RunCall takes zero as a type without an automatic
// call.
constexpr int kKvr = 6000, kKolvane = 6001, kMrxd = 6002, kMrxc = 6004;
constexpr uintmax_t kEveHeaderBytes = 34; // of an EVE file

std::string text(int id) { return GetResourceSource()->LoadText(id); }

// Lines are dropped while there is no historic file.
void logText(const std::string& line) {
    if (g_pHistoricFile) g_pHistoricFile->AddMessage(line);
}

// The device-time name of a kind and whether its stored time is one second after the newest record.
struct KindInfo {
    const char* name;
    bool plusOne;
};

// The kinds fall into three ranges, each an index into its own table: kind 18 gives mrxc[1],
// "MXT". The order of the entries is therefore tied to the kind numbers. Numbers in the gaps
// answer null, which callers must test.
const KindInfo* kindInfo(int kind) {
    static const KindInfo kvr[] = {{"STD", true}, {"EVE", true}, {"EVQ", false},
                                   {"H24", true}, {"STP", true}, {"WAT", true}};
    static const KindInfo mrxc[] = {{"MRX", false}, {"MXT", false}, {"MXX", false}, {"MXE", false}, {"MXP", false}};
    static const KindInfo kle[] = {{"KLE_H", true}, {"KLE_P", true}, {"KLE_T", true}, {"KLE_E", true}};
    if (kind >= 1 && kind <= 6) return &kvr[kind - 1];
    if (kind >= 17 && kind <= 21) return &mrxc[kind - 17];
    if (kind >= 33 && kind <= 36) return &kle[kind - 33];
    return nullptr;
}

// Kind 1 gives a path ending in "\DeviceTime\STDFile". The GUID text is the value's name below it,
// so each kind keeps one time per device.
std::string deviceTimeKey(const KindInfo& k) {
    return std::string(kDialmarkKey) + "\\DeviceTime\\" + k.name + "File";
}

// "dd/mm/yy hh:mm:ss" of a device, years below 88 in this century.
bool parseDeviceTime(const std::string& t, fx::datetime::Civil& out) { return ParseTimeText(t, 88, out); }

// A plain count of seconds for differences and sums; no time zone enters into it.
int64_t secondsOf(const fx::datetime::Civil& c) {
    return fx::datetime::daysFromCivil(c.year, c.month, c.day) * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
}

// An empty folder gives the bare name, and a trailing slash is not doubled: "/data" and "/data/"
// both give "/data/00000001.tmp".
std::string join(const std::string& folder, const char* name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// Kinds 1 to 6 are the writers' kinds from STD on.
std::unique_ptr<CGenerateFile> suiteWriter(int kind, const std::string& path, const CCfgDevice& device) {
    return MakeDataFileWriter(static_cast<GenerateKind>(kind - 1), path, device);
}

} // namespace

// A device time alone is not enough. Without a PC time, which RunCall writes only after a call
// with neither failure nor stop, the answer is false and the steps fetch the whole file. The
// outputs are filled as they are found, so pcTime may be set although the answer is false. Texts
// are cut to 31 characters.
bool ReadCallTimes(const std::string& guidText, std::string& deviceTime, std::string& pcTime, int kind) {
    const Key pc = Key::open(Scope::User, CRetries::kPCTimeKey);
    const auto stored = pc ? pc.readString(guidText) : std::nullopt;
    if (!stored) return false;
    pcTime = stored->substr(0, 31);
    if (kind == -1) return true;
    const KindInfo* k = kindInfo(kind);
    if (!k) return false;
    const Key key = Key::open(Scope::User, deviceTimeKey(*k));
    const auto dev = key ? key.readString(guidText) : std::nullopt;
    if (!dev) return false;
    deviceTime = dev->substr(0, 31);
    return true;
}

// The text comes by value, so the caller's copy is not changed. From "31/12/24 23:59:59" kind 1
// stores "01/01/25 00:00:00", while kind 3 stores the text as it came. An unknown kind stores
// nothing.
void SaveDeviceTime(const std::string& guidText, std::string time, int kind) {
    const KindInfo* k = kindInfo(kind);
    if (!k) return;
    if (k->plusOne) IncrementDateTimeText(time);
    Key::create(Scope::User, deviceTimeKey(*k)).writeString(guidText, time);
}

// Going through a count of seconds lets the carry run through minutes, days, months and years
// alike: "28/02/23 23:59:59" leaves a rest of 0 on the following day and becomes "01/03/23
// 00:00:00".
void IncrementDateTimeText(std::string& t) {
    fx::datetime::Civil c;
    if (!parseDeviceTime(t, c)) return;
    const int64_t s = secondsOf(c) + 1;
    const int64_t days = s / 86400, rest = s % 86400;
    const fx::datetime::Civil d = fx::datetime::civilFromDays(days);
    char out[32];
    std::snprintf(out, sizeof out, "%02d/%02d/%02d %02d:%02d:%02d", d.day, d.month, d.year % 100,
                  static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    t = out;
}

// An empty writer factory is replaced by suiteWriter, so the steps can call writers_ without a
// test. The driver factory may stay empty; RunCall tests it.
CAutoCall::CAutoCall(CAutoConnect& scheduler, DriverFactory factory, WriterFactory writers)
    : scheduler_(scheduler), factory_(std::move(factory)), writers_(writers ? std::move(writers) : suiteWriter) {}

bool CAutoCall::Stopped() const { return scheduler_.StopToken().load(); }

// The KVR state is shared and only borrowed here: the interactive flag is saved, cleared and put
// back, and the link loses this call's stop token at the end. An early return added after the flag
// is cleared would leave later work without dialogs, or the link tied to the token.
std::unique_ptr<CDevice> CAutoCall::RunCall(CCfgDevice& device) {
    const int family = FamilyOfTypeText(device.GetType());
    // A type without a family, or an empty factory, ends the call before shared state is touched
    // and without setting the failure flag.
    std::unique_ptr<CDevice> driver = family && factory_ ? factory_(device, family, scheduler_.StopToken()) : nullptr;
    if (!driver) return nullptr;
    // Unattended: no dialog, also not from the password checks of the KVR family.
    const bool wasInteractive = KvrFamily().interactive;
    KvrFamily().interactive = false;
    const int connected = driver->Connect(0);
    // Cleared once more because the clock and the downloads need it off, whatever Connect left in
    // it.
    KvrFamily().interactive = false;
    // The KVR link opened by Connect: its transfers end when the call is stopped.
    if (family == kKvr && KvrFamily().link) KvrFamily().link->SetStopToken(&scheduler_.StopToken());
    // Zero is the one result reported here, but every value other than 1 fails the call.
    if (connected == 0) ReportMessage(text(5005));
    if (connected != 1) {
        scheduler_.SetCallFailed();
    } else {
        const auto& d = device.Download();
        if (d.GetSincronize()) {
            // In password mode 2 the KVR clock is set only with a saved write password, as an
            // unattended call shows no dialog to ask for one. MRXD devices are not bound by this.
            const bool kvrLocked = KvrFamily().passwordMode == 2 && !d.GetSaveWritePassword();
            if ((family == kKvr && !kvrLocked) || family == kMrxd) SyncDeviceClock(*driver);
        }
        const std::string& folder = d.GetSavePath();
        if (!CreateDirectoryPath(folder)) {
            ReportMessage(text(5022) + " " + folder);
            scheduler_.SetCallFailed();
        } else {
            RunDownloads(*driver, device, family, folder);
        }
    }
    // The PC time marks a complete call. After a failure or a stop the former one, if there is
    // one, stays as it was.
    if (!scheduler_.CallFailed() && !Stopped())
        Key::create(Scope::User, CRetries::kPCTimeKey)
            .writeString(device.Download().GetGuidText(), FormatPCTime(DialmarkNow()));
    KvrFamily().interactive = wasInteractive;
    // The token lives with the scheduler; the link may outlive the mode.
    if (family == kKvr && KvrFamily().link) KvrFamily().link->SetStopToken(nullptr);
    return driver;
}

// The result tells whether the device gave its time; how the setting went is told by the message,
// 353 or 354. RunCall does not use the result, so trouble with the clock does not fail the call.
bool CAutoCall::SyncDeviceClock(CDevice& driver) {
    std::string deviceText;
    if (!driver.GetDateTime(deviceText)) {
        ReportMessage(text(354));
        return false;
    }
    const fx::datetime::Civil now = DialmarkNow();
    fx::datetime::Civil devTime;
    // Up to and including 60 seconds the clock is left alone: a device at 10:00:00 stays when the
    // PC has 10:01:00 and is set when it has 10:01:01. A text that cannot be parsed also leads to
    // setting it.
    if (parseDeviceTime(deviceText, devTime) && std::llabs(secondsOf(devTime) - secondsOf(now)) <= 60) return true;
    ReportMessage(text(driver.SetDateTime(fx::datetime::OleDate::fromCivil(now), true) ? 353 : 354));
    return true;
}

// The stem is "STD-PROG" unless the model is 17 or the hardware kind is 3. Such a device is asked
// RNP, and the two characters from offset 3 are compared with the configured address: equal gives
// "STD-PROGA", different gives "STD-PROGB". If either command fails, the plain stem is used.
std::string CAutoCall::GetKVRFileBase(CDevice& driver, CCfgDevice& device) {
    std::string base = "STD-PROG";
    uint8_t reply[512] = {};
    if (!driver.SendCommand("SET", reply, 2000)) return base;
    XCKVRHardware hardware(device);
    hardware.Load();
    const int model = AsciiToInt(std::string_view(reinterpret_cast<const char*>(reply) + 3, 6));
    if (model != 17 && hardware.ModelKind() != 3) return base;
    uint8_t rnp[512] = {};
    if (driver.SendCommand("RNP", rnp, 2000))
        base += AsciiToInt(std::string_view(reinterpret_cast<const char*>(rnp) + 3, 2)) == device.GetAddress() ? "A"
                                                                                                           : "B";
    return base;
}

// The tables are indexed by kind - 1, so only kinds 1 to 6 may come in. The temporary file is
// named by the kind: with the plain stem, kind 2 fetches "STD-PROG.EVE" into "00000002.tmp".
bool CAutoCall::KvrStep(CDevice& driver, CCfgDevice& device, const std::string& folder, int kind) {
    static const char* const ext[] = {".STD", ".EVE", ".EVQ", ".H24", ".STP", ".WAT"};
    static const int logId[] = {384, 385, 386, 494, 487, 656};
    scheduler_.SetCurrentFileKind(kind);
    scheduler_.ShowTransferTip(0);
    char temp[16];
    std::snprintf(temp, sizeof temp, "%08d.tmp", kind);
    const std::string local = join(folder, temp);
    const std::string deviceFile = GetKVRFileBase(driver, device) + ext[kind - 1];
    const std::string guid = device.Download().GetGuidText();
    std::string devTime, pcTime, newest;
    const bool ok = ReadCallTimes(guid, devTime, pcTime, kind)
                        ? driver.DownloadFileFrom(local, deviceFile, devTime, newest, false)
                        : driver.DownloadFile(local, deviceFile, newest, false);
    if (!ok) scheduler_.SetCallFailed();
    // After a stop the fetched file is dropped unmerged and its time stays, so the next call asks
    // for the same records again.
    if (ok && !Stopped()) {
        logText(text(logId[kind - 1]));
        auto writer = writers_(kind, local, device);
        // The time moves on only once the records are safely in the data files.
        if (writer->Generate()) {
            // A text with day "00" is no date and must not replace the stored start of the next
            // fetch.
            if (newest.rfind("00", 0) != 0) SaveDeviceTime(guid, newest, kind);
        } else {
            scheduler_.SetCallFailed();
        }
        // Closed on both outcomes, before the file it was made for is deleted.
        writer->Close();
    }
    DeleteFileUnlessKept(local);
    scheduler_.SetCurrentFileKind(0);
    return ok;
}

// The two kinds are handled differently. For kind 1 no writer runs here and the step only stores
// the time. Kind 2 comes whole on every call, goes through the EVE writer and stores no time.
bool CAutoCall::MrxdStep(CDevice& driver, CCfgDevice& device, const std::string& folder, int kind) {
    const bool std = kind == 1;
    scheduler_.SetCurrentFileKind(kind);
    scheduler_.ShowTransferTip(0);
    const std::string local = join(folder, std ? "00000006.tmp" : "00000007.tmp");
    const std::string deviceFile = std ? "STD-PROG.STD" : "STD-PROG.EVE";
    const std::string guid = device.Download().GetGuidText();
    std::string devTime, pcTime;
    std::string newest(1, '\x01'); // tells the driver a whole fetch writes the STD files itself
    bool ok;
    if (std && ReadCallTimes(guid, devTime, pcTime, kind))
        ok = driver.DownloadFileFrom(local, deviceFile, devTime, newest, false);
    else
        ok = driver.DownloadFile(local, deviceFile, newest, false);
    // A download that stopped short converts what it safely can, but the call is tried again for the rest.
    const auto* mrxd = dynamic_cast<const CDeviceMRXD*>(&driver);
    // ok alone does not prove a complete file, as the driver can answer true for a transfer that
    // ended early. A driver of another class is judged by ok alone.
    if (!ok || (mrxd && mrxd->LastTransfer() != MrxdTransfer::Done)) scheduler_.SetCallFailed();
    if (ok && !Stopped()) {
        logText(text(std ? 384 : 385));
        if (std) {
            // A leading '\x01' means that the driver put no time into newest. That marker, an
            // empty text and a day "00" all leave the stored time as it is.
            if (!newest.empty() && newest.rfind("00", 0) != 0 && newest[0] != '\x01') SaveDeviceTime(guid, newest, kind);
        } else {
            auto writer = writers_(2, local, device);
            if (!writer->Generate()) scheduler_.SetCallFailed();
            writer->Close();
        }
    }
    DeleteFileUnlessKept(local);
    scheduler_.SetCurrentFileKind(0);
    return ok;
}

// KVR and Kolvane fetch what `files` selects; MRXD and MRXC go for both their parts whatever it
// holds. False means an unknown family, a model without a plan or a device that did not answer.
// RunCall does not use the result and goes by the scheduler's flag.
bool CAutoCall::RunDownloads(CDevice& driver, CCfgDevice& device, int family, const std::string& folder) {
    const int files = device.Download().GetFilesToDownload();
    switch (family) {
    case kKvr: {
        uint8_t reply[512] = {};
        CLink::ReportTry(1, 2);
        // SET shows that the device answers and also brings the model number, six characters from
        // offset 3, on which the plan below rests.
        if (!driver.SendCommand("SET", reply, 4000)) {
            scheduler_.Pause(100);
            CLink::ReportTry(2, 2);
            if (!driver.SendCommand("SET", reply, 4000)) {
                CLink::ReportTry(0, 0);
                ReportMessage(text(5005));
                scheduler_.SetCallFailed();
                return false;
            }
        }
        CLink::ReportTry(0, 0);
        const int model = AsciiToInt(std::string_view(reinterpret_cast<const char*>(reply) + 3, 6));
        int plan = 0; // bits of the kinds the model has
        // Bit n stands for kind n + 1, in the plan as in `files`. Model 10 has the plan 0x0F, so
        // `files` of 0x15 fetches kinds 1 and 3, while kind 5 is selected but not in the plan.
        if (model == 1 || model == 3 || model == 5) plan = 0x03;
        else if (model == 4) plan = 0x07;
        else if (model >= 6 && model <= 14) plan = 0x0F;
        else if (model >= 15 && model <= 21) plan = 0x1F;
        else if (model >= 22) {
            // From model 22 on the number does not settle the plan: option bit 6 adds STP, and
            // option bit 21 adds WAT for hardware kind 0 alone.
            XCKVRHardware hardware(device);
            hardware.Load();
            plan = 0x0F;
            if (hardware.OptionBit(6)) plan |= 0x10;
            if (hardware.ModelKind() == 0 && hardware.OptionBit(21)) plan |= 0x20;
        } else {
            return false;
        }
        bool first = true;
        for (int kind = 1; kind <= 6; ++kind) {
            const int bit = 1 << (kind - 1);
            if (!(plan & bit) || !(files & bit)) continue;
            // The stop is looked at from the second selected kind on, so a call that is already
            // stopped still enters one step.
            if (!first && Stopped()) break;
            first = false;
            KvrStep(driver, device, folder, kind);
            // A line that is gone ends the call as a stop does: nothing more comes, and the port is let go at once.
            if (KvrFamily().link && KvrFamily().link->LineLost()) break;
            if (!Stopped()) scheduler_.Pause(1000); // a stopped call lets the line go at once
        }
        return true;
    }
    case kMrxd:
        scheduler_.Pause(100);
        MrxdStep(driver, device, folder, 1);
        scheduler_.Pause(1000);
        if (!Stopped()) {
            MrxdStep(driver, device, folder, 2);
            scheduler_.Pause(1000);
        }
        return true;
    case kMrxc: {
        scheduler_.Pause(100);
        uint8_t reply[512] = {};
        CLink::ReportTry(1, 2);
        if (!driver.SendCommand("RCR000000", reply, 4000)) {
            scheduler_.Pause(100);
            CLink::ReportTry(2, 2);
            if (!driver.SendCommand("RCR000000", reply, 4000)) {
                CLink::ReportTry(0, 0);
                ReportMessage(text(5005));
                scheduler_.SetCallFailed();
                return false;
            }
        }
        CLink::ReportTry(0, 0);
        // A digit 1 to 9 at offset 3 of the answer chooses the tariffs; '0', or a byte still zero
        // because the answer was shorter, chooses the registers.
        MrxcRecordChain(driver, device, folder, reply[3] >= '1' && reply[3] <= '9');
        scheduler_.Pause(1000);
        // A failed record chain does not keep the events back; only a stop does.
        if (!Stopped()) {
            MrxcEventChain(driver, device, folder);
            scheduler_.Pause(1000);
        }
        return true;
    }
    case kKolvane: {
        scheduler_.Pause(100);
        // Kinds in the order of the call and the bit of "FilesToDownload" that selects each.
        static const int order[][2] = {{33, 0x02}, {34, 0x04}, {35, 0x08}, {36, 0x01}};
        bool first = true;
        for (const auto& [kind, bit] : order) {
            if (!(files & bit)) continue;
            if (!first && Stopped()) break;
            first = false;
            KolvaneStep(driver, device, folder, kind);
            scheduler_.Pause(5000);
        }
        return true;
    }
    default: return false;
    }
}

// The writer is closed whether or not Generate succeeded. `path` is left in place, and the callers
// delete it.
bool CAutoCall::Merge(int kind, const std::string& path, const CCfgDevice& device) {
    auto writer = writers_(kind, path, device);
    const bool merged = writer->Generate();
    writer->Close();
    if (!merged) scheduler_.SetCallFailed();
    return merged;
}

// This only fetches. The file stays for the chain to convert and delete, and no time is stored
// because the records are not merged yet. kind - 17 indexes the table, so only kinds 17 to 21 may
// come in.
bool CAutoCall::MrxcStep(CDevice& driver, CCfgDevice& device, const std::string& folder, int kind,
                         std::string& newest, bool& partial) {
    struct Step {
        const char* file;
        const char* temp;
        int logId;
    };
    static const Step steps[] = {{"MRX", "00000001.MRX", 453}, {"MXT", "00000001.MXT", 454},
                                 {"MXX", "00000001.MXX", 457}, {"MXE", "00000002.MXE", 455},
                                 {"MXP", "00000002.MXP", 456}};
    const Step& s = steps[kind - 17];
    scheduler_.SetCurrentFileKind(kind);
    scheduler_.ShowTransferTip(0);
    const std::string local = join(folder, s.temp);
    std::string devTime, pcTime;
    // The maximum demands always come whole.
    partial = kind != 19 && ReadCallTimes(device.Download().GetGuidText(), devTime, pcTime, kind);
    // A time left in the caller's string must not pass for one of this fetch.
    newest.clear();
    const bool ok = partial ? driver.DownloadFileFrom(local, s.file, devTime, newest, false)
                            : driver.DownloadFile(local, s.file, newest, false);
    if (!ok) scheduler_.SetCallFailed();
    if (ok && !Stopped()) logText(text(s.logId));
    scheduler_.SetCurrentFileKind(0);
    return ok;
}

// The MXX comes first and stays beside the records, under the same stem 00000001, until the merge
// is over. Every way out goes through done(), which clears the three paths whether or not their
// files were fetched, so a new exit must use it too.
bool CAutoCall::MrxcRecordChain(CDevice& driver, CCfgDevice& device, const std::string& folder, bool tariff) {
    const int kind = tariff ? 18 : 17;
    const std::string mxx = join(folder, "00000001.MXX");
    const std::string source = join(folder, tariff ? "00000001.MXT" : "00000001.MRX");
    const std::string converted = kle::WithExtension(source, "STD");
    const auto done = [&](bool result) {
        DeleteFileUnlessKept(converted);
        DeleteFileUnlessKept(source);
        DeleteFileUnlessKept(mxx);
        return result;
    };
    std::string ignored, newest;
    bool partial = false;
    if (!MrxcStep(driver, device, folder, 19, ignored, partial) || Stopped()) return done(false);
    if (!MrxcStep(driver, device, folder, kind, newest, partial) || Stopped()) return done(false);
    std::unique_ptr<CMRXC2KVR> converter;
    if (tariff) converter = std::make_unique<CMXT2STD>(source);
    else converter = std::make_unique<CMRX2STD>(source);
    if (!converter->Open()) {
        logText(text(5039));
        return done(false);
    }
    const bool ok = converter->ConvertStd();
    converter->CloseFiles();
    // The converter is closed and gone before the writer takes its output and done() deletes the
    // files.
    converter.reset();
    if (!ok) {
        logText(text(5039));
        return done(false);
    }
    if (!Merge(1, converted, device)) return done(false);
    logText(text(458));
    // Only now that the records are in the data files does the next call start after them.
    const std::string guid = device.Download().GetGuidText();
    if (!newest.empty() && newest.rfind("00", 0) != 0) {
        SaveDeviceTime(guid, newest, kind);
        // `partial` is that of the record fetch here, because the second MrxcStep overwrote the
        // first one's. The MXX's own newest time is ignored, and kind 19 gets the time of the
        // records.
        if (partial) SaveDeviceTime(guid, newest, 19);
    }
    return done(true);
}

// Both times are held back until the common merge has succeeded. A failure before that leaves both
// as they were, so the next call asks for the two files from the same starts again.
bool CAutoCall::MrxcEventChain(CDevice& driver, CCfgDevice& device, const std::string& folder) {
    const std::string mxe = join(folder, "00000002.MXE"), mxp = join(folder, "00000002.MXP");
    const std::string converted = kle::WithExtension(mxe, "EVE");
    const auto done = [&](bool result) {
        DeleteFileUnlessKept(converted);
        DeleteFileUnlessKept(mxe);
        DeleteFileUnlessKept(mxp);
        return result;
    };
    std::string newestE, newestP;
    bool partialE = false, partialP = false;
    // The two files are one stream of events: merged without the other, the late events of the missing one
    // would be older than the data file's newest and passed over by every later call.
    if (!MrxcStep(driver, device, folder, 20, newestE, partialE) || Stopped()) return done(false);
    if (!MrxcStep(driver, device, folder, 21, newestP, partialP) || Stopped()) return done(false);
    CMXEP2EVE converter(mxe);
    if (!converter.Open()) {
        logText(text(5040));
        return done(false);
    }
    const bool ok = converter.ConvertEve();
    converter.CloseFiles();
    if (!ok) {
        logText(text(5040));
        return done(false);
    }
    // Without events the converted file is its header alone, which the writer would take for a damaged file.
    std::error_code ec;
    // On an error file_size answers the largest value, so a converted file that is missing goes on
    // to Merge and does not count as empty. A file of 34 bytes ends here without storing a time;
    // one of 35 is merged.
    if (std::filesystem::file_size(converted, ec) <= kEveHeaderBytes) return done(true);
    if (!Merge(2, converted, device)) return done(false);
    logText(text(459));
    const std::string guid = device.Download().GetGuidText();
    // Each file keeps its own time: if only the MXE brought a dated newest record, only kind 20
    // moves on.
    for (const auto& [kind, newest] : {std::pair{20, &newestE}, std::pair{21, &newestP}})
        if (!newest->empty() && newest->rfind("00", 0) != 0) SaveDeviceTime(guid, *newest, kind);
    return done(true);
}

// kind - 33 indexes the table, so only kinds 33 to 36 may come in. The load curves, 33 and 34, can
// start from a stored time; 35 and 36 come whole and store none.
bool CAutoCall::KolvaneStep(CDevice& driver, CCfgDevice& device, const std::string& folder, int kind) {
    struct Step {
        const char* file;
        const char* temp;
        int logId;
    };
    static const Step steps[] = {{"ZFL_CORH.KLE", "00000008.tmp", 562},
                                 {"ZFL_CORP.KLE", "00000009.tmp", 563},
                                 {"ZFIL_TAR.KLE", "0000000A.tmp", 564},
                                 {"ZFIL_EVE.KLE", "0000000B.tmp", 565}};
    const Step& s = steps[kind - 33];
    const bool curve = kind <= 34;
    scheduler_.SetCurrentFileKind(kind);
    scheduler_.ShowTransferTip(0);
    const std::string local = join(folder, s.temp);
    const std::string guid = device.Download().GetGuidText();
    std::string devTime, pcTime, newest;
    const bool ok = curve && ReadCallTimes(guid, devTime, pcTime, kind)
                        ? driver.DownloadFileFrom(local, s.file, devTime, newest, false)
                        : driver.DownloadFile(local, s.file, newest, false);
    if (!ok) scheduler_.SetCallFailed();
    // The load curves are converted even after a stop: they are here already.
    if (ok && (curve || !Stopped())) {
        logText(text(s.logId));
        if (curve) {
            CCargaToDBF converter(local, device, 1, kind == 34, 1);
            const bool converted = converter.Convert();
            fx::datetime::Civil last;
            // The stored time is the converter's newest, not the one the driver reported, so it
            // moves on only with what was converted. SaveDeviceTime then adds the second for these
            // kinds.
            if (converted && converter.Newest().toCivil(last)) {
                SaveDeviceTime(guid, FormatPCTime(last), kind);
            } else if (converted || converter.StdPath().empty()) {
                // No record in the file, or none newer than the data files hold.
                if (g_pHistoricFile) ReportMessage(text(5036));
            } else {
                // The records stay on the device: the time does not move on.
                ReportMessage(converter.WriteError().empty() ? text(5022) + " " + converter.StdPath()
                                                             : text(kMsgCannotWrite) + " " + converter.WriteError());
                scheduler_.SetCallFailed();
            }
        } else if (kind == 35) {
            // A file without a closure is no failure; a table that cannot be written is, and says why.
            CTarToDBF tariffs(local, device);
            if (!tariffs.Convert() && !tariffs.WriteError().empty()) {
                ReportMessage(text(kMsgCannotWrite) + " " + tariffs.WriteError());
                scheduler_.SetCallFailed();
            }
        } else {
            std::string events;
            bool converted;
            {
                // The inner scope destroys the converter before its input is deleted and its
                // output merged. The output path is copied out first because it is needed after
                // that.
                CKLEEVETOEVE converter(local, device, 1);
                events = converter.OutputPath();
                converted = converter.Convert();
            }
            DeleteFileUnlessKept(local);
            if (converted) Merge(2, events, device);
            // The converted events go whether or not the conversion or the merge succeeded; an
            // empty path leaves nothing to delete.
            if (!events.empty()) DeleteFileUnlessKept(events);
        }
    }
    // This also runs after a failed fetch or a stop, so a partly fetched file is dealt with like a
    // complete one.
    DeleteFileUnlessKept(local);
    scheduler_.SetCurrentFileKind(0);
    return ok;
}
