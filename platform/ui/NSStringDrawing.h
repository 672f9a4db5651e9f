#pragma once

#include "platform/ui/CGContext.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"

#include <string>

enum class NSTextAlignment {
    Left,
    Center,
    Right,
    Justified,
    Natural
};

enum class NSLineBreakMode {
    ByWordWrapping,
    ByCharWrapping,
    ByClipping,
    ByTruncatingHead,
    ByTruncatingTail,
    ByTruncatingMiddle
};

// What a piece of text is drawn with.
struct NSTextAttributes {
    UIFont font;
    UIColor color { UIColor::blackColor() };
    NSTextAlignment alignment { NSTextAlignment::Natural };
    NSLineBreakMode lineBreakMode { NSLineBreakMode::ByTruncatingTail };
    // 0: as many lines as the text needs.
    int numberOfLines { 1 };
};

// The size the text takes when laid out no wider than maxSize.width (lines cut by numberOfLines).
CGSize NSStringBoundingSize(const std::string& text, CGSize maxSize, const NSTextAttributes&);
// Draws the text in the rectangle, from its top; lines beyond the rectangle are left out.
void NSStringDrawInRect(CGContextRef, const std::string& text, CGRect, const NSTextAttributes&);
