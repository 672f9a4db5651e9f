#pragma once

#include <cstdint>

// The platform clock, in seconds since 1970 with fractions. In scripted runs it is virtual:
// it moves only when a script says so, and the run loop fires due timers then.
namespace Clock {

// Where a scripted run's virtual clock starts (2026-01-01 00:00 UTC), the same in every run so that
// recorded dates and pictures of the status bar stay the same.
inline constexpr double startOfVirtualTime = 1767225600;

double now();
void setVirtual(double secondsSince1970);
bool isVirtual();
// Moves the clock forward: a virtual one jumps, the wall clock gains an offset from then on
// (a person trying the device skips ahead without waiting).
void advance(double seconds);

}
