/*
 * Reads the play command's options into a PlayArguments, prints its usage, finds the shipped
 * example pictures and trims clipboard text for a phone field. parse walks argv once and stops at
 * the first problem, leaving the reason in `problem`. parseSize checks the --device value, and
 * pastedText uses each character's UTF-8 lead byte to keep characters whole.
 */
#include "window/PlayArguments.h"

#include "sim/DeviceInstall.h"

#include <cstdlib>
#include <iostream>

namespace fs = std::filesystem;

int PlayArguments::usage(const std::string& problem)
{
    if (!problem.empty())
        std::cerr << "quillmoor play: " << problem << "\n";
    std::cerr << "usage: quillmoor play [--device WxH] [--fresh] [--record FILE.qms] [--root DIR] [--pictures DIR] [--scale S]\n"
                 "  --device WxH       screen size in points (375x667; also 320x568, 375x812, 414x896, 768x1024)\n"
                 "  --fresh            start a new device instead of the kept one\n"
                 "  --record FILE.qms  write what you do as a scenario file that quillmoor run replays\n"
                 "  --root DIR         the device folder (kept in ~/.local/share/quillmoor/device)\n"
                 "  --pictures DIR     the photo library of a new device (examples/pictures)\n"
                 "  --scale S          pixels per point in the window (fits the display)\n";
    // Status 0 when there is no problem (the --help case), 2 for a bad command line.
    return problem.empty() ? 0 : 2;
}

bool PlayArguments::parseSize(const std::string& text, double& width, double& height)
{
    auto x = text.find('x');
    if (x == std::string::npos)
        return false;
    char* end = nullptr;
    // The width must end exactly at the x: "375x667" reads 375 and stops at index 3. With no
    // digits before the x, as in "x667", strtod reads nothing, and width 0 fails the range check
    // below.
    width = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + x)
        return false;
    height = std::strtod(text.c_str() + x + 1, &end);
    // The height must run to the end of the text; "375x" reads 0 and fails the 100 to 2048 range.
    return *end == '\0' && width >= 100 && height >= 100 && width <= 2048 && height <= 2048;
}

std::optional<PlayArguments> PlayArguments::parse(int argc, char** argv, std::string& problem)
{
    PlayArguments arguments;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // Takes the next argument as this option's value and moves i past it, so a value is never
        // read as an option.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string(argv[++i]);
        };
        if (option == "--help" || option == "-h") {
            // Returned with an empty problem, which the header gives as the sign for --help.
            problem.clear();
            return std::nullopt;
        } else if (option == "--fresh") {
            arguments.fresh = true;
        } else if (option == "--verbose") {
            arguments.verbose = true;
        } else if (option == "--device" || option == "--root" || option == "--record" || option == "--pictures" || option == "--scale") {
            auto text = value();
            if (!text) {
                problem = option + " needs a value";
                return std::nullopt;
            }
            if (option == "--device" && !parseSize(*text, arguments.width, arguments.height)) {
                problem = "the device size is written WxH, for example 375x667";
                return std::nullopt;
            }
            // A repeated option keeps its last value.
            if (option == "--root")
                arguments.root = *text;
            if (option == "--record")
                arguments.record = *text;
            if (option == "--pictures")
                arguments.pictures = *text;
            if (option == "--scale") {
                // A non-number reads as 0, and NaN fails both comparisons, so the negated range
                // check refuses either.
                double scale = std::atof(text->c_str());
                if (!(scale >= 0.25 && scale <= 4)) {
                    problem = "--scale takes a number from 0.25 to 4";
                    return std::nullopt;
                }
                arguments.scale = scale;
            }
        } else {
            problem = "unknown option " + option;
            return std::nullopt;
        }
    }
    return arguments;
}

fs::path PlayArguments::defaultPictures()
{
    std::error_code error;
    auto pictures = DeviceInstall::examplesFolder() / "pictures";
    // The error_code form turns a missing or unreadable folder into an empty path instead of an
    // exception.
    return fs::is_directory(pictures, error) ? pictures : fs::path();
}

namespace {

// The bytes of the UTF-8 character that starts with this byte.
size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xF0)
        return 4;
    return lead >= 0xE0 ? 3 : 2;
}

}

std::string PlayArguments::pastedText(const std::string& clipboard)
{
    std::string text;
    for (size_t i = 0; i < clipboard.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(clipboard[i]);
        // Only the first line is kept.
        if (c == '\n' || c == '\r')
            break;
        // Dropped control bytes take no room from the limit.
        if (c < 0x20 || c == 0x7F)
            continue;
        // A character that would not fit whole is left out with the rest.
        size_t length = sequenceLength(c);
        // Example: with 1023 bytes taken, a two-byte character would need 1025, so the text ends
        // at 1023. A character whose bytes would run past the clipboard's end ends it too.
        if (text.size() + length > pasteLimit || i + length > clipboard.size())
            break;
        text.append(clipboard, i, length);
        // With the loop's ++i, this lands on the next character's lead byte.
        i += length - 1;
    }
    return text;
}
