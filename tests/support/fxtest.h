#pragma once
// Shared helpers of the test suite: a temporary folder per test process, byte files, peers.

#include <cstdint>
#include <filesystem>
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

} // namespace fxtest
