/*
 * Forwards each file-manager query to FileSystem for the given device path, with a single shared
 * instance that defaultManager builds on first use. Only removal adds logic of its own, a message
 * naming the last path component.
 */
#include "platform/foundation/NSFileManager.h"

#include "platform/foundation/FileSystem.h"

NSFileManager& NSFileManager::defaultManager()
{
    static NSFileManager manager;
    return manager;
}

bool NSFileManager::fileExistsAtPath(std::string_view path) const
{
    return FileSystem::fileExists(path);
}

bool NSFileManager::isExecutableFileAtPath(std::string_view path) const
{
    return FileSystem::isExecutable(path);
}

bool NSFileManager::createDirectoryAtPath(std::string_view path, bool withIntermediateDirectories) const
{
    return FileSystem::createDirectory(path, withIntermediateDirectories);
}

bool NSFileManager::removeItemAtPath(std::string_view path, std::string* error) const
{
    // Taken before removeItem runs, because it picks the message's ending: an item that existed
    // but stayed gets a plain period.
    bool existed = FileSystem::fileExists(path);
    if (FileSystem::removeItem(path))
        return true;
    if (error) {
        auto slash = path.find_last_of('/');
        // With no slash the whole path is the name; "/a/b.txt" gives "b.txt".
        std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
        *error = "“" + name + "” couldn’t be removed" + (existed ? "." : " because it doesn’t exist.");
    }
    return false;
}

std::optional<std::vector<std::string>> NSFileManager::contentsOfDirectoryAtPath(std::string_view path) const
{
    return FileSystem::contentsOfDirectory(path);
}
