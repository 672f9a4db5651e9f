#pragma once

#include <cstdint>
#include <vector>

// arc4random_uniform(3): a number drawn uniformly from 0 to upperBound - 1, and 0 when the bound
// is below 2. The C library declares the same name at global scope, so the platform's lives in
// this namespace and is called as Random::arc4random_uniform.
//
// Scripted runs need a repeatable order: draws can be given in advance (scriptDraws) or taken
// from a seeded sequence (setSeed); without either they come from the system.
namespace Random {

std::uint32_t arc4random_uniform(std::uint32_t upperBound);

// The next draws take these values, in order, each reduced modulo its bound.
void scriptDraws(std::vector<std::uint32_t> values);
// Draws that are not scripted come from a sequence fixed by the seed.
void setSeed(std::uint64_t seed);
// No script, no seed: the system's randomness again.
void reset();

}
