#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// NSFileManager for device paths.
class NSFileManager {
public:
    static NSFileManager& defaultManager();

    bool fileExistsAtPath(std::string_view path) const;
    // For a directory: whether it can be entered and searched.
    bool isExecutableFileAtPath(std::string_view path) const;
    bool createDirectoryAtPath(std::string_view path, bool withIntermediateDirectories) const;
    // Removes a file or a whole directory. When nothing was removed, returns false and puts
    // the reason, in the platform's words, into `error` if given.
    bool removeItemAtPath(std::string_view path, std::string* error = nullptr) const;
    // Entry names, sorted; nullopt when the path is no readable directory.
    std::optional<std::vector<std::string>> contentsOfDirectoryAtPath(std::string_view path) const;

private:
    NSFileManager() = default;
};
