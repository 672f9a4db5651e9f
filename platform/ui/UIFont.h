#pragma once

#include <string>

// A font is a size and a weight of the system face; the renderer draws Latin text in a Latin
// face and CJK text in a CJK face.
struct UIFont {
    double pointSize { 17 };
    bool bold { false };
    bool operator==(const UIFont&) const = default;

    static UIFont systemFontOfSize(double size);
    static UIFont boldSystemFontOfSize(double size);
    // The size of labels and buttons that nobody gave a font.
    static double systemFontSize() { return 17; }
    // The Pango description of the font ("Sans 17px"-like), for the renderer.
    std::string fontDescription() const;
};
