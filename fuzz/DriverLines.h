#pragma once

#include <string>
#include <vector>

// Scenario lines that a fuzz target may play: none that reaches outside the device root
// (snapshots, local files by absolute path or through "..").
inline bool staysInsideTheDevice(const std::vector<std::string>& words)
{
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "snapshot")
            return false;
        // Local files are named relative to the fixtures folder.
        if (i > 0 && (words[i].find("..") != std::string::npos || (i >= 2 && words[i].starts_with("/") && (words[0] == "album" || words[0] == "settings"))))
            return false;
    }
    if (words.size() >= 3 && words[0] == "file" && words[1] == "put")
        return words.size() == 4 && !words[3].starts_with("/");
    return true;
}
