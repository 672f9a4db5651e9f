#pragma once

#include "platform/ui/UIAlertController.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewQuery.h"
#include "platform/ui/UIWindow.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a tester of the Settings app looks at: the front-most layer of the key window (an alert
// if one is up, else the top presented screen, else the top of the navigation stack with its
// bar), the screen in it, its tables and rows.
namespace SettingsScreen {

struct Layer {
    // The front-most controller: an alert, a presented screen or the window's root.
    std::shared_ptr<UIViewController> controller;
    std::shared_ptr<UIView> view;
};

Layer frontLayer(UIWindow&);
std::shared_ptr<UIAlertController> frontAlert(UIWindow&);
// The top-most presented controller that is not an alert, or nullptr.
std::shared_ptr<UIViewController> presentedScreen(UIWindow&);
// The front screen under any alert: the top of a navigation controller, or a presented screen.
std::shared_ptr<UIViewController> frontScreen(UIWindow&);
// The title a screen shows: its navigation bar's for a stack, else its own.
std::string titleOf(UIViewController&);

// The visible views of a kind in the layer, front-most first.
template <class T> std::vector<std::shared_ptr<T>> visibleViewsOfKind(UIView& layer)
{
    std::vector<std::shared_ptr<T>> found;
    auto views = UIViewQuery::visibleViews(layer);
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (auto view = std::dynamic_pointer_cast<T>(*it))
            found.push_back(view);
    return found;
}

struct Row {
    std::shared_ptr<UITableView> table;
    NSIndexPath indexPath;
    std::shared_ptr<UITableViewCell> cell;
};

// The front-most visible table of the layer.
std::shared_ptr<UITableView> frontTable(UIView& layer);
// The row titled so in the layer's tables: a visible one first, else one scrolled out of view.
std::optional<Row> findRow(UIView& layer, const std::string& title);
// Rows that show at least in part, in table order.
std::vector<Row> visibleRows(UIView& layer, UITableView&);
std::string rowTitle(const UITableViewCell&);
// Scrolls the row fully into view (below any bar) so that a finger can reach it.
void revealRow(const Row&);

// A view inside the subtree of a kind, depth first.
template <class T> std::shared_ptr<T> firstDescendantOfKind(UIView& view)
{
    if (auto found = std::dynamic_pointer_cast<T>(view.sharedFromThis()))
        return found;
    for (auto& child : view.subviews())
        if (auto found = firstDescendantOfKind<T>(*child))
            return found;
    return nullptr;
}

// A toast: a visible view whose class name contains "Toast" and that shows the text itself or
// through a view inside it. Anywhere on the window: a toast shows over whatever is in front.
bool toastShows(UIWindow&, const std::string& text);

}
