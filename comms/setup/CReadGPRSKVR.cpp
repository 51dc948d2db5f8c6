/*
 * Reads and writes the GPRS image as a header and a run of blocks, taken strictly in order.
 * BlockReader and putBlock look after sizes, position and check bytes, while the lambdas map bytes
 * to fields, so those in Read and Write must agree. After four common blocks the version splits
 * the path: layout 0 carries the remaining bytes along, layout 1 has seven more blocks. The
 * hardware word stored at opening decides whether the WAT flag counts. The functions at the end
 * convert between time-zone list entries, quarter hours and text.
 */
#include "comms/setup/CReadGPRSKVR.h"

#include "comms/shell/DialmarkUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Reads blocks one after the other: each is decoded only when it is whole and, where asked, its check holds.
class BlockReader {
public:
    // The reader holds a reference, so the vector must outlive it. pos must not lie past the end,
    // or the unsigned subtraction in next would wrap and let a short block through.
    BlockReader(const std::vector<uint8_t>& bytes, size_t pos) : bytes_(bytes), pos_(pos) {}
    bool next(size_t size, bool checked, const std::function<void(const uint8_t*)>& decode) {
        if (bytes_.size() - pos_ < size)
            return false;
        const uint8_t* b = bytes_.data() + pos_;
        if (checked && !IsBlockCheckValid(b, size))
            return false;
        decode(b);
        // The position moves after a decoded block only, so a failure leaves it at the block that
        // failed.
        pos_ += size;
        return true;
    }
    size_t pos() const { return pos_; }

private:
    const std::vector<uint8_t>& bytes_;
    size_t pos_;
};

// Appends a block of `size` bytes (zero where encode writes nothing) and its check byte.
void putBlock(std::vector<uint8_t>& out, size_t size, const std::function<void(uint8_t*)>& encode) {
    const size_t at = out.size();
    out.resize(at + size, 0);
    // The pointer is taken after resize, which may move the buffer, so encode must not keep it.
    // Anything encode puts in the last byte is replaced by the check.
    encode(out.data() + at);
    out[at + size - 1] = ComputeBlockCheck(out.data() + at, size);
}

// A host block has 44 bytes: the name in 0 to 39, the word at 40, a spare byte and the check at
// 43. A name of 40 characters has no terminator.
void getHost(const uint8_t* b, CReadGPRSKVR::SyncHost& h) {
    std::memcpy(h.name, b, CReadGPRSKVR::kHostSize);
    h.word = KvrGet16(b + 40);
}
void putHost(uint8_t* b, const CReadGPRSKVR::SyncHost& h) {
    std::memcpy(b, h.name, CReadGPRSKVR::kHostSize);
    KvrPut16(b + 40, h.word);
}

} // namespace

CReadGPRSKVR::CReadGPRSKVR() = default;
CReadGPRSKVR::~CReadGPRSKVR() = default;

bool CReadGPRSKVR::OpenRead(const std::string& path, uint32_t hardwareWord) {
    hardwareWord_ = hardwareWord;
    return file_.openRead(path);
}

bool CReadGPRSKVR::OpenWrite(const std::string& path, uint32_t hardwareWord) {
    // This replaces the word given to OpenRead, so Write follows the model named here, not the one
    // the image was read for.
    hardwareWord_ = hardwareWord;
    return file_.openWrite(path);
}

bool CReadGPRSKVR::Close() { return file_.close(0600); }

void CReadGPRSKVR::SetHeader(std::string_view identification, std::string_view firmware, std::string_view version,
                             int value) {
    header.set(identification, firmware, version, value);
}

bool CReadGPRSKVR::extended() const { return KVRIsExtendedModel(hardwareWord_); }

bool CReadGPRSKVR::Read() {
    const std::vector<uint8_t>& bytes = file_.bytes();
    if (!file_.reading() || bytes.size() < KvrImageHeader::kSize || !header.decode(bytes.data()))
        return false;
    BlockReader r(bytes, KvrImageHeader::kSize);
    // The chain stops at the first bad block. The fields of the blocks before it have changed by
    // then, so after a false result the object may hold a mix of old and new values.
    const bool common = r.next(76, true,
                               [&](const uint8_t* b) {
                                   std::memcpy(apnServer, b, 25);
                                   std::memcpy(apnUser, b + 25, 25);
                                   std::memcpy(apnPassword, b + 50, 25);
                               }) &&
                        r.next(52, true,
                               [&](const uint8_t* b) {
                                   // The three fields fill 50 bytes; byte 50 is spare, written as
                                   // zero, and byte 51 is the check.
                                   std::memcpy(ftpServer, b, 18);
                                   std::memcpy(ftpUser, b + 18, 16);
                                   std::memcpy(ftpPassword, b + 34, 16);
                               }) &&
                        r.next(8, true,
                               [&](const uint8_t* b) {
                                   firstTransfer = uint32_t(KvrGet32(b));
                                   period_h = KvrGet16(b + 4);
                               }) &&
                        r.next(6, true, [&](const uint8_t* b) {
                            uploadStd = b[0];
                            uploadEvent = b[1];
                            uploadEvq = b[2];
                            uploadH24 = b[3];
                            uploadStp = b[4];
                        });
    if (!common)
        return false;
    if (GetLayout() == 0) {
        const size_t rest = bytes.size() - r.pos();
        if (rest > kMaxTrailing)
            return false;
        const uint8_t* t = bytes.data() + r.pos();
        // A tail under two bytes cannot hold the flag and its check, so the flag becomes 0 and the
        // tail is still kept. For other models the tail is stored without any check.
        if (extended() && rest >= 2) {
            if (!IsBlockCheckValid(t, 2))
                return false;
            uploadWat = t[0];
        } else {
            uploadWat = 0;
        }
        trailing.assign(t, t + rest);
        return true;
    }
    // Drops the tail of an earlier layout-0 read, which has no place in this layout.
    trailing.clear();
    // The header and four common blocks take 168 bytes and these seven take 184, which makes
    // kLayout1Size; bytes beyond are not looked at. The time zone goes through int8_t to keep its
    // sign, so 0xD0 reads as -48.
    return r.next(2, true, [&](const uint8_t* b) { uploadWat = extended() ? b[0] : 0; }) &&
           r.next(44, true, [&](const uint8_t* b) { getHost(b, syncHost[0]); }) &&
           r.next(44, true, [&](const uint8_t* b) { getHost(b, syncHost[1]); }) &&
           r.next(2, true, [&](const uint8_t* b) { timeZone_q = int8_t(b[0]); }) &&
           r.next(4, true,
                  [&](const uint8_t* b) {
                      ftpEnabled = b[0];
                      syncEnabled = b[1];
                  }) &&
           // The default hosts are taken whole: their checks are the analyser's own business.
           r.next(44, false, [&](const uint8_t* b) { getHost(b, defaultHost[0]); }) &&
           r.next(44, false, [&](const uint8_t* b) { getHost(b, defaultHost[1]); });
}

bool CReadGPRSKVR::Write() {
    if (!file_.writing())
        return false;
    std::vector<uint8_t> out(KvrImageHeader::kSize, 0);
    header.encode(out.data());
    putBlock(out, 76, [&](uint8_t* b) {
        std::memcpy(b, apnServer, 25);
        std::memcpy(b + 25, apnUser, 25);
        std::memcpy(b + 50, apnPassword, 25);
    });
    putBlock(out, 52, [&](uint8_t* b) {
        std::memcpy(b, ftpServer, 18);
        std::memcpy(b + 18, ftpUser, 16);
        std::memcpy(b + 34, ftpPassword, 16);
    });
    putBlock(out, 8, [&](uint8_t* b) {
        KvrPut32(b, firstTransfer);
        KvrPut16(b + 4, period_h);
    });
    putBlock(out, 6, [&](uint8_t* b) {
        b[0] = uploadStd;
        b[1] = uploadEvent;
        b[2] = uploadEvq;
        b[3] = uploadH24;
        b[4] = uploadStp;
    });
    if (GetLayout() == 0) {
        // Works on a copy, so trailing keeps the bytes as read. The flag replaces byte 0 and its
        // pair gets a new check, while the bytes after it go out unchanged. A tail under two bytes
        // is not lengthened to make room for the flag.
        std::vector<uint8_t> tail = trailing;
        if (extended() && tail.size() >= 2) {
            tail[0] = uploadWat;
            tail[1] = ComputeBlockCheck(tail.data(), 2);
        }
        out.insert(out.end(), tail.begin(), tail.end());
    } else {
        // The flag goes out as it stands, without asking extended(); Read has set it to 0 for
        // other models.
        putBlock(out, 2, [&](uint8_t* b) { b[0] = uploadWat; });
        putBlock(out, 44, [&](uint8_t* b) { putHost(b, syncHost[0]); });
        putBlock(out, 44, [&](uint8_t* b) { putHost(b, syncHost[1]); });
        putBlock(out, 2, [&](uint8_t* b) { b[0] = uint8_t(int8_t(timeZone_q)); });
        putBlock(out, 4, [&](uint8_t* b) {
            b[0] = ftpEnabled;
            b[1] = syncEnabled;
        });
        // Read takes these two blocks whatever their checks say, but here they get newly computed
        // ones.
        putBlock(out, 44, [&](uint8_t* b) { putHost(b, defaultHost[0]); });
        putBlock(out, 44, [&](uint8_t* b) { putHost(b, defaultHost[1]); });
    }
    file_.commit(std::move(out));
    return true;
}

std::string GprsTimeZoneText(int entry) {
    const int q = GprsTimeZoneValue(std::clamp(entry, 0, kGprsTimeZones - 1));
    // The sign is printed apart from the size because -30 / 60 is 0 and would lose it: entry 46 is
    // -2 quarter hours and gives "-00:30", entry 0 gives "-12:00".
    const int minutes = (q < 0 ? -q : q) * 15;
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d:%02d", q < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return text;
}

// Does not clamp, unlike its two neighbours: an entry outside 0 to 96 gives a value outside -48 to
// +48.
int GprsTimeZoneValue(int entry) { return entry - 48; }

int GprsTimeZoneEntry(int quarterHours) { return std::clamp(quarterHours + 48, 0, kGprsTimeZones - 1); }
