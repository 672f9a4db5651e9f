// The benchmarks' own main: Google Benchmark's console output, then a table of ratios, each
// measurement against its floor; with --speed_page=PATH also written there (docs/speed.md).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <utility>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// One benchmark's result as the ratio table reads it: ReportRuns fills it, and valueOf turns it
// into a number and its text.
struct Measured {
    // Wall time per iteration: real_accumulated_time over iterations, so 3 iterations totalling
    // 0.06 s give 0.02.
    double seconds { 0 };
    // Each user counter's value by its name. A later run under the same benchmark name overwrites
    // it.
    std::map<std::string, double> counters;
};

// Prints exactly as the console reporter does, and also keeps each run so the ratio table can be
// built after RunSpecifiedBenchmarks returns.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The library's own console lines come first and are left unchanged; the table is printed
        // after all of them.
        ConsoleReporter::ReportRuns(runs);
        for (auto& run : runs) {
            // Leaves out runs that reported an error, runs with no iterations (which would divide
            // by zero), and aggregate rows such as mean or median, which are not RT_Iteration.
            if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration)
                continue;
            // Keyed by the full run name, which carries arguments and suffixes such as
            // "/manual_time" or "/iterations:3". When a name repeats, the last run wins.
            auto& measured = m_results[run.benchmark_name()];
            // Real time rather than CPU time. The ratios compare wall-clock cost per iteration.
            measured.seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            for (auto& [name, counter] : run.counters)
                measured.counters[name] = counter.value;
        }
    }

    // By full name, or by the name before a suffix such as "/iterations:3".
    std::optional<Measured> find(const std::string& name) const
    {
        // An exact name is tried first, which covers rows naming "/manual_time" in full.
        if (auto found = m_results.find(name); found != m_results.end())
            return found->second;
        // Otherwise only the key that sorts right after `name` is tried, and it must begin with
        // `name` followed by "/". For example, "BM_HostResidentMemory" finds
        // "BM_HostResidentMemory/iterations:3". A matching key that does not come right after is
        // not found.
        if (auto next = m_results.upper_bound(name); next != m_results.end() && next->first.rfind(name + "/", 0) == 0)
            return next->second;
        // Nothing here means the benchmark did not run, and the row that needs it is left out of
        // the table.
        return std::nullopt;
    }

private:
    std::map<std::string, Measured> m_results;
};

// Chooses the unit from the size of the value. For example, 0.0025 s gives "2.50 ms", 4.2e-5 s
// gives "42.00 µs" and 3e-7 s gives "300 ns".
std::string duration(double seconds)
{
    // 32 bytes is enough for every format here. "µs" takes two bytes in UTF-8.
    char text[32];
    if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    else if (seconds >= 1e-6)
        std::snprintf(text, sizeof text, "%.2f µs", seconds * 1e6);
    else
        std::snprintf(text, sizeof text, "%.0f ns", seconds * 1e9);
    // The text is copied into the returned std::string before the buffer goes out of scope.
    return text;
}

// One row of the table: a measurement against its floor. Each is a benchmark's time by name, a
// counter of one ("BM_Name:counter", shown in KiB, or as a time when its name ends in "_ms"), or a fixed period ("period:60" is one 60 Hz
// frame). A row whose benchmarks did not run is left out.
struct Row {
    // The row's label, shown as-is in the table's first column.
    const char* what;
    // A source in valueOf's syntax: a benchmark name, "name:counter" or "period:N".
    const char* measured;
    // Uses the same syntax as measured. A floor whose value is zero or below drops the row.
    const char* floor;
};

// Adding a measurement to the table is one line here.
constexpr Row rows[] = {
    { "the lock decision, stores unchanged, 1000 apps (floor: stat of both files)", "BM_Decision_Unchanged/1000", "BM_Floor_Stat/1000" },
    { "the lock decision, stores just replaced, 1000 apps (floor: read and parse both)", "BM_Decision_Replaced/1000/manual_time",
        "BM_Floor_Read/1000/manual_time" },
    { "the lock decision, stores unchanged, 10000 apps (floor: stat of both files)", "BM_Decision_Unchanged/10000", "BM_Floor_Stat/10000" },
    { "the lock decision, stores just replaced, 10000 apps (floor: read and parse both)", "BM_Decision_Replaced/10000/manual_time",
        "BM_Floor_Read/10000/manual_time" },
    { "a scene appearance with the gate, app not locked (floor: without the gate)", "BM_SceneAppearance_WithGate/0", "BM_SceneAppearance_WithoutGate" },
    { "a locked app's appearance, pattern lock built, cold (floor: decoding the 4032 x 3024 photo its background was picked from whole)",
        "BM_SceneAppearance_WithGate/1", "BM_Floor_DecodeBackground" },
    { "the same, background already seen (floor: decoding the photo whole)", "BM_SceneAppearance_WithGate/2", "BM_Floor_DecodeBackground" },
    { "the same, cold, and its first frame at 2x (floor: decoding the photo whole)", "BM_SceneAppearance_FirstFrame", "BM_Floor_DecodeBackground" },
    { "the same, warm, and its first frame at 2x (floor: decoding the photo whole)", "BM_SceneAppearance_FirstFrameWarm", "BM_Floor_DecodeBackground" },
    { "building the picture lock with six 2000 x 1500 pictures, cold (floor: decoding them whole)", "BM_PictureLock_Build", "BM_PictureLock_DecodeAlone" },
    { "the same, and its first frame at 2x (floor: decoding them whole)", "BM_PictureLock_BuildAndDraw", "BM_PictureLock_DecodeAlone" },
    { "a 4032 x 3024 progressive JPEG shown as a background, cold (floor: the same photo as a phone writes it)", "BM_Picture_Background/3",
        "BM_Picture_Background/0" },
    { "a 4032 x 3024 JPEG of the most repeated scans allowed, the same (floor: the progressive photo)", "BM_Picture_Background/1",
        "BM_Picture_Background/3" },
    { "the same (floor: the photo as a phone writes it)", "BM_Picture_Background/1", "BM_Picture_Background/0" },
    { "the same with 2000 scans, refused (floor: the photo as a phone writes it)", "BM_Picture_Background/2", "BM_Picture_Background/0" },
    { "a 4032 x 3024 progressive JPEG as a photo library thumbnail, cold (floor: the photo as a phone writes it)", "BM_Picture_Thumbnail/3",
        "BM_Picture_Thumbnail/0" },
    { "a JPEG of the most repeated scans allowed, the same (floor: the progressive photo)", "BM_Picture_Thumbnail/1", "BM_Picture_Thumbnail/3" },
    { "the same (floor: the photo as a phone writes it)", "BM_Picture_Thumbnail/1", "BM_Picture_Thumbnail/0" },
    { "the same with 2000 scans, refused (floor: the photo as a phone writes it)", "BM_Picture_Thumbnail/2", "BM_Picture_Thumbnail/0" },
    { "the Settings host opening the photo picker on 10,000 photos (floor: on an empty library)", "BM_PhotoPicker_Open/10000",
        "BM_PhotoPicker_Open/0" },
    { "its peak resident memory (floor: with an empty library)", "BM_PhotoPicker_Open/10000:peak_KiB",
        "BM_PhotoPicker_Open/0:peak_KiB" },
    { "a frame of a pattern lock at 2x while a finger moves across four dots (floor: one full-screen 2x copy)", "BM_RenderFrame_PatternLock",
        "BM_Floor_Blit" },
    { "the gate's resident memory in the home-screen host (floor: the host without it)", "BM_HostResidentMemory:gate_KiB", "BM_HostResidentMemory:host_KiB" },
    { "an event on the home screen of 10,000 apps: open, home, page turn, mean (floor: the same on the 12-app device)", "BM_HomeScreenEvents/10000:event_ms",
        "BM_HomeScreenEvents/12:event_ms" },
    { "the same, slowest of 120 (floor: the slowest on the 12-app device)", "BM_HomeScreenEvents/10000:slowest_ms", "BM_HomeScreenEvents/12:slowest_ms" },
    { "the home-screen host's peak memory with 10,000 apps (floor: with 12)", "BM_HomeScreenEvents/10000:peak_KiB", "BM_HomeScreenEvents/12:peak_KiB" },
    { "a host's layout passes and text lookup around a control line, still 40-row table (floor: visiting every view once)",
        "BM_StillScreen_LineOverhead/40", "BM_Floor_VisitEveryView/40" },
    { "touch to frame in the device window at 1x, median (floor: a 60 Hz frame)", "BM_TouchToFrame/1:median_ms", "period:60" },
    { "the same, 99th percentile (floor: a 60 Hz frame)", "BM_TouchToFrame/1:p99_ms", "period:60" },
    { "touch to frame in the device window at 2x, median (floor: a 60 Hz frame)", "BM_TouchToFrame/2:median_ms", "period:60" },
    { "the same, 99th percentile (floor: a 60 Hz frame)", "BM_TouchToFrame/2:p99_ms", "period:60" },
};

// A value and its text, or nothing when its benchmark did not run.
std::optional<std::pair<double, std::string>> valueOf(const RatioReporter& results, std::string_view source)
{
    // A fixed period needs no benchmark. "period:60" gives 1/60 = 0.01667 s, shown as "16.67 ms".
    if (source.starts_with("period:")) {
        double seconds = 1 / std::stod(std::string(source.substr(7)));
        return std::pair(seconds, duration(seconds));
    }
    // The first colon splits the benchmark name from the counter name. When there is no colon,
    // substr(0, npos) keeps the whole string as the name.
    auto colon = source.find(':');
    // The name is looked up through find, so a row can omit suffixes such as "/iterations:3".
    auto measured = results.find(std::string(source.substr(0, colon)));
    if (!measured)
        return std::nullopt;
    // A row that names no counter uses the benchmark's time per iteration.
    if (colon == std::string_view::npos)
        return std::pair(measured->seconds, duration(measured->seconds));
    // If the benchmark ran but did not set this counter, the row is left out as well.
    auto counter = measured->counters.find(std::string(source.substr(colon + 1)));
    if (counter == measured->counters.end())
        return std::nullopt;
    // Counters ending in "_ms" are milliseconds, turned into seconds so they format and compare
    // like times. For example, median_ms 1.6 becomes 0.0016 s ("1.60 ms"), which gives a ratio of
    // 0.10 against period:60.
    if (counter->first.ends_with("_ms"))
        return std::pair(counter->second / 1e3, duration(counter->second / 1e3));
    // Every other counter is shown as KiB, with its value unchanged.
    char text[32];
    std::snprintf(text, sizeof text, "%.0f KiB", counter->second);
    return std::pair(counter->second, std::string(text));
}

// Builds a Markdown table: two header lines, then one line for each row whose measurement and
// floor were both found. The ratio is measured over floor to two decimals, so 2.5 ms over 1.25 ms
// gives "2.00".
std::string ratioTable(const RatioReporter& results)
{
    std::string table = "| measurement | time | floor | ratio |\n|---|---|---|---|\n";
    for (auto& row : rows) {
        auto measured = valueOf(results, row.measured);
        auto floor = valueOf(results, row.floor);
        // A floor of zero or below is skipped, so the division never meets a zero or negative
        // divisor.
        if (!measured || !floor || floor->first <= 0)
            continue;
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.2f", measured->first / floor->first);
        // The "time" column holds a KiB figure for memory counters, since each side keeps its own
        // text.
        table += std::string("| ") + row.what + " | " + measured->second + " | " + floor->second + " | " + ratio + " |\n";
    }
    return table;
}

// Written before the table exactly as it stands, so the page reads as a whole.
constexpr const char* speedPageHead = R"(# Speed

`./run bench` runs the benchmarks (bench/) and writes this page: each measurement against its
floor, the least that its work can cost, measured in the same run. Its numbers come from the
last run of `./run bench` (RelWithDebInfo, a shared 2-core machine); rerun it to measure yours.

The floors: the lock decision against the least its file reads can cost; a scene appearance
against the same appearance without the gate loaded (the gate's cost there is its decision and
the trace line it logs); a locked app's appearance, which builds the pattern lock over the
user's background picture, against decoding that picture whole; the picture lock against
decoding its six pictures whole; a frame while a finger draws against one full-screen copy of a
picture already drawn (a frame redraws only the line's last stretch and paints the still
background, texts and dots from cached layers); the gate's
resident memory against the home-screen host's own; an event on the home screen of 10,000 apps
(the whole host answering the line of an app opened, home, or a page turned) and the host's
peak memory then, against the same on the sample device of 12 apps. "Cold" means every picture cache emptied
first: pictures are read at once but decoded when first drawn, at the pixel size they are shown
at, so the rows with a first frame carry the decoding.

)";

// Measured by hand with a real window and real pointer events, which a benchmark run cannot
// start; kept on the page as it was measured.
constexpr const char* speedPageTail = R"(
## Felt speed of the device window

Measured by hand, not by `./run bench`: `bench/window/window-latency.sh build/bin 300 gl cairo`
starts the window on a virtual display (Xvfb, 1x) with the pattern lock over Notes, puts a
finger down on the first dot with real X pointer events (XTEST) and circles it in 14-pixel
moves, 8 ms apart; each sample is the time from a move to the first change, read back from
the X server, of the pixel just behind the finger, where the line must now be. It then reads
the window process's resident memory. The goal: a median within half a 60 Hz frame (8.3 ms), a
99th percentile within one (16.7 ms), at most 100 MB resident.

| renderer | median | 99th percentile | resident |
|---|---|---|---|
| cairo (what quillmoor play sets unless GSK_RENDERER is given) | 1.58 to 1.68 ms | 13.6 to 15.6 ms | 99.7 MB |
| gl (GTK's own default here) | 7.17 ms | 81.3 ms | 179.8 MB |

Taken with 300 samples (gl: 200), two runs for cairo, on the shared 2-core machine under a load
average of 10 to 12: the wait for a free core is part of these figures. Two things make the cairo
figures: the toolkit holds pointer moves back until its next frame, so while a finger is down
the window takes its moves from the X events as they arrive; and the frame each move makes is
copied straight onto the window, ahead of the toolkit's own painting of the same pixels. Before
those two, with cairo, the median was 7 to 8 ms and the 99th percentile 22 to 24 ms.
)";

// Writes the page only whole: a run that left rows out (a filter) keeps the last full page.
void writeSpeedPage(const std::string& path, const std::string& table)
{
    // A full table has the header's two newlines plus one for each row. Any row that was left out
    // lowers the count, so the existing page is kept.
    if (std::count(table.begin(), table.end(), '\n') != static_cast<long>(std::size(rows)) + 2) {
        std::fprintf(stderr, "Not every row was measured: %s is left as it was.\n", path.c_str());
        return;
    }
    // The page is opened only after that check, because trunc empties the old page at once.
    std::ofstream page(path, std::ios::trunc);
    page << speedPageHead << table << speedPageTail;
    // The stream's state reports a failure to open or to write. This is only printed; main still
    // returns 0.
    if (!page)
        std::fprintf(stderr, "Cannot write %s.\n", path.c_str());
}

// Takes "--speed_page=PATH" out of the arguments, before the benchmark library reads them.
std::optional<std::string> takeSpeedPageArgument(int& argc, char** argv)
{
    // The flag and its path are one argument, with no space between them.
    constexpr std::string_view flag = "--speed_page=";
    std::optional<std::string> path;
    // kept starts at 1 so argv[0] stays in place. Every other argument moves down in order over
    // the ones taken out.
    int kept = 1;
    // If the flag appears more than once, the last path wins.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).starts_with(flag))
            path = std::string(argv[i] + flag.size());
        else
            argv[kept++] = argv[i];
    }
    // The flag is gone before benchmark::Initialize reads the arguments, so
    // ReportUnrecognizedArguments never sees it as unknown.
    argc = kept;
    return path;
}

}

// The console output and the ratio table always go to stdout. The page is written only when
// --speed_page is given and every row was measured.
int main(int argc, char** argv)
{
    // This must come before Initialize, which keeps any flag it does not know in argv.
    auto speedPage = takeSpeedPageArgument(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Any argument left over ends the run with 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The reporter lives past the run so the table can read its results afterwards.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The table is printed even when a filter ran only some benchmarks. Rows with missing sides
    // are simply absent.
    std::string table = ratioTable(reporter);
    std::printf("\n%s", table.c_str());
    // writeSpeedPage may still leave the page untouched when rows are missing.
    if (speedPage)
        writeSpeedPage(*speedPage, table);
    // Shutdown comes after every use of the library, including reading the reporter's results.
    benchmark::Shutdown();
    return 0;
}
