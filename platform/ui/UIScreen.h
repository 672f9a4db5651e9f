#pragma once

#include "platform/ui/Geometry.h"

// The main screen, in points. The host sets its size once, before anything is shown.
class UIScreen {
public:
    // A phone of the common size, until the host says otherwise.
    static constexpr CGSize defaultSize { 375, 667 };

    static UIScreen& mainScreen();
    CGRect bounds() const { return m_bounds; }
    void setSize(CGSize size) { m_bounds = { { 0, 0 }, size }; }
    // Pixels per point, as the screen shows them (snapshots are drawn at this scale too).
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale > 0 ? scale : 1; }

private:
    CGRect m_bounds { { 0, 0 }, defaultSize };
    double m_scale { 2 };
};
