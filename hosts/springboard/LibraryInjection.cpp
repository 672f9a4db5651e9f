/*
 * Loads the libraries in the injection folder whose filter plist lists the given bundle identifier
 * into this process. injectLibraries registers the home screen's classes first, so any library
 * that loads can find them. It then walks the folder's entries, works out each library's plist
 * path, and asks filterRefusal whether that library may load. A refusal is logged and the walk
 * goes on, while a failed dlopen stops the walk and returns false with the reason in why.
 */
#include "hosts/springboard/LibraryInjection.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SystemLog.h"
#include "platform/springboard/SpringBoard.h"

#include <dlfcn.h>

namespace {

constexpr const char* injectionFolder = "/Library/MobileSubstrate/DynamicLibraries";

// The injection framework's filter: {Filter = {Bundles = (...)}} naming the processes to load into.
bool filterNames(const PlistDictionary& plist, const std::string& bundleIdentifier)
{
    auto filter = plist.find("Filter");
    // Any missing or wrongly typed level (no Filter, Filter not a dictionary, no Bundles array)
    // counts as not naming the process.
    auto* filterDictionary = filter == plist.end() ? nullptr : filter->second.asDictionary();
    if (!filterDictionary)
        return false;
    auto bundles = filterDictionary->find("Bundles");
    auto* list = bundles == filterDictionary->end() ? nullptr : bundles->second.asArray();
    if (!list)
        return false;
    // Only an exact string match counts; array entries that are not strings are skipped.
    for (auto& entry : *list)
        if (auto* name = entry.asString(); name && *name == bundleIdentifier)
            return true;
    return false;
}

// Empty when the filter beside the library names the process, else why the library stays out.
std::string filterRefusal(const std::string& filterPath, const std::string& bundleIdentifier)
{
    auto reading = PropertyList::readDictionary(filterPath);
    if (reading.dictionary)
        return filterNames(*reading.dictionary, bundleIdentifier) ? "" : "its filter does not name " + bundleIdentifier;
    // No dictionary and an empty refusal is reported as a missing filter; a non-empty refusal is
    // passed on as the read or parse failure.
    if (reading.refusal.empty())
        return "it has no filter " + filterPath;
    return "its filter " + filterPath + " cannot be read: " + reading.refusal;
}

}

bool injectLibraries(const std::string& bundleIdentifier, std::string& why)
{
    SpringBoard::registerClasses();
    // A folder that cannot be listed gives no entries, so nothing loads and the call still returns
    // true.
    for (auto& name : FileSystem::contentsOfDirectory(injectionFolder).value_or(std::vector<std::string> {})) {
        // Requiring more than three characters keeps a bare ".so" out. For example, Tweak.so has
        // its last three characters cut and gets the filter path .../Tweak.plist.
        if (name.size() <= 3 || !name.ends_with(".so"))
            continue;
        std::string devicePath = std::string(injectionFolder) + "/" + name;
        std::string filterPath = devicePath.substr(0, devicePath.size() - 3) + ".plist";
        if (auto refusal = filterRefusal(filterPath, bundleIdentifier); !refusal.empty()) {
            NSLog("Injection: not loading " + devicePath + ": " + refusal);
            continue;
        }
        // The device path is used for logging and the filter lookup; only dlopen uses the path
        // that DeviceRoot::map gives.
        std::string library = DeviceRoot::map(devicePath);
        // With RTLD_NOW, unresolved symbols fail here instead of at first use. Libraries loaded
        // before a failure stay loaded.
        if (!::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            why = std::string("cannot load ") + library + ": " + ::dlerror();
            return false;
        }
        NSLog("Injection: loaded " + devicePath);
    }
    return true;
}
