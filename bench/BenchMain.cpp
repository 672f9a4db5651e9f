// The benchmarks' own main: Google Benchmark's console output, then a table of ratios, each
// measurement against its floor, as README shows it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Measured {
    double seconds { 0 };
    std::map<std::string, double> counters;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (auto& run : runs) {
            if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration)
                continue;
            auto& measured = m_results[run.benchmark_name()];
            measured.seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            for (auto& [name, counter] : run.counters)
                measured.counters[name] = counter.value;
        }
    }

    // By full name, or by the name before a suffix such as "/iterations:3".
    std::optional<Measured> find(const std::string& name) const
    {
        if (auto found = m_results.find(name); found != m_results.end())
            return found->second;
        if (auto next = m_results.upper_bound(name); next != m_results.end() && next->first.rfind(name + "/", 0) == 0)
            return next->second;
        return std::nullopt;
    }

private:
    std::map<std::string, Measured> m_results;
};

std::string duration(double seconds)
{
    char text[32];
    if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    else if (seconds >= 1e-6)
        std::snprintf(text, sizeof text, "%.2f µs", seconds * 1e6);
    else
        std::snprintf(text, sizeof text, "%.0f ns", seconds * 1e9);
    return text;
}

void row(const char* what, const std::string& measured, const std::string& floor, double ratio)
{
    std::printf("| %s | %s | %s | %.2f |\n", what, measured.c_str(), floor.c_str(), ratio);
}

void timeRatio(const RatioReporter& results, const char* what, const std::string& measured, const std::string& floor)
{
    auto a = results.find(measured);
    auto b = results.find(floor);
    if (a && b && b->seconds > 0)
        row(what, duration(a->seconds), duration(b->seconds), a->seconds / b->seconds);
}

void printRatios(const RatioReporter& results)
{
    std::printf("\n| measurement | time | floor | ratio |\n|---|---|---|---|\n");
    for (const char* entries : { "1000", "10000" }) {
        std::string unchanged = std::string("the lock decision, stores unchanged, ") + entries + " apps (floor: stat of both files)";
        timeRatio(results, unchanged.c_str(), std::string("BM_Decision_Unchanged/") + entries, std::string("BM_Floor_Stat/") + entries);
        std::string replaced = std::string("the lock decision, stores just replaced, ") + entries + " apps (floor: read and parse both)";
        timeRatio(results, replaced.c_str(), std::string("BM_Decision_Replaced/") + entries + "/manual_time",
            std::string("BM_Floor_Read/") + entries + "/manual_time");
    }
    timeRatio(results, "a scene appearance with the gate, app not locked (floor: without the gate)", "BM_SceneAppearance_WithGate/0",
        "BM_SceneAppearance_WithoutGate");
    timeRatio(results, "a scene appearance with the gate, locked app: pattern lock built (floor: without the gate)",
        "BM_SceneAppearance_WithGate/1", "BM_SceneAppearance_WithoutGate");
    timeRatio(results, "building the picture lock with six 2000 x 1500 pictures (floor: decoding them alone)", "BM_PictureLock_Build",
        "BM_PictureLock_DecodeAlone");
    if (auto frame = results.find("BM_RenderFrame_PatternLock"))
        row("one frame of a pattern lock at 2x (floor: a 60 Hz frame)", duration(frame->seconds), duration(1.0 / 60), frame->seconds * 60);
    for (const char* scale : { "1", "2" })
        if (auto touch = results.find(std::string("BM_TouchToFrame/") + scale); touch && touch->counters.count("median_ms")) {
            std::string what = std::string("touch to frame in the device window at ") + scale + "x, median (p99 "
                + duration(touch->counters["p99_ms"] / 1e3) + ") (floor: a 60 Hz frame)";
            row(what.c_str(), duration(touch->counters["median_ms"] / 1e3), duration(1.0 / 60), touch->counters["median_ms"] / 1e3 * 60);
        }
    if (auto memory = results.find("BM_HostResidentMemory"); memory && memory->counters.count("host_KiB")) {
        double gate = memory->counters["gate_KiB"], host = memory->counters["host_KiB"];
        char a[32], b[32];
        std::snprintf(a, sizeof a, "%.0f KiB", gate);
        std::snprintf(b, sizeof b, "%.0f KiB", host);
        row("the gate's resident memory in the home-screen host (floor: the host without it)", a, b, host > 0 ? gate / host : 0);
    }
}

}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
