#pragma once

#include "platform/ui/UIView.h"

#include <memory>
#include <string>
#include <vector>

// Looking at a view tree the way a tester looks at a screen: what is visible, where it is,
// what it says. Screen points are the coordinates of the tree's root (the window).
namespace UIViewQuery {

// A view is visible when it and its ancestors are not hidden and not fully transparent, and
// some of it lies inside the root's bounds after clipping by every ancestor that clips.
bool isVisible(const UIView& view, const UIView& root);
// The visible views of the tree, back to front (drawing order), the root included.
std::vector<std::shared_ptr<UIView>> visibleViews(UIView& root);
// The front-most visible view whose displayedText() is exactly text, or nullptr.
std::shared_ptr<UIView> findVisibleViewWithText(UIView& root, const std::string& text);
// The view's frame in the root's coordinates (screen points).
CGRect screenFrame(const UIView& view, const UIView* root = nullptr);
// The part of the view that is on screen after clipping; empty size when none is.
CGRect visibleScreenRect(const UIView& view, const UIView& root);
// Where a finger taps the view: the centre of its visible part.
CGPoint tapPoint(const UIView& view, const UIView& root);
// One line per view, indented by depth: class name, screen frame, text, and "hidden" or
// "alpha=0" for views that do not show.
std::string dump(const UIView& root);

}
