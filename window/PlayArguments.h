#pragma once

#include <filesystem>
#include <optional>
#include <string>

// What `quillmoor play` was started with.
struct PlayArguments {
    double width { 375 };
    double height { 667 };
    bool fresh { false };
    std::optional<std::filesystem::path> root;
    std::optional<std::filesystem::path> record;
    std::optional<std::filesystem::path> pictures;
    std::optional<double> scale;
    bool verbose { false };

    // Nothing with an empty problem means --help was asked for.
    static std::optional<PlayArguments> parse(int argc, char** argv, std::string& problem);
    // Prints the usage, after the problem if there is one; the exit status to return.
    static int usage(const std::string& problem);
    // WxH in points, within what a device can be.
    static bool parseSize(const std::string& text, double& width, double& height);
    // The example pictures shipped with the program, beside the example tour.
    static std::filesystem::path defaultPictures();
    // Pasted text as a phone's field takes it: one line, no control characters, at most
    // pasteLimit bytes, cut at a whole character.
    static std::string pastedText(const std::string& clipboard);
    static constexpr size_t pasteLimit = 1024;
};

// The sizes the Device menu offers.
inline constexpr const char* deviceSizes[] = { "320x568", "375x667", "375x812", "414x896", "768x1024" };
