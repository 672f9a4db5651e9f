#pragma once

#include "platform/ui/UIViewController.h"

#include <string>
#include <vector>

// The lock screens over an app's scene controller, bottom to top, by kind ("pattern",
// "biometric", "picture"): views over the scene whose class, or whose controller's class, is
// one of the launch gate's lock screens. The home-screen host answers `expect lock` with it.
std::vector<std::string> lockScreensOver(UIViewController& scene);
