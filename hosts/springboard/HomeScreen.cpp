/*
 * Plays SpringBoard for control lines: a home-screen view on the key window, one cached scene
 * controller per opened bundle, and the lock screens over the scene in front. handle looks up a
 * line's first word in a table of member handlers with word-count bounds and passes any other line
 * to the shared screen lines on the key window; expect does the same on its second word. m_front
 * is the scene in view, or empty; open and home swap it and announce the change, and every lock
 * check reads lockScreensOver on it.
 */
#include "hosts/springboard/HomeScreen.h"

#include "hosts/common/ControlLine.h"
#include "hosts/common/LineTable.h"
#include "hosts/common/ScreenLines.h"
#include "hosts/springboard/LockScreens.h"
#include "platform/auth/LAContext.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"
#include "platform/springboard/SBHomeScreenView.h"
#include "platform/springboard/SpringBoard.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIViewQuery.h"
#include "platform/ui/UIWindow.h"

#include <cstdint>

HomeScreen::HomeScreen()
    : m_home(std::make_shared<SBHomeScreenView>(UIScreen::mainScreen().bounds(), UIApplication::sharedApplication().statusBarFrame().size.height))
{
    // The key window must already exist when a HomeScreen is made, because it is dereferenced
    // here.
    UIApplication::sharedApplication().keyWindow()->addSubview(m_home);
    // A tapped icon opens its app once the touch is over, as the system does; the Settings
    // app is another process, so whoever started this one is told to bring it up.
    m_home->launchHandler = [this](const std::string& bundle) {
        // The open is queued on the main run loop so that it runs after the tap's touch handling.
        // The block captures this, so the HomeScreen must outlive any queued work.
        RunLoop::main().dispatchAsync([this, bundle] {
            // The Settings app gets no scene here; only its launch is announced.
            if (bundle == SBHomeScreenView::settingsIdentifier) {
                announce("launch " + bundle);
                return;
            }
            open({ "open", bundle });
        });
    };
}

std::shared_ptr<SBApplicationSceneViewController> HomeScreen::sceneFor(const std::string& bundle)
{
    // operator[] inserts an empty pointer on first use, which is then filled. Each bundle
    // therefore keeps one scene for the life of the process, and reopening an app shows the same
    // controller with its lock screens.
    auto& scene = m_scenes[bundle];
    if (!scene)
        scene = std::make_shared<SBApplicationSceneViewController>(std::make_shared<SBApplication>(bundle));
    return scene;
}

HostReply HomeScreen::open(const Words& words)
{
    const std::string& bundle = words[1];
    auto window = UIApplication::sharedApplication().keyWindow();
    // Only one scene view is on the window at a time.
    if (m_front)
        m_front->view()->removeFromSuperview();
    m_front = sceneFor(bundle);
    // An app covers the whole screen: the home screen under it is not drawn.
    m_home->setHidden(true);
    window->addSubview(m_front->view());
    // viewDidAppear: is sent every time a scene comes to the front, including a reopen of the same
    // scene.
    msgSend<void(bool)>(m_front.get(), "viewDidAppear:", true);
    // For a window that names the app in front.
    announce("front " + bundle);
    return HostReply::ok();
}

HostReply HomeScreen::home(const Words&)
{
    if (m_front)
        m_front->view()->removeFromSuperview();
    // The scene stays in m_scenes, so expect covers still sees its locks after going home.
    m_front.reset();
    // Apps may have been installed or removed while one was open.
    m_home->reloadIcons();
    m_home->setHidden(false);
    announce("front none");
    return HostReply::ok();
}

HostReply HomeScreen::call(const Words& words)
{
    const std::string& selector = words[1];
    const std::string& bundle = words[2];
    if (!m_front)
        return HostReply::fail("no app is open");
    // The selector's type encoding picks the call shape: v@:@ is a void method taking one object,
    // and B@:@ is a bool method taking one object. Any other encoding is refused with no call
    // made.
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
    // With no app in front, there are no lock screens, and expect lock reads none.
    return lockScreensOver(*m_front);
}

// `expect covers BUNDLEID none|KIND...`: the lock screens over that app's scene, bottom to top,
// whether it is in front or not; an app never opened has none.
HostReply HomeScreen::expectCovers(const Words& words)
{
    // Words from index 3 on are the wanted kinds. The single word none means an empty list, so
    // "expect covers BUNDLE none" passes when nothing covers the scene. The comparison is
    // order-sensitive.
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
    // For example, seen [pattern, cover] gives "BUNDLE is covered by pattern cover".
    return HostReply::fail(words[2] + " is covered by" + (seen.empty() ? std::string(" nothing") : described));
}

HostReply HomeScreen::expectLock(const Words& words)
{
    auto locks = lockScreens();
    // expect locks N and expect lock KIND share this method, and words[1] tells them apart.
    if (words[1] == "locks") {
        auto count = ControlLine::integer(words[2]);
        if (!count)
            return HostReply::fail("usage: expect locks N");
        // A negative N never matches, because the size cast to int64 is never below zero.
        if (static_cast<std::int64_t>(locks.size()) != *count)
            return HostReply::fail(std::to_string(locks.size()) + " lock screens");
        return HostReply::ok();
    }
    const std::string& wanted = words[2];
    if (wanted != "pattern" && wanted != "biometric" && wanted != "picture" && wanted != "cover" && wanted != "none")
        return HostReply::fail("usage: expect lock pattern|biometric|picture|cover|none");
    // Only the top lock is compared; when there is no lock, the word none stands for it.
    std::string seen = locks.empty() ? "none" : locks.back();
    if (seen != wanted)
        return HostReply::fail("lock " + seen);
    return HostReply::ok();
}

// Gives nullopt when the front lock is the wanted kind; otherwise it gives the failure reply to
// return.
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
HostReply HomeScreen::pick(const Words& words)
{
    // Every number is checked before any tap, so "pick 3 7" fails on 7 having tapped nothing.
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
        // The lock view is looked up again before each tap, because a tap may dismiss or replace
        // it.
        auto lock = ScreenLines::frontViewOfClass(*window, "ImageLockView");
        if (!lock)
            return HostReply::fail("the picture lock went away before picture " + std::to_string(number));
        std::string identifier = "lock" + std::to_string(number);
        std::shared_ptr<UIView> tile;
        // The scan runs through all visible views, so the last match in that order wins.
        for (auto& view : UIViewQuery::visibleViews(*window))
            if (view->accessibilityIdentifier() == identifier && view->isDescendantOfView(lock.get()))
                tile = view;
        if (!tile)
            return HostReply::fail("picture " + std::to_string(number) + " is not shown");
        auto tapped = ScreenLines::tapAt(*window, UIViewQuery::tapPoint(*tile, *window));
        // The first failed tap stops the sequence, and the taps made before it stay made.
        if (!tapped.failure.empty())
            return tapped;
    }
    return HostReply::ok();
}

HostReply HomeScreen::biometry(const Words& words)
{
    static const std::map<std::string, LABiometryType, std::less<>> kinds {
        { "none", LABiometryType::None }, { "touchid", LABiometryType::TouchID }, { "faceid", LABiometryType::FaceID }
    };
    static const std::map<std::string, LAOutcome, std::less<>> outcomes {
        { "pass", LAOutcome::Pass }, { "fail", LAOutcome::Fail }, { "cancel", LAOutcome::Cancel }
    };
    // A single word naming a kind sets the biometry; other two-word lines fall through to the
    // checks below.
    if (words.size() == 2)
        if (auto kind = kinds.find(words[1]); kind != kinds.end()) {
            LAContext::setBiometry(kind->second);
            return HostReply::ok();
        }
    // A person answers the prompt (the device window): each prompt is announced as
    // `prompt touchid|faceid|passcode "REASON" [answered]`, and one that no queued outcome
    // answered waits for the next `biometry next`.
    if (words.size() == 2 && words[1] == "prompt") {
        LAContext::setPromptPresenter([](const LAPrompt& prompt) {
            static const char* shown[] = { "passcode", "touchid", "faceid" };
            // The modulo keeps the enum's value within the three names.
            std::vector<std::string> line { "prompt", shown[static_cast<int>(prompt.biometry) % 3], prompt.localizedReason };
            if (!prompt.waiting)
                line.push_back("answered");
            announce(ControlLine::join(line));
        });
        return HostReply::ok();
    }
    if (words.size() == 3 && words[1] == "next")
        if (auto outcome = outcomes.find(words[2]); outcome != outcomes.end()) {
            // Each `biometry next` queues one outcome.
            LAContext::queueOutcome(outcome->second);
            return HostReply::ok();
        }
    return HostReply::fail("usage: biometry none|touchid|faceid / biometry next pass|fail|cancel / biometry prompt");
}

HostReply HomeScreen::random(const Words& words)
{
    std::vector<std::uint32_t> draws;
    for (size_t i = 1; i < words.size(); ++i) {
        auto value = ControlLine::integer(words[i]);
        // Each draw must fit in a uint32, and all draws are checked first, so a bad word scripts
        // nothing.
        if (!value || *value < 0 || *value > UINT32_MAX)
            return HostReply::fail("usage: random N ... (whole numbers from 0)");
        draws.push_back(static_cast<std::uint32_t>(*value));
    }
    Random::scriptDraws(std::move(draws));
    return HostReply::ok();
}

HostReply HomeScreen::handle(const Words& words)
{
    using Handler = HostReply (HomeScreen::*)(const Words&);
    // The two numbers bound how many words may follow the line's name, and anyNumberOfWords lifts
    // the upper bound.
    static const LineTable<Handler> lines {
        { "open", { &HomeScreen::open, 1, 1 } },
        { "home", { &HomeScreen::home, 0, 0 } },
        { "lock", { &HomeScreen::lockDevice, 0, 0 } },
        { "unlock", { &HomeScreen::unlockDevice, 0, 0 } },
        { "call", { &HomeScreen::call, 2, 2 } },
        { "expect", { &HomeScreen::expect, 1, anyNumberOfWords } },
        { "draw", { &HomeScreen::draw, 1, anyNumberOfWords } },
        { "pick", { &HomeScreen::pick, 1, anyNumberOfWords } },
        { "biometry", { &HomeScreen::biometry, 0, anyNumberOfWords } },
        { "random", { &HomeScreen::random, 1, anyNumberOfWords } },
    };
    if (auto handler = handlerFor(lines, words, 0))
        return (this->**handler)(words);
    // A line with no handler here goes to the shared screen lines.
    return screenLine(words);
}

HostReply HomeScreen::screenLine(const Words& words)
{
    if (auto reply = ScreenLines::handle(words, *UIApplication::sharedApplication().keyWindow()))
        return *reply;
    return HostReply::fail("unknown springboard line");
}

HostReply HomeScreen::lockDevice(const Words&)
{
    msgSend<void()>(&SBUIController::sharedInstance(), "_deviceUILocked");
    return HostReply::ok();
}

HostReply HomeScreen::unlockDevice(const Words&)
{
    SBUIController::sharedInstance().deviceUIUnlocked();
    return HostReply::ok();
}

HostReply HomeScreen::draw(const Words& words)
{
    // The grid drawn on is the front lock screen's, not one covered by another lock.
    if (auto wrong = requireFrontLock("pattern"))
        return *wrong;
    return screenLine(words);
}

HostReply HomeScreen::expect(const Words& words)
{
    using Handler = HostReply (HomeScreen::*)(const Words&);
    static const LineTable<Handler> kinds {
        { "lock", { &HomeScreen::expectLock, 1, 1 } },
        { "locks", { &HomeScreen::expectLock, 1, 1 } },
        { "covers", { &HomeScreen::expectCovers, 2, anyNumberOfWords } },
        { "prompt", { &HomeScreen::expectPrompt, 1, 1 } },
    };
    if (auto handler = handlerFor(kinds, words, 1))
        return (this->**handler)(words);
    // Other expect kinds are passed whole to the shared screen lines.
    return screenLine(words);
}

HostReply HomeScreen::expectPrompt(const Words& words)
{
    // The count is the third word, as in "expect prompt 2".
    auto count = ControlLine::integer(words[2]);
    if (!count)
        return HostReply::fail("usage: expect prompt N");
    if (LAContext::promptCount() != *count)
        return HostReply::fail("the prompt was asked for " + std::to_string(LAContext::promptCount()) + " times");
    return HostReply::ok();
}
