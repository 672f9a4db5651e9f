// What a picture may cost, whatever its bytes: a JPEG of as many repeated scans as a file may
// have, and one of 2,000 (refused), against ordinary photos of the same pixel size (as a phone
// writes it, and progressive as an editor saves it), shown as
// the lock screen shows a background and as the photo library shows a thumbnail. And the photo
// library opened on the whole Settings host with 10,000 photos against an empty library.
#include "bench/BenchHost.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/ReadLimits.h"
#include "platform/ui/PictureCache.h"
#include "platform/ui/UIImage.h"
#include "tests/unit/JPEGFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>
#include <vector>


namespace {

namespace fs = std::filesystem;

constexpr int photoWidth = 4032, photoHeight = 3024;

// The pictures of these benchmarks, in a device root of their own.
class PictureDevice {
public:
    static PictureDevice& shared()
    {
        static PictureDevice device;
        DeviceRoot::setPath(device.m_root);
        return device;
    }
    ~PictureDevice()
    {
        std::error_code error;
        fs::remove_all(m_root, error);
    }

    static constexpr const char* ordinary = "/photos/ordinary.jpg";
    static constexpr const char* progressive = "/photos/progressive.jpg";
    static constexpr const char* bombAtTheBound = "/photos/scans-at-the-bound.jpg";
    static constexpr const char* bombOverTheBound = "/photos/scan-bomb.jpg";

private:
    PictureDevice()
    {
        std::string pattern = (fs::temp_directory_path() / "quillmoor-picture-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_root = pattern;
        DeviceRoot::setPath(m_root);
        FileSystem::createDirectory("/photos", true);
        using namespace JPEGFixtures;
        // A scan bomb is a progressive file of one flat colour, its last scan repeated.
        std::string flat = makeJPEG(photoWidth, photoHeight, [](int, int) { return 0x5080B0u; }, { .progressive = true });
        // As many repeats of the last scan as a file may have.
        int scans = 10;
        while (scans < ReadLimits::jpegScans && UIImage::imageWithData(withScans(flat, scans + 1)))
            ++scans;
        bool ok = FileSystem::writeFileAtomically(ordinary, phonePhoto(photoWidth, photoHeight))
            && FileSystem::writeFileAtomically(progressive, phonePhoto(photoWidth, photoHeight, { .progressive = true, .quality = 92 }))
            && FileSystem::writeFileAtomically(bombAtTheBound, withScans(flat, scans))
            && FileSystem::writeFileAtomically(bombOverTheBound, withScans(flat, 2000));
        if (!ok)
            std::abort();
    }

    std::string m_root;
};

const char* pathOf(int which)
{
    switch (which) {
    case 0: return PictureDevice::ordinary;
    case 1: return PictureDevice::bombAtTheBound;
    case 2: return PictureDevice::bombOverTheBound;
    default: return PictureDevice::progressive;
    }
}

// Arg: 0 an ordinary phone photo, 1 a file of as many repeated scans as a JPEG may have, 2 one
// of 2,000 (refused), 3 an ordinary progressive photo. Read and decoded cold at the screen's
// pixel size, as a background is drawn.
template <class Work> void timeCold(benchmark::State& state, Work work)
{
    PictureDevice::shared();
    const char* path = pathOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        PictureCache::shared().clear();
        state.ResumeTiming();
        work(path);
    }
}

void BM_Picture_Background(benchmark::State& state)
{
    timeCold(state, [](const char* path) {
        auto image = UIImage::imageWithContentsOfFile(path);
        benchmark::DoNotOptimize(image ? image->cairoSurfaceForPixelSize(750, 1334) : nullptr);
    });
}
BENCHMARK(BM_Picture_Background)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The same pictures as the photo library's thumbnails, 186 pixels square.
void BM_Picture_Thumbnail(benchmark::State& state)
{
    timeCold(state, [](const char* path) { benchmark::DoNotOptimize(UIImage::thumbnailWithContentsOfFile(path, 186, 186)); });
}
BENCHMARK(BM_Picture_Thumbnail)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// A device with the deliverables installed and a photo library of that many photos: 320 x 240
// phone pictures, each a file of its own.
std::string libraryDevice(int photos)
{
    // Made once per size for all the rounds, and removed when the benchmarks end.
    static struct Devices {
        std::map<int, std::string> roots;
        ~Devices()
        {
            std::error_code error;
            for (auto& [count, root] : roots)
                fs::remove_all(root, error);
        }
    } made;
    if (auto found = made.roots.find(photos); found != made.roots.end())
        return found->second;
    std::string root = (fs::temp_directory_path() / "quillmoor-library-XXXXXX").string();
    if (!::mkdtemp(root.data()) || !runProgram({ QUILLMOOR_DRIVER, "install", "--root", root }))
        return {};
    fs::path album = fs::path(root) / "var/mobile/Media/DCIM/100APPLE";
    fs::create_directories(album);
    std::string photo = JPEGFixtures::phonePhoto(320, 240, { .orientation = 1, .quality = 85 });
    for (int n = 1; n <= photos; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%05d.JPG", n);
        std::ofstream(album / name, std::ios::binary) << photo;
    }
    made.roots[photos] = root;
    return root;
}

struct HostRun {
    double seconds { -1 };
    long peakKiB { -1 };
};

// The whole Settings host: started, the lock options opened, the background sheet's "Select
// from album", and the picker's first frame drawn; its peak resident memory read before it ends.
HostRun openPicker(const std::string& root, const std::string& snapshot)
{
    auto start = std::chrono::steady_clock::now();
    BenchHost host(QUILLMOOR_SETTINGS_HOST, root);
    bool ok = host.ready();
    for (const std::string& command : std::vector<std::string> { "open", "tap 应用锁设置", "tap 图形锁背景图", "alert 从相册选择", "snapshot " + snapshot })
        ok = ok && host.send(command);
    if (!ok)
        return {};
    HostRun result;
    result.peakKiB = host.peakKiB();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

// Arg: the photos in the library. Each round is a whole host run, timed by hand.
void BM_PhotoPicker_Open(benchmark::State& state)
{
    std::string root = libraryDevice(static_cast<int>(state.range(0)));
    if (root.empty()) {
        state.SkipWithError("cannot make the device");
        return;
    }
    std::string snapshot = root + "/picker.png";
    long peak = 0;
    for (auto _ : state) {
        auto run = openPicker(root, snapshot);
        if (run.seconds < 0) {
            state.SkipWithError("the Settings host did not open the picker");
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakKiB);
    }
    state.counters["peak_KiB"] = static_cast<double>(peak);
}
BENCHMARK(BM_PhotoPicker_Open)->Arg(0)->Arg(10000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}
