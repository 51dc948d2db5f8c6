#pragma once
// "Now" for Dialmark's logs and schedules, in local time. One seam, so that every reader of the time can move
// to the platform's clock at once; tests set a clock of their own.

#include "platform/datetime.h"

#include <functional>

fx::datetime::Civil DialmarkNow();
// nullptr: the system's local time again.
void SetDialmarkClock(std::function<fx::datetime::Civil()> clock);
