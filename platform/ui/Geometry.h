/*
 * Plain value types for points, sizes, rectangles and edge insets in points, with
 * CoreGraphics-style helpers. A rectangle's minimum edges are its origin and its maximum edges add
 * its size.
 */
#pragma once

#include <algorithm>

struct CGPoint {
    double x { 0 };
    double y { 0 };
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    double width { 0 };
    double height { 0 };
    bool operator==(const CGSize&) const = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    // CGRectContainsPoint: the right and bottom edges lie outside.
    bool contains(CGPoint p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // Only an overlap of some area counts: (0, 0, 10, 10) and (10, 0, 10, 10) share an edge, but
    // 10 < 10 fails, so they do not intersect.
    bool intersects(const CGRect& o) const
    {
        return std::max(minX(), o.minX()) < std::min(maxX(), o.maxX()) && std::max(minY(), o.minY()) < std::min(maxY(), o.maxY());
    }
};

inline CGRect CGRectMake(double x, double y, double width, double height) { return { { x, y }, { width, height } }; }

// Zero, negative or NaN sizes are all empty, since a comparison with NaN fails.
inline bool CGRectIsEmpty(const CGRect& r) { return !(r.size.width > 0 && r.size.height > 0); }
// The smallest rectangle holding both; an empty one adds nothing.
inline CGRect CGRectUnion(const CGRect& a, const CGRect& b)
{
    if (CGRectIsEmpty(a))
        return b;
    if (CGRectIsEmpty(b))
        return a;
    // For (0, 0, 10, 10) and (20, 5, 10, 10) this gives (0, 0, 30, 15).
    double x = std::min(a.minX(), b.minX()), y = std::min(a.minY(), b.minY());
    return { { x, y }, { std::max(a.maxX(), b.maxX()) - x, std::max(a.maxY(), b.maxY()) - y } };
}
// Grown (negative: shrunk) by dx on the left and right and by dy on the top and bottom.
inline CGRect CGRectInset(const CGRect& r, double dx, double dy)
{
    // For (0, 0, 100, 50) with dx 10 and dy 5 this gives (10, 5, 80, 40).
    return { { r.origin.x + dx, r.origin.y + dy }, { r.size.width - 2 * dx, r.size.height - 2 * dy } };
}
inline CGPoint CGPointMake(double x, double y) { return { x, y }; }

struct UIEdgeInsets {
    double top { 0 };
    double left { 0 };
    double bottom { 0 };
    double right { 0 };
};
