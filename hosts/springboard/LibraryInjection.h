#pragma once

#include <string>

// Registers the home screen's classes, then loads each library in the injection folder whose
// filter names the process, in file-name order, as the device's injection framework does.
// false with a reason if a library named for the process does not load.
bool injectLibraries(const std::string& bundleIdentifier, std::string& why);
