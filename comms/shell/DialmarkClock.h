#pragma once
// "Now" as a local calendar time for Dialmark's logs and schedules. It is the system's local time unless a
// calendar time has been pinned to the platform clock (platform/clock.h): from then on it moves with that clock,
// so that a test's manual clock drives every time stamp.

#include "platform/datetime.h"

#include <optional>

fx::datetime::Civil DialmarkNow();
// Pins `now` to the platform clock's present moment; nullopt goes back to the system's local time.
void SetDialmarkCalendar(std::optional<fx::datetime::Civil> now);
