#pragma once

#include <cstdint>

// The platform clock, in seconds since 1970 with fractions. In scripted runs it is virtual:
// it moves only when a script says so, and the run loop fires due timers then.
namespace Clock {

double now();
void setVirtual(double secondsSince1970);
bool isVirtual();
// Moves the clock forward: a virtual one jumps, the wall clock gains an offset from then on
// (a person trying the device skips ahead without waiting).
void advance(double seconds);

}
