#pragma once
// The 26-byte header that opens the KVR setup, alarm and GPRS images: identification (10 characters), firmware
// (6), version digits (6), a 16-bit big-endian number, a zero byte and the check byte over bytes 0-24.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct KvrImageHeader {
    static constexpr size_t kSize = 26;

    uint8_t identification[10] = {};
    uint8_t firmware[6] = {};
    uint8_t version[6] = {};
    int value = 0;

    // False (and nothing changed) when the check byte fails.
    bool decode(const uint8_t* bytes);
    void encode(uint8_t* bytes) const;
    // Texts of at most 10, 6 and 6 bytes, cut at a zero byte and padded with zero bytes.
    void set(std::string_view identificationText, std::string_view firmwareText, std::string_view versionText,
             int number);
    // What a standard decimal conversion reads from the version digits (no digits: 0).
    int versionValue() const;
};

// The decimal value of a text as a standard conversion reads it: blanks, a sign, digits.
int KvrDecimalOf(const uint8_t* text, size_t n);

// Big-endian fields of the images.
inline void KvrPut16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void KvrPut32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
inline uint32_t KvrGet16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
inline int32_t KvrGet32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
}

// The file use of an image: reading takes the whole file; a write is composed in memory and replaces the file
// all at once only when close follows a commit, so a failed or abandoned write leaves the previous file whole.
class KvrImageFile {
public:
    // False when the file cannot be read.
    bool openRead(const std::string& path);
    // False when a write could not later replace the file (its folder, or the file itself, is not writable).
    bool openWrite(const std::string& path);
    // After a commit it replaces the file with the given mode (false when that failed). False when nothing is
    // open.
    bool close(unsigned mode);
    bool reading() const { return mode_ == Mode::Reading; }
    bool writing() const { return mode_ == Mode::Writing; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    void commit(std::vector<uint8_t> bytes);

private:
    enum class Mode { None, Reading, Writing };
    Mode mode_ = Mode::None;
    std::string path_;
    std::vector<uint8_t> bytes_;
    bool committed_ = false;
};

// Text fields of the images: raw bytes, a shorter text ends with a zero byte and is padded with zero bytes, a
// text that fills its field has none.
std::string KvrTextOf(const uint8_t* field, size_t n);
// Keeps at most n bytes of the text; the rest of the field becomes zero.
void KvrSetText(uint8_t* field, size_t n, std::string_view text);

// The header the alarm and GPRS dialogs write: the version is the layout as six digits, the number 0. With a
// device (its raw "IDF" and "VEX" replies, "$nn" first) the alarm image is identified by "0" and IDF characters
// 3-11, the GPRS image by ten "0" characters, and both take VEX characters 7, 8, 3, 4, 5, 6 as firmware. Without
// a device (an export) the alarm identification is "0" and the firmware empty; the GPRS identification stays ten
// "0" characters. False when a reply is too short (the dialog shows 5008 and saves nothing).
enum class KvrImageKind { Alarm, Gprs };
bool BuildKvrImageHeader(KvrImageKind kind, int layout, const std::string* idfReply, const std::string* vexReply,
                         KvrImageHeader& header);
