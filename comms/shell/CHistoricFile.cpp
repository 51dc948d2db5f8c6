/*
 * Appends time-stamped lines to a log file and passes messages on when there is no log. AddMessage
 * flattens and converts a text, ComposeLogLine stamps and cuts it, and the result goes out in one
 * write. ReportMessage and LogNote look at the global pointer first and otherwise use a message
 * box or the error stream. The viewer callback is shared state with its own mutex.
 */
#include "comms/shell/CHistoricFile.h"

#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkClock.h"

#include "platform/files.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <mutex>

CHistoricFile* g_pHistoricFile = nullptr;

namespace {

std::mutex g_viewerMutex;
std::function<bool(const std::string&)> g_viewer;

bool openInDesktop(const std::string& path) {
    return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{QString::fromStdString(path)});
}

} // namespace

CHistoricFile::CHistoricFile() = default;

CHistoricFile::~CHistoricFile() { Close(); }

std::string CHistoricFile::Path() { return fx::files::dataFile("Message.log"); }

bool CHistoricFile::Open() {
    if (file_)
        return true;
    const std::string path = Path();
    if (path.empty())
        return false;
    // Binary append keeps the CR LF as composed and adds to what earlier runs wrote.
    file_ = std::fopen(path.c_str(), "ab");
    return file_ != nullptr;
}

bool CHistoricFile::Close() {
    if (!file_)
        return false;
    std::fclose(file_);
    // Clearing the handle is what makes IsOpen false and keeps a second Close, or the destructor,
    // from closing it twice.
    file_ = nullptr;
    return true;
}

std::string ComposeLogLine(int day, int month, int year, int hour, int minute, int second, std::string_view text) {
    char stamp[32];
    // With a four-digit year the stamp takes 20 bytes, so the text gets 512 - 1 - 2 - 20 = 489 and
    // the longest line is 511.
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/%04d %02d:%02d:%02d\t", day, month, year, hour, minute, second);
    std::string line = stamp;
    // Date, TAB, text, CR LF and the terminator fit the line buffer; longer texts are cut.
    const size_t room = kLogLineBytes - 1 - 2 - line.size();
    line.append(text.substr(0, room));
    line += "\r\n";
    return line;
}

bool CHistoricFile::AddMessage(std::string_view text) {
    if (!file_)
        return true;
    const auto now = DialmarkNow();
    // A box's text of several lines is one line of the log.
    std::string oneLine(text);
    // Runs before escapeControls, which would otherwise be handed the line breaks. "a\nb\n"
    // becomes "a b " and then "a b".
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    if (!oneLine.empty() && oneLine.back() == ' ') oneLine.pop_back();
    const std::string line = ComposeLogLine(now.day, now.month, now.year, now.hour, now.minute, now.second,
                                            fx::strings::utf8ToCp1252(fx::strings::escapeControls(oneLine)));
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size())
        return false;
    std::fflush(file_);
    return true;
}

bool CHistoricFile::ShowInNotepad() {
    // The log is let go while the viewer is started; the final Open leaves it open even if it was
    // closed before the call.
    Close();
    std::function<bool(const std::string&)> viewer;
    {
        // Copied under the lock but called after it is released, so a viewer may call SetLogViewer
        // without deadlock.
        std::lock_guard lock(g_viewerMutex);
        viewer = g_viewer;
    }
    const std::string path = Path();
    if (viewer)
        viewer(path);
    else
        openInDesktop(path);
    return Open();
}

void SetLogViewer(std::function<bool(const std::string&)> viewer) {
    std::lock_guard lock(g_viewerMutex);
    g_viewer = std::move(viewer);
}

int ReportMessage(std::string_view text) {
    if (g_pHistoricFile) {
        g_pHistoricFile->AddMessage(text);
        return 1;
    }
    const auto answer = fx::messages::show(text, GetResourceSource()->LoadText(207));
    return answer == fx::messages::Answer::Ok ? 1 : 2;
}

void LogNote(std::string_view text) {
    // A log object that exists but is closed also sends the note to the error stream, since
    // AddMessage would drop it and still answer true.
    if (g_pHistoricFile && g_pHistoricFile->IsOpen()) {
        g_pHistoricFile->AddMessage(text);
        return;
    }
    std::fprintf(stderr, "dialmark: %.*s\n", static_cast<int>(text.size()), text.data());
}
