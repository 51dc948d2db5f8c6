/*
 * Finds the suite's program and data files, reads regular files whole, and replaces files so that
 * a reader of the name sees either the old content or the new. Lookups go through resolve, which
 * tries the exact name and then ignores case; dataFile adds a copy of the shipped file when the
 * data folder has none. Reads open through openRegular and finish in readFd, which closes the
 * descriptor. NewFile writes a locked temporary in the target's folder and commit renames it over
 * the target; writeAtomic wraps those steps in one call. One mutex guards the program folder and
 * the rename hook.
 */
#include "platform/files.h"

#include "platform/strings.h"
#include "platform/utf8.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fx::files {

namespace {

std::mutex g_mutex;
std::string g_programFolder;
void (*g_beforeRename)(const std::string&) = nullptr;

std::string exeFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return exe.parent_path().string();
}

// A bare name gives ".", "/a" gives "/" and "/a/b" gives "/a".
std::string parentOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string join(std::string_view folder, std::string_view name) {
    std::string p(folder);
    // An empty folder also gets the slash, so the result is then a path at the root.
    if (p.empty() || p.back() != '/')
        p += '/';
    p += name;
    return p;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Names are compared character by character without regard to case; a byte that is not UTF-8 is read as
// Windows-1252, so a catalogue's 8-bit name still finds its file.
std::u32string foldedName(std::string_view name) {
    std::u32string out;
    size_t pos = 0;
    while (pos < name.size()) {
        char32_t c = fx::utf8::decode(name, pos);
        // decode moves pos past what it read, so after a failure the byte to reinterpret is the
        // one just before pos.
        if (c == fx::utf8::kInvalid)
            c = fx::strings::cp1252ToUnicode(static_cast<uint8_t>(name[pos - 1]));
        out += fx::utf8::foldCase(c);
    }
    return out;
}

// Opens a regular file for reading; -1 for anything else. O_NONBLOCK keeps a FIFO (which no one may ever write)
// from blocking the open itself; the flag is dropped again before any read.
int openRegular(const std::string& path, struct stat& st, int flags = 0) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags);
    if (fd < 0)
        return -1;
    // The type is tested on the open descriptor, not on the path, so it holds for the very file
    // that will be read. The caller also gets its size and mode through st.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped; an
        // interrupted call is simply repeated.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string programFolder() {
    std::lock_guard lock(g_mutex);
    // A folder given to setProgramFolder wins over the executable's own; setting an empty one
    // makes the next call look it up again.
    if (g_programFolder.empty())
        g_programFolder = exeFolder();
    return g_programFolder;
}

void setProgramFolder(std::string folder) {
    // The length test keeps the root folder "/" from being cut to nothing.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::lock_guard lock(g_mutex);
    g_programFolder = std::move(folder);
}

std::string programPath() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return join(programFolder(), ec ? std::string() : exe.filename().string());
}

// The first variable that is set and not empty decides, and the folder is created if it does not
// exist yet. The result is empty when no variable helps or the folder cannot be made, and callers
// must test for that.
std::string dataFolder() {
    std::string folder;
    if (const char* d = std::getenv("FLUXARA_DATA"); d && *d) {
        folder = d;
    } else {
        std::string base;
        if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
            base = x;
        else if (const char* h = std::getenv("HOME"); h && *h)
            base = std::string(h) + "/.local/share";
        else
            return {};
        folder = base + "/Tessaly";
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // What the suite writes (logs, setup images, device files) is the user's alone.
    if (!makeFolders(folder, 0700))
        return {};
    return folder;
}

std::string dataFile(std::string_view name) {
    const std::string folder = dataFolder();
    if (folder.empty() || name.empty() || name.find('/') != std::string_view::npos)
        return {};
    // A file already in the data folder is returned as it is, so the shipped one never overwrites
    // the user's changes.
    if (std::string found = resolve(folder, name); !found.empty())
        return found;
    const std::string target = join(folder, name);
    if (std::string shipped = programFile(name); !shipped.empty()) {
        // The copy keeps the shipped file's name, so later lookups by any case find it.
        const std::string seeded = join(folder, baseName(shipped));
        // Written atomically, so a copy cut short is not found by the next lookup and taken for
        // the user's file.
        if (auto bytes = readAll(shipped); bytes && writeAtomic(seeded, *bytes))
            return seeded;
    }
    // Reached when nothing is shipped or the copy failed: the path may name a file that does not
    // exist yet, for the caller to create.
    return target;
}

// Same order of places as dataFile, but the shipped file is returned where it lies and not copied.
std::string readableFile(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos)
        return {};
    if (const std::string folder = dataFolder(); !folder.empty())
        if (std::string found = resolve(folder, name); !found.empty())
            return found;
    return programFile(name);
}

std::string programFile(std::string_view name) { return resolve(programFolder(), name); }

std::string resolve(std::string_view folder, std::string_view name) {
    // Only a plain name is accepted, so a lookup cannot leave the folder.
    if (folder.empty() || name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
        return {};
    const std::string exact = join(folder, name);
    if (isRegularFile(exact))
        return exact;
    const std::string dir(folder);
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return {};
    const std::u32string wanted = foldedName(name);
    std::vector<std::string> matches;
    while (dirent* e = ::readdir(d)) {
        std::string_view entry(e->d_name);
        if (entry == "." || entry == "..")
            continue;
        if (foldedName(entry) == wanted)
            matches.emplace_back(entry);
    }
    ::closedir(d);
    // readdir gives no fixed order, so sorting makes the choice repeatable: with "Data.ini" and
    // "DATA.INI" both present, a request for "data.ini" gets "DATA.INI", as capitals sort first.
    std::sort(matches.begin(), matches.end());
    for (const auto& m : matches) {
        std::string path = join(folder, m);
        if (isRegularFile(path))
            return path;
    }
    return {};
}

std::string fromStored(std::string_view stored) {
    std::string s(stored);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

std::string_view baseName(std::string_view path) {
    // Both separators count, since stored paths may use backslashes: "a\b/c.txt" gives "c.txt",
    // and a path ending in a separator gives an empty name.
    auto cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The file is really opened, so one that exists but may not be read also gives -1.
int64_t fileSize(const std::string& path) {
    struct stat st {};
    int fd = openRegular(path, st);
    if (fd < 0)
        return -1;
    ::close(fd);
    return static_cast<int64_t>(st.st_size);
}

namespace {
std::optional<std::string> readFd(int fd, const struct stat& st);
} // namespace

std::optional<std::string> readAll(const std::string& path) {
    struct stat st {};
    int fd = openRegular(path, st);
    if (fd < 0)
        return std::nullopt;
    return readFd(fd, st);
}

// Refuses a symbolic link as the last part of the path and removes permission bits outside mode
// before reading. Links in the folders leading to it are still followed.
std::optional<std::string> readPrivate(const std::string& path, unsigned mode, bool* isLink) {
    if (isLink)
        *isLink = false;
    struct stat st {};
    int fd = openRegular(path, st, O_NOFOLLOW);
    if (fd < 0) {
        struct stat lst {};
        // The failed open alone does not tell the caller why, so the path is looked at again to
        // set a link apart from other failures.
        if (isLink && ::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode))
            *isLink = true;
        return std::nullopt;
    }
    // Bits are only taken away: with mode 0600, a file of 0644 becomes 0600 and one of 0400 stays
    // 0400.
    if ((st.st_mode & 07777 & ~static_cast<mode_t>(mode)) != 0)
        ::fchmod(fd, st.st_mode & static_cast<mode_t>(mode) & 07777);
    return readFd(fd, st);
}

std::string unreadableReason(const std::string& path) {
    struct stat st {};
    // A missing file gives an empty reason, which lets callers tell it from a file that is there
    // but unreadable.
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::string() : std::strerror(errno);
    if (S_ISDIR(st.st_mode))
        return "it is a folder";
    if (!S_ISREG(st.st_mode))
        return "it is not a regular file";
    // Opened only to obtain the system's error; if that works now, the general text below is all
    // that can be said.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    return "it could not be read";
}

bool makeFolders(const std::string& folder, unsigned mode) {
    if (folder.empty())
        return false;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const std::string parent = parentOf(folder);
    // The recursion ends at a folder that exists, at "/" (its own parent) or at a relative path's
    // first part. Folders that already exist keep their mode.
    if (parent != folder && parent != "." && !makeFolders(parent, mode))
        return false;
    // EEXIST is accepted because another process may have made the folder since the test above;
    // the last stat confirms that it is a folder.
    if (::mkdir(folder.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
        return false;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {
std::optional<std::string> readFd(int fd, const struct stat& st) {
    std::string out;
    // The size is only a hint: files under /proc report 0 yet have content, so the loop reads
    // until the end.
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}
} // namespace

namespace {

constexpr std::string_view kTemporaryMark = ".new-"; // ".NAME.new-XXXXXX"

bool isTemporaryName(std::string_view name) {
    // Needs at least one character of name between the dot and the mark, so 13 characters is the
    // shortest match.
    return name.size() > 1 + kTemporaryMark.size() + 6 && name[0] == '.' &&
           name.substr(name.size() - 6 - kTemporaryMark.size(), kTemporaryMark.size()) == kTemporaryMark;
}

// Read from /proc: umask() would change it for every thread while it is asked.
mode_t processUmask() {
    if (auto status = readAll("/proc/self/status")) {
        const size_t at = status->find("\nUmask:");
        // The 7 skips the line break and "Umask:"; strtoul passes over the blank after them and
        // reads the digits as octal.
        if (at != std::string::npos)
            return static_cast<mode_t>(std::strtoul(status->c_str() + at + 7, nullptr, 8) & 0777);
    }
    return 022;
}

// The temporaries whose writers died before their commit: nobody holds their lock any more.
void clearLeftovers(const std::string& folder) {
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return;
    // On success the stream owns dfd and closedir closes it; until then openat and unlinkat may go
    // on using it.
    DIR* dir = ::fdopendir(dfd);
    if (!dir) {
        ::close(dfd);
        return;
    }
    while (const dirent* e = ::readdir(dir)) {
        if (!isTemporaryName(e->d_name))
            continue;
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        // The lock is granted only if no live writer holds it, and without waiting; a file still
        // being written is passed over.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dfd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace

// The temporary lies in the target's own folder because rename cannot cross file systems. On
// failure the object is left closed with its error set, so callers must ask isOpen before writing.
NewFile::NewFile(std::string target, unsigned mode) : target_(std::move(target)) {
    const std::string folder = parentOf(target_);
    clearLeftovers(folder);
    for (int attempt = 0; attempt < 3 && fd_ < 0; ++attempt) {
        // Named after the target, cut short so that a name near the file-system limit still leaves room for it.
        temporary_ = join(folder, "." + std::string(baseName(target_).substr(0, 32)) + std::string(kTemporaryMark) +
                                      "XXXXXX");
        fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
        if (fd_ < 0) {
            fail("cannot create " + target_, errno);
            temporary_.clear();
            return;
        }
        // Locked for as long as this writer lives; another writer's clearing may have taken it just before.
        struct stat st {};
        // A link count of 0 means the file was removed between its creation and the lock; writing
        // to it would be lost, so another name is tried, three times at most.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd_, &st) != 0 || st.st_nlink == 0) {
            ::close(fd_);
            fd_ = -1;
            ::unlink(temporary_.c_str());
        }
    }
    if (fd_ < 0) {
        fail("cannot create " + target_, EAGAIN);
        return;
    }
    const mode_t wanted = static_cast<mode_t>(mode) & 07777;
    // mkostemp creates the file as 0600 and fchmod ignores the umask, so it is applied by hand:
    // 0666 under umask 022 gives 0644. A mode with no group or other bits is set exactly.
    if (::fchmod(fd_, (wanted & 077) == 0 ? wanted : wanted & ~processUmask()) != 0)
        fail("cannot set the mode of " + target_, errno);
}

NewFile::~NewFile() { discard(); }

bool NewFile::fail(const std::string& what, int err) {
    // The text is built before discard, whose own calls may change errno; that is also why err
    // comes as a value.
    error_ = what + ": " + std::strerror(err);
    discard();
    return false;
}

// May be called repeatedly: the descriptor and the name are reset here, and after a commit both
// are already cleared, so the destructor then does nothing.
void NewFile::discard() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool NewFile::write(const void* bytes, size_t n) {
    if (fd_ < 0)
        return false;
    if (!writeAll(fd_, std::string_view(static_cast<const char*>(bytes), n)))
        return fail("cannot write " + target_, errno);
    return true;
}

bool NewFile::commit(bool sync) {
    if (fd_ < 0)
        return false;
    // The content must be on disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (sync && ::fsync(fd_) != 0)
        return fail("cannot write " + target_, errno);
    void (*hook)(const std::string&) = nullptr;
    {
        std::lock_guard lock(g_mutex);
        hook = g_beforeRename;
    }
    // Called after the mutex is released, so the hook may itself use functions that take it.
    if (hook)
        hook(temporary_);
    const int fd = fd_;
    // Cleared before the close, so that discard does not close the same number again after a
    // failure; another thread may have been given it by then.
    fd_ = -1;
    if (::close(fd) != 0)
        return fail("cannot write " + target_, errno);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return fail("cannot replace " + target_, errno);
    // The temporary's name no longer belongs to this object, so discard must not unlink it.
    temporary_.clear();
    // The rename itself must reach the disk too, or a crash may bring the old name back.
    if (sync)
        if (int dfd = ::open(parentOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    return true;
}

bool writeAtomic(const std::string& path, std::string_view bytes, unsigned mode, std::string* error) {
    NewFile file(path, mode);
    const bool ok = file.isOpen() && file.write(bytes.data(), bytes.size()) && file.commit();
    if (!ok && error)
        *error = file.error();
    return ok;
}

LineReader::LineReader(std::string bytes) : LineReader(std::move(bytes), Options{}) {}

LineReader::LineReader(std::string bytes, Options options) : bytes_(std::move(bytes)), options_(options) {
    end_ = bytes_.size();
    if (options_.stopAtCtrlZ)
        if (auto z = bytes_.find('\x1a'); z != std::string::npos)
            end_ = z;
}

std::optional<LineReader> LineReader::open(const std::string& path) { return open(path, Options{}); }

std::optional<LineReader> LineReader::open(const std::string& path, Options options) {
    auto bytes = readAll(path);
    if (!bytes)
        return std::nullopt;
    return LineReader(std::move(*bytes), options);
}

// Gives one line per call without its line end. "ab\r\ncd" gives "ab" and then "cd"; an empty line
// is returned as such, but a line feed at the very end adds no further line.
bool LineReader::next(std::string& line) {
    if (pos_ >= end_)
        return false;
    size_t lf = bytes_.find('\n', pos_);
    size_t stop = (lf == std::string::npos || lf >= end_) ? end_ : lf;
    size_t len = stop - pos_;
    // A carriage return is dropped only directly before a line feed; one at the end of the text is
    // kept.
    if (stop == lf && len > 0 && bytes_[stop - 1] == '\r')
        --len;
    // The limit counts bytes and 0 means none. The rest of a longer line is skipped, not returned
    // by the next call.
    if (options_.maxChars > 0 && len > options_.maxChars)
        len = options_.maxChars;
    line.assign(bytes_, pos_, len);
    pos_ = stop == lf ? lf + 1 : end_;
    return true;
}

bool LineReader::atEnd() const { return pos_ >= end_; }

std::string documentsFolder() {
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A documents folder that is configured but does not exist is replaced by the home folder.
    const QString carpeta = d.isEmpty() || !QDir(d).exists() ? QDir::homePath() : d;
    return QDir::cleanPath(carpeta).toStdString();
}

namespace testing {
// Passing a null pointer takes the hook away again.
void setBeforeRenameHook(void (*hook)(const std::string&)) {
    std::lock_guard lock(g_mutex);
    g_beforeRename = hook;
}
} // namespace testing

} // namespace fx::files
