#pragma once
// Dialmark's message log "Message.log" (in the data folder) and the message sink of downloads and file writers.
// A line is "dd/mm/yyyy hh:mm:ss", a TAB, the text (Windows-1252) and CR LF, at most 511 bytes, flushed at once.
// Texts come in as UTF-8, as the screen shows them.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

class CHistoricFile {
public:
    CHistoricFile();
    virtual ~CHistoricFile();
    CHistoricFile(const CHistoricFile&) = delete;
    CHistoricFile& operator=(const CHistoricFile&) = delete;

    // True at once when already open; else opens the log for appending.
    bool Open();
    // false when it was not open.
    bool Close();
    bool IsOpen() const { return file_ != nullptr; }
    // One line, flushed; false on a short write. Writes nothing and answers true while the log is closed.
    bool AddMessage(std::string_view text);
    // Closes the log, opens it in the desktop's text viewer (the path as one argument, no shell) and opens it
    // again; the result of the reopening.
    bool ShowInNotepad();

    static std::string Path();

private:
    std::FILE* file_ = nullptr;
};

// The log while the automatic mode runs; none otherwise.
extern CHistoricFile* g_pHistoricFile;

inline constexpr size_t kLogLineBytes = 512; // with the terminator

// The line as written (without the terminator), for a time and a text.
std::string ComposeLogLine(int day, int month, int year, int hour, int minute, int second, std::string_view text);

// The message sink: into the log while it exists (answers 1), else a message box with the program's name as
// caption (answers 1 for OK, 2 otherwise).
int ReportMessage(std::string_view text);
// A note about the settings files: into the log while it exists, else on the standard error stream.
void LogNote(std::string_view text);

// What opens the log for the user: by default the desktop's opener ("xdg-open") with the path as its argument.
// Tests put a recorder here; nullptr restores the default.
void SetLogViewer(std::function<bool(const std::string& path)> viewer);
