/*
 * Copies a frame's ARGB pixels straight onto the window's X11 window through a cairo Xlib surface,
 * at the spot where the drawing area sits inside that window. present keeps one cairo surface per
 * X window id and size, and rebuilds it when either changes. release destroys that surface, and
 * the destructor calls it too. present returns false and draws nothing off X11, without pixels, or
 * when the area's position cannot be translated.
 */
#include "window/DirectPresent.h"

#include <cairo-xlib.h>
#include <gdk/x11/gdkx.h>

#include <cmath>

DirectPresent::~DirectPresent() { release(); }

void DirectPresent::release()
{
    if (m_target)
        cairo_surface_destroy(m_target);
    m_target = nullptr;
    m_window = 0;
}

bool DirectPresent::present(GtkWidget* window, GtkWidget* area, const LiveDevice::Frame& frame, double originX, double originY)
{
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (!frame.pixels || !surface || !GDK_IS_X11_SURFACE(surface))
        return false;
    Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    Window xid = gdk_x11_surface_get_xid(surface);
    double surfaceX = 0, surfaceY = 0, x = 0, y = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(window), &surfaceX, &surfaceY);
    // The area's origin is mapped into the window widget's coordinates, then offset by the surface
    // transform to land in X surface coordinates.
    if (!gtk_widget_translate_coordinates(area, window, originX, originY, &x, &y))
        return false;
    int width = gdk_surface_get_width(surface), height = gdk_surface_get_height(surface);
    // One X surface for the window while it keeps its size; its visual is the window's own.
    if (xid != m_window || width != m_width || height != m_height) {
        release();
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, xid, &attributes))
            return false;
        m_target = cairo_xlib_surface_create(display, xid, attributes.visual, width, height);
        m_window = xid;
        m_width = width;
        m_height = height;
    }
    // The frame's memory is wrapped, not copied, with a stride of four bytes per pixel.
    cairo_surface_t* pixels = cairo_image_surface_create_for_data(const_cast<unsigned char*>(frame.pixels), CAIRO_FORMAT_ARGB32, frame.width,
        frame.height, frame.width * 4);
    cairo_t* cr = cairo_create(m_target);
    // Whole-pixel positions keep cairo from filtering the frame when it copies it.
    double left = std::round(x + surfaceX), top = std::round(y + surfaceY);
    // Only the phone's rectangle: the header and the rest of the window stay as painted.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The SOURCE operator set above replaces the destination pixels instead of blending them with
    // the frame's alpha.
    cairo_set_source_surface(cr, pixels, left, top);
    cairo_rectangle(cr, left, top, frame.width, frame.height);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(pixels);
    cairo_surface_flush(m_target);
    // XFlush sends the drawing to the server now rather than at the toolkit's next round trip.
    XFlush(display);
    return true;
}
