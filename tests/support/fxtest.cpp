/*
 * Gives tests their scratch folders, whole-file reads and writes, shell commands with captured
 * output, and readings of PDFs through pdfinfo and pdftotext. It also lets code meet file
 * permissions that root would bypass. Temporary folders are numbered under one root made on first
 * use. For permission tests, Handover first gives chosen folders to an unprivileged user; then
 * either this thread's file identity is switched, or a forked child gives up root and sends its
 * result back through a pipe. Ownership returns to root once that work is over.
 */
#include "tests/support/fxtest.h"

#include <array>
#include <charconv>
#include <cstring>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <grp.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fxtest {

namespace {
// An unset or empty TMPDIR falls back to /tmp. mkdtemp overwrites the X's in place, so it gets a
// writable, null-terminated copy.
fs::path makeRoot() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/fxtest-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("cannot create a temporary folder");
    return fs::path(buf.data());
}
} // namespace

const fs::path& root() {
    static const fs::path r = makeRoot();
    return r;
}

TempDir::TempDir() {
    // Atomic, so folders made on several threads still get distinct names: t0, t1 and so on.
    static std::atomic<int> counter{0};
    path_ = root() / ("t" + std::to_string(counter++));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

void writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void writeText(const fs::path& path, const std::string& text) {
    writeFile(path, Bytes(text.begin(), text.end()));
}

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    // In blocks: a character at a time costs seconds on the large exports under the sanitizers.
    Bytes b;
    std::array<char, 1 << 16> buf{};
    // The last, short block fails the read yet still delivers bytes, hence the gcount test. A file
    // of 70000 bytes gives 65536, then 4464 with the stream failed, and the break ends the loop.
    while (in.read(buf.data(), buf.size()) || in.gcount() > 0) {
        b.insert(b.end(), buf.begin(), buf.begin() + in.gcount());
        if (!in) break;
    }
    if (in.bad())
        throw std::runtime_error("cannot read " + path.string());
    return b;
}

std::string readText(const fs::path& path) {
    Bytes b = readFile(path);
    return std::string(b.begin(), b.end());
}

// Returns the command's exit code, or -1 when it could not be started or did not exit normally,
// for instance when killed by a signal.
int run(const std::string& command, std::string* output) {
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return -1;
    std::array<char, 4096> buf{};
    size_t n;
    // Drains the pipe even when no output is wanted, so the command can't block on a full pipe.
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        if (output)
            output->append(buf.data(), n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool havePeer(const std::string& program) {
    return run("command -v '" + program + "' >/dev/null 2>&1") == 0;
}

// Fields keep their defaults when pdfinfo fails or its label is missing. The offsets 6 and 10 are
// the lengths of the labels searched for.
PdfInfo pdfInfo(const std::string& path) {
    PdfInfo r;
    std::string info;
    if (run("pdfinfo '" + path + "'", &info) != 0) return r;
    const size_t p = info.find("Pages:");
    if (p != std::string::npos) r.pages = std::atoi(info.c_str() + p + 6);
    const size_t s = info.find("Page size:");
    if (s != std::string::npos) std::sscanf(info.c_str() + s + 10, " %lf x %lf", &r.width_pt, &r.height_pt);
    return r;
}

std::vector<PdfWord> pdfWords(const std::string& path) {
    std::string html;
    if (run("pdftotext -bbox '" + path + "' -", &html) != 0) return {};
    std::vector<PdfWord> r;
    for (size_t a = 0; (a = html.find("<word ", a)) != std::string::npos; ++a) {
        // C numbers whatever the locale.
        auto campo = [&](const char* nombre) {
            // The extra 2 skips the equals sign and opening quote: for xMin="56.8", 4 + 2 lands on
            // the 5.
            const size_t i = html.find(nombre, a) + std::strlen(nombre) + 2;
            double v = 0;
            std::from_chars(html.data() + i, html.data() + html.find('"', i), v);
            return v;
        };
        PdfWord w{campo("xMin"), campo("yMin"), campo("xMax"), campo("yMax"), {}};
        const size_t b = html.find('>', a) + 1, e = html.find("</word>", b);
        w.text = html.substr(b, e - b);
        r.push_back(w);
    }
    return r;
}

bool isRoot() { return geteuid() == 0; }

// Clears the path and its .bak and .bad siblings first, so nothing from an earlier case remains. A
// folder takes precedence over bytes; with neither, the path stays absent.
void leave(const fs::path& path, const Left& left) {
    std::error_code ec;
    for (const char* suffix : {"", ".bak", ".bad"})
        fs::remove_all(path.string() + suffix, ec);
    if (left.folder) {
        fs::create_directories(path / "inner");
    } else if (left.bytes) {
        writeText(path, *left.bytes);
        ::chmod(path.c_str(), static_cast<mode_t>(left.mode));
    }
}

namespace {
constexpr uid_t kNobody = 65534;

// Gives `handed` (with all they hold) to nobody and makes the scratch root passable, under root; undone at the end.
class Handover {
public:
    // Without root nothing is changed and ok() stays true.
    explicit Handover(const std::vector<fs::path>& handed) : handed_(handed) {
        if (!isRoot()) return;
        ::stat(fxtest::root().c_str(), &rootStat_);
        // Mode 0711 lets the other user pass through the root to a known path without listing it;
        // mkdtemp had created it for its owner alone.
        ok_ = ::chmod(fxtest::root().c_str(), 0711) == 0 && give(kNobody);
    }
    ~Handover() {
        if (!isRoot()) return;
        give(0);
        ::chmod(fxtest::root().c_str(), rootStat_.st_mode & 07777);
    }
    bool ok() const { return ok_; }

private:
    // Uses the same number for user and group. A plain file works too: the iterator then ends at
    // once through the error code. lchown changes a symlink itself, not its target.
    bool give(uid_t uid) {
        for (const auto& p : handed_) {
            if (::chown(p.c_str(), uid, uid) != 0) return false;
            std::error_code ec;
            for (const auto& e : fs::recursive_directory_iterator(p, ec))
                if (::lchown(e.path().c_str(), uid, uid) != 0) return false;
        }
        return true;
    }
    std::vector<fs::path> handed_;
    struct stat rootStat_ {};
    bool ok_ = true;
};
} // namespace

struct FilesAsAnotherUser::Held {
    explicit Held(const std::vector<fs::path>& handed) : handover(handed) {}
    Handover handover;
};

FilesAsAnotherUser::FilesAsAnotherUser(const std::vector<fs::path>& handed)
    : held_(std::make_unique<Held>(handed)) {
    if (isRoot() && held_->handover.ok()) {
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
        // setfsuid reports the previous identity rather than an error, so a call with the invalid
        // id -1 changes nothing and reads back whether the switch took effect.
        active_ = ::setfsuid(static_cast<uid_t>(-1)) == kNobody;
    }
}

// The body runs before held_ is destroyed, so the file identity is root again when Handover takes
// the folders back.
FilesAsAnotherUser::~FilesAsAnotherUser() {
    if (isRoot()) {
        ::setfsuid(0);
        ::setfsgid(0);
    }
}

// Returns what body returned in the child, or a message when the set-up or the child failed.
// Changes body makes to memory stay in the child; only the string crosses.
std::string asAnotherUser(const std::function<std::string()>& body, const std::vector<fs::path>& handed) {
    const bool root = isRoot();
    const Handover handover(handed);
    if (!handover.ok())
        return "the folders could not be handed to another user";
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    // The child leaves through _exit, so it runs neither Handover's destructor nor the exit
    // handlers, which belong to the parent.
    if (child == 0) {
        ::close(channel[0]);
        std::string result;
        // Groups go before the user id, because after setuid the process no longer has the right
        // to change them.
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            result = "root could not be given up";
        else
            result = body();
        const char* p = result.data();
        size_t left = result.size();
        // A write to a pipe may take only part of the data, so the rest is sent again from where
        // it stopped.
        while (left > 0) {
            const ssize_t n = ::write(channel[1], p, left);
            if (n <= 0)
                break;
            p += n;
            left -= static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char buf[4096];
    // Reads to the end before waiting: a result larger than the pipe's buffer would otherwise
    // leave the child blocked in write and the parent in waitpid. After a failed fork no writer
    // exists, so the read ends at once.
    for (ssize_t n; (n = ::read(channel[0], buf, sizeof buf)) > 0;)
        result.append(buf, static_cast<size_t>(n));
    ::close(channel[0]);
    int status = 0;
    const bool waited = child > 0 && ::waitpid(child, &status, 0) == child;
    if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child did not end normally" + (result.empty() ? std::string() : ": " + result);
    return result;
}

} // namespace fxtest
