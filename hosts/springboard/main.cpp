// quillmoor-springboard: stands in for the home-screen process. It registers the home screen's
// classes, injects the libraries whose filter names it, and plays the user's part on control lines.

#include "hosts/common/ControlLine.h"
#include "hosts/common/HostLoop.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/springboard/SpringBoard.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <dirent.h>
#include <dlfcn.h>
#include <map>

namespace {

constexpr const char* bundleIdentifier = "com.apple.springboard";
constexpr const char* injectionFolder = "/Library/MobileSubstrate/DynamicLibraries";

// The injection framework's filter: {Filter = {Bundles = (...)}} naming the processes to load into.
bool filterNamesUs(const PlistDictionary& plist)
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

bool injectLibraries(std::string& why)
{
    SpringBoard::registerClasses();
    std::string folder = DeviceRoot::map(injectionFolder);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return true;
    std::vector<std::string> filters;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() > 6 && name.ends_with(".plist"))
            filters.push_back(name);
    }
    ::closedir(dir);
    std::sort(filters.begin(), filters.end());
    for (auto& name : filters) {
        auto plist = PropertyList::dictionaryWithContentsOfFile(std::string(injectionFolder) + "/" + name);
        if (!plist || !filterNamesUs(*plist))
            continue;
        std::string library = folder + "/" + name.substr(0, name.size() - 6) + ".so";
        if (!::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            why = std::string("cannot load ") + library + ": " + ::dlerror();
            return false;
        }
    }
    return true;
}

class HomeScreen {
public:
    HomeScreen()
        : m_home(std::make_shared<UIView>(UIScreen::mainScreen().bounds()))
    {
        m_home->setBackgroundColor(UIColor::colorWithRGBA(0.16, 0.2, 0.32, 1));
        UIApplication::sharedApplication().keyWindow()->addSubview(m_home);
    }

    HostReply handle(const std::vector<std::string>& words);

private:
    std::shared_ptr<SBApplicationSceneViewController> sceneFor(const std::string& bundle);
    SBApplicationSceneViewController* front() const { return m_front.get(); }
    HostReply open(const std::string& bundle);
    HostReply home();
    HostReply call(const std::string& selector, const std::string& bundle);
    HostReply expectLock(const std::vector<std::string>& words);
    std::vector<std::string> lockScreens() const;

    std::shared_ptr<UIView> m_home;
    std::map<std::string, std::shared_ptr<SBApplicationSceneViewController>> m_scenes;
    std::shared_ptr<SBApplicationSceneViewController> m_front;
};

std::shared_ptr<SBApplicationSceneViewController> HomeScreen::sceneFor(const std::string& bundle)
{
    auto& scene = m_scenes[bundle];
    if (!scene)
        scene = std::make_shared<SBApplicationSceneViewController>(std::make_shared<SBApplication>(bundle));
    return scene;
}

HostReply HomeScreen::open(const std::string& bundle)
{
    auto window = UIApplication::sharedApplication().keyWindow();
    if (m_front)
        m_front->view()->removeFromSuperview();
    m_front = sceneFor(bundle);
    window->addSubview(m_front->view());
    msgSend<void(bool)>(m_front.get(), "viewDidAppear:", true);
    return HostReply::ok();
}

HostReply HomeScreen::home()
{
    if (m_front)
        m_front->view()->removeFromSuperview();
    m_front.reset();
    return HostReply::ok();
}

HostReply HomeScreen::call(const std::string& selector, const std::string& bundle)
{
    if (!m_front)
        return HostReply::fail("no app is open");
    const char* types = method_getTypeEncoding(m_front.get(), selector);
    if (!types)
        return HostReply::fail("the scene controller does not answer " + selector);
    std::string encoding = types;
    if (encoding == "v@:@") {
        msgSend<void(NSString)>(m_front.get(), selector, bundle);
        return HostReply::ok();
    }
    if (encoding == "B@:@")
        return HostReply::ok().print(msgSend<bool(NSString)>(m_front.get(), selector, bundle) ? "YES" : "NO");
    return HostReply::fail(selector + " takes " + encoding + ", not one bundle identifier");
}

// The lock screens over the front app, bottom to top: views over the scene whose class (or
// whose controller's class) is one of the gate's lock screens.
std::vector<std::string> HomeScreen::lockScreens() const
{
    static const std::map<std::string, std::string, std::less<>> kinds {
        { "CirclLockViewController", "pattern" },
        { "FaceIDLockViewController", "biometric" },
        { "ImageLockView", "picture" },
    };
    std::vector<std::string> found;
    if (!m_front)
        return found;
    auto sceneView = m_front->view();
    for (auto& view : sceneView->subviews()) {
        std::string name = view->className();
        for (auto& child : m_front->childViewControllers())
            if (child->isViewLoaded() && child->view() == view)
                name = child->className();
        if (auto kind = kinds.find(name); kind != kinds.end())
            found.push_back(kind->second);
    }
    return found;
}

HostReply HomeScreen::expectLock(const std::vector<std::string>& words)
{
    auto locks = lockScreens();
    if (words[1] == "locks") {
        auto count = ControlLine::integer(words[2]);
        if (!count)
            return HostReply::fail("usage: expect locks N");
        if (static_cast<std::int64_t>(locks.size()) != *count)
            return HostReply::fail(std::to_string(locks.size()) + " lock screens");
        return HostReply::ok();
    }
    const std::string& wanted = words[2];
    if (wanted != "pattern" && wanted != "biometric" && wanted != "picture" && wanted != "none")
        return HostReply::fail("usage: expect lock pattern|biometric|picture|none");
    std::string seen = locks.empty() ? "none" : locks.back();
    if (seen != wanted)
        return HostReply::fail("lock " + seen);
    return HostReply::ok();
}

HostReply HomeScreen::handle(const std::vector<std::string>& words)
{
    const std::string& verb = words[0];
    auto arity = [&](size_t n) { return words.size() == n; };
    if (verb == "open" && arity(2))
        return open(words[1]);
    if (verb == "home" && arity(1))
        return home();
    if (verb == "lock" && arity(1)) {
        msgSend<void()>(&SBUIController::sharedInstance(), "_deviceUILocked");
        return HostReply::ok();
    }
    if (verb == "unlock" && arity(1)) {
        SBUIController::sharedInstance().deviceUIUnlocked();
        return HostReply::ok();
    }
    if (verb == "call" && arity(3))
        return call(words[1], words[2]);
    if (verb == "expect" && arity(3) && (words[1] == "lock" || words[1] == "locks"))
        return expectLock(words);
    return HostReply::fail("unknown springboard line");
}

}

int main(int argc, char** argv)
{
    std::unique_ptr<HomeScreen> homeScreen;
    HostDefinition host;
    host.name = "SpringBoard";
    host.applicationIdentifier = bundleIdentifier;
    host.load = [&](std::string& why) {
        if (!injectLibraries(why))
            return false;
        homeScreen = std::make_unique<HomeScreen>();
        return true;
    };
    host.handle = [&](const std::vector<std::string>& words) { return homeScreen->handle(words); };
    return runHost(argc, argv, host);
}
