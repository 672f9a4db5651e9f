#pragma once

#include "tests/unit/TemporaryDeviceRoot.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "sim/KnownDevicePaths.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

// A fresh device root, a virtual clock and a window of the given screen size: what every lock
// screen test needs before it builds a screen.
class LockScreenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root.emplace();
        FileSystem::createDirectory("/var/log", true);
        Clock::setVirtual(Clock::startOfVirtualTime);
        useScreen({ 375, 667 });
    }

    // A screen of that size and a window that fills it.
    void useScreen(CGSize size)
    {
        UIScreen::mainScreen().setSize(size);
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, size.width, size.height));
    }

    void TearDown() override
    {
        UIScreen::mainScreen().setSize({ 375, 667 });
        m_root.reset();
    }

    // Writes the settings store as the settings bundle would (XML property list of strings).
    void writeStore(const std::map<std::string, std::string>& strings)
    {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
        for (auto& [key, value] : strings)
            xml += "<key>" + key + "</key><string>" + value + "</string>";
        xml += "</dict></plist>\n";
        FileSystem::createDirectory("/var/mobile/Library/Preferences", true);
        ASSERT_TRUE(FileSystem::writeFileAtomically(KnownDevicePaths::settingsStore, xml));
    }

    void advanceClock(double seconds)
    {
        Clock::setVirtual(Clock::now() + seconds);
        RunLoop::main().fireDueTimers();
    }

    std::shared_ptr<UIWindow> window;

private:
    std::optional<TemporaryDeviceRoot> m_root;
};
