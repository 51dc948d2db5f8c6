#pragma once
// The program's own message boxes (Fluxara's sink, which the plug-in's windows reach inside the program) in
// place of whatever sink was installed, for as long as it lives.

#include "platform/ui/CajaMensajes.h"
#include "platform/messages.h"

namespace fxtest {

struct RealBoxes {
    CajaMensajes sink;
    fx::messages::Sink* previous = fx::messages::install(&sink);
    RealBoxes() = default;
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;
    ~RealBoxes() { fx::messages::install(previous); }
};

} // namespace fxtest
