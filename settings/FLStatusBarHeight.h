#pragma once

#include "platform/ui/Geometry.h"

// The status bar's height in points, worked out once per process: the bar's own height when it
// shows, else the largest safe-area inset of the application's window (a hidden bar on a
// notched screen still leaves its notch).
double FLStatusBarHeight();

// The rule itself, for any bar and window.
double statusBarHeightFor(bool statusBarHidden, double statusBarFrameHeight, UIEdgeInsets windowSafeArea);
