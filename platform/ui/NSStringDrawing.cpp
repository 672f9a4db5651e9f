#include "platform/ui/NSStringDrawing.h"

#include "platform/ui/CGContextCairo.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <pango/pangocairo.h>
#include <unordered_map>

namespace {

// Unhinted metrics, so that a text measures the same at every scale it is drawn at.
void setFontOptions(PangoContext* context)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

PangoContext* measuringContext()
{
    static thread_local PangoContext* context = [] {
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        setFontOptions(c);
        return c;
    }();
    return context;
}

bool truncates(NSLineBreakMode mode)
{
    return mode == NSLineBreakMode::ByTruncatingHead || mode == NSLineBreakMode::ByTruncatingMiddle || mode == NSLineBreakMode::ByTruncatingTail;
}

void configure(PangoLayout* layout, const std::string& text, double width, const NSTextAttributes& attributes)
{
    PangoFontDescription* font = pango_font_description_from_string(attributes.font.fontDescription().c_str());
    // Sizes in user units (points): the context's transformation makes them pixels.
    pango_font_description_set_absolute_size(font, std::max(1.0, attributes.font.pointSize) * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    // Text from files and control lines may hold any bytes, and Pango takes UTF-8 only (it
    // warns on stderr at every layout otherwise): a broken sequence shows as U+FFFD, as a string
    // decoder would show it.
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    } else {
        gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        pango_layout_set_text(layout, valid, -1);
        g_free(valid);
    }

    if (width > 0 && std::isfinite(width))
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, attributes.lineBreakMode == NSLineBreakMode::ByCharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);

    switch (attributes.alignment) {
    case NSTextAlignment::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
    case NSTextAlignment::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
    case NSTextAlignment::Justified: pango_layout_set_justify(layout, true); [[fallthrough]];
    case NSTextAlignment::Left:
    case NSTextAlignment::Natural: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
    }

    if (truncates(attributes.lineBreakMode) && width > 0 && std::isfinite(width)) {
        switch (attributes.lineBreakMode) {
        case NSLineBreakMode::ByTruncatingHead: pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_START); break;
        case NSLineBreakMode::ByTruncatingMiddle: pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE); break;
        default: pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END); break;
        }
        if (attributes.numberOfLines > 0)
            pango_layout_set_height(layout, -attributes.numberOfLines);
    }
}

// The height of the first lines of the layout, at most maxLines of them (0: all), and no more
// than fit into maxHeight (infinite: all). At least one line counts when any exists.
struct LinesExtent {
    int lines { 0 };
    double height { 0 };
    double width { 0 };
};

LinesExtent measureLines(PangoLayout* layout, int maxLines, double maxHeight)
{
    LinesExtent extent;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        double bottom = static_cast<double>(logical.y + logical.height) / PANGO_SCALE;
        if (extent.lines > 0 && bottom > maxHeight + 0.5)
            break;
        extent.lines++;
        extent.height = bottom;
        extent.width = std::max(extent.width, static_cast<double>(logical.width) / PANGO_SCALE);
        if (maxLines > 0 && extent.lines >= maxLines)
            break;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return extent;
}

CGSize measure(const std::string& text, double maxWidth, double maxHeight, const NSTextAttributes& attributes)
{
    PangoLayout* layout = pango_layout_new(measuringContext());
    configure(layout, text, maxWidth, attributes);
    LinesExtent extent = measureLines(layout, attributes.numberOfLines, maxHeight);
    g_object_unref(layout);
    return { std::ceil(extent.width), std::ceil(extent.height) };
}

// Everything a measurement depends on. Bounds that do not bound are 0, so that every unbounded
// request (NaN included) is one key.
struct MeasureKey {
    std::string text;
    double width;
    double height;
    UIFont font;
    NSTextAlignment alignment;
    NSLineBreakMode lineBreakMode;
    int numberOfLines;
    bool operator==(const MeasureKey&) const = default;
};

struct MeasureKeyHash {
    std::size_t operator()(const MeasureKey& key) const
    {
        std::size_t hash = std::hash<std::string> {}(key.text);
        for (std::uint64_t part : { std::bit_cast<std::uint64_t>(key.width), std::bit_cast<std::uint64_t>(key.height),
                 std::bit_cast<std::uint64_t>(key.font.pointSize),
                 static_cast<std::uint64_t>(key.font.bold) | static_cast<std::uint64_t>(key.alignment) << 1
                     | static_cast<std::uint64_t>(key.lineBreakMode) << 4 | static_cast<std::uint64_t>(key.numberOfLines) << 8 })
            hash = (hash ^ part) * 0x100000001b3ull;
        return hash;
    }
};

// Every layout pass measures the same labels at the same widths again, and shaping them anew
// took a third of a settings screen's time. Only labels are kept, and the whole cache goes
// when it is full, so that no text from a file can grow it.
constexpr std::size_t maxMeasuredTextBytes = 256;
constexpr std::size_t maxMeasurements = 1024;

}

CGSize NSStringBoundingSize(const std::string& text, CGSize maxSize, const NSTextAttributes& attributes)
{
    if (text.empty())
        return {};
    double maxWidth = maxSize.width > 0 && std::isfinite(maxSize.width) ? maxSize.width : 0;
    double maxHeight = maxSize.height > 0 && std::isfinite(maxSize.height) ? maxSize.height : 0;
    auto measureNow = [&] { return measure(text, maxWidth, maxHeight > 0 ? maxHeight : INFINITY, attributes); };
    if (text.size() > maxMeasuredTextBytes)
        return measureNow();

    static thread_local std::unordered_map<MeasureKey, CGSize, MeasureKeyHash> measured;
    MeasureKey key { text, maxWidth, maxHeight, attributes.font, attributes.alignment, attributes.lineBreakMode, attributes.numberOfLines };
    if (auto found = measured.find(key); found != measured.end())
        return found->second;
    if (measured.size() >= maxMeasurements)
        measured.clear();
    CGSize size = measureNow();
    measured.emplace(std::move(key), size);
    return size;
}

void NSStringDrawInRect(CGContextRef c, const std::string& text, CGRect rect, const NSTextAttributes& attributes)
{
    if (!c || text.empty() || rect.size.width <= 0)
        return;
    cairo_t* cr = c->cr;
    PangoLayout* layout = pango_cairo_create_layout(cr);
    setFontOptions(pango_layout_get_context(layout));
    pango_layout_context_changed(layout);
    configure(layout, text, rect.size.width, attributes);
    LinesExtent extent = measureLines(layout, attributes.numberOfLines, rect.size.height > 0 ? rect.size.height : INFINITY);

    cairo_save(cr);
    // Lines that do not fit are left out; glyphs may overhang sideways as they do on a phone.
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.origin.x - rect.size.width, rect.origin.y, rect.size.width * 3, extent.height);
    cairo_clip(cr);
    CGContextSetSourceColor(c, attributes.color);
    cairo_move_to(cr, rect.origin.x, rect.origin.y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}
