#pragma once
// Files and folders of the suite: the program folder (read-only: binaries, catalogues, shipped defaults), the
// data folder (what the suite writes), case-insensitive names, stored Windows paths, text lines, atomic writes.

#include "platform/export.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fx::files {

// The folder of the running executable (from /proc/self/exe), without a trailing '/'.
FX_EXPORT std::string programFolder();
// Only for tests and tools that act as if they were installed elsewhere; there is no environment override.
FX_EXPORT void setProgramFolder(std::string folder);
// The running program's full path: the program folder and the executable's file name.
FX_EXPORT std::string programPath();

// $FLUXARA_DATA, default $XDG_DATA_HOME/Tessaly (~/.local/share/Tessaly); created on demand. Empty when it
// cannot be created.
FX_EXPORT std::string dataFolder();

// The user's documents folder (XDG documents), else the home folder; without a trailing '/'.
FX_EXPORT std::string documentsFolder();

// The path of a file the suite writes: in the data folder, seeded from the program folder's shipped copy of that
// name on first use (when the data folder has none). The name is matched case-insensitively in both folders; a
// file found in neither gets the name as given. Empty when the data folder is unavailable.
FX_EXPORT std::string dataFile(std::string_view name);

// The file a reader should open: the data folder's copy first, then the program folder's. Empty when neither
// has it.
FX_EXPORT std::string readableFile(std::string_view name);

// The path of a file in the program folder, matched case-insensitively; empty when there is none.
FX_EXPORT std::string programFile(std::string_view name);

// `name` in `folder`, matched case-insensitively (an exact match wins; else the first in name order). The name
// must be a plain file name (no '/'). Empty when the folder has no such entry.
FX_EXPORT std::string resolve(std::string_view folder, std::string_view name);

// "C:\\DATA\\a.std" -> "C:/DATA/a.std": stored Windows paths cross into the program here.
FX_EXPORT std::string fromStored(std::string_view stored);

// The text after the last '/' or '\\' (both separate folders in stored paths).
FX_EXPORT std::string_view baseName(std::string_view path);

// The size of a file in bytes; -1 when it cannot be opened for reading. Only regular files are read: a FIFO, a
// device or a folder counts as unreadable here and below, at once (a FIFO is never waited on).
FX_EXPORT int64_t fileSize(const std::string& path);

// The whole file; nullopt when it cannot be read.
FX_EXPORT std::optional<std::string> readAll(const std::string& path);

// A file of the user's alone: read only when it is a regular file and not a symbolic link (`isLink` tells that
// case apart), its mode brought down to `mode` on the open file when it allows more, so that a link planted in
// its place neither lends its target's text nor gets its target's mode changed.
FX_EXPORT std::optional<std::string> readPrivate(const std::string& path, unsigned mode, bool* isLink = nullptr);

// Why `path`, which a read just failed on, cannot be read ("Permission denied", "it is a folder"); empty when
// there is no such file. A reader must not take a file it cannot read for a missing one and write over it.
FX_EXPORT std::string unreadableReason(const std::string& path);

// Creates `folder` and every missing level above it with `mode` (levels that exist keep theirs); false when it
// is not a folder afterwards.
FX_EXPORT bool makeFolders(const std::string& folder, unsigned mode = 0700);

// A file that replaces `target` only once it is whole: created exclusively beside it under a short temporary
// name (never through a link someone planted there), with `mode` set before the first byte: exactly for a
// private mode (no group or other bits), else less the process's umask, as a plain create would. commit()
// flushes it and renames it over the target (a link at the target is replaced, not followed); one never
// committed is removed, and an older file of the target's name stays as it was. The temporary is locked while
// its writer lives: the temporaries of writers that died before their commit are removed from the folder when
// the next NewFile is made there.
class FX_EXPORT NewFile {
public:
    explicit NewFile(std::string target, unsigned mode = 0644);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // False when the file could not be created; error() says why, naming the target.
    bool isOpen() const { return fd_ >= 0; }
    bool write(const void* bytes, size_t n);
    // `sync`: flushed to the disk before the rename, and the rename after it.
    bool commit(bool sync = true);
    // Removes what was written; the target is not touched.
    void discard();
    const std::string& error() const { return error_; }
    const std::string& target() const { return target_; }
    // For writers that write at offsets; -1 when not open. Not to be closed by them.
    int descriptor() const { return fd_; }

private:
    bool fail(const std::string& what, int err);
    std::string target_;
    std::string temporary_;
    std::string error_;
    int fd_ = -1;
};

// Replaces `path` by `bytes` all at once: a temporary file in the same folder, flushed to disk, then renamed over
// the target, so a crash leaves either the old file or the new one. `mode` is applied to the new file (before
// any byte is written). On failure the old file is untouched and `error` (when given) says why.
FX_EXPORT bool writeAtomic(const std::string& path, std::string_view bytes, unsigned mode = 0644,
                           std::string* error = nullptr);

// Text lines of a file or a buffer: LF ends a line, a CR is dropped only where it stands before the LF (CR LF and
// LF files read alike; a last line without a line end keeps all its characters). With `stopAtCtrlZ` a byte 26
// ends the data, as for files written in text mode. With `maxChars` > 0 the rest of a longer line is dropped.
class FX_EXPORT LineReader {
public:
    struct Options {
        bool stopAtCtrlZ = false;
        size_t maxChars = 0;
    };
    explicit LineReader(std::string bytes);
    LineReader(std::string bytes, Options options);
    // nullopt when the file cannot be read.
    static std::optional<LineReader> open(const std::string& path);
    static std::optional<LineReader> open(const std::string& path, Options options);

    // The next line, without its line end; false at the end of the data.
    bool next(std::string& line);
    bool atEnd() const;

private:
    std::string bytes_;
    size_t pos_ = 0;
    size_t end_ = 0;
    Options options_;
};

namespace testing {
// Called by writeAtomic and NewFile::commit after the temporary file is complete and before it is renamed, so that tests can kill a
// writer at the worst moment. Pass nullptr to remove.
FX_EXPORT void setBeforeRenameHook(void (*hook)(const std::string& temporary));
} // namespace testing

} // namespace fx::files
