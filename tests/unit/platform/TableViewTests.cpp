/*
 * Checks UITableView in two ways: the pure layout function UITableViewLayout with exact
 * grouped-style numbers, and a fixture table whose data source and delegate is Owner, which counts
 * the cells it makes and logs selected rows. The fixture tests cover how often the table asks its
 * data source, which taps select, cell reuse, making cells only for rows on screen while
 * scrolling, offset clamping, and an owner that is gone. SetUp wires the owner and lays out the
 * window before each test; a test that changes the owner's rows or titles must call reloadData
 * before the table sees the change.
 */
#include "platform/ui/UILayout.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewQuery.h"
#include "platform/ui/UIWindow.h"

#include <gtest/gtest.h>

namespace {

// A table owner with sections of given sizes and titles; it records what the table asks.
class Owner : public NSObject, public UITableViewDataSource, public UITableViewDelegate {
public:
    // Three sections of 1, 1 and 2 rows, the middle one untitled; the section count comes from
    // rows, so titles needs at least as many entries.
    std::vector<long> rows { 1, 1, 2 };
    std::vector<std::optional<std::string>> titles { "First", std::nullopt, "Third" };
    std::vector<NSIndexPath> selected;
    int cellsMade { 0 };

    long numberOfSectionsInTableView(UITableView*) override { return static_cast<long>(rows.size()); }
    long numberOfRowsInSection(UITableView*, long section) override { return rows[static_cast<size_t>(section)]; }
    std::optional<std::string> titleForHeaderInSection(UITableView*, long section) override { return titles[static_cast<size_t>(section)]; }
    // Each call makes a new cell labelled with section then row, e.g. row 2.1, and adds one to
    // cellsMade.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView*, NSIndexPath path) override
    {
        ++cellsMade;
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Value1, "cell");
        cell->textLabel()->setText("row " + std::to_string(path.section) + "." + std::to_string(path.row));
        return cell;
    }
    void didSelectRowAtIndexPath(UITableView*, NSIndexPath path) override { selected.push_back(path); }
};

struct TableFixture : ::testing::Test {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    std::shared_ptr<UITableView> table = std::make_shared<UITableView>(CGRectMake(0, 100, 375, 567), UITableViewStyle::Grouped);

    void SetUp() override
    {
        // Both roles get a raw pointer; the owner lives as long as the fixture's shared_ptr.
        table->setDataSource(owner.get());
        table->setDelegate(owner.get());
        window->addSubview(table);
        UILayout::layoutTree(*window);
    }
    CGPoint centreOf(NSIndexPath path)
    {
        CGRect row = table->rectForRowAtIndexPath(path);
        // Converts the row's centre from table to window coordinates, the nullptr target, for
        // window->tap.
        return table->convertPointToView({ row.midX(), row.midY() }, nullptr);
    }
};

TEST(TableLayout, GroupedHeadersAndRowsFollowEachOther)
{
    // Section 0's header spans 0 to 35 and its rows start at 35 and 79, ending at 123; section 1's
    // header spans 123 to 140 and its row 140 to 184; 17 more below the last section gives a
    // content height of 201.
    auto geometry = UITableViewLayout::compute(UITableViewStyle::Grouped, 375, { { std::nullopt, { 44, 44 } }, { std::nullopt, { 44 } } });
    ASSERT_EQ(geometry.sections.size(), 2u);
    EXPECT_EQ(geometry.sections[0].header, CGRectMake(0, 0, 375, 35)) << "an untitled first section starts 35 points down";
    EXPECT_EQ(geometry.sections[0].rows[1], CGRectMake(0, 79, 375, 44));
    EXPECT_EQ(geometry.sections[1].header, CGRectMake(0, 123, 375, 17)) << "later untitled sections are set apart by 17 points";
    EXPECT_EQ(geometry.sections[1].rows[0].minY(), 140);
    EXPECT_EQ(geometry.contentHeight, 184 + 17);
}

TEST(TableLayout, HeaderHeightsByStyleAndTitle)
{
    struct Case {
        const char* name;
        UITableViewStyle style;
        long section;
        std::optional<std::string> title;
        double expected;
    };
    // An empty title counts as no title and gives the 17 points of a later untitled grouped
    // section.
    const Case cases[] = {
        { "plain untitled header takes no room", UITableViewStyle::Plain, 0, std::nullopt, 0 },
        { "plain titled header is one bar", UITableViewStyle::Plain, 1, "Title", 28 },
        { "an empty title counts as none", UITableViewStyle::Grouped, 1, "", 17 },
        { "grouped untitled first section", UITableViewStyle::Grouped, 0, std::nullopt, 35 },
    };
    for (auto& c : cases)
        EXPECT_EQ(UITableViewLayout::headerHeight(c.style, c.section, c.title, 375), c.expected) << c.name;

    double oneLine = UITableViewLayout::headerHeight(UITableViewStyle::Grouped, 1, "Short", 375);
    double wrapped = UITableViewLayout::headerHeight(UITableViewStyle::Grouped, 1, std::string(300, 'w'), 375);
    EXPECT_GT(oneLine, 17 + 7) << "a titled header holds its text between the gap and the bottom margin";
    EXPECT_GT(wrapped, oneLine) << "a long title wraps onto more lines";
}

TEST_F(TableFixture, AsksItsDataSourceOnceAndShowsEveryRow)
{
    EXPECT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRowsInSection(2), 2);
    // The four rows all fit in the 567-point table, so SetUp's layout made a cell for each of
    // them.
    EXPECT_EQ(owner->cellsMade, 4);
    EXPECT_EQ(table->headerTitleForSection(0), "First");
    EXPECT_EQ(table->headerViewForSection(1), nullptr) << "an untitled section has no header view";
    EXPECT_EQ(table->cellForRowAtIndexPath({ 2, 1 })->textLabel()->text(), "row 2.1");
    // Paths are section then row, and there is no section 3, so there is no cell.
    EXPECT_EQ(table->cellForRowAtIndexPath({ 3, 0 }), nullptr);
}

TEST_F(TableFixture, TapOnARowSelectsThatRow)
{
    window->tap(centreOf({ 2, 1 }));
    window->tap(centreOf({ 0, 0 }));
    ASSERT_EQ(owner->selected.size(), 2u);
    EXPECT_EQ(owner->selected[0], (NSIndexPath { 2, 1 }));
    EXPECT_EQ(owner->selected[1], (NSIndexPath { 0, 0 }));
}

TEST_F(TableFixture, TapOnAHeaderOrAnAccessorySwitchSelectsNothing)
{
    auto control = std::make_shared<UISwitch>();
    table->cellForRowAtIndexPath({ 0, 0 })->setAccessoryView(control);
    window->tap(centreOf({ 0, 0 }));
    // Selections from the tap at the row's centre are dropped so that only the header and switch
    // taps are judged.
    owner->selected.clear();
    CGRect header = table->rectForHeaderInSection(0);
    window->tap(table->convertPointToView({ header.midX(), header.midY() }, nullptr));
    window->tap(UIViewQuery::tapPoint(*control, *window));
    EXPECT_TRUE(owner->selected.empty());
    // The switch ends up on, so the tap on it flipped it exactly once.
    EXPECT_TRUE(control->isOn());
}

TEST_F(TableFixture, ReloadAsksAgainAndReusesCells)
{
    // The cells of the first load go to the reuse pool on reload.
    auto before = table->cellForRowAtIndexPath({ 0, 0 });
    owner->rows = { 3 };
    owner->titles = { std::nullopt };
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_NE(table->dequeueReusableCellWithIdentifier("cell"), nullptr) << "cells of the old load wait in the reuse pool";
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("unknown"), nullptr);
    // Once a class is registered for plain, dequeue makes a new cell instead of returning null.
    table->registerClass<UITableViewCell>("plain");
    auto made = table->dequeueReusableCellWithIdentifier("plain");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->reuseIdentifier(), "plain");
}

TEST_F(TableFixture, NonsenseCountsMakeAnEmptyOrBoundedTable)
{
    // A negative row count comes out as zero rows.
    owner->rows = { -5 };
    owner->titles = { std::nullopt };
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
}

// A long table makes the cells of the rows on screen only; a scroll brings the right rows' cells,
// reusing those that left, and a tap there selects the row under the finger.
TEST_F(TableFixture, ALongTableMakesTheCellsOnScreenAsItScrolls)
{
    // Ten thousand rows, yet cells are made only for visible rows: one screenful on load and at
    // most three screenfuls after the jump to row 5000.
    owner->rows = { 10000 };
    owner->titles = { std::nullopt };
    owner->cellsMade = 0;
    table->reloadData();
    int screenful = static_cast<int>(table->indexPathsForVisibleRows().size());
    EXPECT_EQ(owner->cellsMade, screenful);
    EXPECT_LT(screenful, 20);
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 5000 }), nullptr) << "a row off screen has no cell";

    // Scrolls row 5000 to the top without animation; row 0's cell goes back and row 5000's is
    // made.
    table->scrollToRowAtIndexPath({ 0, 5000 }, UITableViewScrollPosition::Top, false);
    ASSERT_NE(table->cellForRowAtIndexPath({ 0, 5000 }), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 5000 })->textLabel()->text(), "row 0.5000");
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 0 }), nullptr) << "a row that left the screen gave its cell back";
    EXPECT_EQ(table->visibleCells().size(), table->indexPathsForVisibleRows().size());
    EXPECT_LE(owner->cellsMade, 3 * screenful);
    // The tap hits row 5002 near the new top, which shows hit-testing follows the scrolled rows.
    window->tap(centreOf({ 0, 5002 }));
    ASSERT_EQ(owner->selected.size(), 1u);
    EXPECT_EQ(owner->selected[0], (NSIndexPath { 0, 5002 }));
    EXPECT_TRUE(table->cellForRowAtIndexPath({ 0, 5002 })->isSelected());
}

TEST_F(TableFixture, ScrollsByItsBoundsWithinTheContent)
{
    owner->rows = { 30 };
    owner->titles = { std::nullopt };
    table->reloadData();
    auto visible = table->indexPathsForVisibleRows();
    ASSERT_FALSE(visible.empty());
    EXPECT_EQ(visible.front(), (NSIndexPath { 0, 0 }));
    // Position None scrolls just far enough, so the offset equals the row's bottom minus the
    // table's height.
    table->scrollToRowAtIndexPath({ 0, 29 }, UITableViewScrollPosition::None, false);
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (NSIndexPath { 0, 29 }));
    EXPECT_DOUBLE_EQ(table->contentOffset().y, table->rectForRowAtIndexPath({ 0, 29 }).maxY() - table->bounds().size.height)
        << "the row comes up just far enough to show whole";
    // Offsets are clamped between 0 and the content height minus the bounds height.
    table->setContentOffset({ 0, 100000 });
    EXPECT_DOUBLE_EQ(table->contentOffset().y, table->contentSize().height - table->bounds().size.height) << "the offset stops at the end";
    table->setContentOffset({ 0, -1000 });
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 0) << "the offset stops at the top";
}

TEST_F(TableFixture, AnOwnerThatIsGoneIsNoLongerAsked)
{
    // With the owner gone, the reload finds no data source and reports zero sections.
    owner.reset();
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 0);
}

}
