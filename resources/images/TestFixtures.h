#pragma once

#include <filesystem>

// The picture fixtures of the tests: numbered lock pictures, two landscapes as a camera would
// save them and a file that only starts like a PNG.
namespace TestFixtures {
bool generate(const std::filesystem::path& dir);
// Phone photos and hostile JPEGs, too large to commit: the tests write them when they run.
bool generatePhotos(const std::filesystem::path& dir);
}
