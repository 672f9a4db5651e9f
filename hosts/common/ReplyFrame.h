#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// How a host answers on its control channel, written and read in this one place. A reply is one
// frame of lines, and no text inside it can end the frame early or add a line to it:
//
//   | TEXT       a line of output; any number of them come first
//   ok           the end of a reply that succeeded
//   fail TEXT    the end of a reply that failed, and why
//
// A host also says `ready` once it has started, or `fail TEXT` when it cannot start. Every TEXT
// is escaped: a backslash, each control character, the Unicode line and paragraph separators
// and the bidirectional controls are written \\, \n, \r, \t, \xHH or \uHHHH, and so is a byte
// that is no UTF-8, so a frame's line is plain text that reads the same on any terminal.
namespace ReplyFrame {

// The longest line either end of the control channel takes in: a control line, or a line of a
// frame. A text of 64 KiB escaped whole fits several times; a longer line is refused with an
// error, and what ran past the limit is never held.
inline constexpr std::size_t maximumLineBytes = 1 << 20;

// A text escaped as above. One that would come out longer than `maximumBytes` is cut after a
// whole character and says how many of its bytes were left out.
std::string escape(std::string_view text, std::size_t maximumBytes = SIZE_MAX);
// The text back from its escaped form; an unknown escape stays as it is.
std::string unescape(std::string_view escaped);

// The frame of one reply, each line ending in a newline: the output lines, then `ok` when
// `failure` is empty, else `fail FAILURE`. No line is longer than maximumLineBytes.
std::string write(std::span<const std::string> output, std::string_view failure);

enum class Kind {
    Output,
    Ok,
    Fail,
    Ready,
    // A line of no frame: passed on as it stands, never taken for an answer.
    Other,
};

struct Line {
    Kind kind { Kind::Other };
    // The text, unescaped: the output, or why it failed.
    std::string text;
};

// One line of a frame (without its newline) as a reader takes it.
Line read(std::string_view line);

}
