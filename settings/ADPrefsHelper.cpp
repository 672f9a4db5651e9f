#include "ADPrefsHelper.h"

namespace {
// Any object of this library places the library; this one exists for nothing else.
const char bundleAnchor = 0;
}

ADPrefsHelper::ADPrefsHelper()
    : m_prefsBundle(NSBundle::bundleForAddress(&bundleAnchor))
{
}

ADPrefsHelper& ADPrefsHelper::sharedInstance()
{
    static ADPrefsHelper instance;
    return instance;
}

std::shared_ptr<UIImage> ADPrefsHelper::imageNamed(std::string_view name)
{
    auto& bundle = sharedInstance().prefsBundle();
    if (!bundle)
        return nullptr;
    auto path = bundle->pathForResource(name);
    return path ? UIImage::imageWithContentsOfFile(*path) : nullptr;
}
