#include "hosts/springboard/HomeScreen.h"

#include "hosts/common/ControlLine.h"
#include "hosts/common/ScreenLines.h"
#include "hosts/springboard/LockScreens.h"
#include "platform/auth/LAContext.h"
#include "platform/foundation/Random.h"
#include "platform/springboard/SpringBoard.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIViewQuery.h"
#include "platform/ui/UIWindow.h"

#include <cstdint>

HomeScreen::HomeScreen()
    : m_home(std::make_shared<UIView>(UIScreen::mainScreen().bounds()))
{
    m_home->setBackgroundColor(UIColor::colorWithRGBA(0.16, 0.2, 0.32, 1));
    UIApplication::sharedApplication().keyWindow()->addSubview(m_home);
}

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

std::vector<std::string> HomeScreen::lockScreens() const
{
    if (!m_front)
        return {};
    return lockScreensOver(*m_front);
}

// `expect covers BUNDLEID none|KIND...`: the lock screens over that app's scene, bottom to top,
// whether it is in front or not; an app never opened has none.
HostReply HomeScreen::expectCovers(const std::vector<std::string>& words)
{
    std::vector<std::string> wanted(words.begin() + 3, words.end());
    if (wanted == std::vector<std::string> { "none" })
        wanted.clear();
    auto scene = m_scenes.find(words[2]);
    std::vector<std::string> seen;
    if (scene != m_scenes.end())
        seen = lockScreensOver(*scene->second);
    if (seen == wanted)
        return HostReply::ok();
    std::string described;
    for (auto& kind : seen)
        described += " " + kind;
    return HostReply::fail(words[2] + " is covered by" + (seen.empty() ? std::string(" nothing") : described));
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

std::optional<HostReply> HomeScreen::requireFrontLock(const std::string& kind) const
{
    auto locks = lockScreens();
    std::string front = locks.empty() ? "none" : locks.back();
    if (front == kind)
        return std::nullopt;
    return HostReply::fail("the front lock screen is " + front + ", not " + kind);
}

// The picture lock's tiles carry the name of the picture they show ("lock3") as their
// accessibility identifier, so a tile is found by its picture number without reading pixels.
HostReply HomeScreen::pick(const std::vector<std::string>& words)
{
    std::vector<std::int64_t> numbers;
    for (size_t i = 1; i < words.size(); ++i) {
        auto number = ControlLine::integer(words[i]);
        if (!number || *number < 1 || *number > 6)
            return HostReply::fail("no picture \"" + words[i] + "\": pictures are 1 to 6");
        numbers.push_back(*number);
    }
    if (auto wrong = requireFrontLock("picture"))
        return *wrong;
    auto window = UIApplication::sharedApplication().keyWindow();
    for (auto number : numbers) {
        auto lock = ScreenLines::frontViewOfClass(*window, "ImageLockView");
        if (!lock)
            return HostReply::fail("the picture lock went away before picture " + std::to_string(number));
        std::string identifier = "lock" + std::to_string(number);
        std::shared_ptr<UIView> tile;
        for (auto& view : UIViewQuery::visibleViews(*window))
            if (view->accessibilityIdentifier() == identifier && view->isDescendantOfView(lock.get()))
                tile = view;
        if (!tile)
            return HostReply::fail("picture " + std::to_string(number) + " is not shown");
        auto tapped = ScreenLines::tapAt(*window, UIViewQuery::tapPoint(*tile, *window));
        if (!tapped.failure.empty())
            return tapped;
    }
    return HostReply::ok();
}

HostReply HomeScreen::biometry(const std::vector<std::string>& words)
{
    static const std::map<std::string, LABiometryType, std::less<>> kinds {
        { "none", LABiometryType::None }, { "touchid", LABiometryType::TouchID }, { "faceid", LABiometryType::FaceID }
    };
    static const std::map<std::string, LAOutcome, std::less<>> outcomes {
        { "pass", LAOutcome::Pass }, { "fail", LAOutcome::Fail }, { "cancel", LAOutcome::Cancel }
    };
    if (words.size() == 2)
        if (auto kind = kinds.find(words[1]); kind != kinds.end()) {
            LAContext::setBiometry(kind->second);
            return HostReply::ok();
        }
    if (words.size() == 3 && words[1] == "next")
        if (auto outcome = outcomes.find(words[2]); outcome != outcomes.end()) {
            LAContext::queueOutcome(outcome->second);
            return HostReply::ok();
        }
    return HostReply::fail("usage: biometry none|touchid|faceid / biometry next pass|fail|cancel");
}

HostReply HomeScreen::random(const std::vector<std::string>& words)
{
    std::vector<std::uint32_t> draws;
    for (size_t i = 1; i < words.size(); ++i) {
        auto value = ControlLine::integer(words[i]);
        if (!value || *value < 0 || *value > UINT32_MAX)
            return HostReply::fail("usage: random N ... (whole numbers from 0)");
        draws.push_back(static_cast<std::uint32_t>(*value));
    }
    Random::scriptDraws(std::move(draws));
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
    if (verb == "expect" && words.size() >= 4 && words[1] == "covers")
        return expectCovers(words);
    if (verb == "expect" && arity(3) && words[1] == "prompt") {
        auto count = ControlLine::integer(words[2]);
        if (!count)
            return HostReply::fail("usage: expect prompt N");
        if (LAContext::promptCount() != *count)
            return HostReply::fail("the prompt was asked for " + std::to_string(LAContext::promptCount()) + " times");
        return HostReply::ok();
    }
    // The grid drawn on is the front lock screen's, not one covered by another lock.
    if (verb == "draw" && words.size() >= 2)
        if (auto wrong = requireFrontLock("pattern"))
            return *wrong;
    if (verb == "pick" && words.size() >= 2)
        return pick(words);
    if (verb == "biometry")
        return biometry(words);
    if (verb == "random" && words.size() >= 2)
        return random(words);
    if (auto reply = ScreenLines::handle(words, *UIApplication::sharedApplication().keyWindow()))
        return *reply;
    return HostReply::fail("unknown springboard line");
}
