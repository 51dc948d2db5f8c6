/*
 * Finds the machine's serial lines, describes them from sysfs and pairs them with COM numbers 1 to
 * 32. serialPortPaths feeds comChoices, comLines adds the lines that only the Ports key names, and
 * comLinePath searches that result. The installed lister and path opener are shared by the whole
 * process. No list is kept between calls, so a mapping written by mapComPort counts from the next
 * call on.
 */
#include "platform/comm/port_list.h"

#include "platform/settings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <dirent.h>
#include <mutex>

namespace fx::comm {
namespace {

// Guards g_lister and g_opener. It is held to copy or swap them, never while one of them runs.
std::mutex g_lock;
PortLister g_lister;
PathOpener g_opener;

std::vector<std::string> scan() {
    // The number is kept beside the path so that ttyUSB2 sorts before ttyUSB10, which a sort by
    // text would reverse.
    std::vector<std::pair<std::string, long>> found[3];
    const char* const prefixes[3] = {"ttyS", "ttyUSB", "ttyACM"};
    if (DIR* dir = ::opendir("/dev")) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            // Longest prefix first, so that ttyUSB0 is not read as ttyS.
            for (int k : {1, 2, 0}) {
                const std::string prefix = prefixes[k];
                // A bare prefix is passed over too, so `digits` is never empty; all_of would
                // accept an empty string.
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
        // Copied under the lock and called outside it, so a lister may itself call setPortLister
        // without a deadlock on this non-recursive mutex.
        std::lock_guard<std::mutex> guard(g_lock);
        lister = g_lister;
    }
    return lister ? lister() : scan();
}

PortLister setPortLister(PortLister lister) {
    std::lock_guard<std::mutex> guard(g_lock);
    // The swap leaves the previous lister in the parameter, which goes back to the caller to be
    // reinstalled later.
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

namespace {
constexpr int kMaxCom = 32;
const char* const kPortsKey = "Software\\Tessaly\\Dialmark\\Ports";

// A file that cannot be opened gives an empty string, just as a blank one does, so callers test
// for empty only.
std::string firstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}
} // namespace

std::string serialPortDescription(const std::string& path, const std::string& sys) {
    const std::string name = std::filesystem::path(path).filename().string();
    const std::filesystem::path device = std::filesystem::path(sys) / "class" / "tty" / name / "device";
    // A USB line's device is its interface; the product and its maker are one level up.
    const std::string product = firstLine(device / ".." / "product");
    const std::string maker = firstLine(device / ".." / "manufacturer");
    // The maker is not repeated when the product starts with it: maker "ABC" gives "ABC Serial"
    // both for product "Serial" and for product "ABC Serial".
    if (!product.empty()) return maker.empty() || product.rfind(maker, 0) == 0 ? product : maker + " " + product;
    if (std::string interface = firstLine(device / "interface"); !interface.empty()) return interface;
    std::error_code ec;
    // The link's target ends in the driver's name; without a link `ec` is set and the description
    // stays empty.
    const std::filesystem::path driver = std::filesystem::read_symlink(device / "driver", ec);
    return ec ? std::string() : driver.filename().string();
}

std::vector<ComChoice> comChoices(const std::vector<int>& inUse, const std::string& sys) {
    const std::vector<std::string> paths = serialPortPaths();
    // One entry more than there are numbers, so that the index is the COM number; entry 0 stays
    // empty and is left out of the search below.
    std::vector<std::string> reached(kMaxCom + 1);
    for (int n = 1; n <= kMaxCom; ++n) reached[static_cast<size_t>(n)] = comPortPath(n);
    std::vector<ComChoice> out;
    std::vector<bool> taken(kMaxCom + 1, false);
    // A number mapped away from its default line is taken even while that line is absent: COM5
    // mapped to /dev/ttyUSB0 stays reserved with the adapter unplugged.
    for (int n = 1; n <= kMaxCom; ++n)
        if (reached[static_cast<size_t>(n)] != "/dev/ttyS" + std::to_string(n - 1) ||
            std::find(inUse.begin(), inUse.end(), n) != inUse.end())
            taken[static_cast<size_t>(n)] = true;
    std::vector<const std::string*> unreached;
    for (const std::string& p : paths) {
        // When several numbers lead to the same line, the lowest one gets it.
        const auto it = std::find(reached.begin() + 1, reached.end(), p);
        if (it == reached.end()) {
            unreached.push_back(&p);
            continue;
        }
        const int n = static_cast<int>(it - reached.begin());
        taken[static_cast<size_t>(n)] = true;
        out.push_back({n, p, serialPortDescription(p, sys), true});
    }
    // Runs after all reached lines have claimed their numbers. With only /dev/ttyS0 and
    // /dev/ttyUSB0 listed and no mappings, the first is COM1 and the second is offered COM2.
    for (const std::string* p : unreached) {
        int n = 1;
        // The second test matters when a lower number has claimed this number's default line. If
        // COM1 is mapped to a listed /dev/ttyS1, COM2 is not marked taken, yet it still leads
        // there and must not be offered.
        while (n <= kMaxCom && (taken[static_cast<size_t>(n)] ||
                                std::find(paths.begin(), paths.end(), reached[static_cast<size_t>(n)]) != paths.end()))
            ++n;
        if (n > kMaxCom) break; // every number is someone's: the line waits for one to be freed
        taken[static_cast<size_t>(n)] = true;
        out.push_back({n, *p, serialPortDescription(*p, sys), false});
    }
    std::sort(out.begin(), out.end(), [](const ComChoice& a, const ComChoice& b) { return a.comm < b.comm; });
    return out;
}

std::vector<ComChoice> comLines(const std::vector<int>& inUse, const std::string& sys) {
    std::vector<ComChoice> out = comChoices(inUse, sys);
    for (int n = 1; n <= kMaxCom; ++n) {
        const std::string path = comPortPath(n);
        if (path == "/dev/ttyS" + std::to_string(n - 1)) continue;
        // Also adds a second number for a listed line: with COM3 and COM4 both on /dev/ttyUSB0,
        // comChoices gives 3 and this adds 4.
        if (std::none_of(out.begin(), out.end(), [n](const ComChoice& c) { return c.comm == n; }))
            out.push_back({n, path, serialPortDescription(path, sys), true});
    }
    std::sort(out.begin(), out.end(), [](const ComChoice& a, const ComChoice& b) { return a.comm < b.comm; });
    return out;
}

// A number that is only proposed for a line resolves to that line as well, before any mapping is
// written. Numbers above 32 go straight to comPortPath after the search.
std::string comLinePath(int comm) {
    for (const ComChoice& c : comLines())
        if (c.comm == comm) return c.path;
    return comPortPath(comm);
}

// When the key cannot be created nothing is written, and the caller is not told.
void mapComPort(int comm, const std::string& path) {
    if (auto key = fx::settings::Key::create(fx::settings::Scope::User, kPortsKey))
        key.writeString("COM" + std::to_string(comm), path);
}

} // namespace fx::comm
