/*
 * Draws the system prompt over the screen in points: the screen dimmed, a card centred on it with
 * a glyph for the prompt's kind, the title and reason wrapped to the card, and a Cancel row at the
 * bottom. paint stores the Cancel row's rectangle in m_cancel. The input code tests it through
 * cancelButton() when a drag begins, so a hit only matches what the last paint drew.
 */
#include "window/SystemPrompt.h"

#include "window/ScreenPainting.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double alertWidth = 270;
constexpr double padding = 20;
constexpr double glyphSize = 54;
constexpr double buttonHeight = 44;
constexpr double cornerRadius = 13;

// Touch ID: the ridges of a fingertip, in the system's pink.
void fingerprint(cairo_t* cr, double cx, double cy, double size)
{
    cairo_set_source_rgb(cr, 1, 0.176, 0.333);
    cairo_set_line_width(cr, size / 22);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int ridge = 1; ridge <= 5; ++ridge) {
        // Radii run from size/11 to 5size/11. Each arc spans 2π minus 1.1 radians, leaving a
        // 1.1-radian gap, and the gap's start turns 0.35 radians further with each ridge.
        double radius = size * ridge / 11.0;
        // Each ridge leaves a gap at a different place, as a fingerprint's whorl does.
        double gap = 0.5 + ridge * 0.35;
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy + size * 0.05, radius, gap, gap + 2 * M_PI - 1.1);
        cairo_stroke(cr);
    }
}

// Face ID: the corners of the frame, two eyes, a nose and a smile, in the system's blue.
void face(cairo_t* cr, double cx, double cy, double size)
{
    cairo_set_source_rgb(cr, 0, 0.478, 1);
    cairo_set_line_width(cr, size / 20);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Each corner is an L of two strokes, each a quarter of the glyph long, meeting at the frame's
    // corner.
    double half = size / 2, corner = size / 4;
    for (int sx : { -1, 1 })
        for (int sy : { -1, 1 }) {
            cairo_move_to(cr, cx + sx * half, cy + sy * (half - corner));
            cairo_line_to(cr, cx + sx * half, cy + sy * half);
            cairo_line_to(cr, cx + sx * (half - corner), cy + sy * half);
            cairo_stroke(cr);
        }
    for (int sx : { -1, 1 }) {
        cairo_move_to(cr, cx + sx * size * 0.17, cy - size * 0.16);
        cairo_line_to(cr, cx + sx * size * 0.17, cy - size * 0.06);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, cx + size * 0.02, cy - size * 0.12);
    cairo_line_to(cr, cx + size * 0.02, cy + size * 0.04);
    cairo_line_to(cr, cx - size * 0.04, cy + size * 0.04);
    cairo_stroke(cr);
    // Drawn with decreasing angle from 0.8π to 0.2π, the arc passes through π/2, which lies below
    // the centre in the y-down canvas, so it curves as a smile.
    cairo_arc_negative(cr, cx, cy + size * 0.02, size * 0.2, M_PI * 0.8, M_PI * 0.2);
    cairo_stroke(cr);
}

PangoLayout* textLayout(cairo_t* cr, const std::string& text, const char* font, double width)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* description = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, text.c_str(), -1);
    // The caller owns the layout and unrefs it.
    return layout;
}

double heightOf(PangoLayout* layout)
{
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    // The height after wrapping at the layout's width.
    return height;
}

}

const char* SystemPrompt::title(const std::string& kind)
{
    if (kind == "touchid")
        return "Touch ID";
    if (kind == "faceid")
        return "Face ID";
    // Any other kind reads as Passcode, and paint draws no glyph for it.
    return "Passcode";
}

void SystemPrompt::paint(cairo_t* cr, const LiveDevice::Prompt& prompt, double screenWidth, double screenHeight)
{
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
    cairo_rectangle(cr, 0, 0, screenWidth, screenHeight);
    cairo_fill(cr);

    // Keeps a 20-point margin on each side of narrow screens: a 320-point screen gives min(270,
    // 280) = 270.
    double width = std::min(alertWidth, screenWidth - 40);
    double textWidth = width - 2 * padding;
    PangoLayout* heading = textLayout(cr, SystemPrompt::title(prompt.kind), "Sans Bold 13", textWidth);
    PangoLayout* reason = textLayout(cr, prompt.reason, "Sans 10", textWidth);
    double titleHeight = heightOf(heading), reasonHeight = heightOf(reason);
    // Example: a 17-point title and a 26-point reason give 20 + 54 + 12 + 17 + 4 + 26 + 20 + 44 =
    // 197.
    double height = padding + glyphSize + 12 + titleHeight + 4 + reasonHeight + padding + buttonHeight;
    double x = (screenWidth - width) / 2, y = (screenHeight - height) / 2;

    addRoundedRectangle(cr, x, y, width, height, cornerRadius);
    cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
    cairo_fill(cr);

    double glyphY = y + padding + glyphSize / 2;
    // The Face ID glyph is drawn at 0.8 of the glyph size, 43.2 points.
    if (prompt.kind == "touchid")
        fingerprint(cr, x + width / 2, glyphY, glyphSize);
    else if (prompt.kind == "faceid")
        face(cr, x + width / 2, glyphY, glyphSize * 0.8);

    double textY = y + padding + glyphSize + 12;
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, x + padding, textY);
    pango_cairo_show_layout(cr, heading);
    cairo_move_to(cr, x + padding, textY + titleHeight + 4);
    pango_cairo_show_layout(cr, reason);
    g_object_unref(heading);
    g_object_unref(reason);

    // The button row fills the card's last 44 points, under a half-point divider.
    double buttonY = y + height - buttonHeight;
    cairo_set_source_rgba(cr, 0.24, 0.24, 0.26, 0.29);
    cairo_rectangle(cr, x, buttonY, width, 0.5);
    cairo_fill(cr);
    // Laid out the card's full width, so centred alignment centres Cancel on the card.
    PangoLayout* cancel = textLayout(cr, "Cancel", "Sans 13", width);
    cairo_set_source_rgb(cr, 0, 0.478, 1);
    cairo_move_to(cr, x, buttonY + (buttonHeight - heightOf(cancel)) / 2);
    pango_cairo_show_layout(cr, cancel);
    g_object_unref(cancel);
    // The whole row counts as the button, in the same point coordinates the drag handler converts
    // to.
    m_cancel = { x, buttonY, width, buttonHeight };
    cairo_restore(cr);
}
