#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// A throw-away device root for one fuzzing process, removed when the process ends.
namespace FuzzDevice {

// Makes the root on first call and points the platform's file layer at it.
const std::string& root();

inline std::string_view text(const std::uint8_t* data, std::size_t size) { return { reinterpret_cast<const char*>(data), size }; }

// A broken promise of the code under test: libFuzzer and the replay both report an abort.
[[noreturn]] void fail(const std::string& what);

}
