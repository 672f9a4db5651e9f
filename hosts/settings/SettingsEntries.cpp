/*
 * Reads the preference loader's entry plists into SettingsEntry records and turns one entry into a
 * view controller by loading its bundle's library and creating a class by name from the runtime.
 * read keeps only plists whose "entry" dictionary names a bundle. makeController goes through
 * loadBundle, which remembers each loaded bundle's principal class in a process-wide map, so a
 * second open of the same bundle skips the dlopen and the Info.plist read.
 */
#include "hosts/settings/SettingsEntries.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"

#include <dlfcn.h>
#include <map>

namespace {

// A missing key and a non-string value both give an empty string, which callers treat as absent.
std::string stringAt(const PlistDictionary& dictionary, const char* key)
{
    auto found = dictionary.find(key);
    if (found == dictionary.end() || !found->second.asString())
        return {};
    return *found->second.asString();
}

// A missing or unreadable folder yields no names. The size check drops a file named just ".plist"
// (six characters), so "a.plist" (seven) is the shortest name kept.
std::vector<std::string> plistNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (auto& name : FileSystem::contentsOfDirectory(folder).value_or(std::vector<std::string> {}))
        if (name.size() > 6 && name.ends_with(".plist"))
            names.push_back(name);
    return names;
}

// The bundle's library, loaded once: the Settings app keeps a loaded bundle for its lifetime.
bool loadBundle(const std::string& bundle, std::string& principalClass, std::string& why)
{
    // Only successful loads are recorded, so a bundle that failed to load is tried again on the
    // next open.
    static std::map<std::string, std::string> loaded;
    if (auto it = loaded.find(bundle); it != loaded.end()) {
        principalClass = it->second;
        return true;
    }
    std::string folder = std::string(SettingsEntries::bundleFolder) + "/" + bundle + ".bundle";
    auto info = PropertyList::dictionaryWithContentsOfFile(folder + "/Info.plist");
    std::string executable = info ? stringAt(*info, "CFBundleExecutable") : std::string();
    // With no Info.plist or no CFBundleExecutable, bundle Foo is looked for as Foo.bundle/Foo.so
    // under the bundle folder.
    if (executable.empty())
        executable = bundle + ".so";
    std::string library = DeviceRoot::map(folder + "/" + executable);
    if (!::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        const char* error = ::dlerror();
        why = "cannot load " + folder + "/" + executable + ": " + (error ? error : "unknown error");
        return false;
    }
    // An empty principal class is still cached, and makeController then needs the entry's detail
    // class.
    principalClass = info ? stringAt(*info, "NSPrincipalClass") : std::string();
    loaded[bundle] = principalClass;
    return true;
}

}

namespace SettingsEntries {

std::vector<SettingsEntry> read()
{
    std::vector<SettingsEntry> entries;
    for (auto& name : plistNames(entryFolder)) {
        auto plist = PropertyList::dictionaryWithContentsOfFile(std::string(entryFolder) + "/" + name);
        if (!plist)
            continue;
        auto found = plist->find("entry");
        auto* entry = found == plist->end() ? nullptr : found->second.asDictionary();
        if (!entry)
            continue;
        SettingsEntry item { name, stringAt(*entry, "label"), stringAt(*entry, "bundle"), stringAt(*entry, "detail") };
        if (item.bundle.empty())
            continue;
        if (item.label.empty())
            item.label = item.bundle;
        entries.push_back(std::move(item));
    }
    return entries;
}

std::shared_ptr<UIViewController> makeController(const SettingsEntry& entry, std::string& why)
{
    std::string principalClass;
    if (!loadBundle(entry.bundle, principalClass, why))
        return nullptr;
    // The entry's detail class wins over the bundle's principal class.
    std::string className = entry.detail.empty() ? principalClass : entry.detail;
    if (className.empty()) {
        why = "the entry " + entry.source + " names no controller class and its bundle has no principal class";
        return nullptr;
    }
    Class cls = objc_getClass(className);
    if (!cls) {
        why = "no class " + className + " in the runtime after loading " + entry.bundle;
        return nullptr;
    }
    // A class whose instance is not a UIViewController gives nullptr with a reason, and the
    // instance is dropped.
    auto controller = std::dynamic_pointer_cast<UIViewController>(cls->createInstance());
    if (!controller)
        why = "the class " + className + " makes no view controller";
    return controller;
}

}
