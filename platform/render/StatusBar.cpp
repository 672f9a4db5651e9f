/*
 * Draws the status bar over a frame already rendered into a cairo image surface. It first samples
 * the pixels under the bar to choose black or white ink, then draws the clock, four signal bars
 * and a battery. A bar taller than 20 points gets the wider layout, with the clock on the left and
 * the icons inset; a shorter one centres the clock.
 */
#include "platform/render/StatusBar.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/CGContextCairo.h"
#include "platform/ui/NSStringDrawing.h"

#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace {

// Dark text on a light screen top, light text on a dark one, as the system picks its style.
bool topIsLight(cairo_surface_t* surface, int heightPixels)
{
    // Flushing first makes the pixel bytes read below include any pending drawing; the loops
    // sample every second row and every fourth column.
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    double sum = 0;
    long count = 0;
    for (int y = 0; y < heightPixels; y += 2) {
        auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; x += 4, ++count) {
            uint32_t p = row[x];
            sum += 0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF);
        }
    }
    // The top counts as light when the mean weighted brightness is above 128 of 255. A zero height
    // samples nothing, so the answer is false and the ink is white.
    return count > 0 && sum / count > 128;
}

}

namespace StatusBar {

// Floors the seconds divided by 60: 125.9 seconds gives minute 2, and the value stays 2 until 180
// seconds.
long long minute() { return static_cast<long long>(std::floor(Clock::now() / 60)); }

void draw(CGContext& context, cairo_surface_t* surface, CGRect bar, double scale)
{
    cairo_t* cr = context.cr;
    UIColor ink = topIsLight(surface, static_cast<int>(bar.size.height * scale)) ? UIColor::blackColor() : UIColor::whiteColor();
    bool notched = bar.size.height > 20;
    double mid = bar.size.height / 2 + (notched ? 3 : 0);

    std::time_t seconds = static_cast<std::time_t>(std::floor(Clock::now()));
    std::tm parts {};
    gmtime_r(&seconds, &parts);
    char clock[16];
    std::strftime(clock, sizeof clock, "%H:%M", &parts);
    NSTextAttributes text;
    text.font = UIFont::boldSystemFontOfSize(notched ? 15 : 12);
    text.color = ink;
    text.alignment = notched ? NSTextAlignment::Left : NSTextAlignment::Center;
    CGSize size = NSStringBoundingSize(clock, { bar.size.width, 0 }, text);
    CGRect clockRect = notched ? CGRect { { 32, mid - size.height / 2 }, { 80, size.height } } : CGRect { { 0, mid - size.height / 2 }, { bar.size.width, size.height } };
    NSStringDrawInRect(&context, clock, clockRect, text);

    cairo_set_source_rgba(cr, ink.red, ink.green, ink.blue, 1);
    // Signal: four bars rising.
    double x = notched ? bar.size.width - 100 : 6;
    // The bars are 3, 5, 7 and 9 points tall, 4.5 points apart, and all their bottoms sit at mid +
    // 5. The single fill after the loop paints all four.
    for (int i = 0; i < 4; ++i) {
        double h = 3 + i * 2;
        cairo_rectangle(cr, x + i * 4.5, mid + 5 - h, 3, h);
    }
    cairo_fill(cr);
    // Battery: an outline, its charge and the cap.
    double right = bar.size.width - (notched ? 28 : 6);
    CGRect body { { right - 25, mid - 6 }, { 22, 11.5 } };
    cairo_new_path(cr);
    CGContextAddRoundedRect(&context, body, 3);
    cairo_set_line_width(cr, 1);
    // The outline is stroked at 45% ink. The inset charge and the cap after it are filled together
    // at full ink.
    cairo_set_source_rgba(cr, ink.red, ink.green, ink.blue, 0.45);
    cairo_stroke(cr);
    cairo_new_path(cr);
    CGContextAddRoundedRect(&context, { { body.minX() + 2, body.minY() + 2 }, { body.size.width - 4, body.size.height - 4 } }, 1.5);
    cairo_rectangle(cr, body.maxX() + 1, mid - 2.25, 1.5, 4);
    cairo_set_source_rgba(cr, ink.red, ink.green, ink.blue, 1);
    cairo_fill(cr);
}

}
