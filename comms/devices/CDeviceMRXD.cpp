/*
 * Drives a Modbus meter: connects to it, sets and reads its clock, downloads its event and record
 * memories, polls live values and transfers its setup. Small exchanges go through MrxdSendRequest
 * and the command table, while the memories and their headers travel as 0x23 block requests. The
 * driver objects are thin: the link, the run flag and the firmware version live in one shared
 * family object, and the selected device in g_pCurrentDevice, so Connect must come before any
 * other traffic. A download reads the memory state first, then walks a ring of records. Record
 * files are converted from a scratch copy, while event files are written as they come.
 */
#include "comms/devices/CDeviceMRXD.h"

#include "comms/convert/CMRXD2STD.h"
#include "comms/convert/XCStdFile.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/devices/CSetupLink.h"
#include "comms/devices/CReadSetupMRXD.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/comm/modbus_crc.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/numbers.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <list>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

// Requests are picked by position, so an entry must keep its index. For register reads the fifth
// number is the reply length without the CRC: 6 registers give 3 + 12 = 15. For 0x10 writes the
// third number is the byte count field plus the data, so 6 registers give 1 + 12 = 13, and the
// caller must supply those 12 data bytes.
const ModbusCommand g_MRXDCommands[kMrxdCommandCount] = {
    {10900, 6, 13, 0x10, 6, 0},      // 0 set the clock
    {10900, 6, 0, 0x04, 15, 0},      // 1 read the clock
    {10400, 3, 0, 0x04, 9, 0},       // 2 firmware version
    {20000, 2, 0, 0x04, 7, 0},       // 3 serial number
    {2101, 0xFF00, 0, 0x05, 6, 0},   // 4 first clear command of the live window
    {2100, 0xFF00, 0, 0x05, 6, 0},   // 5 second clear command
    {10250, 2, 0, 0x04, 7, 0},       // 6 maximum-demand configuration
    {2000, 0xFF00, 0, 0x05, 0, 0},   // 7 apply
    {10000, 3, 7, 0x10, 6, 1},       // 8 communication settings
    {10000, 3, 0, 0x04, 9, 1},       // 9
    {10010, 6, 0, 0x04, 15, 0},      // 10 memory state
    {10100, 6, 13, 0x10, 6, 0},      // 11 setup write: ratios, wiring, display
    {10100, 6, 0, 0x04, 15, 0},      // 12 setup read of the same
    {10150, 6, 13, 0x10, 6, 0},      // 13 alarm 1 write
    {10150, 6, 0, 0x04, 15, 0},      // 14 alarm 1 read
    {10200, 6, 13, 0x10, 6, 0},      // 15 alarm 2 write
    {10200, 6, 0, 0x04, 15, 0},      // 16 alarm 2 read
    {10160, 5, 11, 0x10, 6, 0},      // 17 analogue output 1 write
    {10160, 5, 0, 0x04, 13, 0},      // 18 analogue output 1 read
    {10170, 5, 11, 0x10, 6, 0},      // 19 analogue output 2 write
    {10170, 5, 0, 0x04, 13, 0},      // 20 analogue output 2 read
    {10250, 2, 5, 0x10, 6, 0},       // 21 maximum-demand type and period write
    {10250, 2, 0, 0x04, 7, 0},       // 22 maximum-demand type and period read
    {10140, 1, 0, 0x04, 5, 0},       // 23 recording period [s] read
    {10140, 1, 3, 0x10, 6, 0},       // 24 recording period [s] write
    {10550, 9, 0, 0x04, 21, 0},      // 25 trigger settings read
    {10550, 9, 19, 0x10, 6, 0},      // 26 trigger settings write
    {10050, 2, 0, 0x04, 7, 0},       // 27 access protection
    {10050, 2, 5, 0x10, 6, 0},       // 28 password change
    {0, 8, 0, 0x01, 4, 1},           // 29 status bits
    {1, 8, 0, 0x01, 4, 1},           // 30
    {10000, 96, 0, 0x01, 11, 1},     // 31 setup type (the count does not match the reply)
    {2110, 0xFF00, 0, 0x05, 6, 0},   // 32 clear the recordings
    {10110, 2, 5, 0x10, 6, 1},       // 33 nominal voltage x 10 and frequency write
    {10110, 2, 0, 0x04, 7, 0},       // 34 nominal voltage x 10 and frequency read
    {10120, 1, 3, 0x10, 6, 1},       // 35 integration period write
    {10120, 1, 0, 0x04, 5, 0},       // 36 integration period read
    {324, 2, 0, 0x04, 7, 0},         // 37 maximum-demand value [1/1000]
    {580, 2, 0, 0x04, 7, 0},         // 38 time of the maximum demand
    {0, 8, 0, 0x23, 19, 0},          // 39 (the block transfers are framed apart)
};

namespace {

constexpr int kRequest_ms = 4000;
constexpr int kBlock_ms = 5000;
// A full block carries 41 * 6 = 246 data bytes, well under the 1024-byte limit in ReadBlock.
constexpr int kEventSize = 6;
constexpr int kEventsPerBlock = 41;
constexpr int kMaxRecords = 0xFFFFFF; // a record number has 24 bits
constexpr uint32_t kStdHeaderAddress = 30000;
constexpr uint32_t kEventHeaderAddress = 40000;

uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

std::string text(int id) { return GetResourceSource()->LoadText(id); }

// Guards g_graphicMonitor, which is set from outside and copied at the start of a download.
std::mutex g_factoryLock;
std::function<std::unique_ptr<CModBusMon>(CLink*)> g_graphicMonitor;

// Gives 0 when no device is selected, so MrxdSendRequest, readHeader and ReadBlock test the device
// themselves before they send.
int currentAddress() {
    const CCfgDevice* d = g_pCurrentDevice.load();
    return d ? d->GetAddress() : 0;
}

// A read of input registers built in place (the live blocks outside the table).
std::vector<uint8_t> readRegisters(int first, int count) {
    return BuildModbusRequest(currentAddress(), {uint16_t(first), uint16_t(count), 0, 0x04, 0, 0}, nullptr);
}

// A 0x23 request: selector, 24-bit address or first record, 16-bit count.
std::vector<uint8_t> blockRequest(uint8_t selector, uint32_t first, int count) {
    // The two trailing zeros reserve room for the CRC over the first eight bytes. The number is
    // split high byte first: record 70000 is 0x011170 and goes out as 01 11 70.
    std::vector<uint8_t> f = {uint8_t(currentAddress()), 0x23, selector, uint8_t(first >> 16), uint8_t(first >> 8),
                              uint8_t(first), uint8_t(count >> 8), uint8_t(count), 0, 0};
    AppendModbusCrc(f.data(), 8);
    return f;
}

// Flushing after each piece makes a full disk show up at the block that hit it, not unnoticed at
// the close. Zero bytes count as success.
bool writeAll(std::FILE* f, const uint8_t* bytes, size_t n) {
    return n == 0 || (std::fwrite(bytes, 1, n, f) == n && std::fflush(f) == 0);
}

// Closes the stream on each way out of a transfer, early returns included; a null stream is
// allowed.
struct FileCloser {
    std::FILE* f;
    ~FileCloser() {
        if (f) std::fclose(f);
    }
};

} // namespace

// One instance serves all driver objects, which is how a second driver, such as the polling
// worker, finds the link that the first one opened.
CMrxdFamily& MrxdFamily() {
    static CMrxdFamily family;
    return family;
}

// Sends one entry of the command table. It refuses a bad index, a missing device, link or reply
// buffer before touching the line. The reply buffer must hold the entry's reply length and the
// CRC; data may be null for reads.
bool MrxdSendRequest(int index, const uint8_t* data, uint8_t* reply, int timeout_ms) {
    CLink* link = MrxdFamily().link;
    if (index < 0 || index >= kMrxdCommandCount || !g_pCurrentDevice.load() || !link || !reply) return false;
    return ModbusRequest(*link, currentAddress(), g_MRXDCommands[index], data, reply, timeout_ms,
                         ModbusNoReply::ReadCrcOnly);
}

// Maps the i-th record in time order, oldest first, to its slot in the ring. With n = 10 and p = 7
// the oldest is in slot 7, so i = 5 gives (7 + 5) % 10 = 2. A position outside 0 to n - 1 means
// the order starts at slot 0. Both numbers stay within 24 bits, so the sum cannot overflow an int.
int MrxdRecordAt(int n, int p, int i) {
    const int oldest = p >= 0 && p < n ? p : 0;
    return n > 0 ? (oldest + i) % n : 0;
}

// --- monitors

CModBusMon::CModBusMon(CLink* link) : link_(link) { g_nTransferPercent = 0; }

// Without this the shared percentage would stay at its last value after the transfer.
CModBusMon::~CModBusMon() { g_nTransferPercent = 0; }

// With no link there is nobody to ask, and the transfer is not cancelled.
bool CModBusMon::IsCancelled() { return link_ && link_->StopRequested(); }

int CModBusMon::Progress(const std::string&, int64_t total, int64_t done) {
    // Served between blocks: the tray's stop request and the other windows. Never from inside itself.
    static thread_local bool pumping = false;
    // Handlers run here in the middle of a transfer and can themselves reach Progress again; the
    // flag stops that second call from pumping. Callers must expect shared state, such as the
    // selected device, to have changed on return.
    if (!pumping && QCoreApplication::instance()) {
        pumping = true;
        QCoreApplication::processEvents();
        pumping = false;
    }
    // A zero total leaves the percentage as it was, which also avoids the division by zero. The
    // cap keeps it at 100 when more bytes arrive than were announced.
    if (total > 0) g_nTransferPercent = int(std::min<int64_t>(100, done * 100 / total));
    return 1;
}

// An empty factory brings back the plain monitor, since download tests it before the call.
void CDeviceMRXD::SetGraphicMonitorFactory(std::function<std::unique_ptr<CModBusMon>(CLink*)> factory) {
    std::lock_guard<std::mutex> g(g_factoryLock);
    g_graphicMonitor = std::move(factory);
}

// --- the driver

CDeviceMRXD::CDeviceMRXD(CCfgDevice& device) : family_(MrxdFamily()) {
    // Only the address is kept, so the device must live until Disconnect clears the pointer or
    // another driver replaces it. Dropping the link here affects all drivers of the family; the
    // next Connect creates a new one.
    g_pCurrentDevice = &device;
    family_.ownedLink.reset();
    family_.link = nullptr;
}

CDeviceMRXD::CDeviceMRXD(CCfgDevice& device, CLink& link) : family_(MrxdFamily()) {
    g_pCurrentDevice = &device;
    // The link passed in may be the very one the family owns, as StartMonitoringThread does.
    // Resetting the owner then would destroy the link in use, so only a different link replaces
    // it.
    if (family_.link != &link) {
        family_.ownedLink.reset();
        family_.link = &link;
    }
}

// Leaves the link and the selected device alone: a polling worker that ends must not cut off the
// other drivers.
CDeviceMRXD::~CDeviceMRXD() = default;

void CDeviceMRXD::pause(int ms) {
    if (family_.link) KvrPause(*family_.link, ms);
}

// Polling goes on only while the run flag is set, a link exists and nobody has asked that link to
// stop. It is tested between requests, so a request under way finishes first.
bool CDeviceMRXD::running() const {
    return family_.run.load() && family_.link && !family_.link->StopRequested();
}

// Returns 1 once the link is open, even if the meter gave no firmware version. Other values come
// from the failed opening of the link, with 0 also for a missing device.
int CDeviceMRXD::Connect(int flag) {
    CCfgDevice* device = g_pCurrentDevice.load();
    if (!device) return 0;
    if (!family_.link) {
        family_.ownedLink = std::make_unique<CCommunication>();
        family_.link = family_.ownedLink.get();
    }
    int result = 1;
    if (!family_.link->IsOpen()) {
        // Only a CCommunication can be opened from here; any other kind of link must arrive open,
        // or the result is 0.
        auto* c = dynamic_cast<CCommunication*>(family_.link);
        result = c ? c->Connect(device->CommPar(), flag != 0) : 0;
    }
    if (result != 1) {
        ReportMessage(ConnectFailureText(family_.link, device));
        return result;
    }
    uint8_t reply[16] = {};
    // The meter wakes up and the line clears on the first requests: their answers do not count.
    for (int i = 0; i < 10; ++i) MrxdSendRequest(2, nullptr, reply, 500);
    bool read = false;
    for (int i = 0; i < 3 && !read; ++i) {
        CLink::ReportTry(i + 1, 3);
        std::memset(reply, 0, sizeof reply);
        read = MrxdSendRequest(2, nullptr, reply, 3000);
    }
    CLink::ReportTry(0, 0);
    // Zero stands for an unknown version, which ReadDemandValues treats like firmware older than
    // 1.08.
    family_.version = 0;
    if (read) {
        // A decimal point whatever the user's locale.
        const std::string_view version(reinterpret_cast<const char*>(reply) + 4, strnlen(reinterpret_cast<const char*>(reply) + 4, 4));
        // The version is kept in hundredths, so "1.08" becomes 108. Adding 0.5 rounds, because
        // 1.08 * 100 need not be exactly 108 in a double.
        if (const auto v = fx::numbers::parseDouble(version)) family_.version = int(*v * 100 + 0.5);
    }
    return 1;
}

// With closeLink false only the device is deselected, and the open link stays for the next driver.
bool CDeviceMRXD::Disconnect(bool closeLink) {
    g_pCurrentDevice = nullptr;
    if (closeLink) {
        // The order matters: the line is closed and compared with the setup window's link while
        // the pointer still holds, and the owner is released last.
        if (auto* c = dynamic_cast<CCommunication*>(family_.link)) c->Disconnect();
        // A link the setup window keeps is its to delete.
        if (CSetupLink* setup = CSetupLink::Current(); setup && family_.link && setup->Link() == family_.link)
            setup->Close();
        family_.link = nullptr;
        family_.ownedLink.reset();
    }
    return true;
}

// The meter takes six 16-bit fields, high byte first: day, month, year, hour, minute, second. The
// year 2024 is 0x07E8 and goes out as 07 E8. A time that does not convert is sent as 0xFFFF in all
// six fields.
bool CDeviceMRXD::SetDateTime(const fx::datetime::OleDate& time, bool) {
    fx::datetime::Civil c;
    const bool valid = time.toCivil(c);
    const int fields[] = {c.day, c.month, c.year, c.hour, c.minute, c.second};
    uint8_t data[12];
    for (int i = 0; i < 6; ++i) {
        const int v = valid ? fields[i] : 0xFFFF;
        data[2 * i] = uint8_t(v >> 8);
        data[2 * i + 1] = uint8_t(v);
    }
    uint8_t reply[16] = {};
    return MrxdSendRequest(0, data, reply, kRequest_ms);
}

namespace {

// Skips the three bytes before the data and reads the fields in the order SetDateTime writes them;
// MrxdMakeDate wants the year first, hence the swapped offsets.
bool clockOf(const uint8_t* reply, fx::datetime::OleDate& date) {
    const uint8_t* d = reply + 3;
    return MrxdMakeDate({be16(d + 4), be16(d + 2), be16(d), be16(d + 6), be16(d + 8), be16(d + 10)}, date);
}

} // namespace

// The text is changed only on success; a missing reply and an impossible date both give false.
bool CDeviceMRXD::GetDateTime(std::string& out) {
    uint8_t reply[32] = {};
    fx::datetime::OleDate date;
    if (!MrxdSendRequest(1, nullptr, reply, kRequest_ms) || !clockOf(reply, date)) return false;
    out = MrxdTimeText(date);
    return true;
}

bool CDeviceMRXD::DecodeDateTime(uint32_t word, int base, fx::datetime::OleDate& date) {
    return MrxdDecodeDateTime(word, base, date);
}

// Reads six two-digit fields at positions 0, 3, 6, 9, 12 and 15 and ignores the separators.
// "05/03/24 14:30:00" gives 5 March 2024, 14:30:00. Years below 88 fall in 2000 to 2087, the
// others in 1988 to 1999.
bool CDeviceMRXD::ParseDeviceTime(const std::string& t, fx::datetime::OleDate& date) {
    if (t.size() < 17) return false;
    int v[6];
    for (int i = 0; i < 6; ++i) {
        const char a = t[size_t(3 * i)], b = t[size_t(3 * i + 1)];
        if (a < '0' || a > '9' || b < '0' || b > '9') return false;
        v[i] = (a - '0') * 10 + (b - '0');
    }
    return MrxdMakeDate({v[2] < 88 ? 2000 + v[2] : 1900 + v[2], v[1], v[0], v[3], v[4], v[5]}, date);
}

// --- block transfers

bool CDeviceMRXD::ReadMemoryState(Memory& m) {
    uint8_t reply[32] = {};
    if (!MrxdSendRequest(10, nullptr, reply, kRequest_ms)) return false;
    const uint32_t records = be32(reply + 3), position = be32(reply + 7);
    // Checked before the narrowing to int: a larger number could not be put in a block request,
    // and the largest ones would turn negative.
    if (records > uint32_t(kMaxRecords) || position > uint32_t(kMaxRecords)) return false;
    m.stdRecords = int(records);
    m.stdPosition = int(position);
    m.events = be16(reply + 11);
    m.eventPosition = be16(reply + 13);
    return true;
}

// Asks twice for the same header. The first answer is read just far enough to learn the length
// from its bytes 2 and 3; the second is fetched whole. For a length of 100 that is 104 bytes plus
// the CRC, hence a buffer of 106. The output is assigned only when the second answer came through.
bool CDeviceMRXD::readHeader(uint32_t address, std::vector<uint8_t>& header) {
    CLink* link = family_.link;
    if (!link || !g_pCurrentDevice.load()) return false;
    const std::vector<uint8_t> request = blockRequest(0x00, address, 1);
    int length = 0;
    {
        // Held from the send to the last wait, so no other request can slip in while part of this
        // answer is still on the line. The inner block releases it before the pause.
        auto lock = link->Transaction();
        uint8_t head[4] = {};
        if (!link->Send(request.data(), request.size()) || !link->Read(head, 4, kRequest_ms)) return false;
        length = be16(head + 2);
        // The rest of this first answer is dropped by the purge of the next send.
        link->WaitForInput(kRequest_ms);
    }
    if (length == 0) return false;
    pause(1000);
    std::vector<uint8_t> reply(size_t(length) + 6);
    if (!ModbusExchange(*link, request, reply.data(), length + 4, kRequest_ms)) return false;
    header.assign(reply.begin() + 4, reply.begin() + 4 + length);
    return true;
}

bool CDeviceMRXD::ReadStdHeaderInfo(int& headerLength, int& recordLength) {
    CLink* link = family_.link;
    if (!link || !g_pCurrentDevice.load()) return false;
    const std::vector<uint8_t> request = blockRequest(0x00, kStdHeaderAddress, 1);
    uint8_t reply[36] = {};
    auto lock = link->Transaction();
    if (!link->Send(request.data(), request.size()) || !link->Read(reply, 36, kRequest_ms)) return false;
    headerLength = be16(reply + 2);
    // Offset 24 of the reply is offset 20 of the header, after the four leading bytes;
    // recordLengthOf reads the same field.
    recordLength = be16(reply + 24);
    return true;
}

// Returns the number of data bytes, or 0 for any failure, and then the buffer is untouched. The
// buffer must hold count * size bytes. Four leading bytes, the data and the CRC must fit in 1024
// bytes, hence the + 6.
int CDeviceMRXD::ReadBlock(uint8_t* buffer, int count, int first, int size, bool stdFile) {
    CLink* link = family_.link;
    if (!link || !g_pCurrentDevice.load() || count <= 0 || size <= 0 || count * size + 6 > 1024) return 0;
    uint8_t reply[1024] = {};
    const int n = count * size;
    // The selector picks the memory: 0x20 for the records, 0x60 for the events.
    if (!ModbusExchange(*link, blockRequest(stdFile ? 0x20 : 0x60, uint32_t(first), count), reply, n + 4, kBlock_ms))
        return 0;
    std::memcpy(buffer, reply + 4, size_t(n));
    return n;
}

MrxdTransfer CDeviceMRXD::transferEvents(const std::string& localPath, int n, int p) {
    std::vector<uint8_t> header;
    if (!readHeader(kEventHeaderAddress, header)) return MrxdTransfer::Failed;
    // Into a new file beside the target, which replaces it only when every event came: a failure or a cut
    // leaves the older file of that name as it was.
    struct stat older {};
    // The new file takes over the permission bits of the one it replaces, or 0644 when there is
    // none.
    fx::files::NewFile part(localPath, ::stat(localPath.c_str(), &older) == 0 ? (older.st_mode & 0777) : 0644);
    if (!part.isOpen()) return MrxdTransfer::Failed;
    MrxdTransfer result = MrxdTransfer::Failed;
    {
        // The stream gets its own copy of the descriptor, so closing it leaves the one in part
        // open for the commit.
        const int fd = ::fcntl(part.descriptor(), F_DUPFD_CLOEXEC, 0);
        FileCloser file{fd >= 0 ? ::fdopen(fd, "wb") : nullptr};
        // When fdopen fails the copy has no stream to close it, so it is closed by hand.
        if (!file.f && fd >= 0) ::close(fd);
        if (file.f && writeAll(file.f, header.data(), header.size())) result = fetchEvents(file.f, header.size(), n, p);
        // The stream cannot be null here, since only a walk over an open file changes the result
        // from Failed.
        if (result != MrxdTransfer::Failed && std::fflush(file.f) != 0) result = MrxdTransfer::Failed;
    }
    // A cut walk holds only the oldest events: it must not replace a whole file of that name.
    if (result != MrxdTransfer::Done) return result;
    // Reached after the inner block has closed the stream, so no byte is still waiting in its
    // buffer.
    return part.commit(true) ? result : MrxdTransfer::Failed;
}

// Expects the header to be in the file already. With no events the loop does not run and the
// result is Done, a file with the header alone.
MrxdTransfer CDeviceMRXD::fetchEvents(std::FILE* file, size_t headerBytes, int n, int p) {
    const int64_t total = int64_t(kEventSize) * n + int64_t(headerBytes);
    monitor_->Progress("STD-PROG.EVE", total, 0);
    int64_t done = 0;
    for (int i = 0; i < n;) {
        if (monitor_->IsCancelled()) return MrxdTransfer::Cancelled;
        const int first = MrxdRecordAt(n, p, i);
        // No block runs past the end of the memory or past the last record to fetch.
        const int count = std::min({kEventsPerBlock, n - first, n - i});
        uint8_t block[kEventsPerBlock * kEventSize];
        const int got = readBlockTried(block, count, first, kEventSize, false);
        if (got == 0) return MrxdTransfer::Partial;
        if (!writeAll(file, block, size_t(got))) return MrxdTransfer::Failed;
        done += got;
        i += count;
        monitor_->Progress("STD-PROG.EVE", total, done);
        pause(100);
    }
    return MrxdTransfer::Done;
}

namespace {

// The record length of the meter's STD header; 0 when it is out of range.
int recordLengthOf(const std::vector<uint8_t>& header) {
    // The length sits in bytes 20 and 21, so a shorter header cannot hold it.
    if (header.size() < 22) return 0;
    const int d = be16(header.data() + 20);
    return d > 0 && d <= CDeviceMRXD::kMaxRecordSize ? d : 0;
}

} // namespace

// Gives up after three attempts and returns 0. Each attempt asks for the same slots, so a repeat
// cannot skip or double a record.
int CDeviceMRXD::readBlockTried(uint8_t* buffer, int count, int first, int size, bool stdFile) {
    int got = 0;
    for (int attempt = 0; attempt < 3 && got == 0; ++attempt) {
        CLink::ReportTry(attempt + 1, 3);
        got = ReadBlock(buffer, count, first, size, stdFile);
    }
    CLink::ReportTry(0, 0);
    return got;
}

// Writes the header and then the records, oldest first. Without a start time it walks forward and
// writes each record at once, so a cut leaves an unbroken run of the oldest ones, which can still
// be converted. With a start time it walks backward and holds the records in memory until the walk
// is complete.
MrxdTransfer CDeviceMRXD::transferStd(const std::string& localPath, int n, int p, const fx::datetime::OleDate* from) {
    std::vector<uint8_t> header;
    if (!readHeader(kStdHeaderAddress, header)) return MrxdTransfer::Failed;
    const int d = recordLengthOf(header);
    if (d == 0) return MrxdTransfer::Failed;
    FileCloser file{std::fopen(localPath.c_str(), "w+b")};
    if (!file.f || !writeAll(file.f, header.data(), header.size())) return MrxdTransfer::Failed;
    const int64_t total = int64_t(n) * d + int64_t(header.size());
    monitor_->Progress("STD-PROG.STD", total, 0);
    if (!from) {
        int64_t done = 0;
        std::vector<uint8_t> record(static_cast<size_t>(d));
        for (int i = 0; i < n; ++i) {
            if (monitor_->IsCancelled()) return MrxdTransfer::Cancelled;
            const int got = readBlockTried(record.data(), 1, MrxdRecordAt(n, p, i), d, true);
            if (got == 0) return MrxdTransfer::Partial;
            if (!writeAll(file.f, record.data(), size_t(got))) return MrxdTransfer::Failed;
            done += got;
            monitor_->Progress("STD-PROG.STD", total, done);
        }
        return MrxdTransfer::Done;
    }
    // An invalid time becomes the lowest possible limit, so no record is old enough to stop the
    // walk.
    const int64_t after = from->valid ? StdTimeSeconds(from->days) : INT64_MIN;
    // Newest first, back to the first record not later than the time asked for.
    std::list<std::vector<uint8_t>> kept;
    int64_t keptBytes = 0;
    MrxdTransfer result = MrxdTransfer::Done;
    // With n = 10 and p = 7, i = 9 is slot 6, the newest record, and i = 0 is slot 7, the oldest.
    for (int i = n - 1; i >= 0; --i) {
        if (monitor_->IsCancelled()) {
            result = MrxdTransfer::Cancelled;
            break;
        }
        std::vector<uint8_t> record(static_cast<size_t>(d));
        if (readBlockTried(record.data(), 1, MrxdRecordAt(n, p, i), d, true) == 0) {
            result = MrxdTransfer::Partial;
            break;
        }
        // Each record starts with its packed time. A word that is not zero but gives no date drops
        // just that record, and the walk goes on to older ones.
        const uint32_t word = be32(record.data());
        fx::datetime::OleDate t;
        if (!MrxdDecodeDateTime(word, 92, t)) {
            if (word == 0) break; // never written: nothing older follows
            continue;
        }
        // A record with exactly the time asked for counts as already held, so it ends the walk
        // too.
        if (StdTimeSeconds(t.days) <= after) break;
        keptBytes += d;
        // Records arrive newest first; putting each in front restores the time order for the file.
        kept.push_front(std::move(record));
        monitor_->Progress("STD-PROG.STD", total, keptBytes);
    }
    // A walk that stopped short holds the newest records only: written, they would lie after the ones it missed,
    // which the files would then refuse as older. Nothing goes in, and the next download fetches them all again.
    if (result != MrxdTransfer::Done) kept.clear();
    for (const auto& r : kept)
        if (!writeAll(file.f, r.data(), r.size())) return MrxdTransfer::Failed;
    // The walk usually stops before it has read all n records, so the last report sets the
    // percentage to 100.
    monitor_->Progress("STD-PROG.STD", total, total);
    return result;
}

// Runs a whole download. True means that localPath holds usable data; for records that includes a
// cut forward walk, which last_ tells apart from a complete one. Only two file names are known,
// and any other is refused before the line is used.
bool CDeviceMRXD::download(const std::string& localPath, const std::string& deviceFile, const std::string* from,
                           std::string& newest, bool showProgress, bool group) {
    // Set first, so that the early returns leave Failed behind.
    last_ = MrxdTransfer::Failed;
    newest.clear();
    const bool events = deviceFile == "STD-PROG.EVE";
    if (!events && deviceFile != "STD-PROG.STD") return false;
    {
        std::function<std::unique_ptr<CModBusMon>(CLink*)> factory;
        if (showProgress) {
            // The factory is copied under the lock and called after it is released, so a slow
            // factory does not block SetGraphicMonitorFactory.
            std::lock_guard<std::mutex> g(g_factoryLock);
            factory = g_graphicMonitor;
        }
        monitor_ = factory ? factory(family_.link) : std::make_unique<CNotGraphicModbusMonitor>(family_.link);
    }
    // Drops the monitor on each return below, which also puts the shared percentage back to 0.
    struct Release {
        std::unique_ptr<CModBusMon>& m;
        ~Release() { m.reset(); }
    } release{monitor_};
    monitor_->Start();
    Memory m;
    if (!ReadMemoryState(m)) {
        ReportMessage(text(5007) + " " + deviceFile);
        return false;
    }
    // What stopped short is said, and counts as not done for whoever calls again.
    const auto reportShort = [&] {
        if (last_ == MrxdTransfer::Partial) ReportMessage(text(5120) + " " + deviceFile);
        else if (last_ == MrxdTransfer::Cancelled) ReportMessage(text(5121) + " " + deviceFile);
    };
    if (events) {
        last_ = transferEvents(localPath, m.events, m.eventPosition);
        if (last_ == MrxdTransfer::Failed) ReportMessage(text(5007) + " " + deviceFile);
        reportShort();
        return last_ == MrxdTransfer::Done; // a cut event download wrote nothing
    }

    const std::string scratch = MakeScratchFolder();
    if (scratch.empty()) {
        ReportMessage(text(5007) + " " + deviceFile);
        return false;
    }
    const std::string transfer = scratch + "/00000001.tmp";
    if (from) {
        fx::datetime::OleDate t; // a time that does not parse asks for every record
        ParseDeviceTime(*from, t);
        last_ = transferStd(transfer, m.stdRecords, m.stdPosition, &t);
    } else {
        last_ = transferStd(transfer, m.stdRecords, m.stdPosition, nullptr);
    }
    // Nothing usable came, so the scratch folder goes. Partial and Cancelled carry on, and the
    // records that arrived are converted.
    if (last_ == MrxdTransfer::Failed) {
        RemoveScratchFolder(scratch);
        ReportMessage(text(5007) + " " + deviceFile);
        return false;
    }
    // The records do not carry these settings, so they are read from the meter now and handed to
    // the converter.
    uint8_t period[16] = {}, setup[32] = {}, nominal[16] = {};
    if (!MrxdSendRequest(23, nullptr, period, kRequest_ms) || !MrxdSendRequest(12, nullptr, setup, kRequest_ms) ||
        !MrxdSendRequest(34, nullptr, nominal, kRequest_ms)) {
        // The records stay in the transfer file for another try.
        ReportMessage(text(5007) + " " + transfer);
        last_ = MrxdTransfer::Failed;
        return false;
    }
    const uint8_t* s = setup + 3;
    // s points past the three leading bytes of the setup reply. Its byte 8 is an inverted flag, 0
    // meaning true, just as in ReadSetup. The nominal voltage is passed on as sent, still times
    // 10.
    CMRXD2STD converter(localPath, be16(period + 3), -1, -3, 0, be32(s), be16(s + 4), be16(s + 6), s[8] == 0, s[10],
                        be16(nominal + 3), be16(nominal + 5));
    std::error_code ec;
    // Any older target goes before the conversion; with the error code a missing file raises no
    // exception.
    std::filesystem::remove(localPath, ec);
    // Read again because Progress lets other windows run during the transfer, and a Disconnect
    // there clears the pointer.
    const CCfgDevice* device = g_pCurrentDevice.load();
    const std::string converted = device ? converter.Convert(transfer, *device, group) : std::string();
    // The folder is removed only once the file is really gone, so a transfer file that is kept
    // also keeps its folder.
    const auto dropTransfer = [&] {
        DeleteFileUnlessKept(transfer);
        if (!std::filesystem::exists(transfer, ec)) RemoveScratchFolder(scratch);
    };
    if (!device || converter.Failed()) {
        // The transfer went well: what failed is the conversion, and the next download fetches the records again.
        ReportMessage(text(5122) + " " + (device ? converter.Error() : transfer));
        last_ = MrxdTransfer::Failed;
        dropTransfer();
        return false;
    }
    // Reported only for a complete walk. After a cut one newest stays empty, so the caller cannot
    // take the part it got for the whole.
    if (last_ == MrxdTransfer::Done) newest = converted;
    reportShort();
    dropTransfer();
    return true;
}

bool CDeviceMRXD::DownloadFile(const std::string& localPath, const std::string& deviceFile, std::string& newest,
                               bool showProgress) {
    // The download dialog marks a download into the device's folder with the byte 1.
    const bool group = !showProgress || (!newest.empty() && newest[0] == 1);
    return download(localPath, deviceFile, nullptr, newest, showProgress, group);
}

bool CDeviceMRXD::DownloadFileFrom(const std::string& localPath, const std::string& deviceFile,
                                   const std::string& from, std::string& newest, bool showProgress) {
    return download(localPath, deviceFile, &from, newest, showProgress, true);
}

// --- live values

namespace {

// Each value takes two registers, high word first and signed, after three leading bytes: value 24
// starts at byte 99 of the reply.
int32_t value32(const uint8_t* reply, int i) { return int32_t(be32(reply + 3 + 4 * i)); }

// Turns the outcome into the codes used by the live readers: 0 for a good answer, 1 for none, 2
// for a damaged or refused one. The length leaves out the CRC.
int transact(CLink& link, const std::vector<uint8_t>& frame, uint8_t* reply, int length) {
    switch (ModbusTransact(link, frame, reply, length, kRequest_ms)) {
    case ModbusReply::Ok:
        return 0;
    case ModbusReply::Missing:
        return 1;
    case ModbusReply::BadCrc:
    case ModbusReply::Exception:
        break;
    }
    return 2;
}

} // namespace

// Returns 0 only when both value blocks and the clock were read. The values are stored before the
// clock is asked for, so a clock failure still leaves fresh values in the record.
int CDeviceMRXD::ReadInstantValues(LiveRecord& record) {
    if (!running()) return 1;
    uint8_t reply[128] = {};
    // 52 registers make 26 values: 104 data bytes and three leading bytes, 107 in all.
    if (const int r = transact(*family_.link, readRegisters(0, 52), reply, 107)) return r;
    std::array<double, LiveRecord::kSize> v{};
    // The meter sends four groups of six quantities, and the record wants six groups of four.
    // Value 7 is quantity 1 of group 1 and lands in v[4 + 4 + 1], that is v[9].
    for (int q = 0; q < 6; ++q)
        for (int k = 0; k < 4; ++k) v[size_t(4 + 4 * q + k)] = value32(reply, 6 * k + q);
    v[28] = value32(reply, 24) / 10.0;
    v[29] = value32(reply, 25) / 1000.0;
    for (int i = 4; i <= 7; ++i) v[size_t(i)] /= 10;
    for (int i = 8; i <= 23; ++i) v[size_t(i)] /= 1000;
    // Only the low byte counts, as a signed number of hundredths: 0xCE is -50 and gives -0.5.
    for (int i = 24; i <= 27; ++i) v[size_t(i)] = int8_t(uint8_t(int32_t(v[size_t(i)]) & 0xFF)) / 100.0;
    if (!running()) return 1;
    std::memset(reply, 0, sizeof reply);
    if (const int r = transact(*family_.link, readRegisters(104, 14), reply, 31)) return r;
    for (int i = 0; i < 6; ++i) v[size_t(75 + i)] = value32(reply, i) / 10.0;
    v[119] = value32(reply, 6) / 1000.0;
    {
        // Stored in one go after both answers, so readers see values from one cycle, and a failed
        // request leaves the old ones in place.
        std::lock_guard<std::mutex> g(record.lock);
        for (int i = 4; i <= 29; ++i) record.values[size_t(i)] = v[size_t(i)];
        for (int i = 75; i <= 80; ++i) record.values[size_t(i)] = v[size_t(i)];
        record.values[119] = v[119];
    }
    return ReadClockText(record);
}

// Returns 3 when polling has stopped, when no reply came or when the date is impossible; the old
// text then stays.
int CDeviceMRXD::ReadClockText(LiveRecord& record) {
    if (!running()) return 3;
    uint8_t reply[32] = {};
    fx::datetime::OleDate date;
    if (!MrxdSendRequest(1, nullptr, reply, kRequest_ms) || !clockOf(reply, date)) return 3;
    record.setText(LiveRecord::kClock, FormatDateTimeLocal(date));
    return 0;
}

// Fills the record from index 41 on. Early failures store nothing; later ones store what has come
// so far and return 2.
int CDeviceMRXD::ReadDemandValues(LiveRecord& record) {
    constexpr int kBlock = 41;
    if (!running()) return 1;
    uint8_t reply[128] = {};
    if (const int r = transact(*family_.link, readRegisters(62, 42), reply, 87)) return r;
    // Groups A to F: three phases and a total (A, C, E) or three phases (B, D, F).
    constexpr int start[6] = {0, 4, 7, 11, 14, 18};
    double sub[26] = {};
    for (int j = 0; j < 6; ++j)
        for (int k = 0; k < 3; ++k) sub[6 * k + j] = value32(reply, start[j] + k) / 1000.0;
    sub[18] = value32(reply, 3) / 1000.0;
    sub[19] = value32(reply, 10) / 1000.0;
    sub[20] = value32(reply, 17) / 1000.0;
    // Counts the filled entries of sub, so that store does not copy slots for which nothing was
    // read.
    int next = 21;
    std::memset(reply, 0, sizeof reply);
    if (running() && MrxdSendRequest(6, nullptr, reply, kRequest_ms)) {
        sub[21] = sub[22] = sub[23] = be16(reply + 3);
        next = 24;
    }
    const auto store = [&](int count) {
        std::lock_guard<std::mutex> g(record.lock);
        for (int i = 0; i < count; ++i) record.values[size_t(kBlock + i)] = sub[i];
    };
    // Firmware below 1.08, or a version that could not be read, is not asked for the maximum
    // demand and its time.
    if (family_.version.load() < 108) {
        store(next);
        return 0;
    }
    pause(100);
    std::memset(reply, 0, sizeof reply);
    if (!running() || !MrxdSendRequest(37, nullptr, reply, kRequest_ms)) {
        store(next);
        return 2;
    }
    sub[next] = value32(reply, 0) / 1000.0;
    store(next + 1);
    pause(100);
    std::memset(reply, 0, sizeof reply);
    if (!running() || !MrxdSendRequest(38, nullptr, reply, kRequest_ms)) return 2;
    fx::datetime::OleDate t;
    record.setText(LiveRecord::kDemandTime, DecodeDateTime(be32(reply + 3), 92, t) ? FormatDateTimeLocal(t) : "");
    return 0;
}

// A failed cycle does not end the loop: the link state goes to 0 and the next cycle tries again
// after 250 ms. Demand values are skipped when the instant values failed.
void CDeviceMRXD::PollValues(LiveRecord& record) {
    while (running()) {
        int result = ReadInstantValues(record);
        if (result == 0) result = ReadDemandValues(record);
        {
            std::lock_guard<std::mutex> g(record.lock);
            record.values[LiveRecord::kLinkState] = result == 0 ? 1.0 : 0.0;
        }
        // Called after the lock is released, so the callback can lock the record itself.
        if (record.cycleDone) record.cycleDone(result);
        if (!running()) break;
        pause(250);
    }
}

// The worker gets its own driver object on the link the family already has. Without a link a null
// worker is handed on. The device must outlive the polling, since the driver keeps only its
// address.
std::thread CDeviceMRXD::StartMonitoringThread(CCfgDevice& device, LiveRecord& record) {
    CLink* link = MrxdFamily().link;
    std::unique_ptr<CDeviceMRXD> worker;
    if (link) worker = std::make_unique<CDeviceMRXD>(device, *link);
    return StartLiveWorker(std::move(worker), record, MrxdFamily().run);
}

// Clears the flag and returns at once without waiting for the thread, which stops at its next
// running() test.
bool CDeviceMRXD::SwitchPolling() {
    MrxdFamily().run = false;
    return true;
}

// --- setup transfer

namespace {

void put16(std::vector<uint8_t>& b, double v) {
    // Goes through int32_t because converting a negative double straight to an unsigned type is
    // undefined. Fractions are cut and -1 becomes FF FF; the value must fit in an int32_t.
    const auto x = uint16_t(int32_t(v));
    b.push_back(uint8_t(x >> 8));
    b.push_back(uint8_t(x));
}

void put32(std::vector<uint8_t>& b, double v) {
    const auto x = uint32_t(int32_t(v));
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(x >> shift));
}

// Values outside 1 to 3 pass through unchanged on the way out. The way back is not a full inverse:
// any code but 20, 21 and 26 gives 0.
int demandCode(int maxDemand) { return maxDemand == 1 ? 21 : maxDemand == 2 ? 26 : maxDemand == 3 ? 20 : maxDemand; }
int maxDemandOf(int code) { return code == 20 ? 3 : code == 21 ? 1 : code == 26 ? 2 : 0; }

int32_t s32(const uint8_t* p) { return int32_t(be32(p)); }

} // namespace

// Builds all blocks before the first one is sent, then sends the blocks, the variable list and the
// apply request, in that order. A block that fails ends the write before the list and the apply
// request.
bool CDeviceMRXD::WriteSetup(const std::string& setupPath) {
    CReadSetupMRXD s;
    s.Open(setupPath);
    const bool loaded = s.Load();
    s.Close();
    // A setup that did not load would send its defaults (zero ratios) to the meter.
    if (!loaded || s.VariableCount() > CReadSetupMRXD::kMaxSentCodes) return false;
    const auto p = [&s](int n) { return s.GetParam(n); };
    std::vector<std::pair<int, std::vector<uint8_t>>> images;
    std::vector<uint8_t> b;
    put32(b, p(0));
    put16(b, p(1));
    put16(b, p(2));
    // The meter's flag is the reverse of the setup's; ReadSetup turns it back.
    b.push_back(p(3) != 0 ? 0 : 1);
    b.push_back(uint8_t(int(p(4))));
    b.push_back(uint8_t(int(p(5))));
    b.push_back(uint8_t(int(p(6))));
    images.emplace_back(11, b);
    b.clear();
    put16(b, demandCode(int(p(7))));
    put16(b, p(8));
    images.emplace_back(21, b);
    b.clear();
    // The setup holds whole minutes and the meter seconds: 15 becomes 900. The register has 16
    // bits, so 1092 minutes (65520 s) is the longest period that fits.
    put16(b, std::trunc(p(9)) * 60);
    images.emplace_back(24, b);
    b.clear();
    // Parameters 13 and 14 go before 11 and 12; ReadSetup follows the same order, so a change here
    // needs one there. The block is 2 + 4 * 4 = 18 bytes, the 9 registers of request 26.
    put16(b, p(10));
    put32(b, p(13));
    put32(b, p(14));
    put32(b, p(11));
    put32(b, p(12));
    images.emplace_back(26, b);
    // Alarm 1 uses parameters 15 to 18 and request 13, alarm 2 parameters 19 to 22 and request 15.
    // Each block must come to 12 bytes, which is why the last byte is sent although it is empty.
    for (int alarm = 0; alarm < 2; ++alarm) {
        b.clear();
        put32(b, p(15 + 4 * alarm));
        put32(b, p(16 + 4 * alarm));
        put16(b, p(17 + 4 * alarm));
        b.push_back(uint8_t(int(p(18 + 4 * alarm))));
        b.push_back(0); // carries no setup value
        images.emplace_back(13 + 2 * alarm, b);
    }
    // The outputs take parameters 23 to 26 and 27 to 30, with requests 17 and 19, in blocks of 10
    // bytes.
    for (int output = 0; output < 2; ++output) {
        b.clear();
        b.push_back(uint8_t(int(p(23 + 4 * output))));
        b.push_back(uint8_t(int(p(24 + 4 * output))));
        put32(b, p(25 + 4 * output));
        put32(b, p(26 + 4 * output));
        images.emplace_back(17 + 2 * output, b);
    }
    b.clear();
    put16(b, std::trunc(p(31) * 10));
    put16(b, p(32));
    images.emplace_back(33, b);
    b.clear();
    put16(b, p(33));
    images.emplace_back(35, b);
    for (const auto& [request, data] : images) {
        uint8_t reply[16] = {};
        if (!MrxdSendRequest(request, data.data(), reply, kRequest_ms)) return false;
    }
    const bool listed = WriteVariableList(s);
    uint8_t reply[16] = {};
    // Its result is not used, so WriteSetup returns what the variable list gave.
    MrxdSendRequest(7, nullptr, reply, kRequest_ms); // the meter does not answer it
    pause(2000);
    return listed;
}

bool CDeviceMRXD::WriteVariableList(const CReadSetupMRXD& setup) {
    const int n = setup.VariableCount();
    if (!family_.link || !g_pCurrentDevice.load() || n > CReadSetupMRXD::kMaxSentCodes) return false;
    // Built by hand because its length varies. It writes n + 1 registers from 0x2968 (10600): the
    // count, then the codes. For n = 3 that is 4 registers and a byte count of 8. The byte count
    // is a single byte, so n may not exceed 126.
    std::vector<uint8_t> frame = {uint8_t(currentAddress()), 0x10, 0x29, 0x68};
    put16(frame, n + 1);
    frame.push_back(uint8_t(2 * (n + 1)));
    put16(frame, n);
    for (int i = 0; i < n; ++i) put16(frame, std::trunc(setup.GetVariable(i)));
    frame.resize(frame.size() + 2);
    AppendModbusCrc(frame.data(), frame.size() - 2);
    uint8_t reply[16] = {};
    return ModbusExchange(*family_.link, frame, reply, 6, kRequest_ms);
}

// The list is taken from the header of the record memory: the count at byte 24, the codes from
// byte 26, two bytes each. A list of 3 needs 32 bytes. Both limits are tested before setup is
// touched, and unused places are set to -1.
bool CDeviceMRXD::ReadVariableList(CReadSetupMRXD& setup) {
    std::vector<uint8_t> header;
    if (!readHeader(kStdHeaderAddress, header) || header.size() < 26) return false;
    const int n = be16(header.data() + 24);
    if (n > CReadSetupMRXD::kListSize || header.size() < 26 + 2 * size_t(n)) return false;
    for (int i = 0; i < CReadSetupMRXD::kListSize; ++i)
        setup.SetVariable(i, i < n ? double(be16(header.data() + 26 + 2 * i)) : -1.0);
    return true;
}

// Reads the setup block by block into the file object. Save comes last, so a block that fails ends
// the work before anything is saved.
bool CDeviceMRXD::ReadSetup(const std::string& setupPath) {
    CReadSetupMRXD s;
    s.Open(setupPath);
    uint8_t r[64] = {};
    MrxdSendRequest(31, nullptr, r, 2000);
    MrxdSendRequest(31, nullptr, r, 2000);
    // The type is the upper half of the first data byte: 0x35 gives 3.
    s.SetSetupType(r[3] >> 4);
    std::memset(r, 0, sizeof r);
    if (!MrxdSendRequest(2, nullptr, r, kRequest_ms) && !MrxdSendRequest(2, nullptr, r, kRequest_ms))
        std::memset(r, 0, 15);
    const std::string_view version(reinterpret_cast<const char*>(r) + 4, strnlen(reinterpret_cast<const char*>(r) + 4, 4));
    s.SetSetupVersionFromFirmware(int(fx::numbers::parseDouble(version).value_or(0) * 100 + 0.5));
    const auto fail = [&s] {
        fx::messages::show(text(5007), text(207), fx::messages::Kind::Error);
        s.Close();
        return false;
    };
    // Every call reuses r, and d points into it, so the values of one block must be taken out
    // before the next call.
    const auto read = [&](int request) {
        std::memset(r, 0, sizeof r);
        return MrxdSendRequest(request, nullptr, r, kRequest_ms);
    };
    const uint8_t* d = r + 3;
    if (!read(12)) return fail();
    s.SetParam(0, s32(d));
    s.SetParam(1, be16(d + 4));
    s.SetParam(2, be16(d + 6));
    s.SetParam(3, d[8] == 0 ? 1 : 0);
    s.SetParam(4, d[9]);
    s.SetParam(5, d[10]);
    s.SetParam(6, d[11]);
    if (!read(22)) return fail();
    s.SetParam(7, maxDemandOf(be16(d)));
    s.SetParam(8, be16(d + 2));
    if (!read(23)) return fail();
    // Whole minutes only: 900 s gives 15, and 90 s gives 1.
    s.SetParam(9, be16(d) / 60);
    if (!read(25)) return fail();
    s.SetParam(10, be16(d));
    s.SetParam(13, s32(d + 2));
    s.SetParam(14, s32(d + 6));
    s.SetParam(11, s32(d + 10));
    s.SetParam(12, s32(d + 14));
    // Requests 14 and 16 fill parameters 15 to 18 and 19 to 22. Byte 11 of the block is left out,
    // as it holds no setup value.
    for (int alarm = 0; alarm < 2; ++alarm) {
        if (!read(14 + 2 * alarm)) return fail();
        s.SetParam(15 + 4 * alarm, s32(d));
        s.SetParam(16 + 4 * alarm, s32(d + 4));
        s.SetParam(17 + 4 * alarm, be16(d + 8));
        s.SetParam(18 + 4 * alarm, d[10]);
    }
    for (int output = 0; output < 2; ++output) {
        if (!read(18 + 2 * output)) return fail();
        s.SetParam(23 + 4 * output, d[0]);
        s.SetParam(24 + 4 * output, d[1]);
        s.SetParam(25 + 4 * output, s32(d + 2));
        s.SetParam(26 + 4 * output, s32(d + 6));
    }
    if (!read(34)) return fail();
    // The meter holds tenths: 2300 is read as 230.0, the reverse of the scaling in WriteSetup.
    s.SetParam(31, be16(d) / 10.0);
    s.SetParam(32, be16(d + 2));
    if (!read(36)) return fail();
    s.SetParam(33, be16(d));
    if (!ReadVariableList(s)) return fail();
    // A list longer than the meter takes is still written in full; only a file that cannot be written fails.
    const bool saved = s.Save() || s.VariableCount() > CReadSetupMRXD::kMaxSentCodes;
    s.Close();
    if (!saved) fx::messages::show(text(5007) + " " + setupPath, text(207), fx::messages::Kind::Error);
    return saved;
}
