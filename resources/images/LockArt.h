#pragma once

#include <filesystem>

// The pictures installed with the two deliverables: the pattern dots, the biometric icons, the
// picture lock badge and the information page's pictures, under a device payload folder.
namespace LockArt {
bool generate(const std::filesystem::path& root);
}
