/*
 * Answers questions about a view tree in the root's coordinates: which views show, where they are,
 * which one shows a text, where to tap, and a text dump. A frame is found by converting the view's
 * bounds origin to window coordinates and subtracting the root's window origin. The walk template
 * visits views in drawing order with each one's clipped rectangle, and serves visibleViews and
 * findVisibleViewWithText. visibleScreenRect climbs the superview chain of a single view instead.
 */
#include "platform/ui/UIViewQuery.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Views below this alpha count as not showing in walk, visibleScreenRect and dump.
constexpr double invisibleAlpha = 0.01;

bool shows(const UIView& view) { return !view.isHidden() && view.alpha() >= invisibleAlpha; }

CGRect intersection(CGRect a, CGRect b)
{
    double x0 = std::max(a.minX(), b.minX());
    double y0 = std::max(a.minY(), b.minY());
    double x1 = std::min(a.maxX(), b.maxX());
    double y1 = std::min(a.maxY(), b.maxY());
    // With no overlap the result has zero size at (x0, y0): a=(0,0,10,10) and b=(20,0,5,5) give
    // x0=20, x1=10, so the result is (20,0,0,0).
    if (x1 <= x0 || y1 <= y0)
        return { { x0, y0 }, { 0, 0 } };
    return { { x0, y0 }, { x1 - x0, y1 - y0 } };
}

// Rectangles that only touch at an edge have zero width and count as empty.
bool isEmpty(CGRect r) { return r.size.width <= 0 || r.size.height <= 0; }

// A view's frame in the coordinates of a root whose own origin (in window coordinates) is
// given: screenFrame with the root's part worked out once for a whole walk.
CGRect frameBelow(const UIView& view, CGPoint rootOrigin)
{
    // The bounds origin, not the frame origin, is converted. A view whose bounds origin lands at
    // window (110,250) under a root at (10,50) gets a frame at (100,200).
    CGRect frame = view.bounds();
    CGPoint origin = view.convertPointToView(frame.origin, nullptr);
    return { { origin.x - rootOrigin.x, origin.y - rootOrigin.y }, frame.size };
}

CGPoint originInWindow(const UIView& root) { return root.convertPointToView(root.bounds().origin, nullptr); }

// Walks the tree in drawing order with each view's on-screen rectangle (clipped by the root
// and by every ancestor that clips); subtrees that do not show are skipped.
template <class Visit> void walk(UIView& view, CGPoint rootOrigin, CGRect clip, Visit& visit)
{
    // A hidden or transparent view skips its whole subtree, matching visibleScreenRect's rule that
    // every ancestor must show.
    if (!shows(view))
        return;
    CGRect frame = frameBelow(view, rootOrigin);
    // Visited even when the intersection is empty; the visitors filter these out.
    visit(view, intersection(frame, clip));
    // Only a clipping view narrows the clip, so children that reach outside a non-clipping parent
    // still count where they fall.
    CGRect childClip = view.clipsToBounds() ? intersection(frame, clip) : clip;
    for (auto& child : view.subviews())
        walk(*child, rootOrigin, childClip, visit);
}

std::string number(double value)
{
    char buffer[32];
    // %g keeps output short: 100 prints as "100" and 12.5 as "12.5".
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

}

namespace UIViewQuery {

CGRect screenFrame(const UIView& view, const UIView* root)
{
    if (root)
        return frameBelow(view, originInWindow(*root));
    // With no root, the frame is in window coordinates.
    return { view.convertPointToView(view.bounds().origin, nullptr), view.bounds().size };
}

CGRect visibleScreenRect(const UIView& view, const UIView& root)
{
    CGRect rootFrame = screenFrame(root, &root);
    // The chain from the root down to the view: every one must show, every clipper clips.
    std::vector<const UIView*> chain;
    const UIView* v = &view;
    for (; v && v != &root; v = v->superview().get())
        chain.push_back(v);
    // A view outside the root's tree gets an empty rectangle.
    if (v != &root)
        return {};
    chain.push_back(&root);
    CGRect clip = rootFrame;
    // Goes from the root down, so the clip accumulates from the top, starting from the root's own
    // rectangle.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!shows(**it))
            return {};
        CGRect frame = screenFrame(**it, &root);
        // The view's own clipsToBounds does not cut its own rectangle; it only applies to its
        // subviews.
        if (*it == &view)
            return intersection(frame, clip);
        if ((*it)->clipsToBounds())
            clip = intersection(frame, clip);
    }
    return {};
}

bool isVisible(const UIView& view, const UIView& root) { return !isEmpty(visibleScreenRect(view, root)); }

std::vector<std::shared_ptr<UIView>> visibleViews(UIView& root)
{
    std::vector<std::shared_ptr<UIView>> result;
    CGPoint rootOrigin = originInWindow(root);
    auto visit = [&](UIView& view, CGRect onScreen) {
        if (!isEmpty(onScreen))
            result.push_back(view.sharedFromThis());
    };
    // The root's own frame is the first clip, so anything beyond the root's bounds is cut.
    walk(root, rootOrigin, frameBelow(root, rootOrigin), visit);
    return result;
}

std::shared_ptr<UIView> findVisibleViewWithText(UIView& root, const std::string& text)
{
    // Drawing order: the last match is the front-most.
    UIView* found = nullptr;
    CGPoint rootOrigin = originInWindow(root);
    auto visit = [&](UIView& view, CGRect onScreen) {
        // Later matches overwrite earlier ones, so the front-most match wins; a view with no text
        // never matches.
        if (!isEmpty(onScreen) && view.displayedText() == text)
            found = &view;
    };
    walk(root, rootOrigin, frameBelow(root, rootOrigin), visit);
    return found ? found->sharedFromThis() : nullptr;
}

CGPoint tapPoint(const UIView& view, const UIView& root)
{
    CGRect visible = visibleScreenRect(view, root);
    // When nothing is visible, falls back to the centre of the full frame, so a point is always
    // returned.
    if (isEmpty(visible))
        visible = screenFrame(view, &root);
    return { visible.midX(), visible.midY() };
}

std::string dump(const UIView& root)
{
    std::string out;
    // A std::function so the lambda can call itself for each subview.
    std::function<void(const UIView&, int)> line = [&](const UIView& view, int depth) {
        CGRect frame = screenFrame(view, &root);
        out += std::string(static_cast<size_t>(depth) * 2, ' ') + view.className() + " (" + number(frame.minX()) + "," + number(frame.minY()) + ","
            + number(frame.size.width) + "," + number(frame.size.height) + ")";
        if (auto text = view.displayedText()) {
            std::string quoted;
            for (char c : *text) {
                if (c == '"' || c == '\\')
                    quoted += '\\';
                // Escapes quotes and backslashes and turns newlines into spaces, so each view
                // stays on one line.
                quoted += c == '\n' ? ' ' : c;
            }
            out += " \"" + quoted + "\"";
        }
        // Unlike walk, the dump lists hidden and transparent views and their subtrees too.
        if (view.isHidden())
            out += " hidden";
        else if (view.alpha() < invisibleAlpha)
            out += " alpha=0";
        out += '\n';
        for (auto& child : view.subviews())
            line(*child, depth + 1);
    };
    line(root, 0);
    return out;
}

}
