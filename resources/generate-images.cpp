// Build tool: draws the pictures installed with the two deliverables, and (on request) the
// picture fixtures of the tests. Everything is drawn from code so that the artwork has a
// known origin and can be regenerated at any size.
//
//   quillmoor-generate-images DEVICE_DIR         the device tree of pictures
//   quillmoor-generate-images --fixtures DIR     the test pictures (committed, run by hand)
//   quillmoor-generate-images --photos DIR       phone photos and hostile JPEGs, written by
//                                                the tests when they run (too large to commit)

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/unit/JPEGFixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr double pi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

constexpr Rgb rgb(int r, int g, int b) { return { r / 255.0, g / 255.0, b / 255.0 }; }

// The pattern line's colour; the dots and icons follow it so the lock screens read as one.
constexpr Rgb kBlue = rgb(18, 150, 219);
constexpr Rgb kRed = rgb(230, 57, 70);
constexpr Rgb kGrey = rgb(150, 150, 156);

void setColor(cairo_t* cr, Rgb c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// One picture being drawn: a surface and its context, written out once at the end.
class Canvas {
public:
    Canvas(int width, int height, bool opaque)
        : m_surface(cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height))
        , m_cr(cairo_create(m_surface))
    {
    }
    ~Canvas()
    {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return m_cr; }
    int width() const { return cairo_image_surface_get_width(m_surface); }
    int height() const { return cairo_image_surface_get_height(m_surface); }

    bool savePng(const fs::path& path) const
    {
        cairo_surface_flush(m_surface);
        fs::create_directories(path.parent_path());
        return cairo_surface_write_to_png(m_surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    }

    bool saveJpeg(const fs::path& path, int quality) const
    {
        cairo_surface_flush(m_surface);
        fs::create_directories(path.parent_path());
        GdkPixbuf* pixbuf = toPixbuf();
        if (!pixbuf)
            return false;
        std::string q = std::to_string(quality);
        GError* error = nullptr;
        bool ok = gdk_pixbuf_save(pixbuf, path.c_str(), "jpeg", &error, "quality", q.c_str(), nullptr);
        if (error) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error->message);
            g_error_free(error);
        }
        g_object_unref(pixbuf);
        return ok;
    }

private:
    // JPEG pictures are drawn opaque, so only the colour channels are carried over.
    GdkPixbuf* toPixbuf() const
    {
        int w = width(), h = height();
        GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
        if (!pixbuf)
            return nullptr;
        const unsigned char* src = cairo_image_surface_get_data(m_surface);
        int srcStride = cairo_image_surface_get_stride(m_surface);
        unsigned char* dst = gdk_pixbuf_get_pixels(pixbuf);
        int dstStride = gdk_pixbuf_get_rowstride(pixbuf);
        for (int y = 0; y < h; ++y) {
            auto row = reinterpret_cast<const uint32_t*>(src + y * srcStride);
            for (int x = 0; x < w; ++x) {
                unsigned char* px = dst + y * dstStride + x * 3;
                px[0] = (row[x] >> 16) & 0xff;
                px[1] = (row[x] >> 8) & 0xff;
                px[2] = row[x] & 0xff;
            }
        }
        return pixbuf;
    }

    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

// A small deterministic generator, so the QR-like squares come out the same on every build.
class Lcg {
public:
    explicit Lcg(uint32_t seed)
        : m_state(seed)
    {
    }
    uint32_t next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }

private:
    uint32_t m_state;
};

// ---- pattern dots (136 px: 68 points at twice the scale) ----

enum class DotLook {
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
        cairo_arc(cr, c, c, 64, 0, 2 * pi);
        setColor(cr, kGrey);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        return canvas.savePng(path);
    }
    Rgb color = look == DotLook::Selected ? kBlue : kRed;
    cairo_arc(cr, c, c, 63, 0, 2 * pi);
    setColor(cr, color, 0.12);
    cairo_fill_preserve(cr);
    setColor(cr, color);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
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
        double sx = (corner & 1) ? -1 : 1, sy = (corner & 2) ? -1 : 1;
        double x = (corner & 1) ? hi : lo, y = (corner & 2) ? hi : lo;
        cairo_move_to(cr, x, y + sy * arm);
        cairo_line_to(cr, x, y + sy * r);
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
    cairo_arc(cr, 120, 96, 34, pi, 2 * pi);
    cairo_line_to(cr, 154, 118);
    cairo_stroke(cr);
    roundedRect(cr, 64, 110, 112, 84, 16);
    cairo_fill(cr);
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
    for (int i = 8; i < modules - 8; ++i) {
        fixed[6][i] = fixed[i][6] = true;
        dark[6][i] = dark[i][6] = i % 2 == 0;
    }
    Lcg rng(seed);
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
    cairo_paint(cr);
    if (first) {
        drawCodeSquare(cr, 25, 20, 8, 0x51a7e, rgb(34, 34, 38));
        return canvas.saveJpeg(path, 92);
    }
    // The second one: another code in the brand blue, with a round mark in the middle.
    drawCodeSquare(cr, 21, 15, 10, 0xc0ffee, rgb(16, 92, 150));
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

// ---- home screen icons (120 px: 60 points at twice the scale) ----

// Each app's icon sits at the device path the home screen reads it from; the rounded square
// is baked in, as the system's icon mask would cut it.
struct AppIcon {
    const char* bundleIdentifier;
    Rgb top, bottom;
    void (*glyph)(cairo_t*);
};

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
    cairo_rectangle(cr, 0, 34, 120, 86);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.55, 0.55, 0.58, 0.6);
    cairo_set_line_width(cr, 2);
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
        cairo_translate(cr, 60, 60);
        cairo_rotate(cr, i * pi / 4);
        cairo_scale(cr, 1, 0.55);
        cairo_arc(cr, 0, -40, 20, 0, 2 * pi);
        cairo_restore(cr);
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
    cairo_move_to(cr, 60 - w / 2.0, 14);
    pango_cairo_show_layout(cr, layout);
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
    cairo_rectangle(cr, 44, 30, 32, 12);
    cairo_fill(cr);
    cairo_arc(cr, 60, 65, 20, 0, 2 * pi);
    cairo_set_source_rgb(cr, 0.85, 0.86, 0.88);
    cairo_fill(cr);
    cairo_arc(cr, 60, 65, 13, 0, 2 * pi);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.22);
    cairo_fill(cr);
}

void glyphMaps(cairo_t* cr)
{
    whitePen(cr, 9);
    cairo_move_to(cr, 0, 86);
    cairo_curve_to(cr, 40, 70, 70, 100, 120, 60);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.93, 0.26, 0.24);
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
    cairo_rectangle(cr, 44, 78, 52, 15);
    cairo_fill(cr);
}

void glyphMessages(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_save(cr);
    cairo_translate(cr, 60, 56);
    cairo_scale(cr, 1, 0.8);
    cairo_arc(cr, 0, 0, 38, 0, 2 * pi);
    cairo_restore(cr);
    cairo_fill(cr);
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
        cairo_move_to(cr, 60 + 36 * std::cos(a), 60 + 36 * std::sin(a));
        cairo_line_to(cr, 60 + 41 * std::cos(a), 60 + 41 * std::sin(a));
    }
    cairo_stroke(cr);
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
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
        roundedRect(cr, 22, 26 + i * 11, 76, 40, 6);
        setColor(cr, cards[i]);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0.85, 0.84, 0.8);
    roundedRect(cr, 18, 66, 84, 34, 6);
    cairo_fill(cr);
}

void glyphSettings(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 0.36, 0.36, 0.38);
    const int teeth = 12;
    cairo_new_path(cr);
    for (int i = 0; i < teeth * 2; ++i) {
        double a = i * pi / teeth;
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

bool drawAppIcons(const fs::path& root)
{
    bool ok = true;
    for (const AppIcon& icon : appIcons)
        ok &= drawAppIcon(icon, root / "Applications" / (std::string(icon.bundleIdentifier) + ".app") / "Icon.png");
    return ok;
}

bool generateDevice(const fs::path& root)
{
    const fs::path images = root / "Library/QuillmoorImage";
    const fs::path bundle = root / "Library/PreferenceBundles/QuillmoorBundle.bundle";
    bool ok = true;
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

// ---- test fixtures ----

// A big digit, white with a dark outline, centred on its ink so every number sits alike.
void drawBigNumber(cairo_t* cr, int number, double cx, double cy)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans Bold");
    pango_font_description_set_absolute_size(font, 120 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    std::string text = std::to_string(number);
    pango_layout_set_text(layout, text.c_str(), -1);
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    cairo_move_to(cr, cx - ink.x - ink.width / 2.0, cy - ink.y - ink.height / 2.0);
    pango_cairo_layout_path(cr, layout);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(cr, 0.1, 0.1, 0.15, 0.85);
    cairo_set_line_width(cr, 10);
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
        cairo_arc(cr, 134, 78, 62, 0, 2 * pi);
        cairo_fill(cr);
        setColor(cr, look.motif);
        star(cr, 160, 150, 12, 5);
        star(cr, 40, 36, 9, 4);
        cairo_fill(cr);
        break;
    case 6:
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
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h * 0.7);
    cairo_pattern_add_color_stop_rgb(sky, 0, s.skyTop.r, s.skyTop.g, s.skyTop.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, s.skyBottom.r, s.skyBottom.g, s.skyBottom.b);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);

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
        cairo_move_to(cr, 0, h);
        for (int x = 0; x <= 375; x += 5) {
            double y = base - amplitude * (0.6 * std::sin(x / 70.0 + phase) + 0.4 * std::sin(x / 31.0 + phase * 2));
            cairo_line_to(cr, x, y);
        }
        cairo_line_to(cr, w, bottom);
        cairo_line_to(cr, 0, bottom);
        cairo_close_path(cr);
        cairo_pattern_t* fill = cairo_pattern_create_linear(0, base - amplitude, 0, bottom);
        cairo_pattern_add_color_stop_rgb(fill, 0, color.r, color.g, color.b);
        cairo_pattern_add_color_stop_rgb(fill, 1, color.r * 0.7, color.g * 0.7, color.b * 0.7);
        cairo_set_source(cr, fill);
        cairo_fill(cr);
        cairo_pattern_destroy(fill);
    };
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
            double y = h * 0.70 + i * 22, half = s.sunRadius * (1.0 - i * 0.13);
            cairo_move_to(cr, s.sunX - half, y);
            cairo_line_to(cr, s.sunX + half, y);
        }
        cairo_stroke(cr);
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
    for (int i = 0; i < 248; ++i)
        bytes.push_back(static_cast<unsigned char>(rng.next() & 0xff));
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool generateFixtures(const fs::path& dir)
{
    bool ok = true;
    for (int n = 1; n <= 6; ++n)
        ok &= drawLockPicture(n, dir / ("lock" + std::to_string(n) + ".png"));
    const Scene meadow { rgb(120, 180, 230), rgb(240, 226, 210), rgb(255, 244, 214), rgb(140, 178, 190),
        rgb(120, 176, 110), 270, 170, 34, false };
    const Scene sunset { rgb(70, 50, 120), rgb(250, 150, 100), rgb(255, 210, 120), rgb(80, 60, 100),
        rgb(0, 0, 0), 150, 330, 46, true };
    ok &= drawLandscape(meadow, dir / "background.jpg");
    ok &= drawLandscape(sunset, dir / "photo.jpg");
    ok &= writeGarbage(dir / "not-an-image.png");
    return ok;
}

bool writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return !bytes.empty() && static_cast<bool>(out.flush());
}

bool generatePhotos(const fs::path& dir)
{
    std::error_code error;
    fs::create_directories(dir, error);
    bool ok = true;
    using namespace JPEGFixtures;
    ok &= writeFile(dir / "photo24mp.jpg", phonePhoto(6000, 4000, { .orientation = 1, .quality = 92 }));
    // Held upright: the sensor's landscape pixels, turned a quarter by the EXIF orientation.
    ok &= writeFile(dir / "photo48mp.jpg", phonePhoto(8064, 6048, { .orientation = 6, .quality = 92 }));
    ok &= writeFile(dir / "photo12mp.jpg", phonePhoto(4032, 3024, { .orientation = 1, .quality = 92 }));
    ok &= writeFile(dir / "photo12mp-progressive.jpg", phonePhoto(4032, 3024, { .progressive = true, .orientation = 1, .quality = 92 }));
    // A scan bomb: one flat colour (a few bytes a scan), its last scan repeated to 2,000 scans.
    ok &= writeFile(dir / "scan-bomb.jpg", withScans(makeJPEG(4032, 3024, [](int, int) { return 0x5080B0u; }, { .progressive = true }), 2000));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    bool ok = false;
    // The package's pictures, then the stand-in device's own: the apps' icons.
    if (args.size() == 2 && args[0] == "--fixtures")
        ok = generateFixtures(args[1]);
    else if (args.size() == 2 && args[0] == "--photos")
        ok = generatePhotos(args[1]);
    else if (args.size() == 2)
        ok = generateDevice(args[0]) && drawAppIcons(args[1]);
    else {
        std::fprintf(stderr, "usage: %s PAYLOAD_DIR SYSTEM_DIR | --fixtures DIR | --photos DIR\n", argv[0]);
        return 2;
    }
    if (!ok)
        std::fprintf(stderr, "%s: some pictures could not be written\n", argv[0]);
    return ok ? 0 : 1;
}
