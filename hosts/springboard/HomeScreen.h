#pragma once

#include "hosts/common/HostLoop.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SBApplicationSceneViewController;
class SBHomeScreenView;

// The home screen as a tester drives it: app scenes opened over it, the device locked and
// unlocked, the lock screens over the front app looked at and played on.
class HomeScreen {
public:
    HomeScreen();

    HostReply handle(const std::vector<std::string>& words);

private:
    using Words = std::vector<std::string>;

    std::shared_ptr<SBApplicationSceneViewController> sceneFor(const std::string& bundle);
    SBApplicationSceneViewController* front() const { return m_front.get(); }
    std::vector<std::string> lockScreens() const;
    // Fails unless the topmost lock screen over the front app is of that kind.
    std::optional<HostReply> requireFrontLock(const std::string& kind) const;

    // One method per control line, each given the whole line.
    HostReply open(const Words&);
    HostReply home(const Words&);
    HostReply lockDevice(const Words&);
    HostReply unlockDevice(const Words&);
    HostReply call(const Words&);
    HostReply draw(const Words&);
    HostReply pick(const Words&);
    HostReply biometry(const Words&);
    HostReply random(const Words&);
    HostReply screenLine(const Words&);

    // `expect KIND ...`: the lock screens and the biometric prompt; the rest as on any screen.
    HostReply expect(const Words&);
    HostReply expectLock(const Words&);
    HostReply expectCovers(const Words&);
    HostReply expectPrompt(const Words&);

    std::shared_ptr<SBHomeScreenView> m_home;
    std::map<std::string, std::shared_ptr<SBApplicationSceneViewController>> m_scenes;
    std::shared_ptr<SBApplicationSceneViewController> m_front;
};
