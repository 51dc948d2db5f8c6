/*
 * Reads and writes nested text blocks, with the whole file held in `bytes_` either way. When
 * writing, calls add indented lines to that buffer and only Close puts it on disk. When reading,
 * ReadNext takes one token at a time and leaves its kind, name and value in members that IsKey and
 * the getters look at until the next call. SkipBlock and ReadBlockKeys are loops over ReadNext and
 * expect the block's opening brace to have just been read. `writing_` decides which half of the
 * methods answers.
 */
#include "comms/shell/CCfgFile.h"

#include "platform/files.h"
#include "platform/numbers.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

bool isIdent(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs, then CR LF.
bool isBlankLine(const std::string& line) {
    size_t i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    return line.size() - i == 2 && line[i] == '\r' && line[i + 1] == '\n';
}

// The line as C text: a NUL byte ends it.
std::string_view cText(const std::string& line) {
    return std::string_view(line.data(), std::min(line.size(), std::strlen(line.c_str())));
}

} // namespace

// The floor of 8, applied before the cast, also catches negative sizes and leaves readLine at
// least 7 characters to take, so it moves forward.
CCfgFile::CCfgFile(int bufferSize) : bufferSize_(bufferSize > 8 ? static_cast<size_t>(bufferSize) : 8) {}

CCfgFile::~CCfgFile() { Close(); }

// Only checks whether the path can be written; the file it names is not touched before Close.
bool CCfgFile::OpenWrite(const std::string& path) {
    Close();
    std::error_code ec;
    const std::filesystem::path p(path);
    const std::filesystem::path folder = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
    if (path.empty() || std::filesystem::is_directory(p, ec) || !std::filesystem::is_directory(folder, ec) ||
        access(folder.c_str(), W_OK) != 0)
        return false;
    path_ = path;
    bytes_.clear();
    depth_ = 0;
    writing_ = true;
    open_ = true;
    return true;
}

bool CCfgFile::OpenRead(const std::string& path) {
    Close();
    auto bytes = fx::files::readAll(path);
    if (!bytes)
        return false;
    bytes_ = std::move(*bytes);
    // A leading UTF-8 byte-order mark (what Windows Notepad writes) would hide the root's name.
    pos_ = bytes_.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    path_ = path;
    haveLookahead_ = false;
    lookahead_.clear();
    name_.clear();
    value_.clear();
    writing_ = false;
    open_ = true;
    return true;
}

bool CCfgFile::Close() {
    if (!open_)
        return true;
    // Cleared before the write, so a second Close, such as the destructor's, does not write again,
    // even after a failure.
    open_ = false;
    bool ok = true;
    if (writing_)
        ok = fx::files::writeAtomic(path_, bytes_);
    bytes_.clear();
    bytes_.shrink_to_fit();
    return ok;
}

void CCfgFile::indent() { bytes_.append(static_cast<size_t>(2 * depth_), ' '); }

bool CCfgFile::BeginBlock(std::string_view name) {
    if (!open_ || !writing_)
        return false;
    indent();
    bytes_.append(name);
    bytes_ += "\r\n";
    indent();
    bytes_ += "{\r\n";
    // Raised after the brace, so '{' lines up with the name and the contents stand two spaces
    // further in.
    ++depth_;
    return true;
}

bool CCfgFile::EndBlock() {
    if (!open_ || !writing_)
        return false;
    // One EndBlock too many leaves the depth at 0; a negative depth would become a huge count in
    // indent().
    if (depth_ > 0)
        --depth_;
    indent();
    bytes_ += "}\r\n";
    return true;
}

bool CCfgFile::WriteString(std::string_view name, std::string_view text) {
    if (!open_ || !writing_ || text.find('\0') != std::string_view::npos)
        return false;
    // With indentation, closing quote and CR LF the line then fits in bufferSize - 1 characters.
    const size_t room = bufferSize_ > static_cast<size_t>(2 * depth_ + 6) ? bufferSize_ - (2 * depth_ + 6) : 0;
    std::string line(name);
    line += " = \"";
    for (char c : text) {
        // An escape adds two characters. At depth 1 with a buffer of 32768, `room` is 32760: a
        // line at 32759 can grow to 32761, and indentation, quote, CR and LF make 32766.
        if (line.size() >= room)
            return false;
        switch (c) {
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        case '"': line += "\\\""; break;
        case '\\': line += "\\\\"; break;
        default: line += c;
        }
    }
    indent();
    bytes_ += line;
    bytes_ += "\"\r\n";
    return true;
}

bool CCfgFile::WriteInt(std::string_view name, int value) { return WriteString(name, fx::numbers::formatInt(value)); }

bool CCfgFile::WriteBool(std::string_view name, bool value) { return WriteString(name, value ? "T" : "F"); }

bool CCfgFile::readLine(std::string& line) {
    if (pos_ >= bytes_.size())
        return false;
    // As fgets into the line buffer: up to and including LF, at most bufferSize - 1 characters.
    const size_t max = bufferSize_ - 1;
    size_t end = pos_;
    // A longer line comes in pieces: with a buffer of 8, "ABCDEFGHIJ" gives "ABCDEFG", then "HIJ"
    // with its line end.
    while (end < bytes_.size() && end - pos_ < max) {
        if (bytes_[end++] == '\n')
            break;
    }
    line.assign(bytes_, pos_, end - pos_);
    pos_ = end;
    return true;
}

bool CCfgFile::ReadNext() {
    if (!open_ || writing_)
        return false;
    std::string raw;
    if (haveLookahead_) {
        raw = std::move(lookahead_);
        lookahead_.clear();
        haveLookahead_ = false;
    } else {
        do {
            if (!readLine(raw))
                return false;
        } while (isBlankLine(raw));
    }
    const std::string_view line = cText(raw);
    size_t i = 0;
    while (i < line.size() && isSpace(line[i]))
        ++i;
    auto invalid = [this] {
        tokenKind_ = CfgTokenInvalid;
        return false;
    };
    if (i < line.size() && line[i] == '}') {
        tokenKind_ = CfgTokenEndBlock;
        return true;
    }
    if (i >= line.size() || !isIdent(line[i]))
        return invalid();
    const size_t start = i;
    while (i < line.size() && isIdent(line[i]))
        ++i;
    name_.assign(line.substr(start, i - start));
    value_.clear();
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (i >= line.size() || line[i] == '\r' || line[i] == '\n') {
        // A name alone on its line opens a block only if '{' comes next, so the next line has to
        // be read to tell.
        std::string next;
        if (!readLine(next))
            return false;
        const std::string_view n = cText(next);
        size_t j = 0;
        while (j < n.size() && isSpace(n[j]))
            ++j;
        if (j < n.size() && n[j] == '{') {
            tokenKind_ = CfgTokenBeginBlock;
            return true;
        }
        // Not a brace: the line is kept for the next call, otherwise its token would be lost.
        lookahead_ = std::move(next);
        haveLookahead_ = true;
        tokenKind_ = CfgTokenName;
        return true;
    }
    if (line[i] != '=')
        return invalid();
    ++i;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (i < line.size() && line[i] == '"') {
        ++i;
        std::string value;
        for (;;) {
            if (i >= line.size())
                return invalid(); // no closing quote on the line
            const char c = line[i++];
            if (c == '"')
                break;
            // A raw line end inside the quotes is dropped; after LF the line is over, so the next
            // round reports the missing quote.
            if (c == '\r' || c == '\n')
                continue;
            if (c != '\\') {
                value += c;
                continue;
            }
            if (i >= line.size())
                return invalid();
            const char e = line[i++];
            // Other escapes vanish with their letter: `C:\temp` in a file reads as `C:emp`, and
            // `C:\\temp` as `C:\temp`.
            if (e == '"' || e == '\\')
                value += e;
            else if (e == 'n')
                value += '\n';
            else if (e == 'r')
                value += '\r';
        }
        value_ = std::move(value);
        tokenKind_ = CfgTokenKeyValue;
        return true;
    }
    // Without quotes the value ends at the first character that is not a letter, digit or
    // underscore: `= 9600` gives 9600, `= -1` is invalid.
    const size_t vstart = i;
    while (i < line.size() && isIdent(line[i]))
        ++i;
    if (i == vstart)
        return invalid();
    value_.assign(line.substr(vstart, i - vstart));
    tokenKind_ = CfgTokenKeyValue;
    return true;
}

bool CCfgFile::SkipBlock() {
    // Starts at 1 for the block already opened: a nested '{' makes 2, its '}' 1, and the block's
    // own '}' 0.
    int level = 1;
    while (ReadNext()) {
        if (tokenKind_ == CfgTokenBeginBlock)
            ++level;
        else if (tokenKind_ == CfgTokenEndBlock && --level == 0)
            return true;
    }
    return false;
}

bool CCfgFile::ReadBlockKeys(const std::function<void()>& onKey) {
    while (ReadNext()) {
        if (tokenKind_ == CfgTokenEndBlock)
            return true;
        // Without this skip the nested block's '}' would pass for this block's, and its keys would
        // reach `onKey`.
        if (tokenKind_ == CfgTokenBeginBlock) {
            if (!SkipBlock())
                return false;
        } else if (tokenKind_ == CfgTokenKeyValue) {
            onKey();
        }
    }
    return false;
}

bool CCfgFile::IsKey(std::string_view key) const { return name_ == key; }

void CCfgFile::GetString(char* buffer, size_t size) const {
    if (size == 0)
        return;
    const size_t n = std::min(size - 1, value_.size());
    std::memcpy(buffer, value_.data(), n);
    buffer[n] = '\0';
}

// The test for 0 keeps size - 1 from wrapping round to a huge length.
std::string CCfgFile::GetString(size_t size) const { return value_.substr(0, size ? size - 1 : 0); }

void CCfgFile::GetInt(int& value) const { value = fx::numbers::leadingInt(value_); }

// Only the first byte counts: "T" and "TRUE" are true, "true" and "1" are false.
void CCfgFile::GetBool(bool& value) const { value = !value_.empty() && value_[0] == 'T'; }
