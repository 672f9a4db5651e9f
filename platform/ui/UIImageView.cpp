/*
 * Places and draws a picture inside a view according to its content mode. UIContentModeRect turns
 * the picture's point size and the view's bounds into the rectangle to draw into, and both the
 * image view and the picker's cells use it. The view itself stores the image, asks for a redraw
 * when it changes, and reports the image's size as its fitting size.
 */
#include "platform/ui/UIImageView.h"

#include "platform/ui/CGContext.h"

#include <algorithm>

CGRect UIContentModeRect(UIViewContentMode mode, CGSize image, CGRect bounds)
{
    double w = image.width;
    double h = image.height;
    // A picture with no area fills the bounds, which also keeps the ratios below from dividing by
    // zero.
    if (w <= 0 || h <= 0)
        return bounds;
    auto centred = [&](double width, double height) {
        return CGRect { { bounds.midX() - width / 2, bounds.midY() - height / 2 }, { width, height } };
    };
    switch (mode) {
    case UIViewContentMode::ScaleToFill:
    case UIViewContentMode::Redraw:
        return bounds;
    case UIViewContentMode::ScaleAspectFit: {
        // Fit takes the smaller ratio so the whole picture shows. A 200 x 100 picture in a 100 x
        // 100 box gives 0.5, a 100 x 50 rect with 25 points above and below.
        double scale = std::min(bounds.size.width / w, bounds.size.height / h);
        return centred(w * scale, h * scale);
    }
    case UIViewContentMode::ScaleAspectFill: {
        // Fill takes the larger ratio so the box is covered. The same picture gives 1, a 200 x 100
        // rect reaching 50 points past each side.
        double scale = std::max(bounds.size.width / w, bounds.size.height / h);
        return centred(w * scale, h * scale);
    }
    // The remaining modes keep the picture's own size, set against the centre or an edge.
    case UIViewContentMode::Center: return centred(w, h);
    case UIViewContentMode::Top: return { { bounds.midX() - w / 2, bounds.minY() }, { w, h } };
    case UIViewContentMode::Bottom: return { { bounds.midX() - w / 2, bounds.maxY() - h }, { w, h } };
    case UIViewContentMode::Left: return { { bounds.minX(), bounds.midY() - h / 2 }, { w, h } };
    case UIViewContentMode::Right: return { { bounds.maxX() - w, bounds.midY() - h / 2 }, { w, h } };
    }
    // Reached only for a mode the switch does not name.
    return bounds;
}

UIImageView::UIImageView()
    : UIImageView(CGRect {})
{
}

UIImageView::UIImageView(CGRect frame)
    : UIView(frame)
{
    // Image views let touches pass to the views behind them.
    setUserInteractionEnabled(false);
}

UIImageView::UIImageView(std::shared_ptr<UIImage> image)
    : UIImageView(CGRect { {}, image ? image->size() : CGSize {} })
{
    m_image = std::move(image);
}

void UIImageView::setImage(std::shared_ptr<UIImage> image)
{
    m_image = std::move(image);
    setNeedsDisplay();
}

CGSize UIImageView::sizeThatFits(CGSize) const
{
    return m_image ? m_image->size() : CGSize {};
}

void UIImageView::drawRect(CGContextRef context, CGRect)
{
    if (!m_image)
        return;
    CGContextSaveGState(context);
    // The picture never spills out of the view's frame when it is told to clip; aspect-fill
    // without clipping spills, as in UIKit.
    CGContextDrawImage(context, UIContentModeRect(contentMode(), m_image->size(), bounds()), *m_image);
    CGContextRestoreGState(context);
}
