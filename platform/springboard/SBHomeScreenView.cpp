/*
 * Builds the home screen from the workspace's installed-app list. Settings plus the first apps go
 * to the dock, and the remaining apps are split into grid pages whose geometry comes from
 * SBHomeScreenMetrics. Icon views are built only for the current page and its neighbours inside a
 * clipped container, which is scrolled by moving its bounds origin. The wallpaper is drawn once
 * per pixel scale into a cached surface. Touches are reduced to a start point and the largest
 * travel: a long sideways move turns the page, and a short one launches the app under the finger
 * through launchHandler.
 */
#include "platform/springboard/SBHomeScreenView.h"

#include "platform/apps/LSApplicationWorkspace.h"
#include "platform/ui/CGContextCairo.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// A finger that travels less than this is a tap; one that travels this far sideways turns a page.
constexpr double tapSlop = 10;
constexpr double pageSwipe = 50;
// This is the space between the bottom of the icon and the top of its label.
constexpr double labelGap = 4;
constexpr double labelHeight = 15;
// This caps how far a label may reach sideways past its icon into the spacing.
constexpr double maxLabelOverhang = 10;
// The number of grid rows on a page never goes above this, however tall the screen.
constexpr int maxRows = 6;

// Only LSApplicationProxy entries with an identifier are kept, in registry order. The display name
// falls back from localizedName to itemName to the identifier.
std::vector<SBHomeScreenApp> installedApps(const NSArray& all)
{
    std::vector<SBHomeScreenApp> apps;
    apps.reserve(all.count());
    for (auto& object : all) {
        auto* proxy = dynamic_cast<LSApplicationProxy*>(object.get());
        if (!proxy || proxy->applicationIdentifier().empty())
            continue;
        std::string name = !proxy->localizedName().empty() ? proxy->localizedName()
            : !proxy->itemName().empty()                   ? proxy->itemName()
                                                           : proxy->applicationIdentifier();
        apps.push_back({ proxy->applicationIdentifier(), name });
    }
    return apps;
}

// The first character of a name, whole: a name may start with a letter of several bytes.
std::string initialOf(const std::string& name)
{
    // An empty name still gets a glyph on its tile.
    if (name.empty())
        return "?";
    size_t length = 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. For "Émile" (C3 89 6D ...), the
    // length stops at 2.
    while (length < name.size() && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        ++length;
    return name.substr(0, length);
}

// An app without an icon file gets a tile in a colour of its own and its initial.
std::shared_ptr<UIImage> drawPlaceholderIcon(const std::string& bundleIdentifier, const std::string& initial)
{
    constexpr int side = 120;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);
    // The same identifier gets the same hue within a run.
    double hue = static_cast<double>(std::hash<std::string> {}(bundleIdentifier) % 360);
    // Hue to a soft RGB, enough for a tile colour.
    auto channel = [&](double offset) { return 0.55 + 0.3 * std::cos((hue + offset) * M_PI / 180); };
    {
        CGContext context(cr);
        CGContextAddRoundedRect(&context, { { 0, 0 }, { side, side } }, 27);
        cairo_set_source_rgb(cr, channel(0), channel(120), channel(240));
        cairo_fill(cr);
        NSTextAttributes text;
        text.font = UIFont::boldSystemFontOfSize(56);
        text.color = UIColor::whiteColor();
        text.alignment = NSTextAlignment::Center;
        CGSize size = NSStringBoundingSize(initial, { side, 0 }, text);
        NSStringDrawInRect(&context, initial, { { 0, (side - size.height) / 2 }, { side, size.height } }, text);
    }
    cairo_destroy(cr);
    return UIImage::imageWithCairoSurface(surface, 2);
}

// Drawing a tile lays out text; every scene that opens and every page of the home screen asks
// again for the same few, so the most recently asked are kept.
std::shared_ptr<UIImage> placeholderIcon(const std::string& bundleIdentifier, const std::string& name)
{
    struct Kept {
        std::string bundleIdentifier;
        std::string initial;
        std::shared_ptr<UIImage> image;
    };
    // The page on screen, its neighbours and the dock.
    constexpr size_t keptTiles = 64;
    // The list is ordered most recently asked first.
    static std::vector<Kept> kept;
    std::string initial = initialOf(name);
    // The key includes the initial, so renaming an app to a new first letter draws a new tile.
    auto found = std::find_if(kept.begin(), kept.end(), [&](const Kept& tile) { return tile.bundleIdentifier == bundleIdentifier && tile.initial == initial; });
    if (found == kept.end()) {
        // When the list is full, the least recently asked tile at the back is dropped.
        if (kept.size() == keptTiles)
            kept.pop_back();
        kept.insert(kept.begin(), { bundleIdentifier, initial, drawPlaceholderIcon(bundleIdentifier, initial) });
    } else {
        // The found tile moves to the front, and the tiles before it shift back by one.
        std::rotate(kept.begin(), found, found + 1);
    }
    return kept.front().image;
}

}

// A named view so that a tester (and the view dump) sees an icon; in the dock, where no name
// is drawn, it still answers to the app's name as the accessibility label does.
class SBIconView : public UIView {
public:
    SBIconView(CGRect frame, std::string name, bool nameShown)
        : UIView(frame)
        , m_name(std::move(name))
        , m_nameShown(nameShown)
    {
        // Icons ignore touches so that they reach the home screen view, which does its own hit
        // testing.
        setUserInteractionEnabled(false);
    }
    std::optional<std::string> displayedText() const override
    {
        // When the label is drawn, it already carries the name.
        if (m_nameShown)
            return std::nullopt;
        return m_name;
    }

private:
    std::string m_name;
    bool m_nameShown;
};

std::string SBIconImagePath(const std::string& bundleIdentifier) { return "/Applications/" + bundleIdentifier + ".app/Icon.png"; }

std::shared_ptr<UIImage> SBIconImage(const std::string& bundleIdentifier, const std::string& name)
{
    // Bundle identifiers come from a file: one that would climb out of /Applications is not looked up.
    if (bundleIdentifier.find('/') == std::string::npos && bundleIdentifier != "..")
        if (auto image = UIImage::imageWithContentsOfFile(SBIconImagePath(bundleIdentifier)))
            return image;
    // Used when the identifier is refused or no icon file loads.
    return placeholderIcon(bundleIdentifier, name);
}

UIColor SBIconTint(const UIImage& icon)
{
    // Samples the pixel at the horizontal middle, one twelfth of the way down; a 120-pixel icon
    // gives pixel (60, 10). Alpha is forced to opaque.
    UIColor c = icon.pixelColorAt(icon.pixelWidth() / 2, icon.pixelHeight() / 12);
    c.alpha = 1;
    return c;
}

CGRect SBHomeScreenMetrics::cellFrame(int indexOnPage) const
{
    // With 4 columns, index 5 is column 1, row 1.
    int column = indexOnPage % columns;
    int row = indexOnPage / columns;
    // Icons are spread evenly, with equal gaps at both edges. On a 375-wide grid with four
    // 60-point icons, the spacing is (375 − 240) / 5 = 27, so column 1 starts at 114. The frame
    // starts labelOverhang earlier so that the label can be wider than the icon.
    double spacing = (grid.size.width - columns * iconSize) / (columns + 1);
    double pitch = grid.size.height / rows;
    double x = grid.minX() + spacing + column * (iconSize + spacing);
    double y = grid.minY() + row * pitch;
    return { { x - labelOverhang, y }, cell };
}

CGRect SBHomeScreenMetrics::dockCellFrame(int index, int count) const
{
    double spacing = (grid.size.width - columns * iconSize) / (columns + 1);
    // Centres count icons with the grid's spacing. Four icons span 4·60 + 3·27 = 321, so the first
    // starts at (375 − 321) / 2 = 27, in line with the page columns.
    double total = count * iconSize + std::max(0, count - 1) * spacing;
    double x = grid.minX() + (grid.size.width - total) / 2 + index * (iconSize + spacing);
    return { { x - labelOverhang, dock.midY() - iconSize / 2 }, cell };
}

// For a 375×812 screen with a 44-point bar: 4 columns of 60-point icons with spacing 27, an
// overhang of min(13.5, 10) = 10, and a cell of 80×79. The dock is at y = 812 − 12 − 88 = 712, the
// dots at 698, and the grid runs from 60 to 686. The rows come to 626 / 100 = 6.
SBHomeScreenMetrics SBHomeScreenMetrics::forScreen(CGSize screen, double statusBarHeight)
{
    SBHomeScreenMetrics m;
    bool tablet = screen.width >= 600;
    bool notched = statusBarHeight > 20;
    m.iconSize = tablet ? 76 : 60;
    m.columns = tablet ? 5 : 4;
    double spacing = (screen.width - m.columns * m.iconSize) / (m.columns + 1);
    m.labelOverhang = std::clamp(spacing / 2, 0.0, maxLabelOverhang);
    m.cell = { m.iconSize + 2 * m.labelOverhang, m.iconSize + labelGap + labelHeight };
    double dockHeight = m.iconSize + 28;
    double dockGap = notched ? 12 : 6;
    m.dock = { { 8, screen.height - dockGap - dockHeight }, { screen.width - 16, dockHeight } };
    m.pageDotsY = m.dock.minY() - 14;
    double top = statusBarHeight + (notched ? 16 : 14);
    double bottom = m.pageDotsY - 12;
    m.grid = { { 0, top }, { screen.width, std::max(0.0, bottom - top) } };
    // A grid with no height still gets one row, so the page size never reaches zero.
    m.rows = std::clamp(static_cast<int>(m.grid.size.height / (m.iconSize + 40)), 1, maxRows);
    return m;
}

SBHomeScreenView::SBHomeScreenView(CGRect frame, double statusBarHeight)
    : UIView(frame)
    , m_metrics(SBHomeScreenMetrics::forScreen(frame.size, statusBarHeight))
{
    // The pages container is added first so that the dock and the dots draw over it. It clips, so
    // neighbouring pages stay hidden, and it ignores touches so that this view receives them.
    m_pages = std::make_shared<UIView>(bounds());
    m_pages->setClipsToBounds(true);
    m_pages->setUserInteractionEnabled(false);
    addSubview(m_pages);
    m_dockView = std::make_shared<UIView>(m_metrics.dock);
    m_dockView->setBackgroundColor(UIColor::colorWithRGBA(1, 1, 1, 0.28));
    m_dockView->layer().cornerRadius = statusBarHeight > 20 ? 30 : 22;
    m_dockView->setUserInteractionEnabled(false);
    addSubview(m_dockView);
    m_pageDots = std::make_shared<UIView>(CGRect { { 0, m_metrics.pageDotsY - 4 }, { frame.size.width, 8 } });
    m_pageDots->setUserInteractionEnabled(false);
    addSubview(m_pageDots);
    // This comes last because it places icons using the metrics and the three views made above.
    reloadIcons();
}

int SBHomeScreenView::pageCount() const
{
    int perPage = std::max(1, m_metrics.appsPerPage());
    // The page count is a ceiling division with a minimum of 1: 25 apps at 24 per page give 2
    // pages, and no apps give 1.
    return std::max(1, static_cast<int>((m_apps.size() + perPage - 1) / perPage));
}

void SBHomeScreenView::setCurrentPage(int page)
{
    // Out-of-range pages are clamped, and asking for the current page rebuilds nothing.
    page = std::clamp(page, 0, pageCount() - 1);
    if (page == m_page)
        return;
    m_page = page;
    layoutPages();
}

std::shared_ptr<UIView> SBHomeScreenView::makeIcon(const SBHomeScreenApp& app, CGRect cell, bool inDock)
{
    auto icon = std::make_shared<SBIconView>(cell, app.name, !inDock);
    icon->setAccessibilityIdentifier(app.bundleIdentifier);
    auto image = std::make_shared<UIImageView>(SBIconImage(app.bundleIdentifier, app.name));
    // The image is inset by labelOverhang, so it sits centred in the wider cell.
    image->setFrame({ { m_metrics.labelOverhang, 0 }, { m_metrics.iconSize, m_metrics.iconSize } });
    icon->addSubview(image);
    if (inDock)
        return icon;
    auto label = std::make_shared<UILabel>(CGRect { { 0, m_metrics.iconSize + labelGap }, { cell.size.width, labelHeight } });
    label->setText(app.name);
    label->setFont(UIFont::systemFontOfSize(12));
    label->setTextColor(UIColor::whiteColor());
    label->setTextAlignment(NSTextAlignment::Center);
    icon->addSubview(label);
    return icon;
}

void SBHomeScreenView::reloadIcons()
{
    auto registry = LSApplicationWorkspace::defaultWorkspace()->allInstalledApplications();
    // The workspace hands out the same list while its file is unchanged: nothing moved.
    if (registry && registry == m_registry)
        return;
    m_registry = registry;
    auto apps = registry ? installedApps(*registry) : std::vector<SBHomeScreenApp> {};
    m_dock.clear();
    // Settings ends up last in the dock, because the apps are inserted before it.
    m_dock.push_back({ settingsIdentifier, "Settings" });
    // The dock keeps the first apps of the registry beside Settings; the pages hold the rest.
    size_t inDock = std::min(apps.size(), static_cast<size_t>(dockCapacity - 1));
    m_dock.insert(m_dock.begin(), apps.begin(), apps.begin() + static_cast<long>(inDock));
    m_apps.assign(apps.begin() + static_cast<long>(inDock), apps.end());

    // The child lists are copied because removeFromSuperview changes the list being walked.
    for (auto& child : std::vector(m_dockView->subviews()))
        child->removeFromSuperview();
    // Dock icons live directly on this view rather than on the dock view, so the previous ones are
    // removed here while the three fixed views are kept.
    for (auto& child : std::vector(subviews()))
        if (child != m_pages && child != m_dockView && child != m_pageDots)
            child->removeFromSuperview();
    for (size_t i = 0; i < m_dock.size(); ++i)
        addSubview(makeIcon(m_dock[i], m_metrics.dockCellFrame(static_cast<int>(i), static_cast<int>(m_dock.size())), true));
    for (auto& [page, icons] : m_pageIcons)
        for (auto& icon : icons)
            icon->removeFromSuperview();
    m_pageIcons.clear();
    // A shorter list may leave the current page past the end; pageCount is at least 1, so the page
    // stays at 0 or more.
    m_page = std::min(m_page, pageCount() - 1);
    layoutPages();
}

void SBHomeScreenView::layoutPages()
{
    // Icons are built for the page on screen and its neighbours only, so that a page turn shows
    // a page at once and thousands of apps cost no more than three pages.
    double width = bounds().size.width;
    int perPage = std::max(1, m_metrics.appsPerPage());
    int first = std::max(0, m_page - 1);
    int last = std::min(pageCount() - 1, m_page + 1);
    // Pages that have moved out of the window of current page ± 1 lose their icons.
    std::erase_if(m_pageIcons, [&](auto& entry) {
        if (entry.first >= first && entry.first <= last)
            return false;
        for (auto& icon : entry.second)
            icon->removeFromSuperview();
        return true;
    });
    for (int page = first; page <= last; ++page) {
        // Pages already built keep their icons, so a page turn builds at most one new page.
        if (m_pageIcons.contains(page))
            continue;
        auto& icons = m_pageIcons[page];
        size_t end = std::min(m_apps.size(), static_cast<size_t>(page + 1) * static_cast<size_t>(perPage));
        for (size_t i = static_cast<size_t>(page) * static_cast<size_t>(perPage); i < end; ++i) {
            CGRect cell = m_metrics.cellFrame(static_cast<int>(i) % perPage);
            // Each page sits one screen width to the right of the previous one inside the
            // container. Page 2 at width 375 starts at x = 750, and setting the bounds origin to
            // 750 brings it on screen.
            cell.origin.x += page * width;
            icons.push_back(makeIcon(m_apps[i], cell, false));
            m_pages->addSubview(icons.back());
        }
    }
    m_pages->setBoundsOrigin({ m_page * width, 0 });
    layoutPageDots();
}

void SBHomeScreenView::layoutPageDots()
{
    for (auto& child : std::vector(m_pageDots->subviews()))
        child->removeFromSuperview();
    int pages = pageCount();
    // A single page shows no dots.
    if (pages < 2)
        return;
    double width = bounds().size.width;
    constexpr double dot = 7, gap = 9, sideMargin = 20;
    // More pages than dots fit: the row stands for them all. Its end dots light only on the first
    // and last page; those between light for the stretch of pages where this one lies.
    int dots = std::min(pages, std::max(3, static_cast<int>((width - 2 * sideMargin + gap) / (dot + gap))));
    int lit = m_page;
    if (pages > dots && m_page > 0)
        lit = m_page == pages - 1 ? dots - 1 : 1 + (m_page - 1) * (dots - 2) / (pages - 2);
    double x = (width - (dots * dot + (dots - 1) * gap)) / 2;
    for (int i = 0; i < dots; ++i) {
        auto view = std::make_shared<UIView>(CGRect { { x + i * (dot + gap), 0.5 }, { dot, dot } });
        view->layer().cornerRadius = dot / 2;
        view->setBackgroundColor(UIColor::colorWithRGBA(1, 1, 1, i == lit ? 1 : 0.4));
        m_pageDots->addSubview(view);
    }
}

std::string SBHomeScreenView::appAt(CGPoint p) const
{
    auto hits = [&](CGRect cell) {
        // A hit counts anywhere in the icon's column down through its label, but not in the
        // label's overhang beside it.
        CGRect square { { cell.minX() + m_metrics.labelOverhang, cell.minY() }, { m_metrics.iconSize, cell.size.height } };
        return square.contains(p);
    };
    // The dock is checked first, then only the page on screen. An empty string means no icon was
    // hit.
    for (size_t i = 0; i < m_dock.size(); ++i)
        if (hits(m_metrics.dockCellFrame(static_cast<int>(i), static_cast<int>(m_dock.size()))))
            return m_dock[i].bundleIdentifier;
    int perPage = std::max(1, m_metrics.appsPerPage());
    for (size_t i = static_cast<size_t>(m_page * perPage); i < m_apps.size() && i < static_cast<size_t>((m_page + 1) * perPage); ++i)
        if (hits(m_metrics.cellFrame(static_cast<int>(i) % perPage)))
            return m_apps[i].bundleIdentifier;
    return {};
}

namespace {

// The wallpaper: a deep evening gradient with two soft glows, drawn rather than shipped.
void drawWallpaper(cairo_t* cr, CGSize size)
{
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, size.width * 0.3, size.height);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.16, 0.22, 0.48);
    cairo_pattern_add_color_stop_rgb(sky, 0.55, 0.36, 0.22, 0.52);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.86, 0.42, 0.42);
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    struct Glow {
        double x, y, radius, r, g, b;
    };
    // Positions are fractions of the screen size, and radii are fractions of its width.
    const Glow glows[] = { { 0.85, 0.18, 0.55, 0.45, 0.75, 1.0 }, { 0.1, 0.75, 0.6, 1.0, 0.6, 0.4 } };
    for (const Glow& glow : glows) {
        double cx = glow.x * size.width, cy = glow.y * size.height, radius = glow.radius * size.width;
        cairo_pattern_t* light = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
        cairo_pattern_add_color_stop_rgba(light, 0, glow.r, glow.g, glow.b, 0.35);
        cairo_pattern_add_color_stop_rgba(light, 1, glow.r, glow.g, glow.b, 0);
        cairo_rectangle(cr, 0, 0, size.width, size.height);
        cairo_set_source(cr, light);
        cairo_fill(cr);
        cairo_pattern_destroy(light);
    }
}

}

SBHomeScreenView::~SBHomeScreenView()
{
    if (m_wallpaper)
        cairo_surface_destroy(m_wallpaper);
}

void SBHomeScreenView::drawRect(CGContextRef context, CGRect)
{
    cairo_t* cr = context->cr;
    CGSize size = bounds().size;
    // Gradients cost more than the rest of the screen together: the wallpaper is drawn once
    // per pixel scale and then only copied.
    double scaleX = 1, scaleY = 0;
    // Mapping one user unit along x gives the device pixels per point. That value keys the cache,
    // so a change of scale redraws the wallpaper.
    cairo_user_to_device_distance(cr, &scaleX, &scaleY);
    double scale = std::abs(scaleX);
    if (!m_wallpaper || m_wallpaperScale != scale) {
        if (m_wallpaper)
            cairo_surface_destroy(m_wallpaper);
        int width = static_cast<int>(std::ceil(size.width * scale)), height = static_cast<int>(std::ceil(size.height * scale));
        // RGB24 holds no alpha, which suffices for an opaque picture. Each side is at least 1
        // pixel, for a view with no size.
        m_wallpaper = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(1, width), std::max(1, height));
        m_wallpaperScale = scale;
        cairo_t* paint = cairo_create(m_wallpaper);
        cairo_scale(paint, scale, scale);
        drawWallpaper(paint, size);
        cairo_destroy(paint);
    }
    cairo_save(cr);
    // Undoing the scale copies the cached pixels one to one instead of resampling them.
    cairo_scale(cr, 1 / scale, 1 / scale);
    cairo_set_source_surface(cr, m_wallpaper, 0, 0);
    cairo_rectangle(cr, 0, 0, size.width * scale, size.height * scale);
    cairo_fill(cr);
    cairo_restore(cr);
    // The home indicator of the devices without a home button.
    if (size.height >= 812) {
        CGContextSetFillColorWithColor(context, UIColor::colorWithRGBA(1, 1, 1, 0.85));
        CGContextAddRoundedRect(context, { { (size.width - 134) / 2, size.height - 8 - 5 }, { 134, 5 } }, 2.5);
        CGContextFillPath(context);
    }
}

void SBHomeScreenView::touchesBegan(const UITouchSet& touches, const UIEvent*)
{
    if (touches.empty())
        return;
    m_touchStart = touches.front()->locationInView(this);
    m_touchTravel = 0;
}

void SBHomeScreenView::touchesMoved(const UITouchSet& touches, const UIEvent*)
{
    if (touches.empty())
        return;
    CGPoint p = touches.front()->locationInView(this);
    // The largest distance so far is kept, so a finger that wanders off and comes back to where it
    // started is not a tap.
    m_touchTravel = std::max(m_touchTravel, std::hypot(p.x - m_touchStart.x, p.y - m_touchStart.y));
}

void SBHomeScreenView::touchesEnded(const UITouchSet& touches, const UIEvent*)
{
    if (touches.empty())
        return;
    CGPoint p = touches.front()->locationInView(this);
    m_touchTravel = std::max(m_touchTravel, std::hypot(p.x - m_touchStart.x, p.y - m_touchStart.y));
    double sideways = p.x - m_touchStart.x;
    // A page turn needs at least 50 points sideways and more sideways than vertical movement. A
    // leftward move, with a negative value, goes to the next page.
    if (std::abs(sideways) >= pageSwipe && std::abs(sideways) > std::abs(p.y - m_touchStart.y)) {
        setCurrentPage(m_page + (sideways < 0 ? 1 : -1));
        return;
    }
    // A move that was neither a swipe nor a tap does nothing.
    if (m_touchTravel >= tapSlop)
        return;
    std::string app = appAt(p);
    if (!app.empty() && launchHandler)
        launchHandler(app);
}

// Setting the travel to the slop makes any end that follows fail the tap test until touchesBegan
// resets it.
void SBHomeScreenView::touchesCancelled(const UITouchSet&, const UIEvent*) { m_touchTravel = tapSlop; }
