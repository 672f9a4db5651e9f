#pragma once

#include "window/LiveDevice.h"

#include <cairo.h>

// The system's authentication prompt as the device shows it over the phone: the screen dimmed,
// an alert with the Touch ID or Face ID glyph, its name, the reason the caller gave, and Cancel.
class SystemPrompt {
public:
    struct Rect {
        double x { 0 };
        double y { 0 };
        double width { 0 };
        double height { 0 };
        bool contains(double px, double py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    };

    // Draws the prompt over a screen of that size in points (cr is in screen points); remembers
    // where its Cancel button is.
    void paint(cairo_t*, const LiveDevice::Prompt&, double screenWidth, double screenHeight);
    // In screen points, as last painted.
    const Rect& cancelButton() const { return m_cancel; }

    // What the prompt is called for its kind: "Touch ID", "Face ID", "Passcode".
    static const char* title(const std::string& kind);

private:
    Rect m_cancel;
};
