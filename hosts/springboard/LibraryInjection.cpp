#include "hosts/springboard/LibraryInjection.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/springboard/SpringBoard.h"

#include <dlfcn.h>

namespace {

constexpr const char* injectionFolder = "/Library/MobileSubstrate/DynamicLibraries";

// The injection framework's filter: {Filter = {Bundles = (...)}} naming the processes to load into.
bool filterNames(const PlistDictionary& plist, const std::string& bundleIdentifier)
{
    auto filter = plist.find("Filter");
    auto* filterDictionary = filter == plist.end() ? nullptr : filter->second.asDictionary();
    if (!filterDictionary)
        return false;
    auto bundles = filterDictionary->find("Bundles");
    auto* list = bundles == filterDictionary->end() ? nullptr : bundles->second.asArray();
    if (!list)
        return false;
    for (auto& entry : *list)
        if (auto* name = entry.asString(); name && *name == bundleIdentifier)
            return true;
    return false;
}

}

bool injectLibraries(const std::string& bundleIdentifier, std::string& why)
{
    SpringBoard::registerClasses();
    std::string folder = DeviceRoot::map(injectionFolder);
    for (auto& name : FileSystem::contentsOfDirectory(injectionFolder).value_or(std::vector<std::string> {})) {
        if (name.size() <= 6 || !name.ends_with(".plist"))
            continue;
        auto plist = PropertyList::dictionaryWithContentsOfFile(std::string(injectionFolder) + "/" + name);
        if (!plist || !filterNames(*plist, bundleIdentifier))
            continue;
        std::string library = folder + "/" + name.substr(0, name.size() - 6) + ".so";
        if (!::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            why = std::string("cannot load ") + library + ": " + ::dlerror();
            return false;
        }
    }
    return true;
}
