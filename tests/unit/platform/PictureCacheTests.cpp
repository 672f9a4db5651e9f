#include "platform/foundation/FileSystem.h"
#include "platform/ui/PictureCache.h"
#include "platform/ui/UIImage.h"
#include "tests/unit/TemporaryFolder.h"

#include <cairo.h>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

std::string pngOf(UIColor colour, CGSize size) { return UIImagePNGRepresentation(UIImage::imageWithColor(colour, size).get()); }

// The colour at the middle of a picture decoded for a width x height box.
UIColor colourDrawnAt(const UIImage& image, int width, int height)
{
    auto pixels = image.cairoSurfaceForPixelSize(width, height);
    if (!pixels)
        return UIColor::clearColor();
    auto copy = UIImage::imageWithCairoSurface(cairo_surface_reference(pixels.get()));
    return copy->pixelColorAt(copy->pixelWidth() / 2, copy->pixelHeight() / 2);
}

// Larger than the pictures decoded whole at once, so that the pixels come at the size drawn.
constexpr CGSize pictureSize { 300, 300 };

class PictureCacheFiles : public testing::Test {
protected:
    void SetUp() override
    {
        DeviceRoot::setPath(m_root.path().string());
        PictureCache::shared().clear();
    }
    void TearDown() override
    {
        PictureCache::shared().clear();
        PictureCache::shared().setByteBudget(PictureCache::defaultByteBudget);
    }
    // The cache trusts a file's identity only once its times are older than the file clock's grain.
    static void letFilesSettle() { std::this_thread::sleep_for(FileSystem::recentChangeWindow * 2); }

    TemporaryFolder m_root { "quillmoor-picture-cache-test" };
};

TEST_F(PictureCacheFiles, AnUnchangedFileIsDecodedOncePerSize)
{
    FileSystem::writeFileAtomically("/red.png", pngOf(UIColor::redColor(), pictureSize));
    letFilesSettle();
    auto first = UIImage::imageWithContentsOfFile("/red.png");
    auto second = UIImage::imageWithContentsOfFile("/red.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    auto pixels = first->cairoSurfaceForPixelSize(100, 100);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(cairo_image_surface_get_width(pixels.get()), 100);
    // Another view of the same file at the same size gets the same pixels; another size, its own.
    auto other = UIImage::imageWithContentsOfFile("/red.png");
    EXPECT_EQ(other->cairoSurfaceForPixelSize(100, 100), pixels);
    EXPECT_NE(other->cairoSurfaceForPixelSize(50, 50), pixels);
}

// Each row changes a file that the cache holds decoded, then reads it again at once.
struct Change {
    const char* name;
    void (*apply)(const std::string& bytes);
};

void PrintTo(const Change& row, std::ostream* out) { *out << row.name; }

void replaceAtomically(const std::string& bytes) { FileSystem::writeFileAtomically("/picture.png", bytes); }
void rewriteInPlace(const std::string& bytes)
{
    // Same inode, same length: only the file's times tell the new contents apart.
    std::ofstream out(DeviceRoot::map("/picture.png"), std::ios::binary | std::ios::in | std::ios::out);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class StaleFiles : public PictureCacheFiles, public testing::WithParamInterface<Change> { };

TEST_P(StaleFiles, ARewrittenFileIsNeverShownStale)
{
    std::string red = pngOf(UIColor::redColor(), pictureSize);
    std::string blue = pngOf(UIColor::blueColor(), pictureSize);
    // Trailing bytes after the end of a PNG are ignored: both files get the same length.
    size_t length = std::max(red.size(), blue.size());
    red.resize(length, '\0');
    blue.resize(length, '\0');
    FileSystem::writeFileAtomically("/picture.png", red);
    letFilesSettle();
    auto before = UIImage::imageWithContentsOfFile("/picture.png");
    ASSERT_TRUE(before);
    EXPECT_EQ(colourDrawnAt(*before, 100, 100), UIColor::redColor());

    GetParam().apply(blue);
    auto after = UIImage::imageWithContentsOfFile("/picture.png");
    ASSERT_TRUE(after);
    EXPECT_EQ(colourDrawnAt(*after, 100, 100), UIColor::blueColor());
    // A picture already made keeps what it was made from, as a screen built before the change does.
    EXPECT_EQ(colourDrawnAt(*before, 100, 100), UIColor::redColor());
    // Settled, the new file is the one kept.
    letFilesSettle();
    EXPECT_EQ(colourDrawnAt(*UIImage::imageWithContentsOfFile("/picture.png"), 100, 100), UIColor::blueColor());
}

INSTANTIATE_TEST_SUITE_P(, StaleFiles,
    testing::Values(Change { "ReplacedByRename", replaceAtomically }, Change { "SameSizeRewriteInPlace", rewriteInPlace }),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PictureCacheFiles, ARemovedFileGivesNoPicture)
{
    FileSystem::writeFileAtomically("/gone.png", pngOf(UIColor::redColor(), pictureSize));
    letFilesSettle();
    auto image = UIImage::imageWithContentsOfFile("/gone.png");
    ASSERT_TRUE(image && image->cairoSurfaceForPixelSize(100, 100));
    FileSystem::removeItem("/gone.png");
    EXPECT_EQ(UIImage::imageWithContentsOfFile("/gone.png"), nullptr);
}

TEST_F(PictureCacheFiles, TheByteBudgetEvictsTheLeastRecentlyUsed)
{
    for (auto name : { "/a.png", "/b.png", "/c.png" })
        FileSystem::writeFileAtomically(name, pngOf(UIColor::greenColor(), pictureSize));
    letFilesSettle();
    // Room for the three encoded files and two decodings of 100 x 100 pixels, not three.
    size_t decoded = 100 * 100 * 4;
    PictureCache::shared().setByteBudget(3 * 2000 + 2 * decoded + decoded / 2);
    std::vector<std::shared_ptr<_cairo_surface>> first;
    for (auto name : { "/a.png", "/b.png", "/c.png" })
        first.push_back(UIImage::imageWithContentsOfFile(name)->cairoSurfaceForPixelSize(100, 100));
    EXPECT_LE(PictureCache::shared().byteCount(), PictureCache::shared().byteBudget());
    // A fresh picture of each file asks the cache: c is still there, a has left.
    EXPECT_EQ(UIImage::imageWithContentsOfFile("/c.png")->cairoSurfaceForPixelSize(100, 100), first[2]);
    EXPECT_NE(UIImage::imageWithContentsOfFile("/a.png")->cairoSurfaceForPixelSize(100, 100), first[0]);
    PictureCache::shared().clear();
    EXPECT_EQ(PictureCache::shared().byteCount(), 0u);
}

}
