/*
 * Reads and builds the header block of an image and carries whole image files between memory and
 * disk. decode verifies the block before it takes the fields apart, and encode puts them back in
 * the same places. A file for writing is opened, given its bytes by commit and written by close,
 * so nothing reaches the disk earlier. BuildKvrImageHeader composes the texts and set stores them
 * as zero-padded fields.
 */
#include "comms/setup/KvrImageHeader.h"

#include "comms/shell/DialmarkUtils.h"
#include "platform/files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

int KvrDecimalOf(const uint8_t* text, size_t n) {
    size_t i = 0;
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    // Capped at each digit, so a long run cannot overflow. Reading stops at n, as a full field has
    // no terminator. "-12x" gives -12, and a field without digits gives 0.
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), 100000000L);
    return int(negative ? -value : value);
}

bool KvrImageHeader::decode(const uint8_t* bytes) {
    if (!IsBlockCheckValid(bytes, kSize))
        return false;
    std::memcpy(identification, bytes, 10);
    std::memcpy(firmware, bytes + 10, 6);
    std::memcpy(version, bytes + 16, 6);
    value = int(KvrGet16(bytes + 22));
    return true;
}

void KvrImageHeader::encode(uint8_t* bytes) const {
    std::memcpy(bytes, identification, 10);
    std::memcpy(bytes + 10, firmware, 6);
    std::memcpy(bytes + 16, version, 6);
    KvrPut16(bytes + 22, uint32_t(value));
    bytes[24] = 0;
    // Computed last, when the bytes before it are in place.
    bytes[25] = ComputeBlockCheck(bytes, kSize);
}

void KvrImageHeader::set(std::string_view identificationText, std::string_view firmwareText,
                         std::string_view versionText, int number) {
    auto copy = [](uint8_t* to, size_t n, std::string_view from) { KvrSetText(to, n, from.substr(0, from.find('\0'))); };
    copy(identification, sizeof identification, identificationText);
    copy(firmware, sizeof firmware, firmwareText);
    copy(version, sizeof version, versionText);
    value = number;
}

int KvrImageHeader::versionValue() const { return KvrDecimalOf(version, sizeof version); }

bool KvrImageFile::openRead(const std::string& path) {
    // Ends the previous use first: bytes committed to a file still open for writing are written
    // out here, with mode 0.
    close(0);
    auto bytes = fx::files::readAll(path);
    if (!bytes)
        return false;
    bytes_.assign(bytes->begin(), bytes->end());
    path_ = path;
    mode_ = Mode::Reading;
    return true;
}

bool KvrImageFile::openWrite(const std::string& path) {
    close(0);
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (::access(folder.c_str(), W_OK) != 0 || (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0))
        return false;
    path_ = path;
    bytes_.clear();
    committed_ = false;
    mode_ = Mode::Writing;
    return true;
}

void KvrImageFile::commit(std::vector<uint8_t> bytes) {
    bytes_ = std::move(bytes);
    committed_ = true;
}

bool KvrImageFile::close(unsigned mode) {
    if (mode_ == Mode::None)
        return false;
    bool ok = true;
    // Without a commit the file on disk is left alone, and the close still counts as successful.
    if (mode_ == Mode::Writing && committed_)
        ok = fx::files::writeAtomic(path_, std::string_view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size()),
                                    mode);
    mode_ = Mode::None;
    committed_ = false;
    bytes_.clear();
    path_.clear();
    return ok;
}

std::string KvrTextOf(const uint8_t* field, size_t n) {
    const auto* t = reinterpret_cast<const char*>(field);
    return std::string(t, std::find(t, t + n, '\0'));
}

void KvrSetText(uint8_t* field, size_t n, std::string_view text) {
    // Clearing first pads a short text with zeros, but it also means that text must not point into
    // field. A text of n bytes or more fills the field and leaves no zero at the end.
    std::memset(field, 0, n);
    text = text.substr(0, std::min(text.size(), n));
    std::memcpy(field, text.data(), text.size());
}

bool BuildKvrImageHeader(KvrImageKind kind, int layout, const std::string* idf, const std::string* vex,
                         KvrImageHeader& header) {
    char version[8];
    // The clamp keeps the text at six digits, the size of the version field.
    std::snprintf(version, sizeof version, "%06d", std::clamp(layout, 0, 999999));
    std::string id = kind == KvrImageKind::Gprs ? std::string(10, '0') : std::string("0");
    std::string firmware;
    if (vex) {
        if (vex->size() < 9 || (kind == KvrImageKind::Alarm && (!idf || idf->size() < 12)))
            return false;
        if (kind == KvrImageKind::Alarm)
            id += idf->substr(3, 9);
        const std::string& v = *vex;
        // Index 8 is read here, hence the minimum of nine characters: ABCDEFGHI gives HIDEFG.
        firmware = {v[7], v[8], v[3], v[4], v[5], v[6]};
    }
    header.set(id, firmware, version, 0);
    return true;
}
