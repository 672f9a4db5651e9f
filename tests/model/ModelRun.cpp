/*
 * Shared driver for the model-based random tests. main reads the command line into a quillmoor
 * binary path, an event count, an optional keep folder and a list of seeds. For each seed it asks
 * the Writer for a scenario text, saves it as seed-N.qms, and plays it by forking `quillmoor run
 * FILE`; a seed fails when that child does not exit with status 0. Passing scenarios and the
 * temporary folder are removed unless --keep names a folder. drawablePattern and dots give
 * generators random patterns on the 3x3 grid of dots 1 to 9, and engine turns one 64-bit seed into
 * the generator every draw comes from.
 */
#include "tests/model/ModelRun.h"

#include "hosts/common/ControlLine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ModelRun {

namespace {

// The dot exactly between two others, or 0: a straight stroke from one end to the other passes
// through the middle dot and selects it too.
int between(int a, int b)
{
    // Dots 1 to 9 sit in rows of three: dot d has column (d-1)%3 and row (d-1)/3, so dot 7 is at
    // column 0, row 2.
    int ax = (a - 1) % 3, ay = (a - 1) / 3, bx = (b - 1) % 3, by = (b - 1) / 3;
    // A middle dot exists only when both the column sum and the row sum are even. Dots 1 (0,0) and
    // 9 (2,2) sum to (2,2), which gives midpoint (1,1), dot 5. Dots 1 and 6 (2,1) give an odd row
    // sum, so no dot lies between them.
    if ((ax + bx) % 2 || (ay + by) % 2)
        return 0;
    // Turns the midpoint back into a dot number: for 3 (2,0) and 9 (2,2) it is column 2, row 1, so
    // 1*3+2+1 = 6.
    return (ay + by) / 2 * 3 + (ax + bx) / 2 + 1;
}

// Uniform over 0 to n-1 inclusive; n must be at least 1.
int below(std::mt19937_64& random, int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

std::vector<std::uint64_t> seedsFromFile(const std::filesystem::path& file)
{
    std::vector<std::uint64_t> seeds;
    // Each line gives one seed, the first word ControlLine::split finds; lines with no words are
    // skipped. A first word std::stoull cannot read throws, and a file that cannot be opened
    // yields no seeds.
    std::ifstream in(file);
    for (std::string text; std::getline(in, text);) {
        auto words = ControlLine::split(text).words;
        if (!words.empty())
            seeds.push_back(std::stoull(words[0]));
    }
    return seeds;
}

bool play(const std::filesystem::path& quillmoor, const std::filesystem::path& file)
{
    // The child replaces itself with `quillmoor run FILE`; if execl returns, it leaves with 127.
    // _exit keeps it from flushing stdio buffers copied from the parent.
    pid_t child = ::fork();
    if (child == 0) {
        ::execl(quillmoor.c_str(), quillmoor.c_str(), "run", file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // Passes only when fork worked, the wait reaped this child, and the child exited normally with
    // status 0; a fork error or a death by signal counts as a failure.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}

// Starts from a random dot and aims at a length of 1 to 6 dots. Each try picks a dot and drops it
// when it is already drawn, or when the stroke from the last dot would cross a middle dot not yet
// drawn. After 40 tries it returns what it has, so the result can be shorter than the aimed
// length.
std::string drawablePattern(std::mt19937_64& random)
{
    std::string text(1, static_cast<char>('1' + below(random, 9)));
    int length = 1 + below(random, 6);
    for (int tries = 0; static_cast<int>(text.size()) < length && tries < 40; ++tries) {
        int next = 1 + below(random, 9);
        int last = text.back() - '0';
        if (text.find(static_cast<char>('0' + next)) != std::string::npos)
            continue;
        int middle = between(last, next);
        // Crossing a drawn dot is allowed: a stroke from 1 to 3 passes 2, so 3 is added only once
        // 2 is in the text.
        if (middle && text.find(static_cast<char>('0' + middle)) == std::string::npos)
            continue;
        text += static_cast<char>('0' + next);
    }
    return text;
}

std::string dots(const std::string& pattern)
{
    std::string out;
    for (char dot : pattern)
        out += (out.empty() ? "" : " ") + std::string(1, dot);
    return out;
}

std::mt19937_64 engine(std::uint64_t seed)
{
    // Both 32-bit halves of the seed feed std::seed_seq, so seeds that differ only in the high
    // half still give different streams.
    std::seed_seq scrambled { static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32) };
    return std::mt19937_64(scrambled);
}

int main(int argc, char** argv, const std::string& name, int defaultEvents, const std::string& seedsFile, const Writer& writer)
{
    std::filesystem::path quillmoor;
    std::filesystem::path keep;
    int events = defaultEvents;
    std::vector<std::uint64_t> seeds;
    auto usage = [&] {
        std::fprintf(stderr, "usage: %s --quillmoor PATH [--events N] [--keep DIR] (--seed N... | --seeds FILE | --fresh)\n", name.c_str());
        return 2;
    };
    // Options may repeat and combine, and every seed option adds to the list. --fresh joins two
    // random_device draws, the second shifted into the high 32 bits.
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // An option's value is the next argument, or empty at the end of the line. An empty or
        // non-numeric --events reads as 0 through atoi and fails the check below, while an empty
        // --seed makes std::stoull throw.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (option == "--quillmoor")
            quillmoor = value();
        else if (option == "--events")
            events = std::atoi(value().c_str());
        else if (option == "--keep")
            keep = value();
        else if (option == "--seed")
            seeds.push_back(std::stoull(value()));
        else if (option == "--seeds")
            for (auto seed : seedsFromFile(value()))
                seeds.push_back(seed);
        else if (option == "--fresh")
            seeds.push_back(std::random_device {}() | (std::uint64_t { std::random_device {}() } << 32));
        else
            return usage();
    }
    // A missing binary, no seeds, or a non-positive event count all print the usage and return 2.
    if (quillmoor.empty() || seeds.empty() || events <= 0)
        return usage();

    // Without --keep, scenarios go to a folder named NAME-PID under the system temporary
    // directory, so runs in separate processes write to separate folders.
    auto folder = keep.empty() ? std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid())) : keep;
    std::filesystem::create_directories(folder);
    int failed = 0;
    for (auto seed : seeds) {
        auto file = folder / ("seed-" + std::to_string(seed) + ".qms");
        // The temporary ofstream closes at the end of this statement, so the file is complete
        // before the child reads it.
        std::ofstream(file) << writer(seed, events);
        std::printf("seed %llu (%d events)\n", static_cast<unsigned long long>(seed), events);
        // Flushed so the seed line comes out before anything the child prints.
        std::fflush(stdout);
        if (!play(quillmoor, file)) {
            ++failed;
            std::printf("seed %llu FAILED; its scenario is %s. Keep the seed in %s once the cause is fixed.\n",
                static_cast<unsigned long long>(seed), file.c_str(), seedsFile.c_str());
        } else if (keep.empty()) {
            // Only passing scenarios are deleted; a failing one stays at the path printed above.
            std::filesystem::remove(file);
        }
    }
    // With no failure, every scenario file was removed in the loop, so the folder is empty when it
    // goes.
    if (!failed && keep.empty())
        std::filesystem::remove(folder);
    // Exit status 1 when any seed failed, 0 when all passed.
    return failed ? 1 : 0;
}

}
