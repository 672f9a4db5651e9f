/*
 * Carries out the screen lines that every host shares, and keeps the single renderer and frame
 * history behind them. handle picks a line by its verb and word count and passes it to a helper
 * that queries visible views through UIViewQuery or moves a finger through tapAt and dragThrough;
 * a line it does not know returns nullopt so the caller can try its own. Every picture is drawn
 * through renderWindow, which uses drawWindow's static renderer and records each frame's number,
 * scale and damaged rectangles in a short history. damageBetween reads that history to tell what
 * changed over a span of frames.
 */
#include "hosts/common/ScreenLines.h"

#include "hosts/common/ControlLine.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/UIViewQuery.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <sstream>

namespace {

// Frames are compared to a hundredth of a point: layouts are in halves at worst.
constexpr double frameTolerance = 0.01;
// The dots of the pattern grid carry the tags 10001 to 10009.
constexpr long patternDotTagBase = 10000;
// How far apart the move events of a drawing finger may be.
constexpr double drawStep = 10;

std::string describe(CGRect r)
{
    return ControlLine::format(r.minX()) + "," + ControlLine::format(r.minY()) + "," + ControlLine::format(r.size.width) + ","
        + ControlLine::format(r.size.height);
}

std::string describe(CGPoint p) { return ControlLine::format(p.x) + "," + ControlLine::format(p.y); }

// A word is a point only when ControlLine::numbers finds two numbers in it; handle relies on this
// to tell `tap 10,20` from `tap "TEXT"`.
std::optional<CGPoint> point(const std::string& word)
{
    auto values = ControlLine::numbers(word, 2);
    if (!values)
        return std::nullopt;
    return CGPoint { (*values)[0], (*values)[1] };
}

bool onScreen(UIWindow& window, CGPoint p) { return window.bounds().contains(p); }

HostReply expectText(UIView& layer, const std::string& text, bool wanted)
{
    bool shown = UIViewQuery::findVisibleViewWithText(layer, text) != nullptr;
    if (shown == wanted)
        return HostReply::ok();
    // One helper serves both text and no-text: wanted says which outcome passes, and the failure
    // states what was seen instead.
    return HostReply::fail(wanted ? "no visible view shows \"" + text + "\"" : "a visible view shows \"" + text + "\"");
}

HostReply expectFrame(UIWindow& window, UIView& layer, const std::string& text, const std::string& rectWord)
{
    auto values = ControlLine::numbers(rectWord, 4);
    if (!values)
        return HostReply::fail("usage: expect frame \"TEXT\" X,Y,W,H");
    auto view = UIViewQuery::findVisibleViewWithText(layer, text);
    if (!view)
        return HostReply::fail("no visible view shows \"" + text + "\"");
    CGRect frame = UIViewQuery::screenFrame(*view, &window);
    const double seen[] = { frame.minX(), frame.minY(), frame.size.width, frame.size.height };
    // Each of x, y, width and height must lie within frameTolerance of the wanted value; on a miss
    // the reply names the frame actually found, in the same X,Y,W,H form.
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(seen[i] - (*values)[i]) > frameTolerance)
            return HostReply::fail("frame " + describe(frame));
    return HostReply::ok();
}

HostReply dump(UIView& layer)
{
    HostReply reply = HostReply::ok();
    // The dump's text is split at newlines, so each of its lines becomes one output line of the
    // reply.
    std::istringstream lines(UIViewQuery::dump(layer));
    for (std::string line; std::getline(lines, line);)
        reply.print(line);
    return reply;
}

HostReply tapText(UIWindow& window, const std::string& text)
{
    // The text is searched for in the whole window, not in a layer, and the finger goes to the
    // view's tap point.
    auto view = UIViewQuery::findVisibleViewWithText(window, text);
    if (!view)
        return HostReply::fail("no visible view shows \"" + text + "\"");
    return ScreenLines::tapAt(window, UIViewQuery::tapPoint(*view, window));
}

HostReply drag(UIWindow& window, const std::vector<std::string>& words)
{
    std::vector<CGPoint> points;
    for (size_t i = 1; i < words.size(); ++i) {
        auto p = point(words[i]);
        if (!p)
            return HostReply::fail("usage: drag X,Y X,Y ... (\"" + words[i] + "\" is not a point)");
        points.push_back(*p);
    }
    return ScreenLines::dragThrough(window, points);
}

HostReply draw(UIWindow& window, const std::vector<std::string>& words)
{
    std::vector<long> dots;
    for (size_t i = 1; i < words.size(); ++i) {
        auto dot = ControlLine::integer(words[i]);
        // Each dot word is checked for the range 1 to 9 before the grid is looked up, so dot 3
        // maps to the view tagged 10003.
        if (!dot || *dot < 1 || *dot > 9)
            return HostReply::fail("no dot \"" + words[i] + "\" on the grid: dots are 1 to 9");
        dots.push_back(static_cast<long>(*dot));
    }
    auto grid = ScreenLines::frontViewOfClass(window, "CirclLockView");
    if (!grid)
        return HostReply::fail("no pattern grid on screen");
    std::vector<CGPoint> stops;
    for (long dot : dots) {
        auto view = grid->viewWithTag(patternDotTagBase + dot);
        if (!view)
            return HostReply::fail("the pattern grid has no dot " + std::to_string(dot));
        CGRect frame = UIViewQuery::screenFrame(*view, &window);
        // Each stop is the centre of its dot in screen coordinates; fingerPath then fills in moves
        // no more than drawStep apart between the stops.
        stops.push_back({ frame.midX(), frame.midY() });
    }
    return ScreenLines::dragThrough(window, ScreenLines::fingerPath(stops, drawStep));
}

HostReply snapshot(UIWindow& window, const std::string& path)
{
    // The screen as a device window receives it, at the scale of the tour's pictures.
    auto frame = ScreenLines::renderWindow(window, 2);
    // A failed render and a failed write give the same failure. Either way the frame counts in the
    // shared numbering and damage history.
    if (!frame.renderer || !frame.renderer->writeFramePNG(path))
        return HostReply::fail("cannot write " + path);
    return HostReply::ok();
}

}

namespace {

// One more frame of the window, by the one renderer every caller shares.
ScreenLines::WindowFrame drawWindow(UIWindow&, double scale);

}

namespace ScreenLines {

namespace {

struct DrawnFrame {
    std::uint64_t number { 0 };
    double scale { 0 };
    std::vector<Renderer::PixelRect> damage;
};

// The last frames' damage: enough for a window that missed a snapshot's frame or two.
constexpr size_t keptFrames = 16;

std::deque<DrawnFrame>& drawnFrames()
{
    // The history is shared by every caller of renderWindow, whichever line asked for the frame.
    static std::deque<DrawnFrame> frames;
    return frames;
}

}

WindowFrame renderWindow(UIWindow& window, double scale)
{
    auto frame = drawWindow(window, scale);
    auto& frames = drawnFrames();
    // A frame that could not be drawn is recorded with scale 0 and no damage, so damageBetween at
    // any other scale refuses a span that includes it.
    if (frame.renderer)
        frames.push_back({ frame.number, scale, frame.renderer->damagedRects() });
    else
        frames.push_back({ frame.number, 0, {} });
    // Only the last keptFrames frames stay; a span that reaches an older number makes
    // damageBetween return nullopt.
    if (frames.size() > keptFrames)
        frames.pop_front();
    return frame;
}

std::optional<std::vector<Renderer::PixelRect>> damageBetween(std::uint64_t after, std::uint64_t upTo, double scale)
{
    auto& frames = drawnFrames();
    std::vector<Renderer::PixelRect> parts;
    // When after is not below upTo, the loop does not run and an empty list comes back, not
    // nullopt.
    for (std::uint64_t number = after + 1; number <= upTo; ++number) {
        auto found = std::find_if(frames.begin(), frames.end(), [&](auto& frame) { return frame.number == number; });
        if (found == frames.end() || found->scale != scale)
            return std::nullopt;
        for (auto part : found->damage) {
            // Rectangles that overlap or touch become their bounding box, so that a run of
            // frames names a few rectangles, not one per frame.
            for (auto it = parts.begin(); it != parts.end();) {
                // Edges that only meet count as touching: {0,0,10,10} and {10,0,5,10} are not
                // apart, and they merge into {0,0,15,10}.
                bool apart = it->x > part.x + part.width || part.x > it->x + it->width || it->y > part.y + part.height || part.y > it->y + it->height;
                if (apart) {
                    ++it;
                    continue;
                }
                int left = std::min(it->x, part.x), top = std::min(it->y, part.y);
                int right = std::max(it->x + it->width, part.x + part.width), bottom = std::max(it->y + it->height, part.y + part.height);
                part = { left, top, right - left, bottom - top };
                parts.erase(it);
                // The scan restarts after each merge, because the grown box may now reach a
                // rectangle the scan already passed.
                it = parts.begin();
            }
            parts.push_back(part);
        }
    }
    return parts;
}

}

namespace {

ScreenLines::WindowFrame drawWindow(UIWindow& window, double scale)
{
    static std::unique_ptr<Renderer> renderer;
    static std::weak_ptr<UIView> drawn;
    static double drawnScale = 0;
    static std::uint64_t frames = 0;
    auto current = window.sharedFromThis();
    // A new Renderer, and with it a whole new picture, is made on the first call, when the window
    // differs from the last one drawn, or when the scale changes. The window is held through a
    // weak pointer, so a freed window never matches.
    if (!renderer || drawn.lock() != current || drawnScale != scale) {
        Renderer::Options options;
        options.scale = scale;
        renderer = std::make_unique<Renderer>(options);
        drawn = current;
        drawnScale = scale;
    }
    // The number advances even when rendering fails, so each call gets its own frame number,
    // across renderer changes too.
    ++frames;
    // As a device does before each frame: whatever asked for a layout since (a screen pushed
    // or presented by a touch, an alert, a reload) is laid out, or it would be drawn unfilled.
    UILayout::layoutTree(window);
    if (!renderer->renderFrame(window))
        return { nullptr, frames };
    return { renderer.get(), frames };
}

}

namespace ScreenLines {

std::vector<CGPoint> fingerPath(const std::vector<CGPoint>& stops, double maxStep)
{
    std::vector<CGPoint> path;
    // No stops give an empty path, and a single stop gives just that point.
    if (stops.empty())
        return path;
    path.push_back(stops.front());
    for (size_t i = 1; i < stops.size(); ++i) {
        CGPoint from = stops[i - 1];
        CGPoint to = stops[i];
        double length = std::hypot(to.x - from.x, to.y - from.y);
        // A leg of length 25 with maxStep 10 takes ceil(2.5) = 3 steps, landing near 8.33, 16.67
        // and 25; a zero-length leg still takes one step, which repeats its stop.
        int steps = std::max(1, static_cast<int>(std::ceil(length / maxStep)));
        for (int s = 1; s <= steps; ++s) {
            double t = static_cast<double>(s) / steps;
            path.push_back({ from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t });
        }
    }
    return path;
}

HostReply tapAt(UIWindow& window, CGPoint p)
{
    // A point outside the window's bounds fails without being offered to the window.
    if (!onScreen(window, p) || !window.tap(p))
        return HostReply::fail("nothing to tap at " + describe(p));
    return HostReply::ok();
}

HostReply dragThrough(UIWindow& window, const std::vector<CGPoint>& points)
{
    if (points.empty())
        return HostReply::fail("usage: drag X,Y X,Y ...");
    // Only the first point is checked against the bounds; the later points are passed to
    // window.drag as they are.
    if (!onScreen(window, points.front()) || !window.drag(points))
        return HostReply::fail("nothing to touch at " + describe(points.front()));
    return HostReply::ok();
}

std::shared_ptr<UIView> frontViewOfClass(UIWindow& window, const std::string& className)
{
    auto views = UIViewQuery::visibleViews(window);
    // The walk runs from the end of the list that visibleViews returns, so the last listed view
    // with that class name is the one returned.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if ((*it)->className() == className)
            return *it;
    return nullptr;
}

// With no separate layer, the whole window is both searched and touched.
std::optional<HostReply> handle(const std::vector<std::string>& words, UIWindow& window) { return handle(words, window, window); }

std::optional<HostReply> handle(const std::vector<std::string>& words, UIWindow& window, UIView& layer)
{
    if (words.empty())
        return std::nullopt;
    const std::string& verb = words[0];
    const size_t n = words.size();
    if (verb == "expect" && n == 3 && words[1] == "text")
        return expectText(layer, words[2], true);
    if (verb == "expect" && n == 3 && words[1] == "no-text")
        return expectText(layer, words[2], false);
    if (verb == "expect" && n == 4 && words[1] == "frame")
        return expectFrame(window, layer, words[2], words[3]);
    if (verb == "dump" && n == 1)
        return dump(layer);
    if (verb == "snapshot" && n == 2)
        return snapshot(window, words[1]);
    // A word that parses as X,Y is a point; any other single word is looked up as visible text.
    if (verb == "tap" && n == 2) {
        if (auto p = point(words[1]))
            return tapAt(window, *p);
        return tapText(window, words[1]);
    }
    if (verb == "drag" && n >= 2)
        return drag(window, words);
    if (verb == "draw" && n >= 2)
        return draw(window, words);
    // nullopt also covers a known verb with the wrong word count, such as `dump` with an argument
    // or `tap` with two.
    return std::nullopt;
}

}
