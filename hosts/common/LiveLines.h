#pragma once

#include "hosts/common/HostLoop.h"
#include "platform/ui/UIWindow.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The lines of a live screen (the device window), the same in every host: a finger that
// touches down, moves and lifts as separate lines, at the times they arrive; keys typed into
// the text field that has the keyboard; and the frame shared with the window.
//
//   touch down|move|up|cancel X,Y
//   key text "TEXT" / key backspace / key return
//   frame attach FD|HOSTPATH SCALE / frame detach / frame
namespace LiveLines {

std::optional<HostReply> handle(const std::vector<std::string>& words, UIWindow&);

// After every line, with a frame attached: when the screen may have changed (a line other than
// a bare `frame` ran, or the run loop ran something on its own since the last frame), draws it
// into the shared frame and names the buffer and its damaged rectangles, in pixels:
//   | frame BUFFER X,Y,W,H ...
void presentFrame(HostReply&, UIWindow&, bool lineMayChangeScreen);
// False for the lines that only look (expect, dump) or ask for a frame.
bool mayChangeScreen(std::string_view line);

}
