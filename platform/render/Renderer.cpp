#include "platform/render/Renderer.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/CGContextCairo.h"
#include "platform/ui/NSStringDrawing.h"
#include "platform/ui/UIApplication.h"

#include <cairo.h>
#include <cmath>
#include <ctime>

namespace {

constexpr double invisibleAlpha = 0.01;
// cairo's limit on an image surface side.
constexpr int maxSide = 32767;

void addRoundedRect(cairo_t* cr, CGRect r, double radius)
{
    CGContext path(cr);
    CGContextAddRoundedRect(&path, r, radius);
}

void drawView(CGContext& context, UIView& view)
{
    if (view.isHidden() || view.alpha() < invisibleAlpha)
        return;
    cairo_t* cr = context.cr;
    CGRect frame = view.frame();
    CGRect local { {}, frame.size };
    double radius = view.layer().cornerRadius;
    bool group = view.alpha() < 1;

    cairo_save(cr);
    cairo_translate(cr, frame.origin.x, frame.origin.y);
    // A view fades as a whole, subviews and all, as a layer's opacity does.
    if (group)
        cairo_push_group(cr);

    if (auto background = view.backgroundColor(); background && background->alpha > 0) {
        cairo_new_path(cr);
        addRoundedRect(cr, local, radius);
        cairo_set_source_rgba(cr, background->red, background->green, background->blue, background->alpha);
        cairo_fill(cr);
    }
    cairo_save(cr);
    if (view.clipsToBounds()) {
        cairo_new_path(cr);
        addRoundedRect(cr, local, radius);
        cairo_clip(cr);
    }
    CGRect bounds = view.bounds();
    cairo_translate(cr, -bounds.origin.x, -bounds.origin.y);
    {
        CGContextCurrentScope current(&context);
        CGContextSaveGState(&context);
        cairo_new_path(cr);
        view.drawRect(&context, bounds);
        CGContextRestoreGState(&context);
        view.didDisplay();
    }
    // Copy the list: a drawRect: is not supposed to change the tree, but must not break the walk.
    auto subviews = view.subviews();
    for (auto& child : subviews)
        drawView(context, *child);
    cairo_restore(cr);

    // The border lies inside the bounds, over the subviews.
    const CALayer& layer = view.layer();
    if (layer.borderWidth > 0 && layer.borderColor.alpha > 0) {
        double w = std::min(layer.borderWidth, std::min(local.size.width, local.size.height) / 2);
        CGRect inset { { w / 2, w / 2 }, { local.size.width - w, local.size.height - w } };
        cairo_new_path(cr);
        addRoundedRect(cr, inset, std::max(0.0, radius - w / 2));
        cairo_set_line_width(cr, w);
        cairo_set_source_rgba(cr, layer.borderColor.red, layer.borderColor.green, layer.borderColor.blue, layer.borderColor.alpha);
        cairo_stroke(cr);
    }

    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, view.alpha());
    }
    cairo_restore(cr);
}

// Dark text on a light screen top, light text on a dark one, as the system picks its style.
bool topIsLight(cairo_surface_t* surface, int heightPixels)
{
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
    return count > 0 && sum / count > 128;
}

void drawStatusBar(CGContext& context, cairo_surface_t* surface, CGRect bar, double scale)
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
    for (int i = 0; i < 4; ++i) {
        double h = 3 + i * 2;
        cairo_rectangle(cr, x + i * 4.5, mid + 5 - h, 3, h);
    }
    cairo_fill(cr);
    // Battery: an outline, its charge and the cap.
    double right = bar.size.width - (notched ? 28 : 6);
    CGRect body { { right - 25, mid - 6 }, { 22, 11.5 } };
    cairo_new_path(cr);
    addRoundedRect(cr, body, 3);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, ink.red, ink.green, ink.blue, 0.45);
    cairo_stroke(cr);
    cairo_new_path(cr);
    addRoundedRect(cr, { { body.minX() + 2, body.minY() + 2 }, { body.size.width - 4, body.size.height - 4 } }, 1.5);
    cairo_rectangle(cr, body.maxX() + 1, mid - 2.25, 1.5, 4);
    cairo_set_source_rgba(cr, ink.red, ink.green, ink.blue, 1);
    cairo_fill(cr);
}

}

std::shared_ptr<UIImage> Renderer::render(UIView& root, const Options& options)
{
    double scale = options.scale > 0 && std::isfinite(options.scale) ? options.scale : 2;
    CGSize size = root.frame().size;
    int width = static_cast<int>(std::ceil(size.width * scale));
    int height = static_cast<int>(std::ceil(size.height * scale));
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    // Where nothing is drawn the screen is dark, as a phone's is.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    {
        CGContext context(cr);
        // The root stands at the top left of the picture wherever its frame says it is.
        cairo_save(cr);
        cairo_translate(cr, -root.frame().origin.x, -root.frame().origin.y);
        drawView(context, root);
        cairo_restore(cr);

        auto& application = UIApplication::sharedApplication();
        CGRect bar = application.statusBarFrame();
        if (options.statusBar && !application.isStatusBarHidden() && bar.size.height > 0) {
            cairo_surface_flush(surface);
            drawStatusBar(context, surface, { {}, { size.width, bar.size.height } }, scale);
        }
    }
    cairo_destroy(cr);
    return UIImage::imageWithCairoSurface(surface, scale);
}

bool Renderer::writePNG(UIView& root, const std::string& hostPath, const Options& options)
{
    auto image = render(root, options);
    if (!image)
        return false;
    cairo_surface_flush(image->cairoSurface());
    return cairo_surface_write_to_png(image->cairoSurface(), hostPath.c_str()) == CAIRO_STATUS_SUCCESS;
}
