#pragma once

#include "hosts/common/HostLoop.h"
#include "platform/ui/UIWindow.h"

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
// The front-most visible view whose class has the name (the host knows the lock screens'
// class names, as a tester knows the screens), or nullptr.
std::shared_ptr<UIView> frontViewOfClass(UIWindow&, const std::string& className);

}
