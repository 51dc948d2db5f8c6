#include "platform/comm/port_list.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <mutex>
#include <sys/ioctl.h>
#include <unistd.h>

namespace fx::comm {
namespace {

std::mutex g_lock;
PortLister g_lister;
PathOpener g_opener;

// A ttyS node exists for every possible UART; only those whose driver found one have a type.
bool hasUart(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return true; // busy or not ours: keep it, the open will tell later
    serial_struct info{};
    const bool known = ::ioctl(fd, TIOCGSERIAL, &info) != 0 || info.type != PORT_UNKNOWN;
    ::close(fd);
    return known;
}

std::vector<std::string> scan() {
    std::vector<std::pair<std::string, long>> found[3];
    const char* const prefixes[3] = {"ttyS", "ttyUSB", "ttyACM"};
    if (DIR* dir = ::opendir("/dev")) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            // Longest prefix first, so that ttyUSB0 is not read as ttyS.
            for (int k : {1, 2, 0}) {
                const std::string prefix = prefixes[k];
                if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
                const std::string digits = name.substr(prefix.size());
                if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) break;
                found[k].emplace_back("/dev/" + name, std::strtol(digits.c_str(), nullptr, 10));
                break;
            }
        }
        ::closedir(dir);
    }
    std::vector<std::string> paths;
    for (int k = 0; k < 3; ++k) {
        std::sort(found[k].begin(), found[k].end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        for (const auto& [path, n] : found[k])
            if (k != 0 || hasUart(path)) paths.push_back(path);
    }
    return paths;
}

} // namespace

std::vector<std::string> serialPortPaths() {
    PortLister lister;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        lister = g_lister;
    }
    return lister ? lister() : scan();
}

PortLister setPortLister(PortLister lister) {
    std::lock_guard<std::mutex> guard(g_lock);
    std::swap(g_lister, lister);
    return lister;
}

std::unique_ptr<Port> openListedPort(const std::string& path, std::string* error) {
    PathOpener opener;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        opener = g_opener;
    }
    return opener ? opener(path, error) : openSerial(path, error);
}

PathOpener setPathOpener(PathOpener opener) {
    std::lock_guard<std::mutex> guard(g_lock);
    std::swap(g_opener, opener);
    return opener;
}

} // namespace fx::comm
