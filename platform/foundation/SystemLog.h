#pragma once

#include <functional>
#include <string_view>

// NSLog: one line to syslog(3) and to the device's log file, so scenarios can read it.
void NSLog(std::string_view line);

namespace SystemLog {
// The device path of the log file that NSLog appends to.
inline constexpr const char* filePath = "/var/log/syslog";
void setProcessName(std::string_view);
// Test hook: while set, NSLog hands each line to the sink instead of the system log and the
// log file (fuzz targets log thousands of lines a second that nobody reads).
void setSink(std::function<void(std::string_view)>);
}
