#pragma once

#include <filesystem>

// The home screen's app icons, at the device paths the home screen reads them from under the
// stand-in device's own folder.
namespace HomeIcons {
bool generate(const std::filesystem::path& root);
}
