#pragma once
// The identity of a configured device: a 16-byte GUID whose braced upper-case text names the device's registry
// values and files.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};

    bool isZero() const;
    bool operator==(const Guid&) const = default;
};

// A new random GUID.
Guid NewGuid();
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
std::string GuidToString(const Guid& guid);
// '{', 8 hexadecimal characters, '-', 4, '-', 4, '-', 4, '-', 12, '}'; only 0-9 and A-F count.
bool IsGuidText(std::string_view text);
// The zero GUID when the text is not a GUID text.
Guid GuidFromString(std::string_view text);
