#include "platform/ui/CGContextCairo.h"

#include "platform/ui/UIImage.h"

#include <algorithm>
#include <cmath>

namespace {
thread_local CGContextRef t_current { nullptr };
}

// Takes a reference of its own on the cairo context, released by the destructor, so the caller
// keeps its own.
CGContext::CGContext(cairo_t* context)
    : cr(cairo_reference(context))
{
}

CGContext::~CGContext() { cairo_destroy(cr); }

// Scopes nest: each remembers the context that was current and puts it back when it ends.
CGContextCurrentScope::CGContextCurrentScope(CGContextRef context)
    : m_previous(t_current)
{
    t_current = context;
}

CGContextCurrentScope::~CGContextCurrentScope() { t_current = m_previous; }

CGContextRef UIGraphicsGetCurrentContext() { return t_current; }

void CGContextSetSourceColor(CGContextRef c, UIColor color)
{
    // The context's alpha scales the colour's own: a colour of alpha 0.5 under
    // CGContextSetAlpha(0.5) paints at 0.25.
    cairo_set_source_rgba(c->cr, color.red, color.green, color.blue, color.alpha * c->colors.alpha);
}

void CGContextSaveGState(CGContextRef c)
{
    if (!c)
        return;
    cairo_save(c->cr);
    // The colours and alpha are not part of cairo's state, so they are pushed on a stack of their
    // own beside cairo_save.
    c->savedColors.push_back(c->colors);
}

void CGContextRestoreGState(CGContextRef c)
{
    // A restore without a matching save does nothing, which keeps cairo's stack and the colour
    // stack the same depth.
    if (!c || c->savedColors.empty())
        return;
    cairo_restore(c->cr);
    c->colors = c->savedColors.back();
    c->savedColors.pop_back();
}

void CGContextTranslateCTM(CGContextRef c, double tx, double ty)
{
    if (c)
        cairo_translate(c->cr, tx, ty);
}

void CGContextScaleCTM(CGContextRef c, double sx, double sy)
{
    // A zero factor is skipped, since it would leave cairo with a matrix that cannot be inverted.
    if (c && sx != 0 && sy != 0)
        cairo_scale(c->cr, sx, sy);
}

void CGContextSetAlpha(CGContextRef c, double alpha)
{
    if (c)
        c->colors.alpha = std::clamp(alpha, 0.0, 1.0);
}

void CGContextClipToRect(CGContextRef c, CGRect r)
{
    if (!c)
        return;
    // Any path being built is dropped so that the clip is the rectangle alone; cairo intersects it
    // with the clip already in force.
    cairo_new_path(c->cr);
    cairo_rectangle(c->cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_clip(c->cr);
}

void CGContextSetLineWidth(CGContextRef c, double width)
{
    if (c)
        cairo_set_line_width(c->cr, std::max(0.0, width));
}

void CGContextSetLineJoin(CGContextRef c, CGLineJoin join)
{
    if (!c)
        return;
    switch (join) {
    case CGLineJoin::Miter: cairo_set_line_join(c->cr, CAIRO_LINE_JOIN_MITER); break;
    case CGLineJoin::Round: cairo_set_line_join(c->cr, CAIRO_LINE_JOIN_ROUND); break;
    case CGLineJoin::Bevel: cairo_set_line_join(c->cr, CAIRO_LINE_JOIN_BEVEL); break;
    }
}

void CGContextSetLineCap(CGContextRef c, CGLineCap cap)
{
    if (!c)
        return;
    switch (cap) {
    case CGLineCap::Butt: cairo_set_line_cap(c->cr, CAIRO_LINE_CAP_BUTT); break;
    case CGLineCap::Round: cairo_set_line_cap(c->cr, CAIRO_LINE_CAP_ROUND); break;
    case CGLineCap::Square: cairo_set_line_cap(c->cr, CAIRO_LINE_CAP_SQUARE); break;
    }
}

void CGContextSetStrokeColorWithColor(CGContextRef c, UIColor color)
{
    // Only stored; CGContextStrokePath hands it to cairo when the path is stroked, and the fill
    // colour works the same way.
    if (c)
        c->colors.stroke = color;
}

void CGContextSetFillColorWithColor(CGContextRef c, UIColor color)
{
    if (c)
        c->colors.fill = color;
}

void CGContextBeginPath(CGContextRef c)
{
    if (c)
        cairo_new_path(c->cr);
}

void CGContextMoveToPoint(CGContextRef c, double x, double y)
{
    if (c)
        cairo_move_to(c->cr, x, y);
}

void CGContextAddLineToPoint(CGContextRef c, double x, double y)
{
    if (!c)
        return;
    // CoreGraphics starts a path at the point when there is no current point.
    if (cairo_has_current_point(c->cr))
        cairo_line_to(c->cr, x, y);
    else
        cairo_move_to(c->cr, x, y);
}

void CGContextAddRect(CGContextRef c, CGRect r)
{
    if (c)
        cairo_rectangle(c->cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
}

void CGContextAddEllipseInRect(CGContextRef c, CGRect r)
{
    if (!c || r.size.width <= 0 || r.size.height <= 0)
        return;
    // A unit circle drawn under a translated and scaled matrix: for (0, 0, 40, 20) the centre is
    // (20, 10) and the radii are 20 and 10. The path keeps that shape after cairo_restore puts the
    // matrix back.
    cairo_save(c->cr);
    cairo_translate(c->cr, r.midX(), r.midY());
    cairo_scale(c->cr, r.size.width / 2, r.size.height / 2);
    // A new sub-path, so no line joins the previous current point to the ellipse.
    cairo_new_sub_path(c->cr);
    cairo_arc(c->cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(c->cr);
    cairo_restore(c->cr);
}

void CGContextAddArc(CGContextRef c, double x, double y, double radius, double startAngle, double endAngle, bool clockwise)
{
    if (!c || radius < 0)
        return;
    // Screen coordinates grow downwards, so cairo's positive direction is clockwise on screen.
    if (clockwise)
        cairo_arc(c->cr, x, y, radius, startAngle, endAngle);
    else
        cairo_arc_negative(c->cr, x, y, radius, startAngle, endAngle);
}

void CGContextClosePath(CGContextRef c)
{
    if (c)
        cairo_close_path(c->cr);
}

void CGContextAddRoundedRect(CGContextRef c, CGRect r, double radius)
{
    if (!c)
        return;
    // No more than half the shorter side: a 100 by 40 rectangle with radius 30 gets 20, which
    // makes its ends half circles.
    radius = std::clamp(radius, 0.0, std::min(r.size.width, r.size.height) / 2);
    if (radius <= 0) {
        CGContextAddRect(c, r);
        return;
    }
    cairo_t* cr = c->cr;
    cairo_new_sub_path(cr);
    // The four corners clockwise from the top right, each a quarter turn; cairo joins one arc's
    // end to the next arc's start with a straight edge.
    cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void CGContextStrokePath(CGContextRef c)
{
    if (!c)
        return;
    CGContextSetSourceColor(c, c->colors.stroke);
    cairo_stroke(c->cr);
}

void CGContextFillPath(CGContextRef c)
{
    if (!c)
        return;
    CGContextSetSourceColor(c, c->colors.fill);
    cairo_fill(c->cr);
}

void CGContextStrokeRect(CGContextRef c, CGRect r)
{
    // Any path already being built is discarded before the rectangle is added; CGContextFillRect
    // and CGContextFillEllipseInRect do the same.
    CGContextBeginPath(c);
    CGContextAddRect(c, r);
    CGContextStrokePath(c);
}

void CGContextFillRect(CGContextRef c, CGRect r)
{
    CGContextBeginPath(c);
    CGContextAddRect(c, r);
    CGContextFillPath(c);
}

void CGContextFillEllipseInRect(CGContextRef c, CGRect r)
{
    CGContextBeginPath(c);
    CGContextAddEllipseInRect(c, r);
    CGContextFillPath(c);
}

void CGContextClearRect(CGContextRef c, CGRect r)
{
    if (!c)
        return;
    cairo_save(c->cr);
    // The clear operator makes the pixels transparent whatever the source; the saved state brings
    // the previous operator back.
    cairo_set_operator(c->cr, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(c->cr);
    cairo_rectangle(c->cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_fill(c->cr);
    cairo_restore(c->cr);
}

void CGContextDrawImage(CGContextRef c, CGRect r, const UIImage& image)
{
    if (!c || r.size.width <= 0 || r.size.height <= 0 || image.pixelWidth() <= 0 || image.pixelHeight() <= 0)
        return;
    cairo_t* cr = c->cr;
    // The pixels come decoded at the size they cover on the device, so that a large picture is
    // neither decoded nor scaled down again at every frame.
    double wx = r.size.width, wy = 0, hx = 0, hy = r.size.height;
    // The rectangle's width and height as vectors in device space, so that scaling and rotation
    // both count: a 100 by 50 rectangle under a 2x scale asks for 200 by 100 pixels.
    cairo_user_to_device_distance(cr, &wx, &wy);
    cairo_user_to_device_distance(cr, &hx, &hy);
    // Rounded up, less a millionth so that 200.0000001 stays 200, and capped at a million pixels
    // on a side.
    auto devicePixels = [](double x, double y) { return static_cast<int>(std::min(1e6, std::ceil(std::hypot(x, y) - 1e-6))); };
    auto pixels = image.cairoSurfaceForPixelSize(devicePixels(wx, wy), devicePixels(hx, hy));
    if (!pixels)
        return;
    int w = cairo_image_surface_get_width(pixels.get());
    int h = cairo_image_surface_get_height(pixels.get());
    if (w <= 0 || h <= 0)
        return;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_clip(cr);
    cairo_translate(cr, r.origin.x, r.origin.y);
    // Maps the pixels that came back onto the rectangle, which also covers a surface whose size
    // differs from the one asked.
    cairo_scale(cr, r.size.width / w, r.size.height / h);
    cairo_set_source_surface(cr, pixels.get(), 0, 0);
    // Pad so that a stretched picture's edges do not fade into transparency.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // The context's alpha applies to pictures as it does to colours.
    cairo_paint_with_alpha(cr, c->colors.alpha);
    cairo_restore(cr);
}
