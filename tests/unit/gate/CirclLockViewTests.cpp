/*
 * Tests the pattern grid CirclLockView and its controller CirclLockViewController on the 375 x 667
 * window that LockScreenFixture provides. The grid tests drive simulated touches through the
 * window. They capture the string the grid's completion block reports, and how many dots were
 * still selected when it ran. They also compare incremental frames against a whole redraw. The
 * check tests embed the controller in a parent view controller, as the launch gate does. They
 * write a store, draw, and record the pass or fail each completion reports, and that completion
 * takes the screen away.
 */
#include "tests/unit/LockScreenFixture.h"
#include "tests/unit/PixelDifference.h"

#include "shared/CirclLockView.h"
#include "shared/CirclLockViewController.h"
#include "sim/KnownDevicePaths.h"

#include <optional>

namespace {

class CirclLockViewTest : public LockScreenFixture {
protected:
    // The completion block records the drawn pattern and the selection size at the moment it runs,
    // so tests can tell what the grid held before its owner heard of the drawing.
    void SetUp() override
    {
        LockScreenFixture::SetUp();
        grid = std::make_shared<CirclLockView>(window->bounds());
        window->addSubview(grid);
        grid->setCompleteBlock([this](const std::string& text) {
            drawn = text;
            selectedDuringCallback = grid->selectedCircleArray().size();
        });
    }

    // The centre of dot n on a 375 x 667 screen: columns 32, 153, 275 and rows 120, 281, 443.
    static CGPoint centre(int n)
    {
        // Each dot is a 68 point square with its origin here. For example, centre(5) is (153 + 34,
        // 281 + 34) = (187, 315).
        const double xs[] = { 32, 153, 275 };
        const double ys[] = { 120, 281, 443 };
        return { xs[(n - 1) % 3] + 34, ys[(n - 1) / 3] + 34 };
    }

    std::optional<std::string> drag(std::vector<CGPoint> points)
    {
        // Cleared first so that a drag which completes no drawing yields nullopt rather than the
        // previous drag's result.
        drawn.reset();
        window->drag(points);
        return drawn;
    }

    std::shared_ptr<CirclLockView> grid;
    std::optional<std::string> drawn;
    // Starts at 99 rather than 0, so that expecting 0 fails when the completion never ran.
    size_t selectedDuringCallback { 99 };
};

TEST_F(CirclLockViewTest, HitTestTakesTheWholeSquareOfADot)
{
    // Dot 1's square spans x 32 to 100, so x 100 lies outside: the far edge is exclusive. The
    // point 153 + 67.5 is still inside dot 5's square, although it is outside the round image.
    const struct {
        const char* name;
        CGPoint point;
        std::optional<std::string> pattern;
    } cases[] = {
        { "centre of the middle dot", centre(5), "5" },
        { "top-left corner of dot 1 is inside", { 32, 120 }, "1" },
        { "a corner of the square outside the round image", { 153 + 67.5, 281 + 67.5 }, "5" },
        { "right edge of dot 1 lies outside", { 100, 150 }, std::nullopt },
        { "between two columns", { 120, 150 }, std::nullopt },
        { "between two rows", { 187, 230 }, std::nullopt },
        { "on the notice line", { 187, 60 }, std::nullopt },
    };
    for (const auto& row : cases)
        EXPECT_EQ(drag({ row.point }), row.pattern) << row.name;
}

TEST_F(CirclLockViewTest, OnlyDotsUnderAReportedTouchJoinThePattern)
{
    // y 100 is above the top row, whose squares start at y 120.
    CGPoint aboveRow { 0, 100 };
    const struct {
        const char* name;
        std::vector<CGPoint> points;
        // The row case works because (150, 154) lies just left of dot 2's square, which starts at
        // x 153, and (190, 154) lies inside it. Only a reported touch point inside a square
        // selects that dot.
        std::optional<std::string> pattern;
    } cases[] = {
        { "left column then bottom row", { centre(1), centre(4), centre(7), centre(8), centre(9) }, "14789" },
        { "returning to a dot adds nothing", { centre(1), centre(2), centre(5), centre(2), centre(3) }, "1253" },
        { "a jump past dot 2 does not fill it in", { centre(1), centre(3) }, "13" },
        { "an arc above the top row", { centre(1), { 187, aboveRow.y }, centre(3) }, "13" },
        { "along the row through dot 2", { centre(1), { 150, 154 }, { 190, 154 }, centre(3) }, "123" },
        { "a touch that never enters a dot", { { 120, 200 }, { 130, 230 } }, std::nullopt },
        { "no rule on neighbours", { centre(9), centre(1) }, "91" },
    };
    for (const auto& row : cases)
        EXPECT_EQ(drag(row.points), row.pattern) << row.name;
}

TEST_F(CirclLockViewTest, TheGridIsIdleBeforeItsOwnerHearsOfTheDrawing)
{
    // The last point (250, 160) lies in no dot, since dot 3 starts at x 275. The drawing ends on
    // empty space and still reports "12".
    drag({ centre(1), centre(2), { 250, 160 } });
    EXPECT_EQ(drawn, "12");
    EXPECT_EQ(selectedDuringCallback, 0u);
    for (auto& dot : grid->circleArray())
        EXPECT_FALSE(dot->isSelected());
}

TEST_F(CirclLockViewTest, DraggingOverCancelNeitherCancelsNorAddsADot)
{
    // On this screen the cancel button sits around (187, 582), below dot 8's square, which ends at
    // y 511. Dragging across the button must not fire it; only a tap does.
    int cancels = 0;
    grid->setCancleBlock([&] { ++cancels; });
    EXPECT_EQ(drag({ centre(8), { 187, 540 }, { 187, 582 } }), "8");
    EXPECT_EQ(cancels, 0);
    window->tap({ 187, 582 });
    EXPECT_EQ(cancels, 1);
}

TEST_F(CirclLockViewTest, TheLineRunsThroughTheDotsToTheFinger)
{
    // The finger leaves the grid after dot 5. While the drawing lasts, nowPoint follows the
    // finger, so the line can run on past the last dot.
    window->sendTouch(UITouchPhase::Began, centre(1));
    window->sendTouch(UITouchPhase::Moved, centre(5));
    window->sendTouch(UITouchPhase::Moved, { 300, 600 });
    EXPECT_TRUE(grid->isDrawing());
    ASSERT_EQ(grid->selectedCircleArray().size(), 2u);
    EXPECT_EQ(grid->nowPoint(), CGPointMake(300, 600));
    window->sendTouch(UITouchPhase::Ended, { 300, 600 });
    EXPECT_EQ(drawn, "15");
}

// A window shows every step of the finger: each frame redraws the line's last stretch and the
// dot just touched, not the screen, and still draws what a whole redraw draws.
TEST_F(CirclLockViewTest, AFrameWhileTheFingerMovesRedrawsOnlyTheLinesLastStretch)
{
    Renderer renderer;
    ASSERT_TRUE(renderer.renderFrame(*window));
    window->sendTouch(UITouchPhase::Began, centre(1));
    renderer.renderFrame(*window);
    // The screen in pixels at scale 2: 375 x 667 points. Each frame must damage under a tenth of
    // it.
    const long screen = 750L * 1334;
    for (int dot : { 2, 5 }) {
        CGPoint from = grid->nowPoint(), to = centre(dot);
        for (int i = 1; i <= 12; ++i) {
            // Twelve equal steps from wherever the line ends now to the next dot's centre, each
            // one rendered and measured.
            window->sendTouch(UITouchPhase::Moved, { from.x + (to.x - from.x) * i / 12, from.y + (to.y - from.y) * i / 12 });
            ASSERT_TRUE(renderer.renderFrame(*window));
            EXPECT_LT(damagedPixels(renderer), screen / 10) << "towards dot " << dot << ", step " << i;
        }
    }
    EXPECT_EQ(grid->selectedCircleArray().size(), 3u);
    // After all the partial frames, the accumulated image must match a fresh full render pixel for
    // pixel.
    EXPECT_EQ(differingPixels(*renderer.frameImage(), *Renderer::render(*window)), 0);
    window->sendTouch(UITouchPhase::Ended, centre(5));
    ASSERT_TRUE(renderer.renderFrame(*window));
    EXPECT_EQ(differingPixels(*renderer.frameImage(), *Renderer::render(*window)), 0) << "the line and the dots are gone";
}

// The finger stops anywhere between dots, and turns back: each frame shows the line's last
// stretch where the finger is now and nowhere else, as a whole redraw does, in the line's blue.
TEST_F(CirclLockViewTest, AFrameBetweenDotsDrawsTheLastStretchAsAWholeRedraw)
{
    // A black background gives the blend check below a known colour under the veil.
    window->setBackgroundColor(UIColor::blackColor());
    Renderer renderer;
    ASSERT_TRUE(renderer.renderFrame(*window));
    // The frame before any touch, kept to read the colour under the line later.
    auto untouched = renderer.frameImage();
    window->sendTouch(UITouchPhase::Began, centre(1));
    ASSERT_TRUE(renderer.renderFrame(*window));
    const struct {
        const char* name;
        CGPoint finger;
    } steps[] = {
        { "a third of the way to dot 2", { 106, 154 } },
        { "two thirds of the way", { 146, 160 } },
        { "on dot 2", centre(2) },
        { "off the grid, below and right", { 240, 230 } },
        { "back towards dot 2", { 205, 190 } },
        { "on between dots 2 and 6", { 250, 250 } },
        { "far to the left", { 10, 600 } },
    };
    for (const auto& step : steps) {
        window->sendTouch(UITouchPhase::Moved, step.finger);
        ASSERT_TRUE(renderer.renderFrame(*window));
        EXPECT_EQ(differingPixels(*renderer.frameImage(), *Renderer::render(*window)), 0) << step.name;
    }

    // Halfway between dots 1 and 2 the line lies over the veil alone: its colour over it.
    const UIColor line = UIColor::colorWithRed(18 / 255.0, 150 / 255.0, 219 / 255.0, 0.8);
    // Pixel coordinates at scale 2. The midpoint x is (66 + 187) / 2 = 126.5, so x = 253. The row
    // y is 154, so y = 308. The stroked pixel must equal the line colour blended at alpha 0.8 over
    // that pixel.
    const int x = static_cast<int>((centre(1).x + centre(2).x) / 2 * 2), y = static_cast<int>(centre(1).y * 2);
    UIColor under = untouched->pixelColorAt(x, y), stroked = renderer.frameImage()->pixelColorAt(x, y);
    EXPECT_NEAR(stroked.red, line.red * line.alpha + under.red * (1 - line.alpha), 2 / 255.0);
    EXPECT_NEAR(stroked.green, line.green * line.alpha + under.green * (1 - line.alpha), 2 / 255.0);
    EXPECT_NEAR(stroked.blue, line.blue * line.alpha + under.blue * (1 - line.alpha), 2 / 255.0);
    window->sendTouch(UITouchPhase::Ended, { 10, 600 });
}

TEST_F(CirclLockViewTest, ErrorDisplayShowsTheDotsForOneSecond)
{
    // The wrong colour lasts one second. At 0.9 seconds it still shows; at 1.0 it is gone and the
    // selection is empty.
    grid->showErrorCircles("123");
    EXPECT_TRUE(grid->isWrongColor());
    ASSERT_EQ(grid->selectedCircleArray().size(), 3u);
    for (int n : { 1, 2, 3 })
        EXPECT_TRUE(grid->circleArray()[n - 1]->isSelected()) << n;
    advanceClock(0.9);
    EXPECT_TRUE(grid->isWrongColor());
    advanceClock(0.1);
    EXPECT_FALSE(grid->isWrongColor());
    EXPECT_TRUE(grid->selectedCircleArray().empty());
}

TEST_F(CirclLockViewTest, ErrorDisplaySkipsWhatNamesNoDot)
{
    // The literal is split so the hex escape ends before the following 9s. Only characters that
    // name a dot select one, and a repeated 9 adds nothing, leaving the single dot tagged 10009.
    grid->showErrorCircles("0a9\xE5"
                           "99");
    ASSERT_EQ(grid->selectedCircleArray().size(), 1u);
    EXPECT_EQ(grid->selectedCircleArray()[0]->tag(), 10009);
}

TEST_F(CirclLockViewTest, ATouchEndsTheErrorDisplayAtOnce)
{
    // A new drawing clears the error colour at once. When the error timer fires later, it has
    // nothing left to clear.
    grid->showErrorCircles("789");
    EXPECT_EQ(drag({ centre(5) }), "5");
    EXPECT_FALSE(grid->isWrongColor());
    // The timer that fires later finds nothing left to clear.
    advanceClock(1);
    EXPECT_TRUE(grid->selectedCircleArray().empty());
}

TEST_F(CirclLockViewTest, TheTimerLeavesADrawingUnderWayAlone)
{
    grid->showErrorCircles("1");
    // The touch begins outside any dot and then enters dot 2. The error timer firing during the
    // drawing must not drop the dot just selected.
    window->sendTouch(UITouchPhase::Began, { 120, 200 });
    window->sendTouch(UITouchPhase::Moved, centre(2));
    advanceClock(1);
    EXPECT_EQ(grid->selectedCircleArray().size(), 1u);
    window->sendTouch(UITouchPhase::Ended, centre(2));
    EXPECT_EQ(drawn, "2");
}

TEST_F(CirclLockViewTest, TallScreensLowerTheGridAndNotice)
{
    // On an 812 point tall screen, the grid drops 34 points (dot 5 at y 315 instead of 281), and
    // the notice and cancel button move down too.
    useScreen({ 375, 812 });
    auto tall = std::make_shared<CirclLockView>(window->bounds());
    EXPECT_EQ(tall->circleArray()[4]->frame(), CGRectMake(153, 315, 68, 68));
    EXPECT_EQ(tall->noticeLable()->frame(), CGRectMake(37.5, 74, 300, 40));
    EXPECT_EQ(tall->cancleBtn()->frame(), CGRectMake(157.5, 712, 60, 30));
}

// The launch gate's pattern controller: a drawing checked against the stored pattern.
class CirclLockCheckTest : public LockScreenFixture {
protected:
    void show()
    {
        // A parent controller owns the lock screen, as in the launch gate, so the completion can
        // detach it from both views and controllers.
        parent = std::make_shared<UIViewController>();
        window->addSubview(parent->view());
        lock = std::make_shared<CirclLockViewController>();
        parent->view()->addSubview(lock->view());
        parent->addChildViewController(lock);
        // The controller holds the completion, so the completion captures only a weak pointer. A
        // strong one would keep the controller alive after the test releases it.
        std::weak_ptr<CirclLockViewController> weakLock = lock;
        // As the launch gate does: the completion takes the screen away.
        lock->setCompleteBlock([this, weakLock](bool passed) {
            results.push_back(passed);
            if (auto strong = weakLock.lock()) {
                strong->view()->removeFromSuperview();
                strong->removeFromParentViewController();
            }
        });
        lock->setCancleBlock([] {});
    }

    // Empty once the test has released its hold on the controller.
    std::string notice() const { return lock ? lock->lockView()->noticeLable()->text() : ""; }
    void draw(std::vector<CGPoint> points) { window->drag(points); }
    // The pitch here is 121.5 by 161.5 points, so dot(5) is (187.5, 315.5), within half a point of
    // centre(5) in the grid tests.
    static CGPoint dot(int n) { return { 32 + ((n - 1) % 3) * 121.5 + 34, 120 + ((n - 1) / 3) * 161.5 + 34 }; }

    std::shared_ptr<UIViewController> parent;
    std::shared_ptr<CirclLockViewController> lock;
    std::vector<bool> results;
};

TEST_F(CirclLockCheckTest, WithoutAStoredPatternAnyDrawingOpens)
{
    // The empty map writes no store at all. The second case stores an empty pattern. Both must let
    // any drawing pass.
    for (auto store : { std::map<std::string, std::string> {}, { { "CirclePassWord", "" } } }) {
        if (!store.empty())
            writeStore(store);
        results.clear();
        show();
        draw({ dot(5) });
        EXPECT_EQ(results, std::vector<bool> { true });
    }
}

TEST_F(CirclLockCheckTest, OnlyTheExactPatternOpensAndAWrongOneSaysSo)
{
    // AppLockLanguage "1" selects the English texts checked below.
    writeStore({ { "CirclePassWord", "14789" }, { "AppLockLanguage", "1" } });
    show();
    EXPECT_EQ(notice(), "Please draw the unlock pattern");
    draw({ dot(1), dot(4), dot(7), dot(8) });
    EXPECT_EQ(notice(), "Password error");
    // The right dots in reverse order still fail: order matters, and a failure reports nothing to
    // the completion.
    draw({ dot(9), dot(8), dot(7), dot(4), dot(1) });
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(lock->view()->superview());

    // The pattern is read afresh at every drawing.
    writeStore({ { "CirclePassWord", "98741" }, { "AppLockLanguage", "1" } });
    draw({ dot(9), dot(8), dot(7), dot(4), dot(1) });
    EXPECT_EQ(results, std::vector<bool> { true });
    EXPECT_FALSE(lock->view()->superview());
    EXPECT_TRUE(parent->childViewControllers().empty());
}

TEST_F(CirclLockCheckTest, TheCompletionMayReleaseTheLastHoldOnTheScreen)
{
    // A single-dot stored pattern keeps the passing drawing to one point.
    writeStore({ { "CirclePassWord", "5" } });
    show();
    // From here only the parent holds the controller, as in the launch gate.
    lock.reset();
    draw({ dot(5) });
    EXPECT_EQ(results, std::vector<bool> { true });
    EXPECT_TRUE(parent->childViewControllers().empty());
}

TEST_F(CirclLockCheckTest, CancelLeavesTheScreenAndABackgroundShowsUnderTheVeil)
{
    show();
    // With no picture on disk, the image view is empty yet already the bottom subview, under the
    // veil.
    EXPECT_FALSE(lock->imageView()->image());
    EXPECT_EQ(lock->view()->subviews().front(), lock->imageView());

    FileSystem::createDirectory(KnownDevicePaths::pictureFolder, true);
    auto picture = UIImage::imageWithColor(UIColor::redColor(), { 10, 20 });
    ASSERT_TRUE(FileSystem::writeFileAtomically(KnownDevicePaths::backgroundPicture, picture->pngRepresentation()));
    show();
    ASSERT_TRUE(lock->imageView()->image());
    EXPECT_EQ(lock->imageView()->frame(), window->bounds());
    // The cancel block does nothing here, so a tap on cancel neither reports a result nor removes
    // the screen.
    window->tap({ 187, 582 });
    EXPECT_TRUE(lock->view()->superview());
    EXPECT_TRUE(results.empty());
}

}
