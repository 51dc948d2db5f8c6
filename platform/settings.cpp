// The registry file format, one file per scope, in the spirit of regedit's export:
//     [Software\Tessaly\Fluxara]
//     "IDIOMA"=dword:00000000
//     "PATH"="/home/ana/datos"
//     @="the key's unnamed value"
// Every key has its own section (parents before children), so empty keys survive. Value texts are the value's
// bytes read as Windows-1252 and written as UTF-8, with \\ \" \n \r \t and \xHH for the other control bytes;
// key names are written the same way but without escapes (control characters are refused in key names). A name or
// text the file holds with a character Windows-1252 has no byte for reads as its UTF-8 and is written back as it
// stood.
#include "platform/settings.h"

#include "platform/files.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "platform/utf8.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fx::settings {

namespace {

std::atomic<uint64_t> g_loads{0};
std::atomic<uint64_t> g_writes{0};

// A name or text with a character Windows-1252 has no byte for reads as the file's UTF-8; `file…` then keeps it as
// the file holds it, so that writing the file again, for a change elsewhere, keeps it as the user wrote it.
struct Value {
    std::string name;
    Type type = Type::Missing;
    int32_t dword = 0;
    std::string text;
    std::string fileName; // the quoted name as in the file, when `name` could not hold it
    std::string fileText; // the quoted text as in the file, when `text` could not hold it
};

struct Node {
    std::string name;
    std::string fileName; // as in the file, when `name` could not hold it
    std::vector<Value> values;
    std::vector<std::unique_ptr<Node>> children;

    // Compared in place: the driver reads many values per call, and folding copies would dominate.
    Node* child(std::string_view name) {
        for (auto& c : children)
            if (strings::equalNoCase(c->name, name))
                return c.get();
        return nullptr;
    }
    Value* value(std::string_view name) {
        for (auto& v : values)
            if (strings::equalNoCase(v.name, name))
                return &v;
        return nullptr;
    }
};

using Path = std::vector<std::string>;

// "Software\\Tessaly\\\\Fluxara\\" -> {Software, Tessaly, Fluxara}; nullopt for a name no key may have.
std::optional<Path> splitPath(std::string_view path) {
    Path parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t cut = path.find('\\', pos);
        if (cut == std::string_view::npos)
            cut = path.size();
        std::string_view part = path.substr(pos, cut - pos);
        for (char c : part)
            if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F)
                return std::nullopt;
        if (!part.empty())
            parts.emplace_back(part);
        pos = cut + 1;
    }
    return parts;
}

std::string joinPath(const Path& parts) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty())
            out += '\\';
        out += p;
    }
    return out;
}

// --- the text form -----------------------------------------------------------------------------------------

// The file holds UTF-8; a byte that is not UTF-8 (a hand edit in an 8-bit editor) is taken as it stands. A text
// with a character Windows-1252 has no byte for (`lossy`) reads as the UTF-8 bytes the file holds, as the suite's
// folder choosers store a path: read as Windows-1252 it would name no file ('?' in place of each such character).
std::string fromFileText(std::string_view s, bool* lossy = nullptr) {
    std::string out;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t at = pos;
        char32_t c = utf8::decode(s, pos);
        if (c == utf8::kInvalid) {
            out += s[at];
            continue;
        }
        auto b = strings::unicodeToCp1252(c);
        if (!b) {
            if (lossy)
                *lossy = true;
            return std::string(s);
        }
        out += static_cast<char>(*b);
    }
    return out;
}

void appendQuoted(std::string& out, std::string_view bytes) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    for (char ch : bytes) {
        auto b = static_cast<uint8_t>(ch);
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (b < 0x20 || b == 0x7F) {
                out += "\\x";
                out += hex[b >> 4];
                out += hex[b & 15];
            } else if (b >= 0x80) {
                utf8::append(out, strings::cp1252ToUnicode(b));
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a quoted text at s[pos] (the opening quote); pos ends after the closing quote.
std::optional<std::string> readQuoted(std::string_view s, size_t& pos, bool* lossy = nullptr) {
    if (pos >= s.size() || s[pos] != '"')
        return std::nullopt;
    std::string raw;
    for (++pos; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            return fromFileText(raw, lossy);
        }
        if (c != '\\') {
            raw += c;
            continue;
        }
        if (++pos >= s.size())
            return std::nullopt;
        switch (s[pos]) {
        case '\\': raw += '\\'; break;
        case '"': raw += '"'; break;
        case 'n': raw += '\n'; break;
        case 'r': raw += '\r'; break;
        case 't': raw += '\t'; break;
        case 'x': {
            int h = pos + 2 < s.size() ? hexDigit(s[pos + 1]) : -1;
            int l = h >= 0 ? hexDigit(s[pos + 2]) : -1;
            if (l < 0)
                return std::nullopt;
            raw += static_cast<char>(h * 16 + l);
            pos += 2;
            break;
        }
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

// `path`: the parent's path as the file writes it.
void serialize(std::string& out, const Node& node, const std::string& path) {
    for (const auto& child : node.children) {
        const std::string name = child->fileName.empty() ? strings::cp1252ToUtf8(child->name) : child->fileName;
        std::string p = path.empty() ? name : path + "\\" + name;
        out += '[';
        out += p;
        out += "]\n";
        for (const auto& v : child->values) {
            if (!v.fileName.empty())
                out += v.fileName;
            else if (v.name.empty())
                out += '@';
            else
                appendQuoted(out, v.name);
            out += '=';
            if (v.type == Type::Dword) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<uint32_t>(v.dword));
                out += buf;
            } else if (!v.fileText.empty()) {
                out += v.fileText;
            } else {
                appendQuoted(out, v.text);
            }
            out += '\n';
        }
        out += '\n';
        serialize(out, *child, p);
    }
}

Node* ensure(Node& root, const Path& parts, bool* created = nullptr) {
    Node* n = &root;
    bool made = false;
    for (const auto& part : parts) {
        Node* c = n->child(part);
        if (!c) {
            auto node = std::make_unique<Node>();
            node->name = part;
            c = node.get();
            n->children.push_back(std::move(node));
            made = true;
        } else {
            made = false;
        }
        n = c;
    }
    if (created)
        *created = made;
    return n;
}

Node* find(Node& root, const Path& parts) {
    Node* n = &root;
    for (const auto& part : parts) {
        n = n->child(part);
        if (!n)
            return nullptr;
    }
    return n;
}

// The same for a key's own path, which is already split and joined cleanly ("A\\B\\C").
Node* find(Node& root, std::string_view path) {
    Node* n = &root;
    size_t pos = 0;
    while (n && pos <= path.size()) {
        size_t cut = path.find('\\', pos);
        if (cut == std::string_view::npos)
            cut = path.size();
        n = n->child(path.substr(pos, cut - pos));
        pos = cut + 1;
    }
    return n;
}

// A section line's key path, each level read on its own (one level's characters decide only its own reading).
std::string keyPathFromFile(std::string_view inner, bool* lossy) {
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t cut = inner.find('\\', pos);
        out += fromFileText(inner.substr(pos, cut == std::string_view::npos ? std::string_view::npos : cut - pos), lossy);
        if (cut == std::string_view::npos)
            return out;
        out += '\\';
        pos = cut + 1;
    }
}

// Gives the keys of a section line the names it spells them with, where theirs could not hold them.
void keepFileNames(Node& root, const Path& parts, std::string_view inner) {
    Node* n = &root;
    size_t k = 0, pos = 0;
    while (n && k < parts.size() && pos <= inner.size()) {
        size_t cut = inner.find('\\', pos);
        if (cut == std::string_view::npos)
            cut = inner.size();
        const std::string_view part = inner.substr(pos, cut - pos);
        pos = cut + 1;
        if (part.empty())
            continue;
        n = n->child(parts[k++]);
        bool lossy = false;
        fromFileText(part, &lossy);
        if (n && lossy)
            n->fileName = std::string(part);
    }
}

// Parses the file into `root`; returns the count of lines it could not read.
size_t parse(const std::string& bytes, Node& root) {
    files::LineReader reader(bytes);
    std::string line;
    Node* current = nullptr;
    size_t bad = 0;
    bool first = true;
    while (reader.next(line)) {
        std::string_view l(line);
        if (first && l.substr(0, 3) == "\xEF\xBB\xBF")
            l.remove_prefix(3);
        first = false;
        while (!l.empty() && (l.back() == ' ' || l.back() == '\t' || l.back() == '\r'))
            l.remove_suffix(1);
        while (!l.empty() && (l.front() == ' ' || l.front() == '\t'))
            l.remove_prefix(1);
        if (l.empty() || l[0] == ';' || l[0] == '#')
            continue;
        if (l.front() == '[' && l.size() >= 2 && l.back() == ']') {
            const std::string_view inner = l.substr(1, l.size() - 2);
            bool lossy = false;
            auto parts = splitPath(keyPathFromFile(inner, &lossy));
            current = parts && !parts->empty() ? ensure(root, *parts) : nullptr;
            if (!current)
                ++bad;
            else if (lossy)
                keepFileNames(root, *parts, inner);
            continue;
        }
        if (!current) {
            ++bad;
            continue;
        }
        size_t pos = 0;
        std::string name;
        bool lossyName = false;
        if (l[0] == '@') {
            pos = 1;
        } else if (auto n = readQuoted(l, pos, &lossyName)) {
            name = std::move(*n);
        } else {
            ++bad;
            continue;
        }
        if (pos >= l.size() || l[pos] != '=') {
            ++bad;
            continue;
        }
        std::string_view data = l.substr(pos + 1);
        Value v;
        v.name = name;
        if (lossyName)
            v.fileName = std::string(l.substr(0, pos));
        if (data.substr(0, 6) == "dword:") {
            std::string_view digits = data.substr(6);
            uint32_t x = 0;
            bool ok = !digits.empty() && digits.size() <= 8;
            for (char c : digits) {
                int d = hexDigit(c);
                ok = ok && d >= 0;
                x = (x << 4) | static_cast<uint32_t>(d < 0 ? 0 : d);
            }
            if (!ok) {
                ++bad;
                continue;
            }
            v.type = Type::Dword;
            v.dword = static_cast<int32_t>(x);
        } else {
            size_t p = 0;
            bool lossy = false;
            auto text = readQuoted(data, p, &lossy);
            if (!text || p != data.size()) {
                ++bad;
                continue;
            }
            v.type = Type::String;
            v.text = std::move(*text);
            if (lossy)
                v.fileText = std::string(data);
        }
        if (Value* old = current->value(v.name))
            *old = std::move(v);
        else
            current->values.push_back(std::move(v));
    }
    return bad;
}

// --- one file ------------------------------------------------------------------------------------------------

struct Stamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtime_ns = 0;
    mode_t mode = 0; // a chmod must be seen: it may make the file readable or writable again
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const std::string& path, bool noFollow) {
    struct stat st {};
    Stamp s;
    if ((noFollow ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st)) != 0)
        return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.mode = st.st_mode;
    return s;
}

// A notice about a settings file, for the user (not only stderr): after the store's lock is released, since a
// box runs an event loop that may read settings again; from another thread it is handed to the program's.
void tell(const std::vector<std::string>& notices) {
    for (const std::string& text : notices) {
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() != app->thread())
            QMetaObject::invokeMethod(
                app, [text] { messages::show(text, "Settings", messages::Kind::Warning); }, Qt::QueuedConnection);
        else
            messages::show(text, "Settings", messages::Kind::Warning);
    }
}

class Store {
public:
    Store(std::string file, bool writable, unsigned mode) : file_(std::move(file)), writable_(writable), mode_(mode) {}

    // Runs `read` on the current contents.
    template <class F>
    auto read(F&& f) {
        std::unique_lock lock(mutex_);
        refresh();
        auto result = f(root_);
        std::vector<std::string> notices;
        notices.swap(notices_);
        lock.unlock();
        tell(notices);
        return result;
    }

    // Runs `change` on the current contents (re-read under the file lock so that another process's writes are
    // kept); `change` answers whether it changed anything, and only then is the file written. false when the
    // change could not be stored (the contents are then read again from the file).
    bool modify(const std::function<bool(Node&)>& change) {
        if (!writable_)
            return false;
        std::vector<std::string> notices;
        const bool ok = modifyLocked(change);
        {
            std::lock_guard lock(mutex_);
            notices.swap(notices_);
        }
        tell(notices);
        return ok;
    }

private:
    bool modifyLocked(const std::function<bool(Node&)>& change) {
        std::lock_guard lock(mutex_);
        const std::string folder = std::filesystem::path(file_).parent_path().string();
        files::makeFolders(folder, 0700);
        const std::string lockPath = folder + "/." + std::filesystem::path(file_).filename().string() + ".lock";
        int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lockFd >= 0)
            while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
            }
        refresh();
        bool ok = true;
        if (!unreadable_.empty() || readOnly()) {
            // What the user holds there is kept; the change is not stored.
            ok = false;
        } else if (change(root_)) {
            if (lockFd >= 0)
                removeStaleTemporaries(folder);
            ok = write();
            if (!ok)
                stamp_ = Stamp{true, 0, 0, -1, -1}; // forces a fresh read of what the file really holds
        }
        if (lockFd >= 0)
            ::close(lockFd); // releases the lock
        return ok;
    }

    // A file the user made read-only is theirs to keep as it is.
    bool readOnly() {
        const bool is = stamp_.exists && S_ISREG(stamp_.mode) && (stamp_.mode & 0222) == 0;
        if (!is)
            readOnlyTold_ = false;
        else if (!readOnlyTold_) {
            readOnlyTold_ = true;
            notices_.push_back("The settings file " + file_ +
                               " is read-only: it is left as it is, and changes to the settings are not kept.");
        }
        return is;
    }

    // A file of the user's alone is never read through a link: another account could plant one to have its own
    // file chmodded or its text copied aside.
    bool isPrivate() const { return mode_ == 0600; }
    std::optional<std::string> readFile(bool* isLink = nullptr) const {
        if (!isPrivate())
            return files::readAll(file_);
        bool link = false;
        auto bytes = files::readPrivate(file_, writable_ ? mode_ : 07777, &link);
        if (link)
            std::fprintf(stderr, "settings: %s is a symbolic link, not read\n", file_.c_str());
        if (isLink)
            *isLink = link;
        return bytes;
    }

    void refresh() {
        Stamp now = stampOf(file_, isPrivate());
        if (loaded_ && now == stamp_) {
            fixMode(now);
            return;
        }
        root_ = Node{};
        bad_ = 0;
        std::string unreadable;
        if (now.exists) {
            bool isLink = false;
            if (auto bytes = readFile(&isLink)) {
                bad_ = parse(*bytes, root_);
                ++g_loads;
            } else if (!isLink) {
                // Taken for a missing file, it would be written over with the defaults.
                unreadable = files::unreadableReason(file_);
                if (unreadable.empty())
                    now = Stamp{}; // gone meanwhile
            }
        }
        if (unreadable.empty())
            unreadable_.clear();
        else if (unreadable != unreadable_) {
            unreadable_ = unreadable;
            notices_.push_back("The settings file " + file_ + " cannot be read (" + unreadable_ +
                               "): it is left as it is, and changes to the settings are not kept until it can be read.");
        }
        stamp_ = now;
        loaded_ = true;
        fixMode(now);
    }

    // Every writer of this file holds the lock while its temporary file exists, so a temporary found under the
    // lock was left by a writer that died.
    void removeStaleTemporaries(const std::string& folder) {
        const std::string prefix = "." + std::filesystem::path(file_).filename().string() + ".";
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
            const std::string name = e.path().filename().string();
            if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
                name.compare(prefix.size(), std::string::npos, "lock") != 0)
                std::filesystem::remove(e.path(), ec);
        }
    }

    // Brought back to the user's alone on the open file, never through a link.
    void fixMode(const Stamp& now) {
        if (!isPrivate() || !now.exists || !writable_)
            return;
        const int fd = ::open(file_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0077))
            ::fchmod(fd, 0600);
        ::close(fd);
    }

    bool write() {
        if (bad_ > 0) {
            // Lines this reader could not read would be lost by the rewrite: keep them beside it.
            if (auto old = readFile())
                if (files::writeAtomic(file_ + ".bad", *old, mode_))
                    notices_.push_back(std::to_string(bad_) + " line(s) of the settings file " + file_ +
                                       " could not be read; the file as it was is kept as " + file_ + ".bad.");
            bad_ = 0;
        }
        std::string out = "; Registry of the Tessaly suite\n\n";
        serialize(out, root_, {});
        std::string error;
        if (!files::writeAtomic(file_, out, mode_, &error)) {
            if (!writeFailed_)
                notices_.push_back("The settings cannot be saved (" + error + "): changes to the settings are not kept.");
            writeFailed_ = true;
            return false;
        }
        writeFailed_ = false;
        ++g_writes;
        stamp_ = stampOf(file_, isPrivate());
        return true;
    }

    std::string file_;
    bool writable_;
    unsigned mode_;
    std::mutex mutex_;
    Node root_;
    Stamp stamp_;
    bool loaded_ = false;
    size_t bad_ = 0;
    std::string unreadable_; // why the file that is there cannot be read
    bool readOnlyTold_ = false;
    bool writeFailed_ = false;
    std::vector<std::string> notices_; // for the user, told once the lock is released
};

std::string configFolder() {
    if (const char* d = std::getenv("FLUXARA_CONFIG_HOME"); d && *d)
        return d;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return std::string(x) + "/Tessaly";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.config/Tessaly";
    return {};
}

std::string secretsFile() {
    std::string folder = configFolder();
    return folder.empty() ? std::string() : folder + "/secrets.ini";
}

// One store per file, so that tests (or tools) that point a scope elsewhere get a fresh one.
Store* storeFor(const std::string& file, bool writable, unsigned mode) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<Store>> stores;
    if (file.empty())
        return nullptr;
    std::lock_guard lock(mutex);
    auto& s = stores[file];
    if (!s)
        s = std::make_unique<Store>(file, writable, mode);
    return s.get();
}

Store* storeOf(Scope scope) {
    return storeFor(scopeFile(scope), scope == Scope::User, 0644);
}

bool setValue(Node& node, std::string_view name, Type type, int32_t dword, std::string_view text) {
    Value* v = node.value(name);
    if (v && v->type == type && (type == Type::Dword ? v->dword == dword : v->text == text))
        return false;
    if (!v) {
        node.values.push_back(Value{std::string(name), type, 0, {}, {}, {}});
        v = &node.values.back();
    }
    v->type = type;
    v->dword = type == Type::Dword ? dword : 0;
    v->text = type == Type::String ? std::string(text) : std::string();
    v->fileText.clear();
    return true;
}

bool removeValue(Node& node, std::string_view name) {
    for (auto it = node.values.begin(); it != node.values.end(); ++it)
        if (strings::equalNoCase(it->name, name)) {
            node.values.erase(it);
            return true;
        }
    return false;
}

} // namespace

std::string scopeFile(Scope scope) {
    if (scope == Scope::Machine) {
        if (const char* m = std::getenv("FLUXARA_SYSTEM_CONFIG"); m && *m)
            return m;
        return files::programFolder() + "/machine.ini";
    }
    std::string folder = configFolder();
    return folder.empty() ? std::string() : folder + "/user.ini";
}

Key::Key(Scope scope, std::string path, bool created)
    : scope_(scope), path_(std::move(path)), open_(true), created_(created) {}

Key Key::create(Scope scope, std::string_view path) {
    if (scope == Scope::Machine)
        return open(scope, path);
    auto parts = splitPath(path);
    Store* store = storeOf(scope);
    if (!parts || parts->empty() || !store)
        return {};
    // Opening an existing key is a read: no lock file, no write.
    if (store->read([&](Node& root) { return find(root, *parts) != nullptr; }))
        return Key(scope, joinPath(*parts), false);
    bool created = false;
    bool ok = store->modify([&](Node& root) {
        created = find(root, *parts) == nullptr;
        if (created)
            ensure(root, *parts);
        return created;
    });
    if (!ok)
        return {};
    return Key(scope, joinPath(*parts), created);
}

Key Key::open(Scope scope, std::string_view path) {
    auto parts = splitPath(path);
    Store* store = storeOf(scope);
    if (!parts || parts->empty() || !store)
        return {};
    bool found = store->read([&](Node& root) { return find(root, *parts) != nullptr; });
    if (!found)
        return {};
    return Key(scope, joinPath(*parts), false);
}

Key Key::create(std::string_view subPath) const {
    if (!open_)
        return {};
    return create(scope_, path_ + "\\" + std::string(subPath));
}

Key Key::open(std::string_view subPath) const {
    if (!open_)
        return {};
    return open(scope_, path_ + "\\" + std::string(subPath));
}

namespace {
// Runs `f` on the key's node, or gives `none` when the key is not there.
template <class R, class F>
R onNode(const Key& key, R none, F&& f) {
    if (!key.isOpen())
        return none;
    Store* store = storeOf(key.scope());
    if (!store)
        return none;
    return store->read([&](Node& root) -> R {
        Node* n = find(root, std::string_view(key.path()));
        return n ? f(*n) : none;
    });
}

// Changes the key's node; false when the key is gone or the change could not be stored.
bool changeNode(const Key& key, const std::function<bool(Node&)>& f, bool* found = nullptr) {
    if (!key.isOpen())
        return false;
    Store* store = storeOf(key.scope());
    if (!store)
        return false;
    bool there = false;
    bool ok = store->modify([&](Node& root) {
        Node* n = find(root, std::string_view(key.path()));
        there = n != nullptr;
        return n ? f(*n) : false;
    });
    if (found)
        *found = there;
    return ok && there;
}
} // namespace

Type Key::type(std::string_view name) const {
    return onNode(*this, Type::Missing, [&](Node& n) {
        Value* v = n.value(name);
        return v ? v->type : Type::Missing;
    });
}

std::optional<int32_t> Key::readDword(std::string_view name) const {
    return onNode(*this, std::optional<int32_t>(), [&](Node& n) -> std::optional<int32_t> {
        Value* v = n.value(name);
        if (!v || v->type != Type::Dword)
            return std::nullopt;
        return v->dword;
    });
}

std::optional<std::string> Key::readString(std::string_view name) const {
    return onNode(*this, std::optional<std::string>(), [&](Node& n) -> std::optional<std::string> {
        Value* v = n.value(name);
        if (!v || v->type != Type::String)
            return std::nullopt;
        return v->text;
    });
}

int32_t Key::dword(std::string_view name, int32_t def) const {
    if (!open_)
        return def;
    if (auto v = readDword(name))
        return *v;
    int32_t result = def;
    // Checked again under the file lock: another writer may have stored it meanwhile.
    changeNode(*this, [&](Node& n) {
        Value* v = n.value(name);
        if (v && v->type == Type::Dword) {
            result = v->dword;
            return false;
        }
        return setValue(n, name, Type::Dword, def, {});
    });
    return result;
}

std::string Key::string(std::string_view name, std::string_view def) const {
    if (!open_)
        return std::string(def);
    if (auto v = readString(name))
        return *v;
    std::string result(def);
    changeNode(*this, [&](Node& n) {
        Value* v = n.value(name);
        if (v && v->type == Type::String) {
            result = v->text;
            return false;
        }
        return setValue(n, name, Type::String, 0, def);
    });
    return result;
}

bool Key::writeDword(std::string_view name, int32_t value) const {
    return changeNode(*this, [&](Node& n) { return setValue(n, name, Type::Dword, value, {}); });
}

bool Key::writeString(std::string_view name, std::string_view value) const {
    return changeNode(*this, [&](Node& n) { return setValue(n, name, Type::String, 0, value); });
}

bool Key::writeStrings(const std::vector<std::pair<std::string, std::string>>& values,
                       const std::vector<std::string>& deleted) const {
    return changeNode(*this, [&](Node& n) {
        bool changed = false;
        for (const auto& [name, value] : values)
            changed = setValue(n, name, Type::String, 0, value) || changed;
        for (const auto& name : deleted)
            changed = removeValue(n, name) || changed;
        return changed;
    });
}

bool Key::deleteValue(std::string_view name) const {
    if (scope_ == Scope::Machine)
        return open_ && type(name) == Type::Missing;
    bool found = false;
    bool ok = changeNode(*this, [&](Node& n) { return removeValue(n, name); }, &found);
    return ok || (open_ && !found);
}

bool Key::deleteSubKey(std::string_view subPath) const {
    auto sub = splitPath(subPath);
    if (!open_ || !sub || sub->empty())
        return false;
    if (scope_ == Scope::Machine)
        return !open(subPath).isOpen();
    bool found = false;
    bool ok = changeNode(
        *this,
        [&](Node& n) {
            Path parent(sub->begin(), sub->end() - 1);
            Node* p = find(n, parent);
            if (!p)
                return false;
            for (auto it = p->children.begin(); it != p->children.end(); ++it)
                if (strings::equalNoCase((*it)->name, sub->back())) {
                    p->children.erase(it);
                    return true;
                }
            return false;
        },
        &found);
    return ok || (found && !open(subPath).isOpen());
}

std::vector<std::string> Key::subKeys() const {
    return onNode(*this, std::vector<std::string>(), [](Node& n) {
        std::vector<std::string> out;
        for (const auto& c : n.children)
            out.push_back(c->name);
        return out;
    });
}

std::vector<std::string> Key::valueNames() const {
    return onNode(*this, std::vector<std::string>(), [](Node& n) {
        std::vector<std::string> out;
        for (const auto& v : n.values)
            out.push_back(v.name);
        return out;
    });
}

bool Key::exists() const {
    return onNode(*this, false, [](Node&) { return true; });
}

std::optional<std::string> readSecret(std::string_view keyPath, std::string_view name) {
    auto parts = splitPath(keyPath);
    Store* store = storeFor(secretsFile(), true, 0600);
    if (!parts || parts->empty() || !store)
        return std::nullopt;
    return store->read([&](Node& root) -> std::optional<std::string> {
        Node* n = find(root, *parts);
        Value* v = n ? n->value(name) : nullptr;
        if (!v || v->type != Type::String)
            return std::nullopt;
        return v->text;
    });
}

bool writeSecret(std::string_view keyPath, std::string_view name, std::string_view value) {
    auto parts = splitPath(keyPath);
    Store* store = storeFor(secretsFile(), true, 0600);
    if (!parts || parts->empty() || !store)
        return false;
    return store->modify([&](Node& root) {
        bool made = false;
        Node* n = ensure(root, *parts, &made);
        return setValue(*n, name, Type::String, 0, value) || made;
    });
}

bool deleteSecret(std::string_view keyPath, std::string_view name) {
    auto parts = splitPath(keyPath);
    Store* store = storeFor(secretsFile(), true, 0600);
    if (!parts || parts->empty() || !store)
        return false;
    return store->modify([&](Node& root) {
        Node* n = find(root, *parts);
        return n && removeValue(*n, name);
    });
}

Stats stats() { return Stats{g_loads.load(), g_writes.load()}; }

} // namespace fx::settings
