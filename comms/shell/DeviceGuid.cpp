/*
 * Creates random device GUIDs and converts them to and from their text. GuidFromString passes the
 * text through IsGuidText first and then cuts fields out at fixed positions, so the hex helpers
 * can work without checks of their own. Text written by GuidToString passes that check and gives
 * back the same value. A refused text yields the zero GUID, which a caller can recognise with
 * isZero.
 */
#include "comms/shell/DeviceGuid.h"

#include <QUuid>

#include <cstdio>

namespace {

// Holds for 0-9 and A-F alone, which IsGuidText has made sure of before hexField gets here: 'C'
// gives 67 - 65 + 10 = 12.
int hexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

uint32_t hexField(std::string_view text, size_t from, size_t digits) {
    uint32_t v = 0;
    for (size_t i = 0; i < digits; ++i)
        v = v << 4 | static_cast<uint32_t>(hexValue(text[from + i]));
    return v;
}

} // namespace

bool Guid::isZero() const { return *this == Guid{}; }

Guid NewGuid() {
    const QUuid u = QUuid::createUuid();
    Guid g;
    g.data1 = u.data1;
    g.data2 = u.data2;
    g.data3 = u.data3;
    for (size_t i = 0; i < 8; ++i)
        g.data4[i] = u.data4[i];
    return g;
}

std::string GuidToString(const Guid& g) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(g.data1),
                  static_cast<unsigned>(g.data2), static_cast<unsigned>(g.data3), g.data4[0], g.data4[1], g.data4[2],
                  g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return buf;
}

bool IsGuidText(std::string_view t) {
    if (t.size() != 38 || t.front() != '{' || t.back() != '}')
        return false;
    for (size_t i = 1; i < 37; ++i) {
        const char c = t[i];
        // With the brace at 0, eight digits fill 1 to 8 and put the first hyphen at 9; groups of
        // four then put the others at 14, 19 and 24.
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (c != '-')
                return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

Guid GuidFromString(std::string_view t) {
    Guid g;
    if (!IsGuidText(t))
        return g;
    g.data1 = hexField(t, 1, 8);
    g.data2 = static_cast<uint16_t>(hexField(t, 10, 4));
    g.data3 = static_cast<uint16_t>(hexField(t, 15, 4));
    g.data4[0] = static_cast<uint8_t>(hexField(t, 20, 2));
    g.data4[1] = static_cast<uint8_t>(hexField(t, 22, 2));
    for (size_t i = 0; i < 6; ++i)
        g.data4[2 + i] = static_cast<uint8_t>(hexField(t, 25 + 2 * i, 2));
    return g;
}
