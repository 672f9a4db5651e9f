// quillmoor-springboard: stands in for the home-screen process. It registers the home screen's
// classes, injects the libraries whose filter names it, and plays the user's part on control lines.

#include "hosts/common/HostLoop.h"
#include "hosts/springboard/HomeScreen.h"
#include "hosts/springboard/LibraryInjection.h"
#include "platform/foundation/Random.h"

#include <memory>

int main(int argc, char** argv)
{
    constexpr const char* bundleIdentifier = "com.apple.springboard";
    std::unique_ptr<HomeScreen> homeScreen;
    HostDefinition host;
    host.name = "SpringBoard";
    host.applicationIdentifier = bundleIdentifier;
    host.load = [&](std::string& why) {
        // Scripted runs repeat: the picture lock's shuffle follows a fixed seed unless a
        // `random` line gives the draws.
        Random::setSeed(0);
        if (!injectLibraries(bundleIdentifier, why))
            return false;
        homeScreen = std::make_unique<HomeScreen>();
        return true;
    };
    host.handle = [&](const std::vector<std::string>& words) { return homeScreen->handle(words); };
    return runHost(argc, argv, host);
}
