#pragma once

#include <gtk/gtk.h>

// The drawing area's draw function: the front host's frame, scaled into the area and centred,
// or the locked device. `data` is the Play.
void paintScreen(GtkDrawingArea*, cairo_t*, int width, int height, gpointer data);
