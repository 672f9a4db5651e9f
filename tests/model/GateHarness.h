#pragma once

#include "platform/foundation/PropertyList.h"
#include "tests/model/ReferenceGate.h"

#include <string>
#include <vector>

// The launch gate as the home screen holds it, in this process: the home screen's classes, the
// gate injected with dlopen, scene controllers that come on screen. Fuzz targets and the
// torn-read test feed it files.
namespace GateHarness {

// Once per process, after the device root is set: home-screen classes, the injected gate.
void load();
// A new scene controller for the app comes on screen; the kinds of the lock screens over it,
// bottom to top.
std::vector<std::string> appearFresh(const std::string& bundleIdentifier);
// The change notification, posted and delivered.
void postChangeNotification();
// The change notification handed straight to this process's observers, as its delivery would.
void deliverChangeNotification();
// `isAppLock:` sent to a scene controller that is not on screen: the per-app and memory-unlock
// test alone, without building a lock screen.
bool isAppLock(const std::string& bundleIdentifier);

std::vector<std::string> kinds(const std::vector<Reference::Lock>&);
std::string describe(const std::vector<std::string>& kinds);

}
