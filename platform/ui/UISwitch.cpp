/*
 * Draws and toggles a fixed-size on/off control. The frame's size is dropped, and drawRect paints
 * the track and knob from m_on, m_onTintColor and the enabled state. A tracked tap that ends
 * inside the bounds of an enabled switch flips it and sends ValueChanged.
 */
#include "platform/ui/UISwitch.h"

#include "platform/ui/CGContext.h"

UISwitch::UISwitch()
    : UISwitch(CGRect {})
{
}

// Only the origin of the given frame is kept; the size is always 51 x 31.
UISwitch::UISwitch(CGRect frame)
    : UIControl({ frame.origin, size })
{
}

void UISwitch::setOn(bool on, bool)
{
    if (m_on == on)
        return;
    m_on = on;
    setNeedsDisplay();
}

void UISwitch::setOnTintColor(UIColor color)
{
    m_onTintColor = color;
    setNeedsDisplay();
}

void UISwitch::touchesEnded(const UITouchSet& touches, const UIEvent* event)
{
    // Read before the base class handles the touch end, so the flip depends on whether the control
    // was tracking during the touch.
    bool tracking = isTracking();
    bool inside = !touches.empty() && bounds().contains(touches.front()->locationInView(this));
    UIControl::touchesEnded(touches, event);
    if (!tracking || !inside || !isEnabled())
        return;
    setOn(!m_on, true);
    sendActionsForControlEvents(UIControlEvents::ValueChanged);
}

void UISwitch::drawRect(CGContextRef context, CGRect)
{
    CGRect track { {}, size };
    double radius = size.height / 2;
    UIColor trackColor = m_on ? m_onTintColor : UIColor::colorWithRGBA(0.9, 0.9, 0.92, 1);
    if (!isEnabled())
        trackColor = trackColor.colorWithAlphaComponent(0.5);
    CGContextSetFillColorWithColor(context, trackColor);
    CGContextBeginPath(context);
    CGContextAddRoundedRect(context, track, radius);
    CGContextFillPath(context);
    if (!m_on) {
        // The off track is white inside a grey rim.
        CGContextSetFillColorWithColor(context, UIColor::whiteColor());
        CGContextBeginPath(context);
        CGContextAddRoundedRect(context, { { 1.5, 1.5 }, { size.width - 3, size.height - 3 } }, radius - 1.5);
        CGContextFillPath(context);
    }
    // With the 31-point height the knob is 27 points across, at x 2 when off and at 51 - 2 - 27 =
    // 22 when on; the shadow ellipse is one point larger and half a point lower.
    double knob = size.height - 4;
    double x = m_on ? size.width - 2 - knob : 2;
    CGContextSetFillColorWithColor(context, UIColor::colorWithWhite(0, 0.12));
    CGContextFillEllipseInRect(context, { { x - 0.5, 2.5 }, { knob + 1, knob + 1 } });
    CGContextSetFillColorWithColor(context, UIColor::whiteColor());
    CGContextFillEllipseInRect(context, { { x, 2 }, { knob, knob } });
}
