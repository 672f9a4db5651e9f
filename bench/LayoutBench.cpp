// What a host pays around every control line on a screen that stays as it is: the layout pass
// before and after the line, and the lookup of a text to tap.
#include "platform/ui/UILayout.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewQuery.h"
#include "platform/ui/UIWindow.h"

#include <benchmark/benchmark.h>

namespace {

// A settings screen's worth of rows: a title and a switch each, in a grouped table.
struct SwitchRows : UITableViewDataSource {
    long rows { 0 };
    long numberOfRowsInSection(UITableView*, long) override { return rows; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView*, NSIndexPath path) override
    {
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "cell");
        cell->textLabel()->setText("App " + std::to_string(path.row));
        cell->setAccessoryView(std::make_shared<UISwitch>());
        return cell;
    }
};

struct StillScreen {
    SwitchRows source;
    std::shared_ptr<UIWindow> window { std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667)) };
    std::shared_ptr<UITableView> table { std::make_shared<UITableView>(CGRectMake(0, 0, 375, 667), UITableViewStyle::Grouped) };

    explicit StillScreen(long rows)
    {
        source.rows = rows;
        table->setDataSource(&source);
        window->addSubview(table);
        UILayout::setNeedsLayoutInTree(*window);
        UILayout::layoutTree(*window);
    }
};

void BM_StillScreen_LineOverhead(benchmark::State& state)
{
    StillScreen screen(state.range(0));
    for (auto _ : state) {
        UILayout::layoutTree(*screen.window);
        benchmark::DoNotOptimize(UIViewQuery::findVisibleViewWithText(*screen.window, "App 3"));
        UILayout::layoutTree(*screen.window);
    }
}
BENCHMARK(BM_StillScreen_LineOverhead)->Arg(40)->Unit(benchmark::kMicrosecond);

// The floor: every view of the screen visited once, as any lookup of what shows must.
void visit(UIView& view, long& count)
{
    ++count;
    for (auto& child : view.subviews())
        visit(*child, count);
}

void BM_Floor_VisitEveryView(benchmark::State& state)
{
    StillScreen screen(state.range(0));
    for (auto _ : state) {
        long count = 0;
        visit(*screen.window, count);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_Floor_VisitEveryView)->Arg(40)->Unit(benchmark::kMicrosecond);

}
