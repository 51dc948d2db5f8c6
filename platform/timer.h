#pragma once
// fx::Timer lives with the suite's clock.

#include "platform/clock.h"
