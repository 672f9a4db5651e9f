#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The one tokenizer of scenario lines and of the driver <-> host control lines, so that a word
// means the same thing on both sides of the pipe.
//
// Words are separated by white space. A word that starts with `#` begins a comment that runs to
// the end of the line. Double quotes group a text with spaces into one word (`""` is the empty
// word); `\"` and `\\` stand for a quote and a backslash, inside quotes or out.
namespace ControlLine {

struct Words {
    std::vector<std::string> words;
    // Empty when the line was read; otherwise why not (an unterminated quote).
    std::string error;

    bool ok() const { return error.empty(); }
};

Words split(std::string_view line);

// The word written so that split() reads it back unchanged: quoted when it is empty or holds
// white space, a quote, a backslash or a `#`.
std::string quote(std::string_view word);
std::string join(std::span<const std::string> words);

// Numbers as lines write them: decimal, an optional minus, an optional fraction
// ("12", "-3", "0.25"). Nothing else (no exponent, no "inf", no trailing text).
std::optional<double> number(std::string_view);
std::optional<std::int64_t> integer(std::string_view);
// Exactly `count` numbers separated by commas: "X,Y", "X,Y,W,H", "T,L,B,R".
std::optional<std::vector<double>> numbers(std::string_view, std::size_t count);
// The shortest decimal that reads back as the same number ("375", "0.25", "1767225600.5").
std::string format(double);
// "WxH", both positive.
std::optional<std::pair<double, double>> size(std::string_view);

}
