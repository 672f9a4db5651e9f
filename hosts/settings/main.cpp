// quillmoor-settings: stands in for the Settings app. It lists the entries that the preference
// loader finds, loads an entry's bundle when the user opens it, shows the bundle's entry
// screen in its navigation stack, and plays the user's part on control lines.

#include "hosts/common/HostLoop.h"
#include "hosts/settings/SettingsApp.h"
#include "platform/apps/SystemApplications.h"

#include <memory>

int main(int argc, char** argv)
{
    std::unique_ptr<SettingsApp> app;
    HostDefinition host;
    host.name = "Preferences";
    host.applicationIdentifier = SystemApplications::settings;
    host.load = [&](std::string&) {
        app = std::make_unique<SettingsApp>();
        return true;
    };
    host.handle = [&](const std::vector<std::string>& words) { return app->handle(words); };
    return runHost(argc, argv, host);
}
