#pragma once

#include <cstddef>
#include <limits>

// Test hook: this binary's operator new can be made to fail as memory running out would
// (std::bad_alloc), on the thread that armed it: the allocations after the first `succeed` fail,
// `fail` of them (one: memory short for a moment; all: for good), then they succeed again.
namespace AllocationFault {

inline constexpr std::size_t forGood = std::numeric_limits<std::size_t>::max();

void arm(std::size_t succeed, std::size_t fail = 1);
void disarm();
// True when an allocation failed since the last arm.
bool struck();

// Lets allocations through while it lives (test code that must record what happened).
class Pause {
public:
    Pause();
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

private:
    bool m_wasArmed;
};

}
