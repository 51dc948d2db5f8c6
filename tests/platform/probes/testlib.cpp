// A plug-in stand-in: which copy the loader opened shows in the number it answers.
#include "platform/export.h"

extern "C" FX_EXPORT int fxtest_number() { return FXTEST_LIB_NUMBER; }
