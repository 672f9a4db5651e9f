#pragma once

#include <string>

// Registers the home screen's classes, then loads each library of the injection folder whose
// filter plist (NAME.plist beside NAME.so) names the process, in file-name order, as the
// device's injection framework does. A library with no filter, with a filter that cannot be
// read, or with one that names other processes is not loaded, and the log says which and why.
// false with a reason if a library named for the process does not load.
bool injectLibraries(const std::string& bundleIdentifier, std::string& why);
