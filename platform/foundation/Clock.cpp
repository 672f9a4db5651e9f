/*
 * Keeps one process-wide clock: after setVirtual, now returns a stored time that only advance
 * moves; before it, now is wall time plus whatever advance has added.
 */
#include "platform/foundation/Clock.h"

#include <chrono>

namespace {
// Stays true once set, since nothing here switches back to the wall clock.
bool g_virtual { false };
double g_virtualNow { 0 };
double g_wallOffset { 0 };
}

namespace Clock {

double now()
{
    if (g_virtual)
        return g_virtualNow;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count() + g_wallOffset;
}

void setVirtual(double secondsSince1970)
{
    g_virtual = true;
    g_virtualNow = secondsSince1970;
}

bool isVirtual() { return g_virtual; }

void advance(double seconds)
{
    if (g_virtual)
        g_virtualNow += seconds;
    else
        g_wallOffset += seconds;
}

}
