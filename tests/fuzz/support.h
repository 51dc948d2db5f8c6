#pragma once
// What the parser harnesses share: the input as a file of a scratch folder, for the readers that open paths.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <unistd.h>

namespace fxfuzz {

// A fresh folder, removed at exit; the settings and data homes point inside it.
inline const std::string& scratch() {
    // Never destroyed: the removal at exit runs after the statics are gone.
    static const std::string* folder = [] {
        // In memory where the machine has it: a file is written and read for every input.
        const char* dir = std::getenv("TMPDIR");
        if (!dir)
            dir = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        auto* p = new std::string(std::string(dir) + "/fxfuzz.XXXXXX");
        if (!mkdtemp(p->data()))
            std::abort();
        setenv("FLUXARA_CONFIG_HOME", p->c_str(), 1);
        setenv("FLUXARA_DATA", p->c_str(), 1);
        std::atexit([] { std::filesystem::remove_all(*folder); });
        return p;
    }();
    return *folder;
}

// Empties the scratch folder: the files and settings an input left.
inline void clearScratch() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(scratch(), ec))
        std::filesystem::remove_all(e.path(), ec);
}

// The bytes as the file `name` of the scratch folder; its path.
inline std::string asFile(const uint8_t* data, size_t size, const std::string& name) {
    const std::string path = scratch() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
    return path;
}

inline volatile size_t sink = 0;
inline volatile double total = 0;

} // namespace fxfuzz
