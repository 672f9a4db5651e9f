/*
 * Thin helpers over each view's own layout pass, and over the application's status bar and key
 * window.
 */
#include "platform/ui/UILayout.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>

namespace UILayout {

void layoutTree(UIView& root) { root.layoutSubtreeIfNeeded(); }

void setNeedsLayoutInTree(UIView& root)
{
    root.setNeedsLayout();
    // Recurses depth-first, marking each parent before its children.
    for (auto& child : root.subviews())
        setNeedsLayoutInTree(*child);
}

double safeTopInWindow()
{
    auto& application = UIApplication::sharedApplication();
    // Needs a key window. Example: status bar 20 and top inset 44 give 44.
    return std::max(application.statusBarFrame().size.height, application.keyWindow()->safeAreaInsets().top);
}

}
