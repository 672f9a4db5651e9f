/*
 * Tests the static Renderer. A window with one view per drawing feature is rendered once at scale
 * 2 and probed point by point. A label with Chinese text is written as a PNG and read back, and an
 * empty root gives no image. Text measurement tests check that invalid UTF-8 measures like its
 * repaired form, and that kept sizes depend on every bound and attribute.
 */
#include "platform/render/Renderer.h"
#include "platform/ui/CGContext.h"
#include "platform/ui/NSStringDrawing.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"
#include "tests/unit/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <glib.h>

namespace {

namespace fs = std::filesystem;

// A red diagonal from the top left to the bottom right corner, drawn in drawRect:.
struct Diagonal : UIView {
    using UIView::UIView;
    void drawRect(CGContextRef context, CGRect rect) override
    {
        // drawRect must be called with the current graphics context set to the one it receives.
        EXPECT_EQ(UIGraphicsGetCurrentContext(), context);
        CGContextSetLineWidth(context, 4);
        CGContextSetStrokeColorWithColor(context, UIColor::redColor());
        CGContextSetLineJoin(context, CGLineJoin::Round);
        // The stroke runs between the corners of the rect passed in. For this 40 x 40 view at (60,
        // 60), window point (80, 80) is on it and (90, 70) is beside it.
        CGContextMoveToPoint(context, rect.minX(), rect.minY());
        CGContextAddLineToPoint(context, rect.maxX(), rect.maxY());
        CGContextStrokePath(context);
    }
};

// 100 x 100 points, white, with one view per property being checked, each in its own strip.
std::shared_ptr<UIWindow> sampleTree()
{
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 100, 100));
    window->setBackgroundColor(UIColor::whiteColor());
    auto add = [&](CGRect frame, UIColor colour) {
        auto view = std::make_shared<UIView>(frame);
        view->setBackgroundColor(colour);
        window->addSubview(view);
        return view;
    };
    // The top strip: red at x 0 to 20, a hidden blue view that leaves white at 20 to 40, and black
    // at half alpha that reads as mid grey over white.
    add(CGRectMake(0, 0, 20, 20), UIColor::redColor());
    add(CGRectMake(20, 0, 20, 20), UIColor::blueColor())->setHidden(true);
    add(CGRectMake(40, 0, 20, 20), UIColor::blackColor())->setAlpha(0.5);
    // A clipping parent cuts its child off at its edge; a non-clipping one does not.
    auto clipper = add(CGRectMake(60, 0, 10, 10), UIColor::greenColor());
    // The green parent covers 60 to 70; its 20 x 20 blue child would reach 80, 20, so (65, 5) is
    // blue and (75, 15) shows the white window.
    clipper->setClipsToBounds(true);
    auto clipped = std::make_shared<UIView>(CGRectMake(0, 0, 20, 20));
    clipped->setBackgroundColor(UIColor::blueColor());
    clipper->addSubview(clipped);
    auto bordered = add(CGRectMake(0, 20, 40, 40), UIColor::whiteColor());
    // The 2-point border lies inside the edge: (1, 40) is blue and (4, 40) is the white fill.
    bordered->layer().borderWidth = 2;
    bordered->layer().borderColor = UIColor::blueColor();
    auto round = add(CGRectMake(40, 20, 40, 40), UIColor::greenColor());
    // A radius of half the side makes a circle, so local point (2, 2), window (42, 22), falls
    // outside it.
    round->layer().cornerRadius = 20;
    auto picture = std::make_shared<UIImageView>(CGRectMake(0, 60, 40, 40));
    // A 40 x 20 image fitted into 40 x 40 keeps scale 1 and is centred, covering window y 70 to 90
    // with white bands above and below.
    picture->setImage(UIImage::imageWithColor(UIColor::redColor(), { 40, 20 }));
    picture->setContentMode(UIViewContentMode::ScaleAspectFit);
    window->addSubview(picture);
    window->addSubview(std::make_shared<Diagonal>(CGRectMake(60, 60, 40, 40)));
    return window;
}

struct PixelCase {
    const char* name;
    CGPoint point;
    UIColor expected;
};
// gtest prints the case's name instead of its bytes when a check fails.
void PrintTo(const PixelCase& row, std::ostream* out) { *out << row.name; }

class RenderedPixels : public testing::TestWithParam<PixelCase> {
protected:
    // The tree is rendered once for the whole suite and shared by every case through the static
    // image.
    static void SetUpTestSuite()
    {
        auto window = sampleTree();
        s_image = Renderer::render(*window, { .scale = 2, .statusBar = false });
    }
    static void TearDownTestSuite() { s_image.reset(); }
    static std::shared_ptr<UIImage> s_image;
};
std::shared_ptr<UIImage> RenderedPixels::s_image;

TEST_P(RenderedPixels, ShowTheExpectedColour)
{
    ASSERT_TRUE(s_image);
    // Points are doubled to reach pixel coordinates at scale 2, so (10, 10) reads pixel (20, 20).
    UIColor actual = s_image->pixelColorAt(static_cast<int>(GetParam().point.x * 2), static_cast<int>(GetParam().point.y * 2));
    UIColor expected = GetParam().expected;
    // Each channel may be off by 0.02; alpha is not compared.
    EXPECT_NEAR(actual.red, expected.red, 0.02);
    EXPECT_NEAR(actual.green, expected.green, 0.02);
    EXPECT_NEAR(actual.blue, expected.blue, 0.02);
}

// Each case's name becomes its test name, with no prefix.
INSTANTIATE_TEST_SUITE_P(, RenderedPixels,
    testing::Values(PixelCase { "Background", { 10, 10 }, UIColor::redColor() },
        PixelCase { "HiddenViewIsSkipped", { 30, 10 }, UIColor::whiteColor() },
        PixelCase { "HalfAlphaBlends", { 50, 10 }, UIColor::colorWithWhite(0.5, 1) },
        PixelCase { "ChildInsideClip", { 65, 5 }, UIColor::blueColor() },
        PixelCase { "ChildCutOffByClip", { 75, 15 }, UIColor::whiteColor() },
        PixelCase { "BorderInsideTheEdge", { 1, 40 }, UIColor::blueColor() },
        PixelCase { "InsideTheBorder", { 4, 40 }, UIColor::whiteColor() },
        PixelCase { "RoundedCornerIsCut", { 42, 22 }, UIColor::whiteColor() },
        PixelCase { "RoundedMiddleIsFilled", { 60, 40 }, UIColor::greenColor() },
        PixelCase { "AspectFitPicture", { 20, 80 }, UIColor::redColor() },
        PixelCase { "AspectFitLeavesBands", { 20, 65 }, UIColor::whiteColor() },
        PixelCase { "DrawRectLine", { 80, 80 }, UIColor::redColor() },
        PixelCase { "BesideDrawRectLine", { 90, 70 }, UIColor::whiteColor() }),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Renderer, WritesAPNGOfTwiceThePointSize)
{
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 120, 80));
    window->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 120, 40));
    label->setText("请绘制解锁图案");
    label->setTextColor(UIColor::blackColor());
    window->addSubview(label);
    TemporaryFolder folder("quillmoor-render-test");
    fs::path path = folder.path() / "screen.png";
    // At scale 2 the 120 x 80 point window becomes a 240 x 160 pixel PNG.
    ASSERT_TRUE(Renderer::writePNG(*window, path.string(), { .scale = 2, .statusBar = false }));
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), {});
    auto image = UIImage::imageWithData(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 240);
    EXPECT_EQ(image->pixelHeight(), 160);
    // The Chinese text left ink in the label's half and none below it.
    int inkAbove = 0;
    int inkBelow = 0;
    // Dark pixels count as ink. The label covers the top 40 points, which is 80 pixels, so every
    // dark pixel must have y below 80.
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x)
            if (image->pixelColorAt(x, y).red < 0.5)
                ++(y < 80 ? inkAbove : inkBelow);
    EXPECT_GT(inkAbove, 500);
    EXPECT_EQ(inkBelow, 0);
    // Writing into a folder that does not exist must return false rather than succeed.
    EXPECT_FALSE(Renderer::writePNG(*window, "/nonexistent-folder/x.png"));
}

TEST(Renderer, EmptyRootGivesNoPicture)
{
    UIView empty;
    // For this empty root, render returns null rather than an image.
    EXPECT_EQ(Renderer::render(empty), nullptr);
}

}

TEST(TextDrawing, BrokenUTF8MeasuresAsReplacementCharacters)
{
    // A name read from a file may hold any bytes; Pango takes UTF-8 only and would cut such a
    // text short (and warn on stderr at every layout).
    NSTextAttributes attributes;
    // None of these is valid UTF-8 text without a NUL. The explicit length 3 keeps the NUL inside
    // the third string.
    for (auto broken : { std::string("Notes\xff"), std::string("\xe4\xb8"), std::string("a\0b", 3) }) {
        // g_utf8_make_valid gives a newly allocated repaired copy, which the unique_ptr frees with
        // g_free.
        std::unique_ptr<gchar, decltype(&g_free)> valid(g_utf8_make_valid(broken.data(), static_cast<gssize>(broken.size())), g_free);
        CGSize size = NSStringBoundingSize(broken, { 1000, 0 }, attributes);
        CGSize replaced = NSStringBoundingSize(valid.get(), { 1000, 0 }, attributes);
        EXPECT_DOUBLE_EQ(size.width, replaced.width) << broken;
        // The repaired text must be wider than one letter, so the broken text was not measured as
        // cut short.
        EXPECT_GT(replaced.width, NSStringBoundingSize("a", { 1000, 0 }, attributes).width) << broken;
    }
}

TEST(TextDrawing, EverySettingOfAMeasurementCountsAgainAfterItWasKept)
{
    // Sizes are kept per text and settings: a setting left out of that key would hand one
    // label's size to another, whichever was measured first.
    std::string text = "Long press the picture to save it to the album, then scan it.";
    NSTextAttributes wrapping;
    wrapping.numberOfLines = 0;
    wrapping.lineBreakMode = NSLineBreakMode::ByWordWrapping;
    NSTextAttributes oneLine = wrapping;
    oneLine.numberOfLines = 1;
    NSTextAttributes bold = wrapping;
    bold.font = UIFont::boldSystemFontOfSize(17);
    NSTextAttributes larger = wrapping;
    larger.font = UIFont::systemFontOfSize(24);
    struct Request {
        CGSize bounds;
        NSTextAttributes attributes;
    };
    // Each request differs from the first in exactly one setting: width, line count, height bound,
    // font weight, font size, or zero bounds.
    std::vector<Request> requests { { { 200, 0 }, wrapping }, { { 320, 0 }, wrapping }, { { 200, 0 }, oneLine }, { { 200, 40 }, wrapping },
        { { 200, 0 }, bold }, { { 200, 0 }, larger }, { { 0, 0 }, wrapping } };
    std::vector<CGSize> first;
    for (auto& request : requests)
        first.push_back(NSStringBoundingSize(text, request.bounds, request.attributes));
    // Every measurement must differ from the first one, so a kept size reused under a key that
    // lacks that setting would be caught.
    for (size_t i = 1; i < first.size(); ++i)
        EXPECT_NE(first[i], first[0]) << "request " << i;
    // All sizes are measured again in reverse order once every entry exists, and each must still
    // return its own first result.
    for (size_t i = requests.size(); i-- > 0;)
        EXPECT_EQ(NSStringBoundingSize(text, requests[i].bounds, requests[i].attributes), first[i]) << "request " << i;
    // A text too long to be kept measures the same.
    std::string longText(300, 'w');
    // Measured twice, so the second call goes down whatever path this length takes and must agree
    // with the first.
    EXPECT_EQ(NSStringBoundingSize(longText, { 200, 0 }, wrapping), NSStringBoundingSize(longText, { 200, 0 }, wrapping));
}
