/*
 * Stores a title, title colour, image and background image for each state in maps, and resolves
 * the current state through one lookup that falls back from the exact state to its single flags,
 * then to normal. Each setter marks the button for redisplay. drawRect paints the background over
 * the bounds, then either an aspect-fit image alone or the image and title centred as a group, and
 * it moves the title label's frame to where the text went. The title label, created on first
 * access, only supplies font and line settings.
 */
#include "platform/ui/UIButton.h"

#include "platform/ui/CGContext.h"
#include "platform/ui/UIImageView.h"

#include <cmath>

namespace {
constexpr double titleFontSize = 15;
// Between an image and a title shown side by side.
constexpr double imageTitleSpacing = 0;
}

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type)
{
    return std::make_shared<UIButton>(CGRect {}, type);
}

UIButton::UIButton(CGRect frame, UIButtonType type)
    : UIControl(frame)
    , m_type(type)
{
}

// Flags are tried in the order Disabled, Selected, Highlighted, so the first one that has an entry
// wins. Example: for Highlighted|Selected with entries only for Selected and Normal, the exact key
// misses, Disabled is not set, Selected matches and its value is returned. Without a Normal entry
// either, the result is empty.
template <class T> std::optional<T> UIButton::lookup(const std::map<UIControlState, T>& values, UIControlState state)
{
    // The exact state first, then the single flags it is made of, then normal.
    auto find = [&](UIControlState s) -> std::optional<T> {
        auto it = values.find(s);
        if (it == values.end())
            return std::nullopt;
        return it->second;
    };
    if (auto value = find(state))
        return value;
    for (auto flag : { UIControlState::Disabled, UIControlState::Selected, UIControlState::Highlighted })
        if (state & flag)
            if (auto value = find(flag))
                return value;
    return find(UIControlState::Normal);
}

void UIButton::storeImage(ImageMap& images, std::shared_ptr<UIImage> image, UIControlState state)
{
    // No image for a state means the normal state's shows, as setting nil does in UIKit.
    if (image)
        images[state] = std::move(image);
    else
        images.erase(state);
    setNeedsDisplay();
}

void UIButton::setTitle(std::string title, UIControlState state)
{
    m_titles[state] = std::move(title);
    setNeedsDisplay();
}

std::optional<std::string> UIButton::titleForState(UIControlState state) const { return lookup(m_titles, state); }

void UIButton::setTitleColor(UIColor color, UIControlState state)
{
    m_titleColors[state] = color;
    setNeedsDisplay();
}

// With no stored colour for the state or its fallbacks, a custom button shows white. Any other
// type shows half-transparent mid grey when disabled, the system tint at alpha 0.2 when
// highlighted, and the plain tint otherwise.
UIColor UIButton::titleColorForState(UIControlState state) const
{
    if (auto color = lookup(m_titleColors, state))
        return *color;
    if (m_type == UIButtonType::Custom)
        return UIColor::whiteColor();
    if (state & UIControlState::Disabled)
        return UIColor::colorWithWhite(0.5, 0.5);
    // A system button's title dims while the finger is on it.
    UIColor tint = UIColor::systemBlueColor();
    return (state & UIControlState::Highlighted) ? tint.colorWithAlphaComponent(0.2) : tint;
}

void UIButton::setImage(std::shared_ptr<UIImage> image, UIControlState state)
{
    storeImage(m_images, std::move(image), state);
}

std::shared_ptr<UIImage> UIButton::imageForState(UIControlState state) const { return lookup(m_images, state).value_or(nullptr); }

void UIButton::setBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state)
{
    storeImage(m_backgroundImages, std::move(image), state);
}

std::shared_ptr<UIImage> UIButton::backgroundImageForState(UIControlState state) const
{
    return lookup(m_backgroundImages, state).value_or(nullptr);
}

// Created lazily, so its font, alignment and line-break mode are set exactly once; later changes
// by callers persist, and drawing and sizing read their attributes from it.
std::shared_ptr<UILabel> UIButton::titleLabel()
{
    if (!m_titleLabel) {
        m_titleLabel = std::make_shared<UILabel>();
        m_titleLabel->setFont(UIFont::systemFontOfSize(titleFontSize));
        m_titleLabel->setTextAlignment(NSTextAlignment::Center);
        m_titleLabel->setLineBreakMode(NSLineBreakMode::ByTruncatingMiddle);
    }
    return m_titleLabel;
}

std::optional<std::string> UIButton::displayedText() const
{
    auto title = currentTitle();
    // An empty title counts as no text, the same as a missing one.
    if (!title || title->empty())
        return std::nullopt;
    return title;
}

// The offered size is ignored. The width is the title's width measured without a width limit plus
// the image's width, and the height is the taller of the two; both then grow to at least the
// background image's size. Example: a 40x18 title and a 20x24 image give 60x24, and an 80x30
// background raises that to 80x30.
CGSize UIButton::sizeThatFits(CGSize) const
{
    // titleLabel() may create the label and so is non-const; the cast lets this const method reach
    // it.
    auto* self = const_cast<UIButton*>(this);
    CGSize size;
    if (auto title = currentTitle())
        size = NSStringBoundingSize(*title, { INFINITY, 0 }, self->titleLabel()->textAttributes());
    if (auto image = currentImage()) {
        size.width += image->size().width;
        size.height = std::max(size.height, image->size().height);
    }
    if (auto background = currentBackgroundImage()) {
        size.width = std::max(size.width, background->size().width);
        size.height = std::max(size.height, background->size().height);
    }
    return size;
}

void UIButton::drawRect(CGContextRef context, CGRect)
{
    CGRect box = bounds();
    if (auto background = currentBackgroundImage())
        CGContextDrawImage(context, box, *background);

    auto image = currentImage();
    auto title = currentTitle();
    bool hasTitle = title && !title->empty();
    NSTextAttributes attributes = titleLabel()->textAttributes();
    attributes.color = currentTitleColor();

    // An image without a title is scaled aspect-fit into the whole bounds, and nothing else is
    // drawn.
    if (image && !hasTitle) {
        CGContextDrawImage(context, UIContentModeRect(UIViewContentMode::ScaleAspectFit, image->size(), box), *image);
        return;
    }
    if (!hasTitle)
        return;

    // Image and title side by side, centred together, as UIKit lays them out.
    CGSize imageSize = image ? image->size() : CGSize {};
    // An image taller than the button is scaled down keeping its proportions: 40x60 in a
    // 30-point-high button becomes 20x30.
    if (imageSize.height > box.size.height) {
        imageSize.width *= box.size.height / imageSize.height;
        imageSize.height = box.size.height;
    }
    double spacing = image ? imageTitleSpacing : 0;
    // The text gets the width left after the image and spacing, never below zero.
    double titleRoom = std::max(0.0, box.size.width - imageSize.width - spacing);
    attributes.numberOfLines = titleLabel()->numberOfLines();
    CGSize textSize = NSStringBoundingSize(*title, { titleRoom, box.size.height }, attributes);
    double groupWidth = imageSize.width + spacing + textSize.width;
    // The group is centred, but if it is wider than the box it starts at the left edge instead of
    // a negative offset. Example: box 100 wide at x 0, image 20, text 40: the group is 60 wide,
    // the image starts at 20 and the text at 40.
    double x = box.minX() + std::max(0.0, (box.size.width - groupWidth) / 2);
    if (image) {
        CGContextDrawImage(context, { { x, box.midY() - imageSize.height / 2 }, imageSize }, *image);
        x += imageSize.width + spacing;
    }
    // The text's top is floored to a whole point, and its rect is one point wider than measured
    // but never wider than the room left.
    CGRect textRect { { x, box.minY() + std::floor((box.size.height - textSize.height) / 2) }, { std::min(titleRoom, textSize.width + 1), textSize.height } };
    // m_titleLabel exists here because titleLabel() was called above; its frame records where the
    // title was drawn.
    m_titleLabel->setFrame(textRect);
    NSStringDrawInRect(context, *title, textRect, attributes);
}
