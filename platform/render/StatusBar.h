#pragma once

#include "platform/ui/Geometry.h"

#include <string>

struct CGContext;
struct _cairo_surface;

// The status bar the renderer draws over the top of the screen: the time, signal and battery.
namespace StatusBar {

// The minute the bar's clock shows; a frame with another minute redraws the bar.
long long minute();

// Draws the bar over the picture drawn so far (surface, scale pixels per point), in ink that
// stands out from the pixels under it.
void draw(CGContext&, _cairo_surface* surface, CGRect bar, double scale);

}
