#include "platform/ui/UILayout.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>

namespace UILayout {

void layoutTree(UIView& root)
{
    // Hold the view: a layout may take views out of the tree.
    auto keep = root.sharedFromThis();
    root.layoutIfNeeded();
    auto children = root.subviews();
    for (auto& child : children)
        layoutTree(*child);
}

void setNeedsLayoutInTree(UIView& root)
{
    root.setNeedsLayout();
    for (auto& child : root.subviews())
        setNeedsLayoutInTree(*child);
}

double safeTopInWindow()
{
    auto& application = UIApplication::sharedApplication();
    return std::max(application.statusBarFrame().size.height, application.keyWindow()->safeAreaInsets().top);
}

}
