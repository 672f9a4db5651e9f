/*
 * Implements the view tree: each view owns its subviews by shared pointer and knows its superview
 * by raw pointer. Changes to frame, bounds origin, visibility or order mark the area they covered
 * as dirty in the superview. They also flag every ancestor, so a display pass can find the changed
 * subtrees; layout flags propagate the same way. Points convert through each ancestor's frame
 * origin minus its bounds origin. Hit testing searches subviews front to back, and unhandled
 * touches go up to the superview.
 */
#include "platform/ui/UIView.h"

#include "platform/ui/UIGestureRecognizer.h"

#include <algorithm>

CGPoint UITouch::locationInView(const UIView* target) const
{
    // A null target returns window coordinates unchanged.
    return target ? target->convertPointFromView(windowLocation, nullptr) : windowLocation;
}

UIView::UIView(CGRect frame)
    : m_frame(frame)
{
}

UIView::~UIView()
{
    // Clears each child's back pointer so children that outlive this view do not point at freed
    // memory.
    for (auto& child : m_subviews)
        if (child->m_superview == this)
            child->m_superview = nullptr;
}

std::shared_ptr<UIView> UIView::superview() const
{
    if (!m_superview)
        return nullptr;
    // Returns null when the superview is not owned by a shared pointer, since weak_from_this then
    // has nothing to lock.
    return std::static_pointer_cast<UIView>(m_superview->weak_from_this().lock());
}

void UIView::setFrame(CGRect frame)
{
    if (frame == m_frame)
        return;
    bool resized = frame.size != m_frame.size;
    // Invalidating before and after the change repaints both the area left and the area newly
    // covered.
    invalidateExtentInSuperview();
    m_frame = frame;
    invalidateExtentInSuperview();
    // Only a size change needs a redraw and a new layout, and that layout runs at once; a pure
    // move needs neither.
    if (resized) {
        setNeedsDisplay();
        layoutSubviews();
    }
}

void UIView::setBoundsOrigin(CGPoint origin)
{
    if (origin == m_boundsOrigin)
        return;
    // Subviews that reach out of an unclipped view move with the content.
    invalidateExtentInSuperview();
    m_boundsOrigin = origin;
    invalidateExtentInSuperview();
    setNeedsDisplay();
}

void UIView::setCenter(CGPoint center)
{
    setFrame({ { center.x - m_frame.size.width / 2, center.y - m_frame.size.height / 2 }, m_frame.size });
}

void UIView::setNeedsDisplayInRect(CGRect rect)
{
    m_needsDisplay = true;
    m_dirtyRect = CGRectUnion(m_dirtyRect, rect);
    markSubtreeChanged();
}

void UIView::markSubtreeChanged()
{
    // Flags every ancestor up to the root so a display pass descending from there reaches this
    // view.
    for (UIView* v = this; v; v = v->m_superview)
        v->m_subtreeNeedsDisplay = true;
}

void UIView::didDisplaySubtree()
{
    // Subtrees without the flag are skipped, children included.
    if (!m_subtreeNeedsDisplay)
        return;
    m_subtreeNeedsDisplay = false;
    didDisplay();
    for (auto& child : m_subviews)
        child->didDisplaySubtree();
}

CGRect UIView::visibleExtent() const
{
    // Returned in the superview's coordinates; a clipping view never reaches past its own frame.
    CGRect extent = m_frame;
    if (m_clipsToBounds)
        return extent;
    for (auto& child : m_subviews) {
        CGRect inChild = child->visibleExtent();
        // Child extents are in this view's bounds space: with frame origin (10, 0) and bounds
        // origin (0, 5), a child at (0, 0) lands at (10, -5).
        inChild.origin.x += m_frame.origin.x - m_boundsOrigin.x;
        inChild.origin.y += m_frame.origin.y - m_boundsOrigin.y;
        extent = CGRectUnion(extent, inChild);
    }
    return extent;
}

void UIView::invalidateExtentInSuperview()
{
    if (m_superview)
        m_superview->setNeedsDisplayInRect(visibleExtent());
    // The subtree is drawn afresh wherever it lands.
    markSubtreeChanged();
    // The view's own bounds are dirtied too, so it redraws wherever it lands.
    m_needsDisplay = true;
    m_dirtyRect = CGRectUnion(m_dirtyRect, bounds());
}

void UIView::setContentMode(UIViewContentMode mode)
{
    m_contentMode = mode;
    setNeedsDisplay();
}

std::shared_ptr<UIView> UIView::viewWithTag(long tag)
{
    // Searches depth-first, this view before its subviews, and the first match wins.
    if (m_tag == tag)
        return sharedFromThis();
    for (auto& child : m_subviews)
        if (auto found = child->viewWithTag(tag))
            return found;
    return nullptr;
}

UIView* UIView::window() const
{
    const UIView* v = this;
    while (v->m_superview)
        v = v->m_superview;
    // Null when the root of the chain is not a window, as for a view not yet added to one.
    return v->isWindow() ? const_cast<UIView*>(v) : nullptr;
}

void UIView::sizeToFit()
{
    CGSize size = sizeThatFits(m_frame.size);
    setFrame({ m_frame.origin, size });
}

void UIView::setNeedsLayout()
{
    m_needsLayout = true;
    markSubtreeNeedsLayout();
}

void UIView::markSubtreeNeedsLayout()
{
    // Up to the root every time: an ancestor in the middle of a pass has cleared its mark
    // already, and must be visited again by the next one.
    for (UIView* v = this; v; v = v->m_superview)
        v->m_subtreeNeedsLayout = true;
}

void UIView::layoutSubtreeIfNeeded()
{
    if (!m_subtreeNeedsLayout)
        return;
    m_subtreeNeedsLayout = false;
    // Hold the view: a layout may take views out of the tree.
    auto keep = sharedFromThis();
    layoutIfNeeded();
    // Iterates over a copy so layouts that add or remove subviews do not disturb the loop.
    auto children = m_subviews;
    for (auto& child : children)
        child->layoutSubtreeIfNeeded();
}

void UIView::layoutIfNeeded()
{
    if (!m_needsLayout)
        return;
    m_needsLayout = false;
    layoutSubviews();
}

void UIView::addSubview(std::shared_ptr<UIView> view)
{
    insertSubview(std::move(view), m_subviews.size());
}

void UIView::insertSubview(std::shared_ptr<UIView> view, size_t atIndex)
{
    if (!view || view.get() == this)
        return;
    // Hold it while it moves: its old superview may own the only reference.
    auto keep = view;
    view->removeFromSuperview();
    view->m_superview = this;
    UIView* added = view.get();
    // An index past the end appends.
    m_subviews.insert(m_subviews.begin() + static_cast<long>(std::min(atIndex, m_subviews.size())), std::move(view));
    added->invalidateExtentInSuperview();
    // A subtree that still needs layout re-marks its new ancestors so the next pass reaches it.
    if (added->m_subtreeNeedsLayout)
        added->markSubtreeNeedsLayout();
}

void UIView::removeFromSuperview()
{
    UIView* parent = m_superview;
    if (!parent)
        return;
    invalidateExtentInSuperview();
    m_superview = nullptr;
    // The superview may hold the only reference.
    auto keepAlive = weak_from_this().lock();
    std::erase_if(parent->m_subviews, [this](auto& v) { return v.get() == this; });
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view)
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (it == m_subviews.end())
        return;
    // Moves the view to the end of the list, where it is drawn last and hit-tested first.
    std::rotate(it, it + 1, m_subviews.end());
    view->invalidateExtentInSuperview();
}

bool UIView::isDescendantOfView(const UIView* ancestor) const
{
    for (const UIView* v = this; v; v = v->m_superview)
        if (v == ancestor)
            return true;
    return false;
}

void UIView::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    invalidateExtentInSuperview();
}

void UIView::setAlpha(double alpha)
{
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    invalidateExtentInSuperview();
}
void UIView::setBackgroundColor(std::optional<UIColor> color)
{
    m_backgroundColor = color;
    setNeedsDisplay();
}
void UIView::setClipsToBounds(bool clips)
{
    if (clips == m_clipsToBounds)
        return;
    // Unclipped, the subviews may cover more than the frame: redraw the larger of the two.
    if (!clips)
        m_clipsToBounds = clips;
    invalidateExtentInSuperview();
    // When clipping is turned on, it takes effect only after the invalidate, so the wider
    // unclipped extent is the one repainted.
    m_clipsToBounds = clips;
}

CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const
{
    // Up to the root in window coordinates, then down into the target.
    CGPoint p = point;
    for (const UIView* v = this; v; v = v->m_superview) {
        // Example: point (5, 5) in a view at (20, 30) becomes (25, 35); a superview at (0, 100)
        // with bounds origin (0, 50) then makes it (25, 85).
        p.x += v->m_frame.origin.x - v->m_boundsOrigin.x;
        p.y += v->m_frame.origin.y - v->m_boundsOrigin.y;
    }
    return view ? view->convertPointFromView(p, nullptr) : p;
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const
{
    CGPoint inWindow = view ? view->convertPointToView(point, nullptr) : point;
    // The window position of this view's own origin, subtracted to map into local space.
    CGPoint zero = convertPointToView({ 0, 0 }, nullptr);
    return { inWindow.x - zero.x, inWindow.y - zero.y };
}

CGRect UIView::convertRectToView(CGRect rect, const UIView* view) const
{
    // Only the origin is converted; the size is kept as given.
    return { convertPointToView(rect.origin, view), rect.size };
}

bool UIView::pointInside(CGPoint point, const UIEvent*) const
{
    return bounds().contains(point);
}

std::shared_ptr<UIView> UIView::hitTest(CGPoint point, const UIEvent* event)
{
    // Hidden, non-interactive and nearly transparent views (alpha below 0.01) take no touches, and
    // neither do their subviews.
    if (m_hidden || !m_userInteractionEnabled || m_alpha < 0.01 || !pointInside(point, event))
        return nullptr;
    // Last subview first, so the frontmost view gets the touch.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        auto& child = *it;
        CGPoint inChild { point.x - child->m_frame.origin.x + child->m_boundsOrigin.x,
            point.y - child->m_frame.origin.y + child->m_boundsOrigin.y };
        if (auto hit = child->hitTest(inChild, event))
            return hit;
    }
    // No subview took the point, so this view is the hit.
    return sharedFromThis();
}

void UIView::touchesBegan(const UITouchSet& touches, const UIEvent* event)
{
    // Touches a view does not handle pass up to its superview.
    if (auto parent = superview())
        parent->touchesBegan(touches, event);
}

void UIView::touchesMoved(const UITouchSet& touches, const UIEvent* event)
{
    if (auto parent = superview())
        parent->touchesMoved(touches, event);
}

void UIView::touchesEnded(const UITouchSet& touches, const UIEvent* event)
{
    if (auto parent = superview())
        parent->touchesEnded(touches, event);
}

void UIView::touchesCancelled(const UITouchSet& touches, const UIEvent* event)
{
    if (auto parent = superview())
        parent->touchesCancelled(touches, event);
}

void UIView::addGestureRecognizer(std::shared_ptr<UIGestureRecognizer> recognizer)
{
    if (!recognizer)
        return;
    // A null recognizer is ignored; others are attached to this view before being stored.
    recognizer->attach(this);
    m_gestureRecognizers.push_back(std::move(recognizer));
}
