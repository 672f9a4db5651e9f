#pragma once

#include "platform/ui/UIView.h"

// The layout pass that UIKit runs before each frame is shown: every view that asked for a
// layout (setNeedsLayout) lays out its subviews, parents before children. Hosts run it before
// they look at the screen or deliver touches; tests run it where a screen would be shown.
namespace UILayout {

void layoutTree(UIView& root);
// Asks every view of the tree for a layout, e.g. after it moved onto a screen.
void setNeedsLayoutInTree(UIView& root);

// How far down from the top of the window bars cover content in the view's place: the
// navigation bar of the navigation controller the view belongs to when its bar shows, else
// the status bar or the window's top safe-area inset, whichever is larger.
double coveredTopInWindow(const UIView&);
// The window's safe area at the top: the status bar's height, or the key window's top inset
// while the status bar is hidden (whichever is larger).
double safeTopInWindow();

}
