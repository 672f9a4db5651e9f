#pragma once

#include "platform/foundation/NSArray.h"
#include "platform/runtime/Runtime.h"

#include <memory>
#include <string>

// The installed-application registry, a private interface of the system: code reaches it by
// class name at run time and talks to it with message sends only.
//
//   id workspaceClass = objc_getClass("LSApplicationWorkspace")->classObject();
//   auto workspace = msgSend<std::shared_ptr<NSObject>()>(workspaceClass, "defaultWorkspace");
//   auto apps = msgSend<std::shared_ptr<NSArray>()>(workspace.get(), "allInstalledApplications");
//   for (auto& app : *apps)
//       if (object_isKindOfClass(app.get(), objc_getClass("LSApplicationProxy")))
//           msgSend<NSString()>(app.get(), "applicationIdentifier"); // also localizedName, itemName
//
// A name a record lacks comes back as the empty text (what a nil string's length says).
// Records come from the device's registry file, read afresh by every allInstalledApplications.

class LSApplicationProxy : public NSObject {
public:
    LSApplicationProxy(std::string applicationIdentifier, std::string localizedName, std::string itemName)
        : m_applicationIdentifier(std::move(applicationIdentifier))
        , m_localizedName(std::move(localizedName))
        , m_itemName(std::move(itemName))
    {
    }

    const std::string& applicationIdentifier() const { return m_applicationIdentifier; }
    const std::string& localizedName() const { return m_localizedName; }
    const std::string& itemName() const { return m_itemName; }

private:
    std::string m_applicationIdentifier;
    std::string m_localizedName;
    std::string m_itemName;
};

class LSApplicationWorkspace : public NSObject {
public:
    static std::shared_ptr<LSApplicationWorkspace> defaultWorkspace();

    // One proxy per dictionary of the registry's root array, in file order; entries that are
    // no dictionaries are left out, and a missing or unreadable file gives an empty list.
    std::shared_ptr<NSArray> allInstalledApplications() const;

    // Where the registry lives on the device.
    static constexpr const char* registryPath = "/var/mobile/Library/Caches/com.apple.mobile.installation.plist";
};

namespace ApplicationWorkspace {
// Registers both classes and their methods in the runtime (done when the platform loads).
void registerClasses();
}
