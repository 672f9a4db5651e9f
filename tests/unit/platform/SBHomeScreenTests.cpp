/*
 * Checks the home screen's layout metrics on five screen sizes, and the home screen view's paging,
 * tapping and dock over a temporary device root. writeRegistry puts an installation registry into
 * that root, and the view takes its app list from that file, so the registry must be written
 * inside a TemporaryDeviceRoot and before the view is made. The paging test combines the metrics'
 * cell frames with synthetic taps and drags on a window to check which apps open.
 */
#include "tests/unit/TemporaryDeviceRoot.h"
#include "platform/foundation/PropertyList.h"
#include "platform/springboard/SBHomeScreenView.h"
#include "platform/ui/UIWindow.h"

#include <gtest/gtest.h>

namespace {

// The intervals are open, so two rects that only share an edge, one ending at x 100 and one
// starting at x 100, do not count as overlapping.
bool overlaps(CGRect a, CGRect b) { return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY(); }

// Writes apps records named com.example.app0 upward; a failed ASSERT here returns only from this
// helper, not from the calling test.
void writeRegistry(int apps)
{
    PlistArray records;
    for (int i = 0; i < apps; ++i)
        records.push_back(PlistDictionary { { "applicationIdentifier", "com.example.app" + std::to_string(i) }, { "localizedName", "App " + std::to_string(i) } });
    FileSystem::createDirectory("/var/mobile/Library/Caches", true);
    ASSERT_TRUE(FileSystem::writeFileAtomically("/var/mobile/Library/Caches/com.apple.mobile.installation.plist", PropertyList::serializeXML(PlistValue(std::move(records)))));
}

}

struct ScreenCase {
    const char* name;
    CGSize screen;
    double statusBar;
    int columns;
};

class SBHomeScreenMetricsTest : public testing::TestWithParam<ScreenCase> { };

// On every device size: the icons of a full page, the page dots and the dock lie on screen,
// below the status bar, and none overlaps another.
TEST_P(SBHomeScreenMetricsTest, AFullPageAndTheDockFitWithoutOverlap)
{
    auto& c = GetParam();
    auto m = SBHomeScreenMetrics::forScreen(c.screen, c.statusBar);
    EXPECT_EQ(m.columns, c.columns);
    ASSERT_GE(m.rows, 3);
    CGRect screen { {}, c.screen };
    std::vector<CGRect> cells;
    // Page cells and dock slots go into one list, so each pair is checked once for overlap, the
    // inner loop starting after i.
    for (int i = 0; i < m.appsPerPage(); ++i)
        cells.push_back(m.cellFrame(i));
    for (int i = 0; i < SBHomeScreenView::dockCapacity; ++i)
        cells.push_back(m.dockCellFrame(i, SBHomeScreenView::dockCapacity));
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_TRUE(screen.contains(cells[i].origin) && cells[i].maxX() <= c.screen.width && cells[i].maxY() <= c.screen.height) << "cell " << i;
        EXPECT_GE(cells[i].minY(), c.statusBar) << "cell " << i;
        for (size_t j = i + 1; j < cells.size(); ++j)
            EXPECT_FALSE(overlaps(cells[i], cells[j])) << "cells " << i << " and " << j;
    }
    // The vertical order must be: last page row, then the page dots, then the dock, then the
    // bottom of the screen.
    EXPECT_LT(m.cellFrame(m.appsPerPage() - 1).maxY(), m.pageDotsY);
    EXPECT_LT(m.pageDotsY, m.dock.minY());
    EXPECT_LE(m.dock.maxY(), c.screen.height);
}

// Each row's last field is the expected column count; the lambda names each instance after its
// case, such as tablet.
INSTANTIATE_TEST_SUITE_P(DeviceSizes, SBHomeScreenMetricsTest,
    testing::Values(ScreenCase { "small", { 320, 568 }, 20, 4 }, ScreenCase { "classic", { 375, 667 }, 20, 4 },
        ScreenCase { "notched", { 375, 812 }, 44, 4 }, ScreenCase { "large", { 414, 896 }, 44, 4 }, ScreenCase { "tablet", { 768, 1024 }, 20, 5 }),
    [](const auto& row) { return std::string(row.param.name); });

// Apps beyond a page go to further pages; a swipe turns them, a tap opens what is under the
// finger on the page shown, and the dock holds Settings after the first apps.
TEST(SBHomeScreenView, AppsThatDoNotFitGoToMorePagesThatASwipeTurns)
{
    TemporaryDeviceRoot root;
    writeRegistry(40);
    auto window = std::make_shared<UIWindow>(CGRect { {}, { 375, 667 } });
    auto home = std::make_shared<SBHomeScreenView>(window->bounds(), 20);
    window->addSubview(home);
    std::vector<std::string> launched;
    home->launchHandler = [&](const std::string& app) { launched.push_back(app); };

    // With 40 apps, the first three plus Settings fill the four dock slots (app0, app1, app2,
    // Settings), leaving 37 for the pages, so the page count is the ceiling of 37 over perPage,
    // e.g. 2 pages if a page held 24.
    ASSERT_EQ(home->dockApps().size(), 4u);
    EXPECT_EQ(home->dockApps().back().bundleIdentifier, SBHomeScreenView::settingsIdentifier);
    EXPECT_EQ(home->dockApps().front().bundleIdentifier, "com.example.app0");
    auto metrics = SBHomeScreenMetrics::forScreen({ 375, 667 }, 20);
    int perPage = metrics.appsPerPage();
    EXPECT_EQ(home->pageCount(), (37 + perPage - 1) / perPage);

    CGRect first = metrics.cellFrame(0);
    // The tap point is 20 points below the top of the first cell and is used again after the
    // swipe.
    CGPoint icon { first.midX(), first.minY() + 20 };
    window->tap(icon);
    // A drag of 200 points to the left with 10 points of vertical drift counts as a swipe to the
    // next page.
    window->drag({ { 300, 300 }, { 200, 305 }, { 100, 310 } });
    EXPECT_EQ(home->currentPage(), 1);
    window->tap(icon);
    // A drag that is no swipe opens nothing.
    window->drag({ icon, { icon.x, icon.y + 30 } });
    CGRect dock = metrics.dockCellFrame(3, 4);
    window->tap({ dock.midX(), dock.minY() + 20 });
    // The first tap opens app3, the first page app, since app0 to app2 sit in the dock; after the
    // swipe the same point opens app(3 + perPage); the last dock slot opens Settings. The downward
    // drag adds nothing.
    EXPECT_EQ(launched, (std::vector<std::string> { "com.example.app3", "com.example.app" + std::to_string(3 + perPage), SBHomeScreenView::settingsIdentifier }));
}

TEST(SBHomeScreenView, AnUnreadableRegistryLeavesSettingsAlone)
{
    TemporaryDeviceRoot root;
    FileSystem::createDirectory("/var/mobile/Library/Caches", true);
    // The registry file exists but cannot be parsed, so the view gets no apps: the dock keeps only
    // Settings and a single empty page is still counted.
    ASSERT_TRUE(FileSystem::writeFileAtomically("/var/mobile/Library/Caches/com.apple.mobile.installation.plist", "not a property list"));
    SBHomeScreenView home({ {}, { 375, 667 } }, 20);
    ASSERT_EQ(home.dockApps().size(), 1u);
    EXPECT_EQ(home.dockApps()[0].name, "Settings");
    EXPECT_TRUE(home.pageApps().empty());
    EXPECT_EQ(home.pageCount(), 1);
}
