#pragma once

#include "platform/ui/NSStringDrawing.h"
#include "platform/ui/UIView.h"

#include <string>

// One or more lines of text, drawn vertically centred in the bounds as UIKit does. Touches pass
// through a label (user interaction is off by default).
class UILabel : public UIView {
public:
    UILabel();
    explicit UILabel(CGRect frame);

    const std::string& text() const { return m_text; }
    void setText(std::string);
    UIFont font() const { return m_attributes.font; }
    void setFont(UIFont);
    UIColor textColor() const { return m_attributes.color; }
    void setTextColor(UIColor);
    NSTextAlignment textAlignment() const { return m_attributes.alignment; }
    void setTextAlignment(NSTextAlignment);
    // 0: no limit.
    int numberOfLines() const { return m_attributes.numberOfLines; }
    void setNumberOfLines(int);
    NSLineBreakMode lineBreakMode() const { return m_attributes.lineBreakMode; }
    void setLineBreakMode(NSLineBreakMode);
    const NSTextAttributes& textAttributes() const { return m_attributes; }

    std::optional<std::string> displayedText() const override;
    CGSize sizeThatFits(CGSize) const override;
    void drawRect(CGContextRef, CGRect) override;

private:
    std::string m_text;
    NSTextAttributes m_attributes;
};
