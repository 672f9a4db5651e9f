/*
 * Checks UIViewQuery's view of what is on screen: whether a view is visible through hidden
 * ancestors, alpha, clipping and scrolling, and where its screen frame and tap point fall. The
 * tests also cover finding the front-most view that shows an exact text, and the text dump of the
 * view tree. The Screen fixture gives each test a window with one clipping panel to place labels
 * in.
 */
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewQuery.h"
#include "platform/ui/UIWindow.h"

#include <gtest/gtest.h>

namespace {

// Builds a UILabel at frame showing text.
std::shared_ptr<UILabel> label(CGRect frame, std::string text)
{
    auto view = std::make_shared<UILabel>(frame);
    view->setText(std::move(text));
    return view;
}

// A 375 x 667 window holding a panel at (10, 20) that clips a 100 x 100 area.
class Screen : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
        panel = std::make_shared<UIView>(CGRectMake(10, 20, 100, 100));
        // Clipping makes the panel's edges decide what parts of its subviews can be seen.
        panel->setClipsToBounds(true);
        window->addSubview(panel);
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> panel;
};

// frame is in the panel's coordinates; visible is what both queries should report.
struct VisibilityCase {
    const char* name;
    CGRect frame;
    bool hidden;
    double alpha;
    bool visible;
};
void PrintTo(const VisibilityCase& row, std::ostream* out) { *out << row.name; }

class Visibility : public Screen, public testing::WithParamInterface<VisibilityCase> { };

TEST_P(Visibility, OfALabelInTheClippingPanel)
{
    auto view = label(GetParam().frame, "x");
    view->setHidden(GetParam().hidden);
    view->setAlpha(GetParam().alpha);
    panel->addSubview(view);
    EXPECT_EQ(UIViewQuery::isVisible(*view, *window), GetParam().visible);
    // isVisible and findVisibleViewWithText must agree on every row.
    EXPECT_EQ(UIViewQuery::findVisibleViewWithText(*window, "x") != nullptr, GetParam().visible);
}

// PartlyClipped overlaps the 100 x 100 panel by 10 x 10 and still counts. ClippedAway starts
// exactly at x 100, so nothing of it is inside. Any alpha above 0 counts as visible, but a
// zero-sized frame does not.
INSTANTIATE_TEST_SUITE_P(, Visibility,
    testing::Values(VisibilityCase { "Inside", CGRectMake(0, 0, 50, 20), false, 1, true },
        VisibilityCase { "PartlyClipped", CGRectMake(90, 90, 50, 20), false, 1, true },
        VisibilityCase { "ClippedAway", CGRectMake(100, 0, 50, 20), false, 1, false },
        VisibilityCase { "Hidden", CGRectMake(0, 0, 50, 20), true, 1, false },
        VisibilityCase { "Transparent", CGRectMake(0, 0, 50, 20), false, 0, false },
        VisibilityCase { "FaintIsStillVisible", CGRectMake(0, 0, 50, 20), false, 0.1, true },
        VisibilityCase { "ZeroSized", CGRectMake(0, 0, 0, 0), false, 1, false }),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Screen, HiddenAncestorHidesItsSubtree)
{
    auto text = label(CGRectMake(0, 0, 50, 20), "x");
    panel->addSubview(text);
    panel->setHidden(true);
    EXPECT_FALSE(UIViewQuery::isVisible(*text, *window));
    // The panel is hidden and the label is not visible, so the one view left is the window itself.
    EXPECT_EQ(UIViewQuery::visibleViews(*window).size(), 1u);
}

TEST_F(Screen, OffScreenIsInvisibleWithoutAClippingParent)
{
    // x 400 lies past the 375-wide window, so the label is off screen even though nothing clips
    // it.
    auto text = label(CGRectMake(400, 0, 50, 20), "far");
    window->addSubview(text);
    EXPECT_FALSE(UIViewQuery::findVisibleViewWithText(*window, "far"));
}

TEST_F(Screen, FindsTheFrontMostViewShowingTheText)
{
    auto back = label(CGRectMake(0, 0, 50, 20), "OK");
    auto button = UIButton::buttonWithType(UIButtonType::System);
    button->setFrame(CGRectMake(200, 300, 60, 30));
    button->setTitle("OK");
    panel->addSubview(back);
    window->addSubview(button);
    // The button was added to the window after the panel, so it is in front. Matching is on the
    // whole text, so "O" finds nothing.
    EXPECT_EQ(UIViewQuery::findVisibleViewWithText(*window, "OK"), button);
    EXPECT_EQ(UIViewQuery::findVisibleViewWithText(*window, "O"), nullptr);
    // The screen frame adds the panel's origin: (0, 0) + (10, 20).
    EXPECT_EQ(UIViewQuery::screenFrame(*back, window.get()), CGRectMake(10, 20, 50, 20));
    // The centre of the button: 200 + 60 / 2 = 230 and 300 + 30 / 2 = 315.
    EXPECT_EQ(UIViewQuery::tapPoint(*button, *window), CGPointMake(230, 315));
}

TEST_F(Screen, TapPointLiesInTheVisiblePart)
{
    auto wide = label(CGRectMake(50, 0, 100, 20), "wide");
    panel->addSubview(wide);
    // On screen from x 60 to 110 (the panel's edge).
    EXPECT_EQ(UIViewQuery::tapPoint(*wide, *window), CGPointMake(85, 30));
}

TEST_F(Screen, ScrolledParentMovesItsChildren)
{
    auto text = label(CGRectMake(0, 150, 50, 20), "row");
    panel->addSubview(text);
    EXPECT_FALSE(UIViewQuery::isVisible(*text, *window));
    // A bounds origin of (0, 100) moves every child up by 100: 150 - 100 + 20 = 70 on screen,
    // which is inside the panel.
    panel->setBoundsOrigin({ 0, 100 });
    EXPECT_EQ(UIViewQuery::screenFrame(*text, window.get()), CGRectMake(10, 70, 50, 20));
    EXPECT_TRUE(UIViewQuery::isVisible(*text, *window));
}

TEST_F(Screen, DumpListsClassFrameTextAndState)
{
    panel->addSubview(label(CGRectMake(0, 0, 50, 20), "say \"hi\""));
    auto gone = std::make_shared<UIView>(CGRectMake(0, 0, 1, 1));
    gone->setHidden(true);
    window->addSubview(gone);
    // Each level indents by two spaces. Frames are screen frames, so the label shows (10,20,...)
    // rather than its own (0,0,...). Quotes in the text are escaped, and hidden views are still
    // listed, marked "hidden".
    EXPECT_EQ(UIViewQuery::dump(*window),
        "UIWindow (0,0,375,667)\n"
        "  UIView (10,20,100,100)\n"
        "    UILabel (10,20,50,20) \"say \\\"hi\\\"\"\n"
        "  UIView (0,0,1,1) hidden\n");
}

}
