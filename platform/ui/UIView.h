#pragma once

#include "platform/runtime/Runtime.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/UIColor.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIView;
class UIGestureRecognizer;
struct CGContext;
using CGContextRef = CGContext*;

enum class UITouchPhase {
    Began,
    Moved,
    Ended,
    Cancelled
};

// How a view lays out its content (an image view's picture) in its bounds.
enum class UIViewContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right
};

struct UITouch {
    CGPoint windowLocation;
    UITouchPhase phase { UITouchPhase::Began };
    std::weak_ptr<UIView> view;
    CGPoint locationInView(const UIView* view) const;
};

using UITouchSet = std::vector<UITouch*>;

struct UIEvent {
    UITouchSet allTouches;
};

// The drawing-related properties a UIView keeps on its layer.
struct CALayer {
    double cornerRadius { 0 };
    double borderWidth { 0 };
    UIColor borderColor { UIColor::blackColor() };
};

class UIView : public NSObject {
public:
    UIView() = default;
    explicit UIView(CGRect frame);
    ~UIView() override;

    CGRect frame() const { return m_frame; }
    void setFrame(CGRect);
    CGRect bounds() const { return { m_boundsOrigin, m_frame.size }; }
    void setBoundsOrigin(CGPoint);
    CGPoint center() const { return { m_frame.midX(), m_frame.midY() }; }
    void setCenter(CGPoint);

    std::shared_ptr<UIView> superview() const;
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return m_subviews; }
    void addSubview(std::shared_ptr<UIView>);
    void insertSubview(std::shared_ptr<UIView>, size_t atIndex);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<UIView>&);
    bool isDescendantOfView(const UIView*) const;

    bool isHidden() const { return m_hidden; }
    void setHidden(bool);
    double alpha() const { return m_alpha; }
    void setAlpha(double);
    std::optional<UIColor> backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<UIColor>);
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool);
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    long tag() const { return m_tag; }
    void setTag(long tag) { m_tag = tag; }
    // What test automation finds the view by; never shown to the user.
    const std::string& accessibilityIdentifier() const { return m_accessibilityIdentifier; }
    void setAccessibilityIdentifier(std::string identifier) { m_accessibilityIdentifier = std::move(identifier); }
    UIViewContentMode contentMode() const { return m_contentMode; }
    void setContentMode(UIViewContentMode);
    // The first descendant (or the view itself) with the tag, depth first.
    std::shared_ptr<UIView> viewWithTag(long tag);
    // The window the view is in, or nullptr when it is not on one.
    UIView* window() const;
    // Whoever may change the layer's look gets a redraw of the view.
    CALayer& layer()
    {
        setNeedsDisplay();
        return m_layer;
    }
    const CALayer& layer() const { return m_layer; }

    // Asks for the view's content to be drawn again at the next frame: all of it, or only the
    // part given (bounds coordinates). A frame redraws only what was asked for.
    void setNeedsDisplay() { setNeedsDisplayInRect(bounds()); }
    void setNeedsDisplayInRect(CGRect);
    bool needsDisplay() const { return m_needsDisplay; }
    // What was asked for since the view was last drawn (bounds coordinates).
    CGRect dirtyRect() const { return m_dirtyRect; }
    // Whether the view or anything in its subtree asked for a redraw or moved since the last
    // frame; a subtree that did not is still, and a frame may reuse its pixels.
    bool subtreeNeedsDisplay() const { return m_subtreeNeedsDisplay; }
    // The view's own content, drawn below its subviews, in its own coordinates.
    virtual void drawRect(CGContextRef, CGRect) { }
    void didDisplay()
    {
        m_needsDisplay = false;
        m_dirtyRect = {};
    }
    // The frame has taken in every change of the subtree: clears what it asked for.
    void didDisplaySubtree();
    // What the subtree may cover, in the superview's coordinates: the frame, and the parts of
    // subviews that reach out of it when the view does not clip them.
    CGRect visibleExtent() const;

    // The size that fits the view's content; by default its current size.
    virtual CGSize sizeThatFits(CGSize) const { return m_frame.size; }
    void sizeToFit();

    void setNeedsLayout();
    // Runs layoutSubviews now if a layout was asked for.
    void layoutIfNeeded();
    // The layout pass over the subtree, parents before children. It walks only the parts where
    // a view asked for a layout, so a pass over a screen that did not change costs next to nothing.
    void layoutSubtreeIfNeeded();

    // The text the view shows, if it shows one (a label's text, a button's current title).
    virtual std::optional<std::string> displayedText() const { return std::nullopt; }

    CGPoint convertPointToView(CGPoint, const UIView* view) const;
    CGPoint convertPointFromView(CGPoint, const UIView* view) const;
    CGRect convertRectToView(CGRect, const UIView* view) const;

    virtual bool pointInside(CGPoint, const UIEvent*) const;
    virtual std::shared_ptr<UIView> hitTest(CGPoint, const UIEvent*);

    // UIResponder: a view that does not handle touches passes them to its superview.
    virtual void touchesBegan(const UITouchSet&, const UIEvent*);
    virtual void touchesMoved(const UITouchSet&, const UIEvent*);
    virtual void touchesEnded(const UITouchSet&, const UIEvent*);
    virtual void touchesCancelled(const UITouchSet&, const UIEvent*);

    void addGestureRecognizer(std::shared_ptr<UIGestureRecognizer>);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return m_gestureRecognizers; }

    std::shared_ptr<UIView> sharedFromThis() { return std::static_pointer_cast<UIView>(shared_from_this()); }

protected:
    // Called after the frame or bounds size changed, and by layoutIfNeeded.
    virtual void layoutSubviews() { }
    // Whether this view is the root of a window tree (UIWindow says yes).
    virtual bool isWindow() const { return false; }

private:
    // What the view covers must be drawn again: it appears, goes, moves or changes its look as
    // a whole. The superview redraws that area, so whatever was under it shows again.
    void invalidateExtentInSuperview();
    void markSubtreeChanged();
    void markSubtreeNeedsLayout();

    CGRect m_frame;
    CGPoint m_boundsOrigin;
    // Not owning, as in UIKit, and a plain pointer so that a view can add subviews while it is
    // still being constructed (initWithFrame: builds its children before any shared_ptr owns it).
    // A superview clears it in its children when it goes away.
    UIView* m_superview { nullptr };
    std::vector<std::shared_ptr<UIView>> m_subviews;
    std::vector<std::shared_ptr<UIGestureRecognizer>> m_gestureRecognizers;
    std::optional<UIColor> m_backgroundColor;
    CALayer m_layer;
    double m_alpha { 1 };
    long m_tag { 0 };
    std::string m_accessibilityIdentifier;
    UIViewContentMode m_contentMode { UIViewContentMode::ScaleToFill };
    bool m_hidden { false };
    bool m_clipsToBounds { false };
    bool m_userInteractionEnabled { true };
    bool m_needsDisplay { true };
    bool m_subtreeNeedsDisplay { true };
    CGRect m_dirtyRect;
    bool m_needsLayout { false };
    // This view or one below it asked for a layout that no pass has run yet.
    bool m_subtreeNeedsLayout { false };
};
