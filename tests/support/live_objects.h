#pragma once
// The live-object check. LeakSanitizer cannot see a leaked plug-in object: the handle registry keeps every live
// ObjGen reachable. A test program that links `fxtest_live_objects` fails every test whose ObjGen objects
// (made from the test's start on, its fixture's included) are still alive once the test and its fixture have
// ended; the failure names each survivor by handle, class and alias.
//
// LiveObjects checks a narrower span inside a test (handles are handed out in sequence, so every object made
// after the mark has a higher handle).

#include <cstdint>
#include <string>
#include <vector>

class ObjGen;

namespace fxtest {

class LiveObjects {
public:
    LiveObjects(); // objects made from here on count
    // The objects made since the mark that are still alive (a test may release one it kept on purpose).
    std::vector<ObjGen*> alive() const;
    // The same, one line each, allowed ones left out.
    std::vector<std::string> survivors() const;

private:
    int32_t desde_;
};

// Lets `objeto` outlive the test that made it (an object kept for the whole process on purpose).
void allowSurvivor(const ObjGen* objeto);

} // namespace fxtest
