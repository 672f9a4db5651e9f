#pragma once

#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"

#include <memory>
#include <string>
#include <vector>

// Draws a view tree as the screen shows it: backgrounds, borders and rounded corners, clipping,
// group opacity, pictures by content mode, text, and each view's own drawRect:. Hidden views
// and what they hold are skipped.
//
// A Renderer object keeps the picture of one window between frames, as a screen does: a frame
// redraws only what the views asked to redraw (setNeedsDisplay, a view that came, went or
// moved), and takes the pixels of still subtrees from layers it cached when they were drawn.
// A frame takes in what the views asked for, so one Renderer serves one window.
class Renderer {
public:
    struct Options {
        // Pixels per point.
        double scale { 2 };
        // Draws the status bar (time and battery) over the top of the root, when the
        // application shows one.
        bool statusBar { true };
    };

    // A part of the picture, in pixels from its top left.
    struct PixelRect {
        int x { 0 };
        int y { 0 };
        int width { 0 };
        int height { 0 };
        bool operator==(const PixelRect&) const = default;
    };

    // The tree from root (its frame's size) as a picture with the options' scale.
    static std::shared_ptr<UIImage> render(UIView& root, const Options&);
    static std::shared_ptr<UIImage> render(UIView& root) { return render(root, Options {}); }
    // Writes the picture as a PNG file at a path of this machine (not a device path).
    static bool writePNG(UIView& root, const std::string& hostPath, const Options&);
    static bool writePNG(UIView& root, const std::string& hostPath) { return writePNG(root, hostPath, Options {}); }

    Renderer();
    explicit Renderer(const Options&);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Brings the kept picture up to date with the tree. The first frame, and one after the
    // root's size changed, draws everything; a later one only what changed since. False when
    // the root cannot be drawn (no size, too large).
    bool renderFrame(UIView& root);
    // What the last frame redrew, the parts a screen must copy again (none: nothing changed).
    const std::vector<PixelRect>& damagedRects() const;
    // A copy of the kept picture, or nullptr before the first frame.
    std::shared_ptr<UIImage> frameImage() const;
    // The kept picture itself, for copying out of: valid until the next frame, nullptr before
    // the first.
    _cairo_surface* frameSurface() const;
    // Writes the kept picture as a PNG file at a path of this machine.
    bool writeFramePNG(const std::string& hostPath) const;
    // The pixels of the still layers kept for later frames, for measuring memory.
    size_t cachedLayerBytes() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
