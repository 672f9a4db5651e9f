/*
 * Turns a scenario file's text into an ordered list of snapshots with captions, then renders that
 * list as one static HTML page. `entries` reads the lines once. It keeps the latest block of
 * comment lines as the pending caption and attaches it to the next `snapshot` line that has
 * exactly two arguments, the second being the file. `captionFromFile` supplies a caption from the
 * file name when no comment came before. `html` passes every title, file name and caption through
 * `escaped` before placing it in the page, so scenario text cannot break the markup.
 */
#include "sim/TourIndex.h"

#include "hosts/common/ControlLine.h"

#include <sstream>

namespace TourIndex {

namespace {

std::string escaped(std::string_view text)
{
    // Only the four characters that matter inside element text and double-quoted attribute values
    // are replaced. Single quotes pass through unchanged, so attributes built from this must stay
    // double-quoted.
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string_view trimmed(std::string_view text)
{
    // Spaces, tabs and carriage returns count as white space. A line made only of them yields an
    // empty view.
    auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    // For "  ab \r", first is 2 and the last non-blank index is 3, so the length is 3 - 2 + 1 = 2,
    // giving "ab".
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// "12-settings-lock-options.png" reads "Settings lock options".
std::string captionFromFile(const std::string& file)
{
    // With no dot, rfind gives npos and substr keeps the whole name.
    std::string name = file.substr(0, file.rfind('.'));
    auto start = name.find_first_not_of("0123456789-_ ");
    // A name made only of digits, dashes, underscores and spaces keeps its prefix instead of
    // becoming empty.
    name = start == std::string::npos ? name : name.substr(start);
    for (auto& c : name)
        if (c == '-' || c == '_')
            c = ' ';
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

}

std::vector<Entry> entries(std::string_view scenario)
{
    std::vector<Entry> found;
    // The last block of comment lines since the previous snapshot.
    std::string caption;
    bool inComment = false;
    std::istringstream lines { std::string(scenario) };
    for (std::string raw; std::getline(lines, raw);) {
        auto line = trimmed(raw);
        if (line.empty())
            continue;
        // The caption is cleared only at the first line of a new comment block, so consecutive
        // comment lines accumulate. A block followed by other commands still captions the next
        // snapshot.
        if (line.starts_with("#")) {
            if (!inComment)
                caption.clear();
            inComment = true;
            auto text = trimmed(line.substr(line.find_first_not_of('#')));
            // Section rules ("# --- Title ----") keep their words only.
            while (text.starts_with("-"))
                text = trimmed(text.substr(1));
            while (text.ends_with("-"))
                text = trimmed(text.substr(0, text.size() - 1));
            if (!text.empty())
                caption += (caption.empty() ? "" : " ") + std::string(text);
            continue;
        }
        inComment = false;
        auto split = ControlLine::split(line);
        // Lines that ControlLine cannot split, or that split into no words, neither end the
        // comment block's hold on the caption nor add an entry.
        if (!split.ok() || split.words.empty())
            continue;
        auto& words = split.words;
        if (words[0] == "snapshot" && words.size() == 3) {
            // An empty caption falls back to the file name, so every entry has some caption.
            found.push_back({ words[2], caption.empty() ? captionFromFile(words[2]) : caption });
            caption.clear();
        }
    }
    return found;
}

std::string html(const std::string& title, const std::vector<Entry>& entries)
{
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + escaped(title)
        + "</title>\n<style>\n"
          "body { font-family: -apple-system, 'Helvetica Neue', sans-serif; background: #f2f2f7; margin: 2em; }\n"
          "main { display: flex; flex-wrap: wrap; gap: 2em; }\n"
          "figure { margin: 0; width: 300px; }\n"
          "img { width: 300px; border-radius: 24px; box-shadow: 0 4px 16px rgba(0,0,0,.2); }\n"
          "figcaption { margin-top: .6em; font-size: 14px; color: #333; }\n"
          "figcaption code { color: #888; font-size: 12px; display: block; }\n"
          "</style>\n</head>\n<body>\n<h1>"
        + escaped(title) + "</h1>\n<main>\n";
    for (auto& entry : entries) {
        page += "<figure><a href=\"" + escaped(entry.file) + "\"><img src=\"" + escaped(entry.file) + "\" alt=\"" + escaped(entry.caption)
            + "\"></a><figcaption>" + escaped(entry.caption) + "<code>" + escaped(entry.file) + "</code></figcaption></figure>\n";
    }
    page += "</main>\n</body>\n</html>\n";
    return page;
}

}
