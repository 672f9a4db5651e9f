// The Settings side of the torn-read test: the lock options screen saving, as fast as it can
// until the time is up, one save and then the other (TornConfigs), through the bundle's own
// Save. Prints how many saves went through.
//
//   torn-writer --root DIR --seconds S

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "settings/QuestionTableViewController.h"
#include "tests/stress/TornConfigs.h"

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    std::string root;
    double seconds = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--root")
            root = argv[i + 1];
        else if (option == "--seconds")
            seconds = std::stod(argv[i + 1]);
    }
    if (root.empty()) {
        std::fprintf(stderr, "usage: torn-writer --root DIR --seconds S\n");
        return 2;
    }
    DeviceRoot::setPath(root);
    SystemLog::setProcessName("Preferences");

    auto window = UIApplication::sharedApplication().keyWindow();
    window->setFrame(UIScreen::mainScreen().bounds());
    auto controller = std::make_shared<QuestionTableViewController>();
    window->addSubview(controller->view());

    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long saves = 0;
    for (; std::chrono::steady_clock::now() < deadline; ++saves) {
        auto& save = TornConfigs::saves[saves % 2];
        controller->allLockOnBtn()->setOn(true);
        controller->circleSwitchBtn()->setOn(save.pattern);
        controller->faceIDSwitchBtn()->setOn(!save.pattern);
        controller->saveLockTextField()->setText(save.memoryUnlockText);
        controller->circlePwArray() = { save.patternText };
        controller->saveBtnClick();
        // "保存成功" is closed, as the user would, before the next save.
        if (auto alert = controller->presentedViewController())
            alert->dismissViewControllerAnimated(false);
        RunLoop::main().runUntilIdle();
    }
    std::printf("%ld saves\n", saves);
    return 0;
}
