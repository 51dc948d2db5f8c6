#pragma once
// Dialmark's block-structured settings files (DIALMARK.CFG and the per-device setup texts): a tree of named
// blocks of key = "value" lines. Writing streams blocks and keys; reading is a pull tokenizer, so each loader
// walks the tree itself. Values are Windows-1252 bytes, kept as they are.
//
// A written file replaces the old one only when it is closed, all at once: a failed write leaves the old file.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

enum CfgToken {
    CfgTokenInvalid = 0,    // syntax error on the current line
    CfgTokenBeginBlock = 1, // a name line followed by a '{' line
    CfgTokenEndBlock = 2,   // a '}' line
    CfgTokenName = 3,       // a name alone
    CfgTokenKeyValue = 4,   // a key line
};

class CCfgFile {
public:
    // Every line buffer holds bufferSize bytes; the device list uses 32768.
    explicit CCfgFile(int bufferSize);
    virtual ~CCfgFile(); // closes (and so commits) a file still open
    CCfgFile(const CCfgFile&) = delete;
    CCfgFile& operator=(const CCfgFile&) = delete;

    // false when the file cannot be created (its folder is missing or not writable, or it is a folder).
    bool OpenWrite(const std::string& path);
    // false when the file cannot be opened.
    bool OpenRead(const std::string& path);
    // For a written file: replaces the file by what was written; false when that failed (the old file stays).
    bool Close();
    bool IsOpen() const { return open_; }

    bool BeginBlock(std::string_view name);
    bool EndBlock();
    // false, and no line written, when the line would not fit a reader with the same buffer size, or the text holds
    // a NUL byte (a reader ends the line there, with its quote still open).
    bool WriteString(std::string_view name, std::string_view text);
    bool WriteInt(std::string_view name, int value);
    bool WriteBool(std::string_view name, bool value);

    // The next token: true with a kind 1 to 4; false at the end of the file (the kind stays) or on a syntax
    // error (kind CfgTokenInvalid).
    bool ReadNext();
    // Right after a CfgTokenBeginBlock: reads up to and including the '}' that closes it.
    bool SkipBlock();
    // The loop of a block of keys, called right after its CfgTokenBeginBlock: nested blocks are skipped, names
    // alone ignored, and `onKey` runs for each key token; true at the block's closing brace, false at the end of
    // the file, on a syntax error or when a nested block does not close.
    bool ReadBlockKeys(const std::function<void()>& onKey);
    // Exact, case-sensitive.
    bool IsKey(std::string_view key) const;
    // At most size - 1 bytes of the value; always terminated (nothing for size 0).
    void GetString(char* buffer, size_t size) const;
    std::string GetString(size_t size) const;
    void GetInt(int& value) const;
    void GetBool(bool& value) const;

    int TokenKind() const { return tokenKind_; }
    const std::string& Name() const { return name_; }
    const std::string& Value() const { return value_; }

private:
    bool readLine(std::string& line);
    void indent();

    size_t bufferSize_;
    bool open_ = false;
    bool writing_ = false;
    int tokenKind_ = CfgTokenInvalid;
    int depth_ = 0;
    std::string path_;
    std::string bytes_; // the file read, or what is written
    size_t pos_ = 0;
    std::string lookahead_;
    bool haveLookahead_ = false;
    std::string name_;
    std::string value_;
};
