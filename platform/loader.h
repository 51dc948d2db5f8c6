#pragma once
// Libraries loaded at run time. A library is found by its file name in the program folder only, without regard
// to case (the catalogues were written for a case-insensitive file system); never in the current folder, on
// LD_LIBRARY_PATH or by the system search. It is opened by absolute path with RTLD_NOW | RTLD_LOCAL |
// RTLD_NODELETE, so "freeing" it never unmaps code that objects it made may still run. Failures are values.

#include "platform/export.h"

#include <string>
#include <string_view>

namespace fx::loader {

enum class Error {
    None,
    NotFound,   // no such file in the program folder
    OpenFailed, // the file is there but the dynamic loader refused it (dlerror text in message)
    NoEntry,    // the library has no entry point of that name
};

struct Status {
    Error error = Error::None;
    std::string message; // what failed: the dlerror text, or the name that was looked for
    explicit operator bool() const { return error == Error::None; }
};

class FX_EXPORT Library {
public:
    Library() = default;
    // `fileName` as a catalogue gives it ("Rekord.qlx"); any folder part of it is ignored.
    static Library load(std::string_view fileName);
    ~Library();
    Library(Library&& other) noexcept;
    Library& operator=(Library&& other) noexcept;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool isLoaded() const { return handle_ != nullptr; }
    explicit operator bool() const { return handle_ != nullptr; }
    const Status& status() const { return status_; }
    const std::string& path() const { return path_; } // absolute, as opened

    // The address of an entry point; null (and `status`, when given, says why) when it is missing.
    void* find(const char* name, Status* status = nullptr) const;
    template <class Fn>
    Fn* entry(const char* name, Status* status = nullptr) const {
        return reinterpret_cast<Fn*>(find(name, status));
    }

    // Drops this handle (the code stays mapped). Also done by the destructor.
    void free();

private:
    void* handle_ = nullptr;
    std::string path_;
    Status status_;
};

} // namespace fx::loader
