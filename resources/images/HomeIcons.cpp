/*
 * Draws each home screen app icon as a 120 by 120 PNG. drawAppIcon clips to a rounded square,
 * paints the entry's vertical gradient and then calls the entry's glyph function. The glyph draws
 * in the same 120-unit space under that clip. generate walks the appIcons table and writes each
 * icon to Applications/<bundle identifier>.app/Icon.png under the given root, trying every icon
 * even after one fails.
 */
#include "resources/images/HomeIcons.h"

#include "resources/images/Canvas.h"
#include "resources/images/Drawing.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <string>

namespace fs = std::filesystem;

namespace {

// ---- home screen icons (120 px: 60 points at twice the scale) ----

// Each app's icon sits at the device path the home screen reads it from; the rounded square
// is baked in, as the system's icon mask would cut it.
struct AppIcon {
    // Also names the .app folder the icon is written into.
    const char* bundleIdentifier;
    // Gradient colours at the tile's top and bottom edges.
    Rgb top, bottom;
    // Draws over the gradient with the tile's clip still set, so shapes that run to the edge get
    // the rounded corners.
    void (*glyph)(cairo_t*);
};

// Shared stroke setup for white line glyphs; round caps and joins soften the ends.
void whitePen(cairo_t* cr, double width)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

void glyphNotes(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    // The white page runs off the bottom and sides, so the tile's clip rounds its lower corners.
    cairo_rectangle(cr, 0, 34, 120, 86);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.55, 0.55, 0.58, 0.6);
    cairo_set_line_width(cr, 2);
    // Rules at y 56, 72, 88 and 104 all go into one path and are stroked once.
    for (double y = 56; y < 116; y += 16) {
        cairo_move_to(cr, 14, y);
        cairo_line_to(cr, 106, y);
    }
    cairo_stroke(cr);
}

void glyphMail(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    roundedRect(cr, 22, 36, 76, 50, 6);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.11, 0.47, 0.93);
    cairo_set_line_width(cr, 4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The flap is a V from the envelope's top corners down to its middle.
    cairo_move_to(cr, 25, 40);
    cairo_line_to(cr, 60, 66);
    cairo_line_to(cr, 95, 40);
    cairo_stroke(cr);
}

void glyphPhotos(cairo_t* cr)
{
    const Rgb petals[] = { rgb(252, 187, 30), rgb(249, 126, 35), rgb(238, 64, 89), rgb(175, 82, 222),
        rgb(88, 86, 214), rgb(52, 170, 220), rgb(76, 217, 100), rgb(180, 220, 60) };
    for (int i = 0; i < 8; ++i) {
        cairo_save(cr);
        // Each petal is built in a rotated, squashed space, and the transform is restored before
        // filling. Cairo keeps the path in device space, so the shape stays an ellipse. Example:
        // the radius-20 circle at (0, -40) becomes an ellipse about 40 by 22, centred 22 from the
        // middle.
        cairo_translate(cr, 60, 60);
        cairo_rotate(cr, i * pi / 4);
        cairo_scale(cr, 1, 0.55);
        cairo_arc(cr, 0, -40, 20, 0, 2 * pi);
        cairo_restore(cr);
        // At 0.85 alpha, overlapping petals blend.
        setColor(cr, petals[i], 0.85);
        cairo_fill(cr);
    }
}

void glyphBank(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 60, 22);
    cairo_line_to(cr, 98, 42);
    cairo_line_to(cr, 22, 42);
    cairo_close_path(cr);
    cairo_fill(cr);
    // Columns at x 28, 46, 64 and 82 join the base slab in one fill.
    for (int i = 0; i < 4; ++i)
        cairo_rectangle(cr, 28 + i * 18, 48, 10, 36);
    cairo_rectangle(cr, 20, 88, 80, 10);
    cairo_fill(cr);
}

void glyphCalendar(cairo_t* cr)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans Bold 13px");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "THURSDAY", -1);
    int w, h;
    pango_layout_get_pixel_size(layout, &w, &h);
    cairo_set_source_rgb(cr, 0.93, 0.23, 0.2);
    // Centred from the measured pixel width: x = 60 - w / 2.
    cairo_move_to(cr, 60 - w / 2.0, 14);
    pango_cairo_show_layout(cr, layout);
    // Each font description is freed once it is set; the same layout is then reused with a new
    // font for the date.
    pango_font_description_free(font);
    font = pango_font_description_from_string("Sans 58px");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "1", -1);
    pango_layout_get_pixel_size(layout, &w, &h);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_move_to(cr, 60 - w / 2.0, 30);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
}

void glyphCamera(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.22);
    roundedRect(cr, 18, 38, 84, 54, 10);
    // The body and the viewfinder bump are one fill.
    cairo_rectangle(cr, 44, 30, 32, 12);
    cairo_fill(cr);
    cairo_arc(cr, 60, 65, 20, 0, 2 * pi);
    cairo_set_source_rgb(cr, 0.85, 0.86, 0.88);
    cairo_fill(cr);
    // A dark disc inside the light one leaves a lens ring 7 wide.
    cairo_arc(cr, 60, 65, 13, 0, 2 * pi);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.22);
    cairo_fill(cr);
}

void glyphMaps(cairo_t* cr)
{
    whitePen(cr, 9);
    cairo_move_to(cr, 0, 86);
    // The road crosses the whole tile, and the clip trims it.
    cairo_curve_to(cr, 40, 70, 70, 100, 120, 60);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.93, 0.26, 0.24);
    // With y pointing down, the arc from 0.85π to 2.15π passes through 1.5π at the top. The path
    // then closes on the tip at (60, 84) below.
    cairo_arc(cr, 60, 44, 17, pi * 0.85, pi * 2.15);
    cairo_line_to(cr, 60, 84);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, 60, 44, 7, 0, 2 * pi);
    cairo_fill(cr);
}

void glyphMusic(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, 44, 84, 11, 0, 2 * pi);
    cairo_arc(cr, 80, 76, 11, 0, 2 * pi);
    // Both note heads fill together; the stems and beam are then stroked as one open line.
    cairo_fill(cr);
    whitePen(cr, 6);
    cairo_move_to(cr, 54, 84);
    cairo_line_to(cr, 54, 34);
    cairo_line_to(cr, 90, 26);
    cairo_line_to(cr, 90, 76);
    cairo_stroke(cr);
}

void glyphWeather(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 1, 0.83, 0.2);
    cairo_arc(cr, 46, 46, 20, 0, 2 * pi);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, 58, 78, 16, 0, 2 * pi);
    cairo_arc(cr, 78, 70, 20, 0, 2 * pi);
    cairo_arc(cr, 94, 80, 13, 0, 2 * pi);
    cairo_fill(cr);
    // Flattens the cloud's base under its three circles.
    cairo_rectangle(cr, 44, 78, 52, 15);
    cairo_fill(cr);
}

void glyphMessages(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_save(cr);
    cairo_translate(cr, 60, 56);
    // Squashes the bubble to 76 wide by about 61 tall, and is restored before the fill as with the
    // petals.
    cairo_scale(cr, 1, 0.8);
    cairo_arc(cr, 0, 0, 38, 0, 2 * pi);
    cairo_restore(cr);
    cairo_fill(cr);
    // The tail runs from the bubble's lower left out to (22, 94).
    cairo_move_to(cr, 34, 74);
    cairo_curve_to(cr, 34, 86, 28, 92, 22, 94);
    cairo_curve_to(cr, 36, 94, 46, 88, 50, 82);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void glyphClock(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, 60, 60, 44, 0, 2 * pi);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_set_line_width(cr, 3);
    for (int i = 0; i < 12; ++i) {
        double a = i * pi / 6;
        // Twelve ticks, one every 30 degrees, from radius 36 to 41.
        cairo_move_to(cr, 60 + 36 * std::cos(a), 60 + 36 * std::sin(a));
        cairo_line_to(cr, 60 + 41 * std::cos(a), 60 + 41 * std::sin(a));
    }
    cairo_stroke(cr);
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The hands start at the centre: one goes up to (60, 32) and one to (80, 70). The thin orange
    // one is drawn last, on top.
    cairo_move_to(cr, 60, 60);
    cairo_line_to(cr, 60, 32);
    cairo_move_to(cr, 60, 60);
    cairo_line_to(cr, 80, 70);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 1, 0.58, 0);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, 60, 60);
    cairo_line_to(cr, 42, 90);
    cairo_stroke(cr);
}

void glyphWallet(cairo_t* cr)
{
    const Rgb cards[] = { rgb(88, 168, 230), rgb(255, 176, 32), rgb(76, 196, 100), rgb(240, 84, 74) };
    for (int i = 0; i < 4; ++i) {
        // Cards are drawn back to front, each 11 lower than the last, so each new card covers most
        // of the one before.
        roundedRect(cr, 22, 26 + i * 11, 76, 40, 6);
        setColor(cr, cards[i]);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0.85, 0.84, 0.8);
    // The pocket covers the lower part of every card.
    roundedRect(cr, 18, 66, 84, 34, 6);
    cairo_fill(cr);
}

void glyphSettings(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 0.36, 0.36, 0.38);
    const int teeth = 12;
    // new_path clears any current point, so the first line_to starts the outline.
    cairo_new_path(cr);
    for (int i = 0; i < teeth * 2; ++i) {
        double a = i * pi / teeth;
        // Even steps are tooth tops at radius 42 and odd ones are gaps at 34. Each step spans
        // ±π/24, so tops and gaps are flat. The 24 steps go round once; step 1 sits at 15 degrees.
        double r = (i % 2) ? 34 : 42;
        double half = pi / teeth / 2;
        cairo_line_to(cr, 60 + r * std::cos(a - half), 60 + r * std::sin(a - half));
        cairo_line_to(cr, 60 + r * std::cos(a + half), 60 + r * std::sin(a + half));
    }
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.78, 0.78, 0.8);
    cairo_arc(cr, 60, 60, 24, 0, 2 * pi);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.36, 0.36, 0.38);
    cairo_arc(cr, 60, 60, 11, 0, 2 * pi);
    cairo_fill(cr);
}

// One icon per entry, drawn in this order; adding an app takes a line here and a glyph function.
const AppIcon appIcons[] = {
    { "com.example.notes", rgb(255, 214, 68), rgb(252, 196, 25), glyphNotes },
    { "com.example.mail", rgb(90, 180, 255), rgb(22, 110, 240), glyphMail },
    { "com.example.photos", rgb(255, 255, 255), rgb(242, 242, 246), glyphPhotos },
    { "com.example.bank", rgb(60, 190, 140), rgb(18, 128, 90), glyphBank },
    { "com.example.calendar", rgb(255, 255, 255), rgb(250, 250, 250), glyphCalendar },
    { "com.example.camera", rgb(210, 212, 216), rgb(160, 162, 168), glyphCamera },
    { "com.example.maps", rgb(120, 210, 120), rgb(70, 160, 220), glyphMaps },
    { "com.example.music", rgb(255, 92, 120), rgb(236, 40, 78), glyphMusic },
    { "com.example.weather", rgb(60, 150, 240), rgb(30, 90, 200), glyphWeather },
    { "com.example.messages", rgb(110, 230, 110), rgb(40, 190, 70), glyphMessages },
    { "com.example.clock", rgb(30, 30, 32), rgb(10, 10, 12), glyphClock },
    { "com.example.wallet", rgb(30, 30, 32), rgb(10, 10, 12), glyphWallet },
    { "com.apple.Preferences", rgb(200, 200, 206), rgb(142, 142, 150), glyphSettings },
};

bool drawAppIcon(const AppIcon& icon, const fs::path& path)
{
    Canvas canvas(120, 120, false);
    cairo_t* cr = canvas.cr();
    // The clip is never reset, so it also holds while the glyph draws.
    roundedRect(cr, 0, 0, 120, 120, 27);
    cairo_clip(cr);
    cairo_pattern_t* tile = cairo_pattern_create_linear(0, 0, 0, 120);
    cairo_pattern_add_color_stop_rgb(tile, 0, icon.top.r, icon.top.g, icon.top.b);
    cairo_pattern_add_color_stop_rgb(tile, 1, icon.bottom.r, icon.bottom.g, icon.bottom.b);
    cairo_set_source(cr, tile);
    cairo_paint(cr);
    cairo_pattern_destroy(tile);
    icon.glyph(cr);
    return canvas.savePng(path);
}

}

namespace HomeIcons {

bool generate(const fs::path& root)
{
    bool ok = true;
    for (const AppIcon& icon : appIcons)
        ok &= drawAppIcon(icon, root / "Applications" / (std::string(icon.bundleIdentifier) + ".app") / "Icon.png");
    return ok;
}

}
