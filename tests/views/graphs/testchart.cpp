// A chart library that offers only two of the entry points, under the real library's file name.
#include "platform/export.h"

#include <cstdint>

extern "C" {
FX_EXPORT int32_t PEnset(int32_t, int32_t, int32_t) {
    return 1;
}
FX_EXPORT int32_t PEnget(int32_t, int32_t) {
    return 7;
}
}
