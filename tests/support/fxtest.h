#pragma once
// Shared helpers of the test suite: a temporary folder per test process, byte files, peers.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fxtest {

using Bytes = std::vector<uint8_t>;

// The process's scratch root; settings (HKCU/HKLM) and the data folder point inside it.
const std::filesystem::path& root();

// A fresh folder under root(), removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, const Bytes& bytes);
void writeText(const std::filesystem::path& path, const std::string& text);
Bytes readFile(const std::filesystem::path& path);
std::string readText(const std::filesystem::path& path);

// Runs a command line through /bin/sh, returns its exit status and (optionally) its standard output.
int run(const std::string& command, std::string* output = nullptr);

// Whether a program is on PATH; tests that need an external peer skip with a reason when it is missing.
bool havePeer(const std::string& program);

// A PDF as poppler's pdfinfo reports it: its page count and the first page's size [pt]; pages -1 when pdfinfo
// could not read it.
struct PdfInfo {
    int pages = -1;
    double width_pt = 0, height_pt = 0;
};
PdfInfo pdfInfo(const std::string& path);
// The words of a PDF file as `pdftotext -bbox` places them, in points from the top-left corner of their page (the
// characters a clip cuts off are not among them); empty when it cannot be read.
struct PdfWord {
    double x0, y0, x1, y1;
    std::string text;
};
std::vector<PdfWord> pdfWords(const std::string& path);

// Whether the process runs as root (permission tests skip then).
bool isRoot();

// A file as a user may leave it, for tables of cases: none, these bytes with this mode, or a folder of its name
// (holding a folder "inner").
struct Left {
    std::optional<std::string> bytes; // nullopt: no file
    unsigned mode = 0644;
    bool folder = false;
};
// Leaves `path` so, after removing what was there and a ".bak" and ".bad" copy beside it.
void leave(const std::filesystem::path& path, const Left& left);

// Runs `body` in a child process that cannot read what its user cannot (CI runs as root, who reads a file of
// mode 000): under root the child becomes nobody (65534), and `handed` (folders it works in, with all they hold,
// as a user's own files) are handed to it for the call, with the scratch root made passable. Gives what `body` gives (empty: it passed), or why the
// child failed.
std::string asAnotherUser(const std::function<std::string()>& body,
                          const std::vector<std::filesystem::path>& handed = {});

// For a window test, where a child process cannot carry on the application: while it lives, this thread opens
// files as nobody (its file-system user under root; nothing changes otherwise), with `handed` handed over as above.
class FilesAsAnotherUser {
public:
    explicit FilesAsAnotherUser(const std::vector<std::filesystem::path>& handed);
    ~FilesAsAnotherUser();
    FilesAsAnotherUser(const FilesAsAnotherUser&) = delete;
    FilesAsAnotherUser& operator=(const FilesAsAnotherUser&) = delete;
    // Whether files are opened as another user (false under root when that could not be set up).
    bool active() const { return active_ || !isRoot(); }

private:
    struct Held;
    std::unique_ptr<Held> held_;
    bool active_ = false;
};

} // namespace fxtest
