/*
 * Checks the Renderer's incremental frames against whole redraws of the same view tree. A small
 * lock-screen-like scene is changed step by step. Each frame may redraw no more pixels than its
 * step allows, and it must match a fresh Renderer::render pixel for pixel. A second test checks
 * that resizing the window damages the whole new size, and that a zero-width window gives no frame
 * and no damage.
 */
#include "platform/render/Renderer.h"
#include "platform/ui/CGContext.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"
#include "tests/unit/PixelDifference.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A line through points, as a drawing grid keeps it: each new point asks to redraw only the
// box round the new stretch.
struct Polyline : UIView {
    using UIView::UIView;
    void addPoint(CGPoint p)
    {
        // The first point damages only a zero-size box at itself. Later points take the union of
        // tiny boxes at the previous and the new point, grown by 4 on every side to cover the
        // 6-wide stroke. For example, (22, 52) then (72, 52) gives x 18 to 76.01 and y 48 to
        // 56.01.
        CGRect box { p, {} };
        if (!points.empty())
            box = CGRectUnion({ points.back(), { 0.01, 0.01 } }, { p, { 0.01, 0.01 } });
        points.push_back(p);
        setNeedsDisplayInRect(CGRectInset(box, -4, -4));
    }
    void drawRect(CGContextRef context, CGRect) override
    {
        // One point has no segment, so the first addPoint draws nothing although it marks a box.
        if (points.size() < 2)
            return;
        CGContextSetLineWidth(context, 6);
        CGContextSetStrokeColorWithColor(context, UIColor::colorWithRGBA(0.1, 0.6, 0.9, 0.8));
        CGContextSetLineJoin(context, CGLineJoin::Round);
        CGContextMoveToPoint(context, points[0].x, points[0].y);
        for (size_t i = 1; i < points.size(); ++i)
            CGContextAddLineToPoint(context, points[i].x, points[i].y);
        CGContextStrokePath(context);
    }
    std::vector<CGPoint> points;
};

// A picture with detail, so that scaling it shows.
std::shared_ptr<UIImage> stripes(double width, double height)
{
    auto tree = std::make_shared<UIView>(CGRectMake(0, 0, width, height));
    tree->setBackgroundColor(UIColor::whiteColor());
    for (int i = 0; i < 12; ++i) {
        // For a width of 400, a stripe 13.3 wide starts every 33.3 points, with its colour moving
        // from blue toward red.
        auto stripe = std::make_shared<UIView>(CGRectMake(i * width / 12, 0, width / 30, height));
        stripe->setBackgroundColor(UIColor::colorWithRGBA(i / 12.0, 0.5, 1 - i / 12.0, 1));
        tree->addSubview(stripe);
    }
    return Renderer::render(*tree, { .scale = 1, .statusBar = false });
}

// A lock screen in small: a picture scaled to the screen, a veil that draws the line, dots,
// a text; beside it a fading group and a parent whose child reaches out of it.
struct Scene {
    Scene()
    {
        window->setBackgroundColor(UIColor::whiteColor());
        background->setImage(stripes(400, 600));
        window->addSubview(background);
        veil->setBackgroundColor(UIColor::colorWithWhite(1, 0.5));
        // The veil is 130 points high in a 150-point window, so strokes and children past its edge
        // are cut off.
        veil->setClipsToBounds(true);
        window->addSubview(veil);
        auto normal = UIImage::imageWithColor(UIColor::grayColor(), { 24, 24 }, 2);
        auto selected = UIImage::imageWithColor(UIColor::blueColor(), { 24, 24 }, 2);
        for (int i = 0; i < 4; ++i) {
            auto dot = UIButton::buttonWithType(UIButtonType::Custom);
            // Two columns and two rows put the dots at (10, 40), (60, 40), (10, 90) and (60, 90).
            // The line's points (22, 52) and (72, 52) are the centres of dots 0 and 1.
            dot->setFrame(CGRectMake(10 + (i % 2) * 50, 40 + (i / 2) * 50, 24, 24));
            dot->setBackgroundImage(normal, UIControlState::Normal);
            dot->setBackgroundImage(selected, UIControlState::Selected);
            veil->addSubview(dot);
            dots.push_back(dot);
        }
        label->setText("Draw 請 pattern");
        veil->addSubview(label);
        group->setBackgroundColor(UIColor::redColor());
        auto inner = std::make_shared<UIView>(CGRectMake(5, 5, 10, 10));
        inner->setBackgroundColor(UIColor::blueColor());
        group->addSubview(inner);
        window->addSubview(group);
        // The child sits at x 25 to 35, outside its 20-wide parent, which does not clip it; moving
        // it needs damage outside the parent's box.
        reaching->addSubview(child);
        child->setBackgroundColor(UIColor::greenColor());
        window->addSubview(reaching);
    }

    std::shared_ptr<UIWindow> window { std::make_shared<UIWindow>(CGRectMake(0, 0, 100, 150)) };
    std::shared_ptr<UIImageView> background { std::make_shared<UIImageView>(CGRectMake(0, 0, 100, 150)) };
    std::shared_ptr<Polyline> veil { std::make_shared<Polyline>(CGRectMake(0, 0, 100, 130)) };
    std::vector<std::shared_ptr<UIButton>> dots;
    std::shared_ptr<UILabel> label { std::make_shared<UILabel>(CGRectMake(5, 5, 90, 20)) };
    // Group and reaching sit below the veil, at y 130, over the part of the background the veil
    // does not cover.
    std::shared_ptr<UIView> group { std::make_shared<UIView>(CGRectMake(60, 130, 30, 20)) };
    std::shared_ptr<UIView> reaching { std::make_shared<UIView>(CGRectMake(0, 130, 20, 20)) };
    std::shared_ptr<UIView> child { std::make_shared<UIView>(CGRectMake(25, 5, 10, 10)) };
};

// Every change is drawn by a frame exactly as a whole redraw of the tree draws it: the frame
// redraws the damage, and the still layers it paints from hold the same pixels.
TEST(RendererFrames, EachFrameMatchesAWholeRedraw)
{
    Scene scene;
    Renderer renderer;
    ASSERT_TRUE(renderer.renderFrame(*scene.window));
    // The renderer draws at scale 2: 100 x 150 points give 200 x 300 pixels, all of them damaged
    // on the first frame.
    EXPECT_EQ(damagedPixels(renderer), 200L * 300) << "the first frame draws everything";

    const long all = 200L * 300;
    // Budgets: no change must damage nothing, moving the veil or swapping the background may
    // redraw everything, and every other step stays within a tenth or a fifth of the picture.
    const struct {
        const char* name;
        std::function<void(Scene&)> change;
        // The most of the picture the frame may redraw.
        long maxDamage;
    } steps[] = {
        { "nothing changed", [](Scene&) {}, 0 },
        { "the line starts", [](Scene& s) { s.veil->addPoint({ 22, 52 }); }, all / 10 },
        { "the line grows to the next dot", [](Scene& s) { s.veil->addPoint({ 72, 52 }); }, all / 5 },
        { "a dot is selected", [](Scene& s) { s.dots[1]->setSelected(true); }, all / 10 },
        { "the line runs on to the finger", [](Scene& s) { s.veil->addPoint({ 60, 100.5 }); }, all / 5 },
        { "the text changes", [](Scene& s) { s.label->setText("Password error"); }, all / 5 },
        { "a dot moves half a point", [](Scene& s) { s.dots[3]->setCenter({ 72.5, 102.25 }); }, all / 10 },
        { "the veil's parent part moves, its dots kept", [](Scene& s) { s.veil->setFrame(CGRectMake(0.5, 0, 100, 130)); }, all },
        { "a dot is hidden", [](Scene& s) { s.dots[0]->setHidden(true); }, all / 10 },
        { "and shown again", [](Scene& s) { s.dots[0]->setHidden(false); }, all / 10 },
        { "a group fades", [](Scene& s) { s.group->setAlpha(0.4); }, all / 5 },
        { "a child reaching out of its parent moves", [](Scene& s) { s.child->setFrame(CGRectMake(40, -10, 10, 10)); }, all / 5 },
        { "a view is removed", [](Scene& s) { s.label->removeFromSuperview(); }, all / 5 },
        { "a view comes on top", [](Scene& s) { s.window->addSubview(s.label); }, all / 5 },
        { "the background picture changes",
            [](Scene& s) { s.background->setImage(UIImage::imageWithColor(UIColor::orangeColor(), { 300, 300 })); }, all },
        { "a layer's look changes", [](Scene& s) { s.group->layer().cornerRadius = 6; }, all / 5 },
    };
    // Steps change one scene in order, each on top of the last. Any damage that misses a changed
    // area, or a reused layer with stale pixels, shows up as differing pixels against the whole
    // redraw.
    for (auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(scene);
        ASSERT_TRUE(renderer.renderFrame(*scene.window));
        EXPECT_LE(damagedPixels(renderer), step.maxDamage);
        auto whole = Renderer::render(*scene.window);
        ASSERT_TRUE(whole);
        EXPECT_EQ(differingPixels(*renderer.frameImage(), *whole), 0);
    }
    // A positive byte count shows that unchanged subtrees came from kept layers rather than being
    // redrawn each frame.
    EXPECT_GT(renderer.cachedLayerBytes(), 0u) << "still subtrees were painted from layers";
}

TEST(RendererFrames, ANewSizeRedrawsEverything)
{
    Scene scene;
    Renderer renderer;
    ASSERT_TRUE(renderer.renderFrame(*scene.window));
    // Widening to 120 points makes a 240 x 300 pixel frame, damaged as one rect.
    scene.window->setFrame(CGRectMake(0, 0, 120, 150));
    ASSERT_TRUE(renderer.renderFrame(*scene.window));
    EXPECT_EQ(renderer.damagedRects(), (std::vector<Renderer::PixelRect> { { 0, 0, 240, 300 } }));
    EXPECT_EQ(differingPixels(*renderer.frameImage(), *Renderer::render(*scene.window)), 0);

    // A zero-width window leaves no surface, so renderFrame fails and reports no damaged rects.
    scene.window->setFrame(CGRectMake(0, 0, 0, 150));
    EXPECT_FALSE(renderer.renderFrame(*scene.window)) << "nothing to draw on";
    EXPECT_TRUE(renderer.damagedRects().empty());
}

}
