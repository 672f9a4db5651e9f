// The torn-read test: two real processes share one device. torn-writer saves the lock options
// as fast as it can, alternating between two saves; this process, the home screen with the
// launch gate injected, meanwhile reads the store and runs lock decisions and pattern checks as
// fast as it can. Every read must see one save's file whole, every decision must put exactly
// one lock screen of either save's style over the locked app, and a drawing that is neither
// save's pattern must never open it (a store read half-written would read as no pattern, which
// any drawing opens).
//
//   torn-reads --writer PATH [--seconds S]

#include "hosts/common/ScreenLines.h"
#include "hosts/springboard/LockScreens.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/springboard/SpringBoard.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "sim/KnownDevicePaths.h"
#include "tests/model/GateHarness.h"
#include "tests/stress/TornConfigs.h"

#include <cstdio>
#include <filesystem>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* storePath = KnownDevicePaths::settingsStore;

int g_failures = 0;

void failure(const std::string& what)
{
    if (++g_failures <= 10)
        std::fprintf(stderr, "torn: %s\n", what.c_str());
}

bool isOneOfTheSaves(const PlistDictionary& store)
{
    static const PlistDictionary first = TornConfigs::storeAfter(TornConfigs::saves[0]);
    static const PlistDictionary second = TornConfigs::storeAfter(TornConfigs::saves[1]);
    return store == first || store == second;
}

std::vector<std::string> words(const std::string& verb, const std::string& dots)
{
    std::vector<std::string> line { verb };
    for (char dot : dots)
        line.push_back(std::string(1, dot));
    return line;
}

}

int main(int argc, char** argv)
{
    std::string writer;
    std::string seconds = "1.5";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--writer")
            writer = argv[i + 1];
        else if (option == "--seconds")
            seconds = argv[i + 1];
    }
    if (writer.empty()) {
        std::fprintf(stderr, "usage: torn-reads --writer PATH [--seconds S]\n");
        return 2;
    }

    // A memory file system when there is one: flushes cost nothing there, so the writer saves
    // many more times in the same while.
    std::error_code error;
    auto folder = std::filesystem::is_directory("/dev/shm", error) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    std::string root = (folder / "quillmoor-torn-XXXXXX").string();
    if (!::mkdtemp(root.data()))
        return 2;
    DeviceRoot::setPath(root);
    FileSystem::createDirectory("/var/mobile/Library/Preferences", true);
    PropertyList::writeToFile(TornConfigs::storeAfter(TornConfigs::saves[1]), storePath);

    GateHarness::load();
    auto window = UIApplication::sharedApplication().keyWindow();
    window->setFrame(UIScreen::mainScreen().bounds());
    // The first decision makes the lock configuration, which then listens for the writer's saves.
    GateHarness::appearFresh(TornConfigs::lockedApp);

    std::vector<std::string> writerArguments { writer, "--root", root, "--seconds", seconds };
    std::vector<char*> argvPointers;
    for (auto& argument : writerArguments)
        argvPointers.push_back(argument.data());
    argvPointers.push_back(nullptr);
    pid_t child = -1;
    if (::posix_spawn(&child, writer.c_str(), nullptr, nullptr, argvPointers.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", writer.c_str());
        return 2;
    }

    long reads = 0, decisions = 0, drawings = 0;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        // The file as a reader in another process sees it, first raw, then through the cache.
        if (auto bytes = FileSystem::readFile(storePath)) {
            auto parsed = PropertyList::parse(*bytes);
            if (!parsed || !parsed->isDictionary() || !isOneOfTheSaves(*parsed->asDictionary()))
                failure("a read of " + std::to_string(bytes->size()) + " bytes is neither save");
        } else {
            failure("the store was missing");
        }
        auto cached = PropertyList::dictionaryWithContentsOfFile(storePath);
        if (!cached || !isOneOfTheSaves(*cached))
            failure("the cached read is neither save");
        ++reads;

        // A lock decision over a fresh scene, then a drawing that no save's pattern matches.
        auto scene = std::make_shared<SBApplicationSceneViewController>(std::make_shared<SBApplication>(TornConfigs::lockedApp));
        window->addSubview(scene->view());
        msgSend<void(bool)>(scene.get(), "viewDidAppear:", true);
        RunLoop::main().runUntilIdle();
        auto covers = lockScreensOver(*scene);
        ++decisions;
        if (covers != std::vector<std::string> { "pattern" } && covers != std::vector<std::string> { "biometric" }) {
            failure("a decision put " + std::to_string(covers.size()) + " lock screens over the locked app");
        } else if (covers.front() == "pattern") {
            ScreenLines::handle(words("draw", TornConfigs::neitherPattern), *window);
            RunLoop::main().runUntilIdle();
            ++drawings;
            if (lockScreensOver(*scene) != covers)
                failure("a drawing that is neither save's pattern opened the app");
        }
        scene->view()->removeFromSuperview();
    }

    std::printf("%ld reads, %ld decisions, %ld pattern checks\n", reads, decisions, drawings);
    std::fflush(stdout);
    std::filesystem::remove_all(root, error);
    bool writerOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!writerOk)
        failure("the writer did not finish cleanly");
    if (decisions < 10)
        failure("too few decisions to prove anything");
    if (g_failures)
        std::printf("\n%d failures\n", g_failures);
    return g_failures ? 1 : 0;
}
