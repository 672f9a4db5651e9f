#include "platform/foundation/FileSystem.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/foundation/ReadLimits.h"
#include "tests/unit/JPEGFixtures.h"
#include "tests/unit/TemporaryFolder.h"

#include <cairo.h>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A device root of its own with a few picture files in it.
class ImageFiles : public testing::Test {
protected:
    void SetUp() override
    {
        DeviceRoot::setPath(m_root.path().string());
        FileSystem::createDirectory("/pictures", true);
    }

    static void expectNear(UIColor actual, UIColor expected, double tolerance)
    {
        EXPECT_NEAR(actual.red, expected.red, tolerance);
        EXPECT_NEAR(actual.green, expected.green, tolerance);
        EXPECT_NEAR(actual.blue, expected.blue, tolerance);
        EXPECT_NEAR(actual.alpha, expected.alpha, tolerance);
    }

    TemporaryFolder m_root { "quillmoor-image-test" };
};

TEST_F(ImageFiles, MissingOrUndecodableFilesGiveNoImage)
{
    FileSystem::writeFileAtomically("/pictures/garbage.png", "this is not a picture");
    FileSystem::writeFileAtomically("/pictures/empty.png", "");
    std::string png = UIImagePNGRepresentation(UIImage::imageWithColor(UIColor::redColor(), { 8, 8 }).get());
    FileSystem::writeFileAtomically("/pictures/truncated.png", png.substr(0, png.size() / 2));
    for (auto path : { "/pictures/missing.png", "/pictures/garbage.png", "/pictures/empty.png", "/pictures/truncated.png", "/pictures" })
        EXPECT_EQ(UIImage::imageWithContentsOfFile(path), nullptr) << path;
    EXPECT_EQ(UIImage::imageWithData(""), nullptr);
}

struct PictureBytes {
    const char* name;
    std::string bytes;
    // 0 when the bytes must give no picture.
    int width;
};

class PictureFormats : public testing::TestWithParam<PictureBytes> { };

// Photos and the system's pictures come as PNG, JPEG, GIF, BMP or TIFF; other formats are not
// read, and a header that asks for more than the file can hold is refused before decoding.
TEST_P(PictureFormats, DecodeOrRefuse)
{
    auto image = UIImage::imageWithData(GetParam().bytes);
    if (GetParam().width == 0) {
        EXPECT_EQ(image, nullptr);
        return;
    }
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(UIImage, PictureFormats,
    testing::Values(PictureBytes { "gif", std::string("GIF89a\x02\x00\x02\x00\x80\x00\x00\xff\x00\x00\x00\x00\xff,\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x02\x44\x01\x00;", 35), 2 },
        PictureBytes { "bmp",
            std::string("BMF\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x20\0\0\0\0\0\x10\0\0\0\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0"
                        "\0\0\xff\0\0\0\xff\0\xff\0\0\0\xff\0\0\0",
                70),
            2 },
        // The header size field says two gigabytes: the decoder would make room for them.
        PictureBytes { "bmpHeaderOfTwoGigabytes",
            std::string("BMF\0\0\0\0\0\0\0\x36\0\0\0\x02\0\0\x80\0\0\xff\0\0\0\0\xff,\0\0\0\0\x02\0\x02\0\0\x02\x02\x44\x01\0;\0\0", 44), 0 },
        PictureBytes { "xpmIsNotRead", "/* XPM */\nstatic char * x[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n", 0 },
        PictureBytes { "icoIsNotRead", std::string("\0\0\x01\0\x01\0\x01\x01\0\0\x01\0\x20\0\x30\0\0\0\x16\0\0\0", 22), 0 }),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ImageFiles, PNGRoundTripKeepsPixelsAndAlpha)
{
    auto red = UIImage::imageWithColor(UIColor::redColor(), { 6, 3 });
    auto translucent = UIImage::imageWithColor(UIColor::blueColor().colorWithAlphaComponent(0.5), { 6, 3 });
    FileSystem::writeFileAtomically("/pictures/red.png", UIImagePNGRepresentation(red.get()));
    FileSystem::writeFileAtomically("/pictures/blue.png", UIImagePNGRepresentation(translucent.get()));
    auto readRed = UIImage::imageWithContentsOfFile("/pictures/red.png");
    auto readBlue = UIImage::imageWithContentsOfFile("/pictures/blue.png");
    ASSERT_TRUE(readRed && readBlue);
    EXPECT_EQ(readRed->size(), (CGSize { 6, 3 }));
    expectNear(readRed->pixelColorAt(5, 2), UIColor::redColor(), 0.01);
    expectNear(readBlue->pixelColorAt(0, 0), UIColor::blueColor().colorWithAlphaComponent(0.5), 0.01);
    EXPECT_EQ(readRed->pixelColorAt(6, 0), UIColor::clearColor());
}

TEST_F(ImageFiles, JPEGRoundTripKeepsSizeAndColour)
{
    auto picture = UIImage::imageWithColor(UIColor::colorWithRGBA(0.2, 0.6, 0.4, 1), { 40, 30 });
    std::string jpeg = UIImageJPEGRepresentation(picture.get(), 1.0);
    ASSERT_GE(jpeg.size(), 3u);
    EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
    // A JPEG under a .png name decodes all the same: the content decides, not the name.
    FileSystem::writeFileAtomically("/pictures/photo.png", jpeg);
    auto read = UIImage::imageWithContentsOfFile("/pictures/photo.png");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), (CGSize { 40, 30 }));
    expectNear(read->pixelColorAt(20, 15), UIColor::colorWithRGBA(0.2, 0.6, 0.4, 1), 0.03);
    EXPECT_LE(UIImageJPEGRepresentation(picture.get(), 0.1).size(), jpeg.size());
    EXPECT_TRUE(UIImageJPEGRepresentation(nullptr, 1).empty());
}

TEST_F(ImageFiles, DoubleScaleNameHalvesThePointSize)
{
    FileSystem::writeFileAtomically("/pictures/icon@2x.png", UIImagePNGRepresentation(UIImage::imageWithColor(UIColor::redColor(), { 60, 60 }).get()));
    auto icon = UIImage::imageWithContentsOfFile("/pictures/icon@2x.png");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->scale(), 2);
    EXPECT_EQ(icon->size(), (CGSize { 30, 30 }));
    EXPECT_EQ(icon->pixelWidth(), 60);
}

std::uint32_t crc32(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

void putBigEndian(std::string& bytes, size_t at, std::uint32_t value, int length)
{
    for (int i = 0; i < length; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * (length - 1 - i)));
}

// A small real PNG whose header claims another size (its checksum made right again).
std::string pngClaiming(std::uint32_t width, std::uint32_t height)
{
    std::string png = UIImagePNGRepresentation(UIImage::imageWithColor(UIColor::redColor(), { 4, 4 }).get());
    // Signature (8), chunk length (4), "IHDR" (4), then width and height.
    putBigEndian(png, 16, width, 4);
    putBigEndian(png, 20, height, 4);
    putBigEndian(png, 29, crc32(std::string_view(png).substr(12, 17)), 4);
    return png;
}

// A small real JPEG whose frame header claims another size.
std::string jpegClaiming(std::uint16_t width, std::uint16_t height)
{
    std::string jpeg = UIImageJPEGRepresentation(UIImage::imageWithColor(UIColor::redColor(), { 8, 8 }).get(), 0.5);
    size_t frame = jpeg.find("\xFF\xC0");
    // Marker (2), length (2), precision (1), then height and width.
    putBigEndian(jpeg, frame + 5, height, 2);
    putBigEndian(jpeg, frame + 7, width, 2);
    return jpeg;
}

// A one-pixel GIF whose screen is as small, but whose frame claims width x height.
std::string gifWithFrameOf(std::uint16_t width, std::uint16_t height)
{
    std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                    "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
                    "D\x01\x00;",
        43);
    size_t descriptor = gif.find(',');
    gif[descriptor + 5] = static_cast<char>(width & 0xFF);
    gif[descriptor + 6] = static_cast<char>(width >> 8);
    gif[descriptor + 7] = static_cast<char>(height & 0xFF);
    gif[descriptor + 8] = static_cast<char>(height >> 8);
    return gif;
}

struct ClaimCase {
    const char* name;
    std::string bytes;
    bool accepted;
};

void PrintTo(const ClaimCase& row, std::ostream* out) { *out << row.name; }

class HeaderClaims : public ImageFiles, public testing::WithParamInterface<ClaimCase> { };

// The header decides before any pixel memory is taken: these files are a few hundred bytes, and
// one claiming 20000 x 20000 pixels would take 1.5 GiB to decode.
TEST_P(HeaderClaims, PicturesOverTheSizeLimitAreRefusedAtTheHeader)
{
    auto& row = GetParam();
    ASSERT_LT(row.bytes.size(), 1000u);
    FileSystem::writeFileAtomically("/pictures/claim.png", row.bytes);
    auto image = UIImage::imageWithContentsOfFile("/pictures/claim.png");
    EXPECT_EQ(image != nullptr, row.accepted);
    EXPECT_EQ(UIImage::imageWithData(row.bytes) != nullptr, row.accepted);
}

INSTANTIATE_TEST_SUITE_P(, HeaderClaims,
    testing::Values(ClaimCase { "PNGTwentyThousandSquare", pngClaiming(20000, 20000), false },
        ClaimCase { "JPEGTwentyThousandSquare", jpegClaiming(20000, 20000), false },
        ClaimCase { "PNGOneSideTooLong", pngClaiming(UIImage::maximumSide + 1, 4), false },
        ClaimCase { "PNGAtTheLimitIsAPicture", pngClaiming(4096, 3072), true },
        ClaimCase { "JPEGPhoneCameraPhotoIsAPicture", jpegClaiming(3024, 4032), true },
        // The GIF decoder sizes each frame by its own descriptor, not by the screen it reports.
        ClaimCase { "GIFFrameFarLargerThanItsScreen", gifWithFrameOf(20000, 11000), false },
        ClaimCase { "GIFOnePixelIsAPicture", gifWithFrameOf(1, 1), true }),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ImageFiles, PixelsAreDecodedAtTheSizeDrawnKeepingThePointSize)
{
    auto photo = UIImage::imageWithColor(UIColor::colorWithRGBA(0.2, 0.6, 0.4, 1), { 2000, 1500 });
    FileSystem::writeFileAtomically("/pictures/photo.jpg", UIImageJPEGRepresentation(photo.get(), 0.9));
    auto read = UIImage::imageWithContentsOfFile("/pictures/photo.jpg");
    ASSERT_TRUE(read);
    auto tile = read->cairoSurfaceForPixelSize(200, 150);
    ASSERT_TRUE(tile);
    EXPECT_EQ(cairo_image_surface_get_width(tile.get()), 200);
    EXPECT_EQ(cairo_image_surface_get_height(tile.get()), 150);
    // Never above the picture's own size, and the picture keeps its size in points.
    auto whole = read->cairoSurfaceForPixelSize(5000, 5000);
    EXPECT_EQ(cairo_image_surface_get_width(whole.get()), 2000);
    EXPECT_EQ(read->size(), (CGSize { 2000, 1500 }));
    expectNear(read->pixelColorAt(1000, 750), UIColor::colorWithRGBA(0.2, 0.6, 0.4, 1), 0.03);
}

#if !defined(__SANITIZE_ADDRESS__)
// The peak resident memory of this process so far, in KiB.
long peakKiB()
{
    std::ifstream status("/proc/self/status");
    long kib = -1;
    for (std::string field; status >> field;)
        if (field == "VmHWM:")
            status >> kib;
    return kib;
}

// A bounded stress test: in a child process of its own, so that the peak is this work's alone.
// The largest picture allowed, in a format that its decoder cannot scale (all of it is decoded),
// shown on a 3x screen; then headers claiming 50000 x 50000 pixels and a 20000 x 11000 frame.
TEST_F(ImageFiles, APictureShownCostsAtMost64MiB)
{
    std::string largest = UIImagePNGRepresentation(
        UIImage::imageWithColor(UIColor::blueColor().colorWithAlphaComponent(0.5), { 4096, 3072 }).get());
    std::string hostile = pngClaiming(50000, 50000);
    ASSERT_FALSE(largest.empty());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long before = peakKiB();
        auto image = UIImage::imageWithData(largest);
        bool shown = image && image->cairoSurfaceForPixelSize(1125, 2436);
        bool refused = !UIImage::imageWithData(hostile) && !UIImage::imageWithData(gifWithFrameOf(20000, 11000));
        long cost = peakKiB() - before;
        _exit(shown && refused && before > 0 && cost <= 64 * 1024 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A bounded stress test, in a child process so that the peak is this work's alone: a photo of
// 8192 x 8192 pixels shown on a 3x screen and stored at its size.
TEST_F(ImageFiles, APhotoOfTheLargestSideCostsAtMost64MiB)
{
    std::string largest = JPEGFixtures::makeJPEG(8192, 8192, [](int x, int y) { return static_cast<unsigned>((x >> 5) << 16 | (y >> 5) << 8 | ((x + y) & 0xFF)); }, { .quality = 60 });
    ASSERT_LE(largest.size(), ReadLimits::pictureFileBytes);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long before = peakKiB();
        bool shown = false, stored = false;
        if (auto image = UIImage::imageWithData(largest))
            shown = image->cairoSurfaceForPixelSize(1125, 2436) != nullptr;
        if (auto image = UIImage::imageWithData(largest))
            stored = image->imageScaledToPixelSize(2436, 2436) != nullptr;
        long cost = peakKiB() - before;
        _exit(shown && stored && before > 0 && cost <= 64 * 1024 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
#endif

struct ModeCase {
    const char* name;
    UIViewContentMode mode;
    CGRect expected;
};
void PrintTo(const ModeCase& row, std::ostream* out) { *out << row.name; }

class ContentModes : public testing::TestWithParam<ModeCase> { };

TEST_P(ContentModes, PlaceAWideImageInASquare)
{
    EXPECT_EQ(UIContentModeRect(GetParam().mode, { 200, 100 }, CGRectMake(0, 0, 100, 100)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(, ContentModes,
    testing::Values(ModeCase { "ScaleToFillStretches", UIViewContentMode::ScaleToFill, CGRectMake(0, 0, 100, 100) },
        ModeCase { "AspectFitLetterboxes", UIViewContentMode::ScaleAspectFit, CGRectMake(0, 25, 100, 50) },
        ModeCase { "AspectFillOverflowsSideways", UIViewContentMode::ScaleAspectFill, CGRectMake(-50, 0, 200, 100) },
        ModeCase { "CenterKeepsTheSize", UIViewContentMode::Center, CGRectMake(-50, 0, 200, 100) }),
    [](const auto& row) { return std::string(row.param.name); });

}
