/*
 * Paints the drawing area each time the toolkit asks. The device's screen is fitted into the area
 * and centred, and the fit is stored in Play's originX, originY and viewScale, which the input
 * code uses to turn pointer positions into points. Over a dark background it draws the locked
 * screen, or the host's frame with the system prompt above it, and last the host's notice over the
 * phone. In verbose mode it prints, once each, where the screen, the device menu and the prompt's
 * matching button sit in the window's surface.
 */
#include "window/ScreenPainting.h"

#include "window/Play.h"

#include <cmath>
#include <iostream>

namespace {

void drawLockedScreen(cairo_t* cr, double width, double height)
{
    cairo_set_source_rgb(cr, 0.05, 0.06, 0.1);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    auto show = [&](const char* text, const char* font, double y) {
        PangoFontDescription* description = pango_font_description_from_string(font);
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        pango_layout_set_text(layout, text, -1);
        int w, h;
        pango_layout_get_pixel_size(layout, &w, &h);
        cairo_move_to(cr, (width - w) / 2, y);
        pango_cairo_show_layout(cr, layout);
    };
    cairo_set_source_rgb(cr, 1, 1, 1);
    show("Locked", "Sans 28", height * 0.3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    show("Click to unlock", "Sans 13", height * 0.3 + 48);
    g_object_unref(layout);
}

// A host that ended is said over the phone, dimmed, until its new process shows a frame.
void drawNotice(cairo_t* cr, const Play& play)
{
    // drawNotice is called after the outer restore, with the canvas untranslated, so the translate
    // below does not stack on paintScreen's.
    std::string notice = play.device->notice();
    if (notice.empty())
        return;
    auto& options = play.device->options();
    double width = options.width * play.viewScale, height = options.height * play.viewScale;
    cairo_translate(cr, play.originX, play.originY);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* description = pango_font_description_from_string("Sans 13");
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    // Text wraps 16 pixels in from each side, matching the move_to at x 16; the panel sits 8
    // pixels in from each side and 16 above and below the text.
    pango_layout_set_width(layout, static_cast<int>((width - 32) * PANGO_SCALE));
    pango_layout_set_spacing(layout, 4 * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, notice.c_str(), -1);
    int w, h;
    pango_layout_get_pixel_size(layout, &w, &h);
    // A dark panel under the text, readable over a white page as over a dark one.
    double top = (height - h) / 2;
    cairo_set_source_rgba(cr, 0.1, 0.1, 0.12, 0.92);
    addRoundedRectangle(cr, 8, top - 16, width - 16, h + 32, 12);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 16, top);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

// Where the prompt's buttons are in the window, for tests that press them with real X events.
void reportPromptPlace(Play& play)
{
    // Printed once. If the button's bounds cannot be computed, nothing is marked and the next
    // paint tries again.
    if (!play.arguments.verbose || play.promptPlaceReported)
        return;
    double surfaceX = 0, surfaceY = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(play.window), &surfaceX, &surfaceY);
    graphene_rect_t matching;
    if (!play.matchingButton || !gtk_widget_compute_bounds(play.matchingButton, play.window, &matching))
        return;
    // The button's centre, made relative to the surface by adding the surface transform, rounded
    // to whole pixels.
    std::cout << "prompt matching at " << std::lround(matching.origin.x + matching.size.width / 2 + surfaceX) << ","
              << std::lround(matching.origin.y + matching.size.height / 2 + surfaceY) << "\n"
              << std::flush;
    play.promptPlaceReported = true;
}

}

void paintScreen(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data)
{
    auto& play = Play::of(data);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.13);
    cairo_paint(cr);
    if (!play.device)
        return;
    auto& options = play.device->options();
    // The smaller ratio keeps the whole screen in view. Example: an 800x700 area and a 375x667
    // device give min(2.13, 1.05) = 1.05, so the screen is 393.6 pixels wide, originX = (800 -
    // 393.6) / 2 = 203.2 and originY = 0.
    play.viewScale = std::min(width / options.width, height / options.height);
    play.originX = (width - options.width * play.viewScale) / 2;
    play.originY = (height - options.height * play.viewScale) / 2;
    // Everything below draws in the window's pixels, measured from the screen's top-left corner.
    cairo_save(cr);
    cairo_translate(cr, play.originX, play.originY);
    // Where the screen is in the window, for tests that click on it with real X events.
    if (play.arguments.verbose && !play.placeReported) {
        double x = 0, y = 0, surfaceX = 0, surfaceY = 0;
        // The window's surface may be larger than the window (room for its shadow).
        gtk_native_get_surface_transform(GTK_NATIVE(play.window), &surfaceX, &surfaceY);
        if (gtk_widget_translate_coordinates(play.area, play.window, play.originX, play.originY, &x, &y)) {
            x += surfaceX;
            y += surfaceY;
            std::cout << "screen at " << x << "," << y << " scale " << play.viewScale << "\n";
            graphene_rect_t button;
            if (play.menuButton && gtk_widget_compute_bounds(play.menuButton, play.window, &button))
                std::cout << "device menu at " << std::lround(button.origin.x + button.size.width / 2 + surfaceX) << ","
                          << std::lround(button.origin.y + button.size.height / 2 + surfaceY) << "\n";
            std::cout << std::flush;
            // Set only once the translation succeeded, so a window not yet placed is reported on a
            // later paint.
            play.placeReported = true;
        }
    }
    if (play.device->isLocked()) {
        // The locked screen replaces the frame and the prompt.
        drawLockedScreen(cr, options.width * play.viewScale, options.height * play.viewScale);
        cairo_restore(cr);
        return;
    }
    auto frame = play.device->frontFrame();
    // With no frame yet, only the notice is drawn. The restore comes first to undo the translate,
    // since drawNotice applies its own.
    if (!frame.pixels) {
        cairo_restore(cr);
        drawNotice(cr, play);
        return;
    }
    cairo_save(cr);
    // The frame's pixels are wrapped, four bytes per ARGB32 pixel, and the surface is destroyed
    // right after painting.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<unsigned char*>(frame.pixels), CAIRO_FORMAT_ARGB32,
        frame.width, frame.height, frame.width * 4);
    // The frame may have more pixels than the screen has points: a 750-pixel-wide frame of a
    // 375-point screen at viewScale 1 paints at factor 0.5.
    double factor = play.viewScale * options.width / frame.width;
    cairo_scale(cr, factor, factor);
    cairo_set_source_surface(cr, surface, 0, 0);
    // Within 1% of one pixel per pixel, nearest sampling keeps the frame sharp; any other factor
    // is smoothed.
    cairo_pattern_set_filter(cairo_get_source(cr), std::abs(factor - 1) < 0.01 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_surface_destroy(surface);
    // Drops the frame's scale, so the prompt is drawn from the screen's origin and then scaled
    // into points.
    cairo_restore(cr);
    if (auto& prompt = play.device->prompt()) {
        cairo_scale(cr, play.viewScale, play.viewScale);
        play.systemPrompt.paint(cr, *prompt, options.width, options.height);
        reportPromptPlace(play);
    }
    cairo_restore(cr);
    // Drawn last, over the frame and any prompt.
    drawNotice(cr, play);
}

void addRoundedRectangle(cairo_t* cr, double x, double y, double width, double height, double radius)
{
    // A new sub-path, so the first arc is not joined by a line from the current point.
    cairo_new_sub_path(cr);
    // Four quarter arcs, clockwise in the y-down canvas from the top-right corner. Each arc joins
    // the previous one with a straight side, and close_path draws the top edge back to the start.
    cairo_arc(cr, x + width - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + width - radius, y + height - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + height - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}
