#include "platform/ui/UILayout.h"
#include "platform/ui/UIWindow.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Counts its layouts and may do something while laid out, as a screen's view does.
class CountingView : public UIView {
public:
    int layouts { 0 };
    std::function<void()> duringLayout;

protected:
    void layoutSubviews() override
    {
        ++layouts;
        if (duringLayout)
            duringLayout();
    }
};

// window > screen > (row, sibling), row > leaf; a first pass has run, nothing waits for one.
class LayoutPass : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
        window->addSubview(screen);
        screen->addSubview(row);
        screen->addSubview(sibling);
        row->addSubview(leaf);
        UILayout::setNeedsLayoutInTree(*window);
        UILayout::layoutTree(*window);
        for (auto* view : { screen.get(), row.get(), sibling.get(), leaf.get() })
            view->layouts = 0;
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<CountingView> screen { std::make_shared<CountingView>() };
    std::shared_ptr<CountingView> row { std::make_shared<CountingView>() };
    std::shared_ptr<CountingView> sibling { std::make_shared<CountingView>() };
    std::shared_ptr<CountingView> leaf { std::make_shared<CountingView>() };
};

TEST_F(LayoutPass, LaysOutOnlyTheViewsThatAsked)
{
    leaf->setNeedsLayout();
    UILayout::layoutTree(*window);
    EXPECT_EQ(leaf->layouts, 1);
    EXPECT_EQ(row->layouts + screen->layouts + sibling->layouts, 0);
    UILayout::layoutTree(*window);
    EXPECT_EQ(leaf->layouts, 1);
}

TEST_F(LayoutPass, ReachesAViewThatAskedBeforeItJoinedTheTree)
{
    auto added = std::make_shared<CountingView>();
    auto inside = std::make_shared<CountingView>();
    added->addSubview(inside);
    inside->setNeedsLayout();
    sibling->addSubview(added);
    UILayout::layoutTree(*window);
    EXPECT_EQ(inside->layouts, 1);
    EXPECT_EQ(added->layouts, 0);
}

TEST_F(LayoutPass, AskingDuringAPassIsNotLost)
{
    // The sibling's layout asks the row, which this pass has gone through already, and adds a
    // child that asks at once: the child is laid out in this pass, the row in the next.
    auto child = std::make_shared<CountingView>();
    sibling->duringLayout = [&] {
        row->setNeedsLayout();
        child->setNeedsLayout();
        sibling->addSubview(child);
        sibling->duringLayout = nullptr;
    };
    sibling->setNeedsLayout();
    UILayout::layoutTree(*window);
    EXPECT_EQ(child->layouts, 1);
    EXPECT_EQ(row->layouts, 0);
    UILayout::layoutTree(*window);
    EXPECT_EQ(row->layouts, 1);
    EXPECT_EQ(child->layouts, 1);
}

TEST_F(LayoutPass, AViewLeftAndBackStillGetsItsLayout)
{
    row->removeFromSuperview();
    leaf->setNeedsLayout();
    UILayout::layoutTree(*window);
    EXPECT_EQ(leaf->layouts, 0);
    screen->addSubview(row);
    UILayout::layoutTree(*window);
    EXPECT_EQ(leaf->layouts, 1);
}

}
