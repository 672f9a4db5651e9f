/*
 * Backs the installed-application registry with the device's registry file and registers its
 * classes with the runtime during static initialization. allInstalledApplications rereads the file
 * on every call but only builds new proxies when the bytes differ from those kept last, under one
 * mutex shared by all callers. registerClasses exposes defaultWorkspace as a class message and the
 * proxy's three name getters as instance messages.
 */
#include "platform/apps/LSApplicationWorkspace.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"

#include <mutex>

namespace {

std::string stringAt(const PlistDictionary& record, const char* key)
{
    // A missing key and a non-string value both give the empty string, so a proxy's names are
    // always set.
    auto found = record.find(key);
    if (found == record.end())
        return {};
    auto* text = found->second.asString();
    return text ? *text : std::string();
}

}

std::shared_ptr<LSApplicationWorkspace> LSApplicationWorkspace::defaultWorkspace()
{
    // A function-local static, so there is one workspace for the process, made on the first call.
    static auto workspace = std::make_shared<LSApplicationWorkspace>();
    return workspace;
}

std::shared_ptr<NSArray> LSApplicationWorkspace::allInstalledApplications() const
{
    // The home screen asks at every page and every app it opens, the registry changes when an
    // app is installed: the apps of the bytes read last are kept. NSArray and its proxies
    // never change, so callers may share them.
    static std::mutex keptMutex;
    static std::string keptBytes;
    static std::shared_ptr<NSArray> keptApps;
    // The file is read before the lock is taken, so callers do not wait on each other's reads;
    // only the comparison and the cache update are guarded.
    auto bytes = FileSystem::readFile(registryPath, ReadLimits::applicationRegistry.fileBytes);
    std::lock_guard lock(keptMutex);
    // Unchanged bytes return the very same array object, so repeated callers share one instance.
    if (bytes && keptApps && *bytes == keptBytes)
        return keptApps;
    std::vector<std::shared_ptr<NSObject>> proxies;
    // A parse failure or a root that is not an array gives an empty list, and that list is still
    // kept when the file itself was read.
    auto root = bytes ? PropertyList::parse(*bytes, ReadLimits::applicationRegistry) : std::nullopt;
    auto* records = root ? root->asArray() : nullptr;
    if (records) {
        for (auto& item : *records) {
            auto* record = item.asDictionary();
            if (!record)
                continue;
            proxies.push_back(std::make_shared<LSApplicationProxy>(
                stringAt(*record, "applicationIdentifier"), stringAt(*record, "localizedName"), stringAt(*record, "itemName")));
        }
    }
    auto apps = std::make_shared<NSArray>(std::move(proxies));
    // A failed read is never kept, so the next call tries the file again and does not match
    // against stale bytes.
    if (bytes) {
        keptBytes = std::move(*bytes);
        keptApps = apps;
    }
    return apps;
}

namespace ApplicationWorkspace {

void registerClasses()
{
    Class workspace = objc_registerClass<LSApplicationWorkspace>("LSApplicationWorkspace");
    // Added to the metaclass so that defaultWorkspace is sent to the class object, not to an
    // instance.
    class_addMethod(
        workspace->metaclass(), "defaultWorkspace",
        +[](id, SEL) -> std::shared_ptr<NSObject> { return LSApplicationWorkspace::defaultWorkspace(); }, "@@:");
    class_addMethod(
        workspace, "allInstalledApplications",
        +[](id self, SEL) { return static_cast<LSApplicationWorkspace*>(self)->allInstalledApplications(); }, "@@:");

    Class proxy = objc_registerClass<LSApplicationProxy>("LSApplicationProxy");
    class_addMethod(
        proxy, "applicationIdentifier", +[](id self, SEL) -> NSString { return static_cast<LSApplicationProxy*>(self)->applicationIdentifier(); }, "@@:");
    class_addMethod(
        proxy, "localizedName", +[](id self, SEL) -> NSString { return static_cast<LSApplicationProxy*>(self)->localizedName(); }, "@@:");
    class_addMethod(
        proxy, "itemName", +[](id self, SEL) -> NSString { return static_cast<LSApplicationProxy*>(self)->itemName(); }, "@@:");
}

// The classes are there before any bundle is loaded, as the system's frameworks are.
[[maybe_unused]] const bool registered = (registerClasses(), true);

}
