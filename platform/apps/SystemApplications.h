#pragma once

// The applications that come with the system, by bundle identifier.
namespace SystemApplications {

inline constexpr const char* settings = "com.apple.Preferences";

}
