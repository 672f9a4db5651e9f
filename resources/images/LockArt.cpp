/*
 * Draws the lock pictures into a payload folder: three looks of the pattern dot, a fingerprint
 * icon and a face icon, a small badge, a logo and two code-like promotion pictures. Each draw
 * function fills its own Canvas and saves it. generate calls them all with fixed paths under the
 * root and writes the three dots into two folders. The promotion squares take their noise from a
 * seeded Lcg, so their pattern is the same on every run.
 */
#include "resources/images/LockArt.h"

#include "resources/images/Canvas.h"
#include "resources/images/Drawing.h"
#include "resources/images/Lcg.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---- pattern dots (136 px: 68 points at twice the scale) ----

enum class DotLook {
    // Normal draws only a grey ring; Selected and Wrong draw the same filled dot, in blue and in
    // red.
    Normal,
    Selected,
    Wrong
};

bool drawDot(DotLook look, const fs::path& path)
{
    Canvas canvas(136, 136, false);
    cairo_t* cr = canvas.cr();
    const double c = 68;
    if (look == DotLook::Normal) {
        // Radius 64 plus half of the 3-wide line reaches 65.5, which stays inside the canvas's
        // half-width of 68.
        cairo_arc(cr, c, c, 64, 0, 2 * pi);
        setColor(cr, kGrey);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        return canvas.savePng(path);
    }
    Rgb color = look == DotLook::Selected ? kBlue : kRed;
    cairo_arc(cr, c, c, 63, 0, 2 * pi);
    setColor(cr, color, 0.12);
    // fill_preserve keeps the circle, so the same path is then stroked as the ring.
    cairo_fill_preserve(cr);
    setColor(cr, color);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // The source is still the full colour set for the ring, so the centre dot is solid.
    cairo_arc(cr, c, c, 20, 0, 2 * pi);
    cairo_fill(cr);
    return canvas.savePng(path);
}

// ---- biometric icons (120 px: 60 points) ----

// Both icons are line drawings in the same blue with round ends.
void iconPen(cairo_t* cr, double width)
{
    setColor(cr, kBlue);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

bool drawTouchId(const fs::path& path)
{
    Canvas canvas(120, 120, false);
    cairo_t* cr = canvas.cr();
    iconPen(cr, 4);
    const double cx = 60, cy = 62;
    // Ridges: nested arches whose legs run down to different lengths, as a fingertip's do.
    struct Ridge {
        double radius, leftLeg, rightLeg;
    };
    const Ridge ridges[] = {
        { 41, 10, 26 },
        { 31, 40, 16 },
        { 21, 26, 44 },
        { 11, 46, 32 },
    };
    for (const Ridge& r : ridges) {
        // Each ridge goes up the left leg to the centre line, over the top half (π to 2π with y
        // down) and down the right leg. Example: radius 41 runs from (19, 72) up to (19, 62), over
        // to (101, 62) and down to (101, 88).
        cairo_move_to(cr, cx - r.radius, cy + r.leftLeg);
        cairo_line_to(cr, cx - r.radius, cy);
        cairo_arc(cr, cx, cy, r.radius, pi, 2 * pi);
        cairo_line_to(cr, cx + r.radius, cy + r.rightLeg);
        cairo_stroke(cr);
    }
    // The outermost ridge shows only across the top; the core is a short line.
    cairo_arc(cr, cx, cy, 51, 210 * pi / 180, 330 * pi / 180);
    cairo_stroke(cr);
    cairo_move_to(cr, cx, cy - 2);
    cairo_line_to(cr, cx, cy + 24);
    cairo_stroke(cr);
    return canvas.savePng(path);
}

bool drawFaceId(const fs::path& path)
{
    Canvas canvas(120, 120, false);
    cairo_t* cr = canvas.cr();
    iconPen(cr, 5);
    // Four corner brackets of the frame.
    const double lo = 10, hi = 110, arm = 26, r = 14;
    for (int corner = 0; corner < 4; ++corner) {
        // Bit 0 of corner picks the right side and bit 1 the bottom; sx and sy point the arms back
        // inward. Example: corner 3 starts at (110, 84), goes to (110, 96), bends to (96, 110) and
        // ends at (84, 110).
        double sx = (corner & 1) ? -1 : 1, sy = (corner & 2) ? -1 : 1;
        double x = (corner & 1) ? hi : lo, y = (corner & 2) ? hi : lo;
        cairo_move_to(cr, x, y + sy * arm);
        cairo_line_to(cr, x, y + sy * r);
        // With both control points on the corner, the bend is rounded over a length r.
        cairo_curve_to(cr, x, y, x, y, x + sx * r, y);
        cairo_line_to(cr, x + sx * arm, y);
        cairo_stroke(cr);
    }
    // Eyes, nose and a smile.
    cairo_move_to(cr, 42, 44);
    cairo_line_to(cr, 42, 53);
    cairo_move_to(cr, 78, 44);
    cairo_line_to(cr, 78, 53);
    cairo_stroke(cr);
    cairo_move_to(cr, 61, 44);
    cairo_line_to(cr, 61, 66);
    cairo_line_to(cr, 55, 66);
    cairo_stroke(cr);
    // With y down, angles 40 to 140 degrees lie below the centre, so the arc curves as a smile.
    cairo_arc(cr, 60, 58, 24, 40 * pi / 180, 140 * pi / 180);
    cairo_stroke(cr);
    return canvas.savePng(path);
}

// ---- picture lock badge (32 px: 16 points) ----

bool drawBadge(const fs::path& path)
{
    Canvas canvas(32, 32, false);
    cairo_t* cr = canvas.cr();
    cairo_arc(cr, 16, 16, 15, 0, 2 * pi);
    setColor(cr, kBlue);
    // The disc is filled blue, then the same path is stroked white as a thin rim.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 9, 16.5);
    cairo_line_to(cr, 14, 21.5);
    cairo_line_to(cr, 23, 11.5);
    cairo_stroke(cr);
    return canvas.savePng(path);
}

// ---- information page pictures (240 px) ----

bool drawLogo(const fs::path& path)
{
    Canvas canvas(240, 240, false);
    cairo_t* cr = canvas.cr();
    cairo_pattern_t* tile = cairo_pattern_create_linear(0, 0, 0, 240);
    cairo_pattern_add_color_stop_rgb(tile, 0, 0.20, 0.68, 0.93);
    cairo_pattern_add_color_stop_rgb(tile, 1, kBlue.r * 0.8, kBlue.g * 0.8, kBlue.b * 0.9);
    roundedRect(cr, 8, 8, 224, 224, 52);
    cairo_set_source(cr, tile);
    cairo_fill(cr);

    // Shackle, then body, then the keyhole cut out in the tile's colour.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 16);
    cairo_move_to(cr, 86, 118);
    cairo_line_to(cr, 86, 96);
    // The legs at x 86 and 154 meet the ends of the radius-34 arc around (120, 96).
    cairo_arc(cr, 120, 96, 34, pi, 2 * pi);
    cairo_line_to(cr, 154, 118);
    cairo_stroke(cr);
    roundedRect(cr, 64, 110, 112, 84, 16);
    cairo_fill(cr);
    // The keyhole is painted with the tile's own gradient, so it reads as a hole through the white
    // body.
    cairo_set_source(cr, tile);
    cairo_arc(cr, 120, 142, 12, 0, 2 * pi);
    cairo_fill(cr);
    cairo_move_to(cr, 114, 146);
    cairo_line_to(cr, 126, 146);
    cairo_line_to(cr, 129, 174);
    cairo_line_to(cr, 111, 174);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_pattern_destroy(tile);
    return canvas.savePng(path);
}

// A QR-code-like square: three finder marks, timing rows and seeded noise. It encodes nothing.
void drawCodeSquare(cairo_t* cr, int modules, double origin, double module, uint32_t seed, Rgb ink)
{
    std::vector<std::vector<bool>> dark(modules, std::vector<bool>(modules, false));
    std::vector<std::vector<bool>> fixed(modules, std::vector<bool>(modules, false));
    // Marks a 9 by 9 block as fixed: the 7 by 7 mark plus a one-module light border, clipped at
    // the square's edges. Dark cells are the outer ring (rows or columns 0 and 6) and the 3 by 3
    // core.
    auto finder = [&](int x0, int y0) {
        for (int y = -1; y <= 7; ++y)
            for (int x = -1; x <= 7; ++x) {
                int mx = x0 + x, my = y0 + y;
                if (mx < 0 || my < 0 || mx >= modules || my >= modules)
                    continue;
                fixed[my][mx] = true;
                bool ring = x == 0 || x == 6 || y == 0 || y == 6;
                bool core = x >= 2 && x <= 4 && y >= 2 && y <= 4;
                dark[my][mx] = x >= 0 && x <= 6 && y >= 0 && y <= 6 && (ring || core);
            }
    };
    finder(0, 0);
    finder(modules - 7, 0);
    finder(0, modules - 7);
    // Between the finders, row 6 and column 6 are dark on even indices.
    for (int i = 8; i < modules - 8; ++i) {
        fixed[6][i] = fixed[i][6] = true;
        dark[6][i] = dark[i][6] = i % 2 == 0;
    }
    Lcg rng(seed);
    // Only free cells draw from the generator, in row order, so moving any fixed cell shifts the
    // noise in every cell after it.
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (!fixed[y][x])
                dark[y][x] = rng.next() % 100 < 47;

    setColor(cr, ink);
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (dark[y][x])
                cairo_rectangle(cr, origin + x * module, origin + y * module, module, module);
    cairo_fill(cr);
}

bool drawPromotion(bool first, const fs::path& path)
{
    Canvas canvas(240, 240, true);
    cairo_t* cr = canvas.cr();
    cairo_set_source_rgb(cr, 1, 1, 1);
    // The code gets a white background first because the picture is saved as JPEG, which has no
    // alpha.
    cairo_paint(cr);
    if (first) {
        // 25 modules of 8 px make a 200 px square, from 20 to 220 on the 240 px canvas.
        drawCodeSquare(cr, 25, 20, 8, 0x51a7e, rgb(34, 34, 38));
        return canvas.saveJpeg(path, 92);
    }
    // The second one: another code in the brand blue, with a round mark in the middle.
    drawCodeSquare(cr, 21, 15, 10, 0xc0ffee, rgb(16, 92, 150));
    // A 52 px white square covers the middle modules before the mark is drawn on it.
    roundedRect(cr, 94, 94, 52, 52, 10);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_arc(cr, 120, 120, 18, 0, 2 * pi);
    setColor(cr, kBlue);
    cairo_fill(cr);
    cairo_arc(cr, 120, 120, 7, 0, 2 * pi);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    return canvas.saveJpeg(path, 92);
}

}

namespace LockArt {

bool generate(const fs::path& root)
{
    const fs::path images = root / "Library/QuillmoorImage";
    const fs::path bundle = root / "Library/PreferenceBundles/QuillmoorBundle.bundle";
    bool ok = true;
    // &= lets every picture be attempted; the result is false if any save failed.
    ok &= drawDot(DotLook::Normal, images / "tvn_circle_normal.png");
    ok &= drawDot(DotLook::Selected, images / "tvn_circle_selected.png");
    ok &= drawDot(DotLook::Wrong, images / "tvn_circle_wrong.png");
    ok &= drawTouchId(images / "touchid.png");
    ok &= drawFaceId(images / "faceid.png");
    ok &= drawBadge(root / "Library/Cache/imageLockSelected.png");
    ok &= drawDot(DotLook::Normal, bundle / "circle_normal.png");
    ok &= drawDot(DotLook::Selected, bundle / "circle_selected.png");
    ok &= drawDot(DotLook::Wrong, bundle / "circle_wrong.png");
    ok &= drawLogo(bundle / "logo.png");
    ok &= drawPromotion(true, bundle / "public.jpeg");
    ok &= drawPromotion(false, bundle / "public2.jpeg");
    return ok;
}

}
