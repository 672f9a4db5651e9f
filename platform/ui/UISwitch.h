#pragma once

#include "platform/ui/UIControl.h"

// An on/off switch. Code that sets it (setOn) sends nothing; a user's tap flips it and sends
// ValueChanged, as UIKit does. It has the fixed size 51 x 31 points.
class UISwitch : public UIControl {
public:
    static constexpr CGSize size { 51, 31 };

    UISwitch();
    explicit UISwitch(CGRect frame);

    bool isOn() const { return m_on; }
    void setOn(bool on, bool animated = false);

    UIColor onTintColor() const { return m_onTintColor; }
    void setOnTintColor(UIColor);

    CGSize sizeThatFits(CGSize) const override { return size; }
    void drawRect(CGContextRef, CGRect) override;
    void touchesEnded(const UITouchSet&, const UIEvent*) override;

private:
    UIColor m_onTintColor { UIColor::colorWithRGBA(52.0 / 255, 199.0 / 255, 89.0 / 255, 1) };
    bool m_on { false };
};
