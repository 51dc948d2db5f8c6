#pragma once
// Help topics, as the windows ask for them (F1). The main program installs a handler that opens its help file
// at the topic; without one a request does nothing. Tests install a Recorder.

#include "platform/export.h"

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
