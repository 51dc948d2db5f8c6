/*
 * Opens shared libraries from the program folder and hands out the addresses of their entry
 * points. load returns a Library even when it fails, with the reason kept in its status, and find
 * repeats that reason for a lookup on it. One process-wide mutex covers each dlopen or dlsym
 * together with the dlerror read that explains its failure.
 */
#include "platform/loader.h"

#include "platform/files.h"

#include <dlfcn.h>

#include <mutex>

namespace fx::loader {

namespace {
// dlerror's text belongs to the thread, but dlopen/dlsym pairs with it must not interleave with ours.
std::mutex g_mutex;

// Call with g_mutex held. Reading dlerror also clears it, so a second call in a row gives the
// fallback.
std::string lastError(const char* fallback) {
    const char* e = ::dlerror();
    return e ? std::string(e) : std::string(fallback);
}
} // namespace

Library Library::load(std::string_view fileName) {
    Library lib;
    std::string name(files::baseName(fileName));
    const std::string folder = files::programFolder();
    // An absolute path (the only kind resolve gives) keeps dlopen from searching anywhere.
    std::string path = name.empty() ? std::string() : files::resolve(folder, name);
    // The empty test must come first, since front() on an empty string is undefined.
    if (path.empty() || path.front() != '/') {
        lib.status_ = Status{Error::NotFound, name + ": no such library in " + folder};
        return lib;
    }
    std::lock_guard lock(g_mutex);
    ::dlerror();
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!h) {
        lib.status_ = Status{Error::OpenFailed, lastError("cannot open the library")};
        return lib;
    }
    lib.handle_ = h;
    lib.path_ = std::move(path);
    return lib;
}

Library::~Library() { free(); }

Library::Library(Library&& other) noexcept
    : handle_(other.handle_), path_(std::move(other.path_)), status_(std::move(other.status_)) {
    // Leaves one owner of the handle, so that dlclose runs once for this load.
    other.handle_ = nullptr;
}

Library& Library::operator=(Library&& other) noexcept {
    if (this != &other) {
        free();
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        status_ = std::move(other.status_);
        other.handle_ = nullptr;
    }
    return *this;
}

void* Library::find(const char* name, Status* status) const {
    if (!handle_) {
        // A Library that was never loaded, or was freed, carries Error::None, which would read as
        // success; it answers NotFound instead.
        if (status)
            *status = status_.error == Error::None ? Status{Error::NotFound, "no library loaded"} : status_;
        return nullptr;
    }
    std::lock_guard lock(g_mutex);
    ::dlerror();
    void* address = ::dlsym(handle_, name);
    if (!address) {
        if (status)
            *status = Status{Error::NoEntry, std::string(name) + ": " + lastError("no such entry point")};
        return nullptr;
    }
    if (status)
        *status = Status{};
    return address;
}

void Library::free() {
    if (handle_) {
        std::lock_guard lock(g_mutex);
        ::dlclose(handle_);
        handle_ = nullptr;
    }
}

} // namespace fx::loader
