#pragma once

#include "platform/render/Renderer.h"
#include "platform/ui/UIImage.h"

#include <algorithm>
#include <cmath>

// How many pixels of two pictures of one size differ by more than one step (of 255) in a
// channel. A still layer composites its translucent parts once, in 8 bits, before it is laid
// over what lies under it, so a channel may round one step apart from a whole redraw; pixels
// that a frame failed to redraw differ by far more.
inline long differingPixels(const UIImage& a, const UIImage& b)
{
    long count = 0;
    CGSize size = a.size();
    int width = static_cast<int>(size.width * a.scale()), height = static_cast<int>(size.height * a.scale());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            UIColor p = a.pixelColorAt(x, y), q = b.pixelColorAt(x, y);
            double step = std::max({ std::abs(p.red - q.red), std::abs(p.green - q.green), std::abs(p.blue - q.blue), std::abs(p.alpha - q.alpha) }) * 255;
            count += step > 1.01 ? 1 : 0;
        }
    return count;
}

// The pixels the last frame redrew.
inline long damagedPixels(const Renderer& renderer)
{
    long total = 0;
    for (auto& r : renderer.damagedRects())
        total += static_cast<long>(r.width) * r.height;
    return total;
}
