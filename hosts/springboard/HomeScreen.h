#pragma once

#include "hosts/common/HostLoop.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SBApplicationSceneViewController;
class UIView;

// The home screen as a tester drives it: app scenes opened over it, the device locked and
// unlocked, the lock screens over the front app looked at and played on.
class HomeScreen {
public:
    HomeScreen();

    HostReply handle(const std::vector<std::string>& words);

private:
    std::shared_ptr<SBApplicationSceneViewController> sceneFor(const std::string& bundle);
    SBApplicationSceneViewController* front() const { return m_front.get(); }
    HostReply open(const std::string& bundle);
    HostReply home();
    HostReply call(const std::string& selector, const std::string& bundle);
    HostReply expectLock(const std::vector<std::string>& words);
    HostReply expectCovers(const std::vector<std::string>& words);
    std::vector<std::string> lockScreens() const;
    // Fails unless the topmost lock screen over the front app is of that kind.
    std::optional<HostReply> requireFrontLock(const std::string& kind) const;
    HostReply pick(const std::vector<std::string>& words);
    HostReply biometry(const std::vector<std::string>& words);
    HostReply random(const std::vector<std::string>& words);

    std::shared_ptr<UIView> m_home;
    std::map<std::string, std::shared_ptr<SBApplicationSceneViewController>> m_scenes;
    std::shared_ptr<SBApplicationSceneViewController> m_front;
};

