#include "platform/render/Renderer.h"

#include "platform/render/StatusBar.h"
#include "platform/ui/CGContextCairo.h"
#include "platform/ui/UIApplication.h"

#include <cairo.h>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// cairo's objects, released when their owner goes.
struct CairoRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    void operator()(cairo_t* context) const { cairo_destroy(context); }
    void operator()(cairo_region_t* region) const { cairo_region_destroy(region); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoRelease>;
using ContextPtr = std::unique_ptr<cairo_t, CairoRelease>;
using RegionPtr = std::unique_ptr<cairo_region_t, CairoRelease>;

constexpr double invisibleAlpha = 0.01;
// cairo's limit on an image surface side.
constexpr int maxSide = 32767;
// How far (points) a view's drawing may reach out of its bounds: glyphs that overhang,
// antialiased edges. Damage and cached layers take this much more on every side.
constexpr double overhang = 2;
// Layers that no frame used for this long are let go.
constexpr unsigned long layerIdleFrames = 120;
// Cached layers may hold at most this many screens' worth of pixels.
constexpr size_t layerBudgetScreens = 6;

struct CachedLayer {
    std::weak_ptr<UIView> view;
    SurfacePtr surface;
    // Where the layer was drawn: the device matrix of the view's superview space, as the
    // layer's pixels depend on it (scale and the fraction of a pixel the view starts at).
    cairo_matrix_t matrix {};
    int width { 0 };
    int height { 0 };
    unsigned long lastUsed { 0 };

    size_t bytes() const { return static_cast<size_t>(width) * height * 4; }
};

// What a frame knows while it redraws: which views changed since the last frame (the others
// are still, their pixels reusable), and the layers kept for still subtrees.
struct FramePass {
    const std::unordered_set<const UIView*>& changed;
    std::unordered_map<const UIView*, CachedLayer>& layers;
    unsigned long frameNumber;
    size_t layerLimitBytes;
};

// withAlpha false: the view drawn as if opaque, for a layer that is painted with its alpha.
void drawView(CGContext& context, UIView& view, FramePass* pass, bool withAlpha = true);

void addRoundedRect(cairo_t* cr, CGRect r, double radius)
{
    CGContext path(cr);
    CGContextAddRoundedRect(&path, r, radius);
}

// The device-pixel rectangle that the rectangle (user space, translation and scale only)
// touches.
Renderer::PixelRect deviceRect(cairo_t* cr, CGRect r)
{
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    int left = static_cast<int>(std::floor(std::min(x0, x1))), top = static_cast<int>(std::floor(std::min(y0, y1)));
    int right = static_cast<int>(std::ceil(std::max(x0, x1))), bottom = static_cast<int>(std::ceil(std::max(y0, y1)));
    return { left, top, right - left, bottom - top };
}

bool sameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b)
{
    return a.xx == b.xx && a.yy == b.yy && a.xy == b.xy && a.yx == b.yx && a.x0 == b.x0 && a.y0 == b.y0;
}

// Paints a still subtree from its cached layer, drawing the layer first when there is none
// or when it was drawn at another scale or pixel phase. False when the subtree is not worth
// a layer, and the caller draws it as usual.
bool paintFromLayer(cairo_t* cr, UIView& view, FramePass& pass)
{
    CGRect extent = CGRectInset(view.visibleExtent(), -overhang, -overhang);
    Renderer::PixelRect area = deviceRect(cr, extent);
    if (area.width <= 0 || area.height <= 0 || area.width > maxSide || area.height > maxSide)
        return false;
    size_t bytes = static_cast<size_t>(area.width) * area.height * 4;
    // A view that no shared pointer holds cannot be watched for going away.
    auto owner = std::static_pointer_cast<UIView>(view.weak_from_this().lock());
    if (bytes > pass.layerLimitBytes || !owner)
        return false;
    // The layer keeps the pixel phase of the screen: same matrix, shifted by whole pixels.
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    matrix.x0 -= area.x;
    matrix.y0 -= area.y;

    auto& layer = pass.layers[&view];
    bool fresh = layer.surface && layer.view.lock().get() == &view && sameMatrix(layer.matrix, matrix) && layer.width == area.width
        && layer.height == area.height;
    if (!fresh) {
        layer = {};
        SurfacePtr surface { cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.width, area.height) };
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
            pass.layers.erase(&view);
            return false;
        }
        {
            ContextPtr layerContext { cairo_create(surface.get()) };
            cairo_set_matrix(layerContext.get(), &matrix);
            CGContext context(layerContext.get());
            drawView(context, view, nullptr, false);
        }
        cairo_surface_flush(surface.get());
        layer.view = owner;
        layer.surface = std::move(surface);
        layer.matrix = matrix;
        layer.width = area.width;
        layer.height = area.height;
    }
    layer.lastUsed = pass.frameNumber;

    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, layer.surface.get(), area.x, area.y);
    // The view's fading applies to the layer as a whole, as it does to the group it stands for.
    if (view.alpha() < 1)
        cairo_paint_with_alpha(cr, view.alpha());
    else
        cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

// Whether any of the rectangle (user space) lies inside the clip.
bool touchesClip(cairo_t* cr, CGRect r)
{
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    return CGRectInset(r, -overhang, -overhang).intersects({ { x0, y0 }, { x1 - x0, y1 - y0 } });
}

void drawView(CGContext& context, UIView& view, FramePass* pass, bool withAlpha)
{
    if (view.isHidden() || view.alpha() < invisibleAlpha)
        return;
    cairo_t* cr = context.cr;
    if (pass) {
        // A frame redraws only inside its damage: what lies wholly outside keeps its pixels.
        if (!touchesClip(cr, view.visibleExtent()))
            return;
        if (!pass->changed.contains(&view) && paintFromLayer(cr, view, *pass))
            return;
    }
    CGRect frame = view.frame();
    CGRect local { {}, frame.size };
    double radius = std::as_const(view).layer().cornerRadius;
    bool group = withAlpha && view.alpha() < 1;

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
    }
    // Copy the list: a drawRect: is not supposed to change the tree, but must not break the walk.
    auto subviews = view.subviews();
    for (auto& child : subviews)
        drawView(context, *child, pass);
    cairo_restore(cr);

    // The border lies inside the bounds, over the subviews.
    const CALayer& layer = std::as_const(view).layer();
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

// The tree and the status bar over the whole picture, or over the part that the context's clip
// leaves (a frame's damage).
void drawScreen(cairo_t* cr, cairo_surface_t* surface, UIView& root, const Renderer::Options& options, double scale, FramePass* pass)
{
    CGSize size = root.frame().size;
    cairo_save(cr);
    // Where nothing is drawn the screen is dark, as a phone's is.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    {
        CGContext context(cr);
        // The root stands at the top left of the picture wherever its frame says it is.
        cairo_save(cr);
        cairo_translate(cr, -root.frame().origin.x, -root.frame().origin.y);
        drawView(context, root, pass);
        cairo_restore(cr);

        auto& application = UIApplication::sharedApplication();
        CGRect bar = application.statusBarFrame();
        if (options.statusBar && !application.isStatusBarHidden() && bar.size.height > 0) {
            cairo_surface_flush(surface);
            StatusBar::draw(context, surface, { {}, { size.width, bar.size.height } }, scale);
        }
    }
    cairo_restore(cr);
}

double validScale(const Renderer::Options& options) { return options.scale > 0 && std::isfinite(options.scale) ? options.scale : 2; }

// The picture's size in pixels, or nothing when the root cannot be drawn.
std::optional<std::pair<int, int>> pixelSize(UIView& root, double scale)
{
    CGSize size = root.frame().size;
    int width = static_cast<int>(std::ceil(size.width * scale));
    int height = static_cast<int>(std::ceil(size.height * scale));
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
        return std::nullopt;
    return std::pair { width, height };
}

// What the status bar shows that changes by itself: the clock.
std::string statusBarState(const Renderer::Options& options)
{
    auto& application = UIApplication::sharedApplication();
    if (!options.statusBar || application.isStatusBarHidden() || application.statusBarFrame().size.height <= 0)
        return {};
    return std::to_string(StatusBar::minute());
}

}

std::shared_ptr<UIImage> Renderer::render(UIView& root, const Options& options)
{
    double scale = validScale(options);
    auto size = pixelSize(root, scale);
    if (!size)
        return nullptr;
    SurfacePtr surface { cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size->first, size->second) };
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    {
        ContextPtr cr { cairo_create(surface.get()) };
        drawScreen(cr.get(), surface.get(), root, options, scale, nullptr);
    }
    return UIImage::imageWithCairoSurface(surface.release(), scale);
}

bool Renderer::writePNG(UIView& root, const std::string& hostPath, const Options& options)
{
    auto image = render(root, options);
    if (!image)
        return false;
    cairo_surface_flush(image->cairoSurface());
    return cairo_surface_write_to_png(image->cairoSurface(), hostPath.c_str()) == CAIRO_STATUS_SUCCESS;
}

struct Renderer::State {
    Options options;
    SurfacePtr surface;
    int width { 0 };
    int height { 0 };
    std::string statusBar;
    std::vector<PixelRect> damage;
    std::unordered_map<const UIView*, CachedLayer> layers;
    unsigned long frameNumber { 0 };

    template <typename Predicate>
    void dropLayers(Predicate drop)
    {
        for (auto it = layers.begin(); it != layers.end();) {
            if (drop(it->second)) {
                it = layers.erase(it);
            } else {
                ++it;
            }
        }
    }

    size_t layerBytes() const
    {
        size_t total = 0;
        for (auto& [view, layer] : layers)
            total += layer.bytes();
        return total;
    }

    // Walks the subtrees that changed since the last frame: notes the views, adds what they
    // asked to redraw to the damage (offset: where the view's superview space lies in the root's
    // points), and lets go of their layers.
    void collect(UIView& view, CGPoint offset, bool visible, std::unordered_set<const UIView*>& changed, cairo_region_t* region)
    {
        if (!view.subtreeNeedsDisplay())
            return;
        changed.insert(&view);
        layers.erase(&view);
        visible = visible && !view.isHidden();
        CGRect frame = view.frame();
        CGPoint inside { offset.x + frame.origin.x - view.bounds().origin.x, offset.y + frame.origin.y - view.bounds().origin.y };
        if (visible && view.needsDisplay() && !CGRectIsEmpty(view.dirtyRect())) {
            CGRect dirty = CGRectInset(view.dirtyRect(), -overhang, -overhang);
            double scale = validScale(options);
            double x0 = (dirty.minX() + inside.x) * scale, y0 = (dirty.minY() + inside.y) * scale;
            double x1 = (dirty.maxX() + inside.x) * scale, y1 = (dirty.maxY() + inside.y) * scale;
            cairo_rectangle_int_t r;
            r.x = static_cast<int>(std::floor(std::max(0.0, x0)));
            r.y = static_cast<int>(std::floor(std::max(0.0, y0)));
            r.width = static_cast<int>(std::ceil(std::min(static_cast<double>(width), x1))) - r.x;
            r.height = static_cast<int>(std::ceil(std::min(static_cast<double>(height), y1))) - r.y;
            if (r.width > 0 && r.height > 0)
                cairo_region_union_rectangle(region, &r);
        }
        for (auto& child : view.subviews())
            collect(*child, inside, visible, changed, region);
    }
};

Renderer::Renderer()
    : Renderer(Options {})
{
}

Renderer::Renderer(const Options& options)
    : m_state(std::make_unique<State>())
{
    m_state->options = options;
}

Renderer::~Renderer() = default;

bool Renderer::renderFrame(UIView& root)
{
    State& state = *m_state;
    state.damage.clear();
    double scale = validScale(state.options);
    auto size = pixelSize(root, scale);
    if (!size)
        return false;
    state.frameNumber++;

    bool whole = !state.surface || state.width != size->first || state.height != size->second;
    if (whole) {
        state.layers.clear();
        state.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size->first, size->second));
        if (cairo_surface_status(state.surface.get()) != CAIRO_STATUS_SUCCESS) {
            state.surface.reset();
            return false;
        }
        state.width = size->first;
        state.height = size->second;
    }

    std::unordered_set<const UIView*> changed;
    RegionPtr regionOwner { cairo_region_create() };
    cairo_region_t* region = regionOwner.get();
    if (whole) {
        cairo_rectangle_int_t all { 0, 0, state.width, state.height };
        cairo_region_union_rectangle(region, &all);
    } else {
        state.collect(root, { -root.frame().origin.x, -root.frame().origin.y }, true, changed, region);
    }
    // The status bar picks its ink from the pixels under it, so it is redrawn as a whole strip,
    // and when its clock turns.
    std::string statusBar = statusBarState(state.options);
    if (!statusBar.empty()) {
        cairo_rectangle_int_t strip { 0, 0, state.width,
            static_cast<int>(std::ceil(UIApplication::sharedApplication().statusBarFrame().size.height * scale)) };
        if (statusBar != state.statusBar || cairo_region_contains_rectangle(region, &strip) != CAIRO_REGION_OVERLAP_OUT)
            cairo_region_union_rectangle(region, &strip);
    }
    state.statusBar = statusBar;
    // What the frame takes in is no longer asked for; a view that asks again while being
    // drawn is drawn again by the next frame.
    root.didDisplaySubtree();

    int count = cairo_region_num_rectangles(region);
    if (count > 0) {
        ContextPtr context { cairo_create(state.surface.get()) };
        cairo_t* cr = context.get();
        for (int i = 0; i < count; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(region, i, &r);
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
            state.damage.push_back({ r.x, r.y, r.width, r.height });
        }
        cairo_clip(cr);
        size_t screenBytes = static_cast<size_t>(state.width) * state.height * 4;
        FramePass pass { changed, state.layers, state.frameNumber, screenBytes };
        drawScreen(cr, state.surface.get(), root, state.options, scale, whole ? nullptr : &pass);
        context.reset();
        cairo_surface_flush(state.surface.get());
    }
    regionOwner.reset();

    unsigned long now = state.frameNumber;
    state.dropLayers([now](const CachedLayer& layer) { return layer.view.expired() || now - layer.lastUsed > layerIdleFrames; });
    if (state.layerBytes() > layerBudgetScreens * static_cast<size_t>(state.width) * state.height * 4)
        state.dropLayers([now](const CachedLayer& layer) { return layer.lastUsed != now; });
    return true;
}

const std::vector<Renderer::PixelRect>& Renderer::damagedRects() const { return m_state->damage; }

cairo_surface_t* Renderer::frameSurface() const { return m_state->surface.get(); }

std::shared_ptr<UIImage> Renderer::frameImage() const
{
    if (!m_state->surface)
        return nullptr;
    SurfacePtr copy { cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_state->width, m_state->height) };
    {
        ContextPtr cr { cairo_create(copy.get()) };
        cairo_set_source_surface(cr.get(), m_state->surface.get(), 0, 0);
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr.get());
    }
    return UIImage::imageWithCairoSurface(copy.release(), validScale(m_state->options));
}

bool Renderer::writeFramePNG(const std::string& hostPath) const
{
    return m_state->surface && cairo_surface_write_to_png(m_state->surface.get(), hostPath.c_str()) == CAIRO_STATUS_SUCCESS;
}

size_t Renderer::cachedLayerBytes() const { return m_state->layerBytes(); }
