#pragma once

#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"

#include <memory>
#include <string>

// Draws a view tree as the screen shows it: backgrounds, borders and rounded corners, clipping,
// group opacity, pictures by content mode, text, and each view's own drawRect:. Hidden views
// and what they hold are skipped.
class Renderer {
public:
    struct Options {
        // Pixels per point.
        double scale { 2 };
        // Draws the status bar (time and battery) over the top of the root, when the
        // application shows one.
        bool statusBar { true };
    };

    // The tree from root (its frame's size) as a picture with the options' scale.
    static std::shared_ptr<UIImage> render(UIView& root, const Options&);
    static std::shared_ptr<UIImage> render(UIView& root) { return render(root, Options {}); }
    // Writes the picture as a PNG file at a path of this machine (not a device path).
    static bool writePNG(UIView& root, const std::string& hostPath, const Options&);
    static bool writePNG(UIView& root, const std::string& hostPath) { return writePNG(root, hostPath, Options {}); }
};
