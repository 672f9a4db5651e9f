// JPEG photos as cameras and editors write them: sizes of current phones, camera orientations,
// progressive scans, and files whose scans or coefficients would cost far more than they show.
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/ReadLimits.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/UIImage.h"
#include "tests/unit/JPEGFixtures.h"
#include "tests/unit/TemporaryFolder.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using JPEGFixtures::claiming;
using JPEGFixtures::makeJPEG;
using JPEGFixtures::withScans;

unsigned grey(int, int) { return 0x808080; }

class JPEGPhotos : public testing::Test {
protected:
    void SetUp() override
    {
        DeviceRoot::setPath(m_root.path().string());
        FileSystem::createDirectory("/pictures", true);
        SystemLog::setSink([this](std::string_view line) { m_log.emplace_back(line); });
    }
    void TearDown() override { SystemLog::setSink({}); }

    TemporaryFolder m_root { "quillmoor-jpeg-test" };
    std::vector<std::string> m_log;
};

struct ScanCase {
    const char* name;
    std::string bytes;
    bool accepted;
};

void PrintTo(const ScanCase& row, std::ostream* out) { *out << row.name; }

class ScanLimits : public JPEGPhotos, public testing::WithParamInterface<ScanCase> { };

// Scans are counted from the bytes before anything is decoded; a file over the bound is refused
// as an oversized one is, and the refusal is logged once with its reason.
TEST_P(ScanLimits, ScansAndCoefficientsAreCountedBeforeDecoding)
{
    auto& row = GetParam();
    FileSystem::writeFileAtomically("/pictures/photo.jpg", row.bytes);
    auto image = UIImage::imageWithContentsOfFile("/pictures/photo.jpg");
    ASSERT_EQ(image != nullptr, row.accepted);
    EXPECT_EQ(UIImage::imageWithData(row.bytes) != nullptr, row.accepted);
    if (image) {
        auto pixels = image->cairoSurfaceForPixelSize(64, 48);
        EXPECT_NE(pixels, nullptr);
        EXPECT_TRUE(m_log.empty());
        return;
    }
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_TRUE(m_log[0].starts_with("refused picture /pictures/photo.jpg: ")) << m_log[0];
    // Met again (a lock screen built again), it is not logged again.
    EXPECT_EQ(UIImage::imageWithContentsOfFile("/pictures/photo.jpg"), nullptr);
    EXPECT_EQ(m_log.size(), 1u);
}

const std::string progressive = makeJPEG(640, 480, grey, { .progressive = true });
const std::string baseline = makeJPEG(640, 480, grey);

INSTANTIATE_TEST_SUITE_P(, ScanLimits,
    // libjpeg's script has ten scans; each repeat of its last (a refinement of every luma
    // coefficient) adds most of a decode.
    testing::Values(ScanCase { "ProgressiveAsWritten", progressive, true },
        ScanCase { "ProgressiveWithTwoScansRepeated", withScans(progressive, 12), true },
        ScanCase { "ProgressiveWithThreeScansRepeated", withScans(progressive, 13), false },
        ScanCase { "ProgressiveOfTwoThousandScans", withScans(progressive, 2000), false },
        ScanCase { "BaselineRepeatingItsScan", withScans(baseline, 300), false },
        // 48 megapixels in one scan decode a row at a time; as a progressive file they would
        // keep 100 MiB of coefficients whatever size they are shown at.
        ScanCase { "Baseline48Megapixels", claiming(baseline, 8064, 6048), true },
        ScanCase { "Progressive48Megapixels", claiming(progressive, 8064, 6048), false },
        ScanCase { "Progressive12Megapixels", claiming(progressive, 4032, 3024), true },
        ScanCase { "BaselineOneSideOverTheLimit", claiming(baseline, ReadLimits::pictureSide + 1, 100), false }),
    [](const auto& row) { return std::string(row.param.name); });

struct OrientationCase {
    int orientation;
    // The colours that land in the top-left and top-right corners of the picture shown.
    unsigned topLeft, topRight;
};

void PrintTo(const OrientationCase& row, std::ostream* out) { *out << "orientation " << row.orientation; }

class Orientations : public JPEGPhotos, public testing::WithParamInterface<OrientationCase> { };

// A photo is stored as the sensor saw it, with the camera's orientation beside it; it is shown
// turned and flipped as the orientation says, decoded small or large.
TEST_P(Orientations, PhotosAreShownUpright)
{
    auto& row = GetParam();
    // Red, green / blue, white quadrants, 64 x 32 pixels (small: decoded at once) and
    // 640 x 320 (decoded when drawn, scaled).
    for (int scale : { 1, 10 }) {
        auto quadrants = [scale](int x, int y) -> unsigned {
            bool right = x >= 32 * scale, bottom = y >= 16 * scale;
            return bottom ? (right ? 0xFFFFFF : 0x0000FF) : (right ? 0x00FF00 : 0xFF0000);
        };
        auto image = UIImage::imageWithData(makeJPEG(64 * scale, 32 * scale, quadrants, { .orientation = row.orientation }));
        ASSERT_NE(image, nullptr);
        bool quarter = row.orientation >= 5;
        EXPECT_EQ(image->pixelWidth(), (quarter ? 32 : 64) * scale);
        EXPECT_EQ(image->pixelHeight(), (quarter ? 64 : 32) * scale);
        auto pixels = image->cairoSurfaceForPixelSize(image->pixelWidth() / scale, image->pixelHeight() / scale);
        ASSERT_NE(pixels, nullptr);
        cairo_surface_flush(pixels.get());
        int width = cairo_image_surface_get_width(pixels.get());
        auto at = [&](int x, int y) {
            auto* data = cairo_image_surface_get_data(pixels.get());
            std::uint32_t p = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * cairo_image_surface_get_stride(pixels.get()))[x];
            // Each channel to full or none: JPEG blurs colours a little.
            return (p >> 16 & 0xFF) / 128 * 0xFF0000 | (p >> 8 & 0xFF) / 128 * 0xFF00 | (p & 0xFF) / 128 * 0xFF;
        };
        EXPECT_EQ(at(1, 1), row.topLeft) << "orientation " << row.orientation << " at scale " << scale;
        EXPECT_EQ(at(width - 2, 1), row.topRight) << "orientation " << row.orientation << " at scale " << scale;
    }
}

INSTANTIATE_TEST_SUITE_P(, Orientations,
    testing::Values(OrientationCase { 1, 0xFF0000, 0x00FF00 }, OrientationCase { 2, 0x00FF00, 0xFF0000 },
        OrientationCase { 3, 0xFFFFFF, 0x0000FF }, OrientationCase { 4, 0x0000FF, 0xFFFFFF },
        OrientationCase { 5, 0xFF0000, 0x0000FF }, OrientationCase { 6, 0x0000FF, 0xFF0000 },
        OrientationCase { 7, 0xFFFFFF, 0x00FF00 }, OrientationCase { 8, 0x00FF00, 0xFFFFFF }),
    [](const auto& row) { return "Orientation" + std::to_string(row.param.orientation); });

TEST_F(JPEGPhotos, ALargePhotoIsStoredScaledWithoutDecodingItWhole)
{
    // 8064 x 6048 at its own size is over what may be decoded at once: only smaller copies.
    auto image = UIImage::imageWithData(makeJPEG(8064, 6048, grey, { .quality = 50 }));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->cairoSurface(), nullptr);
    auto scaled = image->imageScaledToPixelSize(1779, 1334);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->pixelWidth(), 1779);
    EXPECT_EQ(scaled->pixelHeight(), 1334);
    EXPECT_FALSE(UIImageJPEGRepresentation(scaled.get(), 1.0).empty());
}


}
