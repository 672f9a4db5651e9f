#pragma once

// For the platform's drawing code only (renderer, text, images): the context over cairo.

#include "platform/ui/CGContext.h"

#include <cairo.h>
#include <vector>

struct CGContext {
    explicit CGContext(cairo_t* context);
    ~CGContext();
    CGContext(const CGContext&) = delete;
    CGContext& operator=(const CGContext&) = delete;

    struct Colors {
        UIColor stroke { UIColor::blackColor() };
        UIColor fill { UIColor::blackColor() };
        double alpha { 1 };
    };

    cairo_t* cr;
    Colors colors;
    std::vector<Colors> savedColors;
};

// Makes the context the current one (UIGraphicsGetCurrentContext) for the scope.
class CGContextCurrentScope {
public:
    explicit CGContextCurrentScope(CGContextRef);
    ~CGContextCurrentScope();
    CGContextCurrentScope(const CGContextCurrentScope&) = delete;
    CGContextCurrentScope& operator=(const CGContextCurrentScope&) = delete;

private:
    CGContextRef m_previous;
};

void CGContextSetSourceColor(CGContextRef, UIColor);
