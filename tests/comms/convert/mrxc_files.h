#pragma once
// Hand-built MRXC meter records, for the converter, read-back and download tests.

#include "tools/recordings/stdfile.h"
#include "tests/support/fxtest.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <utility>
#include <vector>

namespace mrxcfix {

using fxtest::Bytes;

inline void put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

inline void seal(uint8_t* block, size_t n) { block[n - 1] = fxfix::checkOf(block, n - 1); }

// A device time word of 5 March 2008 (base year 92).
inline uint32_t at(int day, int hour, int minute) { return fxfix::timeWord(2008, 3, day, hour, minute, 0, 1992); }

// One 200-byte register record: value k of the 45 is base + k; exponents -2, 0 and 3.
inline Bytes mrxRecord(uint32_t time, uint8_t flags, uint16_t setting, uint32_t base) {
    Bytes r(200, 0);
    put32(&r[0], time);
    r[4] = 0xFE;
    r[5] = 1;
    r[6] = 1;
    r[7] = flags;
    r[8] = uint8_t(setting >> 8);
    r[9] = uint8_t(setting);
    std::memcpy(&r[13], "AB12", 4);
    for (int k = 0; k < 45; ++k) put32(&r[18 + 4 * size_t(k)], base + uint32_t(k));
    seal(r.data(), r.size());
    return r;
}

inline Bytes mxxRecord(uint32_t time, int32_t value, uint8_t flags) {
    Bytes r(10, 0);
    put32(&r[0], time);
    put32(&r[4], uint32_t(value));
    r[8] = flags;
    seal(r.data(), r.size());
    return r;
}

inline Bytes mxeRecord(uint32_t time, uint8_t state) {
    Bytes r(6, 0);
    put32(&r[0], time);
    r[4] = state;
    seal(r.data(), r.size());
    return r;
}

inline Bytes mxpRecord(uint32_t time, int c, int d) {
    Bytes r(9, 0);
    put32(&r[0], time);
    r[4] = uint8_t(c >> 8), r[5] = uint8_t(c), r[6] = uint8_t(d >> 8), r[7] = uint8_t(d);
    seal(r.data(), r.size());
    return r;
}

inline Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A big-endian word of a data file.
inline uint32_t wordAt(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The events of an EVE data file: time word and code of each record.
inline std::vector<std::pair<uint32_t, int>> eventsIn(const std::filesystem::path& file) {
    const Bytes b = fxtest::readFile(file);
    std::vector<std::pair<uint32_t, int>> out;
    for (size_t p = 34; p + 6 <= b.size(); p += 6) out.emplace_back(wordAt(b, p), b[p + 4]);
    return out;
}

// Each record of an STD data file of the narrow MRX layout: its time, and group 1's demand time and value.
inline std::vector<std::array<uint32_t, 3>> demandsIn(const std::filesystem::path& file) {
    const Bytes b = fxtest::readFile(file);
    std::vector<std::array<uint32_t, 3>> out;
    if (b.size() < 22) return out;
    const size_t h = size_t(b[18]) << 8 | b[19], r = size_t(b[20]) << 8 | b[21];
    for (size_t p = h; r >= 280 && p + r <= b.size(); p += r)
        out.push_back({wordAt(b, p), wordAt(b, p + 272), wordAt(b, p + 276)});
    return out;
}

} // namespace mrxcfix
