#pragma once
// Help topics, as the windows ask for them (F1). The main program installs a handler that opens its help file
// at the topic; without one a request does nothing. Tests install a Recorder.

#include "platform/export.h"

#include <functional>
#include <string>
#include <vector>

namespace fx::help {

class FX_EXPORT Handler {
public:
    virtual ~Handler();
    virtual void show(int topic) = 0;
};

// Installs a handler (not owned; nullptr: none). Returns the previous one.
FX_EXPORT Handler* install(Handler* handler);
FX_EXPORT void show(int topic);

// A program's help file, opened through `open` (the desktop's viewer). When the file is not installed the first
// request shows `missing` followed by the file's path under `caption`; later ones stay silent rather than nag.
class FX_EXPORT File : public Handler {
public:
    File(std::string path, std::function<void(const std::string&)> open, std::string missing, std::string caption);
    void show(int topic) override;

private:
    std::string path_;
    std::function<void(const std::string&)> open_;
    std::string missing_, caption_;
    bool told_ = false;
};

// Records the topics asked for; installs itself for its lifetime.
class FX_EXPORT Recorder : public Handler {
public:
    Recorder();
    ~Recorder() override;
    void show(int topic) override;
    std::vector<int> topics;

private:
    Handler* previous_;
};

} // namespace fx::help
