/*
 * Tests picture decoding and encoding under a private device root. Missing, empty, truncated and
 * non-picture files must give no image, and a table of byte strings is decoded or refused by
 * format. PNG and JPEG round trips must keep size and colour, and an @2x name must halve the point
 * size. UIContentModeRect must place a 200 by 100 image in a 100 point square under four content
 * modes.
 */
#include "platform/foundation/FileSystem.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "tests/unit/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

// A device root of its own with a few picture files in it.
class ImageFiles : public testing::Test {
protected:
    // m_root is built before SetUp runs, so its folder exists when device paths such as /pictures
    // are mapped into it.
    void SetUp() override
    {
        DeviceRoot::setPath(m_root.path().string());
        FileSystem::createDirectory("/pictures", true);
    }

    // Alpha is compared too, so a translucent pixel read back as opaque fails.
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
    // Half of a real 8 by 8 PNG: it begins like a picture but stops partway.
    FileSystem::writeFileAtomically("/pictures/truncated.png", png.substr(0, png.size() / 2));
    // The last path is the folder itself; streaming the path into the expectation names whichever
    // case fails.
    for (auto path : { "/pictures/missing.png", "/pictures/garbage.png", "/pictures/empty.png", "/pictures/truncated.png", "/pictures" })
        EXPECT_EQ(UIImage::imageWithContentsOfFile(path), nullptr) << path;
    EXPECT_EQ(UIImage::imageWithData(""), nullptr);
}

struct PictureBytes {
    const char* name;
    // Built with an explicit length because the literals hold NUL bytes, which would otherwise end
    // the string early; the length must match the literal's byte count.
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
    // Rows with width 0 only check that decoding is refused.
    if (GetParam().width == 0) {
        EXPECT_EQ(image, nullptr);
        return;
    }
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), GetParam().width);
}

// Each row's name becomes its test name through the lambda at the end.
INSTANTIATE_TEST_SUITE_P(UIImage, PictureFormats,
    testing::Values(PictureBytes { "gif", std::string("GIF89a\x02\x00\x02\x00\x80\x00\x00\xff\x00\x00\x00\x00\xff,\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x02\x44\x01\x00;", 35), 2 },
        PictureBytes { "bmp",
            std::string("BMF\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x20\0\0\0\0\0\x10\0\0\0\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0"
                        "\0\0\xff\0\0\0\xff\0\xff\0\0\0\xff\0\0\0", 70),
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
    // Pixel (5, 2) is the last of a 6 by 3 picture; a tolerance of 0.01 allows about two and a
    // half steps of 255.
    expectNear(readRed->pixelColorAt(5, 2), UIColor::redColor(), 0.01);
    expectNear(readBlue->pixelColorAt(0, 0), UIColor::blueColor().colorWithAlphaComponent(0.5), 0.01);
    // Column 6 is one past the right edge, so this reads outside the picture and must give the
    // clear colour.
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
    // JPEG is lossy, so the colour gets a wider tolerance here, 0.03, than the PNG checks do.
    expectNear(read->pixelColorAt(20, 15), UIColor::colorWithRGBA(0.2, 0.6, 0.4, 1), 0.03);
    EXPECT_LE(UIImageJPEGRepresentation(picture.get(), 0.1).size(), jpeg.size());
    // A null image encodes to an empty string rather than failing.
    EXPECT_TRUE(UIImageJPEGRepresentation(nullptr, 1).empty());
}

TEST_F(ImageFiles, DoubleScaleNameHalvesThePointSize)
{
    FileSystem::writeFileAtomically("/pictures/icon@2x.png", UIImagePNGRepresentation(UIImage::imageWithColor(UIColor::redColor(), { 60, 60 }).get()));
    auto icon = UIImage::imageWithContentsOfFile("/pictures/icon@2x.png");
    ASSERT_TRUE(icon);
    // 60 pixels at scale 2 give 30 points.
    EXPECT_EQ(icon->scale(), 2);
    EXPECT_EQ(icon->size(), (CGSize { 30, 30 }));
    EXPECT_EQ(icon->pixelWidth(), 60);
}

struct ModeCase {
    const char* name;
    UIViewContentMode mode;
    CGRect expected;
};

class ContentModes : public testing::TestWithParam<ModeCase> { };

TEST_P(ContentModes, PlaceAWideImageInASquare)
{
    // Aspect fit scales by min(100/200, 100/100) = 0.5 to 100 by 50, centred at y = 25. Aspect
    // fill scales by the max, 1, to 200 by 100 at x = (100 − 200) / 2 = −50. Center keeps 200 by
    // 100, so it lands where aspect fill does.
    EXPECT_EQ(UIContentModeRect(GetParam().mode, { 200, 100 }, CGRectMake(0, 0, 100, 100)), GetParam().expected);
}

// The prefix is empty, so each instance takes its case name alone.
INSTANTIATE_TEST_SUITE_P(, ContentModes,
    testing::Values(ModeCase { "ScaleToFillStretches", UIViewContentMode::ScaleToFill, CGRectMake(0, 0, 100, 100) },
        ModeCase { "AspectFitLetterboxes", UIViewContentMode::ScaleAspectFit, CGRectMake(0, 25, 100, 50) },
        ModeCase { "AspectFillOverflowsSideways", UIViewContentMode::ScaleAspectFill, CGRectMake(-50, 0, 200, 100) },
        ModeCase { "CenterKeepsTheSize", UIViewContentMode::Center, CGRectMake(-50, 0, 200, 100) }),
    [](const auto& row) { return std::string(row.param.name); });

}
