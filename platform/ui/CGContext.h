#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/UIColor.h"

#include <memory>

class UIImage;

// The drawing context that a view's drawRect: receives, with the CoreGraphics calls the system
// makes. Coordinates are the view's own, in points; the context maps them to pixels.
struct CGContext;
using CGContextRef = CGContext*;

enum class CGLineJoin {
    Miter,
    Round,
    Bevel
};
enum class CGLineCap {
    Butt,
    Round,
    Square
};

// The context that drawRect: is running in (UIGraphicsGetCurrentContext), or nullptr.
CGContextRef UIGraphicsGetCurrentContext();

void CGContextSaveGState(CGContextRef);
void CGContextRestoreGState(CGContextRef);
void CGContextTranslateCTM(CGContextRef, double tx, double ty);
void CGContextScaleCTM(CGContextRef, double sx, double sy);
void CGContextSetAlpha(CGContextRef, double alpha);
void CGContextClipToRect(CGContextRef, CGRect);

void CGContextSetLineWidth(CGContextRef, double width);
void CGContextSetLineJoin(CGContextRef, CGLineJoin);
void CGContextSetLineCap(CGContextRef, CGLineCap);
void CGContextSetStrokeColorWithColor(CGContextRef, UIColor);
void CGContextSetFillColorWithColor(CGContextRef, UIColor);

void CGContextBeginPath(CGContextRef);
void CGContextMoveToPoint(CGContextRef, double x, double y);
void CGContextAddLineToPoint(CGContextRef, double x, double y);
void CGContextAddRect(CGContextRef, CGRect);
void CGContextAddEllipseInRect(CGContextRef, CGRect);
// An arc round (x, y); angles in radians, clockwise as on screen when clockwise is true.
void CGContextAddArc(CGContextRef, double x, double y, double radius, double startAngle, double endAngle, bool clockwise);
void CGContextClosePath(CGContextRef);
// Like UIBezierPath's bezierPathWithRoundedRect:cornerRadius:, added to the current path.
void CGContextAddRoundedRect(CGContextRef, CGRect, double cornerRadius);

// Stroking or filling consumes the current path.
void CGContextStrokePath(CGContextRef);
void CGContextFillPath(CGContextRef);
void CGContextStrokeRect(CGContextRef, CGRect);
void CGContextFillRect(CGContextRef, CGRect);
void CGContextFillEllipseInRect(CGContextRef, CGRect);
void CGContextClearRect(CGContextRef, CGRect);

// The picture stretched into the rectangle (as -[UIImage drawInRect:]).
void CGContextDrawImage(CGContextRef, CGRect, const UIImage&);
