/*
 * Turns the XJ4's fixed-width directory replies into entries and converts file names between their
 * listed, requested and saved forms. ReadDirectory asks for the count, then for one entry at a
 * time, and hands each reply's data to ParseDirectoryEntry, which fills the entry or refuses data
 * that is too short. Nothing is kept between calls.
 */
#include "portables/link/xj4.h"

#include "portables/link/Dev.h"
#include "portables/link/telegram.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace fieldkit {
namespace {

constexpr int kEntryChars = 35; // name 8, extension 4, size 9, date 14

} // namespace

bool ParseDirectoryEntry(const char* data, int count, DirectoryEntry& entry) {
    if (count < kEntryChars) return false;
    std::string name(data, 8);
    // Eight blanks give npos, and npos + 1 wraps to 0, so the whole name is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    entry.name = name + std::string(data + 8, 4);
    entry.size.clear();
    for (int i = 12; i < 21; ++i)
        if (data[i] != ' ') entry.size += data[i];
    entry.date.assign(data + 21, 14);
    char before = data[20];
    for (char& c : entry.date) {
        const char original = c;
        // The test looks at the character as received, so a second blank is filled too: "05/ 3/24
        // 9:07" becomes "05/03/24 09:07", keeping the blank after the year.
        if (c == ' ' && !std::isdigit(static_cast<unsigned char>(before))) c = '0';
        before = original;
    }
    return true;
}

std::string DeviceFileName(const std::string& listed) {
    if (listed.size() < 4 || listed.size() >= 12) return listed;
    std::string name = listed;
    // "AB.J4D" has 6 characters, so 6 blanks go in before its last four.
    name.insert(name.size() - 4, 12 - listed.size(), ' ');
    return name;
}

std::string SaveName(const std::string& listed) {
    const size_t cut = listed.find_last_of("/\\");
    std::string name;
    for (const char c : cut == std::string::npos ? listed : listed.substr(cut + 1))
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) name += c;
    // A name made only of dots gives npos here, which erases all of it.
    name.erase(0, name.find_first_not_of('.'));
    return name;
}

int FilterIndexFor(const std::string& extension) {
    const char* const kinds[] = {"J4D", "J4M", "J4T", "J4F", "J4I", "GGM", "STD"};
    for (int i = 0; i < 7; ++i)
        if (extension == kinds[i]) return i + 1;
    return 0;
}

bool ReadDirectory(TDev& device, std::vector<DirectoryEntry>& entries, const std::function<bool()>& cancelled) {
    entries.clear();
    char reply[kReplyBuffer];
    if (!device.SendCommand("DIN", reply, 20000) || ReplyDataLength(reply) < 5) return false;
    bool valid = false;
    const int count = DecToInt(reply + 3, 5, &valid);
    if (!valid || count < 0) return false;
    int misses = 0;
    for (int n = count; n >= 1 && misses < kDirectoryMisses; --n) {
        if (cancelled && cancelled()) break;
        char command[16];
        std::snprintf(command, sizeof command, "DIR%05d", n);
        DirectoryEntry entry;
        if (!device.SendCommand(command, reply, 1000)) {
            ++misses;
            continue;
        }
        // An answer, even "ERR" for an entry the device does not hold, shows the device is still there: only the
        // entries that never come end the read.
        misses = 0;
        if (ParseDirectoryEntry(reply + 3, ReplyDataLength(reply), entry)) entries.push_back(entry);
    }
    // Also reached after a cancel or too many misses, so true can come with a partial list.
    return true;
}

} // namespace fieldkit
