#pragma once

#include "hosts/common/HostLoop.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UIWindow.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The host lines that look at or touch a screen the same way in every host: what a tester
// sees (text, frames, the view tree, a snapshot) and what a finger does (tap, drag, draw).
// Coordinates are screen points, the window's own.
namespace ScreenLines {

// expect text / no-text / frame, dump, snapshot PATH, tap "TEXT" / tap X,Y, drag X,Y ...,
// draw D ...; nullopt for any other line.
std::optional<HostReply> handle(const std::vector<std::string>& words, UIWindow& window);
// The same, looking only at one layer of the window (expect text / no-text / frame, dump): a
// host whose screen stacks layers (the Settings app's alerts over its screens) shows only the
// front one. Touches and snapshots still go to the whole window.
std::optional<HostReply> handle(const std::vector<std::string>& words, UIWindow& window, UIView& layer);

// A finger that goes through the stops in straight lines, with no two events further apart
// than maxStep: the first stop, then the points along each leg, each leg ending on its stop.
std::vector<CGPoint> fingerPath(const std::vector<CGPoint>& stops, double maxStep);

HostReply tapAt(UIWindow&, CGPoint);
// Finger down on the first point, a move to each further point, lift on the last.
HostReply dragThrough(UIWindow&, const std::vector<CGPoint>&);
// The window's picture brought up to date by one more frame. One Renderer per window, kept
// between frames and shared by every line that draws: a frame takes in what the views asked to
// redraw, so a second Renderer would miss what the first drew. Another window or scale starts
// a new picture. Frames are numbered across all callers, so that one who sees a gap knows it
// missed a frame's changes. A null renderer when the window cannot be drawn.
struct WindowFrame {
    Renderer* renderer { nullptr };
    std::uint64_t number { 0 };
};
WindowFrame renderWindow(UIWindow&, double scale);
// What changed on screen from frame `after` to frame `upTo` (the union of the damage of every
// frame in between, at that scale, merged into few rectangles), whoever drew them; nullopt when
// one of them is no longer known or was drawn at another scale.
std::optional<std::vector<Renderer::PixelRect>> damageBetween(std::uint64_t after, std::uint64_t upTo, double scale);

// The front-most visible view whose class has the name (the host knows the lock screens'
// class names, as a tester knows the screens), or nullptr.
std::shared_ptr<UIView> frontViewOfClass(UIWindow&, const std::string& className);

}
