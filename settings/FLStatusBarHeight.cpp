/*
 * Works out the status bar height from the application's bar state and its window's safe area.
 */
#include "FLStatusBarHeight.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>

double statusBarHeightFor(bool statusBarHidden, double statusBarFrameHeight, UIEdgeInsets insets)
{
    if (!statusBarHidden)
        return statusBarFrameHeight;
    // For a hidden bar with insets 44, 0, 34, 0 this gives 44; with no window all insets are zero,
    // so it gives 0.
    return std::max({ 0.0, insets.top, insets.left, insets.bottom, insets.right });
}

double FLStatusBarHeight()
{
    // Computed on the first call only; later changes to the bar or the window are not seen.
    static const double height = [] {
        auto& application = UIApplication::sharedApplication();
        auto window = application.delegate()->window();
        return statusBarHeightFor(application.isStatusBarHidden(), application.statusBarFrame().size.height,
            window ? window->safeAreaInsets() : UIEdgeInsets {});
    }();
    return height;
}
