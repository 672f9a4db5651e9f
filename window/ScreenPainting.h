#pragma once

#include <gtk/gtk.h>

// The drawing area's draw function: the front host's frame, scaled into the area and centred,
// or the locked device. `data` is the Play.
void paintScreen(GtkDrawingArea*, cairo_t*, int width, int height, gpointer data);

// A rounded rectangle added to cr's path as a new sub-path: the window's own panels over the phone.
void addRoundedRectangle(cairo_t*, double x, double y, double width, double height, double radius);
