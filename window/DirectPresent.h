#pragma once

#include "window/LiveDevice.h"

#include <gtk/gtk.h>

// A finger's move shown at once: the new frame is copied straight onto the window's X window
// when it arrives, instead of waiting for the toolkit's next frame (up to a whole display
// frame later). The toolkit's own painting follows as usual and shows the same pixels. Only on
// X11, with the phone shown pixel for pixel and nothing of the window over it.
class DirectPresent {
public:
    ~DirectPresent();

    // False where it cannot (another backend, a scaled phone): the toolkit then paints alone.
    bool present(GtkWidget* window, GtkWidget* area, const LiveDevice::Frame&, double originX, double originY);

private:
    void release();

    cairo_surface_t* m_target { nullptr };
    unsigned long m_window { 0 };
    int m_width { 0 };
    int m_height { 0 };
};
