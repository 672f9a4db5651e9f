// Any bytes as a picture, through the platform's image layer: from memory and from a file of
// the device (the pattern background's path). A picture is refused or decoded within the size
// guard, never crashes or bloats the process, both ways give the same picture, and a small one
// survives being written as PNG and read again at the same size and colours.
#include "fuzz/FuzzDevice.h"
#include "platform/foundation/FileSystem.h"
#include "platform/ui/UIImage.h"
#include "sim/KnownDevicePaths.h"

#include <cmath>

namespace {

constexpr const char* picturePath = KnownDevicePaths::backgroundPicture;
constexpr int largestSide = 32767;

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool ready = [] {
        FuzzDevice::root();
        return FileSystem::createDirectory(KnownDevicePaths::pictureFolder, true);
    }();
    if (!ready)
        FuzzDevice::fail("cannot make the picture folder");
    auto bytes = FuzzDevice::text(data, size);
    auto image = UIImage::imageWithData(bytes);
    FuzzDevice::put(picturePath, bytes);
    auto fromFile = UIImage::imageWithContentsOfFile(picturePath);
    if (!image) {
        if (fromFile)
            FuzzDevice::fail("the file is a picture, the same bytes in memory are not");
        return 0;
    }
    if (!fromFile || fromFile->pixelWidth() != image->pixelWidth() || fromFile->pixelHeight() != image->pixelHeight())
        FuzzDevice::fail("the picture in memory is not the one from the file");
    int width = image->pixelWidth();
    int height = image->pixelHeight();
    if (width < 1 || height < 1 || width > largestSide || height > largestSide)
        FuzzDevice::fail("a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    if (static_cast<long>(width) * height > 64 * 64)
        return 0;
    auto again = UIImage::imageWithData(image->pngRepresentation());
    if (!again || again->pixelWidth() != width || again->pixelHeight() != height)
        FuzzDevice::fail("a picture does not read back from its PNG");
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto a = image->pixelColorAt(x, y);
            auto b = again->pixelColorAt(x, y);
            // Colours go through 8 bits with alpha undone and done again.
            if (std::abs(a.alpha - b.alpha) > 0.01 || (a.alpha > 0.1 && std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) > 0.1))
                FuzzDevice::fail("a pixel changes through PNG at " + std::to_string(x) + "," + std::to_string(y));
        }
    return 0;
}
