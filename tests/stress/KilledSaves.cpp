// The Settings side killed in the middle of Save, again and again: after every kill the store
// must be one save's file whole (the old or the new, never a mix), and once a Save runs to its
// end no temporary file of the store is left in the folder.
//
//   killed-saves --writer PATH-TO-torn-writer --kills N

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "tests/stress/TornConfigs.h"
#include "tests/unit/TemporaryFolder.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::string_view folder = "/var/mobile/Library/Preferences";
const std::string storePath = std::string(folder) + "/com.apple.quillmoor.plist";

pid_t startWriter(const std::string& writer, const std::string& root, const char* seconds)
{
    pid_t child = ::fork();
    if (child == 0) {
        ::execl(writer.c_str(), writer.c_str(), "--root", root.c_str(), "--seconds", seconds, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

size_t temporaryFiles()
{
    size_t count = 0;
    for (auto& name : FileSystem::contentsOfDirectory(folder).value_or(std::vector<std::string> {}))
        count += name.starts_with(FileSystem::temporaryPrefix("com.apple.quillmoor.plist"));
    return count;
}

bool isOneSaveWhole()
{
    static const PlistDictionary first = TornConfigs::storeAfter(TornConfigs::saves[0]);
    static const PlistDictionary second = TornConfigs::storeAfter(TornConfigs::saves[1]);
    auto store = PropertyList::dictionaryWithContentsOfFile(storePath);
    return store && (*store == first || *store == second);
}

}

int main(int argc, char** argv)
{
    std::string writer;
    int kills = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--writer")
            writer = argv[i + 1];
        else if (option == "--kills")
            kills = std::stoi(argv[i + 1]);
    }
    if (writer.empty()) {
        std::fprintf(stderr, "usage: killed-saves --writer PATH --kills N\n");
        return 2;
    }
    TemporaryFolder root("quillmoor-killed-saves");
    DeviceRoot::setPath(root.path());
    FileSystem::createDirectory(folder, true);
    PropertyList::writeToFile(TornConfigs::storeAfter(TornConfigs::saves[1]), storePath);

    std::mt19937 random(std::random_device {}());
    int failures = 0;
    size_t mostLeftovers = 0;
    for (int kill = 0; kill < kills; ++kill) {
        auto before = FileSystem::identity(storePath);
        pid_t child = startWriter(writer, root.path(), "5");
        // Kill once saves are under way, at a random moment of one.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (FileSystem::identity(storePath) == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        if (!isOneSaveWhole()) {
            std::fprintf(stderr, "kill %d: the store is not one save's file whole\n", kill);
            ++failures;
        }
        mostLeftovers = std::max(mostLeftovers, temporaryFiles());
    }
    // A Save that runs to its end takes away what the killed ones left.
    pid_t last = startWriter(writer, root.path(), "0.05");
    int status = 0;
    ::waitpid(last, &status, 0);
    size_t left = temporaryFiles();
    std::printf("%d kills, at most %zu temporary files between them, %zu after a whole Save\n", kills, mostLeftovers, left);
    if (left != 0 || !isOneSaveWhole() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "a whole Save left %zu temporary files or a broken store\n", left);
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
