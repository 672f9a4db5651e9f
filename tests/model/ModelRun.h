#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

// What the model-based random tests share: drawable patterns, and the command line that writes
// one scenario per seed and plays it through `quillmoor run`.
namespace ModelRun {

// A pattern the `draw` line produces exactly as written: distinct dots, no stroke over a third
// dot that is not drawn yet.
std::string drawablePattern(std::mt19937_64&);
// "1 4 7": the dots of a pattern as a `draw` line takes them.
std::string dots(const std::string& pattern);

// Seeds the engine the same way for every test, so that a seed names one road.
std::mt19937_64 engine(std::uint64_t seed);

// The draws every generator makes, from an engine seeded as engine() seeds it.
class Draws {
protected:
    explicit Draws(std::uint64_t seed)
        : m_random(engine(seed))
    {
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    template <typename T>
    const T& oneOf(const std::vector<T>& items) { return items[static_cast<size_t>(pick(static_cast<int>(items.size())))]; }
    std::string pattern() { return drawablePattern(m_random); }

    std::mt19937_64 m_random;
};

// The scenario of one seed with that many events.
using Writer = std::function<std::string(std::uint64_t seed, int events)>;

//   NAME --quillmoor PATH [--events N] [--keep DIR] (--seed N... | --seeds FILE | --fresh)
// Prints each seed before it plays, and for a failing one where its scenario was kept.
int main(int argc, char** argv, const std::string& name, int defaultEvents, const std::string& seedsFile, const Writer&);

}
