#pragma once

#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"

#include <memory>

// Shows one picture, placed by the view's content mode (scale-to-fill by default). Touches pass
// through unless user interaction is switched on, as in UIKit.
class UIImageView : public UIView {
public:
    UIImageView();
    explicit UIImageView(CGRect frame);
    explicit UIImageView(std::shared_ptr<UIImage>);

    std::shared_ptr<UIImage> image() const { return m_image; }
    void setImage(std::shared_ptr<UIImage>);

    CGSize sizeThatFits(CGSize) const override;
    void drawRect(CGContextRef, CGRect) override;

private:
    std::shared_ptr<UIImage> m_image;
};

// Where a picture of imageSize lands in bounds under the content mode: a pure function shared
// by image views and buttons.
CGRect UIContentModeRect(UIViewContentMode, CGSize imageSize, CGRect bounds);
