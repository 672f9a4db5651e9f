/*
 * Writes test pictures: six numbered lock tiles as PNG, two landscape JPEGs and a file that begins
 * like a PNG but cannot be decoded. All are drawn from code and fixed seeds. generatePhotos
 * instead writes large camera-style JPEGs and a JPEG with many repeated scans, using the encoder
 * helpers of JPEGFixtures. It counts an empty result as a failure. Every writer runs even after an
 * earlier one fails.
 */
#include "resources/images/TestFixtures.h"

#include "resources/images/Canvas.h"
#include "resources/images/Drawing.h"
#include "resources/images/Lcg.h"
#include "tests/unit/JPEGFixtures.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---- test fixtures ----

// A big digit, white with a dark outline, centred on its ink so every number sits alike.
void drawBigNumber(cairo_t* cr, int number, double cx, double cy)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans Bold");
    // The absolute size is in Pango units, so it is 120 px times PANGO_SCALE.
    pango_font_description_set_absolute_size(font, 120 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    std::string text = std::to_string(number);
    pango_layout_set_text(layout, text.c_str(), -1);
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    // Centres on the ink rectangle, whose x and y are offsets from the layout's origin. Example:
    // ink at (8, 20) sized 60 by 86, centred on (100, 104), moves the origin to (62, 41).
    cairo_move_to(cr, cx - ink.x - ink.width / 2.0, cy - ink.y - ink.height / 2.0);
    // The text becomes a path so it can be both outlined and filled.
    pango_cairo_layout_path(cr, layout);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(cr, 0.1, 0.1, 0.15, 0.85);
    cairo_set_line_width(cr, 10);
    // The 10-wide outline is stroked first and the white fill is laid over it, so only the
    // outline's outer 5 px show.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    pango_font_description_free(font);
    g_object_unref(layout);
}

void star(cairo_t* cr, double cx, double cy, double outer, double inner)
{
    cairo_new_sub_path(cr);
    for (int i = 0; i < 10; ++i) {
        double r = i % 2 ? inner : outer;
        // Ten points 36 degrees apart, starting straight up and alternating outer and inner
        // radius.
        double a = -pi / 2 + i * pi / 5;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// Six tiles of the picture lock, 200 px (100 points): one plain motif each.
bool drawLockPicture(int number, const fs::path& path)
{
    Canvas canvas(200, 200, false);
    cairo_t* cr = canvas.cr();
    struct Look {
        Rgb background, motif;
    };
    const Look looks[] = {
        { rgb(170, 214, 240), rgb(255, 200, 40) }, // sun
        { rgb(206, 234, 196), rgb(60, 150, 80) }, // tree
        { rgb(190, 232, 236), rgb(40, 130, 190) }, // waves
        { rgb(250, 236, 206), rgb(240, 140, 40) }, // star
        { rgb(40, 50, 90), rgb(245, 235, 180) }, // moon
        { rgb(250, 214, 222), rgb(220, 60, 90) }, // heart
    };
    // number picks looks[number - 1] and the case below, so it must be 1 to 6.
    const Look& look = looks[number - 1];
    setColor(cr, look.background);
    cairo_paint(cr);
    setColor(cr, look.motif);
    switch (number) {
    case 1:
        cairo_arc(cr, 100, 100, 56, 0, 2 * pi);
        cairo_fill(cr);
        cairo_set_line_width(cr, 8);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int i = 0; i < 12; ++i) {
            double a = i * pi / 6;
            cairo_move_to(cr, 100 + 68 * std::cos(a), 100 + 68 * std::sin(a));
            cairo_line_to(cr, 100 + 88 * std::cos(a), 100 + 88 * std::sin(a));
        }
        cairo_stroke(cr);
        break;
    case 2:
        cairo_move_to(cr, 100, 14);
        cairo_line_to(cr, 168, 150);
        cairo_line_to(cr, 32, 150);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.45, 0.30, 0.18);
        cairo_rectangle(cr, 88, 150, 24, 38);
        cairo_fill(cr);
        break;
    case 3:
        cairo_set_line_width(cr, 12);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int row = 0; row < 4; ++row) {
            double y = 40 + row * 42;
            cairo_move_to(cr, 10, y);
            for (int k = 0; k < 4; ++k)
                cairo_rel_curve_to(cr, 15, -18, 30, -18, 45, 0);
            cairo_stroke(cr);
        }
        break;
    case 4:
        star(cr, 100, 106, 92, 38);
        cairo_fill(cr);
        break;
    case 5:
        cairo_arc(cr, 100, 100, 70, 0, 2 * pi);
        cairo_fill(cr);
        setColor(cr, look.background);
        // Painting an offset disc in the background colour leaves a crescent.
        cairo_arc(cr, 134, 78, 62, 0, 2 * pi);
        cairo_fill(cr);
        setColor(cr, look.motif);
        star(cr, 160, 150, 12, 5);
        star(cr, 40, 36, 9, 4);
        cairo_fill(cr);
        break;
    case 6:
        // Heart: two lobes run from the tip at (100, 176) up and back to it, meeting at the dip at
        // (100, 60).
        cairo_move_to(cr, 100, 176);
        cairo_curve_to(cr, 20, 120, 10, 60, 50, 38);
        cairo_curve_to(cr, 76, 24, 96, 40, 100, 60);
        cairo_curve_to(cr, 104, 40, 124, 24, 150, 38);
        cairo_curve_to(cr, 190, 60, 180, 120, 100, 176);
        cairo_fill(cr);
        break;
    }
    drawBigNumber(cr, number, 100, 104);
    return canvas.savePng(path);
}

// A landscape's colours and sun; water swaps the near hills for a lake with the sun's reflection.
struct Scene {
    Rgb skyTop, skyBottom, sun, far, near;
    double sunX, sunY, sunRadius;
    bool water;
};

// A soft full-screen landscape (375 x 667 px): sky gradient, sun, two rows of hills.
bool drawLandscape(const Scene& s, const fs::path& path)
{
    const double w = 375, h = 667;
    Canvas canvas(static_cast<int>(w), static_cast<int>(h), true);
    cairo_t* cr = canvas.cr();
    // The sky gradient ends at 70 % of the height (about 467 px); below that its end colour
    // continues.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h * 0.7);
    cairo_pattern_add_color_stop_rgb(sky, 0, s.skyTop.r, s.skyTop.g, s.skyTop.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, s.skyBottom.r, s.skyBottom.g, s.skyBottom.b);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);

    // The glow fades from half opacity at 0.8 of the sun's radius to none at three times it, and
    // is painted over the whole sky.
    cairo_pattern_t* glow = cairo_pattern_create_radial(s.sunX, s.sunY, s.sunRadius * 0.8, s.sunX, s.sunY, s.sunRadius * 3);
    cairo_pattern_add_color_stop_rgba(glow, 0, s.sun.r, s.sun.g, s.sun.b, 0.5);
    cairo_pattern_add_color_stop_rgba(glow, 1, s.sun.r, s.sun.g, s.sun.b, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    setColor(cr, s.sun);
    cairo_arc(cr, s.sunX, s.sunY, s.sunRadius, 0, 2 * pi);
    cairo_fill(cr);

    auto hills = [&](Rgb color, double base, double amplitude, double phase, double bottom) {
        // Each hill row starts at the bottom left, follows its ridge every 5 px across the full
        // width, then closes along its bottom line.
        cairo_move_to(cr, 0, h);
        for (int x = 0; x <= 375; x += 5) {
            // Two sines mix into a ridge at most amplitude above or below base. Example: the far
            // hills have base 0.58 × 667 ≈ 387 and amplitude 30, so their crest lies between about
            // 357 and 417.
            double y = base - amplitude * (0.6 * std::sin(x / 70.0 + phase) + 0.4 * std::sin(x / 31.0 + phase * 2));
            cairo_line_to(cr, x, y);
        }
        cairo_line_to(cr, w, bottom);
        cairo_line_to(cr, 0, bottom);
        cairo_close_path(cr);
        // Shading runs from the highest possible crest down to the bottom, darkening to 70 %.
        cairo_pattern_t* fill = cairo_pattern_create_linear(0, base - amplitude, 0, bottom);
        cairo_pattern_add_color_stop_rgb(fill, 0, color.r, color.g, color.b);
        cairo_pattern_add_color_stop_rgb(fill, 1, color.r * 0.7, color.g * 0.7, color.b * 0.7);
        cairo_set_source(cr, fill);
        cairo_fill(cr);
        cairo_pattern_destroy(fill);
    };
    // With water, the far hills stop at 68 % of the height, where the lake starts.
    hills(s.far, h * 0.58, 30, 0.8, s.water ? h * 0.68 : h);
    if (s.water) {
        cairo_pattern_t* lake = cairo_pattern_create_linear(0, h * 0.68, 0, h);
        cairo_pattern_add_color_stop_rgb(lake, 0, s.skyBottom.r * 0.8, s.skyBottom.g * 0.7, s.skyBottom.b * 0.8);
        cairo_pattern_add_color_stop_rgb(lake, 1, s.skyTop.r * 0.5, s.skyTop.g * 0.5, s.skyTop.b * 0.6);
        cairo_rectangle(cr, 0, h * 0.68, w, h * 0.32);
        cairo_set_source(cr, lake);
        cairo_fill(cr);
        // The sun's reflection: a few soft strokes under it.
        setColor(cr, s.sun, 0.55);
        cairo_set_line_width(cr, 5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int i = 0; i < 6; ++i) {
            // Six strokes 22 px apart, each side 13 % of the radius shorter than the one above.
            // Example: for radius 46 the half-widths are 46, 40, 34, 28, 22 and 16 px.
            double y = h * 0.70 + i * 22, half = s.sunRadius * (1.0 - i * 0.13);
            cairo_move_to(cr, s.sunX - half, y);
            cairo_line_to(cr, s.sunX + half, y);
        }
        cairo_stroke(cr);
        // The water scene returns here, so it has no near hills.
        return canvas.saveJpeg(path, 82);
    }
    hills(s.near, h * 0.74, 40, 2.4, h);
    return canvas.saveJpeg(path, 82);
}

bool writeGarbage(const fs::path& path)
{
    // Bytes that start like a PNG and then stop making sense, so the decoder has to fail
    // partway through instead of merely refusing an unknown format.
    std::vector<unsigned char> bytes = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    Lcg rng(0xbad);
    // 8 header bytes plus 248 generated ones make 256 bytes; the fixed seed makes the file the
    // same on each run.
    for (int i = 0; i < 248; ++i)
        bytes.push_back(static_cast<unsigned char>(rng.next() & 0xff));
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool writeFile(const fs::path& path, const std::string& bytes)
{
    // Creates no folders; generatePhotos makes its folder first.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    // Empty bytes count as a failure, even though an empty file is still written.
    return !bytes.empty() && static_cast<bool>(out.flush());
}

}

namespace TestFixtures {

bool generate(const fs::path& dir)
{
    bool ok = true;
    for (int n = 1; n <= 6; ++n)
        ok &= drawLockPicture(n, dir / ("lock" + std::to_string(n) + ".png"));
    // Fields in Scene order: sky top and bottom, sun, far and near hills, then sun x, y and
    // radius, then water.
    const Scene meadow { rgb(120, 180, 230), rgb(240, 226, 210), rgb(255, 244, 214), rgb(140, 178, 190),
        rgb(120, 176, 110), 270, 170, 34, false };
    const Scene sunset { rgb(70, 50, 120), rgb(250, 150, 100), rgb(255, 210, 120), rgb(80, 60, 100),
        rgb(0, 0, 0), 150, 330, 46, true };
    ok &= drawLandscape(meadow, dir / "background.jpg");
    ok &= drawLandscape(sunset, dir / "photo.jpg");
    ok &= writeGarbage(dir / "not-an-image.png");
    return ok;
}

bool generatePhotos(const fs::path& dir)
{
    std::error_code error;
    // The error_code form does not throw; if it fails, the writes below fail and report it.
    fs::create_directories(dir, error);
    bool ok = true;
    using namespace JPEGFixtures;
    // 6000 × 4000 = 24 million pixels. Designated initialisers must follow the option struct's
    // member order, so progressive comes before orientation and quality.
    ok &= writeFile(dir / "photo24mp.jpg", phonePhoto(6000, 4000, { .orientation = 1, .quality = 92 }));
    // Held upright: the sensor's landscape pixels, turned a quarter by the EXIF orientation.
    ok &= writeFile(dir / "photo48mp.jpg", phonePhoto(8064, 6048, { .orientation = 6, .quality = 92 }));
    ok &= writeFile(dir / "photo12mp.jpg", phonePhoto(4032, 3024, { .orientation = 1, .quality = 92 }));
    ok &= writeFile(dir / "photo12mp-progressive.jpg", phonePhoto(4032, 3024, { .progressive = true, .orientation = 1, .quality = 92 }));
    // A scan bomb: one flat colour (a few bytes a scan), its last scan repeated to 2,000 scans.
    ok &= writeFile(dir / "scan-bomb.jpg", withScans(makeJPEG(4032, 3024, [](int, int) { return 0x5080B0u; }, { .progressive = true }), 2000));
    return ok;
}

}
