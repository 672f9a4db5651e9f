#pragma once

#include <cairo.h>

// What every picture of the build is drawn with: its colours and a rounded rectangle.

inline constexpr double pi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

constexpr Rgb rgb(int r, int g, int b) { return { r / 255.0, g / 255.0, b / 255.0 }; }

// The pattern line's colour; the dots and icons follow it so the lock screens read as one.
inline constexpr Rgb kBlue = rgb(18, 150, 219);
inline constexpr Rgb kRed = rgb(230, 57, 70);
inline constexpr Rgb kGrey = rgb(150, 150, 156);

inline void setColor(cairo_t* cr, Rgb c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

inline void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}
