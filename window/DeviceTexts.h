#pragma once

#include <string>

// The texts the window itself shows over the phone, in the device's language (English, or
// Chinese, the lock's own default).
namespace DeviceTexts {

// "The home screen stopped. Restarting…" for "springboard", the Settings app's for "settings".
std::string hostStopped(const std::string& process, bool english);
// The line under it that names the host's log.
std::string logAt(const std::string& path, bool english);

}
