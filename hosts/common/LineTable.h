#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Control lines dispatched from one table: each kind of line is one row naming its handler and
// how many words it takes after the word that names it.
template <class Handler> struct LineKind {
    Handler handler;
    size_t least;
    size_t most;
};

inline constexpr size_t anyNumberOfWords = SIZE_MAX;

template <class Handler> using LineTable = std::map<std::string_view, LineKind<Handler>>;

// The handler of the kind named by words[first], if the line has as many words after it as
// that kind takes.
template <class Handler>
std::optional<Handler> handlerFor(const LineTable<Handler>& table, const std::vector<std::string>& words, size_t first)
{
    if (first >= words.size())
        return std::nullopt;
    auto found = table.find(words[first]);
    size_t arguments = words.size() - first - 1;
    if (found == table.end() || arguments < found->second.least || arguments > found->second.most)
        return std::nullopt;
    return found->second.handler;
}
