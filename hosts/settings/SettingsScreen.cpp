/*
 * Answers what is in front of the window by walking the presentation chain from the root
 * controller through each presentedViewController. frontLayer takes the last link whatever it is,
 * while presentedScreen and frontScreen skip alerts, and frontScreen also unwraps a navigation
 * controller to its top. The row helpers match rows by their textLabel text and scroll off-screen
 * rows into place when no visible cell matches. toastShows searches the whole window.
 */
#include "hosts/settings/SettingsScreen.h"

#include "platform/ui/UILayout.h"
#include "platform/ui/UINavigationController.h"

namespace SettingsScreen {

namespace {

// The window's root followed by each controller it presents, in presentation order.
std::vector<std::shared_ptr<UIViewController>> presentationChain(UIWindow& window)
{
    std::vector<std::shared_ptr<UIViewController>> chain;
    auto controller = window.rootViewController();
    for (; controller; controller = controller->presentedViewController())
        chain.push_back(controller);
    return chain;
}

bool isAlert(const std::shared_ptr<UIViewController>& controller) { return std::dynamic_pointer_cast<UIAlertController>(controller) != nullptr; }

}

Layer frontLayer(UIWindow& window)
{
    auto chain = presentationChain(window);
    // With no root controller, the window itself is the layer and there is no controller.
    if (chain.empty())
        return { nullptr, window.sharedFromThis() };
    auto front = chain.back();
    return { front, front->view() };
}

std::shared_ptr<UIAlertController> frontAlert(UIWindow& window)
{
    return std::dynamic_pointer_cast<UIAlertController>(frontLayer(window).controller);
}

std::shared_ptr<UIViewController> presentedScreen(UIWindow& window)
{
    auto chain = presentationChain(window);
    // The loop stops above index 0, so the root is never returned; a chain of root plus one alert
    // gives nullptr.
    for (size_t i = chain.size(); i-- > 1;)
        if (!isAlert(chain[i]))
            return chain[i];
    return nullptr;
}

std::shared_ptr<UIViewController> frontScreen(UIWindow& window)
{
    auto chain = presentationChain(window);
    // Unlike presentedScreen, this loop reaches the root. For a chain of a navigation controller
    // and an alert, it skips the alert and returns the navigation controller's top.
    for (size_t i = chain.size(); i-- > 0;) {
        if (isAlert(chain[i]))
            continue;
        if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(chain[i]))
            return navigation->topViewController();
        return chain[i];
    }
    return nullptr;
}

std::string titleOf(UIViewController& controller)
{
    // A set navigation-item title wins, even an empty one.
    return controller.navigationItem().title().value_or(controller.title());
}

std::shared_ptr<UITableView> frontTable(UIView& layer)
{
    auto tables = visibleViewsOfKind<UITableView>(layer);
    return tables.empty() ? nullptr : tables.front();
}

std::string rowTitle(const UITableViewCell& cell) { return cell.textLabel()->text(); }

std::vector<Row> visibleRows(UIView& layer, UITableView& table)
{
    std::vector<Row> rows;
    // Each row shares ownership of the table through sharedFromThis.
    auto shared = std::static_pointer_cast<UITableView>(table.sharedFromThis());
    for (long s = 0; s < table.numberOfSections(); ++s)
        for (long r = 0; r < table.numberOfRowsInSection(s); ++r)
            if (auto cell = table.cellForRowAtIndexPath({ s, r }); cell && UIViewQuery::isVisible(*cell, layer))
                rows.push_back({ shared, { s, r }, cell });
    return rows;
}

std::optional<Row> findRow(UIView& layer, const std::string& title)
{
    auto tables = visibleViewsOfKind<UITableView>(layer);
    for (auto& table : tables)
        for (auto& row : visibleRows(layer, *table))
            if (rowTitle(*row.cell) == title)
                return row;
    // A long table has no cells for its rows off screen: it is scrolled through, as a person
    // looking for the row would, and left where it was when the row is not there.
    for (auto& table : tables) {
        // The offset is saved so that a failed search can put the table back; a found row leaves
        // the table scrolled to it.
        CGPoint offset = table->contentOffset();
        for (long s = 0; s < table->numberOfSections(); ++s)
            for (long r = 0; r < table->numberOfRowsInSection(s); ++r) {
                auto cell = table->cellForRowAtIndexPath({ s, r });
                if (!cell) {
                    // When a row has no cell, the lookup is repeated after the row is scrolled to
                    // the top without animation.
                    table->scrollToRowAtIndexPath({ s, r }, UITableViewScrollPosition::Top, false);
                    cell = table->cellForRowAtIndexPath({ s, r });
                }
                if (cell && rowTitle(*cell) == title)
                    return Row { table, { s, r }, cell };
            }
        table->setContentOffset(offset);
    }
    return std::nullopt;
}

void revealRow(const Row& row)
{
    // Position None scrolls only as far as the row needs, and the window is laid out again so that
    // later frame reads see the scroll.
    row.table->scrollToRowAtIndexPath(row.indexPath, UITableViewScrollPosition::None, false);
    if (auto* window = row.table->window())
        UILayout::layoutTree(*window);
}

bool toastShows(UIWindow& window, const std::string& text)
{
    for (auto& view : UIViewQuery::visibleViews(window)) {
        // Any class whose name contains "Toast" counts as a toast.
        if (view->className().find("Toast") == std::string::npos)
            continue;
        if (view->displayedText() == text)
            return true;
        // Text nested inside the toast must also be visible against the window, not just within
        // the toast.
        for (auto& inside : UIViewQuery::visibleViews(*view))
            if (inside->displayedText() == text && UIViewQuery::isVisible(*inside, window))
                return true;
    }
    return false;
}

}
