/*
 * Talks to an energy meter over Modbus: it fetches record files and keeps a LiveRecord filled from
 * a polling loop. Requests are rows of one command table, sent by SendRequest to the device in
 * g_pCurrentDevice over the link in the shared CKolvaneFamily, so several driver objects can work
 * on one connection. A download tests for presence, sends the start command, waits for the meter
 * to say something and then receives the file; a download from a given time first writes a time
 * window and then takes the same path. Live polling uses a second driver on its own thread and
 * ends when the shared run flag is cleared or the link asks to stop.
 */
#include "comms/devices/CDeviceKolvane.h"

#include "comms/devices/CKvrFamily.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkClock.h"
#include "comms/shell/DialmarkUtils.h"

#include <chrono>
#include <cstring>
#include <filesystem>

// {Register, Value, RequestLength, Function, ReplyLength, Flags}
const ModbusCommand g_KolvaneCommands[kKolvaneCommandCount] = {
    {0x4015, 0xFF00, 0, 0x05, 0, 0}, {0x4016, 0xFF00, 0, 0x05, 0, 0}, {0x4017, 0xFF00, 0, 0x05, 0, 0},
    {0x4018, 0xFF00, 0, 0x05, 0, 0}, {768, 2, 0, 0x04, 7, 0},         {769, 2, 0, 0x04, 7, 0},
    {0, 3, 0, 0x04, 9, 0},           {1842, 50, 0, 0x04, 103, 0},     {1794, 48, 0, 0x04, 99, 0},
    {1886, 120, 0, 0x04, 243, 0},    {2066, 120, 0, 0x04, 243, 0},    {2246, 120, 0, 0x04, 243, 0},
    {22, 1, 0, 0x04, 5, 0},          {23, 1, 0, 0x04, 5, 0},          {24, 1, 0, 0x04, 5, 0},
    {336, 1, 0, 0x04, 5, 0},         {0xFA54, 2, 0, 0x04, 5, 0},      {0xFA56, 2, 0, 0x04, 5, 0},
    {0xFA58, 2, 0, 0x04, 5, 0},      {0xFA5A, 2, 0, 0x04, 5, 0},      {0xFA5C, 2, 0, 0x04, 5, 0},
    {0xFA5E, 10, 0, 0x04, 13, 0},    {0xFA68, 2, 0, 0x04, 5, 0},      {0xFA6A, 4, 0, 0x04, 7, 0},
    {0xFA6E, 2, 0, 0x04, 5, 0},      {0xFA70, 2, 0, 0x04, 5, 0},      {0xFA72, 2, 0, 0x04, 5, 0},
    {0xFA54, 2, 3, 0x10, 6, 0},      {0xFA56, 2, 3, 0x10, 6, 0},      {0xFA58, 2, 3, 0x10, 6, 0},
    {0xFA5A, 2, 3, 0x10, 6, 0},      {0xFA5C, 2, 3, 0x10, 6, 0},      {0xFA5E, 10, 11, 0x10, 6, 0},
    {0xFA68, 2, 3, 0x10, 6, 0},      {0xFA6A, 4, 5, 0x10, 6, 0},      {0xFA6E, 2, 3, 0x10, 6, 0},
    {0xFA70, 2, 3, 0x10, 6, 0},      {0xFA72, 2, 3, 0x10, 6, 0},      {0xFA4E, 6, 7, 0x10, 6, 0},
    {0x400D, 0xFF00, 0, 0x05, 6, 0}, {20, 1, 0, 0x04, 5, 0},          {34, 1, 0, 0x04, 5, 0},
    {2576, 6, 0, 0x04, 15, 0},       {13, 1, 0, 0x04, 5, 0},          {1, 4, 8, 0x10, 6, 0},
    {0x400E, 0xFF00, 0, 0x05, 6, 0}, {774, 2, 0, 0x04, 7, 0},         {31, 3, 7, 0x10, 6, 0},
    {32, 3, 7, 0x10, 6, 0},          {33, 1, 0, 0x04, 5, 0},          {0x4019, 0xFF00, 0, 0x05, 0, 0},
};

namespace {

constexpr int kCancelled = -901;     // stopped from the progress window or by the stop token
constexpr int kWaitCancelled = -847; // the wait cancelled in the connection window
constexpr int kDownload_ms = 4000;
constexpr int kLive_ms = 7500;
// The largest table reply is 243 bytes (3 header bytes and 120 registers of 2 bytes), and the two
// CRC bytes make 245. Buffers passed to request must have this size, because it clears all 256
// bytes.
constexpr int kReply = 256; // the longest reply is 245 bytes

// These are positions in g_KolvaneCommands, so inserting or moving a row there silently redirects
// requests unless the numbers here follow. kTariffPage and kTariffValue are each the first of
// three consecutive rows, reached by adding a page number 0-2.
enum Entry {
    kFirmware = 5,
    kClock = 6,
    kInstant2 = 7,
    kPage1 = 8,
    kTariffPage = 9,
    kTariffValue = 12,
    kInstant1 = 42,
    kPageSelector = 46,
    kWindowStart = 47,
    kWindowEnd = 48,
    kWindowRead = 49,
    kWindowPrepare = 50,
};

// The order is tied to the first four rows of the command table: the index of a name here is the
// row that starts its upload. "ZFL_CORH.KLE" is index 2 and so sends coil 0x4017.
const char* const kFiles[4] = {"ZFIL_TAR.KLE", "ZFL_CORP.KLE", "ZFL_CORH.KLE", "ZFIL_EVE.KLE"};

std::string text(int id) { return GetResourceSource()->LoadText(id); }

// High byte first: 00 00 09 01 gives 2305. Each byte is widened to unsigned before the shift, so a
// top byte of 0x80 or more is not shifted into the sign bit of an int.
int32_t be32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
}
uint32_t ube32(const uint8_t* p) { return static_cast<uint32_t>(be32(p)); }

// Disconnects before the owned object is destroyed, since link may point to that very object. With
// a link that was handed in, ownedLink is empty and the object itself survives; only the family's
// pointer to it is dropped.
void closeLink(CKolvaneFamily& f) {
    if (auto* c = dynamic_cast<CCommunication*>(f.link)) c->Disconnect();
    f.link = nullptr;
    f.ownedLink.reset();
}

} // namespace

// One instance for the whole process, built on the first call. Only the run flag is atomic; the
// link pointers have no lock, so they must not be replaced while a worker is polling.
CKolvaneFamily& KolvaneFamily() {
    static CKolvaneFamily family;
    return family;
}

// Destroys a link made by an earlier open, so no other driver object may still be using it. The
// next open then makes a new one.
CDeviceKolvane::CDeviceKolvane(CCfgDevice& device) : family_(KolvaneFamily()) {
    g_pCurrentDevice = &device;
    family_.ownedLink.reset();
    family_.link = nullptr;
}

CDeviceKolvane::CDeviceKolvane(CCfgDevice& device, CLink& link) : family_(KolvaneFamily()) {
    g_pCurrentDevice = &device;
    // The worker is built with the family's own link. Resetting ownedLink in that case would
    // destroy the link just passed in, so it is replaced only when the link differs.
    if (family_.link != &link) {
        family_.ownedLink.reset();
        family_.link = &link;
    }
}

// The link belongs to the family and stays open when a driver object goes; the worker's driver
// relies on this when it ends before the connection does.
CDeviceKolvane::~CDeviceKolvane() = default;

// Returns 1 at once for a link that is already open, 0 without a current device or when the link
// is not a CCommunication, and otherwise the result of its Connect. A link made here is kept by
// the family, not by this object.
int CDeviceKolvane::open(int flag) {
    CCfgDevice* device = g_pCurrentDevice.load();
    if (!device) return 0;
    if (!family_.link) {
        family_.ownedLink = std::make_unique<CCommunication>();
        family_.link = family_.ownedLink.get();
    }
    if (family_.link->IsOpen()) return 1;
    auto* c = dynamic_cast<CCommunication*>(family_.link);
    return c ? c->Connect(device->CommPar(), flag != 0) : 0;
}

int CDeviceKolvane::Connect(int flag) {
    const int result = open(flag);
    if (result == 1) {
        pause(2000);
        return 1;
    }
    ReportMessage(ConnectFailureText(family_.link, g_pCurrentDevice.load()));
    return result;
}

int CDeviceKolvane::OpenLink() {
    const int result = open(0);
    if (result == -1) ReportMessage(text(5043));
    pause(2000);
    return result;
}

bool CDeviceKolvane::Disconnect(bool closeLinkToo) {
    g_pCurrentDevice = nullptr;
    if (closeLinkToo) closeLink(family_);
    return true;
}

// Static, so it works without a driver object. The outcome is set to Missing before the checks,
// which leaves it defined even when nothing is sent because of a bad index, or a missing device,
// link or buffer.
bool CDeviceKolvane::SendRequest(int index, const uint8_t* data, uint8_t* reply, int timeout_ms, ModbusReply* outcome) {
    const CCfgDevice* device = g_pCurrentDevice.load();
    CLink* link = KolvaneFamily().link;
    if (outcome) *outcome = ModbusReply::Missing;
    if (index < 0 || index >= kKolvaneCommandCount || !device || !link || !reply) return false;
    return ModbusRequest(*link, device->GetAddress(), g_KolvaneCommands[index], data, reply, timeout_ms,
                         ModbusNoReply::ReturnAtOnce, outcome);
}

int CDeviceKolvane::FileEntry(const std::string& deviceFile) {
    for (int i = 0; i < 4; ++i)
        if (deviceFile == kFiles[i]) return i;
    return -1;
}

// Two independent stops are honoured: the family's flag, cleared by SwitchPolling, and the link's
// own stop request.
bool CDeviceKolvane::running() const {
    return family_.run.load() && !(family_.link && family_.link->StopRequested());
}

// The run flag counts only while this object is polling, so a download is not blocked by a cleared
// flag. During polling it is checked before each request, which lets a stop take effect in the
// middle of a cycle. The reply is zeroed first so that no bytes of an earlier answer remain in a
// reused buffer.
bool CDeviceKolvane::request(int index, const uint8_t* data, uint8_t* reply, int timeout_ms, ModbusReply* outcome) {
    if (outcome) *outcome = ModbusReply::Missing;
    if (polling_ && !running()) return false;
    std::memset(reply, 0, kReply);
    return SendRequest(index, data, reply, timeout_ms, outcome);
}

void CDeviceKolvane::pause(int ms) {
    if (family_.link) KvrPause(*family_.link, ms);
}

void CDeviceKolvane::presenceTest() {
    // Only a courtesy: the download is tried whatever the answer.
    uint8_t reply[kReply];
    // Up to 11 tries with 250 ms between them: if each uses its full 4000 ms, a silent meter costs
    // about 46.5 s before the download goes on.
    for (int i = 0; i < 11; ++i) {
        if (i > 0) {
            if (!family_.link || family_.link->StopRequested() || CLink::ThreadStopRequested()) return;
            pause(250);
        }
        CLink::ReportTry(i + 1, 11);
        const bool answered = request(kFirmware, nullptr, reply, kDownload_ms);
        CLink::ReportTry(0, 0);
        if (answered) return;
    }
}

bool CDeviceKolvane::awaitUploadLine() {
    // What the meter says before its upload is not examined; only that it says something in time.
    uint8_t line[kReply];
    int n = 0;
    if (family_.link->ReadLine(line, n, kDownload_ms, 255) && n > 0) return true;
    for (int again = 1; again <= 20; ++again) {
        if (family_.link->StopRequested()) return false;
        pause(500);
        n = 0;
        if (family_.link->ReadLine(line, n, kDownload_ms, 255) && n > 0) return again < 20;
    }
    return false;
}

bool CDeviceKolvane::fail(const std::string& deviceFile, std::string& newest, int cause) {
    last_ = TransferResult::Failed;
    newest.clear();
    if (CLink::ThreadStopRequested()) return false; // the person's Cancel of the wait: nothing failed
    ReportMessage(cause ? DownloadFailureText(deviceFile, cause) : text(5007) + " " + deviceFile);
    return false;
}

// Makes up to four attempts, each repeating the start command. True means either Done or
// Cancelled, so callers must look at LastTransfer() before they treat the file as complete. The
// old local file is removed before the first attempt, so a failed download does not leave earlier
// data that looks current.
bool CDeviceKolvane::DownloadFile(const std::string& localPath, const std::string& deviceFile, std::string& newest,
                                  bool showProgress) {
    last_ = TransferResult::Failed;
    const int entry = FileEntry(deviceFile);
    if (entry < 0 || !family_.link) return fail(deviceFile, newest);
    presenceTest();
    std::error_code ec;
    std::filesystem::remove(localPath, ec);
    int cause = 5150; // what the last try ended on: silence, a refusal, a transfer that broke off
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (family_.link->StopRequested() || CLink::ThreadStopRequested()) break;
        uint8_t reply[kReply];
        CLink::ReportTry(attempt + 1, 4);
        ModbusReply outcome = ModbusReply::Missing;
        // The start rows expect no reply, so the request succeeds once it is written; the line
        // awaited next is the first sign that the meter has reacted.
        const bool asked = request(entry, nullptr, reply, kDownload_ms, &outcome) && awaitUploadLine();
        CLink::ReportTry(0, 0);
        if (!asked) {
            cause = outcome == ModbusReply::Exception ? 5151 : 5150;
            continue;
        }
        // From here the meter has spoken, so a failure of this attempt counts as a transfer that
        // broke off, unless a later attempt changes the cause.
        cause = 5152;
        const int r = family_.link->ReceiveFile(localPath, showProgress);
        if (r == 0) {
            last_ = TransferResult::Done;
            return true;
        }
        // Both cancel codes end the attempts at once, since another try would restart a transfer
        // the user has just stopped.
        if (r == kCancelled || r == kWaitCancelled) {
            last_ = TransferResult::Cancelled;
            newest.clear(); // what arrived is kept, but no time may be stored for it
            return true;
        }
    }
    return fail(deviceFile, newest, cause);
}

// Sets a start and an end time in the meter, has it prepare that window, reads one register back,
// and then runs the ordinary download. The order matters, as the upload command itself carries no
// times. A failure in any of these steps ends the call before an upload is started.
bool CDeviceKolvane::DownloadFileFrom(const std::string& localPath, const std::string& deviceFile,
                                      const std::string& from, std::string& newest, bool showProgress) {
    last_ = TransferResult::Failed;
    uint8_t start[6];
    // Reads two digits at a position and refuses a short text or a non-digit. Neither the
    // separators nor the value ranges are checked.
    const auto two = [&](size_t at, uint8_t& out) {
        if (from.size() < at + 2 || from[at] < '0' || from[at] > '9' || from[at + 1] < '0' || from[at + 1] > '9')
            return false;
        out = uint8_t((from[at] - '0') * 10 + (from[at + 1] - '0'));
        return true;
    };
    // The numbers start at positions 0, 3, 6, 9, 12 and 15: "05/03/24 14:30:00" gives 5, 3, 24,
    // 14, 30, 0, the same day-month-year order as the end time below.
    for (int i = 0; i < 6; ++i)
        if (!two(size_t(3 * i), start[i])) return fail(deviceFile, newest);
    if (FileEntry(deviceFile) < 0 || !family_.link) return fail(deviceFile, newest);
    presenceTest();
    std::error_code ec;
    std::filesystem::remove(localPath, ec);
    uint8_t reply[kReply];
    if (!request(kWindowStart, start, reply, kDownload_ms)) return fail(deviceFile, newest);
    pause(500);
    const fx::datetime::Civil now = DialmarkNow();
    uint8_t end[6] = {uint8_t(now.day), uint8_t(now.month), uint8_t(now.year % 100), uint8_t(now.hour),
                      uint8_t(now.minute), uint8_t(now.second)};
    // When the current time is not a valid date, all six bytes are sent as 0xFF instead of a wrong
    // end time.
    if (!fx::datetime::OleDate::fromCivil(now).valid) std::memset(end, 0xFF, sizeof end);
    if (!request(kWindowEnd, end, reply, kDownload_ms)) return fail(deviceFile, newest);
    pause(500);
    if (!request(kWindowPrepare, nullptr, reply, kDownload_ms)) return fail(deviceFile, newest);
    pause(500);
    // Only the arrival of an answer counts; the register's value is not examined.
    if (!request(kWindowRead, nullptr, reply, kDownload_ms)) return fail(deviceFile, newest);
    pause(500);
    return DownloadFile(localPath, deviceFile, newest, showProgress);
}

// --- Live values

bool CDeviceKolvane::ReadClockText(LiveRecord& record) {
    uint8_t r[kReply];
    if (!request(kClock, nullptr, r, kLive_ms)) return false;
    const int day = r[3], month = r[4], yy = r[5], hour = r[6], minute = r[7], second = r[8];
    // Two-digit years turn at 88: 24 becomes 2024, 87 becomes 2087 and 95 becomes 1995. A damaged
    // byte such as 200 becomes 2100 and is refused by the range check.
    const int year = yy < 88 ? 2000 + yy : 1900 + yy;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 24 || minute > 60 || second > 60 || year < 1987 ||
        year > 2087)
        return false;
    const auto date = fx::datetime::OleDate::fromCivil({year, month, day, hour, minute, second});
    if (!date.valid) return false;
    record.setText(LiveRecord::kClock, FormatDateTimeLocal(date));
    return true;
}

bool CDeviceKolvane::ReadPageSelector(LiveRecord& record) {
    uint8_t r[kReply];
    if (!request(kPageSelector, nullptr, r, kLive_ms)) return false;
    std::lock_guard<std::mutex> g(record.lock);
    // Bytes 3 to 6 hold the two registers read, so this is the high byte of the second one.
    // PollValues does not choose its page from this entry but from entry 40.
    record.values[37] = r[5];
    return true;
}

// Fills entries 0-2 from one request and 4-28 from a second. Only the second is required: without
// the first the cycle goes on with those three marked as not known. The record is locked just for
// the writes, so its readers do not wait through a request of up to 7500 ms.
int CDeviceKolvane::ReadInstantValues(LiveRecord& record) {
    uint8_t first[kReply], second[kReply];
    bool haveFirst = false;
    if (!lineVoltagesRefused_) {
        ModbusReply outcome = ModbusReply::Missing;
        haveFirst = request(kInstant1, nullptr, first, kLive_ms, &outcome);
        // Only an explicit refusal stops the question for the life of this object; a lost reply is
        // tried again in the next cycle.
        lineVoltagesRefused_ = outcome == ModbusReply::Exception;
    }
    {
        // Unanswered, the line-to-line voltages are not known: 0 V would be a reading.
        std::lock_guard<std::mutex> g(record.lock);
        for (int i = 0; i < 3; ++i)
            record.values[size_t(i)] = haveFirst ? be32(first + 3 + 4 * i) / 10.0 : LiveRecord::kNotKnown;
    }
    if (!request(kInstant2, nullptr, second, kLive_ms)) return 1;
    // Item i of the 25 signed 32-bit values, which follow the three header bytes.
    const auto value = [&](int i) { return be32(second + 3 + 4 * i); };
    {
        // Scaled at once: a cycle whose clock fails still shows values in their units.
        std::lock_guard<std::mutex> g(record.lock);
        auto& v = record.values;
        const int tenths[4] = {0, 1, 2, 22}, thousandths[4] = {3, 4, 5, 23}, factors[4] = {6, 7, 8, 24};
        for (int k = 0; k < 4; ++k) {
            v[size_t(4 + k)] = value(tenths[k]) / 10.0;
            v[size_t(8 + k)] = value(thousandths[k]) / 1000.0;
            // Only the low byte counts, taken as signed hundredths: 0xCE is -50 and gives -0.50.
            // When the matching thousandths value is zero, the result is set to 0 whatever the
            // meter sent.
            v[size_t(24 + k)] = v[size_t(8 + k)] == 0 ? 0.0 : static_cast<int8_t>(value(factors[k]) & 0xFF) / 100.0;
        }
        for (int k = 0; k < 12; ++k) v[size_t(12 + k)] = value(10 + k) / 100.0;
        v[28] = value(9) / 10.0;
    }
    return ReadClockText(record) ? 0 : 3;
}

int CDeviceKolvane::ReadPage1(LiveRecord& record) {
    uint8_t r[kReply];
    if (!request(kPage1, nullptr, r, kLive_ms)) return 1;
    std::lock_guard<std::mutex> g(record.lock);
    // The 24 values go unscaled and signed into entries 41-64, as far as the 48 registers reach.
    for (int i = 0; i < 24; ++i) record.values[size_t(41 + i)] = be32(r + 3 + 4 * i);
    return 0;
}

int CDeviceKolvane::ReadTariffPage(LiveRecord& record, int page) {
    if (page < 0 || page > 2) return 1;
    uint8_t r[kReply];
    if (!request(kTariffPage + page, nullptr, r, kLive_ms)) return 1;
    {
        std::lock_guard<std::mutex> g(record.lock);
        // Read as unsigned, unlike the other pages, so a value from 2^31 upwards does not turn
        // negative. The 60 values fill entries 88-147, and the separate register read next goes to
        // 148.
        for (int i = 0; i < 60; ++i) record.values[size_t(88 + i)] = ube32(r + 3 + 4 * i);
    }
    if (!request(kTariffValue + page, nullptr, r, kLive_ms)) return 1;
    std::lock_guard<std::mutex> g(record.lock);
    record.values[148] = r[3] << 8 | r[4];
    return 0;
}

void CDeviceKolvane::PollValues(LiveRecord& record) {
    polling_ = true;
    // The callback runs after the lock is released, so it can lock the record itself to read the
    // values. Only result 0 sets the link state to 1; instant values with an unread clock (3) give
    // 0.
    const auto post = [&](int r) {
        {
            std::lock_guard<std::mutex> g(record.lock);
            record.values[LiveRecord::kLinkState] = r == 0 ? 1.0 : 0.0;
        }
        if (record.cycleDone) record.cycleDone(r);
    };
    // The page is read afresh in each cycle, so a change of entry 40 takes effect in the next one.
    // The selector's own result is ignored.
    while (running()) {
        ReadPageSelector(record);
        int page;
        {
            std::lock_guard<std::mutex> g(record.lock);
            page = static_cast<int>(record.values[40]);
        }
        if (page == 0) {
            post(ReadInstantValues(record));
        } else if (page == 1) {
            const int r = ReadPage1(record);
            // The clock is an extra here: its failure does not change the posted result, unlike in
            // ReadInstantValues.
            if (r == 0) ReadClockText(record);
            post(r);
        } else if (page >= 2 && page <= 4) {
            const int r = ReadTariffPage(record, page - 2);
            if (r == 0) ReadClockText(record);
            post(r);
            // Tariff pages post twice per cycle, first the tariff result and then the instant
            // values, so the link state ends on the second.
            if (running()) post(ReadInstantValues(record));
        } else {
            std::lock_guard<std::mutex> g(record.lock);
            record.values[LiveRecord::kLinkState] = 0.0;
        }
        if (!running()) break;
        pause(200);
    }
    polling_ = false;
}

// The record is captured by reference and must outlive the thread. The driver is built on the
// caller's thread, so the link is fixed before this returns; without a link the thread polls
// nothing and just sets the run flag.
std::thread CDeviceKolvane::StartMonitoringThread(CCfgDevice& device, LiveRecord& record) {
    CLink* link = KolvaneFamily().link;
    std::unique_ptr<CDeviceKolvane> worker;
    if (link) worker = std::make_unique<CDeviceKolvane>(device, *link);
    return std::thread([w = std::move(worker), &record]() mutable {
        CKolvaneFamily& family = KolvaneFamily();
        // The window provides its text sinks first; it may also stop before that.
        while (w && !record.ready.load() && family.run.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (w && record.ready.load()) w->PollValues(record);
        // The driver is destroyed before the flag is set again, so a set flag is never published
        // while this worker could still send requests.
        w.reset();
        family.run = true;
    });
}

bool CDeviceKolvane::SwitchPolling() {
    KolvaneFamily().run = false;
    return true;
}
