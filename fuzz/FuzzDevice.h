#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// A throw-away device root for one fuzzing process, removed when the process ends.
namespace FuzzDevice {

// Makes the root on first call and points the platform's file layer at it. Log lines go to a
// sink: nobody reads them, and the system log costs a socket and a file per line.
const std::string& root();

// Brings the device back to what a fresh one holds: its preferences folder, empty. Cheaper
// than removing the root and making it again, which took half the time of a short input.
void reset();

// Sets an input file up with a plain write in place: the harness needs no flush and no
// rename, and readers must notice an in-place change anyway.
void put(std::string_view devicePath, std::string_view bytes);
// Removes a file and lets the property-list reader drop what it remembers of it, so that an
// input leaves no memory behind (libFuzzer runs an input again when it looks like a leak).
void remove(std::string_view devicePath);

inline std::string_view text(const std::uint8_t* data, std::size_t size) { return { reinterpret_cast<const char*>(data), size }; }

// Each line of the text, without its line break.
template <class Function> void forEachLine(std::string_view text, Function&& function)
{
    while (!text.empty()) {
        auto end = text.find('\n');
        function(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

// A broken promise of the code under test: libFuzzer and the replay both report an abort.
[[noreturn]] void fail(const std::string& what);

}
